/*
 * Draws and tracks a popup menu in plain top-level windows, one per open level. Popup closes any
 * earlier menu, raises OnPopup, then has a TPlainMenuSession open the root items; the session
 * captures the mouse and routes pointer messages through Proc, Pointer, Hit and Select, which open
 * or close sub-levels beside the hovered item. Finish destroys the session and its windows before
 * OnClose runs and the chosen command goes out as WM_COMMAND.
 */
#include "platform/vcl/PopupMenu.h"

#include <algorithm>

#include "platform/base/SysColors.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ImageList.h"
#include "platform/win/WinApi.h"

namespace velvora::platform {

namespace {

constexpr int kItemHeight = 20;
constexpr int kLineHeight = 7;
constexpr int kEdge = 3;
constexpr int kCheckColumn = 22;
constexpr int kArrowColumn = 18;
constexpr int kShortCutGap = 20;
const char* const kMenuClass = "TVelvoraPlainMenu";

// Registers the class on first use only; later calls find it and return.
void EnsureMenuClass() {
  WNDCLASS wc;
  if (GetClassInfo(kMenuClass, wc)) return;
  wc = WNDCLASS{};
  wc.lpszClassName = kMenuClass;
  wc.style = CS_DROPSHADOW | CS_SAVEBITS;
  RegisterClass(wc);
}

TRect WorkAreaAt(TPoint p) {
  MONITORINFO mi;
  // Menus are kept inside the work area of the monitor nearest the point; if that lookup fails the
  // whole primary screen size is used.
  if (GetMonitorInfo(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), mi)) return mi.rcWork;
  return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace

// The open windows of one plain popup menu, root first.
class TPlainMenuSession {
 public:
  explicit TPlainMenuSession(TPopupMenu* menu) : FMenu(menu) {}
  // FClosing is set first so the capture change from ReleaseCapture and messages during
  // DestroyWindow go to DefWindowProc instead of calling Finish again.
  ~TPlainMenuSession() {
    FClosing = true;
    if (!FLevels.empty() && GetCapture() == FLevels.front().hwnd) ReleaseCapture();
    CloseFrom(0);
  }

  // Fails without keeping a window when the root has no visible item or its window cannot be
  // created; capture goes to the root window, so it gets the pointer messages for every level.
  bool Open(TPoint at) {
    if (!OpenLevel(&FMenu->Items(), at, nullptr)) return false;
    FOpenPoint = at;
    SetCapture(FLevels.front().hwnd);
    return true;
  }
  std::vector<HWND> Windows() const {
    std::vector<HWND> out;
    for (const TLevel& l : FLevels) out.push_back(l.hwnd);
    return out;
  }

 private:
  // One open menu window: its visible items, each item's row in client coordinates, the window's
  // screen rectangle and the highlighted row (-1 none).
  struct TLevel {
    HWND hwnd = nullptr;
    std::vector<TMenuItem*> items;
    std::vector<TRect> rects;  // client coordinates
    TRect bounds;              // screen
    int selected = -1;
  };

