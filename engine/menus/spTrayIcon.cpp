/*
 * Puts one icon in the Windows notification area and turns its mouse messages into component
 * events: clicks, double-clicks, popup menu, restoring the main form. A hidden message-only window
 * owns the icon and receives the shell callbacks, which WindowProc sorts into IconMessage or
 * BalloonMessage. Subclassing the application window lets a minimize hide the main form behind the
 * icon, and subclassing the owner form gives focus and show handling. Balloons go through the
 * shell first and fall back to a skinned hint window placed beside the icon. Every handler that
 * runs user code holds an FLife watch and stops once the destructor has killed it.
 */
#include "engine/menus/spTrayIcon.h"

#include <algorithm>

#include "engine/menus/SkinHint.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Menu.h"
#include "platform/vcl/MenuItem.h"
#include "platform/vcl/PopupMenu.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/Timer.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {

constexpr const char* kWindowClass = "VelvoraTrayIconWindow";
// One icon per component, so one fixed id is enough to address it on the message window.
constexpr UINT kIconId = 1;

// The first n characters of UTF-8 text, never cutting a character in two.
std::string FirstChars(const std::string& text, size_t n) {
  // Advances over whole UTF-8 sequences. For "héllo" with n = 2, 'h' takes 1 byte and 'é' takes 2,
  // so i ends at 3 and the result is "hé".
  size_t i = 0, chars = 0;
  while (i < text.size() && chars < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length. A stray continuation or invalid byte counts as a
    // one-byte character, so the loop always advances.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off at the end of the text is clamped, so substr never runs past the string.
    if (i + len > text.size()) len = text.size() - i;
    i += len;
    ++chars;
  }
  return text.substr(0, i);
}

HWND CreateMessageWindow() {
  WNDCLASS wc;
  // The class is registered only once per process; later instances reuse it.
  if (!GetClassInfo(kWindowClass, wc)) {
    wc = WNDCLASS{};
    wc.lpszClassName = kWindowClass;
    wc.lpfnWndProc = DefWindowProc;
    RegisterClass(wc);
  }
  return CreateWindowEx(WS_EX_TOOLWINDOW, kWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr);
}

}  // namespace

TspTrayIcon::TspTrayIcon(TComponent* owner) : TComponent(owner) {
  // Both ids are 0 if registration fails, which is why WindowProc tests them before comparing.
  FTaskbarCreated = RegisterWindowMessage("TaskbarCreated");
  FTrayGone = RegisterWindowMessage("TrayGone");
  FWindowHandle = CreateMessageWindow();
  if (FWindowHandle) {
    SetWindowProc(FWindowHandle, [this](HWND h, UINT m, WPARAM w, LPARAM l) { return WindowProc(h, m, w, l); });
  }
  FAnimateTimer = new TTimer(this);
  FAnimateTimer->SetEnabled(false);
  FAnimateTimer->OnTimer = [this](TObject*) { AnimateTick(); };
  FClickTimer = new TTimer(this);
  FClickTimer->SetEnabled(false);
  // The click timer runs for one double-click time after a left press, so a single click is
  // reported only once no double-click can follow. It is at least 1 ms, so the timer never gets a
  // zero interval.
  FClickTimer->SetInterval(std::max(1u, static_cast<unsigned>(GetDoubleClickTime())));
  FClickTimer->OnTimer = [this](TObject*) { ClickTimerFired(); };
  if (!IsDesigning()) {
    FIcon = Application().Icon();
    FAppHandle = Application().Handle();
    // The subclass id is this pointer, so the destructor removes exactly this component's hook,
    // even with several tray icons on one window.
    SetWindowSubclass(
        FAppHandle,
        [this](HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) -> LRESULT {
          AppMessage(m, w);
          return DefSubclassProc(h, m, w, l);
        },
        reinterpret_cast<UINT_PTR>(this));
    // Only a form owner gets focus restoring and show handling through OwnerMessage.
    if (auto* form = dynamic_cast<TForm*>(owner)) {
      FOwnerHandle = form->Handle();
      SetWindowSubclass(
          FOwnerHandle,
          [this](HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) -> LRESULT {
            return OwnerMessage(h, m, w, l);
          },
          reinterpret_cast<UINT_PTR>(this));
    }
  }
  // Created in code rather than streamed: the icon shows at once.
  if (!IsLoading() && FIconVisible && ShellAllowed()) AddIcon();
}

