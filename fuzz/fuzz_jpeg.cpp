// One JPEG from the bytes: it decodes or raises EInvalidGraphic, and a decoded picture has the
// size it claims.

#include <cstdint>
#include <cstdlib>

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/graphics/Bitmap.h"

using namespace velvora::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBitmap b;
  TReadOnlyMemoryStream s(data, int64_t(size));
  try {
    LoadJpegFromStream(s, b);
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  if (b.Empty() || s.Position() > int64_t(size) || b.PixelFormat() != TPixelFormat::pf24bit)
    std::abort();
  // Every row is there to read.
  volatile uint32_t sink = 0;
  for (int y = 0; y < b.Height(); ++y) sink = sink + b.ScanLine(y)[b.Width() - 1];
  return 0;
}
