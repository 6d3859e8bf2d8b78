#pragma once
// TspVelvora: the skinned-form component. Owned by a form, it hooks the form's window
// (SetWindowSubclass on its handle), builds the skin objects of its skin data, lays them out
// for the window's size, gives the window the skin's shape, answers the hit test, follows the
// pointer with its mouse timer, routes the mouse to the objects and reports what the user did
// through events by object name. It rebuilds everything in its skin link's reactions.
//
// Two modes: client mode (SupportNCArea false) paints the whole window as the skin picture in
// the client area; non-client mode keeps the skin frame around the form's client area, with
// objects in window coordinates.
//
// Only window state the core keeps is read while messages arrive (the form object may be in
// its destructor when the last ones come); the component itself checks that it still exists
// after every call that may run program code.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/SkinStatusBar.h"
#include "engine/form/MainMenuBar.h"
#include "engine/form/ObjectTracker.h"
#include "engine/form/VelvoraFrame.h"
#include "engine/form/VelvoraLayout.h"
#include "engine/form/objects/SkinObjects.h"
#include "engine/menus/SkinMenus.h"
#include "engine/menus/spTrayIcon.h"
#include "engine/skindata/SkinData.h"
#include "engine/skindata/SkinLink.h"
#include "platform/base/Component.h"
#include "platform/graphics/Region.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Menu.h"
#include "platform/vcl/PopupMenu.h"