TspTrayIcon::~TspTrayIcon() {
  // Kills the life token first, so posted calls and subclass lambdas that captured a watch do
  // nothing from here on.
  FLife.Kill();
  // Without the icon a form hidden in the tray could never come back.
  if (FFormHidden && !IsDesigning()) {
    TForm* form = MainForm();
    if (form && !form->IsDestroying() && form->WindowHandle() && IsWindow(form->WindowHandle()))
      ShowWindow(form->WindowHandle(), SW_SHOWNOACTIVATE);
  }
  // The icon goes before the window proc is reset below, since Data() still needs FWindowHandle.
  DeleteIcon();
  if (FAppHandle) RemoveWindowSubclass(FAppHandle, reinterpret_cast<UINT_PTR>(this));
  if (FOwnerHandle && IsWindow(FOwnerHandle))
    RemoveWindowSubclass(FOwnerHandle, reinterpret_cast<UINT_PTR>(this));
  if (FWindowHandle && IsWindow(FWindowHandle)) {
    // Restores the default proc before destroying the window, so messages sent during destruction
    // never reach this half-destroyed object.
    SetWindowProc(FWindowHandle, DefWindowProc);
    DestroyWindow(FWindowHandle);
  }
  FWindowHandle = nullptr;
}

// ---------------------------------------------------------------- shell

NOTIFYICONDATA TspTrayIcon::Data(UINT flags) const {
  NOTIFYICONDATA d;
  d.hWnd = FWindowHandle;
  d.uID = kIconId;
  d.uFlags = flags;
  d.uCallbackMessage = kTrayIconCallback;
  // An empty picture sends no icon handle.
  d.hIcon = FIcon.Empty() ? nullptr : &FIcon;
  d.szTip = Tip();
  return d;
}

std::string TspTrayIcon::Tip() const {
  // The tip is empty when there is no hint or hints are off, so ModifyIcon clears the tooltip
  // instead of leaving the old one.
  if (FHint.empty() || !FShowHint) return {};
  return FirstChars(FHint, kMaxTipChars);
}

