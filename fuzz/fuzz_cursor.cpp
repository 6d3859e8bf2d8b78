// One cursor file from the bytes. Whatever loads must be a picture within the cursor limits with
// its hot spot inside it.

#include <cstdint>
#include <cstdlib>

#include "platform/base/Exception.h"
#include "platform/graphics/CursorFile.h"

using namespace velvora::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const TCursorPicture c = DecodeCursor(data, size);
    const int w = c.Picture.Width(), h = c.Picture.Height();
    if (w < 1 || h < 1 || w > kMaxCursorSide || h > kMaxCursorSide) std::abort();
    if (c.HotSpot.X < 0 || c.HotSpot.Y < 0 || c.HotSpot.X >= w || c.HotSpot.Y >= h) std::abort();
  } catch (const EInvalidGraphic&) {
  } catch (const EReadError&) {
  }
  return 0;
}
