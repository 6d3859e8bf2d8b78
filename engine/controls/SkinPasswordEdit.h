#pragma once
// TspSkinPasswordEdit: a self-drawn single-line editor on the "edit" skin that never shows or
// gives away what it holds. Every character is drawn as a small shape (round, square or
// triangle) in a cell of (editing height / 2 + 3) pixels; it has its own caret (the core's
// caret calls), selection, keys and mouse. Nothing leaves but through Text(): no copy, cut or
// drag, no PRIMARY selection, no pixels of the characters (shapes only). Pasting in is allowed.

#include <string>

#include "engine/controls/SkinControl.h"

namespace velvora::engine {

enum class TspPasswordKind { pkRoundRect, pkRect, pkTriangle };

class TspSkinPasswordEdit : public TspSkinCustomControl {
 public:
  explicit TspSkinPasswordEdit(platform::TComponent* owner);
  ~TspSkinPasswordEdit() override;

  // The secret: the one way out.
  const std::string& Text() const { return FText; }
  void SetText(const std::string& value);
  TspPasswordKind PasswordKind() const { return FPasswordKind; }
  void SetPasswordKind(TspPasswordKind value);
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int value) { FMaxLength = std::max(0, value); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool value) { FAutoSelect = value; }
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool value);
  TColor DefaultColor() const { return FDefaultColor; }
  void SetDefaultColor(TColor value);

  // Characters (code points) held, the caret and the selection, in characters.
  int Length() const { return static_cast<int>(FChars.size()); }
  int CaretIndex() const { return FCaret; }
  int SelStart() const { return std::min(FAnchor, FCaret); }
  int SelLength() const { return std::abs(FCaret - FAnchor); }
  void SelectAll();
  // The first visible character (1-based) and a character cell's width.
  int FirstVisible() const { return FFirst; }
  int CellWidth() const;
  TRect EditingRect() const;
  // The x of caret index i (client coordinates).
  int CaretX(int i) const;

  platform::TNotifyEvent OnChange;

 protected:
  void CreateControlSkinImage(platform::TBitmap& b) override;
  void CreateControlDefaultImage(platform::TBitmap& b) override;
  void WndProc(platform::TMessage& m) override;
  void KeyDown(uint16_t& key, platform::TShiftState shift) override;
  void KeyPress(uint32_t& key) override;
  void MouseDown(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;
  void MouseMove(platform::TShiftState shift, int x, int y) override;
  void MouseUp(platform::TMouseButton button, platform::TShiftState shift, int x, int y) override;

 private:
  void DrawShapes(platform::TBitmap& b);
  void Insert(const std::string& utf8);
  void DeleteSelection();
  void MoveCaret(int index, bool extend);
  void ScrollToCaret();
  int IndexAt(int x) const;
  int WordMove(int from, bool forward) const;
  void Changed();
  void PlaceCaret();
  void AskPaste();

  std::u32string FChars;
  std::string FText;
  TspPasswordKind FPasswordKind = TspPasswordKind::pkRoundRect;
  int FMaxLength = 0;
  bool FReadOnly = false, FAutoSelect = true, FHideSelection = true;
  TColor FDefaultColor = platform::clWindow;
  int FCaret = 0, FAnchor = 0, FFirst = 1;
  bool FMouseSelecting = false, FMouseIn = false;
};

}  // namespace velvora::engine