namespace velvora::engine {

using platform::HWND;
using platform::LPARAM;
using platform::LRESULT;
using platform::TForm;
using platform::TMenu;
using platform::TObject;
using platform::TRegion;
using platform::UINT;
using platform::WPARAM;

// Shows object hints (the skinned hint implements it). Text is shown at the pointer.
class IspObjectHint {
 public:
  virtual ~IspObjectHint() = default;
  virtual void ShowObjectHint(const std::string& text, TPoint screen) = 0;
  virtual void HideObjectHint() = 0;
};

using TMouseDownEvent = std::function<void(const std::string& IDName, int X, int Y,
                                           const TRect& ObjectRect, TMouseButton Button)>;
using TspMouseUpEvent = TMouseDownEvent;
using TMouseMoveEvent =
    std::function<void(const std::string& IDName, int X, int Y, const TRect& ObjectRect)>;
using TMouseEnterEvent = std::function<void(const std::string& IDName)>;
using TMouseLeaveEvent = TMouseEnterEvent;
using TPaintEvent =
    std::function<void(const std::string& IDName, TCanvas& Canvas, const TRect& ObjectRect)>;
using TSwitchChangeStateEvent = std::function<void(const std::string& IDName, TSwitchState State)>;
using TTrackBarChangeValueEvent = std::function<void(const std::string& IDName, int Value)>;
using TFrameRegulatorChangeValueEvent = TTrackBarChangeValueEvent;
using TspActivateCustomObjectEvent =
    std::function<void(const std::string& IDName, bool& ObjectVisible)>;
using TChangeClientRectEvent = std::function<void(const TRect& NewClientRect)>;
// Opens items as a menu under screenRect (above it when popupUp); returns when the menu has
// closed, or at once for a menu that stays open (it then sends WM_MENUCLOSED to the form).
using TspObjectMenuPopup =
    std::function<void(TMenuItem* items, const TRect& screenRect, bool popupUp)>;

struct TspVelvoraLinks;
class TspSkinMainMenuItem;
class TspFormLayerBorder;
class TspClientInActivePanel;
enum class TspClientInActiveEffect { spieSemiTransparent, spieBlur };
// Draws the caption of the plain frame instead of the built-in text.
using TspCaptionPaintEvent = std::function<void(TCanvas& Cnvs, const TRect& R, bool AActive)>;

// Where the form first shows: where it was put, centred on its monitor, or centred on the
// monitor's work area.
enum class TspPositionInMonitor { sppDefault, sppScreenCenter, sppDesktopCenter };

class TspVelvora : public platform::TComponent,
                   public IspSkinMenuHost,
                   public IspSkinObjectHost,
                   private IspMainMenuBarHost,
                   private IspVelvoraFrameHost {
 public:
  // AOwner must be a form.
  explicit TspVelvora(TComponent* AOwner);
  ~TspVelvora() override;

  TForm* Form() const { return FForm; }
  HWND Handle() const { return FHandle; }

  // --- Properties
  TspSkinData* SkinData() const override { return FSD.SkinData(); }
  void SetSkinData(TspSkinData* value);
  bool SupportNCArea() const override { return FSupportNCArea; }
  void SetSupportNCArea(bool value);
  bool Sizeable() const { return FSizeable; }
  void SetSizeable(bool value) { FSizeable = value; }
  // Client mode: a left press outside the objects drags the window (DraggAble); a press on
  // the caption does (NCDraggAble). Read at the press.
  bool DraggAble() const { return FDraggAble; }
  void SetDraggAble(bool value) { FDraggAble = value; }
  bool NCDraggAble() const { return FNCDraggAble; }
  void SetNCDraggAble(bool value) { FNCDraggAble = value; }
  // Objects show their hints through SkinHint; turning it off hides a shown hint.
  bool ShowObjectHint() const { return FShowObjectHint; }
  void SetShowObjectHint(bool value);
  // The caption buttons get the skin's hint texts (the resource strings, English without);
  // turning it on gives them at once.
  bool UseDefaultObjectHint() const { return FUseDefaultObjectHint; }
  void SetUseDefaultObjectHint(bool value);
  // The skin's cursors over the form and its objects; turning it on takes the one under the
  // pointer at once.
  bool UseSkinCursors() const { return FUseSkinCursors; }
  void SetUseSkinCursors(bool value);
  // The form's cursor also over the skinned frame (read at each WM_SETCURSOR).
  bool UseFormCursorInNCArea() const { return FUseFormCursorInNCArea; }
  void SetUseFormCursorInNCArea(bool value) { FUseFormCursorInNCArea = value; }
  // The form's icon in the caption (the caption lays out again).
  bool ShowIcon() const { return FShowIcon; }
  void SetShowIcon(bool value);
  // Where object hints go (the form's own link to its skinned hint by default; null: none).
  // Replacing it hides what the old one showed.
  IspObjectHint* SkinHint() const { return FSkinHint; }
  void SetSkinHint(IspObjectHint* value);
  // The form's status bar: its size grip hides while the form is maximized and shows again
  // when it is restored.
  TspSkinStatusBar* StatusBar() const { return FStatusBar.Get(); }
  void SetStatusBar(TspSkinStatusBar* value);
  // Size limits of the window, and of its client area in non-client mode (0: none; the skin's
  // own limits apply beside them). Setting one brings the current size within the limits.
  int MinWidth() const { return FMinWidth; }
  void SetMinWidth(int value);
  int MinHeight() const { return FMinHeight; }
  void SetMinHeight(int value);
  int MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(int value);
  int MaxHeight() const { return FMaxHeight; }
  void SetMaxHeight(int value);
  int MinClientWidth() const { return FMinClientWidth; }
  void SetMinClientWidth(int value);
  int MinClientHeight() const { return FMinClientHeight; }
  void SetMinClientHeight(int value);
  int MaxClientWidth() const { return FMaxClientWidth; }
  void SetMaxClientWidth(int value);
  int MaxClientHeight() const { return FMaxClientHeight; }
  void SetMaxClientHeight(int value);
  // The two glow layers (the second for objects whose menu is open); none: no glow.
  // Replacing one hides what the old one showed.
  IspGlowLayer* GlowLayer() const { return FGlowLayer; }
  void SetGlowLayer(IspGlowLayer* value);
  IspGlowLayer* MenuGlowLayer() const { return FMenuGlowLayer; }
  void SetMenuGlowLayer(IspGlowLayer* value);
  // Opens an object's menu (the form's skinned menu by default).
  const TspObjectMenuPopup& MenuPopup() const { return FMenuPopup; }
  void SetMenuPopup(TspObjectMenuPopup value) { FMenuPopup = std::move(value); }

  // --- Events
  TMouseDownEvent OnMouseDownEvent;
  TspMouseUpEvent OnMouseUpEvent;
  TMouseMoveEvent OnMouseMoveEvent;
  TMouseEnterEvent OnMouseEnterEvent;
  TMouseLeaveEvent OnMouseLeaveEvent;
  TPaintEvent OnPaintEvent;
  TSwitchChangeStateEvent OnSwitchChangeStateEvent;
  TTrackBarChangeValueEvent OnTrackBarChangeValueEvent;
  TFrameRegulatorChangeValueEvent OnFrameRegulatorChangeValueEvent;
  TspActivateCustomObjectEvent OnActivateCustomObject;
  platform::TNotifyEvent OnChangeSkinData;
  TChangeClientRectEvent OnChangeClientRect;
  platform::TNotifyEvent OnSkinMenuOpen, OnSkinMenuClose;
  // The form's active state was pushed to its caption (ApplyFormActive), once per change.
  platform::TNotifyEvent OnActivate, OnDeActivate;
  // The form's keys come here first (the component is the form's shortcut handler): set
  // handled to keep a key from everything else.
  platform::TShortCutEvent OnShortCut;

  // --- Object interface by name (exact, case-sensitive; the first object of the class)
  int GetIndex(const std::string& AIDName) const;
  // The first object of kind T with the name; null when there is none.
  template <class T>
  T* FindObject(const std::string& AIDName) const {
    for (const auto& o : FObjects)
      if (o->IDName() == AIDName)
        if (auto* t = dynamic_cast<T*>(o.get())) return t;
    return nullptr;
  }
  void UserObjectDraw(const std::string& AIDName);
  void AnimateStart(const std::string& AIDName);
  void AnimateStop(const std::string& AIDName);
  int TrackBarGetValue(const std::string& AIDName) const;
  void TrackBarSetValue(const std::string& AIDName, int AValue);
  void GaugeSetValue(const std::string& AIDName, int AValue);
  void FrameGaugeSetValue(const std::string& AIDName, int AValue);
  int FrameRegulatorGetValue(const std::string& AIDName) const;
  void FrameRegulatorSetValue(const std::string& AIDName, int AValue);
  void BitLabelSetText(const std::string& AIDName, const std::string& AValue);
  void LabelSetText(const std::string& AIDName, const std::string& ATextValue);
  void CaptionSetText(const std::string& AIDName, const std::string& AText);
  void SwitchSetState(const std::string& AIDName, TSwitchState Value);
  TSwitchState SwitchGetState(const std::string& AIDName) const;
  void ButtonSetDown(const std::string& AIDName, bool ADown);
  bool ButtonGetDown(const std::string& AIDName) const;
  void SetEnabled(const std::string& AIDName, bool Value);
  void LinkMenu(const std::string& AIDName, TMenu* AMenu, bool APopupUp);
  void DrawSkinObject(TspActiveSkinObject* AObject) override;
  void ClearObjects();

  // --- Objects and pointer
  const std::vector<std::unique_ptr<TspActiveSkinObject>>& ObjectList() const override {
    return FObjects;
  }
  TspActiveSkinObject* Object(int index) const;
  // The object under the pointer, the one holding it since a press (-1: none) and the one
  // whose menu is open (null: none); kept by the form's pointer router.
  int ActiveObject() const { return FTracker.Hot(); }
  int MouseCaptureObject() const { return FTracker.Captured(); }
  TspActiveSkinObject* MenuTrackObject() const { return FTracker.MenuTrackObject(); }
  // A skinned menu of the form (its skin menu, an object's menu) is open.
  bool InMenu() const { return FInMenu; }
  void UpdateActiveObject(int X, int Y, bool AInFrame);
  // The form is no longer under the pointer as the user sees it (minimized, hidden, about to
  // change skin, left): the hot object leaves (its normal look) and the object hint goes, at
  // once.
  void DropHotObject();
  void CheckMouse();
  void ObjectMouseDown(TMouseButton Button, int X, int Y);
  void ObjectMouseUp(TMouseButton Button, int X, int Y);
  void ObjectMouseMove(int X, int Y);
  void ObjectDblClick();
  void UpdateObjectCursor();
  void UpdateObjectHints();
  void SkinMenuClose() override;
  // --- Skinned menus (VelvoraLinks.cpp): the form's skin menu and its menu mode, which keeps
  // the application's keys for the open menu until it closes.
  void SkinMenuOpen() override;
  TspSkinMenu* HostSkinMenu() override;
  TspSkinData* HostMenusSkinData() override { return FSD.SkinData(); }
  // Opens a menu's items as a skinned menu at a screen point, or under (above) a rectangle.
  void PopupSkinMenu(TMenu* AMenu, TPoint P);
  void PopupSkinMenu1(TMenu* AMenu, const TRect& R, bool PopupUp);

  // --- Skin-drawn main menu (MainMenuBar.*, forwarded): the items of the form's main menu drawn
  // in the skin's main-menu rectangle from its "MAINMENUITEM" record. Main-menu mode lasts
  // from opening an item (by the pointer, Alt + its accelerator, F10) until its menu closes
  // or the mode is left (Esc, F10, a press elsewhere, the form losing activation).
  bool InMainMenu() const { return FMainMenuBar.InMode(); }
  platform::TNotifyEvent OnMainMenuEnter, OnMainMenuExit;
  // The items in the object list's order; the one whose menu is open (null: none).
  std::vector<TspSkinMainMenuItem*> MainMenuItems() const;
  TspSkinMainMenuItem* DownMainMenuItem() const;
  // Builds the items again from the form's menu now (a change of the menu does it by itself
  // on the core's next turn; a menu newly given to the form at the next layout).
  void UpdateMainMenuItems();
  // Called by the items; each is false when the objects are gone afterwards.
  bool OpenMainMenuItem(TspSkinMainMenuItem* item);
  bool RunMainMenuItem(TspSkinMainMenuItem* item);
  void SwitchMainMenuItem(TspSkinMainMenuItem* to, bool byKeyboard);
  // Leaves main-menu mode, closing its menu.
  void ExitMainMenu();
  // F10: main-menu mode with the first item lit (or out of it); false without items.
  bool EnterMainMenuByKeyboard();
  bool IsObjectInRollUpState(const TspActiveSkinObject& o) const;
  void ChangeSkinData();
  bool InChangeSkinData() const { return FInChangeSkinData; }

  // --- State of the window, read through the core
  bool Skinned() const;  // skin data present and loaded
  // The frame is ours to draw: from a skinnable skin, or the plain frame without a skin.
  bool SkinnableFrame() const { return !FSD || FSD->SkinnableForm(); }
  bool FormActive() const override;
  // Pushes the form's active state to its caption objects (their look, the caption
  // animation restarting) and raises OnActivate or OnDeActivate when the state changed.
  // AUpdate: redraw the captions.
  void ApplyFormActive(bool AUpdate);
  bool IsMaximized() const override;
  bool IsMinimized() const override;
  bool RollUpState() const override { return FRollUpState; }
  void SetRollUpState(bool value);
  bool IsResizableSkin() const;
  bool IsModernSkin() const;

  // --- Geometry (window coordinates for the current size; client = window in client mode)
  const TspFormLayout& Layout() const { return FLayout; }
  void CalcSkinRects();
  TRect CalcObjectRect(const TRect& R) const;
  void ArrangeObjects();
  void CalcDefRects();
  void UpdateFormSkin(bool AResizable);
  void SetFormRegion(bool AResizable);
  void FitClientToSkin();
  const TRegion* WindowRegion() const { return FRgn ? &*FRgn : nullptr; }
  int GetMinWidth() const;
  int GetMinHeight() const;
  int GetMaxWidth() const;
  int GetMaxHeight() const;
  TRect GetAreaRect(const std::string& AIDName) const;
  // --- Controls linked to skin areas (VelvoraAreas.cpp). In client mode a linked control takes
  // its area's rectangle after every layout (moved and stretched with the window's size, or by
  // the area's anchors), in the skin in use: a skin without the area leaves it where it is.
  // Linking a control again replaces its link; nothing is linked to an area the skin lacks.
  void LinkControlToArea(const std::string& AreaName, platform::TControl* Control);
  void UnLinkControlFromArea(platform::TControl* Control);
  void ArrangeAreaControls();
  // An area's rectangle at the window's current size.
  TRect CalcAreaRect(const TspDataSkinArea& Area) const;
  int SkinNCHitTest(TPoint P) const;
  int DefaultNCHitTest(TPoint P);
  int SkinClientHitTest(TPoint P) const;
  void ScreenToWindowPoint(TPoint& P) const;
  bool PtInFormMask(TPoint P) const;
  bool IsCaptionDragPoint(TPoint P) const;
  int DefaultCaptionHeight() const;
  int DefaultButtonSize() const;

  // --- Painting (client mode): the whole window picture into dc.
  void Paint(TCanvas& dc);
  // Client mode: the status-bar record's gripper (StatusBarName, GripperRect) at the skin's
  // size-grip place.
  void DrawSizeGrip(TCanvas& c) const;

  // --- Frame and background painting (VelvoraPaint.cpp)
  // The skinned frame into the window (or into ADC when AUseExternalDC).
  void PaintNCSkin(platform::HDC ADC, bool AUseExternalDC);
  // The plain frame used while no skin is loaded.
  void PaintNCDefault(platform::HDC ADC, bool AUseExternalDC);
  // Client background: the skin's client piece, picture BGPictureIndex, picture
  // MDIBGPictureIndex; without a skin clBtnFace and clAppWorkSpace.
  void PaintBG(platform::HDC DC);
  void PaintBG2(platform::HDC DC);
  void PaintBG3(platform::HDC DC);
  void PaintBGDefault(platform::HDC DC);
  void PaintMDIBGDefault(platform::HDC DC);
  void UpDateFormNC();
  void ShowClientInActiveEffect();
  void HideClientInActiveEffect();
  TspClientInActivePanel* InActivePanel() const { return FInActivePanel; }
  // A picture centred in the client background (empty: none), drawn with its transparent
  // colour when LogoBitMapTransparent. Setting either repaints the client area.
  const TBitmap& LogoBitMap() const { return FLogoBitMap; }
  void SetLogoBitMap(const TBitmap& value);
  bool LogoBitMapTransparent() const { return FLogoBitMapTransparent; }
  void SetLogoBitMapTransparent(bool value);
  // The veil over the client area while the form is inactive, and its look (both read when
  // the form is next deactivated).
  bool ClientInActiveEffect() const { return FClientInActiveEffect; }
  void SetClientInActiveEffect(bool value) { FClientInActiveEffect = value; }
  TspClientInActiveEffect ClientInActiveEffectType() const { return FClientInActiveEffectType; }
  void SetClientInActiveEffectType(TspClientInActiveEffect value) {
    FClientInActiveEffectType = value;
  }
  // The client background uses the skin's MDI background picture; repaints.
  bool UseRibbon() const { return FUseRibbon; }
  void SetUseRibbon(bool value);
  TspCaptionPaintEvent OnCaptionPaint;
  // Caption fonts of the plain frame (no skin), active and inactive; setting repaints it.
  const platform::TFont& DefCaptionFont() const { return FDefCaptionFont; }
  void SetDefCaptionFont(const platform::TFont& value);
  const platform::TFont& DefInActiveCaptionFont() const { return FDefInActiveCaptionFont; }
  void SetDefInActiveCaptionFont(const platform::TFont& value);

  // --- Layered border (VelvoraLayeredBorder.cpp)
  // Never a layered border, whatever the skin asks; a change moves the frame at once.
  bool AlwaysDisableLayeredFrames() const { return FAlwaysDisableLayeredFrames; }
  void SetAlwaysDisableLayeredFrames(bool value);
  bool UseLayeredBorder() const;
  // In use and drawing the whole frame: the caption and its buttons live on the border's top
  // window, the form's own frame has no size (the whole window is client area).
  bool FullLayeredBorder() const override;
  TspFormLayerBorder* BorderLayer() const { return FBorderLayer.get(); }
  // How far the visible frame of a full layered border reaches outside the form on each side
  // (Left, Top, Right, Bottom; all 0 without a full border).
  TRect FullBorderMargins() const;
  // Full layered border: the pointer over the border's top window at (X, Y) in its coordinates
  // ((-1, -1): nowhere). The object under it becomes the active object, with the enter, leave
  // and hint of the form's own tracking; only while the form is active and no move or size
  // loop holds the pointer (nowhere always applies).
  void TrackBorderObject(int X, int Y);
  // A press on the caption of a full layered border at a screen point: the form moves in the
  // core's move loop until the release (a maximized form comes down off the top by it).
  void BeginCaptionDrag(TPoint screen) { FFrame.BeginCaptionDrag(screen); }
  // The caption's double click (restore, maximize or roll up as the form allows).
  void CaptionDblClick() { FFrame.CaptionDoubleClick(); }

  // --- Caption menu button: a text button at the caption's left that opens
  // MenuButtonPopupMenu. Shown when MenuButtonVisible and the skin has a caption menu button.
  // Each setter lays the caption out again and repaints it.
  bool MenuButtonVisible() const { return FMenuButtonVisible; }
  void SetMenuButtonVisible(bool value);
  int MenuButtonWidth() const { return FMenuButtonWidth; }
  void SetMenuButtonWidth(int value);
  const std::string& MenuButtonCaption() const { return FMenuButtonCaption; }
  void SetMenuButtonCaption(const std::string& value);
  platform::TPopupMenu* MenuButtonPopupMenu() const { return FMenuButtonPopupMenu.Get(); }
  void SetMenuButtonPopupMenu(platform::TPopupMenu* value) { FMenuButtonPopupMenu = value; }
  // The image beside the caption (none: text only), the gap between them, and the distance
  // of the pair from the button's text area's left (-1: centred).
  platform::TImageList* MenuButtonImageList() const { return FMenuButtonImageList.Get(); }
  void SetMenuButtonImageList(platform::TImageList* value) { FMenuButtonImageList = value; }
  int MenuButtonImageIndex() const { return FMenuButtonImageIndex; }
  void SetMenuButtonImageIndex(int value);
  int MenuButtonMargin() const { return FMenuButtonMargin; }
  void SetMenuButtonMargin(int value);
  int MenuButtonSpacing() const { return FMenuButtonSpacing; }
  void SetMenuButtonSpacing(int value);

  // --- What the objects ask of their form (IspSkinObjectHost)
  void DoMouseDown(const TspActiveSkinObject& o, int x, int y, TMouseButton b) override;
  void DoMouseUp(const TspActiveSkinObject& o, int x, int y, TMouseButton b) override;
  void DoMouseMove(const TspActiveSkinObject& o, int x, int y) override;
  void DoMouseEnter(const TspActiveSkinObject& o) override;
  void DoMouseLeave(const TspActiveSkinObject& o) override;
  void DoPaint(const TspActiveSkinObject& o, TCanvas& c) override;
  void DoSwitch(const TspActiveSkinObject& o, TSwitchState s) override;
  void DoTrackBar(const TspActiveSkinObject& o, int value) override;
  void DoRegulator(const TspActiveSkinObject& o, int value) override;
  void StartMorphTimer() override;
  void StartAnimationTimer() override;
  void StartMouseTimer();
  void StopTimers();
  // A watch that turns false when the objects are freed (a skin change, the main-menu items
  // built again, the window's or the form's end): the pointer router's, as it names the
  // objects by index.
  platform::TWatch ObjectsToken() const override { return FTracker.Watch(); }
  // The screen rectangle of a rectangle in object coordinates.
  TRect ObjectScreenRect(const TRect& r) const override;
  IspGlowLayer* GlowFor(bool menuObject) const override {
    return menuObject ? FMenuGlowLayer : FGlowLayer;
  }
  // Opens a menu for an object; false when the objects are gone afterwards.
  bool PopupObjectMenu(TspActiveSkinObject* owner, TMenuItem* items, const TRect& screenRect,
                       bool popupUp) override;
  // Window commands of the caption buttons; false when the objects are gone afterwards.
  bool ExecuteCommand(TStdCommand command) override;
  bool IsMainForm() const override;
  const std::string& FormCaption() const override;
  const TBitmap& FormIcon() const override;
  bool ShowsFormIcon() const override { return FShowIcon; }
  TspMenuButtonContent MenuButtonContent() const override;
  TMenuItem* SystemMenuItems() override;
  // A left press on the caption of a client-mode form starts dragging the window (when
  // NCDraggAble and not maximized); the release ends it.
  void CaptionPressed(TMouseButton button) override;
  void CaptionReleased(TMouseButton button) override;
  bool ClientDragging() const { return FClientDragging; }
  // A window command (maximize, restore) ends a drag of the client area.
  void EndClientDrag() { FClientDragging = false; }

  static constexpr platform::UINT_PTR kMorphTimer = 0x5E71, kMouseTimer = 0x5E72,
                                      kAnimationTimer = 0x5E73;

  // --- Window frame behaviour (VelvoraFrame.*, forwarded): states, roll-up, snapping, system
  // menu, tray, fades. Read when they are used (a move, a maximize, a minimize, the first
  // show), except where a setter says otherwise.
  // A moved window snaps to the work area's edges and to other magnetic forms within
  // MagneticSize pixels.
  bool Magnetic() const { return FMagnetic; }
  void SetMagnetic(bool value) { FMagnetic = value; }
  int MagneticSize() const { return FMagneticSize; }
  void SetMagneticSize(int value) { FMagneticSize = value; }
  // Maximizing covers the monitor instead of its work area.
  bool MaximizeOnFullScreen() const { return FMaximizeOnFullScreen; }
  void SetMaximizeOnFullScreen(bool value) { FMaximizeOnFullScreen = value; }
  // Minimize through the core instead of parking.
  bool MinimizeDefault() const { return FMinimizeDefault; }
  void SetMinimizeDefault(bool value) { FMinimizeDefault = value; }
  // Minimizing goes to the tray.
  bool AlwaysMinimizeToTray() const { return FAlwaysMinimizeToTray; }
  void SetAlwaysMinimizeToTray(bool value) { FAlwaysMinimizeToTray = value; }
  // Caption buttons: roll-up and minimize-to-tray buttons, none at all, no close button, no
  // system menu (nor its button). Each setter decides again which show, lays the caption out
  // and repaints it.
  bool BorderIconRollUp() const { return FBorderIconRollUp; }
  void SetBorderIconRollUp(bool value);
  bool BorderIconMinimizeToTray() const { return FBorderIconMinimizeToTray; }
  void SetBorderIconMinimizeToTray(bool value);
  bool HideCaptionButtons() const { return FHideCaptionButtons; }
  void SetHideCaptionButtons(bool value);
  bool HideCloseButton() const { return FHideCloseButton; }
  void SetHideCloseButton(bool value);
  bool DisableSystemMenu() const { return FDisableSystemMenu; }
  void SetDisableSystemMenu(bool value);
  // Decides again which caption buttons show (BorderIcons and the options above) and
  // repaints the frame. A change of the form's border icons does it by itself.
  void CheckCaptionButtons();
  // The window's opacity (AlphaBlendValue, 0..255, while AlphaBlend), applied at once to a
  // shown window that is not fading; AlphaBlendAnimation fades it in at each show.
  bool AlphaBlend() const { return FAlphaBlend; }
  void SetAlphaBlend(bool value);
  int AlphaBlendValue() const { return FAlphaBlendValue; }
  void SetAlphaBlendValue(int value);
  bool AlphaBlendAnimation() const { return FAlphaBlendAnimation; }
  void SetAlphaBlendAnimation(bool value) { FAlphaBlendAnimation = value; }
  TspPositionInMonitor PositionInMonitor() const { return FPositionInMonitor; }
  void SetPositionInMonitor(TspPositionInMonitor value) { FPositionInMonitor = value; }
  // Non-client mode: the client size a skin change gives the form (0: keep it); unrolling
  // comes back to ClientHeight. Stored only; applied at those moments.
  int ClientWidth() const { return FClientWidth; }
  int ClientHeight() const { return FClientHeight; }
  void SetClientWidth(int value) { FClientWidth = std::max(0, value); }
  void SetClientHeight(int value) { FClientHeight = std::max(0, value); }
  // Bounds of r's size centred as PositionInMonitor says on the window's monitor (r itself
  // with sppDefault); ApplyPositionInMonitor moves a normal window there.
  TRect GetPositionInMonitor(const TRect& r) const { return FFrame.GetPositionInMonitor(r); }
  void ApplyPositionInMonitor() { FFrame.ApplyPositionInMonitor(); }
  platform::TNotifyEvent OnMinimize, OnMaximize, OnRestore, OnChangeRollUpState,
      OnMinimizeToTray, OnRestoreFromTray;
  platform::TWindowState WindowState() const { return FFrame.WindowState(); }
  void SetWindowState(platform::TWindowState state) { FFrame.SetWindowState(state); }
  // The bounds a restore returns to (the current ones when none are saved).
  TRect GetNormalBoundsRect() const { return FFrame.GetNormalBoundsRect(); }
  // Where maximizing puts the window: the work area of its monitor (the monitor with
  // MaximizeOnFullScreen), 1 pixel in on every side when the work area is the whole screen.
  TRect MaximizedRect() const { return FFrame.MaximizedRect(); }
  bool Parked() const { return FFrame.Parked(); }
  bool InTray() const { return FFrame.InTray(); }
  void MinimizeToTray() { FFrame.MinimizeToTray(); }
  void RestoreFromTray() { FFrame.RestoreFromTray(); }
  // The form's tray icon shows also while the form is on screen.
  bool AlwaysShowInTray() const { return FFrame.AlwaysShowInTray(); }
  void SetAlwaysShowInTray(bool value) { FFrame.SetAlwaysShowInTray(value); }
  // The tray icon the form hides into; none set: the first tray icon component of the form.
  // Assigning one hides its icon (it shows while the form is in the tray) and, when it has no
  // popup menu of its own, gives it the form's tray menu.
  TspTrayIcon* TrayIcon() const { return FFrame.TrayIcon(); }
  void SetTrayIcon(TspTrayIcon* value) { FFrame.SetTrayIcon(value); }
  // The tray menu: Restore, a line, Close (made once; captions from the skin at each opening).
  TspSkinPopupMenu* SysTrayMenu() { return FFrame.SysTrayMenu(); }
  // A program menu shown as the system menu (none: the form's own). With UseDefaultSysMenu the
  // form puts its window commands around the program's items while the menu is open: Minimize,
  // Restore, Maximize, Roll Up, Minimize to Tray at the top, Close at the end (each only where
  // it applies); they are taken out again after the menu has closed.
  platform::TPopupMenu* SystemMenu() const { return FFrame.SystemMenu(); }
  void SetSystemMenu(platform::TPopupMenu* value) { FFrame.SetSystemMenu(value); }
  bool UseDefaultSysMenu() const { return FUseDefaultSysMenu; }
  void SetUseDefaultSysMenu(bool value) { FUseDefaultSysMenu = value; }
  // The system menu's items for the current state (rebuilt on every call).
  platform::TPopupMenu* GetSystemMenuItems() { return FFrame.GetSystemMenuItems(); }
  // Opens the system menu at a screen point, or under the system-menu button.
  void ShowSystemMenu(TPoint screen) { FFrame.ShowSystemMenu(screen); }
  void ShowSystemMenuUnderButton() { FFrame.ShowSystemMenuUnderButton(); }
  // Fades the window out on the fade timer, then hides it.
  void FadeOutAndHide() { FFrame.FadeOutAndHide(); }
  int FadeAlpha() const { return FFrame.FadeAlpha(); }
  bool Fading() const { return FFrame.Fading(); }
  static constexpr platform::UINT_PTR kFadeTimer = 0x5E74;
  static constexpr platform::UINT kTrayMessage = platform::WM_APP + 0x5E7;

 private:
  // A caption option changed: the caption buttons are decided again, the caption laid out and
  // repainted (nothing while loading or before the window exists).
  void CaptionOptionChanged();
  // A size limit changed: the current size comes within the limits.
  void ApplySizeLimits();
  // A full layered border came or went: the frame moves between the form and the border
  // windows, and the objects with it. LayeredBordersChanged also builds the border again.
  void MoveFullBorderFrame();
  void LayeredBordersChanged();
  template <class T>
  void SetCaptionOption(T& field, T value) {
    if (field == value) return;
    field = std::move(value);
    CaptionOptionChanged();
  }
  void SetSizeLimit(int& field, int value) {
    if (field == value) return;
    field = value;
    ApplySizeLimits();
  }

  // Options (see their getters).
  bool FDraggAble = false, FNCDraggAble = true;
  bool FShowObjectHint = false, FUseDefaultObjectHint = true;
  bool FUseSkinCursors = false, FUseFormCursorInNCArea = false;
  bool FShowIcon = false;
  IspObjectHint* FSkinHint = nullptr;
  int FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
  int FMinClientWidth = 0, FMinClientHeight = 0, FMaxClientWidth = 0, FMaxClientHeight = 0;
  IspGlowLayer* FGlowLayer = nullptr;
  IspGlowLayer* FMenuGlowLayer = nullptr;
  TspObjectMenuPopup FMenuPopup;
  bool FAlwaysDisableLayeredFrames = false;
  bool FMenuButtonVisible = false;
  int FMenuButtonWidth = 70;
  std::string FMenuButtonCaption;
  int FMenuButtonImageIndex = -1, FMenuButtonMargin = -1, FMenuButtonSpacing = 1;
  bool FMagnetic = false;
  int FMagneticSize = 10;
  bool FMaximizeOnFullScreen = false, FMinimizeDefault = false, FAlwaysMinimizeToTray = false;
  bool FBorderIconRollUp = true, FBorderIconMinimizeToTray = false;
  bool FHideCaptionButtons = false, FHideCloseButton = false, FDisableSystemMenu = false;
  bool FAlphaBlend = false;
  int FAlphaBlendValue = 200;
  bool FAlphaBlendAnimation = false;
  TspPositionInMonitor FPositionInMonitor = TspPositionInMonitor::sppDefault;
  bool FUseDefaultSysMenu = true;

  void SkinDataGone();
  // The skin data's SkinnableForm, ShowLayeredBorders or AeroBlurEnabled changed.
  void SkinOptionChanged(TspSkinChange option);
  // ChangeSkinData without the border: objects, frame, shape and the program's handler.
  void RebuildForSkin();
  void FormShortCut(platform::TMessage& message, bool& handled);
  void PushActiveState(bool active, bool AUpdate);
  LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool HandleHitTest(LPARAM lParam, LRESULT& result);
  void HandleMouse(UINT msg, WPARAM wParam, LPARAM lParam);
  void HandleNCCalcSize(WPARAM wParam, LPARAM lParam);
  void HandleTimer(platform::UINT_PTR id);
  void MorphTimerTick();
  void AnimationTimerTick();
  void CreateObjects();
  // Client-mode roll-up: the strip's size, object places and shape; back to the full face.
  bool RollUpStretches() const;
  void ApplyClientRollUpGeometry();
  void ClientUnroll();
  TRect RollUpObjectRect(const TRect& R) const;
  // The six caption buttons of the plain frame (no skin), named as a skin names them.
  void CreateDefaultObjects();
  void CheckObjects();
  void BeforeChangeSkinData();
  void TakeWindowSize() override;
  void ApplyRegion(std::optional<TRegion> region);
  bool NearBorder(TPoint P) const;
  int HitObject(TPoint P) const;
  bool HasBorder() const;
  bool SizeableBorder() const;
  bool ToolBorder() const;  // the live object at a point, -1 for none
  int BorderCode(TPoint P) const;  // 0 when none of the sizing zones
  void CreateLinks();
  void DestroyLinks();
  void EndMenuMode() override;
  // The menu mode's key filter (installed by SkinMenuOpen and by main-menu mode).
  void InstallMenuModeFilter() override;
  // Messages that end the menu mode; false when the component is gone afterwards.
  bool CheckMenuMode(UINT msg) override;
  // Main-menu mode (VelvoraMainMenu.cpp, MainMenuBar.*): what the bar needs of the form.
  bool WindowAlive() const override { return FWindowLife.Alive(); }
  bool ChangingSkin() const override;
  void AddMainMenuItem(std::unique_ptr<TspSkinMainMenuItem> item) override;
  void RemoveMainMenuItems() override;
  void RelayoutMainMenu() override;
  void CaptureMainMenuItem(TspSkinMainMenuItem* item) override;
  TspSkinMenu* OpenedSkinMenu() const override;

  TForm* FForm = nullptr;
  HWND FHandle = nullptr;
  // The objects drop the skin's records before a change and are rebuilt after it (raising
  // OnChangeSkinData), after every control, menu and hint was re-skinned.
  TspSkinLink FSD{[this] { BeforeChangeSkinData(); }, [this] { ChangeSkinData(); },
                  TspSkinListenerRank::slrForm, [this] { SkinDataGone(); }};
  bool FSupportNCArea = true;
  bool FSizeable = true;
  bool FRollUpState = false;
  bool FInChangeSkinData = false;
  int FClientWidth = 0, FClientHeight = 0;
  int FOldActive = -1;  // the state ApplyFormActive pushed last (-1: none yet)
  bool FStopPainting = false;
  bool FClientDragging = false;
  // The drag of a client-mode form: the pointer's screen point and the window's position at
  // the press.
  TPoint FDragAnchor, FDragOrigin;
  // Read once: messages can still arrive while the form object is half destroyed.
  bool FFormIsMDIChild = false;
  bool FMorphTimerOn = false, FMouseTimerOn = false, FAnimationTimerOn = false;
  std::vector<std::unique_ptr<TspActiveSkinObject>> FObjects;
  TspObjectTracker FTracker{*this};
  TspMainMenuBar FMainMenuBar{*this, *this};
  TspVelvoraFrame FFrame{*this, *this};
  TspFormLayout FLayout;
  // Client mode: the pointer is in the window (the mouse timer follows it until it leaves).
  bool FMouseIn = false;
  bool FInMenu = false;
  std::optional<TRegion> FRgn;
  // The component and its window (ends at WM_DESTROY; messages may still come while the form
  // object is half destroyed). The objects' lifetime is the tracker's (ObjectsToken).
  platform::TLiveness FLife, FWindowLife;
  std::unique_ptr<TspVelvoraLinks> FLinks;
  // Client mode, rolled up: the controls that were shown and come back on unrolling.
  std::vector<std::unique_ptr<platform::TComponentRef<platform::TControl>>> FRolledUpControls;

  // Painting and layered border (VelvoraPaint.cpp, VelvoraLayeredBorder.cpp). Both run first
  // in WindowProc; true when they answered the message.
  bool HandlePaintMessage(UINT msg, WPARAM wParam, LRESULT& result);
  void BorderMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  bool PaintingForm() const;
  void EraseBackground(platform::HDC DC);
  void PaintBackground(TCanvas& dc, const TBitmap* piece, bool stretch, TspStretchType type);
  void DrawLogo(TCanvas& dc, int cw, int ch);
  std::unique_ptr<TspFormLayerBorder> FBorderLayer;
  TspClientInActivePanel* FInActivePanel = nullptr;  // owned by the form
  bool FClientInActiveDraw = false;
  TBitmap FLogoBitMap;
  bool FLogoBitMapTransparent = false;
  bool FClientInActiveEffect = false;
  TspClientInActiveEffect FClientInActiveEffectType = TspClientInActiveEffect::spieSemiTransparent;
  bool FUseRibbon = false;
  platform::TFont FDefCaptionFont, FDefInActiveCaptionFont;

  // Frame behaviour (VelvoraFrame.*): what the frame needs of the form; roll-up of the
  // non-client form.
  bool IsMDIChild() const override { return FFormIsMDIChild; }
  void DropRollUpState() override { FRollUpState = false; }
  void SetNCRollUp(bool value);
  int FOldHeight = 0;  // the height to come back to from rolled up
  struct TAreaLink {
    std::string AreaName;
    platform::TComponentRef<platform::TControl> Control;
  };
  std::vector<std::unique_ptr<TAreaLink>> FAreaList;
  platform::TComponentRef<platform::TPopupMenu> FMenuButtonPopupMenu;
  platform::TComponentRef<TspSkinStatusBar> FStatusBar;
  platform::TComponentRef<platform::TImageList> FMenuButtonImageList;
  // Non-client mode: the first caption menu button after the caption's layout, at the caption's
  // left in the skin's row for it; the caption gives it room.
  void ArrangeCaptionMenuButton();
};

}  // namespace velvora::engine
