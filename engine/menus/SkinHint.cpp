/*
 * Shows skinned tooltip windows and decides which component serves the application's hints.
 * TspSkinHintWindow runs its steps in a fixed order: it prepares the text, chooses skin and font,
 * measures, places the window inside the monitor work area, optionally fades it in with a
 * layered-window timer, and paints from an offscreen buffer. Each TspSkinHint owns one such window
 * for its direct calls and runs delayed hints on its own timer, which moves from waiting to shown
 * to hidden. Unless it is scoped to its own calls, a component installs the skinned window class
 * as the application's hint window while any registered component lives. Windows that the
 * application creates find their component through Serving.
 */
#include "engine/menus/SkinHint.h"

#include <algorithm>
#include <vector>

#include "engine/graphics/LayerManager.h"
#include "engine/skindata/SkinData.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Screen.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {

// Only WM_TIMER messages with this id are taken as fade steps in WndProc; other timers go on to
// the base window procedure.
constexpr UINT_PTR kFadeTimerId = 1;

// Live components, so that the last one to go can give the application its plain hints back.
std::vector<TspSkinHint*>& LiveHints() {
  // Only components not scoped to their own calls are added here. The destructor removes them, and
  // when the list becomes empty it restores the plain factory.
  static std::vector<TspSkinHint*> hints;
  return hints;
}

// Width and height of text drawn without prefixes in font (lines broken at '\n' only).
TSize TextSize(const TFont& font, const std::string& text) {
  // Empty text measures 0 x 0 without building a canvas.
  if (text.empty()) return {0, 0};
  // The 1x1 bitmap only hosts a canvas. DT_CALCRECT grows r to the text extent without drawing
  // anything.
  TBitmap scratch(1, 1, TPixelFormat::pf32bit);
  TCanvas c(scratch);
  c.Font() = font;
  TRect r{0, 0, 0, 0};
  c.DrawText(text, r, DT_CALCRECT | DT_NOPREFIX);
  return {r.Width(), r.Height()};
}

// Measure and RenderBuffer both use this check, so the size they reserve and what they draw agree
// on whether an image is present.
bool ValidImage(const TImageList* images, int index) {
  return images && index >= 0 && index < images->Count();
}

// The work area hints are kept in: the active form's monitor, else the visible main form's,
// else the whole screen.
TRect HintWorkArea() {
  // The main form counts only when its handle exists and it is visible. The fallback is the
  // virtual screen bounding all monitors, so a left monitor at x = -1920 with a total width of
  // 3840 gives Left -1920 and Right 1920.
  HWND anchor = GetActiveWindow();
  if (!anchor) {
    TForm* main = Application().MainForm();
    if (main && main->HandleAllocated() && IsWindowVisible(main->WindowHandle()))
      anchor = main->WindowHandle();
  }
  MONITORINFO mi;
  if (anchor && GetMonitorInfo(MonitorFromWindow(anchor, MONITOR_DEFAULTTONEAREST), mi))
    return mi.rcWork;
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// The corner points and client rectangle of the skin record serve as the source geometry for both
// MoveSkinGeometry and CreateSkinRegion.
TspSkinGeometry RecordGeometry(const TspDataSkinHintWindow& r) {
  return {r.LTPoint, r.RTPoint, r.LBPoint, r.RBPoint, r.ClRect};
}

}  // namespace

// --- TspSkinHintWindow

TspSkinHintWindow::TspSkinHintWindow(TComponent* owner) : THintWindow(owner) {
  // The base made its window with its own parameters; ours have no border.
  DestroyHandle();
  CreateHandle();
}

// Stopping the fade here kills the timer while the handle still exists.
TspSkinHintWindow::~TspSkinHintWindow() { StopFade(); }

void TspSkinHintWindow::CreateParams(TCreateParams& p) {
  THintWindow::CreateParams(p);
  // The style is replaced rather than combined, so the window has no border. This override takes
  // effect because the constructor recreates the handle.
  p.Style = WS_POPUP;
  p.WindowClassStyle = CS_SAVEBITS | CS_DROPSHADOW;
}

