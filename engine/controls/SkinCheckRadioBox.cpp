/*
 * Draws a skinned check box or radio box and runs its state: checked, unchecked or grayed, and a
 * hover fade that moves FMorphKf from 0 to 1 in steps of 0.2 on a 20 ms idle timer. A left press
 * followed by a release inside the box, Space released while focused, or the caption's accelerator
 * all go through ClickToggle. ClickToggle then goes through SetChecked or SetState, which also
 * clear the other checked boxes of the same nonzero group under the same parent and raise OnClick.
 * FLife watches guard every step after a call that can run user handlers. With a skin record, the
 * box and caption are drawn from the record's pieces, blending the idle and hot pictures mid-fade;
 * without one, CreateControlDefaultImage draws a plain box.
 */
#include "engine/controls/SkinCheckRadioBox.h"

#include <algorithm>

#include "engine/controls/SkinCtrls.h"
#include "engine/graphics/SkinPieces.h"
#include "engine/graphics/speffbmp.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/ImageList.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {
// Timer interval of the hover fade in ms; each tick moves FMorphKf by 0.2.
constexpr int kMorphInterval = 20;
// Frame colour of the default-drawn box while the pointer is over it.
constexpr TColor kHotFrame = 59 | 107 << 8 | 183 << 16;

// The record's picture of the box in state s; halve is set when a grayed box without a grayed
// picture shows the checked one at half its brightness.
TRect CheckPiece(const TspDataSkinCheckRadioControl& r, TspCheckBoxState s, bool hot, bool enabled,
                 bool& halve) {
  // A disabled box never takes the hot picture, whatever hot says.
  auto pick = [&](const TRect& active, const TRect& normal, const TRect& disabled) {
    return SaneRect(!enabled ? disabled : hot ? active : normal);
  };
  halve = false;
  switch (s) {
    case TspCheckBoxState::cbChecked:
      return pick(r.ActiveCheckImageRect, r.CheckImageRect, r.UnEnabledCheckImageRect);
    case TspCheckBoxState::cbUnchecked:
      return pick(r.ActiveUnCheckImageRect, r.UnCheckImageRect, r.UnEnabledUnCheckImageRect);
    case TspCheckBoxState::cbGrayed:
      break;
  }
  // The hot grayed picture is used only when hot and present. Otherwise the plain grayed one is
  // used, and if that is empty too, the checked picture is shown halved.
  const TRect activeGrayed = SaneRect(r.ActiveGrayedCheckImageRect);
  const TRect grayed = hot && !activeGrayed.IsEmpty() ? activeGrayed : SaneRect(r.GrayedCheckImageRect);
  if (!grayed.IsEmpty()) return grayed;
  halve = true;
  return pick(r.ActiveCheckImageRect, r.CheckImageRect, r.UnEnabledCheckImageRect);
}
}  // namespace

// The box is no tab stop by default; SetCanFocused sets both the focus flag and the tab stop.
TspSkinCheckRadioBox::TspSkinCheckRadioBox(TComponent* owner)
    : TspSkinCustomControl(owner), FMorphTimer(MakeIdleTimer([this] { MorphTick(); })) {
  SetSkinDataName("checkbox");
  FWidth = 150;
  FHeight = 25;
  SetTabStop(false);
  // Clicks come from the state machine, not from the class library's release.
  SetControlStyle(ControlStyle() & ~csClickEvents);
}

// Marks the object dead, so a LocalWatch taken by a method still running, for example around an
// OnClick that frees the box, tests false and that method stops touching members.
TspSkinCheckRadioBox::~TspSkinCheckRadioBox() { FLife.Kill(); }

// --- the record

const TspDataSkinCheckRadioControl* TspSkinCheckRadioBox::CheckRecord() const {
  // Null when the skin is unusable or has no check record, which sends painting to the default
  // picture.
  return SkinUsable() ? FindRecord<TspDataSkinCheckRadioControl>() : nullptr;
}