bool TspTrayIcon::AddIcon() {
  if (!FWindowHandle || !ShellAllowed()) return false;
  // FInTray follows the shell's answer. Later calls rely on it to choose between add and modify.
  FInTray = Shell_NotifyIcon(NIM_ADD, Data(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  return FInTray;
}

bool TspTrayIcon::ModifyIcon() {
  // Does nothing for an icon that is hidden or not yet added. Setters can call it freely, even
  // during loading.
  if (!FWindowHandle || !ShellAllowed() || !FIconVisible || !FInTray) return false;
  return Shell_NotifyIcon(NIM_MODIFY, Data(NIF_MESSAGE | NIF_ICON | NIF_TIP));
}

void TspTrayIcon::DeleteIcon() {
  if (!FWindowHandle || !FInTray) return;
  HideBalloonHint();  // a balloon goes with its icon
  Shell_NotifyIcon(NIM_DELETE, Data(0));
  FInTray = false;
}

bool TspTrayIcon::Refresh() { return ModifyIcon(); }

// ---------------------------------------------------------------- properties

void TspTrayIcon::SetIcon(const TBitmap& icon) {
  // An empty icon at run time falls back to the application icon, so the tray never shows a blank
  // slot.
  FIcon = icon.Empty() && !IsDesigning() ? Application().Icon() : icon;
  ModifyIcon();
}

void TspTrayIcon::SetIconVisible(bool value) {
  FIconVisible = value;
  // An explicit choice ends the temporary visibility that HideMainForm turns on.
  FIconForHiding = false;
  // While streaming, only the flag is stored; Loaded adds or removes the icon once.
  if (IsLoading()) return;
  if (value) {
    if (!FInTray) AddIcon();
  } else {
    DeleteIcon();
  }
}

void TspTrayIcon::SetHint(const std::string& hint) {
  FHint = hint;
  ModifyIcon();
}

void TspTrayIcon::SetShowHint(bool value) {
  FShowHint = value;
  ModifyIcon();
}

void TspTrayIcon::SetDesignPreview(bool value) {
  if (FDesignPreview == value) return;
  FDesignPreview = value;
  // The preview matters only in the designer and after loading.
  if (!IsDesigning() || IsLoading()) return;
  if (value && FIconVisible)
    AddIcon();
  else if (!value)
    DeleteIcon();
}

TPopupMenu* TspTrayIcon::PopupMenu() const { return FPopupMenu.Get(); }

void TspTrayIcon::SetPopupMenu(TPopupMenu* menu) { FPopupMenu = menu; }

void TspTrayIcon::SetIconList(TImageList* list) {
  FIconList = list;
  // Changing the list restarts at the first picture, or resets the index to 0 for a missing or
  // empty list.
  SetIconIndex(0);
}

void TspTrayIcon::TakeListIcon(int index) {
  TBitmap picture;
  // The current icon is kept when the list cannot deliver the picture.
  if (FIconList && FIconList->GetBitmap(index, picture)) FIcon = std::move(picture);
}

void TspTrayIcon::SetIconIndex(int index) {
  // No list, or an empty one: nothing to show, the index stays at 0.
  if (!FIconList || FIconList->Count() == 0) {
    FIconIndex = 0;
    return;
  }
  // Out-of-range indexes are clamped: with 3 pictures, 5 becomes 2 and -1 becomes 0.
  FIconIndex = std::clamp(index, 0, FIconList->Count() - 1);
  TakeListIcon(FIconIndex);
  ModifyIcon();
}

void TspTrayIcon::SetCycleIcons(bool value) {
  FCycleIcons = value;
  if (value) {
    SetIconIndex(0);
    FAnimateTimer->SetInterval(FAnimateTimerInterval);
    // An interval of 0 keeps the timer off even when cycling is on.
    FAnimateTimer->SetEnabled(FAnimateTimerInterval > 0);
  } else {
    FAnimateTimer->SetEnabled(false);
  }
}

void TspTrayIcon::SetAnimateTimerInterval(unsigned ms) {
  FAnimateTimerInterval = ms;
  FAnimateTimer->SetInterval(ms);
  FAnimateTimer->SetEnabled(FCycleIcons && ms > 0);
}

void TspTrayIcon::Animate(TImageList* list, unsigned intervalMs) {
  SetIconList(list);
  // A zero interval keeps the interval already set.
  if (intervalMs) FAnimateTimerInterval = intervalMs;
  SetCycleIcons(true);
}

void TspTrayIcon::AnimateTick() {
  if (!FIconList || FIconList->Count() == 0) return;
  const int count = FIconList->Count();
  // Index from before the list lost pictures: start again at the front.
  if (FIconIndex >= count) FIconIndex = 0;  // the list shrank
  TakeListIcon(FIconIndex);
  // Wraps around: with 3 pictures, index 2 is shown and next becomes 0.
  const int next = FIconIndex + 1 < count ? FIconIndex + 1 : 0;
  if (OnCycle) {
    auto alive = FLife.Watch();
    OnCycle(this, next);
    // The handler may have destroyed the component; nothing may touch members after that.
    if (!alive) return;
  }
  ModifyIcon();
  FIconIndex = next;
}

// ---------------------------------------------------------------- main form

TForm* TspTrayIcon::MainForm() const {
  if (TForm* f = Application().MainForm()) return f;
  // Created in the first form's constructor, before the application names its main form.
  return dynamic_cast<TForm*>(Owner());
}

void TspTrayIcon::ShowMainForm() {
  TForm* form = MainForm();
  if (!form) return;
  auto alive = FLife.Watch();
  FFormHidden = false;
  if (FIconForHiding) SetIconVisible(false);
  form->SetTag(-10000);
  Application().Restore();
  // Restore may run user code that frees the component, and the form is looked up again afterwards
  // in case it changed.
  if (!alive) return;
  form = MainForm();
  if (!form) return;
  const HWND h = form->WindowHandle();
  // A form without a live window is created through Show instead of ShowWindow.
  if (!h || !IsWindow(h)) {
    form->Show();
    return;
  }
  ShowWindow(h, IsIconic(h) ? SW_RESTORE : SW_SHOW);
  if (!alive || !IsWindow(h)) return;
  SetForegroundWindow(h);
  // Posted after the form is in front so the form can react once the restore has settled.
  PostMessage(h, kTrayShowMainFormMessage, 0, 0);
}

void TspTrayIcon::BringBackFromLostTray() {
  auto alive = FLife.Watch();
  ShowMainForm();
  if (!alive || !TaskbarAvailable()) return;
  TForm* form = MainForm();
  const HWND h = form ? form->WindowHandle() : nullptr;
  // Minimizes to the taskbar when there is one, so the form stays reachable without covering the
  // screen.
  if (h && IsWindow(h) && !IsIconic(h)) ShowWindow(h, SW_MINIMIZE);
}

bool TspTrayIcon::HideMainForm() {
  TForm* form = MainForm();
  if (!form) return false;
  // A hidden icon is turned on just for the hiding; FIconForHiding tells ShowMainForm to remove it
  // again.
  if (!FIconVisible) {
    FIconVisible = true;
    FIconForHiding = true;
  }
  if (!FInTray) AddIcon();
  const HWND h = form->WindowHandle();
  auto alive = FLife.Watch();
  // Hides only when the shell shows the icon within kTrayShowWaitMs. The alive check after the
  // wait guards the rest.
  const bool shown = FInTray && TrayIconShown(FWindowHandle, kIconId, kTrayShowWaitMs);
  if (!alive) return false;
  if (!shown) {
    // Nowhere to go (no tray, or one that does not show the icon): stay reachable as an
    // ordinary minimized window.
    if (FIconForHiding) {
      FIconVisible = FIconForHiding = false;
      DeleteIcon();
    }
    if (h && IsWindow(h) && IsWindowVisible(h) && !IsIconic(h)) ShowWindow(h, SW_MINIMIZE);
    return false;
  }
  FFormHidden = true;
  if (h && IsWindow(h)) ShowWindow(h, SW_HIDE);
  // True only when the form is now hidden behind the icon; false means it was minimized or nothing
  // happened.
  return true;
}

void TspTrayIcon::SetMinimizedOnStart(bool value) {
  FMinimizedOnStart = value;
  if (value && !IsLoading() && !IsDesigning()) ApplyMinimizedOnStart();
}

void TspTrayIcon::ApplyMinimizedOnStart() {
  // Starting in the tray implies minimizing to it later as well.
  FMinimizeToTray = true;
  FIconVisible = true;
  if (!FInTray) AddIcon();
  if (FInTray) {
    // Stops the application from showing the main form at startup, and hides it if it is already
    // visible.
    Application().SetShowMainForm(false);
    FFormHidden = true;
    if (TForm* form = MainForm(); form && form->WindowHandle() && IsWindowVisible(form->WindowHandle()))
      ShowWindow(form->WindowHandle(), SW_HIDE);
  } else if (TForm* form = MainForm()) {
    // No tray: start minimized the ordinary way instead of invisible.
    form->SetWindowState(wsMinimized);
  }
}

void TspTrayIcon::Loaded() {
  TComponent::Loaded();
  if (IsDesigning()) {
    // In the designer only the preview decides whether an icon shows.
    if (FIconVisible && FDesignPreview) AddIcon();
    return;
  }
  if (FIcon.Empty()) FIcon = Application().Icon();
  // Runs only for a form owner, and before the icon sync below, so a tray icon exists when the
  // form is hidden.
  if (FMinimizedOnStart && dynamic_cast<TForm*>(Owner())) ApplyMinimizedOnStart();
  if (FIconVisible) {
    if (FInTray)
      ModifyIcon();
    else
      AddIcon();
  } else {
    DeleteIcon();
  }
  // Cycling streamed in starts now, with the list and interval that loaded alongside it.
  if (FCycleIcons) SetCycleIcons(true);
}


// ---------------------------------------------------------------- balloons

namespace {

constexpr UINT_PTR kBalloonSubclassId = 0x5E7BA1;

// 16 x 16 discs for the balloon's icon types: information, warning, error.
std::unique_ptr<TImageList> MakeBalloonGlyphs() {
  auto list = std::make_unique<TImageList>(nullptr);
  list->SetSize(16, 16);
  for (const uint32_t colour : {0xFF2F6FD0u, 0xFFE0A020u, 0xFFD03030u}) {
    TBitmap b(16, 16, TPixelFormat::pf32bit);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // Doubled coordinates centre the disc at 7.5. A pixel at (0, 0) gives 15² + 15² = 450 >
        // 225 and stays transparent; (7, 7) gives 1 + 1 and is inside.
        const int dx = 2 * x - 15, dy = 2 * y - 15;
        const bool disc = dx * dx + dy * dy <= 15 * 15;
        // The mark is white in columns 7 and 8: a dot at row 4 and a bar over rows 6 to 11.
        const bool mark = disc && x >= 7 && x <= 8 && (y == 4 || (y >= 6 && y <= 11));
        b.SetPixel(x, y, mark ? 0xFFFFFFFFu : disc ? colour : 0u);
      }
    list->Add(b);
  }
  return list;
}

// Characters in UTF-8 text (continuation bytes do not count).
size_t CharCount(const std::string& s) {
  size_t n = 0;
  // Counts every byte that is not of the form 10xxxxxx, so "é" (2 bytes) counts as 1.
  for (const char ch : s) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return n;
}

// Text broken into lines of at most width characters at spaces (a longer word is cut);
// line breaks of the text stay.
std::string Wrap(const std::string& text, size_t width) {
  std::string out, line;
  size_t lineChars = 0;
  auto flush = [&] {
    if (!out.empty()) out += '\n';
    out += line;
    line.clear();
    lineChars = 0;
  };
  size_t i = 0;
  // The <= admits the text's end, so the last word and an empty text are still handled.
  while (i <= text.size()) {
    const size_t end = text.find_first_of(" \n", i);
    std::string word = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    for (;;) {
      const size_t n = CharCount(word);
      // For "aa bb cc" at width 5: "aa bb" fills exactly 5 characters, and "cc" would make 8, so
      // the line is flushed. The result is "aa bb\ncc".
      if (lineChars > 0 && lineChars + 1 + n > width) flush();
      if (n <= width) break;
      // "abcdefg" at width 3 becomes "abc", "def" and then "g" starting the next line.
      const std::string head = FirstChars(word, width);  // a word longer than a line
      line += head;
      word.erase(0, head.size());
      flush();
    }
    if (lineChars > 0) {
      line += ' ';
      ++lineChars;
    }
    line += word;
    lineChars += CharCount(word);
    if (end == std::string::npos) break;
    // A newline in the text ends the line even when there is room left.
    if (text[end] == '\n') flush();
    i = end + 1;
  }
  flush();
  return out;
}

// The first active skinned hint among the components of c.
TspSkinHint* ActiveHintOf(TComponent* c) {
  if (!c) return nullptr;
  // Searches only the direct components of c, not deeper ones.
  for (TComponent* k : c->Components())
    if (auto* h = dynamic_cast<TspSkinHint*>(k); h && h->Active()) return h;
  return nullptr;
}

}  // namespace

bool TspTrayIcon::ShowBalloonHint(const std::string& title, const std::string& text,
                                  TspBalloonHintIcon icon) {
  // Only one balloon at a time: any shell or skinned one goes first.
  HideBalloonHint();
  const HWND iconWindow = FWindowHandle ? GetTrayIconWindow(FWindowHandle, kIconId) : nullptr;
  TRect at;
  // The icon's screen rectangle is needed up front because the skinned fallback is placed by it.
  if (!FInTray || !iconWindow || !GetWindowRect(iconWindow, at)) return false;
  // The desktop's notification server shows it where the user looks for such messages.
  NOTIFYICONDATA data = Data(NIF_INFO);
  data.szInfoTitle = FirstChars(title, kMaxBalloonTitleChars);
  data.szInfo = FirstChars(text, kMaxBalloonTextChars);
  // The shell gets a single space instead of empty text.
  if (data.szInfo.empty()) data.szInfo = " ";  // an empty text would take the balloon away
  data.dwInfoFlags = icon == spbitInfo ? NIIF_INFO : icon == spbitWarning ? NIIF_WARNING
                     : icon == spbitError ? NIIF_ERROR : NIIF_NONE;
  data.uTimeout = kBalloonTimeoutMs;
  if (Shell_NotifyIcon(NIM_MODIFY, data)) {
    // Shown by the desktop unless its notification server does not take it (then ours shows).
    FBalloonNotified = true;
    // Kept so that a NIN_BALLOONUNANSWERED callback can show the same message in the skinned
    // window.
    FNotifiedBalloon = {title, text, icon};
    return true;
  }
  return ShowSkinnedBalloon(at, title, text, icon);
}

bool TspTrayIcon::ShowSkinnedBalloon(const TRect& at, const std::string& title, const std::string& text,
                                     TspBalloonHintIcon icon) {
  // Balloon, timer and glyphs are created on first use and then reused.
  if (!FBalloon) {
    FBalloon = new TspSkinHint(this, TspSkinHint::TScope::OwnCallsOnly);
    FBalloon->SetAlphaBlend(false);
    FBalloon->SetLineSeparator("\n");  // the text's own characters all show
  }
  if (!FBalloonTimer) {
    FBalloonTimer = new TTimer(this);
    FBalloonTimer->SetEnabled(false);
    FBalloonTimer->OnTimer = [this](TObject*) { HideBalloonHint(); };
  }
  TspSkinHint* skinned = ActiveHintOf(Owner());
  // Borrows the skin of the owner's active skinned hint, never its own, so the balloon matches the
  // form.
  FBalloon->SetSkinData(skinned && skinned != FBalloon.Get() ? skinned->SkinData() : nullptr);
  if (!FBalloonGlyphs) FBalloonGlyphs = MakeBalloonGlyphs();
  const int glyph = icon == spbitInfo ? 0 : icon == spbitWarning ? 1 : icon == spbitError ? 2 : -1;
  FBalloon->ActivateHintEx({at.Left, at.Top}, FirstChars(title, kMaxBalloonTitleChars),
                           glyph >= 0 ? FBalloonGlyphs.get() : nullptr, glyph,
                           Wrap(FirstChars(text, kMaxBalloonTextChars), kBalloonLineChars));
  FBalloonSkin = FBalloon->SkinData();
  if (!PlaceBalloon()) return false;
  TspSkinHintWindow* w = FBalloon->HintWindow();
  // A hint lets the pointer through; the balloon takes a click.
  auto alive = FLife.Watch();
  SetWindowSubclass(
      w->WindowHandle(),
      [this, alive](HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        // Once the component is gone, the window behaves as a plain hint again.
        if (!alive) return DefSubclassProc(h, msg, wp, lp);
        // Reporting client area makes the window clickable, and no-activate keeps the focus where
        // it is.
        if (msg == WM_NCHITTEST) return HTCLIENT;
        if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
        if (msg == WM_LBUTTONUP) {
          // Posted so the hint is hidden outside its own window's message handling.
          PostCall([this, alive] {
            if (!alive || !BalloonVisible()) return;
            HideBalloonHint();
            if (alive && OnBalloonHintClick) OnBalloonHintClick(this);
          });
          return 0;
        }
        return DefSubclassProc(h, msg, wp, lp);
      },
      kBalloonSubclassId);
  // The timer closes the skinned balloon after the same timeout the shell would use.
  FBalloonTimer->SetInterval(kBalloonTimeoutMs);
  FBalloonTimer->SetEnabled(true);
  return true;
}

bool TspTrayIcon::PlaceBalloon() {
  TspSkinHintWindow* w = FBalloon ? FBalloon->HintWindow() : nullptr;
  const HWND iconWindow = FWindowHandle ? GetTrayIconWindow(FWindowHandle, kIconId) : nullptr;
  TRect at, r;
  if (!w || !w->HandleAllocated() || !GetWindowRect(w->WindowHandle(), r) || !iconWindow ||
      !GetWindowRect(iconWindow, at))
    return false;
  // Beside the icon, inside its monitor.
  MONITORINFO mi;
  GetMonitorInfo(MonitorFromRect(at, MONITOR_DEFAULTTONEAREST), mi);
  const TRect& m = mi.rcMonitor;
  // Opens above the icon when the icon is in the lower half of its monitor. With a monitor from 0
  // to 1080 and an icon from 1050 to 1074, the centre 1062 > 540, so a 100-pixel balloon goes to y
  // = 948.
  const bool above = (at.Top + at.Bottom) / 2 > (m.Top + m.Bottom) / 2;
  const int x = std::clamp(at.Left + at.Width() / 2 - r.Width() / 2, m.Left,
                           std::max(m.Left, m.Right - r.Width()));
  const int y = above ? std::max(m.Top, at.Top - r.Height() - 2)
                      : std::min(at.Bottom + 2, std::max(m.Top, m.Bottom - r.Height()));
  SetWindowPos(w->WindowHandle(), HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  return true;
}

void TspTrayIcon::PlaceBalloonLater() {
  auto alive = FLife.Watch();
  PostCall([this, alive] {
    // Skipped when the shell shows the balloon or it was closed before the posted call ran.
    if (alive && !FBalloonNotified && BalloonVisible()) PlaceBalloon();
  });
}

bool TspTrayIcon::HideBalloonHint() {
  if (FBalloonTimer) FBalloonTimer->SetEnabled(false);
  if (FBalloonNotified) {
    FBalloonNotified = false;
    // Data() sets no balloon text here, so the shell closes the balloon.
    Shell_NotifyIcon(NIM_MODIFY, Data(NIF_INFO));  // no text: the notification goes
    return true;
  }
  if (!BalloonVisible()) return false;
  // The click hook is removed before hiding, so a reused hint window lets the pointer through
  // again.
  if (TspSkinHintWindow* w = FBalloon->HintWindow(); w && w->HandleAllocated())
    RemoveWindowSubclass(w->WindowHandle(), kBalloonSubclassId);
  FBalloon->HideHint();
  return true;
}

bool TspTrayIcon::BalloonVisible() const {
  return FBalloonNotified || (FBalloon && FBalloon->IsVisible());
}

void TspTrayIcon::BalloonMessage(UINT what) {
  if (what != NIN_BALLOONUSERCLICK && what != NIN_BALLOONTIMEOUT && what != NIN_BALLOONUNANSWERED) return;
  // A flag already cleared means HideBalloonHint took this balloon away; its late callbacks are
  // ignored.
  if (!FBalloonNotified) return;  // one we took away ourselves
  FBalloonNotified = false;
  if (what == NIN_BALLOONUNANSWERED) {
    // The desktop did not show it: ours does, beside the icon, instead (never both).
    const HWND iconWindow = FWindowHandle ? GetTrayIconWindow(FWindowHandle, kIconId) : nullptr;
    TRect at;
    if (FInTray && iconWindow && GetWindowRect(iconWindow, at)) {
      // The stored text moves out; the skinned balloon needs it only once.
      const TBalloonText b = std::move(FNotifiedBalloon);
      ShowSkinnedBalloon(at, b.title, b.text, b.icon);
    }
    return;
  }
  if (what == NIN_BALLOONUSERCLICK && OnBalloonHintClick) OnBalloonHintClick(this);
}

bool TspTrayIcon::BitmapToIcon(const TBitmap& bitmap, TBitmap& icon, TColor maskColor) {
  if (bitmap.Empty()) return false;
  TImageList list(nullptr);
  list.SetSize(16, 16);
  // Goes through a 16 x 16 image list so that maskColor becomes transparency; false when the
  // bitmap is empty or cannot be added.
  if (list.AddMasked(bitmap, maskColor) < 0) return false;
  return list.GetBitmap(0, icon);
}

// ---------------------------------------------------------------- messages

bool TspTrayIcon::AppMessage(UINT msg, WPARAM w) {
  // A minimize of the application goes to the tray when that is on. The subclass passes the
  // message on either way.
  if (msg == WM_SIZE && w == SIZE_MINIMIZED && FMinimizeToTray) {
    HideMainForm();
    return true;
  }
  return false;
}

LRESULT TspTrayIcon::OwnerMessage(HWND h, UINT msg, WPARAM w, LPARAM l) {
  auto alive = FLife.Watch();
  if (msg == WM_ACTIVATE && LOWORD(w) == WA_INACTIVE) {
    // The control that has the focus when the form goes inactive gets it back later.
    const HWND focus = GetFocus();
    TWinControl* control = focus && IsChild(h, focus) ? FindControl(focus) : nullptr;
    FOwnerFocus = control;
  } else if (msg == WM_ACTIVATE) {
    const LRESULT r = DefSubclassProc(h, msg, w, l);
    if (!alive || !IsWindow(h)) return r;
    TWinControl* focused = FOwnerFocus;
    if (focused && focused->HandleAllocated() && IsChild(h, focused->WindowHandle()) &&
        GetFocus() != focused->WindowHandle() && IsWindowVisible(focused->WindowHandle()) &&
        IsWindowEnabled(focused->WindowHandle())) {
      // Unless the window going inactive is the control's own parent (it gave the focus on).
      const HWND deactivated = LParamToHandle(l);
      TWinControl* parent = focused->Parent();
      const HWND home = parent && parent->HandleAllocated() ? parent->WindowHandle()
                                                              : focused->WindowHandle();
      if (deactivated != home) SetFocus(focused->WindowHandle());
    }
    return r;
  }
  // A non-zero wParam with lParam 0 is a show caused by a ShowWindow call, not by a parent or
  // restore.
  if (msg == WM_SHOWWINDOW && w && l == 0) {
    const LRESULT r = DefSubclassProc(h, msg, w, l);
    if (!alive || !IsWindow(h)) return r;
    // Shown by the program while the application was down: all of it comes back, in front.
    if (Application().Minimized()) {
      Application().Restore();
      if (!alive || !IsWindow(h)) return r;
    }
    SetForegroundWindow(h);
    return r;
  }
  return DefSubclassProc(h, msg, w, l);
}

LRESULT TspTrayIcon::WindowProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == kTrayIconCallback) {
    const UINT what = static_cast<UINT>(l);
    // Balloon notifications are handled even while the component is disabled; only mouse messages
    // depend on FEnabled.
    if (w == kIconId && (what == NIN_BALLOONUSERCLICK || what == NIN_BALLOONTIMEOUT || what == NIN_BALLOONUNANSWERED)) BalloonMessage(what);
    else if (w == kIconId && FEnabled) IconMessage(what);
    return 0;
  }
  if (FTaskbarCreated && msg == FTaskbarCreated) {
    // A new tray knows nothing of the icon.
    FInTray = false;
    if (FIconVisible) AddIcon();
    return 0;
  }
  if (FTrayGone && msg == FTrayGone) {
    // No icon shows now (it docks again in the next tray): a form hidden behind it would be
    // out of reach.
    if (FFormHidden) BringBackFromLostTray();
    return 0;
  }
  switch (msg) {
    // Swallowed so that nothing can close the message window out from under the icon.
    case WM_CLOSE: return 0;  // the window lives as long as the component
    default: return DefWindowProc(h, msg, w, l);
  }
}