// Windows made by the application factory have no FspHint. They use the first active TspSkinHint
// among the main form's components, and get null when none is active.
TspSkinHint* TspSkinHintWindow::Serving() const {
  if (FspHint) return FspHint;
  TForm* main = Application().MainForm();
  if (!main) return nullptr;
  for (TComponent* c : main->Components())
    if (auto* h = dynamic_cast<TspSkinHint*>(c); h && h->Active()) return h;
  return nullptr;
}

void TspSkinHintWindow::SetSkin(TspSkinData* sd) {
  FSD = sd;
}

// Null means no skin is in use or its hint picture is empty. Callers then fall back to the plain
// frame.
const TBitmap* TspSkinHintWindow::SkinPicture() const {
  if (!FSD) return nullptr;
  const TBitmap* b = FSD->ActivePicture(FSD->Content().HintWindow.WindowPictureIndex);
  return b && !b->Empty() ? b : nullptr;
}

// After this, FSD is either null or has a non-empty hint picture. The font is chosen afterwards
// because ChooseFont reads FSD.
void TspSkinHintWindow::ChooseSkinAndFont() {
  TspSkinHint* h = Serving();
  TspSkinData* sd = h ? h->SkinData() : nullptr;
  if (sd && sd->Empty()) sd = nullptr;
  if (sd) {
    const TBitmap* b = sd->ActivePicture(sd->Content().HintWindow.WindowPictureIndex);
    if (!b || b->Empty()) sd = nullptr;
  }
  SetSkin(sd);
  ChooseFont();
}

void TspSkinHintWindow::ChooseFont() {
  TspSkinHint* h = Serving();
  // The skin font is used only when a skin was kept and the component asks for it. Otherwise the
  // component's default font is used, or a default TFont when no component serves.
  if (h && FSD && h->UseSkinFont()) {
    const TspDataSkinHintWindow& r = FSD->Content().HintWindow;
    FHintFont = TFont();
    FHintFont.SetName(r.FontName);
    FHintFont.SetHeight(r.FontHeight);
    FHintFont.SetStyle(r.FontStyle);
  } else if (h) {
    FHintFont = h->DefaultFont();
  } else {
    FHintFont = TFont();
  }
  // Text is UTF-8 and fonts are found by fontconfig: no character set to pick.
  FTextColor = FSD ? FSD->Content().HintWindow.FontColor : ColorToRGB(clInfoText);
  FHintFont.SetColor(FTextColor);
}

// The title is measured in bold and adds its height plus 10. An image widens the hint by its width
// plus 10. Example: text 100x13, title 80x15 and a 16x16 image give w = 100 + 16 + 10 = 126 and h
// = max(13 + 15 + 10, 16 + 15 + 5) = 38.
TSize TspSkinHintWindow::Measure(bool extended) {
  const TSize text = TextSize(FHintFont, FText);
  int w = text.cx, h = text.cy;
  FTitleHeight = 0;
  int extraWidth = 0;
  if (extended) {
    TFont bold = FHintFont;
    bold.SetStyle(static_cast<TFontStyles>(bold.Style() | fsBold));
    const TSize title = TextSize(bold, FTitle);
    FTitleHeight = title.cy;
    h += title.cy + 10;
    w = std::max(w, title.cx);
    if (ValidImage(FImages, FImageIndex)) {
      w += FImages->Width() + 10;
      h = std::max(h, FImages->Height() + title.cy + 5);
    }
  }
  const TBitmap* pic = SkinPicture();
  // The plain frame has a 2-pixel border on each side, so 126x38 of content becomes a 130x42
  // window.
  if (!pic) {
    FNewClRect = {2, 2, w + 2, h + 2};
    return {w + 4, h + 4};
  }
  const TspDataSkinHintWindow& r = FSD->Content().HintWindow;
  const int pw = pic->Width(), ph = pic->Height();
  const TRect& c = r.ClRect;
  extraWidth = extended ? 10 : 5;
  // The size is the content plus the picture margins outside ClRect plus a padding. With pw = 60,
  // ClRect.Left 8 and Right 50, W = w + 8 + 10 + extraWidth.
  int W = w + c.Left + (pw - c.Right) + extraWidth;
  int H = h + c.Top + (ph - c.Bottom);
  // Large enough that the moved corner points do not cross.
  W = std::max({W, pw - (r.RTPoint.X - r.LTPoint.X), pw - (r.RBPoint.X - r.LBPoint.X)});
  H = std::max({H, ph - (r.LBPoint.Y - r.LTPoint.Y), ph - (r.RBPoint.Y - r.RTPoint.Y)});
  W = std::max(W, 1);
  H = std::max(H, 1);
  // FNewGeometry and FNewClRect are read later by Place and RenderBuffer, so Measure must run
  // before either of them.
  FNewGeometry = MoveSkinGeometry(RecordGeometry(r), {0, 0, pw, ph}, W, H);
  FNewClRect = FNewGeometry.ClRect;
  return {W, H};
}

