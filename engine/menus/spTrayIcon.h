#pragma once
// An icon in the notification area that turns clicks on it into component events, opens a
// (skinned) popup menu, cycles through an image list, and hides the application's main form
// into the tray when the application is minimized.
//
// The icon belongs to a hidden message window of its own, which also hears "TaskbarCreated"
// and adds the icon again when a tray (re)appears. The application window is subclassed (by
// id, so hooks come off in any order) to catch minimizing.

#include <functional>
#include <memory>
#include <string>

#include "engine/skindata/SkinLink.h"
#include "platform/base/Component.h"
#include "platform/base/Liveness.h"
#include "platform/graphics/Bitmap.h"
#include "platform/vcl/VclTypes.h"
#include "platform/win/WinTypes.h"

namespace velvora::platform {
class TForm;
class TImageList;
class TPopupMenu;
class TTimer;
class TWinControl;
}  // namespace velvora::platform

namespace velvora::engine {

class TspSkinHint;

enum TspBalloonHintIcon { spbitNone, spbitInfo, spbitWarning, spbitError };

// NextIndex: the index the next step will show.
using TCycleEvent = std::function<void(platform::TObject* sender, int nextIndex)>;

// Posted to the main form when ShowMainForm brings it back (its Tag is -10000 then).
inline constexpr platform::UINT kTrayShowMainFormMessage = 1426;
// The icon's callback message on the hidden window.
inline constexpr platform::UINT kTrayIconCallback = 2048;
// How long a form about to hide into the tray waits for the tray to show the icon; a tray that
// has not embedded it by then gets no hidden form (it minimizes the ordinary way).
inline constexpr uint32_t kTrayShowWaitMs = 1000;

class TspTrayIcon : public platform::TComponent {
 public:
  explicit TspTrayIcon(platform::TComponent* owner);
  ~TspTrayIcon() override;

