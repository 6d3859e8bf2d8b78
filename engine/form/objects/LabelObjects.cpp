/*
 * Draws two kinds of label. The bit label lays its text out left to right from fixed-size symbols
 * cut from the active picture over the normal picture's band. It can key that result onto the
 * content picture by a transparent colour. The font label renders the normal or active picture
 * with its text centred vertically and aligned horizontally. While a morph is in progress it
 * blends both looks, and hovering switches it to the active look.
 */
#include "engine/form/objects/LabelObjects.h"

#include <algorithm>

#include "engine/graphics/SkinPieces.h"
#include "engine/skindata/SkinData.h"
#include "platform/base/TextCodec.h"

namespace velvora::engine {

using namespace platform;

// ---------------------------------------------------------------- TspSkinBitLabelObject

TspSkinBitLabelObject::TspSkinBitLabelObject(IspSkinObjectHost* host, TspDataSkinBitLabel* d)
    : TspActiveSkinObject(host, d) {
  if (!d) return;
  FTextValue = d->TextValue;
  FSymbolWidth = d->SymbolWidth;
  FSymbolHeight = d->SymbolHeight;
  // This is a pointer into the data record's list, so the record must outlive the object.
  FSymbols = &d->Symbols;
  FTransparent = d->Transparent;
  FTransparentColor = d->TransparentColor;
}

void TspSkinBitLabelObject::SetTextValue(const std::string& value, bool update) {
  FTextValue = value;
  if (update) DrawSelf();
}

void TspSkinBitLabelObject::Draw(TCanvas& c, bool) {
  if (!HasSkin()) return;
  // The bitmap takes the skin rect's size, not the object's.
  const int w = FSkinRect.Width(), h = FSkinRect.Height();
  if (w <= 0 || h <= 0) return;
  TBitmap b(w, h);
  {
    TCanvas bc(b);
    if (FPicture) bc.CopyRect({0, 0, w, h}, *FPicture, FSkinRect);
    if (FActivePicture && FSymbols && FSymbolWidth > 0 && FSymbolHeight > 0) {
      std::vector<std::vector<uint32_t>> lines;
      // Each line of Symbols is one row of the symbol picture.
      for (int i = 0; i < FSymbols->Count(); ++i) lines.push_back(platform::Utf8CodePoints((*FSymbols)[i]));
      // Symbol sizes come from the skin: positions are worked out in 64 bits, and a symbol
      // outside the picture is not drawn.
      int64_t x = 0;
      // Example: with Symbols lines "0123456789" and "ABC", 'B' is found in row 1, column 1, so it
      // is cut from Left+SymbolWidth, Top+SymbolHeight. A character in no row leaves a gap one
      // symbol wide.
      for (uint32_t ch : platform::Utf8CodePoints(FTextValue)) {
        if (x >= w) break;
        for (size_t row = 0; row < lines.size(); ++row) {
          const auto it = std::find(lines[row].begin(), lines[row].end(), ch);
          if (it == lines[row].end()) continue;
          const int64_t sx = FActiveSkinRect.Left + int64_t(FSymbolWidth) * (it - lines[row].begin());
          const int64_t sy = FActiveSkinRect.Top + int64_t(FSymbolHeight) * int64_t(row);
          // The last symbol is cut to the width that is left.
          if (sx < FActivePicture->Width() && sy < FActivePicture->Height())
            bc.BitBlt(int(x), 0, int(std::min<int64_t>(FSymbolWidth, w - x)), FSymbolHeight, *FActivePicture, int(sx),
                      int(sy));
          break;
        }
        x += FSymbolWidth;
      }
    }
  }
  if (FTransparent && FPicture) {
    TBitmap bg(w, h);
    TCanvas gc(bg);
    // The content picture at the skin rect lies under the symbols, and FTransparentColor in b lets
    // it show through.
    gc.CopyRect({0, 0, w, h}, FSD->Content().Picture, FSkinRect);
    gc.TransparentBlt(0, 0, w, h, b, 0, 0, w, h, FTransparentColor);
    c.Draw(FObjectRect.Left, FObjectRect.Top, bg);
  } else {
    c.Draw(FObjectRect.Left, FObjectRect.Top, b);
  }
}

// ---------------------------------------------------------------- TspSkinLabelObject

TspSkinLabelObject::TspSkinLabelObject(IspSkinObjectHost* host, TspDataSkinLabel* d)
    : TspActiveSkinObject(host, d) {
  if (!d) return;
  FTextValue = d->TextValue;
  FFontName = d->FontName;
  FFontStyle = d->FontStyle;
  FFontHeight = d->FontHeight;
  FFontColor = d->FontColor;
  FActiveFontColor = d->ActiveFontColor;
  FAlignment = d->Alignment;
}

void TspSkinLabelObject::SetTextValue(const std::string& value, bool update) {
  FTextValue = value;
  if (update) DrawSelf();
}

void TspSkinLabelObject::Render(TBitmap& b, bool active) {
  TCanvas bc(b);
  const TRect all{0, 0, b.Width(), b.Height()};
  // The active picture is used only when it has a rect; otherwise the normal picture shows, even
  // when active.
  if (active && !FActiveSkinRect.IsEmpty() && FActivePicture)
    bc.CopyRect(all, *FActivePicture, FActiveSkinRect);
  else if (FPicture)
    bc.CopyRect(all, *FPicture, FSkinRect);
  bc.Font().SetName(FFontName);
  bc.Font().SetHeight(FFontHeight);
  bc.Font().SetStyle(FFontStyle);
  bc.Font().SetColor(active ? FActiveFontColor : FFontColor);
  bc.SetBkMode(TRANSPARENT);
  const int tw = bc.TextWidth(FTextValue), th = bc.TextHeight(FTextValue);
  int x = 0;
  switch (FAlignment) {
    case TAlignment::taLeftJustify: x = 0; break;
    case TAlignment::taRightJustify: x = all.Right - tw; break;
    // Example: a width of 100 and text 40 wide start the text at x 30.
    case TAlignment::taCenter: x = all.Width() / 2 - tw / 2; break;
  }
  bc.TextOut(x, all.Height() / 2 - th / 2, FTextValue);
}

void TspSkinLabelObject::Draw(TCanvas& c, bool) {
  if (!HasSkin()) return;
  const int w = FObjectRect.Width(), h = FObjectRect.Height();
  if (w <= 0 || h <= 0) return;
  // When active with no active rect and the same colour, Draw returns without painting anything.
  if (FActive && FActiveSkinRect.IsEmpty() && FFontColor == FActiveFontColor) return;
  TBitmap b(w, h);
  // While the morph factor is strictly between 0 and 1, both looks are rendered and DrawMorph
  // blends them.
  if (EnableMorphing() && FMorphKf > 0 && FMorphKf < 1) {
    TBitmap a(w, h);
    Render(b, false);
    Render(a, true);
    DrawMorph(c, b, a);
    return;
  }
  Render(b, FActive);
  c.Draw(FObjectRect.Left, FObjectRect.Top, b);
}

void TspSkinLabelObject::MouseEnter() {
  FMouseIn = FActive = true;
  // The label is redrawn only when the active look differs from the normal one; the enter event is
  // raised either way.
  if (!FActiveSkinRect.IsEmpty() || FFontColor != FActiveFontColor) Redraw();
  RaiseEnter();
}

void TspSkinLabelObject::MouseLeave() {
  FMouseIn = FActive = false;
  if (!FActiveSkinRect.IsEmpty() || FFontColor != FActiveFontColor) Redraw();
  RaiseLeave();
}

}  // namespace velvora::engine