  // Lays out the visible children of parent as rows, sizes the window and places it at the point,
  // or beside the parent row when beside is given.
  bool OpenLevel(TMenuItem* parent, TPoint at, const TRect* beside) {
    TLevel level;
    for (int i = 0; i < parent->Count(); ++i)
      if (parent->Items(i)->Visible()) level.items.push_back(parent->Items(i));
    if (level.items.empty()) return false;
    TCanvas& c = MeasureCanvas(TFont());
    int text = 0, keys = 0, y = kEdge;
    for (TMenuItem* item : level.items) {
      const int h = item->IsLine() ? kLineHeight : kItemHeight;
      level.rects.push_back({kEdge, y, 0, y + h});
      y += h;
      if (item->IsLine()) continue;
      TRect r{0, 0, 0, 0};
      c.DrawText(item->Caption(), r, DT_SINGLELINE | DT_CALCRECT);
      text = std::max(text, r.Width());
      if (item->ShortCut()) keys = std::max(keys, c.TextWidth(ShortCutToText(item->ShortCut())));
    }
    // Example: widest caption 100, widest shortcut 40 gives 6 + 22 + 100 + 60 + 18 = 206 pixels;
    // without any shortcut the 20-pixel gap is left out too.
    const int width = 2 * kEdge + kCheckColumn + text + (keys ? kShortCutGap + keys : 0) +
                      kArrowColumn;
    const int height = y + kEdge;
    for (TRect& r : level.rects) r.Right = width - kEdge;
    const TRect work = WorkAreaAt(at);
    int x = at.X, top = at.Y;
    if (beside) {
      // A sub-level overlaps its parent by 2 pixels and flips to the parent's left side when it
      // would pass the right edge; its top is raised by kEdge so its first row lines up with the
      // parent row.
      x = beside->Right - 2;
      if (x + width > work.Right) x = beside->Left - width + 2;
      top = beside->Top - kEdge;
      if (top + height > work.Bottom) top = work.Bottom - height;
    } else {
      // The root flips left of or above the point when it would overflow: at x 1800 with width 206
      // and work right 1920 it starts at 1594.
      if (x + width > work.Right) x = x - width;
      if (top + height > work.Bottom) top = top - height;
    }
    x = std::max(work.Left, std::min(x, work.Right - width));
    top = std::max(work.Top, std::min(top, work.Bottom - height));
    EnsureMenuClass();
    level.hwnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kMenuClass,
                                "", WS_POPUP, x, top, width, height, nullptr);
    if (!level.hwnd) return false;
    level.bounds = {x, top, x + width, top + height};
    SetWindowProc(level.hwnd, [this](HWND h, UINT m, WPARAM w, LPARAM l) { return Proc(h, m, w, l); });
    FLevels.push_back(std::move(level));
    ShowWindow(FLevels.back().hwnd, SW_SHOWNOACTIVATE);
    return true;
  }

  // Destroys levels deepest first down to index, popping each before DestroyWindow.
  void CloseFrom(size_t index) {
    while (FLevels.size() > index) {
      HWND h = FLevels.back().hwnd;
      FLevels.pop_back();
      DestroyWindow(h);
    }
  }

  int LevelOf(HWND h) const {
    for (size_t i = 0; i < FLevels.size(); ++i)
      if (FLevels[i].hwnd == h) return static_cast<int>(i);
    return -1;
  }

  // The deepest level containing the screen point, and its item there (-1: none).
  int Hit(TPoint screen, int& item) const {
    // Deepest first, so a sub-level wins where it overlaps its parent; a point on a level's border
    // but on no row gives item -1.
    for (int i = static_cast<int>(FLevels.size()) - 1; i >= 0; --i) {
      const TLevel& l = FLevels[static_cast<size_t>(i)];
      if (!l.bounds.Contains(screen)) continue;
      item = -1;
      const TPoint p{screen.X - l.bounds.Left, screen.Y - l.bounds.Top};
      for (size_t k = 0; k < l.rects.size(); ++k)
        if (l.rects[k].Contains(p)) item = static_cast<int>(k);
      return i;
    }
    item = -1;
    return -1;
  }

  // Highlights a row and keeps the sub-level chain in step: an enabled item with children opens
  // them beside its row unless already open from it; any other item closes every deeper level.
  void Select(int li, int index) {
    TLevel& l = FLevels[static_cast<size_t>(li)];
    if (l.selected != index) {
      l.selected = index;
      InvalidateRect(l.hwnd, nullptr, false);
    }
    TMenuItem* item = index >= 0 ? l.items[static_cast<size_t>(index)] : nullptr;
    if (item && item->Count() > 0 && item->Enabled()) {
      if (static_cast<size_t>(li) + 1 < FLevels.size() &&
          FLevels[static_cast<size_t>(li) + 1].items.size() > 0 && FOpenedFrom == item)
        return;
      CloseFrom(static_cast<size_t>(li) + 1);
      TRect r = FLevels[static_cast<size_t>(li)].rects[static_cast<size_t>(index)];
      const TRect& b = FLevels[static_cast<size_t>(li)].bounds;
      const TRect beside{b.Left, b.Top + r.Top, b.Right, b.Top + r.Bottom};
      if (OpenLevel(item, {beside.Right, beside.Top}, &beside)) FOpenedFrom = item;
    } else if (item) {
      CloseFrom(static_cast<size_t>(li) + 1);
      FOpenedFrom = nullptr;
    }
  }

