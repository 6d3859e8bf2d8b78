#pragma once
// A font as the class library describes it. Height follows the class library: negative is the
// character (em) height in pixels, positive the cell height (ascent + descent), 0 the default.
// Size is in points at 96 pixels per inch and is another view of Height.
// OnChange runs after a setter or an assignment changed the value (not when it stayed the same);
// it stays with this font object when another font is assigned to it.

#include <string>

#include "platform/base/ChangeHandler.h"
#include "platform/base/Geometry.h"
#include "platform/graphics/TextTypes.h"

namespace velvora::platform {

inline constexpr int kScreenPixelsPerInch = 96;

class TFont : public TObject {
 public:
  TFont() = default;
  TFont(const TFont&) = default;
  // Takes other's value, keeps this font's OnChange, and raises it when the value changed.
  TFont& operator=(const TFont& other);

  const std::string& Name() const { return FName; }
  void SetName(std::string name) { Set(FName, std::move(name)); }
  int Height() const { return FHeight; }
  void SetHeight(int height) { Set(FHeight, height); }
  // Points, rounded to whole points; setting it makes Height negative.
  int Size() const;
  void SetSize(int points);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles style) { Set(FStyle, style); }
  TColor Color() const { return FColor; }
  void SetColor(TColor color) { Set(FColor, color); }
  // Text direction in tenths of a degree, counter-clockwise (900: text reads bottom to top).
  int Orientation() const { return FOrientation; }
  void SetOrientation(int tenths) { Set(FOrientation, tenths); }
  void Assign(const TFont& other) { *this = other; }
  friend bool operator==(const TFont& a, const TFont& b) {
    return a.FName == b.FName && a.FHeight == b.FHeight && a.FStyle == b.FStyle &&
           a.FColor == b.FColor && a.FOrientation == b.FOrientation;
  }

  TChangeHandler OnChange;

 private:
  template <class T, class V>
  void Set(T& field, V&& value) {
    if (field == value) return;
    field = std::forward<V>(value);
    OnChange(this);
  }

  std::string FName = "MS Sans Serif";
  int FHeight = -11;  // 8 points
  TFontStyles FStyle = 0;
  TColor FColor = 0;  // clWindowText would depend on the colour scheme; black is stable
  int FOrientation = 0;
};

}  // namespace velvora::platform
