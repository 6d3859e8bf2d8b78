/*
 * Routes pointer events to the skinned form's objects, which it names only by their index in the
 * form's list and resolves through FForm.Object, so an index past a rebuilt list resolves to null.
 * Hover, Press, Release and Move run object code that can rebuild the list, so each step that goes
 * on afterwards first checks a round watch.
 */
#include "engine/form/ObjectTracker.h"

#include "engine/form/Velvora.h"
#include "engine/form/VelvoraMainMenu.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

TspActiveSkinObject* TspObjectTracker::HotObject() const { return FForm.Object(FHot); }
TspActiveSkinObject* TspObjectTracker::CapturedObject() const { return FForm.Object(FCaptured); }

void TspObjectTracker::Reset() {
  if (FRound.Alive()) FRound.Renew();  // after End() every watch stays false
  Forget();
  FMenuTrack = nullptr;
}

void TspObjectTracker::ResetFrom(int from) {
  if (FRound.Alive()) FRound.Renew();
  for (int* index : {&FHot, &FOldHot, &FCaptured})
    if (*index >= from) *index = -1;
  if (AsMainMenuItem(FMenuTrack)) FMenuTrack = nullptr;
}

void TspObjectTracker::Forget() { FHot = FOldHot = FCaptured = -1; }

void TspObjectTracker::Hover(int index) {
  // The watch turns false if MouseLeave or MouseEnter rebuilds the objects or ends the tracker;
  // the steps after those calls stop then instead of touching the new list.
  auto round = FRound.LocalWatch();
  FOldHot = FHot;
  FHot = index;
  // While an object is captured, only that object can be hot. For example, with captured 2 and the
  // pointer over 3, hot becomes -1, so object 2 hears that it left and object 3 hears nothing.
  if (FCaptured != -1 && FHot != FCaptured) FHot = -1;
  if (!FForm.Object(FHot)) FHot = -1;
  if (!FForm.Object(FOldHot)) FOldHot = -1;
  if (FHot == FOldHot) return;
  auto hint = [this] { return FForm.ShowObjectHint() ? FForm.SkinHint() : nullptr; };
  if (TspActiveSkinObject* old = FForm.Object(FOldHot); old && old->Enabled() && old->Visible()) {
    old->MouseLeave();
    if (!round) return;
    if (IspObjectHint* h = hint(); h && !old->Hint().empty()) h->HideObjectHint();
  }
  if (TspActiveSkinObject* now = HotObject(); now && now->Enabled() && now->Visible()) {
    now->MouseEnter();
    if (!round) return;
    if (IspObjectHint* h = hint(); h && FForm.FormActive() && !now->Hint().empty()) {
      TPoint p;
      GetCursorPos(p);
      h->ShowObjectHint(now->Hint(), p);
    }
  }
}

bool TspObjectTracker::Press(TMouseButton button, int x, int y, HWND captureWindow) {
  TspActiveSkinObject* o = HotObject();
  if (!o) return false;
  // The object is known to be non-null here, so only its caption test matters.
  if (captureWindow && !(o && o->IsCaption())) SetCapture(captureWindow);
  FCaptured = FHot;
  o->MouseDown(x, y, button);
  return true;
}

void TspObjectTracker::Release(TMouseButton button, int x, int y) {
  auto round = FRound.LocalWatch();
  if (TspActiveSkinObject* o = CapturedObject()) {
    o->MouseUp(x, y, button);
    // A rebuild during MouseUp has already reset the indices, so the capture is not cleared a
    // second time over the new list.
    if (!round) return;
  }
  FCaptured = -1;
}

void TspObjectTracker::Move(int x, int y) {
  if (TspActiveSkinObject* o = CapturedObject())
    o->MouseMove(x, y);
  else if (TspActiveSkinObject* a = HotObject())
    a->MouseMove(x, y);
}

void TspObjectTracker::DblClick() {
  if (TspActiveSkinObject* o = HotObject()) o->DblClick();
}

}  // namespace velvora::engine