// The width argument is ignored. As a side effect this overwrites FText and chooses the skin and
// font, and it measures the non-extended layout.
TRect TspSkinHintWindow::CalcHintRect(int, const std::string& hint) {
  TspSkinHint* h = Serving();
  FText = h ? h->PrepareText(hint) : hint;
  ChooseSkinAndFont();
  const TSize s = Measure(false);
  return {0, 0, s.cx, s.cy};
}

void TspSkinHintWindow::ActivateHint(const TRect& rect, const std::string& hint) {
  Show(rect, {}, nullptr, -1, hint, false);
}

void TspSkinHintWindow::ActivateHintEx(const TRect& rect, const std::string& title,
                                       TImageList* images, int imageIndex,
                                       const std::string& hint) {
  Show(rect, title, images, imageIndex, hint, true);
}

void TspSkinHintWindow::ActivateHintFromRect(const TRect& anchor, const std::string& hint,
                                             bool top) {
  // Measured first so that the height is known for a hint above the anchor.
  const TRect size = CalcHintRect(0, hint);
  // With top set, the hint's bottom edge meets the anchor's top. Show only uses the rectangle's
  // top-left corner.
  const int y = top ? anchor.Top - size.Height() : anchor.Bottom;
  Show({anchor.Left, y, anchor.Left, y}, {}, nullptr, -1, hint, false);
}

