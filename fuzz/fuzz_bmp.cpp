// One BMP from the bytes, read as the skin loader reads it (a stream bounded by bfSize) and as a
// file is read (bounded by its length). Whatever loads must write back to a BMP that reads again
// to the same picture.

#include <cstdint>
#include <cstdlib>

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BmpCodec.h"

using namespace velvora::platform;

namespace {

void CheckRoundTrip(const TBitmap& b) {
  TMemoryStream out;
  b.SaveToStream(out);
  out.SetPosition(0);
  TBitmap again;
  again.LoadFromStream(out);  // an error here escapes and fails the run
  if (out.Position() != out.Size() || again.Width() != b.Width() || again.Height() != b.Height() ||
      again.PixelFormat() != b.PixelFormat())
    std::abort();
  // A tiny RLE file may rightly describe a picture of millions of pixels; comparing each of them
  // through Pixel() costs seconds under the sanitizers, so large pictures compare every 17th row.
  const int rowStep = int64_t(b.Width()) * b.Height() > (1 << 20) ? 17 : 1;
  for (int y = 0; y < b.Height(); y += rowStep)
    for (int x = 0; x < b.Width(); ++x)
      if (again.Pixel(x, y) != b.Pixel(x, y)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const bool wholeFile : {false, true}) {
    TBitmap b;
    try {
      if (wholeFile) {
        b = detail::DecodeBmp(data, size, true);
      } else {
        TReadOnlyMemoryStream s(data, int64_t(size));
        b.LoadFromStream(s);
      }
    } catch (const EInvalidGraphic&) {
      continue;
    } catch (const EReadError&) {
      continue;
    }
    CheckRoundTrip(b);
  }
  return 0;
}
