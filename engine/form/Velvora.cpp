/*
 * The skinned form component: it subclasses the owning form's window, builds the skin's active
 * objects in FObjects, and routes that window's pointer, timer, hit-test and frame messages to
 * them through FTracker. The same objects serve two modes: FSupportNCArea, where they live in the
 * non-client frame in window coordinates, and client mode, where the skin's picture is the client
 * face in client coordinates. Rolling up, skin changes, menus and window-state commands rebuild or
 * reposition the objects. Any call that can run the program's or an object's code is followed by
 * checks of three watches: FLife (the component), FWindowLife (the window) and FTracker.Watch()
 * (the current object list).
 */
#include "engine/form/Velvora.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "engine/form/VelvoraLinks.h"
#include "engine/form/VelvoraLayeredBorder.h"
#include "engine/form/VelvoraMainMenu.h"

#include "engine/skindata/ResourceStrings.h"
#include "platform/base/Exception.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MenuItem.h"
#include "platform/vcl/PopupMenu.h"
#include "platform/vcl/Screen.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {
// The subclass is installed and removed under this id; the constructor and the destructor must use
// the same value.
constexpr UINT_PTR kSubclassId = 0x5E70;

// The caption object o is (o says so).
TspSkinCaptionObject* AsCaption(TspActiveSkinObject* o) {
  return o && o->IsCaption() ? static_cast<TspSkinCaptionObject*>(o) : nullptr;
}
}  // namespace

// ---------------------------------------------------------------- object table

namespace {
using TObjectMaker = std::unique_ptr<TspActiveSkinObject> (*)(TspVelvora*, TspDataSkinObject*);

// The record is cast down without a check, so each type word in the table must be paired with the
// record class built for that word.
template <class Object, class Record>
std::unique_ptr<TspActiveSkinObject> Make(TspVelvora* parent, TspDataSkinObject* d) {
  return std::make_unique<Object>(parent, static_cast<Record*>(d));
}

// The active object for each record type, by the record's type word. Records of menus, menu-bar
// buttons and caption tabs have no object on the form (the menus and bars draw them), nor does
// a type word missing here.
const std::map<std::string_view, TObjectMaker>& ObjectTable() {
  // The table is a function-local static built on the first call; its string_view keys point at
  // literals, which live for the whole program.
  static const std::map<std::string_view, TObjectMaker> table = {
      {"button", Make<TspSkinButtonObject, TspDataSkinButton>},
      {"stdbutton", Make<TspSkinStdButtonObject, TspDataSkinStdButton>},
      {"captionmenubutton", Make<TspSkinCaptionMenuButton, TspDataSkinCaptionMenuButton>},
      {"caption", Make<TspSkinCaptionObject, TspDataSkinCaption>},
      {"userobject", Make<TspUserObject, TspDataSkinObject>},
      {"switch", Make<TspSkinSwitchObject, TspDataSkinObject>},
      {"trackbar", Make<TspSkinTrackBarObject, TspDataSkinTrackBar>},
      {"gauge", Make<TspSkinGaugeObject, TspDataSkinGauge>},
      {"label", Make<TspSkinLabelObject, TspDataSkinLabel>},
      {"bitlabel", Make<TspSkinBitLabelObject, TspDataSkinBitLabel>},
      {"animate", Make<TspSkinAnimateObject, TspDataSkinAnimate>},
      {"frameregulator", Make<TspSkinFrameRegulatorObject, TspDataSkinFrameRegulatorObject>},
      {"framegauge", Make<TspSkinFrameGaugeObject, TspDataSkinFrameGaugeObject>},
  };
  return table;
}

// A type word that is missing from the table yields null, and CreateObjects skips that record.
std::unique_ptr<TspActiveSkinObject> MakeActiveObject(TspVelvora* parent, TspDataSkinObject* d) {
  const auto& table = ObjectTable();
  const auto it = table.find(d->TypeWord());
  return it == table.end() ? nullptr : it->second(parent, d);
}
}  // namespace

// ---------------------------------------------------------------- life

TspVelvora::TspVelvora(TComponent* AOwner) : TComponent(AOwner) {
  // Only a form can own the component; any other owner makes the constructor throw before the
  // window is subclassed.
  FForm = dynamic_cast<TForm*>(AOwner);
  if (!FForm) throw Exception("The skinned form component must be owned by a form");
  FHandle = FForm->Handle();
  FFormIsMDIChild = FForm->FormStyle() == fsMDIChild;
  // The subclass and the shortcut handler both hold this watch. Once the destructor kills FLife,
  // messages go straight to the default procedure and shortcuts are ignored, even if a message
  // arrives before the subclass is removed.
  auto alive = FLife.Watch();
  SetWindowSubclass(
      FHandle,
      [this, alive](HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (!alive) return DefSubclassProc(h, m, w, l);
        return WindowProc(h, m, w, l);
      },
      kSubclassId);
  CreateLinks();
  // The border layer shares this tracker, so pointer routing from the border's windows and from
  // the form's window uses the same hot, captured and watch state.
  FBorderLayer = std::make_unique<TspFormLayerBorder>(this, FTracker);
  FSD.OnOptionChange([this](TspSkinChange option) { SkinOptionChanged(option); });
  FForm->OnShortCut = [this, alive](TMessage& m, bool& handled) {
    if (alive) FormShortCut(m, handled);
  };
}

// The program's own OnShortCut handler sees the key first. The main-menu bar gets the key only
// when the handler left it unhandled and the component survived the handler.
void TspVelvora::FormShortCut(TMessage& message, bool& handled) {
  auto alive = FLife.Watch();
  if (OnShortCut) OnShortCut(message, handled);
  if (handled || !alive) return;
  handled = FMainMenuBar.ShortCut(message);
}

TspVelvora::~TspVelvora() {
  // Killing FLife first makes every callback that runs during the teardown return early. The
  // tracker's watches end before the objects are freed, and the subclass comes off last.
  FLife.Kill();
  FBorderLayer.reset();
  DestroyLinks();
  StopTimers();
  FTracker.End();
  FObjects.clear();
  RemoveWindowSubclass(FHandle, kSubclassId);
}

void TspVelvora::SkinDataGone() {
  // The objects and the border borrow the skin's records and pictures: they go with it.
  StopTimers();
  ClearObjects();
  if (FBorderLayer) FBorderLayer->Refresh();
}

void TspVelvora::SkinOptionChanged(TspSkinChange option) {
  // After the window is destroyed, option changes are ignored.
  if (!FWindowLife.Alive()) return;
  switch (option) {
    case TspSkinChange::scSkinnableForm:
      // The skin now draws the frame, or leaves it to the window system: everything follows.
      if (!FFormIsMDIChild) ChangeSkinData();
      break;
    case TspSkinChange::scLayeredBorders: LayeredBordersChanged(); break;
    case TspSkinChange::scAeroBlur:
      if (FBorderLayer) FBorderLayer->Refresh();
      break;
    default: break;
  }
}

void TspVelvora::SetSkinData(TspSkinData* value) {
  if (value == FSD) return;
  FSD = value;
  // At design time only the field changes; the skin is applied outside design.
  if (!IsDesigning()) ChangeSkinData();
}

void TspVelvora::SetSupportNCArea(bool value) {
  if (value == FSupportNCArea) return;
  FSupportNCArea = value;
  // Unlike SetSkinData, this setter also waits out loading before it rebuilds.
  if (!IsDesigning() && !IsLoading()) ChangeSkinData();
}

// ---------------------------------------------------------------- options

void TspVelvora::CaptionOptionChanged() {
  if (IsLoading() || !FWindowLife.Alive()) return;
  // In the frame mode only the caption buttons are checked again; the client mode lays out the
  // caption objects and repaints the whole client area.
  if (FSupportNCArea) {
    CheckCaptionButtons();
    return;
  }
  // Client mode: the skin's caption objects are the whole caption.
  if (!Skinned() || FObjects.empty()) return;
  ArrangeObjects();
  InvalidateRect(FHandle, nullptr, true);
}