void TspTrayIcon::IconMessage(UINT mouse) {
  auto alive = FLife.Watch();
  TPoint p{0, 0};
  GetCursorPos(p);
  const TShiftState shift = KeyboardShiftState();
  switch (mouse) {
    case WM_MOUSEMOVE:
      if (OnMouseMove) OnMouseMove(this, shift, p.X, p.Y);
      break;
    case WM_LBUTTONDOWN:
      if (FClickTimer) {
        FClickTimer->SetEnabled(false);
        // Off and on restarts the double-click interval from this press.
        FClickTimer->SetEnabled(true);
      }
      if (OnMouseDown) OnMouseDown(this, mbLeft, shift | ssLeft, p.X, p.Y);
      if (!alive) return;
      FClickStart = true;
      if (FPopupByLeftButton) OpenMenu();
      break;
    case WM_LBUTTONUP: {
      const bool started = FClickStart;
      FClickStart = false;
      if (started) {
        FClickReady = true;
        // A running timer defers the click to ClickTimerFired. With a 500 ms double-click time, a
        // release at 100 ms fires OnClick at 500 ms unless a double-click came first.
        if (!FClickTimer || !FClickTimer->Enabled()) {
          // Released after the double-click time: the click is known now.
          FClickReady = false;
          FIsDblClick = false;
          if (OnClick) OnClick(this);
          if (!alive) return;
        }
      }
      if (OnMouseUp) OnMouseUp(this, mbLeft, shift, p.X, p.Y);
      break;
    }
    case WM_LBUTTONDBLCLK:
      FClickReady = false;
      // The timer then sees FIsDblClick and drops the pending single click.
      FIsDblClick = true;
      if (OnDblClick) OnDblClick(this);
      if (!alive) return;
      // Mirrors Windows tray behaviour: a double-click runs the menu's default item, unless the
      // left button opens the menu.
      if (TPopupMenu* menu = PopupMenu(); menu && menu->AutoPopup() && !FPopupByLeftButton) {
        TMenuItem& root = menu->Items();
        for (int i = 0; i < root.Count(); ++i)
          if (TMenuItem* item = root.Items(i); item->Default()) {
            item->Click();
            if (!alive) return;
            break;
          }
      }
      if (FRestoreOnDblClick && FFormHidden) {
        TForm* form = MainForm();
        // A form that is already visible only clears the hidden flag.
        if (form && !(form->WindowHandle() && IsWindowVisible(form->WindowHandle()))) ShowMainForm();
        else FFormHidden = false;
      }
      break;
    case WM_RBUTTONDOWN:
      if (OnMouseDown) OnMouseDown(this, mbRight, shift | ssRight, p.X, p.Y);
      if (!alive) return;
      OpenMenu();
      break;
    case WM_RBUTTONUP:
      if (OnMouseUp) OnMouseUp(this, mbRight, shift, p.X, p.Y);
      break;
    case WM_MBUTTONDOWN:
      if (OnMouseDown) OnMouseDown(this, mbMiddle, shift | ssMiddle, p.X, p.Y);
      break;
    case WM_MBUTTONUP:
      if (OnMouseUp) OnMouseUp(this, mbMiddle, shift, p.X, p.Y);
      break;
    default: break;
  }
}

