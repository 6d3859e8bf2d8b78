/*
 * Declares the bit label, built from fixed-size symbols cut from a picture, and the label drawn in
 * a font with a hover look.
 */
#pragma once
// Text objects: the bitmap-font label (symbols cut from a picture) and the label drawn in a
// font.

#include <string>

#include "engine/form/objects/ActiveSkinObject.h"

namespace velvora::engine {

class TspSkinBitLabelObject : public TspActiveSkinObject {
 public:
  TspSkinBitLabelObject(IspSkinObjectHost* host, TspDataSkinBitLabel* data);
  void Draw(TCanvas& c, bool update) override;
  void SetTextValue(const std::string& value, bool update);
  const std::string& TextValue() const { return FTextValue; }

 private:
  std::string FTextValue;
  // Size of one symbol cell in the active picture; the width is also the step from one character
  // to the next.
  int FSymbolWidth = 0, FSymbolHeight = 0;
  // Rows of symbol characters, owned by the data record.
  const platform::TStringList* FSymbols = nullptr;
  bool FTransparent = false;
  // Colour in the drawn label that lets the content picture show through when FTransparent is set.
  TColor FTransparentColor = 0;
};

class TspSkinLabelObject : public TspActiveSkinObject {
 public:
  TspSkinLabelObject(IspSkinObjectHost* host, TspDataSkinLabel* data);
  void Draw(TCanvas& c, bool update) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void SetTextValue(const std::string& value, bool update);
  const std::string& TextValue() const { return FTextValue; }

 private:
  void Render(TBitmap& b, bool active);

  std::string FTextValue, FFontName;
  platform::TFontStyles FFontStyle = 0;
  int FFontHeight = 13;
  // Text colour when not hovered and when hovered.
  TColor FFontColor = 0, FActiveFontColor = 0;
  platform::TAlignment FAlignment = platform::TAlignment::taCenter;
};

}  // namespace velvora::engine
