#pragma once
// A font as the class library describes it. Height follows the class library: negative is the
// character (em) height in pixels, positive the cell height (ascent + descent), 0 the default.
// Size is in points at 96 pixels per inch and is another view of Height.

#include <string>

#include "platform/base/Geometry.h"
#include "platform/graphics/TextTypes.h"

namespace velvora::platform {

inline constexpr int kScreenPixelsPerInch = 96;

class TFont {
 public:
  const std::string& Name() const { return FName; }
  void SetName(std::string name) { FName = std::move(name); }
  int Height() const { return FHeight; }
  void SetHeight(int height) { FHeight = height; }
  // Points, rounded to whole points; setting it makes Height negative.
  int Size() const;
  void SetSize(int points);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles style) { FStyle = style; }
  TColor Color() const { return FColor; }
  void SetColor(TColor color) { FColor = color; }
  // Text direction in tenths of a degree, counter-clockwise (900: text reads bottom to top).
  int Orientation() const { return FOrientation; }
  void SetOrientation(int tenths) { FOrientation = tenths; }
  void Assign(const TFont& other) { *this = other; }
  friend bool operator==(const TFont&, const TFont&) = default;

 private:
  std::string FName = "MS Sans Serif";
  int FHeight = -11;  // 8 points
  TFontStyles FStyle = 0;
  TColor FColor = 0;  // clWindowText would depend on the colour scheme; black is stable
  int FOrientation = 0;
};

}  // namespace velvora::platform
