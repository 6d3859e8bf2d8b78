/*
 * Runs a skinned form's window states, placement, magnetic dragging, system and tray menus, tray
 * hiding and alpha fades. Message() is the entry point: it sees the window's messages, handles
 * tray callbacks, the fade timer, showing, system commands, caption clicks and the move loop, and
 * returns true when it has set the result and default processing must be skipped. The calls share
 * state: parking (FParked, FOldBounds), tray (FInTray), fades (FFadeAlpha, FFadeStep, FFadeTarget)
 * and the drag and snap fields set in the move loop. Calls that can run handlers or window
 * messages first take FLife.Watch() and stop once it reports the frame gone, usually also checking
 * FHost.WindowAlive().
 */
#include "engine/form/VelvoraFrame.h"

#include <algorithm>
#include <cstdlib>

#include "engine/form/Velvora.h"
#include "engine/menus/SkinMenus.h"
#include "engine/menus/spTrayIcon.h"
#include "engine/skindata/ResourceStrings.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MenuItem.h"
#include "platform/vcl/Screen.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {

// Commands kept in menu item tags and run by RunSystemMenuCommand. They start at 1, so SysTrayMenu
// uses 0 to mean an item with no command, the separator.
enum TSysCommand {
  kSysMinimize = 1,
  kSysMaximize,
  kSysRestore,
  kSysRollUp,
  kSysMinimizeToTray,
  kSysClose,
  kTrayRestore,
};

// The id of the frame's own notification icon. NIM_ADD, NIM_DELETE and the check on the tray
// callback's wParam must all use the same value.
constexpr UINT kTrayId = 1;

TRect WindowRectOf(HWND h) {
  TRect r;
  GetWindowRect(h, r);
  return r;
}

}  // namespace

// Holds references to the form and host without owning them, so both must outlive the frame.
TspVelvoraFrame::TspVelvoraFrame(TspVelvora& form, IspVelvoraFrameHost& host)
    : FForm(form), FHost(host) {}

HWND TspVelvoraFrame::Handle() const { return FForm.Handle(); }

// ---------------------------------------------------------------- states

TWindowState TspVelvoraFrame::WindowState() const {
  // With no live window the state reads as normal, so callers comparing states take no action.
  if (!FHost.WindowAlive()) return wsNormal;
  // A parked form counts as minimized even though its window is not iconic.
  if (FParked || IsIconic(Handle())) return wsMinimized;
  if (IsZoomed(Handle())) return wsMaximized;
  return wsNormal;
}

// Gives the parked form's saved bounds, or the restore rectangle of a maximized window, or else
// the current window rectangle.
TRect TspVelvoraFrame::GetNormalBoundsRect() const {
  if (FParked) return FOldBounds;
  TRect r;
  if (IsZoomed(Handle()) && GetNormalBounds(Handle(), r)) return r;
  return WindowRectOf(Handle());
}

TRect TspVelvoraFrame::WorkArea() const {
  MONITORINFO mi;
  GetMonitorInfo(MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST), mi);
  return mi.rcWork;
}

// Example: a 1920x1080 monitor whose work area equals the monitor and the screen (auto-hide task
// bar) gives 1,1,1919,1079. Border margins of 8 then make it 9,9,1911,1071. The max() calls keep
// right and bottom from passing left and top when the margins exceed the area.
TRect TspVelvoraFrame::MaximizedRect() const {
  MONITORINFO mi;
  GetMonitorInfo(MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST), mi);
  if (FForm.MaximizeOnFullScreen()) return mi.rcMonitor;
  TRect r = mi.rcWork;
  const TRect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // An auto-hiding task bar leaves no work-area edge: keep one pixel free to reach it.
  if (r == mi.rcMonitor && r == screen) r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  // A full layered border stays on screen around the maximized form.
  const TRect m = FForm.FullBorderMargins();
  return {r.Left + m.Left, r.Top + m.Top, std::max(r.Left + m.Left, r.Right - m.Right),
          std::max(r.Top + m.Top, r.Bottom - m.Bottom)};
}

// The press point is kept so WM_MOVING can work out the pointer's position when a maximized window
// is dragged down.
void TspVelvoraFrame::BeginCaptionDrag(TPoint screen) {
  if (!FHost.WindowAlive()) return;
  FMaximizedPress = screen;
  SendMessage(Handle(), WM_SYSCOMMAND, SC_DRAGMOVE, PointToLParam(screen));
}

void TspVelvoraFrame::MinMaxInfo(MINMAXINFO& mmi) const {
  MONITORINFO mi;
  GetMonitorInfo(MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST), mi);
  const TRect r = MaximizedRect();
  // The maximized position is relative to the monitor's origin, hence the subtraction of
  // rcMonitor.
  mmi.ptMaxPosition = {r.Left - mi.rcMonitor.Left, r.Top - mi.rcMonitor.Top};
  mmi.ptMaxSize = {r.Width(), r.Height()};
  // Full-screen maximizing raises the track limits so the system does not cut the maximized size
  // back.
  if (FForm.MaximizeOnFullScreen()) {
    mmi.ptMaxTrackSize.X = std::max(mmi.ptMaxTrackSize.X, r.Width());
    mmi.ptMaxTrackSize.Y = std::max(mmi.ptMaxTrackSize.Y, r.Height());
  }
}

void TspVelvoraFrame::SetWindowState(TWindowState state) {
  // A no-op while loading, designing or without a window, and when the state is already the one
  // asked for.
  if (FForm.IsLoading() || FForm.IsDesigning() || !FHost.WindowAlive()) return;
  const TWindowState current = WindowState();
  if (state == current) return;
  auto alive = FLife.Watch();
  // Leaving minimized always restores first. Example: minimized to maximized runs DoRestore, then
  // DoMaximize. Minimized to normal stops after the first restore.
  if (current == wsMinimized) {
    DoRestore();
    if (!alive || state == wsNormal) return;
  }
  switch (state) {
    case wsNormal: DoRestore(); break;
    case wsMinimized: DoMinimize(); break;
    case wsMaximized: DoMaximize(); break;
  }
}