bool TspSkinCheckRadioBox::Morph() const {
  const TspDataSkinCheckRadioControl* r = CheckRecord();
  const TspSkinData* sd = SkinData();
  return r && r->Morphing && sd && sd->EnableSkinEffects();
}

void TspSkinCheckRadioBox::BeforeChangeSkinData() {
  FMorphTimer->SetEnabled(false);
  TspSkinCustomControl::BeforeChangeSkinData();
}

void TspSkinCheckRadioBox::ChangeSkinData() {
  FMorphTimer->SetEnabled(false);
  // A new skin starts at the fade's end value for the current hover state rather than mid-blend.
  FMorphKf = FMouseIn ? 1 : 0;
  TspSkinCustomControl::ChangeSkinData();
}

// --- state

void TspSkinCheckRadioBox::RaiseClick() {
  if (OnClick) OnClick(this);
}

// Group 0 means no group. The sibling list is copied first, because each SetChecked(false) raises
// the sibling's OnClick, which may change the parent's controls or destroy this box.
void TspSkinCheckRadioBox::UncheckGroup() {
  TWinControl* parent = Parent();
  if (!parent || FGroupIndex == 0) return;
  auto alive = FLife.LocalWatch();
  const std::vector<TControl*> siblings = parent->ControlList();
  for (TControl* c : siblings) {
    auto* other = dynamic_cast<TspSkinCheckRadioBox*>(c);
    if (other && other != this && other->FGroupIndex == FGroupIndex && other->FChecked) {
      other->SetChecked(false);
      if (!alive) return;
    }
  }
}

// Order matters: state and repaint first, then the group is cleared, then OnClick. A check box
// raises OnClick on every call, even with an unchanged value. A radio raises it only when turning
// on from off, so SetChecked(true) on a checked radio stays silent.
void TspSkinCheckRadioBox::SetChecked(bool value) {
  const bool was = FChecked;
  FChecked = value;
  // A grayed box stays grayed when it is unchecked.
  if (value)
    FState = TspCheckBoxState::cbChecked;
  else if (FState == TspCheckBoxState::cbChecked)
    FState = TspCheckBoxState::cbUnchecked;
  Invalidate();
  auto alive = FLife.LocalWatch();
  if (value) UncheckGroup();
  if (alive && (!FRadio || (value && !was))) RaiseClick();
}

// Always raises OnClick, even when the state does not change.
void TspSkinCheckRadioBox::SetState(TspCheckBoxState value) {
  FState = value;
  FChecked = value == TspCheckBoxState::cbChecked;
  Invalidate();
  auto alive = FLife.LocalWatch();
  if (FChecked) UncheckGroup();
  if (alive) RaiseClick();
}

// A radio only turns on. A check box with AllowGrayed cycles unchecked, grayed, checked,
// unchecked. Without AllowGrayed, a grayed box goes to checked.
void TspSkinCheckRadioBox::ClickToggle() {
  if (FRadio) {
    if (!FChecked) SetChecked(true);
    return;
  }
  if (FAllowGrayed && FState == TspCheckBoxState::cbUnchecked)
    SetState(TspCheckBoxState::cbGrayed);
  else
    SetChecked(FState != TspCheckBoxState::cbChecked);
}

void TspSkinCheckRadioBox::SetRadio(bool value) {
  if (FRadio == value) return;
  FRadio = value;
  Invalidate();
}

void TspSkinCheckRadioBox::SetCanFocused(bool value) {
  FCanFocused = value;
  SetTabStop(value);
}

void TspSkinCheckRadioBox::SetFlat(bool value) {
  FFlat = value;
  Invalidate();
}

void TspSkinCheckRadioBox::SetWordWrap(bool value) {
  FWordWrap = value;
  Invalidate();
}

void TspSkinCheckRadioBox::SetUseSkinFontColor(bool value) {
  FUseSkinFontColor = value;
  Invalidate();
}

