/*
 * Keeps pictures as equally sized 32-bit bitmaps. Add, AddMasked and Replace all run the source
 * through Cut, which slices it into Width-wide pieces and bakes transparency into each piece's
 * alpha, so Draw only has to blit or grey them. Each change to the list ends in Changed, which
 * raises OnChange.
 */
#include "platform/vcl/ImageList.h"

#include <algorithm>

#include "platform/base/SysColors.h"

namespace velvora::platform {

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

void TImageList::Changed() {
  if (OnChange) OnChange(this);
}

void TImageList::SetSize(int width, int height) {
  // Clamped so that Cut never divides by zero. The list is emptied because the stored pieces would
  // keep the old size.
  width = std::max(1, width);
  height = std::max(1, height);
  if (width == FWidth && height == FHeight) return;
  FWidth = width;
  FHeight = height;
  FImages.clear();
  Changed();
}

std::vector<TBitmap> TImageList::Cut(const TBitmap& image, const TBitmap* mask, bool keyed,
                                     TColor key) const {
  std::vector<TBitmap> out;
  if (image.Empty()) return out;
  // Only RGB is compared, so the key matches whatever alpha the pixel carries.
  const uint32_t keyRgb = ColorToPixel(key) & 0xFFFFFFu;
  // A 32-bit picture keeps its own alpha only when no mask or key decides transparency; otherwise
  // every source pixel is made opaque first.
  const bool ownAlpha = image.PixelFormat() == TPixelFormat::pf32bit && !mask && !keyed;
  // Only whole pieces are cut: a 40-wide picture at Width 16 gives 2 pieces and its last 8 columns
  // are unused, while a 10-wide one still gives 1 piece, padded transparent.
  const int count = std::max(1, image.Width() / FWidth);
  for (int n = 0; n < count; ++n) {
    TBitmap piece(FWidth, FHeight, TPixelFormat::pf32bit);
    for (int y = 0; y < FHeight; ++y) {
      uint32_t* row = piece.ScanLine(y);
      for (int x = 0; x < FWidth; ++x) {
        const int sx = n * FWidth + x;
        if (sx >= image.Width() || y >= image.Height()) {
          row[x] = 0;  // outside the picture: transparent
          continue;
        }
        uint32_t px = image.Pixel(sx, y);
        if (!ownAlpha) px |= 0xFF000000u;
        // A mask smaller than the picture leaves the pixels it does not cover as they are.
        if (mask && sx < mask->Width() && y < mask->Height() &&
            (mask->Pixel(sx, y) & 0xFFFFFFu) != 0)
          px = 0;
        if (keyed && (px & 0xFFFFFFu) == keyRgb) px = 0;
        row[x] = px;
      }
    }
    out.push_back(std::move(piece));
  }
  return out;
}

int TImageList::Add(const TBitmap& image, const TBitmap* mask) {
  std::vector<TBitmap> pieces = Cut(image, mask, false, 0);
  if (pieces.empty()) return -1;
  const int first = Count();
  for (TBitmap& p : pieces) FImages.push_back(std::move(p));
  Changed();
  return first;
}

int TImageList::AddMasked(const TBitmap& image, TColor maskColor) {
  if (image.Empty()) return -1;
  TColor key = maskColor;
  // The bottom-left pixel of the whole picture is taken, so one key serves every piece.
  if (maskColor == clDefault)
    key = PixelToColor(image.Pixel(0, image.Height() - 1));
  else
    key = ColorToRGB(maskColor);
  std::vector<TBitmap> pieces = Cut(image, nullptr, true, key);
  const int first = Count();
  for (TBitmap& p : pieces) FImages.push_back(std::move(p));
  Changed();
  return first;
}

void TImageList::Replace(int index, const TBitmap& image, const TBitmap* mask) {
  if (index < 0 || index >= Count()) return;
  std::vector<TBitmap> pieces = Cut(image, mask, false, 0);
  if (pieces.empty()) return;
  // Only the first piece is stored; any further pieces cut from a wide picture are discarded.
  FImages[static_cast<size_t>(index)] = std::move(pieces.front());
  Changed();
}

void TImageList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  FImages.erase(FImages.begin() + index);
  Changed();
}

void TImageList::Clear() {
  if (FImages.empty()) return;
  FImages.clear();
  Changed();
}

bool TImageList::GetBitmap(int index, TBitmap& out) const {
  if (index < 0 || index >= Count()) return false;
  out = FImages[static_cast<size_t>(index)];
  return true;
}

void TImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const {
  if (index < 0 || index >= Count()) return;
  const TBitmap& image = FImages[static_cast<size_t>(index)];
  if (enabled) {
    canvas.Draw(x, y, image);
    return;
  }
  // Greyed: the brightness, compressed into the light half so shapes stay readable.
  TBitmap grey = image;
  for (int row = 0; row < grey.Height(); ++row) {
    uint32_t* p = grey.ScanLine(row);
    for (int col = 0; col < grey.Width(); ++col) {
      const uint32_t px = p[col];
      const uint32_t r = px >> 16 & 0xFF, g = px >> 8 & 0xFF, b = px & 0xFF;
      // The weights 77, 150 and 29 sum to 256, so white gives 255 and black gives 0. v then maps
      // this into 128..255 (black becomes 128), and the alpha is kept.
      const uint32_t lum = (r * 77 + g * 150 + b * 29) >> 8;
      const uint32_t v = 128 + lum / 2;
      p[col] = (px & 0xFF000000u) | v << 16 | v << 8 | v;
    }
  }
  canvas.Draw(x, y, grey);
}

}  // namespace velvora::platform
