/*
 * Cuts a rectangle out of a picture into an alpha-blended image, clipped to the picture, and gives
 * null when nothing is left after clipping.
 */
#include "engine/skindata/SkinAlphaImage.h"

#include <algorithm>

namespace velvora::engine {

TspAlphaImagePtr MakeAlphaImage(const platform::TBitmap& picture, const TRect& r,
                                const platform::TBitmap* mask) {
  if (r.Right <= r.Left || r.Bottom <= r.Top) return nullptr;
  const int left = std::max(r.Left, 0), top = std::max(r.Top, 0);
  const int right = std::min(r.Right, picture.Width()), bottom = std::min(r.Bottom, picture.Height());
  if (right <= left || bottom <= top) return nullptr;
  auto image = std::make_unique<TspAlphaImage>();
  image->SetSize(right - left, bottom - top);
  for (int y = 0; y < image->Height(); ++y) {
    const uint32_t* src = picture.ScanLine(top + y) + left;
    uint32_t* dst = image->GetScanLine(y);
    // Mask rows and columns count from the clipped area's own corner, not the picture's; pixels
    // beyond the mask's width or height get alpha 0.
    const uint32_t* m = mask && y < mask->Height() ? mask->ScanLine(y) : nullptr;
    const int maskWidth = m ? mask->Width() : 0;
    for (int x = 0; x < image->Width(); ++x) {
      uint32_t alpha = 0xFF;
      if (mask) {
        alpha = 0;
        if (x < maskWidth) {
          const uint32_t p = m[x];
          // Alpha is the mean of the mask pixel's RGB, e.g. (255, 128, 0) gives 127; without a
          // mask, every pixel is opaque.
          alpha = ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
        }
      }
      dst[x] = (src[x] & 0x00FFFFFFu) | alpha << 24;
    }
  }
  image->SetAlphaBlend(true);
  return image;
}

}  // namespace velvora::engine