void TspVelvora::ApplySizeLimits() {
  // A maximized, minimized or rolled-up window takes the limits when it comes back.
  if (IsLoading() || !FWindowLife.Alive() || IsMaximized() || IsMinimized() || FRollUpState)
    return;
  // The same condition as the form's answer to WM_GETMINMAXINFO.
  if (!SkinnableFrame() || !(FSupportNCArea || FSD)) return;
  TRect r;
  if (!GetWindowRect(FHandle, r)) return;
  // The minimum wins where the limits cross.
  const int w = std::max(GetMinWidth(), std::min(r.Width(), GetMaxWidth()));
  const int h = std::max(GetMinHeight(), std::min(r.Height(), GetMaxHeight()));
  // A window that already lies within the limits gets no SetWindowPos.
  if (w == r.Width() && h == r.Height()) return;
  SetWindowPos(FHandle, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TspVelvora::SetShowIcon(bool value) { SetCaptionOption(FShowIcon, value); }
void TspVelvora::SetMenuButtonVisible(bool value) { SetCaptionOption(FMenuButtonVisible, value); }
void TspVelvora::SetMenuButtonWidth(int value) { SetCaptionOption(FMenuButtonWidth, value); }
void TspVelvora::SetMenuButtonCaption(const std::string& value) {
  SetCaptionOption(FMenuButtonCaption, value);
}
void TspVelvora::SetMenuButtonImageIndex(int value) {
  SetCaptionOption(FMenuButtonImageIndex, value);
}
void TspVelvora::SetMenuButtonMargin(int value) { SetCaptionOption(FMenuButtonMargin, value); }
void TspVelvora::SetMenuButtonSpacing(int value) { SetCaptionOption(FMenuButtonSpacing, value); }
void TspVelvora::SetBorderIconRollUp(bool value) { SetCaptionOption(FBorderIconRollUp, value); }
void TspVelvora::SetBorderIconMinimizeToTray(bool value) {
  SetCaptionOption(FBorderIconMinimizeToTray, value);
}
void TspVelvora::SetHideCaptionButtons(bool value) { SetCaptionOption(FHideCaptionButtons, value); }
void TspVelvora::SetHideCloseButton(bool value) { SetCaptionOption(FHideCloseButton, value); }
void TspVelvora::SetDisableSystemMenu(bool value) { SetCaptionOption(FDisableSystemMenu, value); }

void TspVelvora::SetMinWidth(int value) { SetSizeLimit(FMinWidth, value); }
void TspVelvora::SetMinHeight(int value) { SetSizeLimit(FMinHeight, value); }
void TspVelvora::SetMaxWidth(int value) { SetSizeLimit(FMaxWidth, value); }
void TspVelvora::SetMaxHeight(int value) { SetSizeLimit(FMaxHeight, value); }
void TspVelvora::SetMinClientWidth(int value) { SetSizeLimit(FMinClientWidth, value); }
void TspVelvora::SetMinClientHeight(int value) { SetSizeLimit(FMinClientHeight, value); }
void TspVelvora::SetMaxClientWidth(int value) { SetSizeLimit(FMaxClientWidth, value); }
void TspVelvora::SetMaxClientHeight(int value) { SetSizeLimit(FMaxClientHeight, value); }

void TspVelvora::SetAlphaBlend(bool value) {
  if (value == FAlphaBlend) return;
  FAlphaBlend = value;
  if (!IsLoading()) FFrame.ApplyOpacity();
}

void TspVelvora::SetAlphaBlendValue(int value) {
  if (value == FAlphaBlendValue) return;
  FAlphaBlendValue = value;
  if (!IsLoading()) FFrame.ApplyOpacity();
}

// Turning the hints off hides a hint that is showing now; turning them on waits for the next
// hover.
void TspVelvora::SetShowObjectHint(bool value) {
  if (value == FShowObjectHint) return;
  FShowObjectHint = value;
  if (!value && FSkinHint) FSkinHint->HideObjectHint();
}

// The old hint object is told to hide, but only when hints were being shown, before the new one
// replaces it.
void TspVelvora::SetSkinHint(IspObjectHint* value) {
  if (value == FSkinHint) return;
  if (FSkinHint && FShowObjectHint) FSkinHint->HideObjectHint();
  FSkinHint = value;
}

void TspVelvora::SetStatusBar(TspSkinStatusBar* value) {
  FStatusBar = value;
  // A null status bar is accepted. The grip shows in every state except maximized.
  if (value) value->SetShowGrip(WindowState() != wsMaximized);
}

// The glow of the layer being replaced is hidden so that it does not stay on screen.
void TspVelvora::SetGlowLayer(IspGlowLayer* value) {
  if (value == FGlowLayer) return;
  if (FGlowLayer) FGlowLayer->HideGlow();
  FGlowLayer = value;
}

void TspVelvora::SetMenuGlowLayer(IspGlowLayer* value) {
  if (value == FMenuGlowLayer) return;
  if (FMenuGlowLayer) FMenuGlowLayer->HideGlow();
  FMenuGlowLayer = value;
}

// Turning the default hints on refreshes them now; turning them off leaves the texts the objects
// already have.
void TspVelvora::SetUseDefaultObjectHint(bool value) {
  if (value == FUseDefaultObjectHint) return;
  FUseDefaultObjectHint = value;
  if (value && !IsLoading()) UpdateObjectHints();
}

void TspVelvora::SetUseSkinCursors(bool value) {
  if (value == FUseSkinCursors) return;
  FUseSkinCursors = value;
  if (value && !IsLoading() && FWindowLife.Alive()) UpdateObjectCursor();
}

void TspVelvora::MoveFullBorderFrame() {
  // This applies only to a skin whose layered frame is a full border, and only in the frame mode.
  if (!FSupportNCArea || !Skinned() || !FSD->Content().LayerFrame.FullBorder) return;
  auto alive = FLife.Watch();
  // Forget, not Reset: the objects stay and only the frame moves, so the indices are dropped while
  // the watches stay alive.
  FTracker.Forget();
  // SWP_FRAMECHANGED makes the window system ask for the frame again through WM_NCCALCSIZE, which
  // can run this component's code, hence the check after it.
  SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!alive || !FWindowLife.Alive()) return;
  TakeWindowSize();
  UpdateFormSkin(true);
}

void TspVelvora::LayeredBordersChanged() {
  auto alive = FLife.Watch();
  // The frame moves first, so the border refreshes against the form's new frame.
  MoveFullBorderFrame();
  if (alive && FWindowLife.Alive() && FBorderLayer) FBorderLayer->Refresh();
}

void TspVelvora::SetAlwaysDisableLayeredFrames(bool value) {
  if (value == FAlwaysDisableLayeredFrames) return;
  FAlwaysDisableLayeredFrames = value;
  if (!IsLoading() && FWindowLife.Alive()) LayeredBordersChanged();
}

// ---------------------------------------------------------------- state

bool TspVelvora::Skinned() const { return FSD && !FSD->Empty(); }
bool TspVelvora::FormActive() const {
  if (!FWindowLife.Alive()) return false;
  // A full layered border rebuilds its picture while the activation changes, before the core
  // has switched its active window: the border has the new state.
  if (FBorderLayer && FBorderLayer->Visible() && FBorderLayer->FullBorder()) return FBorderLayer->Active();
  return GetActiveWindow() == FHandle;
}
bool TspVelvora::IsMaximized() const { return FWindowLife.Alive() && IsZoomed(FHandle); }
bool TspVelvora::IsMinimized() const {
  return FWindowLife.Alive() && (FFrame.Parked() || IsIconic(FHandle));
}

// A skin can be resized when its two stretch points differ on both axes. For example, LT (10,10)
// and RB (10,50) share X, so the skin has a fixed size.
bool TspVelvora::IsResizableSkin() const {
  return Skinned() && FSD->Content().LTPoint.X != FSD->Content().RBPoint.X && FSD->Content().LTPoint.Y != FSD->Content().RBPoint.Y;
}

bool TspVelvora::IsModernSkin() const { return Skinned() && FSD->Content().ClRect.Left == 1; }

void TspVelvora::SetRollUpState(bool value) {
  if (value == FRollUpState) return;
  if (FSupportNCArea) {
    SetNCRollUp(value);
    return;
  }
  // Client mode: the face becomes the skin's roll-up strip, when it has one. Unrolling is
  // always possible (a form must never stay stuck on its strip).
  if (!Skinned() || !FWindowLife.Alive()) return;
  // Rolling up is refused without a strip picture, without the roll-up border icon, or while
  // minimized. Unrolling passes this test in every case.
  if (value && (FSD->Content().RollUpPicture.Empty() || !FBorderIconRollUp || IsMinimized())) return;
  auto alive = FLife.Watch();
  // The hot object hears that the pointer left before its face changes; that can run object code,
  // hence the check after it.
  UpdateActiveObject(-1, -1, false);
  if (!alive) return;
  // The pointer counts as nowhere while the face changes under it; the timers start again
  // afterwards.
  KillTimer(FHandle, kMouseTimer);
  KillTimer(FHandle, kMorphTimer);
  FMouseTimerOn = FMorphTimerOn = false;
  FMouseIn = false;
  if (value) {
    // In the client mode the height kept for unrolling is the client height; SetNCRollUp keeps the
    // window height instead.
    FOldHeight = FForm->ClientHeight();
    FRollUpState = true;
    // The controls of the full face go away with it and come back on unrolling.
    FRolledUpControls.clear();
    // The controls are collected before any is hidden, so hiding them, which can run the program's
    // code, does not change the list being walked.
    for (TControl* c : FForm->ControlList()) {
      if (!c->Visible()) continue;
      // Each control is held through a component reference; the check when hiding and showing
      // skips one that no longer resolves.
      auto ref = std::make_unique<TComponentRef<TControl>>();
      *ref = c;
      FRolledUpControls.push_back(std::move(ref));
    }
    for (const auto& c : FRolledUpControls) {
      if (*c) (*c)->SetVisible(false);
      if (!alive) return;
    }
    ApplyClientRollUpGeometry();
  } else {
    ClientUnroll();
  }
  if (!alive || !FWindowLife.Alive()) return;
  InvalidateRect(FHandle, nullptr, true);
  StartMouseTimer();
  // The program hears of the change only after the new face is laid out, repainted and the mouse
  // timer has started again.
  if (OnChangeRollUpState) OnChangeRollUpState(this);
}

void TspVelvora::SetNCRollUp(bool value) {
  if (value == FRollUpState || !FWindowLife.Alive()) return;
  // Rolling up or down needs the roll-up border icon, and a minimized window is left alone.
  if (!FBorderIconRollUp || WindowState() == wsMinimized) return;
  const bool maximized = IsZoomed(FHandle);
  // A maximized window that is rolled up, but not through the maximized roll-up, keeps its state.
  if (maximized && FRollUpState && !FFrame.MaxRollUp()) return;
  auto alive = FLife.Watch();
  if (maximized) FFrame.SetMaxRollUp(value);
  UpdateActiveObject(-1, -1, false);
  if (!alive) return;
  TRect w;
  GetWindowRect(FHandle, w);
  int height;
  if (value) {
    FOldHeight = w.Height();
    FRollUpState = true;
    // The rolled-up window takes the form's minimum height.
    height = GetMinHeight();
  } else {
    FRollUpState = false;
    // Without a saved height, the window keeps its current height.
    height = FOldHeight > 0 ? FOldHeight : w.Height();
    // The published client height wins over the height before rolling up.
    if (FClientHeight > 0) {
      TRect client;
      GetClientRect(FHandle, client);
      // The frame's height is kept and the client part set. For example, a window of 400 with a
      // client of 350 has a frame of 50; with FClientHeight 500 the window becomes 550.
      height = w.Height() - client.Height() + FClientHeight;
    }
  }
  SetWindowPos(FHandle, nullptr, 0, 0, w.Width(), height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!alive || !FWindowLife.Alive()) return;
  // The same height (a skin whose frame is the whole picture) still changes the layout.
  TakeWindowSize();
  if (Skinned()) UpdateFormSkin(true);
  // RDW_FRAME repaints the skinned frame too, since in this mode the caption lives there.
  RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
  if (OnChangeRollUpState) OnChangeRollUpState(this);
}

bool TspVelvora::RollUpStretches() const {
  // A strip whose left point lies left of its right point has a stretchable middle between them.
  return Skinned() && FSD->Content().RollUpLeftPoint.X < FSD->Content().RollUpRightPoint.X;
}

void TspVelvora::ApplyClientRollUpGeometry() {
  const TBitmap& r = FSD->Content().RollUpPicture;
  // A strip with fixed ends keeps the form's width; any other strip sets it.
  const int width = RollUpStretches() ? FForm->ClientWidth() : r.Width();
  // Setting the client size can run the form's own handlers, hence the window check after it.
  FForm->SetClientSize(width, r.Height());
  if (!FWindowLife.Alive()) return;
  TakeWindowSize();
  ArrangeObjects();
  SetFormRegion(false);
}

void TspVelvora::ClientUnroll() {
  auto alive = FLife.Watch();
  FRollUpState = false;
  // The hot object is dropped without hearing of it, since the strip face it belonged to is gone.
  FTracker.DropHot();
  for (const auto& c : FRolledUpControls) {
    if (*c) (*c)->SetVisible(true);
    if (!alive) return;
  }
  FRolledUpControls.clear();
  if (!Skinned()) return;
  // Only a resizable skin gets its old client height back; FitClientToSkin sizes a fixed skin to
  // its picture.
  if (IsResizableSkin() && FOldHeight > 0) FForm->SetClientSize(FForm->ClientWidth(), FOldHeight);
  FitClientToSkin();
  if (!alive || !FWindowLife.Alive()) return;
  TakeWindowSize();
  CalcSkinRects();
  ArrangeObjects();
  // The shape follows the full face; a resizable skin passes true here.
  SetFormRegion(IsResizableSkin());
}

TRect TspVelvora::RollUpObjectRect(const TRect& R) const {
  if (!RollUpStretches()) return R;
  // Objects right of the stretch move by the width difference, and one that spans the stretch
  // grows by it. For example, with FormWidth 500, a strip of width 300 (dW 200), left 50 and right
  // 250, a rect starting at 260 shifts by 200, and one from 40 to 260 gets its right edge at 460.
  const int dW = FLayout.FormWidth - FSD->Content().RollUpPicture.Width();
  const int left = FSD->Content().RollUpLeftPoint.X, right = FSD->Content().RollUpRightPoint.X;
  if (R.Left >= right) return {R.Left + dW, R.Top, R.Right + dW, R.Bottom};
  if (R.Left <= left && R.Right >= right) return {R.Left, R.Top, R.Right + dW, R.Bottom};
  return R;
}

void TspVelvora::ApplyFormActive(bool AUpdate) { PushActiveState(FormActive(), AUpdate); }

void TspVelvora::PushActiveState(bool active, bool AUpdate) {
  if (!FWindowLife.Alive()) return;
  // The change is measured against the last state pushed, before the loop, so the activate events
  // below fire once per real change.
  const bool changed = FOldActive != (active ? 1 : 0);
  auto alive = FLife.Watch();
  auto objects = FTracker.Watch();
  for (size_t i = 0; i < FObjects.size(); ++i) {
    TspSkinCaptionObject* c = AsCaption(FObjects[i].get());
    if (!c) continue;
    // A caption of the other roll-up state is not drawn; it only takes the morph end point, so it
    // is ready when it shows again.
    if (!IsObjectInRollUpState(*c)) {
      if (c->EnableMorphing()) c->SetMorphKf(active ? 1 : 0);
      continue;
    }
    c->SetFormActive(active, changed);
    // In the frame mode a caption with no active picture is not redrawn.
    if (AUpdate && !(FSupportNCArea && c->ActiveSkinRect().IsEmpty())) {
      DrawSkinObject(c);
      // Drawing can rebuild the objects; the loop stops rather than index the new list.
      if (!objects) break;
    }
  }
  if (!alive || !changed) return;
  FOldActive = active ? 1 : 0;
  // OnActivate or OnDeActivate fires, whichever matches the new state, and only when it is set.
  if (active ? OnActivate : OnDeActivate) (active ? OnActivate : OnDeActivate)(this);
}

bool TspVelvora::IsObjectInRollUpState(const TspActiveSkinObject& o) const {
  // In the frame mode an object flagged for roll-up never counts, whatever the state; in the
  // client mode an object counts when its flag matches the form's current state.
  if (FSupportNCArea) return !o.RollUp();
  return o.RollUp() == FRollUpState;
}

// ---------------------------------------------------------------- objects

TspActiveSkinObject* TspVelvora::Object(int index) const {
  // Indices out of range, including -1, give null; the tracker depends on this after a rebuild.
  if (index < 0 || index >= static_cast<int>(FObjects.size())) return nullptr;
  return FObjects[static_cast<size_t>(index)].get();
}

void TspVelvora::ClearObjects() {
  // The tracker is reset before the list is freed, so no index or watch can reach the freed
  // objects.
  FTracker.Reset();
  FObjects.clear();
}

void TspVelvora::CreateObjects() {
  ClearObjects();
  // Without a skin the list stays empty. Records whose type word has no object are skipped, so
  // object indices need not match record indices.
  if (!Skinned()) return;
  for (const auto& rec : FSD->Content().ObjectList)
    if (auto o = MakeActiveObject(this, rec.get())) FObjects.push_back(std::move(o));
  // The items of the form's main menu come last, in menu order.
  FMainMenuBar.CreateItems();
}

// Without a skin the plain frame gets these command buttons, one for each standard command except
// cmDefault.
void TspVelvora::CreateDefaultObjects() {
  ClearObjects();
  const struct {
    const char* name;
    TStdCommand command;
  } buttons[] = {{"closebutton", TStdCommand::cmClose},   {"maxbutton", TStdCommand::cmMaximize},
                 {"minbutton", TStdCommand::cmMinimize},  {"rollupbutton", TStdCommand::cmRollUp},
                 {"sysmenubutton", TStdCommand::cmSysMenu},
                 {"traybutton", TStdCommand::cmMinimizeToTray}};
  for (const auto& b : buttons) {
    FObjects.push_back(std::make_unique<TspSkinStdButtonObject>(this, b.name, b.command));
  }
}

void TspVelvora::CheckObjects() {
  // Only the frame mode sets visibility here; both modes refresh the hints.
  if (FSupportNCArea) {
    const TBorderIcons icons = FForm->BorderIcons();
    // Whether the caption button of a command shows; the program decides for its own ones.
    auto shown = [&](TStdCommand c) {
      switch (c) {
        case TStdCommand::cmClose: return !FHideCloseButton;
        case TStdCommand::cmMaximize: return (icons & biMaximize) != 0;
        case TStdCommand::cmMinimize: return (icons & biMinimize) != 0;
        case TStdCommand::cmSysMenu: return (icons & biSystemMenu) != 0 && !FDisableSystemMenu;
        case TStdCommand::cmRollUp: return FBorderIconRollUp;
        case TStdCommand::cmMinimizeToTray: return FBorderIconMinimizeToTray;
        case TStdCommand::cmDefault: return true;
      }
      // This line is reached for a value outside the listed enumerators.
      return true;
    };
    auto objects = FTracker.Watch();
    for (size_t i = 0; i < FObjects.size(); ++i) {
      TspActiveSkinObject* o = FObjects[i].get();
      const std::optional<TStdCommand> command = o->WindowCommand();
      if (!command) continue;
      if (*command != TStdCommand::cmDefault) {
        // FHideCaptionButtons hides every command button at once, whatever its own setting.
        o->SetVisible(!FHideCaptionButtons && shown(*command));
      } else if (o->IsStdButton() && OnActivateCustomObject) {
        // A custom caption button shows when the program says so.
        bool visible = false;
        OnActivateCustomObject(o->IDName(), visible);
        // The program's handler can rebuild the objects. The method stops there, without touching
        // the object or refreshing the hints.
        if (!objects) return;
        o->SetVisible(visible);
      }
    }
  }
  UpdateObjectHints();
}

void TspVelvora::CheckCaptionButtons() {
  // Without a window, outside the frame mode, or with no objects, there is nothing to check.
  if (!FWindowLife.Alive() || !FSupportNCArea || FObjects.empty()) return;
  CheckObjects();
  UpdateActiveObject(-1, -1, false);
  if (Skinned()) {
    CalcSkinRects();
    ArrangeObjects();
  } else {
    CalcDefRects();
  }
  // A full layered border repaints through UpDateFormNC; any other frame is invalidated.
  if (FullLayeredBorder())
    UpDateFormNC();
  else
    RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

void TspVelvora::UpdateObjectHints() {
  if (!FUseDefaultObjectHint) return;
  const TspResourceStrData* rs = FSD ? FSD->ResourceStrData() : nullptr;
  // The program's table decides, also when it leaves a text empty; English without one.
  auto text = [&](const char* key, const char* fallback) {
    return rs ? rs->GetResStr(key) : std::string(fallback);
  };
  auto hintOf = [&](TStdCommand c) -> std::string {
    switch (c) {
      case TStdCommand::cmClose: return text("CLOSEBUTTON_HINT", "Close");
      case TStdCommand::cmMaximize: return text("MAXBUTTON_HINT", "Maximize");
      case TStdCommand::cmMinimize: return text("MINBUTTON_HINT", "Minimize");
      case TStdCommand::cmSysMenu: return text("MENUBUTTON_HINT", "System menu");
      case TStdCommand::cmRollUp: return text("ROLLUPBUTTON_HINT", "Roll Up");
      case TStdCommand::cmMinimizeToTray: return text("TRAYBUTTON_HINT", "Minimize to Tray");
      case TStdCommand::cmDefault: return {};
    }
    return {};
  };
  for (const auto& o : FObjects)
    if (const std::optional<TStdCommand> command = o->WindowCommand())
      o->SetCommandHints(hintOf(*command), text("RESTORE_HINT", "Restore"));
}

// ---------------------------------------------------------------- skin change

void TspVelvora::BeforeChangeSkinData() {
  auto alive = FLife.Watch();
  // The border is hidden first, while the old skin still backs it.
  if (FBorderLayer) FBorderLayer->Hide();
  // Leaving the main menu can close menus and run program code; the checks after this call and
  // after the next one guard against the component going meanwhile.
  ExitMainMenu();
  if (!alive) return;
  DropHotObject();
  if (!alive) return;
  // WM_ERASEBKGND stops painting until RebuildForSkin clears this flag.
  FStopPainting = true;
  StopTimers();
  // The objects are dropped while the old skin's records and pictures still exist.
  ClearObjects();
  FMouseIn = false;
  if (FGlowLayer) FGlowLayer->HideGlow();
  if (FMenuGlowLayer) FMenuGlowLayer->HideGlow();
}

void TspVelvora::ChangeSkinData() {
  auto alive = FLife.Watch();
  RebuildForSkin();
  // The border follows once the form has its new frame (and the program's handler has run).
  if (alive && FWindowLife.Alive() && FBorderLayer) FBorderLayer->Refresh();
}

void TspVelvora::RebuildForSkin() {
  // L refers to FLayout itself, so each TakeWindowSize call updates what L reads below.
  const TspFormLayout& L = FLayout;
  if (!FWindowLife.Alive()) return;
  auto alive = FLife.Watch();
  // The indices are forgotten without ending the watches; CreateObjects or ClearObjects below ends
  // them.
  FTracker.Forget();
  FStopPainting = false;
  if (FGlowLayer) FGlowLayer->HideGlow();
  if (FMenuGlowLayer) FMenuGlowLayer->HideGlow();
  if (FSupportNCArea) {
    const bool skinnable = Skinned() && FSD->SkinnableForm();
    if (skinnable) {
      CreateObjects();
      CheckObjects();
    } else {
      ClearObjects();
      // The plain frame draws caption buttons of its own; a skin that leaves the frame to the
      // window system has none.
      if (!Skinned() && SkinnableFrame()) {
        CreateDefaultObjects();
        CheckObjects();
      }
      TakeWindowSize();
      // A frame the window system draws gets no window region.
      ApplyRegion(std::nullopt);
    }
    // The flag stays set across the frame change and the program's OnChangeSkinData, so the value
    // setters above use their simple forms meanwhile.
    FInChangeSkinData = true;
    // The frame comes from the skin now: the core asks for the client rectangle again.
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    TakeWindowSize();
    // A rolled-up form keeps to the new frame's height, a parked one to its caption size.
    const int w = FFrame.Parked() ? GetMinWidth() : std::max(L.FormWidth, GetMinWidth());
    const int h =
        FRollUpState || FFrame.Parked() ? GetMinHeight() : std::max(L.FormHeight, GetMinHeight());
    // When both sizes already fit, no second SetWindowPos is made.
    if (w != L.FormWidth || h != L.FormHeight)
      SetWindowPos(FHandle, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    TakeWindowSize();
    if (Skinned()) UpdateFormSkin(true);
    RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE | RDW_ALLCHILDREN);
    StartMouseTimer();
    if (OnChangeSkinData) OnChangeSkinData(this);
    if (!alive) return;
    FInChangeSkinData = false;
    // The published client size applies after the program's handler, except when rolled up, parked
    // or maximized, since each of those owns the size.
    if ((FClientWidth > 0 || FClientHeight > 0) && !FRollUpState && !FFrame.Parked() &&
        !IsMaximized()) {
      FForm->SetClientSize(FClientWidth > 0 ? FClientWidth : FForm->ClientWidth(),
                           FClientHeight > 0 ? FClientHeight : FForm->ClientHeight());
    }
    return;
  }
  // The client mode without a skin drops the objects and the region and repaints.
  if (!Skinned()) {
    ClearObjects();
    TakeWindowSize();
    ApplyRegion(std::nullopt);
    InvalidateRect(FHandle, nullptr, true);
    return;
  }
  // The new skin has no strip to stay rolled up on, so the form unrolls first.
  if (FRollUpState && FSD->Content().RollUpPicture.Empty()) {
    ClientUnroll();
    if (!alive) return;
  }
  if (!FRollUpState) FitClientToSkin();
  CreateObjects();
  CheckObjects();
  // Staying rolled up: the new skin's strip gives the size and the shape.
  if (FRollUpState) ApplyClientRollUpGeometry();
  TakeWindowSize();
  FInChangeSkinData = true;
  if (OnChangeSkinData) OnChangeSkinData(this);
  if (!alive) return;
  TakeWindowSize();
  // A fixed skin is rebuilt only when its picture matches the client exactly; a resizable one is
  // always rebuilt, and it passes true.
  if (!FRollUpState && (IsResizableSkin() || (FSD->Content().Picture.Width() == FForm->ClientWidth() &&
                                               FSD->Content().Picture.Height() == FForm->ClientHeight())))
    UpdateFormSkin(IsResizableSkin());
  ArrangeObjects();
  FInChangeSkinData = false;
  InvalidateRect(FHandle, nullptr, true);
  StartMouseTimer();
}

void TspVelvora::TakeWindowSize() {
  TRect r;
  // When GetWindowRect fails, the old layout sizes stay.
  if (FWindowLife.Alive() && GetWindowRect(FHandle, r)) {
    FLayout.FormWidth = r.Width();
    FLayout.FormHeight = r.Height();
  }
}

// ---------------------------------------------------------------- object interface

int TspVelvora::GetIndex(const std::string& AIDName) const {
  // The first object with the name wins, so a duplicate name reaches only the first one; -1 when
  // there is none.
  for (size_t i = 0; i < FObjects.size(); ++i)
    if (FObjects[i]->IDName() == AIDName) return static_cast<int>(i);
  return -1;
}

void TspVelvora::UserObjectDraw(const std::string& AIDName) {
  if (auto* o = FindObject<TspUserObject>(AIDName)) DrawSkinObject(o);
}

void TspVelvora::AnimateStart(const std::string& AIDName) {
  if (auto* o = FindObject<TspSkinAnimateObject>(AIDName)) o->Start();
}

void TspVelvora::AnimateStop(const std::string& AIDName) {
  if (auto* o = FindObject<TspSkinAnimateObject>(AIDName)) o->Stop();
}

int TspVelvora::TrackBarGetValue(const std::string& AIDName) const {
  auto* o = FindObject<TspSkinTrackBarObject>(AIDName);
  return o ? o->Value() : 0;
}

void TspVelvora::TrackBarSetValue(const std::string& AIDName, int AValue) {
  auto* o = FindObject<TspSkinTrackBarObject>(AIDName);
  if (!o) return;
  // While a skin change is under way, the simple setter is used instead of the full one.
  FInChangeSkinData ? o->SimplySetValue(AValue) : o->SetValue(AValue);
}

void TspVelvora::GaugeSetValue(const std::string& AIDName, int AValue) {
  auto* o = FindObject<TspSkinGaugeObject>(AIDName);
  if (!o) return;
  FInChangeSkinData ? o->SimplySetValue(AValue) : o->SetValue(AValue);
}

void TspVelvora::FrameGaugeSetValue(const std::string& AIDName, int AValue) {
  auto* o = FindObject<TspSkinFrameGaugeObject>(AIDName);
  if (!o) return;
  FInChangeSkinData ? o->SimplySetValue(AValue) : o->SetValue(AValue);
}

int TspVelvora::FrameRegulatorGetValue(const std::string& AIDName) const {
  auto* o = FindObject<TspSkinFrameRegulatorObject>(AIDName);
  return o ? o->Value() : 0;
}

void TspVelvora::FrameRegulatorSetValue(const std::string& AIDName, int AValue) {
  auto* o = FindObject<TspSkinFrameRegulatorObject>(AIDName);
  if (!o) return;
  FInChangeSkinData ? o->SimplySetValue(AValue) : o->SetValue(AValue);
}

void TspVelvora::BitLabelSetText(const std::string& AIDName, const std::string& AValue) {
  if (auto* o = FindObject<TspSkinBitLabelObject>(AIDName))
    o->SetTextValue(AValue, !FInChangeSkinData);
}

void TspVelvora::LabelSetText(const std::string& AIDName, const std::string& ATextValue) {
  if (auto* o = FindObject<TspSkinLabelObject>(AIDName))
    o->SetTextValue(ATextValue, !FInChangeSkinData);
}

void TspVelvora::CaptionSetText(const std::string& AIDName, const std::string& AText) {
  auto* o = FindObject<TspSkinCaptionObject>(AIDName);
  if (!o) return;
  FInChangeSkinData ? o->SimpleSetTextValue(AText) : o->SetTextValue(AText);
}

void TspVelvora::SwitchSetState(const std::string& AIDName, TSwitchState Value) {
  auto* o = FindObject<TspSkinSwitchObject>(AIDName);
  if (!o) return;
  FInChangeSkinData ? o->SimpleSetState(Value) : o->SetState(Value);
}

TSwitchState TspVelvora::SwitchGetState(const std::string& AIDName) const {
  auto* o = FindObject<TspSkinSwitchObject>(AIDName);
  // A missing object reads as off here, and as 0 in the value getters.
  return o ? o->State() : TSwitchState::swsOff;
}

void TspVelvora::ButtonSetDown(const std::string& AIDName, bool ADown) {
  if (auto* o = FindObject<TspSkinButtonObject>(AIDName)) o->SetDown(ADown);
}

bool TspVelvora::ButtonGetDown(const std::string& AIDName) const {
  auto* o = FindObject<TspSkinButtonObject>(AIDName);
  return o && o->Down();
}

void TspVelvora::SetEnabled(const std::string& AIDName, bool Value) {
  const int i = GetIndex(AIDName);
  if (i >= 0) FObjects[static_cast<size_t>(i)]->SetEnabled(Value);
}

void TspVelvora::LinkMenu(const std::string& AIDName, TMenu* AMenu, bool APopupUp) {
  // A null menu passes null items to the object.
  TMenuItem* items = AMenu ? &AMenu->Items() : nullptr;
  // Only the first object with this name that accepts the menu links it; the others with the same
  // name are untouched.
  for (const auto& o : FObjects)
    if (o->IDName() == AIDName && o->LinkMenu(items, APopupUp)) return;
}

// ---------------------------------------------------------------- events

void TspVelvora::DoMouseDown(const TspActiveSkinObject& o, int x, int y, TMouseButton b) {
  // Each handler below forwards to the program's event, only when it is set, and names the object
  // by its IDName.
  if (OnMouseDownEvent) OnMouseDownEvent(o.IDName(), x, y, o.ObjectRect(), b);
}
void TspVelvora::DoMouseUp(const TspActiveSkinObject& o, int x, int y, TMouseButton b) {
  if (OnMouseUpEvent) OnMouseUpEvent(o.IDName(), x, y, o.ObjectRect(), b);
}
void TspVelvora::DoMouseMove(const TspActiveSkinObject& o, int x, int y) {
  if (OnMouseMoveEvent) OnMouseMoveEvent(o.IDName(), x, y, o.ObjectRect());
}
void TspVelvora::DoMouseEnter(const TspActiveSkinObject& o) {
  if (OnMouseEnterEvent) OnMouseEnterEvent(o.IDName());
}
void TspVelvora::DoMouseLeave(const TspActiveSkinObject& o) {
  if (OnMouseLeaveEvent) OnMouseLeaveEvent(o.IDName());
}
void TspVelvora::DoPaint(const TspActiveSkinObject& o, TCanvas& c) {
  if (OnPaintEvent) OnPaintEvent(o.IDName(), c, o.ObjectRect());
}
void TspVelvora::DoSwitch(const TspActiveSkinObject& o, TSwitchState s) {
  if (OnSwitchChangeStateEvent) OnSwitchChangeStateEvent(o.IDName(), s);
}
void TspVelvora::DoTrackBar(const TspActiveSkinObject& o, int value) {
  if (OnTrackBarChangeValueEvent) OnTrackBarChangeValueEvent(o.IDName(), value);
}
void TspVelvora::DoRegulator(const TspActiveSkinObject& o, int value) {
  if (OnFrameRegulatorChangeValueEvent) OnFrameRegulatorChangeValueEvent(o.IDName(), value);
}

bool TspVelvora::IsMainForm() const { return Application().MainForm() == FForm; }
const std::string& TspVelvora::FormCaption() const { return FForm->Caption(); }
const TBitmap& TspVelvora::FormIcon() const { return FForm->Icon(); }

TspMenuButtonContent TspVelvora::MenuButtonContent() const {
  return {FMenuButtonCaption, MenuButtonImageList(), FMenuButtonImageIndex, FMenuButtonMargin,
          FMenuButtonSpacing,  FMenuButtonWidth,       MenuButtonPopupMenu()};
}

TMenuItem* TspVelvora::SystemMenuItems() {
  // Null when the system menu is disabled, so callers must expect no items.
  return FDisableSystemMenu ? nullptr : &GetSystemMenuItems()->Items();
}

void TspVelvora::CaptionPressed(TMouseButton button) {
  // Only the client mode drags the window itself, and only with the left button on a window that
  // is not maximized.
  if (!FSupportNCArea && button == mbLeft && !IsMaximized() && FNCDraggAble)
    FClientDragging = true;
}

void TspVelvora::CaptionReleased(TMouseButton button) {
  if (button == mbLeft) FClientDragging = false;
}

// ---------------------------------------------------------------- pointer

void TspVelvora::UpdateActiveObject(int X, int Y, bool AInFrame) {
  if (FObjects.empty() || !FWindowLife.Alive()) return;
  // The objects of a full layered border live on its top window, which tracks them.
  if (AInFrame && FullLayeredBorder()) return;
  // An inactive form does not light frame objects, but a call that leaves the frame (AInFrame
  // false) still clears the hot one.
  if (FSupportNCArea && !FormActive() && AInFrame) return;
  if (FSupportNCArea && !HasBorder()) return;
  FTracker.Hover(AInFrame ? HitObject({X, Y}) : -1);
}

void TspVelvora::DropHotObject() {
  // If the leave reaches code that destroys the component, the hint is not touched.
  auto alive = FLife.LocalWatch();
  if (!FObjects.empty()) FTracker.Hover(-1);
  if (alive && FShowObjectHint && FSkinHint) FSkinHint->HideObjectHint();
}

void TspVelvora::TrackBorderObject(int X, int Y) {
  if (FObjects.empty() || !FWindowLife.Alive() || !FullLayeredBorder()) return;
  // (-1,-1) means the pointer left the border, and it is always accepted; a real point needs an
  // active form, no capture on the form and a form that is not an MDI child.
  const bool nowhere = X == -1 && Y == -1;
  if (!nowhere && (!FormActive() || GetCapture() == FHandle || FFormIsMDIChild)) return;
  FTracker.Hover(nowhere ? -1 : HitObject({X, Y}));
}

int TspVelvora::HitObject(TPoint P) const {
  // A caption lies under the buttons drawn on it: it gets the point only when no other
  // object does, or its buttons could never be pressed.
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < FObjects.size(); ++i) {
      TspActiveSkinObject& o = *FObjects[i];
      if (o.IsCaption() != (pass == 1)) continue;
      if (!IsObjectInRollUpState(o) || !o.Enabled() || !o.Visible()) continue;
      // The mask is tested in object-relative coordinates. For example, for a rect at left 100,
      // top 20, the point (110,25) tests the mask at (10,5).
      if (o.ObjectRect().Contains(P) && o.InObjectMask(P.X - o.ObjectRect().Left, P.Y - o.ObjectRect().Top))
        return static_cast<int>(i);
    }
  return -1;
}

void TspVelvora::CheckMouse() {
  if (!FWindowLife.Alive()) return;
  TPoint p;
  GetCursorPos(p);
  // The pointer counts as over only when the window under it is the form itself, not a child
  // control.
  const bool over = WindowFromPoint(p) == FHandle;
  if (FSupportNCArea && FullLayeredBorder()) {
    // The border's top window follows the pointer over the frame; the form has only its
    // client area.
    KillTimer(FHandle, kMouseTimer);
    FMouseTimerOn = false;
    return;
  }
  if (FSupportNCArea) {
    if (!over) {
      KillTimer(FHandle, kMouseTimer);
      FMouseTimerOn = false;
      UpdateActiveObject(-1, -1, false);
      return;
    }
    ScreenToWindowPoint(p);
    // NewClRect is in window coordinates; inside it a hot frame object is let go.
    if (!FLayout.NewClRect.Contains(p))
      UpdateActiveObject(p.X, p.Y, true);
    else if (FTracker.Hot() != -1)
      UpdateActiveObject(-1, -1, true);
    return;
  }
  if (!Skinned()) return;
  ScreenToClient(FHandle, p);
  auto alive = FLife.Watch();
  // While the window is dragged the hot object stays as it is.
  if (!FClientDragging) {
    if (over) {
      UpdateActiveObject(p.X, p.Y, true);
    } else {
      UpdateActiveObject(-1, -1, false);
      if (!alive) return;
      FMouseIn = false;
      // The timer restarts through HandleHitTest once the pointer comes back, since FMouseIn is
      // false again.
      KillTimer(FHandle, kMouseTimer);
      FMouseTimerOn = false;
    }
  }
  if (alive && FUseSkinCursors) UpdateObjectCursor();
}

void TspVelvora::UpdateObjectCursor() {
  if (!FSD) return;
  TCursor wanted = crDefault;
  const TspActiveSkinObject* o = FTracker.HotObject();
  // Skin cursor indices are offset by StartCursorIndex; for example, index 2 with a start of 30
  // gives cursor 32. Without an object cursor the skin's form cursor applies, else crDefault.
  if (o && o->CursorIndex() != -1)
    wanted = o->CursorIndex() + FSD->Content().StartCursorIndex;
  else if (FSD->Content().CursorIndex != -1)
    wanted = FSD->Content().CursorIndex + FSD->Content().StartCursorIndex;
  // The form's cursor is set only when it differs.
  if (FForm->Cursor() != wanted) FForm->SetCursor(wanted);
}

void TspVelvora::ObjectMouseDown(TMouseButton Button, int X, int Y) {
  auto alive = FLife.Watch();
  if (FSupportNCArea) {
    UpdateActiveObject(X, Y, true);
    if (!alive) return;
    // The frame mode takes the native capture on the form's window, so the release reaches it even
    // off the frame.
    FTracker.Press(Button, X, Y, FHandle);
    return;
  }
  FClientDragging = false;
  UpdateActiveObject(X, Y, true);
  if (!alive) return;
  // A left press that no object takes starts dragging the window when it is not maximized and
  // FDraggAble is set.
  if (!FTracker.Press(Button, X, Y, nullptr) && Button == mbLeft && !IsMaximized() && FDraggAble)
    FClientDragging = true;
}

void TspVelvora::ObjectMouseUp(TMouseButton Button, int X, int Y) {
  TspActiveSkinObject* o = FTracker.CapturedObject();
  if (FSupportNCArea) {
    // The capture is released only for a non-caption object and only when the form's window still
    // holds it; a caption press belongs to the move loop.
    if (o && !o->IsCaption() && GetCapture() == FHandle) ReleaseCapture();
  } else {
    FClientDragging = false;
    // Where the button came up decides whether the object hears of it, not the last tick of
    // the mouse timer.
    if (o && (X != -1 || Y != -1)) {
      auto alive = FLife.Watch();
      UpdateActiveObject(X, Y, true);
      if (!alive) return;
    }
  }
  FTracker.Release(Button, X, Y);
}

void TspVelvora::ObjectMouseMove(int X, int Y) {
  // While the window is dragged, no object hears of moves.
  if (!FSupportNCArea && FClientDragging) return;
  FTracker.Move(X, Y);
}

void TspVelvora::ObjectDblClick() { FTracker.DblClick(); }

// ---------------------------------------------------------------- menus and commands

bool TspVelvora::PopupObjectMenu(TspActiveSkinObject* owner, TMenuItem* items,
                                 const TRect& screenRect, bool popupUp) {
  auto alive = FLife.Watch();
  auto objects = FTracker.Watch();
  // The owner is recorded before anything opens, so SkinMenuClose and the objects can tell whose
  // menu this is.
  FTracker.SetMenuTrackObject(owner);
  SkinMenuOpen();
  // SkinMenuOpen can run program code; false tells the caller its objects are gone.
  if (!alive || !objects) return false;
  auto* skinMenu = dynamic_cast<TspSkinPopupMenu*>(items->GetParentMenu());
  if (skinMenu && &skinMenu->Items() == items) {
    // A skinned popup menu of the program opens itself: its own skin data, OnPopup and
    // OnMenuClose. The form is named as the opener, so it hears WM_MENUCLOSED whichever skin
    // menu shows it.
    skinMenu->PopupFromRect2(FForm, screenRect, popupUp);
    if (!alive || !objects) return false;
    TspSkinMenu* shown = skinMenu->ActiveSkinMenu();
    if (FInMenu && !(shown && shown->Visible())) SkinMenuClose();  // nothing to show
  } else if (FMenuPopup) {
    // The program's own popup routine takes any menu that is not a skinned popup menu.
    FMenuPopup(items, screenRect, popupUp);
  } else if (auto* popup = dynamic_cast<TPopupMenu*>(items->GetParentMenu())) {
    // The menu opens at the rect's left edge, above it when popupUp is set, else below it.
    popup->Popup(screenRect.Left, popupUp ? screenRect.Top : screenRect.Bottom);
    // The plain menu does not tell us when it closes: the button comes up now.
    if (alive && objects && FInMenu) SkinMenuClose();
  } else {
    // No way to show the items: the menu mode closes at once so that the owner's button comes up.
    SkinMenuClose();
  }
  if (!alive || !objects) return false;
  // The owner is cleared only if no other object took the menu meanwhile.
  if (FTracker.MenuTrackObject() == owner) FTracker.SetMenuTrackObject(nullptr);
  return true;
}

void TspVelvora::SkinMenuClose() {
  // One main-menu item's menu giving way to the next one's: nothing ends.
  if (FMainMenuBar.Switching()) return;
  // A repeated close, such as WM_MENUCLOSED after a close already handled, does nothing.
  if (!FInMenu) return;
  FInMenu = false;
  EndMenuMode();
  // The menu took the release of the press that opened it: nothing holds the pointer now.
  FTracker.DropCapture();
  if (FMenuGlowLayer) FMenuGlowLayer->HideGlow();
  auto alive = FLife.Watch();
  auto objects = FTracker.Watch();
  for (const auto& o : FObjects)
    if (o->ObjectMenuClosed()) break;
  if (!objects) return;
  if (OnSkinMenuClose) OnSkinMenuClose(this);
  if (!alive) return;
  // The bar leaves the mode unless it asked to keep it.
  if (!FMainMenuBar.KeepsMode()) FMainMenuBar.Leave();
}

bool TspVelvora::ExecuteCommand(TStdCommand command) {
  auto objects = FTracker.Watch();
  if (command == TStdCommand::cmClose || command == TStdCommand::cmMaximize ||
      command == TStdCommand::cmMinimize || command == TStdCommand::cmMinimizeToTray) {
    // Closing and window-state commands first drop the hot object, so its button does not stay lit
    // on a changed or closed window.
    UpdateActiveObject(-1, -1, false);
    if (!objects) return false;
  }
  switch (command) {
    case TStdCommand::cmClose: FForm->Close(); break;
    case TStdCommand::cmMaximize:
      // Maximize toggles: from normal to maximized, and from any other state to normal.
      SetWindowState(WindowState() == wsNormal ? wsMaximized : wsNormal);
      break;
    case TStdCommand::cmMinimize:
      // Minimize on a minimized window restores it; with FAlwaysMinimizeToTray it goes to the tray
      // instead.
      if (WindowState() == wsMinimized)
        SetWindowState(wsNormal);
      else if (FAlwaysMinimizeToTray)
        MinimizeToTray();
      else
        SetWindowState(wsMinimized);
      break;
    case TStdCommand::cmMinimizeToTray: MinimizeToTray(); break;
    case TStdCommand::cmRollUp: SetRollUpState(!FRollUpState); break;
    case TStdCommand::cmSysMenu:
      if (!FDisableSystemMenu) ShowSystemMenuUnderButton();
      break;
    case TStdCommand::cmDefault: break;
  }
  // The caller learns whether its objects survived the command.
  return objects.Alive();
}

// ---------------------------------------------------------------- timers

void TspVelvora::StartMorphTimer() {
  if (FMorphTimerOn || !FWindowLife.Alive()) return;
  // The flag is set only when SetTimer succeeded, so a failed start is retried on the next call.
  FMorphTimerOn = SetTimer(FHandle, kMorphTimer, 25) != 0;
}

void TspVelvora::StartAnimationTimer() {
  if (FAnimationTimerOn || !FWindowLife.Alive()) return;
  FAnimationTimerOn = SetTimer(FHandle, kAnimationTimer, 25) != 0;
}

void TspVelvora::StartMouseTimer() {
  if (FMouseTimerOn || !FWindowLife.Alive()) return;
  FMouseTimerOn = SetTimer(FHandle, kMouseTimer, 50) != 0;
}

void TspVelvora::StopTimers() {
  if (FWindowLife.Alive()) {
    KillTimer(FHandle, kMorphTimer);
    KillTimer(FHandle, kMouseTimer);
    KillTimer(FHandle, kAnimationTimer);
  }
  // The flags are cleared even after the window is gone, when there is no timer left to kill.
  FMorphTimerOn = FMouseTimerOn = FAnimationTimerOn = false;
}

void TspVelvora::MorphTimerTick() {
  auto objects = FTracker.Watch();
  bool any = false;
  for (size_t i = 0; i < FObjects.size(); ++i) {
    TspActiveSkinObject& o = *FObjects[i];
    if (o.EnableMorphing() && o.CanMorphing()) {
      o.DoMorphing();
      if (!objects) return;
      any = true;
    }
  }
  // The timer stops on the first tick where no object morphs; StartMorphTimer starts it again.
  if (!any) {
    KillTimer(FHandle, kMorphTimer);
    FMorphTimerOn = false;
  }
}

void TspVelvora::AnimationTimerTick() {
  auto objects = FTracker.Watch();
  bool any = false;
  for (size_t i = 0; i < FObjects.size(); ++i) {
    // The tick is called before the OR so that every object ticks; the reverse order would skip
    // the rest once any returned true.
    any = FObjects[i]->AnimationTick() || any;
    if (!objects) return;
  }
  if (!any) {
    KillTimer(FHandle, kAnimationTimer);
    FAnimationTimerOn = false;
  }
}

void TspVelvora::HandleTimer(UINT_PTR id) {
  if (id == kMorphTimer)
    MorphTimerTick();
  else if (id == kAnimationTimer)
    AnimationTimerTick();
  else if (id == kMouseTimer)
    CheckMouse();
}

// ---------------------------------------------------------------- window procedure

TRect TspVelvora::ObjectScreenRect(const TRect& r) const {
  TPoint o{0, 0};
  // The empty branch uses the origin that TopWindowOrigin filled in; if it fails, the window
  // origin below is used.
  if (FSupportNCArea && FullLayeredBorder() && FBorderLayer->TopWindowOrigin(o)) {
    // Objects of a full layered border live on its top window.
  } else if (FSupportNCArea) {
    TRect w;
    GetWindowRect(FHandle, w);
    o = {w.Left, w.Top};
  } else {
    ClientToScreen(FHandle, o);
  }
  // For example, a rect (5,5,25,20) with the window at (100,50) becomes (105,55,125,70).
  return {r.Left + o.X, r.Top + o.Y, r.Right + o.X, r.Bottom + o.Y};
}

void TspVelvora::ScreenToWindowPoint(TPoint& P) const {
  TRect w;
  GetWindowRect(FHandle, w);
  P.X -= w.Left;
  P.Y -= w.Top;
}

bool TspVelvora::HandleHitTest(LPARAM lParam, LRESULT& result) {
  TPoint p = PointFromLParam(lParam);
  auto alive = FLife.Watch();
  // The client mode lights the object on the first hit after the pointer came in and starts the
  // mouse timer, which then follows the pointer.
  if (!FSupportNCArea) {
    if (!Skinned()) {
      result = HTCLIENT;
      return true;
    }
    ScreenToClient(FHandle, p);
    if (!FMouseIn) {
      FMouseIn = true;
      UpdateActiveObject(p.X, p.Y, true);
      // False with the component gone sends WindowProc to its HTNOWHERE answer.
      if (!alive) return false;
      StartMouseTimer();
    }
    result = SkinClientHitTest(p);
    return true;
  }
  // False hands the hit test to the default procedure.
  if (!SkinnableFrame() || !HasBorder()) return false;
  if (FullLayeredBorder()) {
    result = HTCLIENT;  // the border windows answer for the frame
    return true;
  }
  ScreenToWindowPoint(p);
  result = Skinned() ? SkinNCHitTest(p) : DefaultNCHitTest(p);
  // HTOBJECT with no timer running lights the object, then tests again, since lighting can change
  // the answer; the timer then takes over.
  if (result == HTOBJECT && !FMouseTimerOn) {
    UpdateActiveObject(p.X, p.Y, true);
    if (!alive) return false;
    result = Skinned() ? SkinNCHitTest(p) : DefaultNCHitTest(p);
    StartMouseTimer();
  }
  return true;
}

void TspVelvora::HandleMouse(UINT msg, WPARAM wParam, LPARAM lParam) {
  TPoint p = PointFromLParam(lParam);
  if (!FSupportNCArea) {
    if (!Skinned()) return;
    switch (msg) {
      case WM_MOUSEMOVE:
        if (FClientDragging) {
          // Where the pointer's way since the press takes the window, held at the work
          // area's edges (and beside other forms) when magnetic.
          TPoint s = p;
          ClientToScreen(FHandle, s);
          TRect w;
          GetWindowRect(FHandle, w);
          // The window moves by the pointer's way since the press. For example, with origin
          // (100,100), anchor (150,120) and the pointer now at (170,125), the left is 120 and the
          // top 105.
          TRect r{FDragOrigin.X + s.X - FDragAnchor.X, FDragOrigin.Y + s.Y - FDragAnchor.Y, 0, 0};
          r.Right = r.Left + w.Width();
          r.Bottom = r.Top + w.Height();
          if (FMagnetic) FFrame.Snap(r);
          if (r.Left != w.Left || r.Top != w.Top)
            SetWindowPos(FHandle, nullptr, r.Left, r.Top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
          ObjectMouseMove(p.X, p.Y);
        }
        break;
      case WM_LBUTTONDOWN: {
        // Anchor and origin are taken on every left press, whether or not an object takes it.
        FDragAnchor = p;
        ClientToScreen(FHandle, FDragAnchor);
        TRect w;
        GetWindowRect(FHandle, w);
        FDragOrigin = {w.Left, w.Top};
        FFrame.ReleaseEdges();
        ObjectMouseDown(mbLeft, p.X, p.Y);
        break;
      }
      case WM_LBUTTONUP: ObjectMouseUp(mbLeft, p.X, p.Y); break;
      case WM_LBUTTONDBLCLK: {
        auto objects = FTracker.Watch();
        ObjectMouseDown(mbLeft, p.X, p.Y);
        if (!objects) return;
        ObjectDblClick();
        if (!objects) return;
        // A double click on the caption unrolls a rolled-up form, else maximizes or restores a
        // sizeable one, else rolls it up.
        if (AsCaption(FTracker.HotObject()) && FNCDraggAble) {
          FClientDragging = false;
          if (FRollUpState)
            SetRollUpState(false);
          else if (FSizeable)
            ShowWindow(FHandle, IsMaximized() ? SW_RESTORE : SW_MAXIMIZE);
          else
            SetRollUpState(true);
        }
        break;
      }
      case WM_RBUTTONDOWN:
      case WM_RBUTTONDBLCLK: ObjectMouseDown(mbRight, p.X, p.Y); break;
      case WM_RBUTTONUP: ObjectMouseUp(mbRight, p.X, p.Y); break;
      default: break;
    }
    return;
  }
  if (!SkinnableFrame()) return;
  auto toWindow = [&](TPoint s) {
    ScreenToWindowPoint(s);
    return s;
  };
  switch (msg) {
    case WM_NCMOUSEMOVE: {
      const TPoint w = toWindow(p);
      ObjectMouseMove(w.X, w.Y);
      break;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK: {
      // Only presses the hit test gave to an object go to the objects.
      if (wParam != static_cast<WPARAM>(HTOBJECT)) break;
      const TPoint w = toWindow(p);
      const TMouseButton b =
          msg == WM_NCLBUTTONDOWN || msg == WM_NCLBUTTONDBLCLK ? mbLeft : mbRight;
      auto objects = FTracker.Watch();
      ObjectMouseDown(b, w.X, w.Y);
      // The double click goes on only if the press left the objects in place.
      if (objects && msg == WM_NCLBUTTONDBLCLK) ObjectDblClick();
      break;
    }
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP: {
      const TPoint w = toWindow(p);
      ObjectMouseUp(msg == WM_NCLBUTTONUP ? mbLeft : mbRight, w.X, w.Y);
      break;
    }
    case WM_MOUSEMOVE:
      // A captured press in the frame: the object follows in window coordinates.
      if (FTracker.Captured() != -1) {
        TPoint s = p;
        ClientToScreen(FHandle, s);
        const TPoint w = toWindow(s);
        ObjectMouseMove(w.X, w.Y);
      }
      break;
    // The release's client point means nothing to frame objects, so no point goes with it.
    case WM_LBUTTONUP: ObjectMouseUp(mbLeft, -1, -1); break;
    case WM_RBUTTONUP: ObjectMouseUp(mbRight, -1, -1); break;
    default: break;
  }
}

LRESULT TspVelvora::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto alive = FLife.LocalWatch();
  // The frame helper gets every message first and can answer it outright.
  if (LRESULT fr = 0; FFrame.Message(hwnd, msg, wParam, lParam, fr)) return fr;
  // The frame helper's handling can destroy the component; the rest is skipped then.
  if (!alive) return DefSubclassProc(hwnd, msg, wParam, lParam);
  // While the menu mode runs, messages that CheckMenuMode refuses go to the default procedure.
  if (!CheckMenuMode(msg)) return DefSubclassProc(hwnd, msg, wParam, lParam);
  if (LRESULT pr = 0; HandlePaintMessage(msg, wParam, pr)) return pr;
  switch (msg) {
    case WM_CHANGERESSTRDATA: UpdateObjectHints(); break;
    case WM_STYLECHANGED:
      // New border icons show or hide caption buttons.
      if (wParam == static_cast<WPARAM>(GWL_STYLE)) {
        // The default procedure applies the style first, so the buttons are checked against the
        // new border icons.
        const LRESULT r = DefSubclassProc(hwnd, msg, wParam, lParam);
        if (alive) CheckCaptionButtons();
        return r;
      }
      break;
    case WM_MOUSELEAVE:
      // The pointer went off the face (to another program, or nowhere we can see).
      if (!FSupportNCArea && GetCapture() != FHandle) DropHotObject();
      if (!alive) return 0;
      break;
    case WM_MOUSEWHEEL: {
      // Over a value object the wheel moves it; elsewhere it goes on to the form.
      TPoint p = PointFromLParam(lParam);
      if (FSupportNCArea)
        ScreenToWindowPoint(p);
      else
        ScreenToClient(FHandle, p);
      // The wheel delta is signed; its sign gives the turn's direction.
      const int delta = static_cast<int16_t>(HIWORD(wParam));
      if (TspActiveSkinObject* o = Object(HitObject(p)); o && o->MouseWheel(delta)) return 0;
      break;
    }
    case WM_MENUCLOSED:
      SkinMenuClose();
      return 0;
    case WM_SYSCOMMAND:
      // The key-menu command without Alt+Space (F10, a lone Alt): into the main menu or out.
      if ((static_cast<UINT>(wParam) & 0xFFF0u) == SC_KEYMENU && lParam != ' ' &&
          EnterMainMenuByKeyboard())
        return 0;
      break;
    case WM_TIMER:
      // Timers with other ids pass on to the form.
      if (wParam == kMorphTimer || wParam == kMouseTimer || wParam == kAnimationTimer) {
        HandleTimer(wParam);
        return 0;
      }
      break;
    case WM_NCHITTEST: {
      LRESULT r = 0;
      if (HandleHitTest(lParam, r)) return r;
      // If the component went during the hit test, the pointer is nowhere.
      if (!alive) return HTNOWHERE;
      break;
    }
    case WM_NCCALCSIZE:
      // With wParam set the frame mode computes the client area from the skin's frame.
      if (FSupportNCArea && wParam && HasBorder() && SkinnableFrame()) {
        HandleNCCalcSize(wParam, lParam);
        return 0;
      }
      break;
    case WM_GETMINMAXINFO:
      if (SkinnableFrame() && (FSupportNCArea || FSD)) {
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam);
        mmi->ptMinTrackSize = {GetMinWidth(), GetMinHeight()};
        mmi->ptMaxTrackSize = {GetMaxWidth(), GetMaxHeight()};
        // The frame helper adjusts the limits after the skin's own minimum and maximum are set.
        FFrame.MinMaxInfo(*mmi);
      }
      break;
    case WM_ERASEBKGND:
      if (!FSupportNCArea && wParam) {
        if (!FStopPainting) Paint(*reinterpret_cast<TCanvas*>(wParam));
        // 1 is returned even while painting is stopped, so the background is never erased under
        // the skin.
        return 1;
      }
      break;
    case WM_SIZE: {
      // The default procedure sizes the window first, so the layout reads the new size.
      const LRESULT r = DefSubclassProc(hwnd, msg, wParam, lParam);
      if (!alive) return r;
      // Minimizing drops the hot object so that it does not stay lit.
      if (wParam == SIZE_MINIMIZED) DropHotObject();
      if (wParam != SIZE_MINIMIZED && Skinned()) {
        TakeWindowSize();
        // A rolled-up strip with fixed ends stretches with the width: its objects follow.
        UpdateFormSkin(FSupportNCArea || IsResizableSkin() || FRollUpState);
        // Alpha-blended controls take the stretched background again.
        if (alive && FSD->Content().StretchEffect)
          for (HWND child : GetChildWindows(FHandle)) SendMessage(child, WM_CHECKPARENTBG, 0, 0);
      }
      return r;
    }
    case WM_ACTIVATE:
    case WM_NCACTIVATE: {
      const LRESULT r = DefSubclassProc(hwnd, msg, wParam, lParam);
      if (!alive || !FWindowLife.Alive()) return r;
      if (msg == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) UpdateActiveObject(-1, -1, false);
      if (alive && Skinned()) RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ERASE);
      // The message says the new state: the core may switch its active window after it.
      if (alive && msg == WM_ACTIVATE) PushActiveState(LOWORD(wParam) != WA_INACTIVE, false);
      return r;
    }
    case WM_SETCURSOR:
      // The frame shows the form's cursor, except where it sizes the window.
      if (FUseFormCursorInNCArea && FSupportNCArea && SkinnableFrame() &&
          reinterpret_cast<HWND>(wParam) == FHandle) {
        // The hit code is the signed low word of lParam.
        const int hit = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
        // The sizing edges from HTLEFT to HTBOTTOMRIGHT keep the system's sizing cursors.
        if (hit != HTCLIENT && !(hit >= HTLEFT && hit <= HTBOTTOMRIGHT)) {
          SetCursor(Screen().Cursors(FForm->Cursor()));
          return TRUE;
        }
      }
      break;
    case WM_DWMCOMPOSITIONCHANGED: {
      // The translucent look needs a compositor: without one the frame moves from the layered
      // border back onto the form and the form is opaque; with one both come back.
      const LRESULT r = DefSubclassProc(hwnd, msg, wParam, lParam);
      if (!alive || !FWindowLife.Alive()) return r;
      LayeredBordersChanged();
      if (alive && FWindowLife.Alive()) FFrame.CompositionChanged();
      return r;
    }
    case WM_DISPLAYCHANGE: {
      // A smaller screen: the size limits apply again.
      const LRESULT r = DefSubclassProc(hwnd, msg, wParam, lParam);
      // The size only shrinks to the maximum limits; a maximized or minimized window is left.
      if (!alive || !FWindowLife.Alive() || IsMaximized() || IsMinimized()) return r;
      TRect w;
      GetWindowRect(FHandle, w);
      const int width = std::min(w.Width(), GetMaxWidth());
      const int height = std::min(w.Height(), GetMaxHeight());
      if (width != w.Width() || height != w.Height())
        SetWindowPos(FHandle, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return r;
    }
    case WM_DESTROY:
      // The timers are killed while the handle is still valid; the window watches end next, then
      // every object watch, and the message still goes on to the default procedure.
      StopTimers();
      FWindowLife.Kill();
      FTracker.End();
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCRBUTTONDBLCLK: {
      if (msg == WM_NCLBUTTONDOWN && wParam == static_cast<WPARAM>(HTCAPTION) &&
          FSupportNCArea && SkinnableFrame() && !FObjects.empty()) {
        // A press on the caption: its object hears of it before the move loop takes the
        // pointer, and the release goes to the loop, not to the object.
        TPoint w = PointFromLParam(lParam);
        ScreenToWindowPoint(w);
        ObjectMouseDown(mbLeft, w.X, w.Y);
        if (!alive || !FWindowLife.Alive()) return 0;
        // The move loop takes the release, so no object keeps the capture.
        FTracker.DropCapture();
      }
      // The program's own handlers see the message first.
      const LRESULT r = DefSubclassProc(hwnd, msg, wParam, lParam);
      if (!alive || !FWindowLife.Alive()) return r;
      HandleMouse(msg, wParam, lParam);
      return r;
    }
    default: break;
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

}  // namespace velvora::engine
