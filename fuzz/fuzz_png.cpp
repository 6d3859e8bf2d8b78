// One PNG from the bytes; whatever loads must write as PNG and read back to the same pixels.

#include <cstdint>
#include <cstdlib>

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/graphics/Bitmap.h"

using namespace velvora::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBitmap b;
  try {
    TReadOnlyMemoryStream s(data, int64_t(size));
    LoadPngFromStream(s, b);
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  TMemoryStream out;
  SavePngToStream(b, out);
  out.SetPosition(0);
  TBitmap again;
  LoadPngFromStream(out, again);
  if (again.Width() != b.Width() || again.Height() != b.Height()) std::abort();
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (again.Pixel(x, y) != b.Pixel(x, y)) std::abort();
  return 0;
}