void TspTrayIcon::ClickTimerFired() {
  if (FClickTimer) FClickTimer->SetEnabled(false);
  // Fires OnClick only for a released press that did not turn into a double-click.
  const bool click = !FIsDblClick && FClickReady;
  FIsDblClick = false;
  if (click) {
    FClickReady = false;
    if (OnClick) OnClick(this);
  }
}

void TspTrayIcon::OpenMenu() {
  if (!PopupMenu() || !FPopupMenu->AutoPopup()) return;
  TPoint p;
  if (!GetCursorPos(p)) return;
  auto alive = FLife.Watch();
  // Pending messages run first, and the menu or component may be gone afterwards.
  Application().ProcessMessages();
  if (!alive || !PopupMenu()) return;
  // Bringing the icon's own window to the front lets the menu close when the user clicks
  // elsewhere.
  SetForegroundWindow(FWindowHandle);
  TForm* form = dynamic_cast<TForm*>(Owner());
  if (form && form->WindowHandle() && IsWindowVisible(form->WindowHandle()))
    SetForegroundWindow(form->WindowHandle());
  FPopupMenu->SetPopupComponent(this);
  FPopupMenu->Popup(p.X, p.Y);
  if (!alive) return;
  if (form && form->WindowHandle() && IsWindow(form->WindowHandle()))
    PostMessage(form->WindowHandle(), WM_NULL, 0, 0);
}

}  // namespace velvora::engine