  static constexpr size_t kMaxTipChars = 127;
  static constexpr size_t kMaxBalloonTextChars = 255;
  static constexpr size_t kMaxBalloonTitleChars = 63;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value) { FEnabled = value; }
  // Empty: the application's icon.
  const platform::TBitmap& Icon() const { return FIcon; }
  void SetIcon(const platform::TBitmap& icon);
  bool IconVisible() const { return FIconVisible; }
  void SetIconVisible(bool value);
  // Short names for the same.
  bool Active() const { return FIconVisible; }
  void SetActive(bool value) { SetIconVisible(value); }
  void ShowIcon() { SetIconVisible(true); }
  void HideIcon() { SetIconVisible(false); }
  // The shell holds our icon right now (false without a tray).
  bool InTray() const { return FInTray; }

  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& hint);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value);
  // The tooltip the shell gets: the hint's first 127 characters, or nothing.
  std::string Tip() const;

  // A TspSkinPopupMenu draws skinned; any popup menu works.
  platform::TPopupMenu* PopupMenu() const;
  void SetPopupMenu(platform::TPopupMenu* menu);
  bool PopupByLeftButton() const { return FPopupByLeftButton; }
  void SetPopupByLeftButton(bool value) { FPopupByLeftButton = value; }

  bool MinimizedOnStart() const { return FMinimizedOnStart; }
  void SetMinimizedOnStart(bool value);
  bool MinimizeToTray() const { return FMinimizeToTray; }
  void SetMinimizeToTray(bool value) { FMinimizeToTray = value; }
  // A double click brings back a main form this component hid (after OnDblClick).
  bool RestoreOnDblClick() const { return FRestoreOnDblClick; }
  void SetRestoreOnDblClick(bool value) { FRestoreOnDblClick = value; }

  int IconIndex() const { return FIconIndex; }
  void SetIconIndex(int index);
  platform::TImageList* IconList() const { return FIconList.Get(); }
  void SetIconList(platform::TImageList* list);
  bool CycleIcons() const { return FCycleIcons; }
  void SetCycleIcons(bool value);
  unsigned AnimateTimerInterval() const { return FAnimateTimerInterval; }
  void SetAnimateTimerInterval(unsigned ms);
  // Image list, interval and cycling in one call (interval 0 keeps the current one).
  void Animate(platform::TImageList* list, unsigned intervalMs);
  void StopAnimation() { SetCycleIcons(false); }

  bool DesignPreview() const { return FDesignPreview; }
  void SetDesignPreview(bool value);

  // Pushes icon and tooltip to the shell again.
  bool Refresh();
  // Restores the application and shows the main form, normal, and posts it
  // kTrayShowMainFormMessage.
  void ShowMainForm();
  // Puts the icon in the tray and hides the main form. Without a tray the form is minimized
  // instead and false is answered: a hidden form with no icon could never come back. An icon
  // that was off goes again when ShowMainForm brings the form back. When the tray ends while
  // the form is hidden, the form comes back by itself: minimized where a task bar lists it,
  // else shown.
  bool HideMainForm();
  // A balloon: title (at most 63 characters), the icon type and the text (at most 255). Where
  // the desktop runs a notification server it is a desktop notification; else a skinned hint
  // beside the icon with a bold title and the icon type's glyph, above the icon when it sits in
  // the lower half of its monitor, else below it, its skin that of the owner form's first
  // active skinned hint (none: the plain look). A click on it hides it and raises
  // OnBalloonHintClick; it goes by itself after kBalloonTimeoutMs. False while the icon is not
  // in the tray.
  static constexpr unsigned kBalloonTimeoutMs = 10000;
  static constexpr size_t kBalloonLineChars = 48;  // the text wraps at spaces to this width
  bool ShowBalloonHint(const std::string& title, const std::string& text, TspBalloonHintIcon icon);
  bool HideBalloonHint();
  bool BalloonVisible() const;
  // The hint showing the balloon (null before the first one).
  TspSkinHint* BalloonHint() const { return FBalloon.Get(); }
  // A 16 x 16 picture of bitmap with maskColor transparent; false for an empty bitmap.
  static bool BitmapToIcon(const platform::TBitmap& bitmap, platform::TBitmap& icon,
                           platform::TColor maskColor);
  // The hidden window owning the icon.
  platform::HWND GetHandle() const { return FWindowHandle; }
  // The main form is hidden in the tray by this component.
  bool FormHidden() const { return FFormHidden; }

  platform::TNotifyEvent OnClick, OnDblClick, OnBalloonHintClick;
  TCycleEvent OnCycle;
  platform::TMouseEvent OnMouseDown, OnMouseUp;
  platform::TMouseMoveEvent OnMouseMove;

 protected:
  void Loaded() override;

 private:
  void BringBackFromLostTray();  // the tray ended with the main form hidden in it
  bool ShellAllowed() const { return !IsDesigning() || FDesignPreview; }
  platform::NOTIFYICONDATA Data(platform::UINT flags) const;
  bool AddIcon();
  bool ModifyIcon();
  void DeleteIcon();
  platform::TForm* MainForm() const;
  void ApplyMinimizedOnStart();
  platform::LRESULT WindowProc(platform::HWND h, platform::UINT msg, platform::WPARAM w,
                               platform::LPARAM l);
  bool AppMessage(platform::UINT msg, platform::WPARAM w);
  // The owner form's window procedure: focus back to the focused control on activation; a
  // direct show brings the application and the form to the front.
  platform::LRESULT OwnerMessage(platform::HWND h, platform::UINT msg, platform::WPARAM w,
                                 platform::LPARAM l);
  void IconMessage(platform::UINT mouseMessage);
  void BalloonMessage(platform::UINT what);  // the desktop notification was clicked or went
  void ClickTimerFired();
  void AnimateTick();
  void OpenMenu();
  // The skinned balloon beside the icon, inside its monitor; false without an icon window.
  bool ShowSkinnedBalloon(const platform::TRect& at, const std::string& title, const std::string& text,
                          TspBalloonHintIcon icon);
  bool PlaceBalloon();
  void PlaceBalloonLater();
  void TakeListIcon(int index);

  bool FEnabled = true;
  platform::TBitmap FIcon;
  bool FIconVisible = true;
  std::string FHint;
  bool FShowHint = true;
  platform::TComponentRef<platform::TPopupMenu> FPopupMenu;
  bool FPopupByLeftButton = false;
  bool FMinimizedOnStart = false;
  bool FMinimizeToTray = false;
  bool FRestoreOnDblClick = true;
  bool FClickStart = false, FClickReady = false, FIsDblClick = false;
  platform::TComponentRef<platform::TTimer> FAnimateTimer;  // owned
  platform::TComponentRef<platform::TTimer> FClickTimer;    // owned
  int FIconIndex = 0;
  bool FDesignPreview = false;
  platform::TComponentRef<platform::TImageList> FIconList{[this] { FIconIndex = 0; }};
  bool FCycleIcons = false;
  unsigned FAnimateTimerInterval = 0;
  platform::HWND FWindowHandle = nullptr;
  platform::HWND FAppHandle = nullptr;
  platform::HWND FOwnerHandle = nullptr;  // the owner form's window, subclassed
  platform::TComponentRef<platform::TWinControl> FOwnerFocus;  // focused when it went inactive
  platform::UINT FTaskbarCreated = 0, FTrayGone = 0;
  bool FInTray = false;
  bool FFormHidden = false;     // we hid the main form
  bool FIconForHiding = false;  // the icon shows only while the form is hidden
  platform::TComponentRef<TspSkinHint> FBalloon;               // owned
  platform::TComponentRef<platform::TTimer> FBalloonTimer;     // owned
  std::unique_ptr<platform::TImageList> FBalloonGlyphs;
  bool FBalloonNotified = false;  // the balloon is a desktop notification showing now
  struct TBalloonText {
    std::string title, text;
    TspBalloonHintIcon icon = spbitNone;
  } FNotifiedBalloon;  // what the desktop notification says, for our own balloon instead
  // The skin of the skinned balloon. Its window measures itself anew when the skin changes or
  // goes; the balloon is put beside the icon again once that is over (a posted call, so the
  // order of the two reactions does not matter).
  TspSkinLink FBalloonSkin{{}, [this] { PlaceBalloonLater(); }, TspSkinListenerRank::slrComponent,
                           [this] { PlaceBalloonLater(); }};
  platform::TLiveness FLife;
};

}  // namespace velvora::engine
