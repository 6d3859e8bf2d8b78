/*
 * Builds a fixed-size dialog form that sizes itself around word-wrapped text and a hand-drawn OK
 * button, paints both itself, and closes with mrOk on Enter, Escape, Space or a click inside the
 * button rectangle. CreatePlainMessageBox only constructs it; ShowPlainMessageBox also runs it
 * modally and frees it afterwards.
 */
#include "platform/vcl/MessageBox.h"

#include <algorithm>
#include <memory>

#include "platform/base/SysColors.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"

namespace velvora::platform {

namespace {

constexpr int kMargin = 12;
constexpr int kTextWidth = 360;
constexpr int kButtonWidth = 80, kButtonHeight = 24;

// The box lays itself out once from its text.
class TPlainMessageBox final : public TForm {
 public:
  TPlainMessageBox(TComponent* owner, const std::string& title, const std::string& text)
      : TForm(owner), FText(text) {
    SetCaption(title);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // KeyPreview routes the keys to the form's own OnKeyDown set below.
    SetKeyPreview(true);
    // DT_CALCRECT only measures: the wrapped text size at kTextWidth comes back in r, taken on a
    // throwaway 1x1 bitmap canvas so no window is needed yet.
    TBitmap scratch(1, 1, TPixelFormat::pf32bit);
    TCanvas measure(scratch);
    TRect r{0, 0, kTextWidth, 0};
    measure.DrawText(FText, r, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    // Worked example: text measured 200 wide and 32 high gives FTextRect {12,12,212,44}, a
    // 224-pixel client width, the button at {72,56,152,80} and a client height of 92; narrower
    // text is widened to 160 so the button still fits.
    FTextRect = {kMargin, kMargin, kMargin + std::max(r.Width(), 160), kMargin + r.Height()};
    const int w = FTextRect.Right + kMargin;
    const int bx = (w - kButtonWidth) / 2, by = FTextRect.Bottom + kMargin;
    FButton = {bx, by, bx + kButtonWidth, by + kButtonHeight};
    SetClientSize(w, FButton.Bottom + kMargin);
    OnPaint = [this](TObject*) { PaintBox(); };
    OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
      if (key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE) SetModalResult(mrOk);
    };
    OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
      if (FButton.Contains({x, y})) SetModalResult(mrOk);
    };
  }

  const TRect& ButtonRect() const { return FButton; }

 private:
  void PaintBox() {
    TCanvas& c = Canvas();
    c.Brush().SetColor(GetSysColor(COLOR_BTNFACE));
    c.FillRect(ClientRect());
    c.Font().SetColor(GetSysColor(COLOR_BTNTEXT));
    c.Brush().SetStyle(TBrushStyle::bsClear);
    TRect t = FTextRect;
    c.DrawText(FText, t, DT_WORDBREAK | DT_NOPREFIX);
    c.Pen().SetColor(GetSysColor(COLOR_BTNSHADOW));
    c.Brush().SetStyle(TBrushStyle::bsSolid);
    c.Brush().SetColor(GetSysColor(COLOR_BTNFACE));
    c.Rectangle(FButton.Left, FButton.Top, FButton.Right, FButton.Bottom);
    c.Brush().SetStyle(TBrushStyle::bsClear);
    TRect b = FButton;
    c.DrawText("OK", b, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }

  std::string FText;
  TRect FTextRect, FButton;
};

}  // namespace

TForm* CreatePlainMessageBox(const std::string& title, const std::string& text) {
  return new TPlainMessageBox(&Application(), title, text);
}

void ShowPlainMessageBox(const std::string& title, const std::string& text) {
  std::unique_ptr<TForm> box(CreatePlainMessageBox(title, text));  // owned by the application too: the pointer frees it, which removes it there
  box->ShowModal();
}

}  // namespace velvora::platform