void TspSkinCheckRadioBox::SetImages(TImageList* value) {
  FImages = value;
  Invalidate();
}

void TspSkinCheckRadioBox::SetImageIndex(int value) {
  FImageIndex = value;
  Invalidate();
}

// --- pointer and keys

void TspSkinCheckRadioBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // A press marks the box held and hot; MouseUp toggles only if the pointer is still inside.
  if (button == mbLeft && Enabled()) {
    FDown = true;
    FMouseIn = true;
    Invalidate();
  }
  TspSkinCustomControl::MouseDown(button, shift, x, y);
}

void TspSkinCheckRadioBox::MouseMove(TShiftState shift, int x, int y) {
  // While held, the hot look follows the pointer in and out, and this decides whether the release
  // toggles.
  if (FDown) {
    const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
    if (inside != FMouseIn) {
      FMouseIn = inside;
      Invalidate();
    }
  }
  TspSkinCustomControl::MouseMove(shift, x, y);
}

void TspSkinCheckRadioBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // The toggle's OnClick may free the box, so the base MouseUp is skipped when it did.
  auto alive = FLife.LocalWatch();
  if (button == mbLeft && FDown) {
    FDown = false;
    if (FMouseIn) ClickToggle();
    if (!alive) return;
  }
  TspSkinCustomControl::MouseUp(button, shift, x, y);
}

// Without effects, the fade jumps straight to its end value. Otherwise the timer starts if idle,
// and MorphTick walks toward 1 or 0 according to FMouseIn.
void TspSkinCheckRadioBox::StartMorph() {
  if (!Morph()) {
    FMorphKf = FMouseIn ? 1 : 0;
    Invalidate();
    return;
  }
  if (!FMorphTimer->Enabled()) {
    FMorphTimer->SetInterval(kMorphInterval);
    FMorphTimer->SetEnabled(true);
  }
}

void TspSkinCheckRadioBox::MorphTick() {
  if (!Morph()) {
    FMorphKf = FMouseIn ? 1 : 0;
    FMorphTimer->SetEnabled(false);
    return;
  }
  // Clamped to 0..1. The tick that finds the value already at its target stops the timer, so
  // reversing mid-fade simply walks back.
  if (FMouseIn && FMorphKf < 1)
    FMorphKf = std::min(1.0, FMorphKf + 0.2);
  else if (!FMouseIn && FMorphKf > 0)
    FMorphKf = std::max(0.0, FMorphKf - 0.2);
  else
    FMorphTimer->SetEnabled(false);
  Invalidate();
}

