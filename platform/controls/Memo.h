#pragma once
// A multi-line text control. So far read-only: lines drawn left, centred or right aligned in
// the control's font on its colour, with a sunken one-pixel frame.

#include <string>
#include <vector>

#include "platform/graphics/TextTypes.h"
#include "platform/vcl/GraphicControl.h"

namespace velvora::platform {

class TMemo : public TCustomControl {
 public:
  explicit TMemo(TComponent* owner);

  const std::vector<std::string>& Lines() const { return FLines; }
  void SetLines(std::vector<std::string> lines);
  void AddLine(const std::string& line);
  std::string Text() const;  // the lines joined with "\n"

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  TFont& Font() { return FFont; }
  void SetFont(const TFont& font);
  // Whether long lines wrap at the control's width.
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);

 protected:
  void Paint() override;

 private:
  std::vector<std::string> FLines;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  bool FReadOnly = false;
  bool FWordWrap = true;
  TFont FFont;
};

}  // namespace velvora::platform