void TspVelvoraFrame::DoMaximize() {
  auto alive = FLife.Watch();
  FForm.EndClientDrag();
  // Maximized means the whole work area: a rolled-up form unrolls and rolls up again when it
  // is restored.
  FRollUpBeforeMaximize = FForm.RollUpState();
  if (FForm.RollUpState()) {
    FForm.SetRollUpState(false);
    if (!alive) return;
  }
  // Cleared: the form enters maximized unrolled, and DoRestore uses this flag to tell a roll-up
  // made while maximized.
  FMaxRollUp = false;
  ShowWindow(Handle(), SW_MAXIMIZE);
  if (!alive || !FHost.WindowAlive()) return;
  // Runs only after ShowWindow has changed the size. The status bar grip is then hidden until
  // DoRestore shows it again.
  FHost.TakeWindowSize();
  if (TspSkinStatusBar* bar = FForm.StatusBar()) bar->SetShowGrip(false);
  if (FForm.OnMaximize) FForm.OnMaximize(&FForm);
}

// Undoes whichever state applies: parked, iconic or zoomed. A normal window returns at once and
// fires no OnRestore.
void TspVelvoraFrame::DoRestore() {
  auto alive = FLife.Watch();
  // The saved bounds are cleared before the window moves, so the parked state is fully gone before
  // any message the move sends.
  if (FParked) {
    FParked = false;
    const TRect r = FOldBounds;
    FOldBounds = TRect{};
    SetWindowPos(Handle(), nullptr, r.Left, r.Top, r.Width(), r.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (!alive || !FHost.WindowAlive()) return;
    FHost.TakeWindowSize();
    if (FForm.Skinned()) FForm.UpdateFormSkin(true);
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
  } else if (IsIconic(Handle())) {
    // A main form minimized together with the application is brought back through the application,
    // not by its own window.
    if (Application().Minimized() && Application().MainForm() == FForm.Form())
      Application().Restore();
    else
      ShowWindow(Handle(), SW_RESTORE);
    if (!alive || !FHost.WindowAlive()) return;
  } else if (IsZoomed(Handle())) {
    // Rolled up while maximized: the restore gives the normal height back by itself.
    const bool rollAgain = FRollUpBeforeMaximize && !FMaxRollUp;
    // A roll-up made while maximized is dropped, since the restore gives the normal height back.
    if (FForm.RollUpState() && FMaxRollUp) FHost.DropRollUpState();
    FMaxRollUp = false;
    FRollUpBeforeMaximize = false;
    ShowWindow(Handle(), SW_RESTORE);
    if (!alive || !FHost.WindowAlive()) return;
    FHost.TakeWindowSize();
    if (FForm.Skinned()) FForm.UpdateFormSkin(true);
    if (rollAgain) {
      FForm.SetRollUpState(true);
      if (!alive) return;
    }
  } else {
    return;
  }
  // This common tail runs only for the three states that actually changed.
  FForm.StartMouseTimer();
  if (TspSkinStatusBar* bar = FForm.StatusBar()) bar->SetShowGrip(true);
  if (FForm.OnRestore) FForm.OnRestore(&FForm);
}

// Looks for a free slot for a parked form, filling the work area's bottom row from the left, then
// the rows above. A slot counts as taken only when another visible form, other than this one or
// the main form, has its top-left exactly there.
TPoint TspVelvoraFrame::FindParkingPlace(int w, int h) const {
  const TRect area = WorkArea();
  TForm* mainForm = Application().MainForm();
  auto taken = [&](int x, int y) {
    for (TForm* f : Screen().Forms()) {
      if (f == FForm.Form() || f == mainForm || !f->HandleAllocated() ||
          !IsWindowVisible(f->WindowHandle()))
        continue;
      const TRect r = WindowRectOf(f->WindowHandle());
      if (r.Left == x && r.Top == y) return true;
    }
    return false;
  };
  int x = area.Left, y = area.Bottom - h;
  while (taken(x, y)) {
    // Example: a 0..1920 work area with w=160 takes x=0,160,…,1760 (1760+320>1920 wraps), so there
    // are 12 slots to a row.
    if (x + 2 * w > area.Right) {
      x = area.Left;
      y -= h;
      // When rows run past the top, every parked form falls back to the first slot.
      if (y < area.Top) return {area.Left, area.Bottom - h};
    } else {
      x += w;
    }
  }
  return {x, y};
}

void TspVelvoraFrame::DoMinimize() {
  auto alive = FLife.Watch();
  FForm.EndClientDrag();
  FForm.UpdateActiveObject(-1, -1, false);
  if (!alive) return;
  // The main form, or a client-mode form, minimizes the application itself instead of its own
  // window.
  if (Application().MainForm() == FForm.Form() || !FForm.SupportNCArea()) {
    Application().Minimize();
    // Not the main form (client mode): it goes down with the application, and on its own
    // when the application was already down.
    if (alive && FHost.WindowAlive() && Application().MainForm() != FForm.Form() &&
        !IsIconic(Handle()) && IsWindowVisible(Handle()))
      ShowWindow(Handle(), SW_MINIMIZE);
  } else if (FForm.MinimizeDefault()) {
    ShowWindow(Handle(), SW_MINIMIZE);
  } else {
    FOldBounds = WindowRectOf(Handle());
    FParked = true;  // the minimum size is the caption's from here on
    // The parked size is the form's minimum width and height.
    const int w = FForm.GetMinWidth(), h = FForm.GetMinHeight();
    TPoint p = FindParkingPlace(w, h);
    if (FForm.FullLayeredBorder()) {
      // The visible frame, of which the form shows the frame's roll-up height, is what sits
      // in the work area's corner.
      const TRect m = FForm.FullBorderMargins();
      p.X += m.Left;
      // Example: h=30, a roll-up height of 40 and a bottom margin of 8 raise the form by 18, so
      // its visible frame ends at the work area's bottom.
      p.Y -= m.Bottom + FForm.SkinData()->Content().LayerFrame.RollUpFormHeight - h;
    }
    SetWindowPos(Handle(), nullptr, p.X, p.Y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    if (!alive || !FHost.WindowAlive()) return;
    FHost.TakeWindowSize();
    if (FForm.Skinned()) FForm.UpdateFormSkin(true);
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
  }
  if (!alive) return;
  if (FForm.OnMinimize) FForm.OnMinimize(&FForm);
}

// ---------------------------------------------------------------- placement

TRect TspVelvoraFrame::GetPositionInMonitor(const TRect& r) const {
  if (FForm.PositionInMonitor() == TspPositionInMonitor::sppDefault) return r;
  MONITORINFO mi;
  GetMonitorInfo(MonitorFromWindow(Handle(), MONITOR_DEFAULTTONEAREST), mi);
  const TRect& area =
      FForm.PositionInMonitor() == TspPositionInMonitor::sppScreenCenter ? mi.rcMonitor : mi.rcWork;
  const int left = area.Left + area.Width() / 2 - r.Width() / 2;
  const int top = area.Top + area.Height() / 2 - r.Height() / 2;
  return {left, top, left + r.Width(), top + r.Height()};
}

void TspVelvoraFrame::ApplyPositionInMonitor() {
  // Only a normal window is moved, and only its position changes.
  if (!FHost.WindowAlive() || WindowState() != wsNormal) return;
  const TRect now = WindowRectOf(Handle());
  const TRect r = GetPositionInMonitor(now);
  if (r != now)
    SetWindowPos(Handle(), nullptr, r.Left, r.Top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------- moving

void TspVelvoraFrame::SnapToWorkArea(TRect& r) {
  const TRect A = WorkArea();
  const int M = FForm.MagneticSize();
  TPoint c;
  GetCursorPos(c);
  int L = r.Left, T = r.Top;
  const int W = r.Width(), H = r.Height();
  // One edge: near the target it sticks, until the cursor has gone more than M on from where
  // it stuck; then the window follows the cursor again.
  auto edge = [M](int& pos, int target, int cursor, int& anchor, bool& snapped, int loose) {
    const bool near = target - M < pos && pos < target + M;
    if (near) {
      if (!snapped) {
        pos = target;
        anchor = cursor;
      } else if (std::abs(cursor - anchor) > M) {
        // Example: M=10 and the left edge stuck at 0 with anchor X=100. With the cursor at 111 the
        // edge moves to 0+111-100=11, which is no longer near, so the next move is free.
        pos = cursor + loose - anchor;
      } else {
        pos = target;
      }
    }
    snapped = near;
  };
  edge(L, A.Left, c.X, FOnMouseDownCoord.X, HMagnetized, A.Left);
  edge(T, A.Top, c.Y, FOnMouseDownCoord.Y, VMagnetized, A.Top);
  // The right and bottom edges are checked after the left and top have moved. The left and top are
  // then worked out again from them, so the size never changes.
  int R = L + W, B = T + H;
  edge(R, A.Right, c.X, FOnMouseDownCoord.X, HMagnetized2, A.Right);
  edge(B, A.Bottom, c.Y, FOnMouseDownCoord.Y, VMagnetized2, A.Bottom);
  L = R - W;
  T = B - H;
  r = {L, T, L + W, T + H};
}

// Drops every edge's stuck state, so the next drag or size starts free. It runs on WM_SIZING and
// at the end of a move.
void TspVelvoraFrame::ReleaseEdges() {
  HMagnetized = VMagnetized = HMagnetized2 = VMagnetized2 = false;
}

void TspVelvoraFrame::Snap(TRect& r) {
  // The work area goes first: SnapToForms leaves alone any axis already stuck to a work-area edge.
  SnapToWorkArea(r);
  SnapToForms(r);
}

// Aligns r's edges with those of other visible forms within M, keeping its size. It looks only at
// forms that overlap r across the other axis. A later form in the list can move r again after an
// earlier one did.
void TspVelvoraFrame::SnapToForms(TRect& r) const {
  const int M = FForm.MagneticSize();
  const int W = r.Width(), H = r.Height();
  for (TForm* f : Screen().Forms()) {
    if (f == FForm.Form() || !f->HandleAllocated() || !IsWindowVisible(f->WindowHandle())) continue;
    const TRect o = WindowRectOf(f->WindowHandle());
    if (!HMagnetized && !HMagnetized2 && r.Top < o.Bottom && o.Top < r.Bottom) {
      if (std::abs(r.Left - o.Right) < M)
        r.Left = o.Right;
      else if (std::abs(r.Right - o.Left) < M)
        r.Left = o.Left - W;
    }
    if (!VMagnetized && !VMagnetized2 && r.Left < o.Right && o.Left < r.Right) {
      if (std::abs(r.Top - o.Bottom) < M)
        r.Top = o.Bottom;
      else if (std::abs(r.Bottom - o.Top) < M)
        r.Top = o.Top - H;
    }
    r.Right = r.Left + W;
    r.Bottom = r.Top + H;
  }
}

void TspVelvoraFrame::CaptionDoubleClick() {
  // The order decides: minimized restores, normal maximizes (when allowed and not rolled up), and
  // maximized restores unless it was rolled up while maximized. Every other case, including a form
  // that is not sizeable, toggles the roll-up.
  const TWindowState st = WindowState();
  if (FForm.Sizeable() && st == wsMinimized)
    SetWindowState(wsNormal);
  else if (FForm.Sizeable() && st == wsNormal && !FForm.RollUpState() &&
           (FForm.Form()->BorderIcons() & biMaximize))
    SetWindowState(wsMaximized);
  else if (FForm.Sizeable() && st == wsMaximized && !(FForm.RollUpState() && FMaxRollUp))
    SetWindowState(wsNormal);
  else
    FForm.SetRollUpState(!FForm.RollUpState());
}

// ---------------------------------------------------------------- system and tray menus

namespace {
// The names of the items the form puts into a program's system menu.
constexpr const char* kDefaultSysItemNames[] = {"VEL_MINITEM",   "VEL_MAXITEM", "VEL_CLOSE",
                                                "VEL_MINTOTRAY", "VEL_ROLLUP",  "VEL_RESTORE"};
}  // namespace

void TspVelvoraFrame::RemoveDefaultSysMenuItems() {
  TPopupMenu* menu = FSystemMenu;
  if (!menu) return;
  TMenuItem& root = menu->Items();
  // Walks backwards, so deleting item i leaves the indexes still to visit unchanged. The break
  // stops the name loop once item i is gone.
  for (int i = root.Count() - 1; i >= 0; --i)
    for (const char* name : kDefaultSysItemNames)
      if (root.Items(i)->Name() == name) {
        root.Delete(i);
        break;
      }
}

// Two paths. A program's own menu first loses the form's items, so they are never added twice, and
// then gets them again as the state now calls for. With no such menu, the frame's own menu is
// cleared and built again on each call.
TPopupMenu* TspVelvoraFrame::GetSystemMenuItems() {
  const TspResourceStrData* rs = FForm.SkinData() ? FForm.SkinData()->ResourceStrData() : nullptr;
  auto alive = FLife.Watch();
  auto make = [&](const char* name, const char* key, const char* fallback, int command,
                  bool enabled) {
    auto* item = new TMenuItem(nullptr);
    // The program's table decides, also when it leaves a caption empty.
    item->SetCaption(rs ? rs->GetResStr(key) : std::string(fallback));
    item->SetName(name);
    item->SetTag(command);
    item->SetEnabled(enabled);
    // The watch is captured, so a click that arrives after the frame is gone does nothing.
    item->OnClick = [this, alive, command](TObject*) {
      if (alive) RunSystemMenuCommand(command);
    };
    return item;
  };
  const TWindowState st = WindowState();
  const TBorderIcons icons = FForm.Form()->BorderIcons();
  // Ctrl+F4 closes an MDI child and Alt+F4 any other form.
  const TShortCut closeKey = ShortCut(VK_F4, FHost.IsMDIChild() ? ssCtrl : ssAlt);
  if (TPopupMenu* program = FSystemMenu) {
    RemoveDefaultSysMenuItems();
    if (!FForm.UseDefaultSysMenu()) return program;
    TMenuItem& root = program->Items();
    // Each goes to the top in turn: the menu reads Minimize, Restore, Maximize, Roll Up,
    // Minimize to Tray, the program's items, Close.
    if (FForm.BorderIconMinimizeToTray())
      root.Insert(0, make("VEL_MINTOTRAY", "MI_MINTOTRAYCAPTION", "Minimize to &Tray",
                          kSysMinimizeToTray, true));
    // A maximized MDI child, a rolled-up form and a minimized form get no roll-up item.
    if (FForm.BorderIconRollUp() && !(FHost.IsMDIChild() && st == wsMaximized) &&
        !FForm.RollUpState() && st != wsMinimized)
      root.Insert(0, make("VEL_ROLLUP", "MI_ROLLUPCAPTION", "Ro&llUp", kSysRollUp, true));
    if ((icons & biMaximize) && st != wsMaximized)
      root.Insert(0, make("VEL_MAXITEM", "MI_MAXCAPTION", "Ma&ximize", kSysMaximize, true));
    if (st != wsNormal || FForm.RollUpState())
      root.Insert(0, make("VEL_RESTORE", "MI_RESTORECAPTION", "&Restore", kSysRestore, true));
    if ((icons & biMinimize) && st != wsMinimized)
      root.Insert(0, make("VEL_MINITEM", "MI_MINCAPTION", "Mi&nimize", kSysMinimize, true));
    TMenuItem* close = make("VEL_CLOSE", "MI_CLOSECAPTION", "&Close", kSysClose, true);
    close->SetShortCut(closeKey);
    root.Add(close);
    return program;
  }
  // The frame's own menu is created once, with the form as its owner, and later calls reuse it.
  if (!FSysMenu) FSysMenu = new TPopupMenu(&FForm);
  TMenuItem& root = FSysMenu->Items();
  root.Clear();
  auto add = [&](const char* name, const char* key, const char* fallback, int command,
                 bool enabled) {
    TMenuItem* item = make(name, key, fallback, command, enabled);
    root.Add(item);
    return item;
  };
  // Shown per border icon, enabled per state.
  if (icons & biMinimize)
    root.Add(make("VEL_MINITEM", "MI_MINCAPTION", "Mi&nimize", kSysMinimize, st != wsMinimized));
  if (icons & biMaximize)
    root.Add(make("VEL_MAXITEM", "MI_MAXCAPTION", "Ma&ximize", kSysMaximize, st != wsMaximized));
  root.Add(make("VEL_RESTORE", "MI_RESTORECAPTION", "&Restore", kSysRestore,
                st != wsNormal || FForm.RollUpState()));
  // In this menu the items are always present for the border icons in use, and only their enabled
  // state follows the window state.
  if (FForm.BorderIconRollUp())
    root.Add(make("VEL_ROLLUP", "MI_ROLLUPCAPTION", "Ro&llUp", kSysRollUp,
                  !FForm.RollUpState() && st != wsMinimized));
  if (FForm.BorderIconMinimizeToTray())
    root.Add(make("VEL_MINTOTRAY", "MI_MINTOTRAYCAPTION", "Minimize to &Tray", kSysMinimizeToTray,
                  true));
  auto* line = new TMenuItem(nullptr);
  line->SetCaption("-");
  root.Add(line);
  add("VEL_CLOSE", "MI_CLOSECAPTION", "&Close", kSysClose, true)->SetShortCut(closeKey);
  return FSysMenu;
}

// Minimize goes to the tray when AlwaysMinimizeToTray is set. Restore only unrolls a rolled-up
// form that is not minimized.
void TspVelvoraFrame::RunSystemMenuCommand(int command) {
  switch (command) {
    case kSysMinimize:
      if (FForm.AlwaysMinimizeToTray())
        MinimizeToTray();
      else
        SetWindowState(wsMinimized);
      break;
    case kSysMaximize: SetWindowState(wsMaximized); break;
    case kSysRestore:
      if (FForm.RollUpState() && WindowState() != wsMinimized)
        FForm.SetRollUpState(false);
      else
        SetWindowState(wsNormal);
      break;
    case kSysRollUp:
      FForm.SetRollUpState(true);
      break;
    case kSysMinimizeToTray: MinimizeToTray(); break;
    case kSysClose:
      FForm.Form()->Close();
      break;
    case kTrayRestore: RestoreFromTray(); break;
    default: break;
  }
}

void TspVelvoraFrame::PopupSystemMenu(TspActiveSkinObject* button, const TRect& screenRect) {
  TPopupMenu* menu = GetSystemMenuItems();
  // The flag records that the program's menu now carries the form's items. They are removed here
  // or, after the menu closes, in WM_MENUCLOSED.
  FDefaultSysItemsShown = menu == FSystemMenu && FForm.UseDefaultSysMenu();
  auto alive = FLife.Watch();
  FForm.PopupObjectMenu(button, &menu->Items(), screenRect, false);
  if (!alive) return;
  // Closed at once (nothing to show, or a menu that does not stay open): the program's menu
  // is its own again.
  if (FDefaultSysItemsShown && !FForm.InMenu()) {
    FDefaultSysItemsShown = false;
    RemoveDefaultSysMenuItems();
  }
}

void TspVelvoraFrame::ShowSystemMenu(TPoint screen) {
  if (!FHost.WindowAlive()) return;
  // A zero-size rectangle at the point places the menu at that point.
  PopupSystemMenu(nullptr, {screen.X, screen.Y, screen.X, screen.Y});
}

void TspVelvoraFrame::ShowSystemMenuUnderButton() {
  if (!FHost.WindowAlive()) return;
  // The first visible standard button with the system menu command places the menu under itself.
  for (const auto& o : FForm.ObjectList()) {
    if (!o->IsStdButton() || o->WindowCommand() != TStdCommand::cmSysMenu || !o->Visible())
      continue;
    PopupSystemMenu(o.get(), FForm.ObjectScreenRect(o->ObjectRect()));
    return;
  }
  // No button: under the caption's left end.
  const TRect w = WindowRectOf(Handle());
  // A skinned form uses the top of its laid-out client rectangle, and an unskinned one uses the
  // default caption height.
  ShowSystemMenu({w.Left, w.Top + (FForm.Skinned() ? FForm.Layout().NewClRect.Top
                                                   : FForm.DefaultCaptionHeight())});
}

// ---------------------------------------------------------------- tray

TspTrayIcon* TspVelvoraFrame::TrayIcon() const {
  // A tray icon set through SetTrayIcon wins; otherwise the first tray icon component on the form
  // is used.
  if (FTrayIcon) return FTrayIcon;
  if (!FForm.Form()) return nullptr;
  for (TComponent* c : FForm.Form()->Components())
    if (auto* tray = dynamic_cast<TspTrayIcon*>(c)) return tray;
  return nullptr;
}

void TspVelvoraFrame::SetTrayIcon(TspTrayIcon* value) {
  if (FTrayIcon == value) return;
  FTrayIcon = value;
  // Design mode leaves the component untouched.
  if (!value || FForm.IsDesigning()) return;
  // Shown while the form sits in the tray (or always, with AlwaysShowInTray).
  if (!FInTray) value->SetIconVisible(FAlwaysShowInTray);
  // A component with no popup menu gets the frame's tray menu.
  if (!value->PopupMenu()) value->SetPopupMenu(SysTrayMenu());
}

// Built once. The Restore, separator and Close items sit at indexes 0, 1 and 2, and the shortcut
// and OnPopup rely on those places. Unlike the system menu, an empty resource string falls back to
// the built-in caption here.
TspSkinPopupMenu* TspVelvoraFrame::SysTrayMenu() {
  if (FSysTrayMenu) return FSysTrayMenu;
  FSysTrayMenu = new TspSkinPopupMenu(&FForm);
  FSysTrayMenu->SetSkinComponent(&FForm);
  auto alive = FLife.Watch();
  auto add = [&](const char* name, const char* caption, int command) {
    auto* item = new TMenuItem(FSysTrayMenu);
    item->SetName(name);
    item->SetCaption(caption);
    if (command)
      item->OnClick = [this, alive, command](TObject*) {
        if (alive) RunSystemMenuCommand(command);
      };
    FSysTrayMenu->Items().Add(item);
  };
  add("TRAY_VEL_RESTORE", "&Restore", kTrayRestore);
  add("TRAY_VEL_LINE", "-", 0);
  add("TRAY_VEL_CLOSE", "&Close", kSysClose);
  FSysTrayMenu->Items().Items(2)->SetShortCut(ShortCut(VK_F4, FHost.IsMDIChild() ? ssCtrl : ssAlt));
  // The captions follow the skin in use.
  FSysTrayMenu->OnPopup = [this, alive](TObject*) {
    if (!alive || !FSysTrayMenu) return;
    const TspResourceStrData* rs = FForm.SkinData() ? FForm.SkinData()->ResourceStrData() : nullptr;
    auto caption = [rs](const char* key, const char* fallback) {
      std::string text = rs ? rs->GetResStr(key) : std::string();
      return text.empty() ? std::string(fallback) : text;
    };
    TMenuItem& root = FSysTrayMenu->Items();
    root.Items(0)->SetCaption(caption("MI_RESTORECAPTION", "&Restore"));
    root.Items(2)->SetCaption(caption("MI_CLOSECAPTION", "&Close"));
  };
  return FSysTrayMenu;
}

// Two paths. The main form with a tray icon component minimizes the application and lets the
// component hide the form. Any other form adds the frame's own icon, waits for the tray to show it
// and then hides the window.
void TspVelvoraFrame::MinimizeToTray() {
  if (FInTray || !FHost.WindowAlive()) return;
  auto alive = FLife.Watch();
  // A tray icon component on the main form is the program's icon: hide into that one.
  if (TspTrayIcon* tray = TrayIcon(); tray && Application().MainForm() == FForm.Form()) {
    if (!TrayAvailable()) {
      SetWindowState(wsMinimized);
      return;
    }
    FForm.UpdateActiveObject(-1, -1, false);
    if (!alive) return;
    Application().Minimize();
    if (!alive || !FHost.WindowAlive()) return;
    tray = TrayIcon();
    // FInTray is set only when the component really hid the form; otherwise the form simply stays
    // minimized.
    if (!tray || !tray->HideMainForm()) return;  // left minimized, never unreachable
    FInTray = true;
    if (FForm.OnMinimizeToTray) FForm.OnMinimizeToTray(&FForm);
    return;
  }
  // The picture is made once. A skinned form takes its colour from pixel (width/2, 2) of the skin
  // picture, and an unskinned form or a zero pixel uses a fixed fallback colour. The top byte set
  // in each pixel makes it opaque.
  if (FTrayPicture.Empty()) {
    // The skin's caption colour in a square: the program's own icon replaces it.
    const uint32_t colour = FForm.Skinned() ? FForm.SkinData()->Content().Picture.Pixel(
                                                  FForm.SkinData()->Content().Picture.Width() / 2, 2)
                                            : 0;
    FTrayPicture = TBitmap(16, 16, TPixelFormat::pf32bit);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) FTrayPicture.SetPixel(x, y, 0xFF000000u | (colour ? colour : 0x808080u));
  }
  NOTIFYICONDATA d;
  d.hWnd = Handle();
  d.uID = kTrayId;
  d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  d.uCallbackMessage = TspVelvora::kTrayMessage;
  d.hIcon = &FTrayPicture;
  d.szTip = FForm.Form()->Caption();
  // Without a tray the window would be unreachable once hidden: an ordinary minimize instead.
  if (!TrayAvailable() || !Shell_NotifyIcon(NIM_ADD, d)) {
    SetWindowState(wsMinimized);
    return;
  }
  // Hidden only once the tray really shows the icon.
  const bool shown = TrayIconShown(Handle(), kTrayId, kTrayShowWaitMs);
  if (!alive || !FHost.WindowAlive()) return;
  if (!shown) {
    Shell_NotifyIcon(NIM_DELETE, d);
    SetWindowState(wsMinimized);
    return;
  }
  FInTray = true;
  FForm.UpdateActiveObject(-1, -1, false);
  if (!alive) return;
  // The main form minimizes the application before its window is hidden.
  if (Application().MainForm() == FForm.Form()) {
    Application().Minimize();
    if (!alive || !FHost.WindowAlive()) return;
  }
  ShowWindow(Handle(), SW_HIDE);
  if (!alive) return;
  if (FForm.OnMinimizeToTray) FForm.OnMinimizeToTray(&FForm);
}

void TspVelvoraFrame::SetAlwaysShowInTray(bool value) {
  FAlwaysShowInTray = value;
  // The value is always stored but applied only outside loading and design mode, and not while in
  // the tray, where the icon is already shown.
  if (FForm.IsLoading() || FForm.IsDesigning() || FInTray) return;
  if (TspTrayIcon* tray = TrayIcon()) tray->SetIconVisible(value);
}

void TspVelvoraFrame::RestoreFromTray() {
  if (!FInTray || !FHost.WindowAlive()) return;
  auto alive = FLife.Watch();
  // FInTray is cleared before anything else, so a call made during the restore returns at once.
  FInTray = false;
  if (TspTrayIcon* tray = TrayIcon(); tray && tray->FormHidden()) {
    // A form hidden by the component comes back through the component, which keeps its icon only
    // when AlwaysShowInTray is set.
    tray->ShowMainForm();
    if (!alive) return;
    if (FAlwaysShowInTray) tray->SetIconVisible(true);
    if (FForm.OnRestoreFromTray) FForm.OnRestoreFromTray(&FForm);
    return;
  }
  NOTIFYICONDATA d;
  d.hWnd = Handle();
  d.uID = kTrayId;
  Shell_NotifyIcon(NIM_DELETE, d);
  if (Application().MainForm() == FForm.Form() && Application().Minimized()) {
    Application().Restore();
    if (!alive || !FHost.WindowAlive()) return;
  }
  ShowWindow(Handle(), SW_SHOW);
  if (!alive || !FHost.WindowAlive()) return;
  SetForegroundWindow(Handle());
  if (FForm.OnRestoreFromTray) FForm.OnRestoreFromTray(&FForm);
}

// ---------------------------------------------------------------- fades

void TspVelvoraFrame::StartFadeIn() {
  const bool animate =
      FForm.AlphaBlendAnimation() || (FForm.SkinData() && FForm.SkinData()->AnimationForAllWindows());
  // Does nothing when the form uses neither alpha blending nor animation, or when layered windows
  // are unavailable.
  if (!FForm.AlphaBlend() && !animate) return;
  if (!WindowCapabilityAvailable(TWindowCapability::LayeredWindows)) return;
  int value = FForm.AlphaBlendValue();
  // With animation for all windows, an opacity of 0 becomes 255, so the fade never ends with an
  // invisible form.
  if (FForm.SkinData() && FForm.SkinData()->AnimationForAllWindows() && value == 0) value = 255;
  // Example: animation with alpha blending at 200 gives target 200 and a step of 200/15=13 every 5
  // ms. Animation alone fades up to 255.
  FFadeTarget = animate && !FForm.AlphaBlend() ? 255 : std::clamp(value, 0, 255);
  const LONG_PTR ex = GetWindowLongPtr(Handle(), GWL_EXSTYLE);
  if (!animate) {
    // Without animation only an opacity below 255 is applied; a fully opaque form is left without
    // the layered style.
    if (FFadeTarget < 255) {
      SetWindowLongPtr(Handle(), GWL_EXSTYLE, ex | WS_EX_LAYERED);
      SetLayeredWindowAttributes(Handle(), 0, static_cast<uint8_t>(FFadeTarget), LWA_ALPHA);
    }
    FFadeAlpha = FFadeTarget;
    return;
  }
  SetWindowLongPtr(Handle(), GWL_EXSTYLE, ex | WS_EX_LAYERED);
  FFadeAlpha = 0;
  SetLayeredWindowAttributes(Handle(), 0, 0, LWA_ALPHA);
  FFadeStep = std::max(1, FFadeTarget / 15);
  SetTimer(Handle(), TspVelvora::kFadeTimer, 5);
}

void TspVelvoraFrame::SetRestingOpacity() {
  // At 255 the layered style is removed entirely; any other value stays layered at that opacity.
  FFadeAlpha = FForm.AlphaBlend() ? std::clamp(FForm.AlphaBlendValue(), 0, 255) : 255;
  const LONG_PTR ex = GetWindowLongPtr(Handle(), GWL_EXSTYLE);
  if (FFadeAlpha == 255) {
    SetWindowLongPtr(Handle(), GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
    return;
  }
  SetWindowLongPtr(Handle(), GWL_EXSTYLE, ex | WS_EX_LAYERED);
  SetLayeredWindowAttributes(Handle(), 0, static_cast<uint8_t>(FFadeAlpha), LWA_ALPHA);
}

void TspVelvoraFrame::ApplyOpacity() {
  // A running fade keeps its course; the next show starts from the new opacity.
  if (!FHost.WindowAlive() || FFadeStep != 0 || !IsWindowVisible(Handle())) return;
  if (!WindowCapabilityAvailable(TWindowCapability::LayeredWindows)) return;
  SetRestingOpacity();
}

void TspVelvoraFrame::CompositionChanged() {
  if (!FHost.WindowAlive()) return;
  // Layered windows still available: just apply the form's opacity again.
  if (WindowCapabilityAvailable(TWindowCapability::LayeredWindows)) {
    ApplyOpacity();
    return;
  }
  // Layered windows are gone: any fade stops and the form becomes fully opaque. A fade-out that
  // was running ends by hiding the window at once.
  const bool fadingOut = FFadeStep < 0;
  if (FFadeStep != 0) {
    KillTimer(Handle(), TspVelvora::kFadeTimer);
    FFadeStep = 0;
  }
  FFadeAlpha = 255;
  const LONG_PTR ex = GetWindowLongPtr(Handle(), GWL_EXSTYLE);
  if (ex & WS_EX_LAYERED) SetWindowLongPtr(Handle(), GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
  if (fadingOut && FHost.WindowAlive()) ShowWindow(Handle(), SW_HIDE);
}

void TspVelvoraFrame::FadeOutAndHide() {
  if (!FHost.WindowAlive() || !IsWindowVisible(Handle())) return;
  // Without layered windows the window is simply hidden.
  if (!WindowCapabilityAvailable(TWindowCapability::LayeredWindows)) {
    ShowWindow(Handle(), SW_HIDE);
    return;
  }
  if (FFadeStep > 0) FFadeTarget = FFadeAlpha;  // a fade-in running: go down from here
  const LONG_PTR ex = GetWindowLongPtr(Handle(), GWL_EXSTYLE);
  SetWindowLongPtr(Handle(), GWL_EXSTYLE, ex | WS_EX_LAYERED);
  SetLayeredWindowAttributes(Handle(), 0, static_cast<uint8_t>(FFadeAlpha), LWA_ALPHA);
  // Example: from alpha 255 the step is -17, so about 15 ticks of 5 ms reach 0.
  FFadeStep = -std::max(1, FFadeAlpha / 15);
  SetTimer(Handle(), TspVelvora::kFadeTimer, 5);
}

void TspVelvoraFrame::FadeTick() {
  // A tick with no fade running, or for a dead or hidden window, only stops the timer.
  if (FFadeStep == 0 || !FHost.WindowAlive() || !IsWindowVisible(Handle())) {
    KillTimer(Handle(), TspVelvora::kFadeTimer);
    FFadeStep = 0;
    return;
  }
  const bool out = FFadeStep < 0;
  // The alpha is clamped to 0 going out, or to the target going in, so the last tick lands exactly
  // there.
  FFadeAlpha = out ? std::max(0, FFadeAlpha + FFadeStep) : std::min(FFadeTarget, FFadeAlpha + FFadeStep);
  SetLayeredWindowAttributes(Handle(), 0, static_cast<uint8_t>(FFadeAlpha), LWA_ALPHA);
  if (out ? FFadeAlpha > 0 : FFadeAlpha < FFadeTarget) return;
  KillTimer(Handle(), TspVelvora::kFadeTimer);
  FFadeStep = 0;
  const LONG_PTR ex = GetWindowLongPtr(Handle(), GWL_EXSTYLE);
  if (out) {
    auto alive = FLife.Watch();
    ShowWindow(Handle(), SW_HIDE);
    if (!alive || !FHost.WindowAlive()) return;
    // Hidden: the next show starts from the form's own opacity again.
    SetRestingOpacity();
  } else if (FFadeAlpha == 255) {
    SetWindowLongPtr(Handle(), GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
  }
}

// ---------------------------------------------------------------- messages

bool TspVelvoraFrame::Message(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (!FHost.WindowAlive()) return false;
  // The two broadcast message ids are registered on first use and kept.
  if (!FTaskbarCreated) FTaskbarCreated = RegisterWindowMessage("TaskbarCreated");
  if (!FTrayGone) FTrayGone = RegisterWindowMessage("TrayGone");
  auto alive = FLife.Watch();
  const bool skinnable = FForm.SkinnableFrame();
  result = 0;
  if (msg == FTaskbarCreated) {
    // A new tray knows nothing of our icon (a tray icon component adds its own).
    TspTrayIcon* tray = TrayIcon();
    if (FInTray && !(tray && tray->FormHidden())) {
      NOTIFYICONDATA d;
      d.hWnd = Handle();
      d.uID = kTrayId;
      d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
      d.uCallbackMessage = TspVelvora::kTrayMessage;
      d.hIcon = &FTrayPicture;
      d.szTip = FForm.Form()->Caption();
      Shell_NotifyIcon(NIM_ADD, d);
    }
    // Returns false, so other handlers and default processing still see the broadcast.
    return false;
  }
  if (msg == FTrayGone) {
    // The tray ended with the form hidden in it: the form comes back rather than stay out of
    // reach, minimized where a task bar lists it.
    TspTrayIcon* tray = TrayIcon();
    // Only the frame's own icon is handled here, not a form the component hid.
    if (FInTray && !(tray && tray->FormHidden())) {
      RestoreFromTray();
      if (alive && FHost.WindowAlive() && TaskbarAvailable()) SetWindowState(wsMinimized);
    }
    return false;
  }
  switch (msg) {
    case WM_MENUCLOSED:
      // The chosen item runs after this message: the form's items leave the program's menu
      // once it has.
      if (FDefaultSysItemsShown) {
        FDefaultSysItemsShown = false;
        // The call is posted, so removal happens after the chosen item has run. It is skipped when
        // the menu has been shown again since and the flag is set once more.
        PostCall([this, alive] {
          if (alive && !FDefaultSysItemsShown) RemoveDefaultSysMenuItems();
        });
      }
      return false;
    case kTrayShowMainFormMessage:
      // The tray icon component brought the form back.
      if (FInTray && IsWindowVisible(Handle())) {
        FInTray = false;
        if (FForm.OnRestoreFromTray) FForm.OnRestoreFromTray(&FForm);
      }
      return false;
    case TspVelvora::kTrayMessage:
      // Only the frame's own icon id is handled; lParam holds the mouse message.
      if (wParam != kTrayId) return false;
      if (lParam == WM_LBUTTONDBLCLK) {
        RestoreFromTray();
      } else if (lParam == WM_RBUTTONUP && FInTray) {
        TPoint p;
        GetCursorPos(p);
        SysTrayMenu()->PopupFromRect({p.X, p.Y, p.X, p.Y}, true);
      }
      return true;
    case WM_TIMER:
      if (wParam != TspVelvora::kFadeTimer) return false;
      FadeTick();
      return true;
    case WM_SHOWWINDOW:
      // On hide, a running fade-in stops, while a fade-out keeps going. False lets default
      // processing handle the hide.
      if (!wParam) {
        FForm.DropHotObject();
        if (!alive || !FHost.WindowAlive()) return true;
        if (FFadeStep > 0) {
          KillTimer(Handle(), TspVelvora::kFadeTimer);
          FFadeStep = 0;
        }
        return false;
      }
      // The first show puts the form where FForm.PositionInMonitor() wants it, with the caption
      // buttons its settings ask for (they may have changed since the skin was applied).
      if (FStartShow) {
        ApplyPositionInMonitor();
        FForm.CheckCaptionButtons();
        if (!alive || !FHost.WindowAlive()) return true;
      }
      // Default processing shows the window first, then the fade-in starts, unless a fade-out is
      // running.
      result = DefSubclassProc(hwnd, msg, wParam, lParam);
      if (!alive || !FHost.WindowAlive()) return true;
      FStartShow = false;
      if (FFadeStep >= 0) StartFadeIn();
      return true;
    case WM_SYSCOMMAND: {
      // The low four bits of a system command are used by the system, so they are masked off
      // before comparing.
      const UINT cmd = static_cast<UINT>(wParam) & 0xFFF0u;
      if (cmd == SC_KEYMENU && lParam == ' ') {
        // Alt+Space: the system menu under its button.
        if (!FForm.DisableSystemMenu() && (FForm.Form()->BorderIcons() & biSystemMenu))
          ShowSystemMenuUnderButton();
        return true;
      }
      // Only a skinnable frame takes over maximize, minimize and restore, sending them through
      // SetWindowState.
      if (!skinnable) return false;
      if (cmd != SC_MAXIMIZE && cmd != SC_MINIMIZE && cmd != SC_RESTORE) return false;
      // The default caption double click: ours decides instead.
      if (FInCaptionDblClick) return true;
      SetWindowState(cmd == SC_MAXIMIZE ? wsMaximized : cmd == SC_MINIMIZE ? wsMinimized : wsNormal);
      return true;
    }
    case WM_NCLBUTTONDBLCLK:
      // Only a double click on the caption of a skinnable form with a non-client area is handled.
      if (!FForm.SupportNCArea() || !skinnable || wParam != static_cast<WPARAM>(HTCAPTION))
        return false;
      // The flag is set only while default processing runs, so its system command is swallowed at
      // WM_SYSCOMMAND.
      FInCaptionDblClick = true;
      result = DefSubclassProc(hwnd, msg, wParam, lParam);
      if (!alive) return true;
      FInCaptionDblClick = false;
      if (FHost.WindowAlive()) CaptionDoubleClick();
      return true;
    case WM_NCRBUTTONUP:
      if (!FForm.SupportNCArea() || !skinnable || wParam != static_cast<WPARAM>(HTCAPTION))
        return false;
      result = DefSubclassProc(hwnd, msg, wParam, lParam);
      if (!alive || !FHost.WindowAlive() || FForm.DisableSystemMenu() ||
          !(FForm.Form()->BorderIcons() & biSystemMenu))
        return true;
      // After default processing, a right click on the caption opens the skinned system menu at
      // the pointer, unless the menu is disabled or the form has no system menu icon.
      ShowSystemMenu(PointFromLParam(lParam));
      return true;
    case WM_NCLBUTTONDOWN:
      // The core moves no maximized window; ours may come down off the top by its caption.
      if (skinnable && FForm.SupportNCArea() && wParam == static_cast<WPARAM>(HTCAPTION) &&
          IsZoomed(Handle()) && !FForm.RollUpState() && !FForm.MaximizeOnFullScreen() &&
          !FHost.IsMDIChild()) {
        if (!FHost.CheckMenuMode(msg)) return true;  // an open menu closes first
        FMaximizedPress = PointFromLParam(lParam);
        SendMessage(Handle(), WM_SYSCOMMAND, SC_DRAGMOVE, lParam);
        return true;
      }
      return false;
    case WM_ENTERSIZEMOVE:
      // The cursor at the start of the move loop is the first anchor for the magnetic edges, and
      // the drag flags start cleared.
      GetCursorPos(FOnMouseDownCoord);
      FCanMaximized = FCaptionMove = FDragRestored = false;
      return false;
    case WM_MOVING: {
      if (!skinnable) return false;
      // lParam points at the proposed rectangle; whatever is written there is where the window
      // goes.
      auto* r = reinterpret_cast<TRect*>(lParam);
      FCaptionMove = true;
      // Once a maximized drag has restored the form, the proposed offsets move the restored
      // rectangle instead.
      if (FDragRestored) {
        const int dx = r->Left - FDragRestoreFrom.X, dy = r->Top - FDragRestoreFrom.Y;
        *r = {FDragRestoreRect.Left + dx, FDragRestoreRect.Top + dy, FDragRestoreRect.Right + dx,
              FDragRestoreRect.Bottom + dy};
      } else if (IsZoomed(Handle())) {
        // A maximized window stays where it is, unless its caption is dragged down: then it
        // comes back to its normal size at the same top, centred under the pointer.
        const TRect w = WindowRectOf(Handle());
        if (r->Top <= w.Top || FForm.RollUpState() || FForm.MaximizeOnFullScreen() ||
            FHost.IsMDIChild()) {
          *r = w;
          return true;
        }
        const TPoint from{r->Left, r->Top};
        // The loop moves the rectangle by the pointer's travel from the press.
        const int cursorX = FMaximizedPress.X + (r->Left - w.Left);
        SetWindowState(wsNormal);
        if (!alive || !FHost.WindowAlive()) return true;
        const TRect normal = WindowRectOf(Handle());
        // A window still zoomed after the restore keeps the rectangle it now has.
        if (IsZoomed(Handle())) {
          *r = normal;
          return true;
        }
        const TRect area = WorkArea();
        const int width = normal.Width(), height = normal.Height();
        const int left =
            std::clamp(cursorX - width / 2, area.Left, std::max(area.Left, area.Right - width));
        *r = {left, w.Top, left + width, w.Top + height};
        FDragRestored = true;
        FDragRestoreRect = *r;
        FDragRestoreFrom = from;
        return true;
      }
      {
        // With a full layered border it is the top of the visible frame that counts.
        const TRect m = FForm.FullBorderMargins();
        // Set when the top of the visible frame is dragged above the work area's top;
        // WM_EXITSIZEMOVE then maximizes.
        FCanMaximized = !FParked && !FForm.RollUpState() &&
                        (FForm.Form()->BorderIcons() & biMaximize) &&
                        r->Top - m.Top < WorkArea().Top;
        if (FForm.Magnetic()) {
          TRect outer{r->Left - m.Left, r->Top - m.Top, r->Right + m.Right, r->Bottom + m.Bottom};
          Snap(outer);
          *r = {outer.Left + m.Left, outer.Top + m.Top, outer.Right - m.Right, outer.Bottom - m.Bottom};
        }
      }
      return true;
    }
    case WM_SIZING:
      // Sizing releases every stuck edge, so the magnetic code never acts on a resize.
      ReleaseEdges();
      return false;
    case WM_EXITSIZEMOVE: {
      result = DefSubclassProc(hwnd, msg, wParam, lParam);
      if (!alive || !FHost.WindowAlive()) return true;
      // Maximizes only after a caption move that ended above the work area's top, with the form
      // still normal and not rolled up.
      const bool maximize = FCaptionMove && FCanMaximized && skinnable && !FForm.RollUpState() &&
                            !FForm.MaximizeOnFullScreen() && WindowState() == wsNormal;
      FCaptionMove = FCanMaximized = FDragRestored = false;
      ReleaseEdges();
      if (maximize) SetWindowState(wsMaximized);
      return true;
    }
    case WM_DESTROY:
      // The frame's own icon is removed and the fade timer stopped. Returning false lets default
      // destruction go on.
      if (FInTray) {
        FInTray = false;
        NOTIFYICONDATA d;
        d.hWnd = Handle();
        d.uID = kTrayId;
        Shell_NotifyIcon(NIM_DELETE, d);
      }
      KillTimer(Handle(), TspVelvora::kFadeTimer);
      FFadeStep = 0;
      return false;
    default: return false;
  }
}

}  // namespace velvora::engine