void TspSkinHintWindow::Show(const TRect& rect, const std::string& title, TImageList* images,
                             int imageIndex, const std::string& hint, bool extended) {
  TspSkinHint* h = Serving();
  if (!h) return;  // no component serves the application's hints: none is shown
  // Any fade still running for the previous hint stops before the window is reused.
  StopFade();
  HWND wnd = Handle();
  if (!wnd) return;

  const bool support = h->AlphaBlendSupport();
  const bool alpha = support && h->AlphaBlend();
  // The layered style is cleared whenever alpha is used now or was used last time, so old
  // translucency does not carry over. Without support the style is left as it is.
  if (support && (alpha || FOldAlphaBlend))
    SetWindowLongPtr(wnd, GWL_EXSTYLE, GetWindowLongPtr(wnd, GWL_EXSTYLE) & ~LONG_PTR(WS_EX_LAYERED));
  // The window is checked again after the style change before it is used.
  if (!IsWindow(wnd)) return;

  FText = h->PrepareText(hint);
  FTitle = extended ? h->PrepareText(title) : std::string();
  FImages = images;
  FImageIndex = imageIndex;
  AExtendedStyle = extended;
  ChooseSkinAndFont();
  const TSize size = Measure(extended);

  // A hint that would cross the work area's right or bottom edge flips to the other side of the
  // point. Example: Right 1920, x 1850, width 130 gives 1980 > 1920, so x becomes 1718.
  int x = rect.Left, y = rect.Top;
  const TRect wa = HintWorkArea();
  if (x + size.cx > wa.Right) x -= size.cx + 2;
  if (y + size.cy > wa.Bottom) y -= size.cy + 2;
  SetCaption(FText);
  if (alpha) {
    SetWindowLongPtr(wnd, GWL_EXSTYLE, GetWindowLongPtr(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    FTargetOpacity = h->AlphaBlendValue();
    // With animation on, the hint starts invisible and FadeStep raises it. Otherwise it is shown
    // at the target opacity at once.
    FOpacity = h->AlphaBlendAnimation() ? 0 : FTargetOpacity;
    SetLayeredWindowAttributes(wnd, 0, FOpacity, LWA_ALPHA);
  } else {
    FOpacity = FTargetOpacity = 255;
  }
  // Stored so that the next Show knows to clear the layered style.
  FOldAlphaBlend = alpha;
  // Translucency without layered windows would need the screen below; such hints stay opaque.

  if (!Place(x, y, size)) return;
  FVisible = true;
  UpdateWindow(wnd);
  if (!IsWindow(wnd)) return;
  // Fading starts only when the opacity is below the target, and each kFadeInterval tick runs
  // FadeStep.
  if (alpha && FOpacity < FTargetOpacity) {
    FFading = true;
    SetTimer(wnd, kFadeTimerId, kFadeInterval);
  }
}

// The mask picture is stretched through the same geometry as the skin, so the window outline
// follows the skin. A null region gives back a rectangular window. The window becomes topmost
// without taking focus, and false means the window no longer exists.
bool TspSkinHintWindow::Place(int x, int y, TSize size) {
  HWND wnd = WindowHandle();
  SetBounds(x, y, size.cx, size.cy);
  const TBitmap* mask = FSD ? FSD->ActivePicture(FSD->Content().HintWindow.MaskPictureIndex) : nullptr;
  std::optional<TRegion> rgn;
  if (SkinPicture() && mask && !mask->Empty())
    rgn = CreateSkinRegion(RecordGeometry(FSD->Content().HintWindow), FNewGeometry, size.cx, size.cy, *mask);
  SetWindowRgn(wnd, rgn ? &*rgn : nullptr, true);
  SetWindowPos(wnd, HWND_TOPMOST, x, y, size.cx, size.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  if (!IsWindow(wnd)) return false;
  InvalidateRect(wnd, nullptr, true);
  return true;
}

void TspSkinHintWindow::Reskin() {
  if (!HandleAllocated() || !IsWindowVisible(WindowHandle())) return;  // the next show chooses
  ChooseSkinAndFont();
  Relayout();
}

// Unlike Show, which flips the hint, this clamps the current position into the work area. Example:
// Right 1920, Left 1850, width 130 gives min(1850, 1790) = 1790.
void TspSkinHintWindow::Relayout() {
  if (!HandleAllocated() || !IsWindowVisible(WindowHandle())) return;
  const TSize size = Measure(AExtendedStyle);
  TRect r;
  GetWindowRect(WindowHandle(), r);
  const TRect wa = HintWorkArea();
  const int x = std::max(wa.Left, std::min(r.Left, wa.Right - size.cx));
  const int y = std::max(wa.Top, std::min(r.Top, wa.Bottom - size.cy));
  Place(x, y, size);
}

void TspSkinHintWindow::FadeStep() {
  TspSkinHint* h = Serving();
  // The step is one tenth of the component's blend value, at least 1. A value of 200 reaches its
  // target in ten ticks of 20 each, and the opacity is clamped to the target.
  const int step = std::max(1, (h ? h->AlphaBlendValue() : FTargetOpacity) / 10);
  FOpacity = static_cast<uint8_t>(std::min<int>(FOpacity + step, FTargetOpacity));
  if (HandleAllocated()) SetLayeredWindowAttributes(WindowHandle(), 0, FOpacity, LWA_ALPHA);
  if (FOpacity >= FTargetOpacity) StopFade();
}

void TspSkinHintWindow::StopFade() {
  // The timer is killed only when a fade runs and the handle exists. The flag is cleared in every
  // case.
  if (FFading && HandleAllocated()) KillTimer(WindowHandle(), kFadeTimerId);
  FFading = false;
}

void TspSkinHintWindow::ReleaseHint() {
  StopFade();
  // The window is hidden without moving, resizing or activating it. FVisible is cleared even when
  // the window was already hidden.
  if (HandleAllocated() && IsWindowVisible(WindowHandle()))
    SetWindowPos(WindowHandle(), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  FVisible = false;
}

void TspSkinHintWindow::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_TIMER:
      if (m.WParam == kFadeTimerId) {
        // Fade timer messages are consumed even after the fade stops, so the base window never
        // receives them.
        if (FFading) FadeStep();
        return;
      }
      break;
    // The window has no border, so there is no non-client area to paint.
    case WM_NCPAINT: return;
    case WM_ERASEBKGND: m.Result = 1; return;  // Paint covers everything
    default: break;
  }
  THintWindow::WndProc(m);
}

TBitmap TspSkinHintWindow::RenderBuffer() {
  // The buffer is at least 1x1. The 24-bit format makes the painted hint opaque.
  const int W = std::max(1, Width()), H = std::max(1, Height());
  TBitmap buffer(W, H, TPixelFormat::pf24bit);
  const TBitmap* pic = SkinPicture();
  if (pic) {
    const TspDataSkinHintWindow& r = FSD->Content().HintWindow;
    // The skin picture is stretched into the buffer through the moved geometry stored by Measure.
    CreateSkinImage(RecordGeometry(r), FNewGeometry, buffer, *pic, {0, 0, pic->Width(), pic->Height()},
                    W, H, true, r.LeftStretch, r.TopStretch, r.RightStretch, r.BottomStretch,
                    r.StretchEffect, r.StretchType);
  }
  TCanvas c(buffer);
  if (!pic) {
    c.Brush().SetColor(ColorToRGB(clInfoBk));
    c.FillRect({0, 0, W, H});
    c.Brush().SetColor(ColorToRGB(clBtnShadow));
    c.FrameRect({0, 0, W, H});
  }
  c.SetBkMode(TRANSPARENT);
  // The plain client rectangle uses the same 2-pixel inset as Measure's plain layout.
  TRect client = pic ? FNewClRect : TRect{2, 2, W - 2, H - 2};
  TFont font = FHintFont;
  font.SetColor(FTextColor);
  if (!AExtendedStyle) {
    c.Font() = font;
    TRect t = client;
    if (pic) {  // centred both ways in the client rectangle
      const TSize s = TextSize(font, FText);
      // Integer centring: a client height of 30 and text height of 13 put the text 8 pixels below
      // the client top.
      t.Top = client.Top + (client.Height() - s.cy) / 2;
      t.Bottom = t.Top + s.cy;
      c.DrawText(FText, t, DT_CENTER | DT_NOPREFIX | DT_NOCLIP);
    } else {
      c.DrawText(FText, t, DT_NOPREFIX);
    }
    return buffer;
  }
  // Extended: image at the left, bold title, the text below it.
  int x = client.Left + 5;
  const int top = client.Top + 2;
  if (ValidImage(FImages, FImageIndex)) {
    FImages->Draw(c, x, top, FImageIndex, true);
    x += FImages->Width() + 5;
  }
  TFont bold = font;
  bold.SetStyle(static_cast<TFontStyles>(bold.Style() | fsBold));
  c.Font() = bold;
  TRect titleRect{x, top, client.Right, top + FTitleHeight};
  c.DrawText(FTitle, titleRect, DT_NOPREFIX | DT_NOCLIP);
  c.Font() = font;
  TRect textRect{x, top + FTitleHeight + 5, client.Right, client.Bottom};
  c.DrawText(FText, textRect, DT_NOPREFIX | DT_NOCLIP);
  return buffer;
}

// The whole buffer is drawn in one call. Background erasing is suppressed in WndProc, so there is
// no flicker.
void TspSkinHintWindow::Paint() { Canvas().Draw(0, 0, RenderBuffer()); }

// --- TspSkinHint

TspSkinHint::TspSkinHint(TComponent* owner, TScope scope) : TComponent(owner), FScope(scope) {
  FDefaultFont.SetName("Tahoma");
  FDefaultFont.SetHeight(-11);
  FDefaultFont.SetColor(ColorToRGB(clInfoText));
  // SetServing ties the private window to this component, so Serving never searches the main form
  // for it.
  HW = std::make_unique<TspSkinHintWindow>(nullptr);
  HW->SetServing(this);
  HintTimer = new TTimer(this);
  HintTimer->SetEnabled(false);
  HintTimer->OnTimer = [this](TObject*) { HintTimerFired(); };
  // Without layered windows, alpha support is off whatever is set later through
  // SetAlphaBlendSupport.
  if (!IsLayeredWindowsAvailable()) FAlphaBlendSupport = false;
  // Components scoped to their own calls are not registered and never change application settings.
  if (FScope == TScope::OwnCallsOnly) {
    FActive = false;  // never serves the application's hints
    return;
  }
  LiveHints().push_back(this);
  if (!IsDesigning()) {
    TApplication& app = Application();
    // Turning ShowHint off and back on makes the application drop its hint window, so the next one
    // comes from this factory. The short pause is set to 100 ms.
    app.HintWindowFactory = [] { return std::make_unique<TspSkinHintWindow>(nullptr); };
    const bool show = app.ShowHint();
    app.SetShowHint(false);  // drops the plain hint window
    app.SetShowHint(show);
    app.SetHintShortPause(100);
  }
}

TspSkinHint::~TspSkinHint() {
  if (HintTimer) HintTimer->SetEnabled(false);
  if (HW) HW->ReleaseHint();
  HW.reset();
  // Components scoped to their own calls were never registered, so there is nothing to undo.
  if (FScope == TScope::OwnCallsOnly) return;
  auto& live = LiveHints();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (live.empty() && !IsDesigning()) {
    // The last skinned hint gone: the application shows its plain hints again.
    TApplication& app = Application();
    app.HintWindowFactory = [] { return std::make_unique<THintWindow>(nullptr); };
    const bool show = app.ShowHint();
    app.SetShowHint(false);
    app.SetShowHint(show);
  }
}

void TspSkinHint::SetSkinData(TspSkinData* value) { FSD = value; }

void TspSkinHint::ReskinShown() {
  if (HW) HW->Reskin();
  // The application's hint window is reskinned only when it currently serves this component.
  if (auto* w = dynamic_cast<TspSkinHintWindow*>(Application().HintWindow()); w && w->Serving() == this)
    w->Reskin();
}

void TspSkinHint::SetAlphaBlendSupport(bool value) {
  // The value is kept only at design time or where layered windows exist.
  FAlphaBlendSupport = value && (IsDesigning() || IsLayeredWindowsAvailable());
}

// Setting true clears the flag of the other components directly, so Serving finds this one.
// Components scoped to their own calls cannot become active.
void TspSkinHint::SetActive(bool value) {
  if (FScope == TScope::OwnCallsOnly) return;
  FActive = value;
  if (!value) return;
  // One active component per main form.
  if (TForm* main = Application().MainForm())
    for (TComponent* c : main->Components())
      if (auto* other = dynamic_cast<TspSkinHint*>(c); other && other != this) other->FActive = false;
}

// Each occurrence of the separator becomes '\n'. With separator "|", "a|b||c" becomes "a\nb\n\nc",
// and an empty separator returns the hint unchanged.
std::string TspSkinHint::PrepareText(const std::string& hint) const {
  if (FLineSeparator.empty()) return hint;
  std::string out;
  size_t from = 0;
  for (size_t at; (at = hint.find(FLineSeparator, from)) != std::string::npos;
       from = at + FLineSeparator.size())
    out.append(hint, from, at - from).push_back('\n');
  out.append(hint, from, std::string::npos);
  return out;
}

void TspSkinHint::ActivateHint(TPoint p, const std::string& hint) {
  HW->ActivateHint({p.X, p.Y, p.X, p.Y}, hint);
}

void TspSkinHint::ActivateHintEx(TPoint p, const std::string& title, TImageList* images,
                                 int imageIndex, const std::string& hint) {
  HW->ActivateHintEx({p.X, p.Y, p.X, p.Y}, title, images, imageIndex, hint);
}

// The timer restarts even when it was already waiting. The interval is at least 1 ms, so a pause
// of 0 still goes through the timer.
void TspSkinHint::StartDelayed(unsigned pauseMs) {
  if (!HintTimer) return;
  HintTimer->SetEnabled(false);
  FDelayed = TDelayed::Waiting;
  HintTimer->SetInterval(std::max(1u, pauseMs));
  HintTimer->SetEnabled(true);
}

void TspSkinHint::ActivateHint2(const std::string& hint) {
  HintText = hint;
  FAnchor = TAnchor::Pointer;
  FDelayedExtended = false;
  // A negative HintPause is treated as 0.
  StartDelayed(static_cast<unsigned>(std::max(0, Application().HintPause())));
}

void TspSkinHint::ActivateHintEx2(const std::string& title, const std::string& hint,
                                  TImageList* images, int imageIndex) {
  HintText = hint;
  FAnchor = TAnchor::Pointer;
  FDelayedExtended = true;
  FDelayedTitle = title;
  FDelayedImages = images;
  FDelayedImageIndex = imageIndex;
  StartDelayed(static_cast<unsigned>(std::max(0, Application().HintPause())));
}

void TspSkinHint::ActivateHint3(const TRect& fromRect, const std::string& hint, bool top) {
  HintText = hint;
  FAnchor = TAnchor::Rect;
  FDelayedExtended = false;
  FromRect = fromRect;
  Top = top;
  StartDelayed(static_cast<unsigned>(std::max(0, Application().HintPause())));
}

// Waiting shows the hint, Shown hides it, and Idle does nothing. The timer is disabled first, so
// each firing acts once.
void TspSkinHint::HintTimerFired() {
  if (!HintTimer) return;
  HintTimer->SetEnabled(false);
  if (FDelayed == TDelayed::Shown) {
    HideHint();
    return;
  }
  if (FDelayed != TDelayed::Waiting) return;
  if (FAnchor == TAnchor::Rect) {
    HW->ActivateHintFromRect(FromRect, HintText, Top);
  } else {
    TPoint p;
    GetCursorPos(p);
    // The hint is placed below the pointer by the cursor height.
    p.Y += GetCursorHeightMargin();
    if (FDelayedExtended)
      HW->ActivateHintEx({p.X, p.Y, p.X, p.Y}, FDelayedTitle, FDelayedImages, FDelayedImageIndex,
                         HintText);
    else
      HW->ActivateHint({p.X, p.Y, p.X, p.Y}, HintText);
  }
  FDelayed = TDelayed::Shown;
  // With a hide pause of 0 or less the hint stays until HideHint is called.
  const int hide = Application().HintHidePause();
  if (hide > 0 && HintTimer) {
    HintTimer->SetInterval(static_cast<unsigned>(hide));
    HintTimer->SetEnabled(true);
  }
}

void TspSkinHint::HideHint() {
  if (HintTimer) HintTimer->SetEnabled(false);
  FDelayed = TDelayed::Idle;
  // The window is released only when it is visible. The title and image fields are reset in every
  // case.
  if (HW && HW->HandleAllocated() && IsWindowVisible(HW->WindowHandle())) HW->ReleaseHint();
  FHintTitle.clear();
  FHintImageIndex = 0;
  FHintImageList = nullptr;
}

bool TspSkinHint::IsVisible() const {
  return HW && HW->HandleAllocated() && IsWindowVisible(HW->WindowHandle());
}

int TspSkinHint::GetCursorHeightMargin() const {
  // Cursor masks are not readable here: the system cursor height it is.
  return GetSystemMetrics(SM_CYCURSOR);
}

}  // namespace velvora::engine
