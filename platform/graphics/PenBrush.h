#pragma once
// The pen and brush a canvas draws with. Plain values: a canvas reads them at each drawing call.

#include "platform/base/Geometry.h"

namespace velvora::platform {

// Named colours of the class library (0x00BBGGRR) and the system colours (0xFF0000nn).
inline constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000,
                        clOlive = 0x008080, clNavy = 0x800000, clPurple = 0x800080,
                        clTeal = 0x808000, clGray = 0x808080, clSilver = 0xC0C0C0, clRed = 0x0000FF,
                        clLime = 0x00FF00, clYellow = 0x00FFFF, clBlue = 0xFF0000,
                        clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                        clNone = 0x1FFFFFFF;
inline constexpr TColor clBtnFace = 0xFF00000F, clBtnShadow = 0xFF000010,
                        clBtnHighlight = 0xFF000014, clBtnText = 0xFF000012, clWindow = 0xFF000005,
                        clWindowText = 0xFF000008, clHighlight = 0xFF00000D,
                        clHighlightText = 0xFF00000E, clGrayText = 0xFF000011,
                        clInfoBk = 0xFF000018, clInfoText = 0xFF000017, clMenu = 0xFF000004,
                        clMenuText = 0xFF000007;

// psDash and psDot draw cosmetic patterns on one-pixel pens; wider pens draw them solid.
enum class TPenStyle { psSolid, psDash, psDot, psClear };
enum class TBrushStyle { bsSolid, bsClear };

class TPen {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor color) { FColor = color; }
  // Below 1 counts as 1.
  int Width() const { return FWidth; }
  void SetWidth(int width) { FWidth = width < 1 ? 1 : width; }
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle style) { FStyle = style; }
  void Assign(const TPen& other) { *this = other; }
  friend bool operator==(const TPen&, const TPen&) = default;

 private:
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = TPenStyle::psSolid;
};

class TBrush {
 public:
  TColor Color() const { return FColor; }
  // As in the class library: clNone makes the brush clear, another colour makes a clear brush
  // solid.
  void SetColor(TColor color) {
    FColor = color;
    FStyle = color == clNone ? TBrushStyle::bsClear : TBrushStyle::bsSolid;
  }
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle style) { FStyle = style; }
  void Assign(const TBrush& other) { *this = other; }
  friend bool operator==(const TBrush&, const TBrush&) = default;

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = TBrushStyle::bsSolid;
};

}  // namespace velvora::platform
