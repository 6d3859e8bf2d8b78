#pragma once
// The window frame behaviour of a skinned form: window states (maximized inside the work
// area, minimized through the application or parked at the bottom of the work area), magnetic
// moves and the drag of a maximized window off the top, the caption double click, the system
// and tray menus, minimizing to the tray and the alpha fades.
//
// Maximized and core-minimized are the core's own states (IsZoomed, IsIconic): the core keeps
// the normal bounds and asks WM_GETMINMAXINFO where a maximized window goes. Parking is ours,
// and so is roll-up (the form's state; the frame remembers whether it rolled up while
// maximized).
//
// The form owns the frame and hands it its window's messages first (Message). The frame
// reaches the form through the form's public verbs and IspVelvoraFrameHost.

#include "engine/menus/spTrayIcon.h"
#include "engine/skindata/SkinTypes.h"
#include "platform/base/Component.h"
#include "platform/base/Liveness.h"
#include "platform/graphics/Bitmap.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/PopupMenu.h"

namespace velvora::engine {

using platform::TBitmap;

class TspVelvora;
class TspActiveSkinObject;
class TspSkinPopupMenu;

// What the frame needs of its form beyond the form's public verbs.
class IspVelvoraFrameHost {
 public:
  virtual ~IspVelvoraFrameHost() = default;
  // The form's window lives (messages can still come while the form object goes).
  virtual bool WindowAlive() const = 0;
  // Read once: an MDI child form.
  virtual bool IsMDIChild() const = 0;
  // The geometry follows the window's size now.
  virtual void TakeWindowSize() = 0;
  // A restore gave the normal height back: the form is no longer rolled up.
  virtual void DropRollUpState() = 0;
  // Messages that end the form's menu mode; false when the form is gone afterwards.
  virtual bool CheckMenuMode(platform::UINT msg) = 0;
};

class TspVelvoraFrame {
 public:
  TspVelvoraFrame(TspVelvora& form, IspVelvoraFrameHost& host);
  TspVelvoraFrame(const TspVelvoraFrame&) = delete;
  TspVelvoraFrame& operator=(const TspVelvoraFrame&) = delete;

  // Runs first in the form's window procedure; true when it answered the message (result).
  bool Message(platform::HWND hwnd, platform::UINT msg, platform::WPARAM wParam,
               platform::LPARAM lParam, platform::LRESULT& result);
  // Where a maximized window goes (and how far it may be sized with MaximizeOnFullScreen).
  void MinMaxInfo(platform::MINMAXINFO& mmi) const;

  platform::TWindowState WindowState() const;
  void SetWindowState(platform::TWindowState state);
  TRect GetNormalBoundsRect() const;
  TRect MaximizedRect() const;
  TRect WorkArea() const;
  bool Parked() const { return FParked; }
  // Rolled up while maximized (a restore then gives the normal height back by itself).
  bool MaxRollUp() const { return FMaxRollUp; }
  void SetMaxRollUp(bool value) { FMaxRollUp = value; }

  TRect GetPositionInMonitor(const TRect& r) const;
  void ApplyPositionInMonitor();
  void BeginCaptionDrag(platform::TPoint screen);
  void CaptionDoubleClick();
  // A drag of a client-mode form begins: the edges it stuck to let go. Snap holds the
  // window's rectangle at the work area's edges and beside other forms.
  void ReleaseEdges();
  void Snap(TRect& r);

  platform::TPopupMenu* SystemMenu() const { return FSystemMenu.Get(); }
  void SetSystemMenu(platform::TPopupMenu* value) { FSystemMenu = value; }
  platform::TPopupMenu* GetSystemMenuItems();
  void ShowSystemMenu(platform::TPoint screen);
  void ShowSystemMenuUnderButton();

  bool InTray() const { return FInTray; }
  void MinimizeToTray();
  void RestoreFromTray();
  bool AlwaysShowInTray() const { return FAlwaysShowInTray; }
  void SetAlwaysShowInTray(bool value);
  TspTrayIcon* TrayIcon() const;
  void SetTrayIcon(TspTrayIcon* value);
  TspSkinPopupMenu* SysTrayMenu();

  void FadeOutAndHide();
  // The form's opacity (AlphaBlend, AlphaBlendValue) on the shown window now, unless a fade
  // is running.
  void ApplyOpacity();
  // A compositor started or ended: without one the window is opaque (a fade stops where it
  // would end: shown, or hidden for a fade-out); with one it takes the form's opacity again.
  void CompositionChanged();
  int FadeAlpha() const { return FFadeAlpha; }
  bool Fading() const { return FFadeStep != 0; }

 private:
  platform::HWND Handle() const;
  void DoMaximize();
  void DoRestore();
  void DoMinimize();
  platform::TPoint FindParkingPlace(int w, int h) const;
  void SnapToWorkArea(TRect& r);
  void SnapToForms(TRect& r) const;
  void RemoveDefaultSysMenuItems();
  void RunSystemMenuCommand(int command);
  void PopupSystemMenu(TspActiveSkinObject* button, const TRect& screenRect);
  void StartFadeIn();
  void FadeTick();
  // The form's own opacity on the window (layered only below 255).
  void SetRestingOpacity();

  TspVelvora& FForm;
  IspVelvoraFrameHost& FHost;
  bool FParked = false;
  TRect FOldBounds;  // normal bounds saved by parking
  bool FMaxRollUp = false, FRollUpBeforeMaximize = false;
  bool HMagnetized = false, VMagnetized = false, HMagnetized2 = false, VMagnetized2 = false;
  platform::TPoint FOnMouseDownCoord;
  bool FCanMaximized = false, FCaptionMove = false;
  // A maximized window restored by dragging its caption down: the move loop still counts
  // from the maximized rectangle, so moves follow from where the restore put the window.
  bool FDragRestored = false;
  TRect FDragRestoreRect;
  platform::TPoint FDragRestoreFrom;
  platform::TPoint FMaximizedPress;  // screen point a caption drag of the maximized window began at
  bool FInCaptionDblClick = false;
  bool FInTray = false;
  bool FAlwaysShowInTray = false;
  bool FStartShow = true;
  int FFadeAlpha = 255, FFadeTarget = 255, FFadeStep = 0;  // step < 0: fading out
  platform::UINT FTaskbarCreated = 0, FTrayGone = 0;
  platform::TPopupMenu* FSysMenu = nullptr;  // owned by the form component
  platform::TComponentRef<platform::TPopupMenu> FSystemMenu;
  bool FDefaultSysItemsShown = false;        // in the program's system menu while it is open
  TspSkinPopupMenu* FSysTrayMenu = nullptr;  // owned by the form component
  platform::TComponentRef<TspTrayIcon> FTrayIcon;
  TBitmap FTrayPicture;
  platform::TLiveness FLife;
};

}  // namespace velvora::engine
