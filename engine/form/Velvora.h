#pragma once
// TspVelvora: the skinned-form component. Owned by a form, it hooks the form's window
// (SetWindowSubclass on its handle), builds the skin objects of its skin data, lays them out
// for the window's size, gives the window the skin's shape, answers the hit test, follows the
// pointer with its mouse timer, routes the mouse to the objects and reports what the user did
// through events by object name. It rebuilds everything on the skin-change broadcast.
//
// Two modes: client mode (SupportNCArea false) paints the whole window as the skin picture in
// the client area; non-client mode keeps the skin frame around the form's client area, with
// objects in window coordinates.
//
// Only window state the core keeps is read while messages arrive (the form object may be in
// its destructor when the last ones come); the component itself checks that it still exists
// after every call that may run program code.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/form/VelvoraObjects.h"
#include "engine/skindata/SkinData.h"
#include "platform/base/Component.h"
#include "platform/graphics/Region.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menu.h"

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

// One glow picture beside an object (the layer windows implement it).
class IspGlowLayer {
 public:
  virtual ~IspGlowLayer() = default;
  // picture and mask belong to the skin; alpha 0..255; x, y screen position.
  virtual void ShowGlow(int x, int y, const TBitmap& picture, const TBitmap* mask,
                        int alpha) = 0;
  virtual void HideGlow() = 0;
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

class TspVelvora : public platform::TComponent {
 public:
  // AOwner must be a form.
  explicit TspVelvora(TComponent* AOwner);
  ~TspVelvora() override;

  TForm* Form() const { return FForm; }
  HWND Handle() const { return FHandle; }

  // --- Properties
  TspSkinData* SkinData() const { return FSD; }
  void SetSkinData(TspSkinData* value);
  bool SupportNCArea() const { return FSupportNCArea; }
  void SetSupportNCArea(bool value);
  bool Sizeable() const { return FSizeable; }
  void SetSizeable(bool value) { FSizeable = value; }
  bool DraggAble = false;
  bool NCDraggAble = true;
  bool ShowObjectHint = false;
  bool UseDefaultObjectHint = true;
  bool UseSkinCursors = false;
  bool UseFormCursorInNCArea = false;
  bool ShowIcon = false;
  IspObjectHint* SkinHint = nullptr;
  int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
  int MinClientWidth = 0, MinClientHeight = 0, MaxClientWidth = 0, MaxClientHeight = 0;
  // The two glow layers (the second for objects whose menu is open); none: no glow.
  IspGlowLayer* GlowLayer = nullptr;
  IspGlowLayer* MenuGlowLayer = nullptr;
  TspObjectMenuPopup MenuPopup;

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

  // --- Object interface by name (exact, case-sensitive; the first object of the class)
  int GetIndex(const std::string& AIDName) const;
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
  void DrawSkinObject(TspActiveSkinObject* AObject);
  void ClearObjects();

  // --- Objects and pointer
  const std::vector<std::unique_ptr<TspActiveSkinObject>>& ObjectList() const { return FObjects; }
  TspActiveSkinObject* Object(int index) const;
  int ActiveObject = -1;
  int OldActiveObject = -1;
  int MouseCaptureObject = -1;
  bool MouseIn = false;
  bool InMenu = false;
  TspActiveSkinObject* FMenuTrackObject = nullptr;
  void UpdateActiveObject(int X, int Y, bool AInFrame);
  void CheckMouse();
  void ObjectMouseDown(TMouseButton Button, int X, int Y);
  void ObjectMouseUp(TMouseButton Button, int X, int Y);
  void ObjectMouseMove(int X, int Y);
  void ObjectDblClick();
  void UpdateObjectCursor();
  void UpdateObjectHints();
  void SkinMenuClose();
  bool IsObjectInRollUpState(const TspActiveSkinObject& o) const;
  void ChangeSkinData();
  bool InChangeSkinData() const { return FInChangeSkinData; }

  // --- State of the window, read through the core
  bool Skinned() const;  // skin data present and loaded
  bool FormActive() const;
  bool IsMaximized() const;
  bool IsMinimized() const;
  bool RollUpState() const { return FRollUpState; }
  void SetRollUpState(bool value);
  bool IsResizableSkin() const;
  bool IsModernSkin() const;

