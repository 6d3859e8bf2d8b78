#pragma once
// Alpha images of skin records: a state picture of a button (or the layered border picture)
// copied into a 32-bit picture whose alpha comes from a mask picture.

#include <memory>

#include "engine/graphics/speffbmp.h"
#include "engine/skindata/SkinTypes.h"
#include "platform/graphics/Bitmap.h"

namespace velvora::engine {

using TspAlphaImage = TspBitmap;
using TspAlphaImagePtr = std::unique_ptr<TspAlphaImage>;

// Rectangle `r` of `picture`. Alpha is the mean of the mask pixel's red, green and blue
// (fraction dropped), the mask laid at the image's top-left corner; without a mask every pixel
// is opaque. Null when `r` is empty or lies wholly outside the picture. A rectangle that runs
// past the picture's right or bottom edge is cut there, and pixels the mask does not cover are
// transparent: nothing is read outside a picture.
// The image is marked for drawing with per-pixel alpha. Its colours stay straight (not
// premultiplied), as every blend of the system expects.
TspAlphaImagePtr MakeAlphaImage(const platform::TBitmap& picture, const TRect& r,
                                const platform::TBitmap* mask);

}  // namespace velvora::engine