void TspSkinCheckRadioBox::WndProc(TMessage& m) {
  auto alive = FLife.LocalWatch();
  switch (m.Msg) {
    // The base handler runs first and may free the box through user handlers, hence the alive test
    // before touching flags.
    case CM_MOUSEENTER:
      TspSkinCustomControl::WndProc(m);
      if (alive && !IsDesigning() && Enabled()) {
        FMouseIn = true;
        StartMorph();
      }
      return;
    case CM_MOUSELEAVE:
      TspSkinCustomControl::WndProc(m);
      // A leave while held keeps the hot look; MouseMove tracks it instead.
      if (alive && !IsDesigning() && !FDown) {
        FMouseIn = false;
        StartMorph();
      }
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A press on an unfocused box focuses it first; one the focus did not reach is dropped.
      if (!FocusForPress(FCanFocused, FClicksDisabled)) return;
      break;
    case WM_KEYUP:
      // Space acts on release, and only on a focusable, focused box.
      if (m.WParam == VK_SPACE && FCanFocused && Focused()) {
        ClickToggle();
        return;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_TEXTCHANGED:
      Invalidate();
      break;
    case CM_ENABLEDCHANGED:
      // An enable change drops hover and the fade at once, without a fade-out.
      FMorphTimer->SetEnabled(false);
      FMouseIn = false;
      FMorphKf = 0;
      Invalidate();
      break;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<uint32_t>(m.WParam), Caption()) && Enabled() && Showing()) {
        // Setting the focus can run handlers that free the box, so alive is checked before
        // toggling. Result 1 reports the accelerator handled.
        if (FCanFocused && CanFocus()) SetFocus();
        if (!alive) return;
        ClickToggle();
        if (alive) m.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TspSkinCustomControl::WndProc(m);
}

// --- painting

void TspSkinCheckRadioBox::Paint() {
  if (Width() <= 0 || Height() <= 0) return;
  GetSkinData();
  const TspDataSkinCheckRadioControl* r = CheckRecord();
  // Only a fade strictly between 0 and 1 needs the blend; at either end the base paint shows a
  // single picture.
  if (!r || !Morph() || FMorphKf <= 0 || FMorphKf >= 1) {
    TspSkinCustomControl::Paint();
    return;
  }
  // Half way between the idle and the hot look.
  TBitmap normal(Width(), Height()), hot(Width(), Height());
  // Both end pictures are built at full size, and DrawMorph mixes them by FMorphKf in the record's
  // morph kind.
  DrawPicture(normal, *r, false);
  DrawPicture(hot, *r, true);
  TBitmap b(Width(), Height());
  {
    TCanvas c(b);
    DrawMorph(c, 0, 0, normal, hot, FMorphKf, r->MorphKind);
  }
  DrawControlPicture(b);
}

void TspSkinCheckRadioBox::CreateControlSkinImage(TBitmap& b) {
  const TspDataSkinCheckRadioControl* r = CheckRecord();
  if (!r) {
    TspSkinCustomControl::CreateControlSkinImage(b);
    return;
  }
  // The hot picture appears only once a fade is complete, or when fading is off; mid-fade, Paint
  // does the blending.
  DrawPicture(b, *r, FMouseIn && (!Morph() || FMorphKf >= 1));
}

void TspSkinCheckRadioBox::DrawPicture(TBitmap& b, const TspDataSkinCheckRadioControl& r, bool hot) {
  const TspControlSkinGeometry& g = Geometry();
  // Falls back to the normal skin rect when the record's hot piece is empty.
  const TRect active = PieceOrEmpty(SaneRect(r.ActiveSkinRect), g.Picture());
  CreateSkinControlImage(b, g.Picture(), hot && !active.IsEmpty() ? active : g.SkinRect());
  b.SetSize(Width(), Height());
  // The check area keeps its place at the left; the text area follows the width and height.
  const TspSkinGeometry moved = SkinLayout();
  // Growth of the client rect over the skin's. Example: skin client 100x20, control client 130x24
  // gives dx 30, dy 4. The text area widens by 30 and deepens by 4, while the check area only
  // deepens by 4.
  const int dx = moved.ClRect.Width() - g.ClRect().Width(), dy = moved.ClRect.Height() - g.ClRect().Height();
  const TRect ci = SaneRect(r.CheckImageArea);
  const TRect area{ci.Left, ci.Top, ci.Right, ci.Bottom + dy};
  TRect text = SaneRect(r.TextArea);
  text.Right += dx, text.Bottom += dy;
  TCanvas c(b);
  DrawCheckPicture(c, r, area, hot);
  TFont font = DefaultFont();
  if (UseSkinFont()) {
    font.SetName(r.FontName);
    font.SetHeight(r.FontHeight);
    font.SetStyle(r.FontStyle);
  }
  // A disabled box takes the skin's disabled colour even when UseSkinFontColor is off.
  font.SetColor(!Enabled()          ? r.UnEnabledFontColor
                : !FUseSkinFontColor ? DefaultFont().Color()
                : hot                ? r.ActiveFontColor
                                     : r.FontColor);
  c.Font() = font;
  DrawCaption(c, text);
}

void TspSkinCheckRadioBox::DrawCheckPicture(TCanvas& c, const TspDataSkinCheckRadioControl& r,
                                            const TRect& area, bool hot) {
  const TBitmap* picture = Geometry().Picture();
  bool halve = false;
  const TRect piece = CheckPiece(r, FState, hot, Enabled(), halve);
  // Nothing is drawn when the chosen piece is not within the skin picture.
  if (!PieceInPicture(picture, piece)) return;
  TBitmap image = SizedPiece(picture, piece, piece.Width(), piece.Height());
  if (halve) {
    TspEffectBmp e(image);
    e.ChangeBrightness(0.5);
    TBitmap dim;
    e.AssignTo(dim);
    image = std::move(dim);
  }
  // Centred vertically in the check area. Example: area height 25, piece height 13 gives Top + 12
  // - 6 = Top + 6.
  c.Draw(area.Left, area.Top + area.Height() / 2 - piece.Height() / 2, image);
}

void TspSkinCheckRadioBox::DrawCaption(TCanvas& c, TRect r) {
  c.SetBkMode(TRANSPARENT);
  const TImageList* images = FImages.Get();
  // The image is drawn only for an index inside the list, and the text then starts the image's
  // width plus 2 px further right.
  if (images && FImageIndex >= 0 && FImageIndex < images->Count()) {
    images->Draw(c, r.Left, r.Top + r.Height() / 2 - images->Height() / 2, FImageIndex, Enabled());
    r.Left += images->Width() + 2;
  }
  const std::string text = Caption();
  if (FWordWrap) {
    TRect measured = r;
    c.DrawText(text, measured, DT_WORDBREAK | DT_CALCRECT);
    // Wrapped text is measured first to centre it; text taller than r starts at r.Top instead of
    // above it.
    const int top = r.Top + std::max(0, (r.Height() - measured.Height()) / 2);
    TRect place{r.Left, top, r.Right, r.Bottom};
    c.DrawText(text, place, DT_WORDBREAK);
  } else {
    c.DrawText(text, r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  }
  if (Focused() && !text.empty()) {
    // The focus frame hugs the single-line text extent, 2 px to the left and 1 px above and below,
    // and its right edge is clipped to r.
    TRect measured = r;
    c.DrawText(text, measured, DT_SINGLELINE | DT_CALCRECT);
    const int top = r.Top + (r.Height() - measured.Height()) / 2;
    DrawSkinFocusRect(c, TRect{r.Left - 2, top - 1, std::min(r.Right, r.Left + measured.Width() + 2),
                               top + measured.Height() + 1});
  }
}

void TspSkinCheckRadioBox::CreateControlDefaultImage(TBitmap& b) {
  TCanvas c(b);
  const int w = Width(), h = Height();
  c.Brush().SetColor(clBtnFace);
  c.FillRect(TRect{0, 0, w, h});
  // A flat box shows its outer frame only while hot or focused.
  if (!FFlat || FMouseIn || Focused()) {
    c.Brush().SetColor(clBtnShadow);
    c.FrameRect(TRect{0, 0, w, h});
  }
  // A 14x14 box at x 3..17, centred vertically. Example: height 25 gives y 5..19.
  const TRect box{3, h / 2 - 7, 17, h / 2 + 7};
  c.Brush().SetColor(clWindow);
  c.FillRect(box);
  c.Brush().SetColor(FMouseIn ? kHotFrame : clBtnShadow);
  c.FrameRect(box);
  // Disabled wins over grayed; an unchecked box draws no mark at all.
  const TColor mark = !Enabled() ? clBtnShadow : FState == TspCheckBoxState::cbGrayed ? clGrayText : clBlack;
  if (FState != TspCheckBoxState::cbUnchecked) {
    if (FRadio)
      DrawRadioImage(c, 7, h / 2 - 3, mark);
    else
      DrawCheckImage(c, 7, h / 2 - 4, mark);
  }
  c.Font() = DefaultFont();
  if (!Enabled()) c.Font().SetColor(clBtnShadow);
  // The caption starts at x 19, two pixels right of the box.
  DrawCaption(c, TRect{19, 0, w, h});
}

}  // namespace velvora::engine