  // --- Geometry (window coordinates for the current size; client = window in client mode)
  int FFormWidth = 0, FFormHeight = 0;
  TPoint NewLTPoint, NewRTPoint, NewLBPoint, NewRBPoint;
  TRect NewClRect, NewCaptionRect, NewButtonsRect;
  int NewButtonsOffset = 0;
  bool NewButtonsInLeft = false, ButtonsInLeft = false;
  TRect NewMaskRectArea;
  TPoint NewHitTestLTPoint, NewHitTestRTPoint, NewHitTestLBPoint, NewHitTestRBPoint;
  TRect NewDefCaptionRect, NewMainMenuRect, NewIconRect, FSizeGripArea;
  TBitmap RMTop, RMBottom, RMLeft, RMRight;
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

  // --- Raised by the objects
  void DoMouseDown(const TspActiveSkinObject& o, int x, int y, TMouseButton b);
  void DoMouseUp(const TspActiveSkinObject& o, int x, int y, TMouseButton b);
  void DoMouseMove(const TspActiveSkinObject& o, int x, int y);
  void DoMouseEnter(const TspActiveSkinObject& o);
  void DoMouseLeave(const TspActiveSkinObject& o);
  void DoPaint(const TspActiveSkinObject& o, TCanvas& c);
  void DoSwitch(const TspActiveSkinObject& o, TSwitchState s);
  void DoTrackBar(const TspActiveSkinObject& o, int value);
  void DoRegulator(const TspActiveSkinObject& o, int value);
  void StartMorphTimer();
  void StartAnimationTimer();
  void StartMouseTimer();
  void StopTimers();
  // A token that turns false when the objects are freed (a skin change, the form's end).
  TspAliveToken ObjectsToken() const { return FObjectsAlive; }
  // The screen rectangle of a rectangle in object coordinates.
  TRect ObjectScreenRect(const TRect& r) const;
  IspGlowLayer* GlowFor(bool menuObject) const { return menuObject ? MenuGlowLayer : GlowLayer; }
  // Opens a menu for an object; false when the objects are gone afterwards.
  bool PopupObjectMenu(TspActiveSkinObject* owner, TMenuItem* items, const TRect& screenRect,
                       bool popupUp);
  // Window commands of the caption buttons; false when the objects are gone afterwards.
  bool ExecuteCommand(TStdCommand command);
  bool FClientDragging = false;
  TPoint FDragAnchor;  // screen point the drag of a client-mode form last followed

  static constexpr platform::UINT_PTR kMorphTimer = 0x5E71, kMouseTimer = 0x5E72,
                                      kAnimationTimer = 0x5E73;

 protected:
  void Notification(TComponent* component, platform::TOperation operation) override;

 private:
  LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  bool HandleHitTest(LPARAM lParam, LRESULT& result);
  void HandleMouse(UINT msg, WPARAM wParam, LPARAM lParam);
  void HandleNCCalcSize(WPARAM wParam, LPARAM lParam);
  void HandleTimer(platform::UINT_PTR id);
  void MorphTimerTick();
  void AnimationTimerTick();
  void CreateObjects();
  void CheckObjects();
  void BeforeChangeSkinData();
  void TakeWindowSize();
  void ApplyRegion(std::optional<TRegion> region);
  bool NearBorder(TPoint P) const;
  int HitObject(TPoint P) const;
  bool HasBorder() const;
  bool SizeableBorder() const;
  bool ToolBorder() const;  // the live object at a point, -1 for none
  int BorderCode(TPoint P) const;  // 0 when none of the sizing zones
  TspAliveToken AliveToken() const { return FAlive; }

  TForm* FForm = nullptr;
  HWND FHandle = nullptr;
  TspSkinData* FSD = nullptr;
  bool FSupportNCArea = true;
  bool FSizeable = true;
  bool FRollUpState = false;
  bool FInChangeSkinData = false;
  bool FStopPainting = false;
  bool FWindowGone = false;
  bool FMorphTimerOn = false, FMouseTimerOn = false, FAnimationTimerOn = false;
  std::vector<std::unique_ptr<TspActiveSkinObject>> FObjects;
  std::optional<TRegion> FRgn;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  std::shared_ptr<bool> FObjectsAlive = std::make_shared<bool>(true);
};

}  // namespace velvora::engine
