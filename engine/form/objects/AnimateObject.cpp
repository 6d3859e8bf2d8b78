/*
 * Drives a skin animation drawn as a horizontal strip of equal-width frames from the active
 * picture, stepped by the host's animation timer. Pointer, press and menu events set FActive,
 * FIncrement, FDown and FMenuTracking, then either redraw at once or ask the host to start the
 * timer. Each AnimationTick calls ChangeFrame, which counts 25 ms ticks up to FTimerInterval
 * before stepping FFrame through SetFrame. Draw picks its picture from that state and switches to
 * the restore rectangles when the host window is in the state the command toggles. A left press or
 * release can run the window command or pop up the linked menu, and ObjectMenuClosed winds the
 * frames back once that menu closes.
 */
#include "engine/form/objects/AnimateObject.h"

#include <algorithm>

#include "engine/skindata/SkinData.h"
#include "platform/vcl/MenuItem.h"

namespace velvora::engine {

using namespace platform;

// ---------------------------------------------------------------- TspSkinAnimateObject

TspSkinAnimateObject::TspSkinAnimateObject(IspSkinObjectHost* host, TspDataSkinAnimate* d)
    : TspActiveSkinObject(host, d) {
  if (!d) return;
  // At least one frame, so the frame arithmetic in Draw and the clamps to 1..FCountFrames always
  // have a valid range.
  FCountFrames = std::max(d->CountFrames, 1);
  FCycle = d->Cycle;
  FButtonStyle = d->ButtonStyle;
  FCommand = d->Command;
  FDownSkinRect = d->DownSkinRect;
  FRestoreRect = d->RestoreRect;
  FRestoreActiveRect = d->RestoreActiveRect;
  FRestoreInActiveRect = d->RestoreInActiveRect;
  FRestoreDownRect = d->RestoreDownRect;
  // ChangeFrame counts in 25 ms steps, so a smaller interval is raised to one tick; with 100, a
  // frame steps on every fourth tick.
  FTimerInterval = std::max(d->TimerInterval, 25);
  // The hint FHint holds after the base constructor becomes the normal hint, paired with the
  // restore hint that MouseEnter picks from.
  FCommandHints = {FHint, d->RestoreHint};
}

void TspSkinAnimateObject::SetCommandHints(const std::string& hint, const std::string& restoreHint) {
  // An object without a window command keeps its own hint.
  if (FCommand == TStdCommand::cmDefault) return;
  FHint = hint;
  FCommandHints = {hint, restoreHint};
}

// True when the host window is maximized, minimized or rolled up to match the command; Draw then
// uses the restore rectangles and MouseEnter the restore hint.
bool TspSkinAnimateObject::RestoreState() const {
  switch (FCommand) {
    case TStdCommand::cmMaximize: return FHost->IsMaximized();
    case TStdCommand::cmMinimize: return FHost->IsMinimized();
    case TStdCommand::cmRollUp: return FHost->RollUpState();
    default: return false;
  }
}

void TspSkinAnimateObject::Draw(TCanvas& c, bool) {
  if (!HasSkin() || !FActivePicture) return;
  // Restore rectangles apply only if the skin supplies FRestoreRect; otherwise the normal ones
  // stay in use even in the restore state.
  const bool restore = RestoreState() && !FRestoreRect.IsEmpty();
  const TRect cell = restore ? FRestoreRect : FSkinRect;
  const TPoint origin = restore ? TPoint{FRestoreActiveRect.Left, FRestoreActiveRect.Top}
                                : TPoint{FActiveSkinRect.Left, FActiveSkinRect.Top};
  const TRect down = restore ? FRestoreDownRect : FDownSkinRect;
  const TRect inactive = restore ? FRestoreInActiveRect : FInActiveSkinRect;
  // Frame f (1-based) is the f-th cell right of origin, each as wide as cell: a 20 px cell with
  // origin.X 100 puts frame 3 at x 140..160.
  auto frame = [&](int f) {
    const int w = cell.Width(), h = cell.Height();
    return TRect{origin.X + w * (f - 1), origin.Y, origin.X + w * f, origin.Y + h};
  };
  // While the menu is open the tracking look wins: the down picture, or else the last frame, which
  // is stored so the backwards run after ObjectMenuClosed starts from it.
  if (FMenuTracking) {
    if (!down.IsEmpty()) {
      CopyToObject(c, FActivePicture, down);
    } else {
      FFrame = FCountFrames;
      CopyToObject(c, FActivePicture, frame(FCountFrames));
    }
  } else if (!FormActive() && !inactive.IsEmpty()) {
    CopyToObject(c, FActivePicture, inactive);
  } else if (FDown && FMouseIn && !down.IsEmpty()) {
    CopyToObject(c, FActivePicture, down);
  } else if (!FActiveSkinRect.IsEmpty() || restore) {
    CopyToObject(c, FActivePicture, frame(std::clamp(FFrame, 1, FCountFrames)));
  }
}

// Forwards wraps past the last frame to 1, backwards wraps at 0 to the last frame, and the clamp
// keeps any other value in range: with 4 frames, SetFrame(5) forwards gives 1 and SetFrame(0)
// backwards gives 4.
void TspSkinAnimateObject::SetFrame(int value) {
  if (FIncrement) {
    if (value > FCountFrames) value = 1;
  } else if (value <= 0) {
    value = FCountFrames;
  }
  FFrame = std::clamp(value, 1, FCountFrames);
  DrawSelf();
}

bool TspSkinAnimateObject::ObjectMenuClosed() {
  if (!FMenuItem || !FMenuTracking) return false;
  FMenuTracking = false;
  FActive = true;
  FIncrement = false;
  // From the last frame with FIncrement false, ChangeFrame steps back towards 1 and stops there.
  FFrame = FCountFrames;
  FHost->StartAnimationTimer();
  return true;
}

void TspSkinAnimateObject::Start() {
  FInc = 25;
  FFrame = 1;
  FActive = true;
  FIncrement = true;
  FHost->StartAnimationTimer();
}

void TspSkinAnimateObject::Stop() {
  // The first frame is drawn before the object goes to rest; FInc is reset so a later run counts a
  // full interval.
  SetFrame(1);
  FActive = false;
  FInc = 25;
}

bool TspSkinAnimateObject::ChangeFrame() {
  // Until FInc reaches FTimerInterval a tick only adds 25 ms and nothing is drawn.
  if (FInc < FTimerInterval) {
    FInc += 25;
    return false;
  }
  if (FIncrement) {
    SetFrame(FFrame + 1);
    // A non-cycling run stops on the last frame; a cycling one continues and SetFrame wraps it to
    // 1.
    if (!FCycle && FFrame == FCountFrames) FActive = false;
  } else {
    SetFrame(FFrame - 1);
    if (FFrame == 1) FActive = false;
  }
  FInc = 25;
  return true;
}

bool TspSkinAnimateObject::AnimationTick() {
  // At rest, or held down on its down look: the frames wait.
  if (!FActive || (FDown && !FDownSkinRect.IsEmpty())) return false;
  ChangeFrame();
  return true;
}

// Held down with a down picture, that picture is drawn at once instead of stepping frames, since
// AnimationTick ignores ticks then.
void TspSkinAnimateObject::StartOrDraw() {
  if (FDown && !FDownSkinRect.IsEmpty())
    DrawSelf();
  else
    FHost->StartAnimationTimer();
}

void TspSkinAnimateObject::MouseEnter() {
  // Chosen on each entry because the window's state may have changed since the last one.
  if (FCommand != TStdCommand::cmDefault) FHint = FCommandHints.For(FCommand, RestoreState());
  Hover(true);
  if (RaiseEnter()) ShowLayer();
}

void TspSkinAnimateObject::MouseLeave() {
  // A leave without a recorded entry is ignored, so it starts no backwards run.
  if (!FMouseIn) return;
  Hover(false);
  if (RaiseLeave()) HideLayer();
}

void TspSkinAnimateObject::Hover(bool in) {
  FMouseIn = in;
  // A button-like animation runs forwards while the pointer is over it, back when it goes
  // (not while its menu is open).
  if (FMenuTracking || !FButtonStyle) return;
  FActive = true;
  FIncrement = in;
  StartOrDraw();
}

bool TspSkinAnimateObject::ExecuteCommand() {
  // The plain and system-menu kinds pop up the linked menu; every other command goes to the host.
  // False means this object is gone, as the token taken before the popup reports.
  if (FCommand == TStdCommand::cmDefault || FCommand == TStdCommand::cmSysMenu) {
    if (!FMenuItem || FMenuItem->Count() == 0) return true;
    auto t = Token();
    // Set and drawn before the popup so the tracking look shows while the menu is open;
    // ObjectMenuClosed clears it.
    FMenuTracking = true;
    DrawSelf();
    if (!FHost->PopupObjectMenu(this, FMenuItem, FHost->ObjectScreenRect(FObjectRect), FPopupUp))
      return false;
    return t.Alive();
  }
  return FHost->ExecuteCommand(FCommand);
}

void TspSkinAnimateObject::MouseDown(int x, int y, TMouseButton button) {
  auto t = Token();
  TspActiveSkinObject::MouseDown(x, y, button);
  // The base handler may destroy this object; the token tells whether it is still alive.
  if (!t) return;
  if (button == mbLeft && !FDownSkinRect.IsEmpty()) {
    FFrame = FCountFrames;
    FDown = true;
    DrawSelf();
  }
  // The system menu opens on the press; other commands run on the release in MouseUp.
  if (FCommand == TStdCommand::cmSysMenu && FMouseIn && FButtonStyle && button == mbLeft)
    ExecuteCommand();
}

void TspSkinAnimateObject::MouseUp(int x, int y, TMouseButton button) {
  auto t = Token();
  TspActiveSkinObject::MouseUp(x, y, button);
  // While a menu is tracking, the release is left alone so the down look stays until the menu
  // closes.
  if (!t || FMenuTracking) return;
  if (button == mbLeft && !FDownSkinRect.IsEmpty()) {
    FDown = false;
    DrawSelf();
    // The timer resumes the frames AnimationTick held back while the object was down.
    FHost->StartAnimationTimer();
  }
  if (FCommand != TStdCommand::cmSysMenu && FMouseIn && FButtonStyle && button == mbLeft)
    ExecuteCommand();
}

void TspSkinAnimateObject::DblClick() {
  if (FCommand == TStdCommand::cmSysMenu) FHost->ExecuteCommand(TStdCommand::cmClose);
}

void TspSkinAnimateObject::ShowLayer() {
  // A menu-linked object shows the menu kind of glow; HideLayer asks GlowFor for the same kind.
  if (FMenuItem)
    ShowGlow(true);
  else
    TspActiveSkinObject::ShowLayer();
}

void TspSkinAnimateObject::HideLayer() {
  if (IspGlowLayer* glow = FHost->GlowFor(FMenuItem != nullptr)) glow->HideGlow();
}

}  // namespace velvora::engine
