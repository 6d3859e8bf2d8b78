#pragma once
// A row of equally sized pictures with transparency, drawn by index, normally or greyed (the
// look of a disabled command).

#include <vector>

#include "platform/base/Component.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

namespace velvora::platform {

// "Take the colour from the picture": AddMasked then uses the bottom-left pixel.
inline constexpr TColor clDefault = 0x20000000;

class TImageList : public TComponent {
 public:
  explicit TImageList(TComponent* owner);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Changing the size empties the list. Sizes below 1 count as 1.
  void SetWidth(int width) { SetSize(width, FHeight); }
  void SetHeight(int height) { SetSize(FWidth, height); }
  void SetSize(int width, int height);
  int Count() const { return static_cast<int>(FImages.size()); }

  // Cuts the picture into Width-wide images (one when it is narrower) and appends them; the
  // mask's non-black pixels make the image transparent there. Returns the first new index,
  // -1 for an empty picture.
  int Add(const TBitmap& image, const TBitmap* mask = nullptr);
  // The same with every pixel of maskColor transparent (clDefault: the bottom-left pixel's
  // colour).
  int AddMasked(const TBitmap& image, TColor maskColor);
  void Replace(int index, const TBitmap& image, const TBitmap* mask = nullptr);
  void Delete(int index);
  void Clear();
  // The image with straight alpha (pf32bit); false for a bad index.
  bool GetBitmap(int index, TBitmap& out) const;
  // Nothing for a bad index. A disabled image is drawn in lightened greys.
  void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;

  TNotifyEvent OnChange;

 private:
  std::vector<TBitmap> Cut(const TBitmap& image, const TBitmap* mask, bool keyed, TColor key) const;
  void Changed();

  int FWidth = 16;
  int FHeight = 16;
  std::vector<TBitmap> FImages;
};

}  // namespace velvora::platform
