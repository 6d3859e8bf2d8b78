#pragma once
// The skinned form's one pointer router: which object the pointer is over (hot), which one
// was before, which one holds the pointer since a press (captured) and which one's menu is
// open. The form's own window and the windows of its layered border both route through it,
// each passing points in the coordinates its objects are laid out in.
//
// Objects are named by their index in the form's object list; the form resets the tracker
// whenever it rebuilds the list. Watch() gives one watch for a caller that runs object code:
// it turns false when the objects are rebuilt, the form's window is destroyed or the form
// component goes.

#include "engine/form/objects/SkinObjects.h"
#include "platform/base/Liveness.h"

namespace velvora::engine {

class TspVelvora;

class TspObjectTracker {
 public:
  explicit TspObjectTracker(TspVelvora& form) : FForm(form) {}
  TspObjectTracker(const TspObjectTracker&) = delete;
  TspObjectTracker& operator=(const TspObjectTracker&) = delete;

  int Hot() const { return FHot; }
  int OldHot() const { return FOldHot; }
  int Captured() const { return FCaptured; }
  TspActiveSkinObject* HotObject() const;
  TspActiveSkinObject* CapturedObject() const;
  // The object whose menu is open, while PopupObjectMenu runs (null: none).
  TspActiveSkinObject* MenuTrackObject() const { return FMenuTrack; }
  void SetMenuTrackObject(TspActiveSkinObject* o) { FMenuTrack = o; }

  platform::TWatch Watch() const { return FRound.Watch(); }
  // The object list was rebuilt: nothing is hot or captured, every watch ends.
  void Reset();
  // The objects from index `from` on were rebuilt (the main-menu items, last in the list).
  void ResetFrom(int from);
  // Forgets the indices without ending the watches (the objects stay, the frame moved).
  void Forget();
  // The form's window or the form component goes: every watch ends for good.
  void End() { FRound.Kill(); }

  // The pointer is over the object at index (-1: over none): the old hot object hears that it
  // left, the new one that it was entered, and the object hint follows. A captured object
  // keeps the pointer: no other one becomes hot meanwhile.
  void Hover(int index);
  // A press on the hot object: it captures the pointer and hears of the press. A window given
  // takes the native capture for it, except for a caption (which hands the pointer to the
  // move loop). False when no object was hot.
  bool Press(TMouseButton button, int x, int y, platform::HWND captureWindow);
  // The release: the captured object hears of it (nothing when none), and the capture ends.
  void Release(TMouseButton button, int x, int y);
  // The capture ends without a release reaching the object (the move loop or a menu took it).
  void DropCapture() { FCaptured = -1; }
  // The object at index holds the pointer while its menu is open (a main-menu item).
  void CaptureFor(int index) { FCaptured = index; }
  // Nothing is hot, without the object hearing of it (its face is gone: the form rolled up).
  void DropHot() { FHot = -1; }
  // A move: the captured object hears of it, else the hot one.
  void Move(int x, int y);
  void DblClick();

 private:
  TspVelvora& FForm;
  int FHot = -1, FOldHot = -1, FCaptured = -1;
  TspActiveSkinObject* FMenuTrack = nullptr;
  platform::TLiveness FRound;
};


}  // namespace velvora::engine