  // True when the menu finished (this session is gone).
  bool Pointer(UINT msg, TPoint screen) {
    int index = -1;
    const int li = Hit(screen, index);
    switch (msg) {
      case WM_MOUSEMOVE:
        // The menu arms once the pointer leaves the opening point or a button is pressed; before
        // that a button release picks nothing, so a release right where Popup opened the menu
        // chooses no item.
        if (screen != FOpenPoint) FArmed = true;
        if (li >= 0 && index >= 0) Select(li, index);
        return false;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
        // A press outside every level closes the menu with no command.
        if (li < 0) {
          FMenu->Finish(0);
          return true;
        }
        FArmed = true;
        if (index >= 0) Select(li, index);
        return false;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP: {
        if (li < 0 || index < 0 || !FArmed) return false;
        TMenuItem* item = FLevels[static_cast<size_t>(li)].items[static_cast<size_t>(index)];
        // Separators, disabled items and items with children are not chosen; releasing over them
        // leaves the menu open.
        if (item->IsLine() || !item->Enabled() || item->Count() > 0) return false;
        // FMenu is read into a local first because Finish destroys this session.
        TPopupMenu* menu = FMenu;
        menu->Finish(item->Command());
        return true;
      }
      default: return false;
    }
  }

  // Fills and frames the level; per row, a separator is a centred line, an OnDrawItem handler
  // replaces built-in drawing, else the left column shows an image-list image, the item's bitmap
  // or a check or radio mark, then caption, shortcut and a sub-menu arrow.
  void Paint(const TLevel& l, TCanvas& c) {
    const TRect all{0, 0, l.bounds.Width(), l.bounds.Height()};
    c.Brush().SetColor(ColorToRGB(clMenu));
    c.FillRect(all);
    c.Brush().SetColor(ColorToRGB(clBtnShadow));
    c.FrameRect(all);
    c.SetBkMode(TRANSPARENT);
    TImageList* images = FMenu->Images();
    for (size_t k = 0; k < l.items.size(); ++k) {
      TMenuItem* item = l.items[k];
      const TRect r = l.rects[k];
      if (item->IsLine()) {
        const int y = (r.Top + r.Bottom) / 2;
        c.Pen().SetColor(ColorToRGB(clBtnShadow));
        c.MoveTo(r.Left + 2, y);
        c.LineTo(r.Right - 2, y);
        continue;
      }
      const bool selected = static_cast<int>(k) == l.selected;
      if (item->OnDrawItem) {
        item->OnDrawItem(item, c, r, selected);
        continue;
      }
      if (selected) {
        c.Brush().SetColor(ColorToRGB(clHighlight));
        c.FillRect(r);
      }
      const TColor text = !item->Enabled() ? ColorToRGB(clGrayText)
                          : selected       ? ColorToRGB(clHighlightText)
                                           : ColorToRGB(clMenuText);
      c.Font() = TFont{};
      c.Font().SetColor(text);
      if (item->Default()) c.Font().SetStyle(fsBold);
      const int cy = (r.Top + r.Bottom) / 2;
      if (images && item->ImageIndex() >= 0 && item->ImageIndex() < images->Count()) {
        images->Draw(c, r.Left + (kCheckColumn - images->Width()) / 2, cy - images->Height() / 2,
                     item->ImageIndex(), item->Enabled());
      } else if (item->HasBitmap()) {
        const TBitmap& b = item->Bitmap();
        c.Draw(r.Left + (kCheckColumn - b.Width()) / 2, cy - b.Height() / 2, b);
      } else if (item->Checked()) {
        c.Pen().SetColor(text);
        c.Brush().SetColor(text);
        const int x = r.Left + kCheckColumn / 2;
        if (item->RadioItem()) {
          c.Ellipse(x - 3, cy - 3, x + 3, cy + 3);
        } else {
          const TPoint mark[] = {{x - 4, cy}, {x - 1, cy + 3}, {x + 5, cy - 3}};
          c.Polyline(mark);
        }
      }
      TRect tr{r.Left + kCheckColumn, r.Top, r.Right - kArrowColumn, r.Bottom};
      c.DrawText(item->Caption(), tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
      if (item->ShortCut()) {
        TRect kr = tr;
        c.DrawText(ShortCutToText(item->ShortCut()), kr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
      }
      if (item->Count() > 0) {
        c.Brush().SetColor(text);
        c.Pen().SetColor(text);
        const int x = r.Right - kArrowColumn / 2;
        const TPoint arrow[] = {{x - 2, cy - 4}, {x + 2, cy}, {x - 2, cy + 4}};
        c.Polygon(arrow);
      }
    }
  }

  LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (FClosing) return DefWindowProc(h, m, w, l);
    switch (m) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, ps);
        const int li = LevelOf(h);
        if (dc && li >= 0) Paint(FLevels[static_cast<size_t>(li)], *dc);
        EndPaint(h, ps);
        return 0;
      }
      case WM_ERASEBKGND: return 1;
      case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_MBUTTONDOWN: {
        TPoint p = PointFromLParam(l);
        platform::ClientToScreen(h, p);
        Pointer(m, p);  // may end the session: nothing of it is touched afterwards
        return 0;
      }
      case WM_CAPTURECHANGED:
      case WM_CANCELMODE:
        // LParam is the window taking the capture; losing it to anything but the root closes the
        // menu without a command.
        if (!FLevels.empty() && LParamToHandle(l) != FLevels.front().hwnd) {
          FMenu->Finish(0);
          return 0;
        }
        return 0;
      default: return DefWindowProc(h, m, w, l);
    }
  }

  TPopupMenu* FMenu;
  std::vector<TLevel> FLevels;
  TMenuItem* FOpenedFrom = nullptr;
  TPoint FOpenPoint;
  bool FArmed = false;
  bool FClosing = false;
};

