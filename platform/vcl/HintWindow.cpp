/*
 * Implements a tooltip popup that takes neither activation nor mouse input. It is created hidden,
 * measured with CalcHintRect, shown with ActivateHint and hidden with ReleaseHint.
 */
#include "platform/vcl/HintWindow.h"

#include "platform/base/SysColors.h"
#include "platform/win/WinApi.h"

namespace velvora::platform {

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  FVisible = false;
  FColor = clInfoBk;
  FFont.SetColor(clInfoText);
  CreateHandle();
}

void THintWindow::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  // Styles are replaced wholesale and the window has no parent, even when its owner has a window.
  p.Style = WS_POPUP | WS_BORDER;
  p.ExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
  p.WndParent = nullptr;
  p.WindowClassStyle = CS_SAVEBITS | CS_DROPSHADOW;
  p.WindowKind = TNativeWindowKind::Tooltip;
}

TRect THintWindow::CalcHintRect(int maxWidth, const std::string& hint) {
  TBitmap scratch(1, 1, TPixelFormat::pf32bit);
  TCanvas c(scratch);
  c.Font() = FFont;
  TRect r{0, 0, maxWidth, 0};
  // DT_CALCRECT only measures, wrapping at maxWidth, on a scratch bitmap with the hint's font.
  c.DrawText(hint, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  // Adds margins: text measuring 120×15 gives the rect 0,0,128,19.
  return {0, 0, r.Right + 8, r.Bottom + 4};
}

void THintWindow::ActivateHint(const TRect& rect, const std::string& hint) {
  SetCaption(hint);
  SetBoundsRect(rect);
  if (HandleAllocated()) {
    // Shown topmost at the given rect without taking activation; FVisible is set only when there
    // is a window.
    SetWindowPos(FHandle, HWND_TOPMOST, rect.Left, rect.Top, rect.Width(), rect.Height(),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    FVisible = true;
    Invalidate();
  }
}

void THintWindow::ReleaseHint() {
  if (HandleAllocated()) ShowWindow(FHandle, SW_HIDE);
  FVisible = false;
}

void THintWindow::WndProc(TMessage& m) {
  if (m.Msg == WM_MOUSEACTIVATE) {
    // Clicks on the hint do not activate it.
    m.Result = MA_NOACTIVATE;
    return;
  }
  if (m.Msg == WM_NCHITTEST) {
    // The mouse passes through to whatever window lies beneath.
    m.Result = HTTRANSPARENT;
    return;
  }
  TCustomControl::WndProc(m);
}

void THintWindow::Paint() {
  TCanvas& c = Canvas();
  TRect r = ClientRect();
  c.Brush().SetColor(ColorToRGB(FColor));
  c.FillRect(r);
  c.Font() = FFont;
  // Turns a system colour such as clInfoText into an RGB value the canvas can use.
  c.Font().SetColor(ColorToRGB(FFont.Color()));
  c.SetBkMode(TRANSPARENT);
  // Insets the text from the filled background.
  r.Left += 3;
  r.Top += 1;
  c.DrawText(FCaption, r, DT_WORDBREAK | DT_NOPREFIX);
}

}  // namespace velvora::platform