HWND PopupListWindow() { return Application().Handle(); }

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

// Destroying the session closes any open windows without raising OnClose or sending a command.
TPopupMenu::~TPopupMenu() { FSession.reset(); }

void TPopupMenu::SetPopupComponent(TComponent* component) {
  FPopupComponent = component;
}

std::vector<HWND> TPopupMenu::PopupWindows() const {
  return FSession ? FSession->Windows() : std::vector<HWND>{};
}

void TPopupMenu::Popup(int x, int y) {
  CloseMenu();
  FPopupPoint = {x, y};
  if (OnPopup) OnPopup(this);
  if (AutoLineReduction()) Items().RethinkLines();
  auto session = std::make_unique<TPlainMenuSession>(this);
  // The session is kept only if its root window opened, so with no visible item IsOpen stays
  // false.
  if (session->Open({x, y})) FSession = std::move(session);
}

void TPopupMenu::CloseMenu() {
  if (FSession) Finish(0);
}

void TPopupMenu::Finish(uint16_t command) {
  if (!FSession) return;
  // The session leaves FSession before it is destroyed, so IsOpen is already false and a nested
  // Finish returns at once; a command of 0 sends nothing.
  std::unique_ptr<TPlainMenuSession> session = std::move(FSession);
  session.reset();  // windows go before anything runs
  if (OnClose) OnClose(this);
  if (command) SendMessage(PopupListWindow(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

}  // namespace velvora::platform
