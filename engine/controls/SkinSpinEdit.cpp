/*
 * Number spinning controls. TspNumberRules holds the value type, decimals and limits, and formats,
 * validates, parses and clamps text. TspRepeatButtons keeps the hot and down state of two arrow
 * buttons (0 up, 1 down) and a timer that calls a step callback while one is held. TspSkinNumEdit
 * filters typed characters and turns the arrow keys and the wheel into up and down events.
 * TspSkinSpinEdit owns one such edit and keeps FValue clamped. Its own text writes run under
 * FStopCheck so they do not re-enter EditChanged. It also lays out the edit and the buttons from a
 * record or plainly. TspSkinUpDown steps an integer position with the same buttons.
 */
#include "engine/controls/SkinSpinEdit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/controls/SkinCtrls.h"
#include "engine/graphics/SkinPieces.h"
#include "platform/graphics/TextEngine.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

// ---------------------------------------------------------------- TspNumberRules

void TspNumberRules::SetDecimal(int value) { FDecimal = std::clamp(value, 0, 15); }

void TspNumberRules::SetMin(double value) {
  FMin = value;
  UpdateClampOn();
}

void TspNumberRules::SetMax(double value) {
  FMax = value;
  UpdateClampOn();
}

// With LimitsSet, clamping is on when either limit is nonzero; otherwise it is on when the limits
// differ. For min 5 and max 5, clamping is on only with LimitsSet; for 0 and 0 it is off either
// way.
void TspNumberRules::UpdateClampOn() {
  FClampOn = FWhen == TspClampWhen::LimitsSet ? FMin != 0 || FMax != 0 : FMin != FMax;
}

double TspNumberRules::Clamp(double v) const {
  if (!FClampOn) return v;
  if (v < FMin) return FMin;
  if (v > FMax) return FMax;
  return v;
}

std::string TspNumberRules::Text(double v) const {
  // Infinite or NaN values are shown as 0.
  if (!std::isfinite(v)) v = 0;
  char buf[400];
  if (FType == TspValueType::vtFloat) {
    const int decimals = std::clamp(FDecimal, 0, 15);
    // 15 significant digits: the decimals that fit beside the integer part.
    const int intDigits = std::fabs(v) < 1 ? 1 : static_cast<int>(std::floor(std::log10(std::fabs(v)))) + 1;
    const int d = std::clamp(std::min(decimals, 15 - intDigits), 0, decimals);
    std::snprintf(buf, sizeof buf, "%.*f", d, v);
  } else {
    // Integers are formatted by rounding in the current mode, which by default is to nearest even:
    // 2.5 gives "2".
    std::snprintf(buf, sizeof buf, "%.0f", std::nearbyint(v));  // half to even
  }
  return buf;
}

// Accepts an optional leading '-', digits, and for floats one separator that is not first; at
// least one digit is required. With "," as separator, "-,5" and "5," pass, while ",5", "" and "-"
// fail.
bool TspNumberRules::IsNumText(const std::string& s, const std::string& separator) const {
  if (s.empty() || s == "-") return false;
  const bool fl = FType == TspValueType::vtFloat && !separator.empty();
  bool sep = false, digit = false;
  for (size_t i = 0; i < s.size();) {
    if (fl && s.compare(i, separator.size(), separator) == 0) {
      if (sep || i == 0) return false;
      sep = true;
      i += separator.size();
      continue;
    }
    const char ch = s[i];
    if (ch == '-') {
      if (i != 0) return false;
    } else if (ch >= '0' && ch <= '9') {
      digit = true;
    } else {
      return false;
    }
    ++i;
  }
  return digit;
}

double TspNumberRules::Parse(const std::string& s, const std::string& separator) const {
  // The separator as a point, for strtod in the C locale's way.
  std::string c;
  c.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (!separator.empty() && s.compare(i, separator.size(), separator) == 0) {
      c.push_back('.');
      i += separator.size();
    } else {
      c.push_back(s[i++]);
    }
  }
  const double v = std::strtod(c.c_str(), nullptr);
  // An overflow to infinity maps to ±1e300. Integer values truncate toward zero, so -3.7 gives -3.
  if (!std::isfinite(v)) return v < 0 ? -1e300 : 1e300;
  return FType == TspValueType::vtInteger ? std::trunc(v) : v;
}

// t is the typed value and c the clamped one. Rewrite when appending digits can only carry t
// further past a limit: t 150 with max 100, t -50 with min -10, or a sign that no limit allows. A
// t below a positive min, such as 3 on the way to 30 with min 10, is left to be typed on.
bool TspNumberRules::MustRewrite(double t, double c) const {
  if (c < 0 && t < 0 && c > t) return true;
  if (!(c < 0 && t < 0) && c < t) return true;
  if (FMin > 0 && t < 0) return true;
  if (FMax < 0 && t > 0) return true;
  return false;
}

// ---------------------------------------------------------------- TspRepeatButtons

TspRepeatButtons::TspRepeatButtons(std::function<void(int)> step)
    : FStep(std::move(step)), FTimer(MakeIdleTimer([this] { Tick(); })) {}

TspRepeatButtons::~TspRepeatButtons() = default;

int TspRepeatButtons::ButtonAt(TPoint p) const {
  for (int i = 0; i < 2; ++i)
    if (FButtons[i].R.Contains(p)) return i;
  return -1;
}

bool TspRepeatButtons::Move(TPoint p) {
  bool changed = false;
  for (int i = 0; i < 2; ++i) {
    // While a button is held, only that one can turn hot.
    const bool in = FButtons[i].R.Contains(p) && (FCapture == -1 || FCapture == i);
    if (in == FButtons[i].MouseIn) continue;
    FButtons[i].MouseIn = in;
    changed = true;
    // Returns whether any hot flag changed, so the caller repaints only then.
    if (FCapture != i) continue;
    // Leaving the held button pauses its repeat; coming back resumes it soon.
    if (!in) {
      FTimer->SetEnabled(false);
    } else if (FTimerMode != 0) {
      FWait = false;
      FTimer->SetInterval(kReenterDelay);
      FTimer->SetEnabled(true);
    }
  }
  return changed;
}

void TspRepeatButtons::Press(int i) {
  // An index outside 0..1 is ignored.
  if (i < 0 || i > 1) return;
  FCapture = i;
  FButtons[i].MouseIn = FButtons[i].Down = true;
  FButtons[1 - i].MouseIn = false;
  // Button 0 maps to mode 2 and button 1 to mode 1; Tick maps them back, and 0 means no repeat.
  FTimerMode = i == 0 ? 2 : 1;
  FWait = true;
  // The timer is stopped before the interval change, so the first delay counts from this press.
  FTimer->SetEnabled(false);
  FTimer->SetInterval(kFirstDelay);
  FTimer->SetEnabled(true);
}

std::pair<int, bool> TspRepeatButtons::Release(TPoint p) {
  FTimer->SetEnabled(false);
  FTimerMode = 0;
  const int held = FCapture;
  FCapture = -1;
  // Returns the held index and whether the pointer is still on it, or {-1,false} when nothing was
  // held.
  if (held < 0) return {-1, false};
  FButtons[held].Down = false;
  const bool on = FButtons[held].R.Contains(p);
  FButtons[held].MouseIn = on;
  return {held, on};
}

void TspRepeatButtons::Leave() {
  for (TButton& b : FButtons) b.MouseIn = false;
}

void TspRepeatButtons::Tick() {
  // The first tick after a press only switches to the repeat interval. Stepping starts one
  // kRepeatDelay later; the press itself never steps.
  if (FWait) {
    FWait = false;
    FTimer->SetEnabled(false);
    FTimer->SetInterval(kRepeatDelay);
    FTimer->SetEnabled(true);
    return;
  }
  if (FTimerMode == 0) {
    FTimer->SetEnabled(false);
    return;
  }
  const int button = FTimerMode == 2 ? 0 : 1;
  if (FStep) FStep(button);
}

void DrawDefaultArrowButton(TCanvas& c, const TRect& r, bool hot, bool down, int dir, bool enabled) {
  // The pressed face is drawn only when down and hot. dir is clamped to 0..3 and translated
  // through kDirections into DrawArrowImage's codes.
  DrawDefaultButtonFace(c, r, down && hot ? TspDefaultFace::dfPressed : hot ? TspDefaultFace::dfHot : TspDefaultFace::dfNormal);
  static constexpr int kDirections[] = {3, 4, 1, 2};
  DrawArrowImage(c, r, enabled ? clBlack : TColor(0x808080), kDirections[std::clamp(dir, 0, 3)]);
}

// A record's button rectangle is the control's own (in its picture rectangle) when it lies
// inside that rectangle. Otherwise it names a piece elsewhere in the picture: the button then
// goes where the plain look puts it and shows that piece in its normal state too.
static bool ButtonInControl(const TRect& b, const TRect& skinRect) {
  // Example with a 60 by 20 picture rectangle: {45,0,60,10} lies inside, while {70,0,85,10} does
  // not, so that button is placed.
  return !b.IsEmpty() && b.Left >= 0 && b.Top >= 0 && b.Right <= skinRect.Width() && b.Bottom <= skinRect.Height();
}

// The piece a skinned arrow button shows: pressed, hot, or (for a button placed as the plain
// look places it) its normal piece; empty: the base picture shows it.
static TRect ButtonPiece(const TRect& normal, const TRect& active, TRect pressed, bool hot, bool down, bool placed) {
  // A missing pressed piece falls back to the active piece. The hot state is shown only if an
  // active piece exists.
  if (pressed.IsEmpty()) pressed = active;
  if (down) return pressed;
  if (hot && !active.IsEmpty()) return active;
  return placed ? normal : TRect{};
}

// ---------------------------------------------------------------- TspSkinNumEdit

TspSkinNumEdit::TspSkinNumEdit(TComponent* owner) : TspCustomEdit(owner) {}

bool TspSkinNumEdit::Accepts(uint32_t ch) const {
  const std::string sep = LocaleDecimalSeparator();
  // The separator counts only for floats and only when it is a single byte.
  const bool isSep = FFloat && !sep.empty() && static_cast<unsigned char>(sep[0]) == ch && sep.size() == 1;
  // With the editor disabled, printable characters and backspace are refused; other control
  // characters still pass.
  if (!FEditorEnabled && (ch >= 32 || ch == 8)) return false;
  // Enter (13) is always refused.
  if (ch < 32) return ch != 13;
  if (isSep) return Text().find(sep) == std::string::npos;
  if (ch == '-') {
    // A '-' typed over a selection starting at 0 replaces it, so it is allowed even if the text
    // already has one.
    if (SelStart() == 0 && SelLength() > 0) return true;
    if (SelStart() != 0) return false;
    return Text().find('-') == std::string::npos;
  }
  return ch >= '0' && ch <= '9';
}

void TspSkinNumEdit::SetTextColor(TColor value) {
  FTextColor = value;
  Invalidate();
}

void TspSkinNumEdit::KeyPress(uint32_t& key) {
  if (key != 0 && !Accepts(key)) {
    // Zeroing the key keeps the base edit from inserting it.
    key = 0;
    MessageBeep(0);
    return;
  }
  TspCustomEdit::KeyPress(key);
}

void TspSkinNumEdit::KeyDown(uint16_t& key, TShiftState shift) {
  if (key == VK_UP || key == VK_DOWN) {
    const TNotifyEvent e = key == VK_UP ? OnUpClick : OnDownClick;
    // The arrow keys are consumed and become up or down clicks instead of caret moves.
    key = 0;
    if (e) e(this);
    return;
  }
  TspCustomEdit::KeyDown(key, shift);
}

void TspSkinNumEdit::WndProc(TMessage& m) {
  if (m.Msg == WM_MOUSEWHEEL) {
    // A positive wheel delta steps up; the wheel is always reported handled.
    const TNotifyEvent e = WheelDelta(m.WParam) > 0 ? OnUpClick : OnDownClick;
    if (e) e(this);
    m.Result = 1;
    return;
  }
  TspCustomEdit::WndProc(m);
}

// ---------------------------------------------------------------- TspSkinSpinEdit

TspSkinSpinEdit::TspSkinSpinEdit(TComponent* owner)
    : TspSkinCustomControl(owner), FButtons([this](int b) { Step(b, false); }) {
  SetSkinDataName("spinedit");
  FEdit = new TspSkinNumEdit(this);
  FEdit->SetParent(this);
  FEdit->SetTextColor(DefaultFont().Color());
  FEdit->OnChange = [this](TObject*) { EditChanged(); };
  FEdit->OnUpClick = [this](TObject*) { Step(0, true); };
  FEdit->OnDownClick = [this](TObject*) { Step(1, true); };
  FEdit->OnEnter = [this](TObject*) {
    FEditFocused = true;
    UpdateColours();
    Invalidate();
    // Each handler is copied before the call, so a handler that reassigns its event does not
    // destroy the function while it runs.
    if (const TNotifyEvent e = OnEditEnter) e(this);
  };
  FEdit->OnExit = [this](TObject*) {
    FEditFocused = false;
    // Leaving the edit replaces partial or invalid text with the last valid value.
    WriteText(FValue);  // what was typed, normalised
    UpdateColours();
    Invalidate();
    if (const TNotifyEvent e = OnEditExit) e(this);
  };
  FEdit->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) {
    if (const TKeyEvent e = OnEditKeyDown) e(this, key, shift);
  };
  FEdit->OnKeyUp = [this](TObject*, uint16_t& key, TShiftState shift) {
    if (const TKeyEvent e = OnEditKeyUp) e(this, key, shift);
  };
  FEdit->OnKeyPress = [this](TObject*, uint32_t& key) {
    if (const TKeyPressEvent e = OnEditKeyPress) e(this, key);
  };
  WriteText(0);
  // SetBounds runs Layout, so the edit must already exist at this point.
  SetBounds(0, 0, 120, 20);
}

// Kills the lifetime first, so any alive watch in a call still on the stack reads false.
TspSkinSpinEdit::~TspSkinSpinEdit() { FLife.Kill(); }

bool TspSkinSpinEdit::IsNumText(const std::string& text) const {
  return FRules.IsNumText(text, LocaleDecimalSeparator());
}

void TspSkinSpinEdit::WriteText(double value) {
  // The previous flag is restored rather than cleared, so a write nested in another keeps the
  // outer suppression.
  const bool was = FStopCheck;
  FStopCheck = true;
  FEdit->SetText(FRules.Text(value));
  FStopCheck = was;
}

// Clamps and rewrites the text without firing OnChange.
void TspSkinSpinEdit::SimpleSetValue(double value) {
  FValue = FRules.Clamp(value);
  WriteText(FValue);
}

void TspSkinSpinEdit::SetValue(double value) {
  SimpleSetValue(value);
  // OnChange fires even when the clamped value is unchanged.
  if (OnChange) OnChange(this);
}

void TspSkinSpinEdit::SetMinValue(double value) {
  FRules.SetMin(value);
  // Raising the minimum above the value pulls the value up, with OnChange. Lowering the maximum
  // below it does the same downward.
  if (value > FValue) SetValue(value);
}

void TspSkinSpinEdit::SetMaxValue(double value) {
  FRules.SetMax(value);
  if (value < FValue) SetValue(value);
}

void TspSkinSpinEdit::SetDecimal(int value) {
  FRules.SetDecimal(value);
  WriteText(FValue);
}

void TspSkinSpinEdit::SetValueType(TspValueType value) {
  if (FRules.Type() == value) return;
  FRules.SetType(value);
  if (value == TspValueType::vtInteger) {
    // Integer mode rounds the increment; a result of 0 (from 0.3, say) becomes 1 so stepping still
    // moves. FValue is kept as is, and only its text is reformatted.
    FIncrement = std::nearbyint(FIncrement);
    if (FIncrement == 0) FIncrement = 1;
  }
  FEdit->SetFloat(value == TspValueType::vtFloat);
  WriteText(FValue);
}

void TspSkinSpinEdit::SetUseSkinSize(bool value) {
  FUseSkinSize = value;
  ChangeSkinData();
}

void TspSkinSpinEdit::EditChanged() {
  if (FStopCheck) return;
  const std::string sep = LocaleDecimalSeparator();
  const std::string text = FEdit->Text();
  // OnChange fires only when the clamped value differs. With max 100, typing "150" sets 100 and
  // rewrites the text to "100" with the caret at the end.
  if (!FRules.IsNumText(text, sep)) return;  // the last valid value stays
  const double t = FRules.Parse(text, sep);
  const double c = FRules.Clamp(t);
  auto alive = FLife.LocalWatch();
  if (c != FValue) {
    FValue = c;
    if (OnChange) OnChange(this);
    // OnChange may destroy the control.
    if (!alive) return;
  }
  if (FRules.MustRewrite(t, c)) {
    WriteText(c);
    FEdit->SetSelStart(static_cast<int>(FEdit->Text().size()));
  }
}

void TspSkinSpinEdit::Step(int button, bool click) {
  auto alive = FLife.LocalWatch();
  // SetValue clamps and fires OnChange. The click event follows only for user clicks: keys, the
  // wheel, or a release over a button.
  SetValue(FValue + (button == 0 ? FIncrement : -FIncrement));
  if (!alive || !click) return;
  const TNotifyEvent e = button == 0 ? OnUpButtonClick : OnDownButtonClick;
  if (e) e(this);
}

void TspSkinSpinEdit::SetBounds(int left, int top, int width, int height) {
  auto alive = FLife.LocalWatch();
  TspSkinCustomControl::SetBounds(left, top, width, height);
  // Layout is rerun after every resize unless a handler destroyed the control.
  if (alive) Layout();
}

void TspSkinSpinEdit::ChangeSkinData() {
  auto alive = FLife.LocalWatch();
  TspSkinCustomControl::ChangeSkinData();
  if (!alive) return;
  const auto* r = FindRecord<TspDataSkinSpinEditControl>();
  TFont f = DefaultFont();
  if (r && UseSkinFont()) {
    f.SetName(r->FontName);
    // The record's font height is bounded to ±200.
    f.SetHeight(std::clamp(r->FontHeight, -200, 200));
    f.SetStyle(r->FontStyle);
  }
  FEdit->Font() = f;
  // With a record, the edit is transparent so the skin picture shows behind the text.
  FEdit->SetEditTransparent(r != nullptr);
  if (r && FUseSkinSize) {
    const int h = SaneRect(r->SkinRect).Height();
    // This SetBounds also runs Layout.
    if (h > 0 && h != Height()) SetBounds(Left(), Top(), Width(), h);
    if (!alive) return;
  }
  UpdateColours();
  Layout();
}

void TspSkinSpinEdit::UpdateColours() {
  const auto* r = SkinUsable() ? FindRecord<TspDataSkinSpinEditControl>() : nullptr;
  // Hover or edit focus selects the active colour; being disabled overrides both.
  TColor c = r ? ((FEditFocused || FMouseIn) ? r->ActiveFontColor : r->FontColor) : DefaultFont().Color();
  if (!Enabled()) c = r ? r->DisabledFontColor : clGrayText;
  FEdit->SetTextColor(c);
}

void TspSkinSpinEdit::Layout() {
  if (!FEdit) return;
  const int w = Width(), h = Height();
  const auto* r = SkinUsable() ? FindRecord<TspDataSkinSpinEditControl>() : nullptr;
  TRect area;
  if (!r) {
    // Plain layout: a 15-pixel button column with a 2-pixel margin, split at h/2. For 120 by 20
    // this gives up {103,2,118,10}, down {103,10,118,18}, edit area {2,2,103,18}.
    FButtons.Rect(0) = {w - 17, 2, w - 2, h / 2};
    FButtons.Rect(1) = {w - 17, h / 2, w - 2, h - 2};
    area = {2, 2, w - 17, h - 2};
  } else {
    const TRect sr = Geometry().SkinRect(), cl = Geometry().ClRect();
    const int dx = w - sr.Width();
    TRect up = SaneRect(r->UpButtonRect), down = SaneRect(r->DownButtonRect);
    // Buttons right of RTPoint move with the width growth dx.
    if (up.Left > Geometry().RTPoint().X) up = {up.Left + dx, up.Top, up.Right + dx, up.Bottom};
    if (down.Left > Geometry().RTPoint().X) down = {down.Left + dx, down.Top, down.Right + dx, down.Bottom};
    // The client area's right edge keeps its distance from the right. With a picture width of 100,
    // cl.Right 85 and w 150, area.Right is 135.
    area = {cl.Left, cl.Top, w + cl.Right - sr.Width(), cl.Bottom};
    FPlacedButtons = !ButtonInControl(SaneRect(r->UpButtonRect), sr) || !ButtonInControl(SaneRect(r->DownButtonRect), sr);
    if (FPlacedButtons) {
      // Placed buttons take the record's up-button width, bounded to 1..w/2, and stack at the
      // area's right end; the edit loses that width plus 1.
      const int bw = std::clamp(SaneRect(r->UpButtonRect).Width(), 1, std::max(1, w / 2));
      up = {area.Right - bw, area.Top, area.Right, area.Top + area.Height() / 2};
      down = {area.Right - bw, up.Bottom, area.Right, area.Bottom};
      area.Right -= bw + 1;
    } else if (!FUseSkinSize) {
      const int d = h - sr.Height();
      area.Bottom += d;
      // Buttons are stretched by the height growth d. Otherwise the span from up's top to down's
      // bottom plus d is split in half: up {80,2,95,10} and down {80,10,95,18} with d 10 become
      // {80,2,95,15} and {80,15,95,28}.
      if (down.Bottom < up.Bottom) {
        up.Bottom += d;
        down.Bottom += d;
      } else {
        const TRect all{up.Left, up.Top, down.Right, down.Bottom + d};
        const int mid = all.Top + all.Height() / 2;
        up = {all.Left, all.Top, all.Right, mid};
        down = {all.Left, mid, all.Right, all.Bottom};
      }
    }
    FButtons.Rect(0) = up;
    FButtons.Rect(1) = down;
  }
  // The edit is one text line plus 2 high, centred vertically, and no taller than the area (at
  // least 1).
  const int eh = text::Metrics(FEdit->Font()).Height + 2;
  const int top = area.Top + area.Height() / 2 - eh / 2;
  FEdit->SetBounds(area.Left + (r ? 0 : 0), top, std::max(0, area.Width()), std::min(eh, std::max(1, area.Height())));
  Invalidate();
}

void TspSkinSpinEdit::DrawButtons(TBitmap& b, bool skinned) {
  TCanvas c(b);
  const auto* r = skinned ? FindRecord<TspDataSkinSpinEditControl>() : nullptr;
  for (int i = 0; i < 2; ++i) {
    const TRect br = FButtons.Rect(i);
    // A held button shows pressed only while the pointer is over it.
    const bool hot = FButtons.Hot(i), down = FButtons.Down(i) && hot;
    if (!r) {
      DrawDefaultArrowButton(c, br, hot, down, i == 0 ? 0 : 1, Enabled());
      continue;
    }
    const TRect piece = ButtonPiece(SaneRect(i == 0 ? r->UpButtonRect : r->DownButtonRect),
                                    SaneRect(i == 0 ? r->ActiveUpButtonRect : r->ActiveDownButtonRect),
                                    SaneRect(i == 0 ? r->DownUpButtonRect : r->DownDownButtonRect), hot, down,
                                    FPlacedButtons);
    CopyPiece(c, br, Geometry().Picture(), PieceOrEmpty(piece, Geometry().Picture()));
  }
}

void TspSkinSpinEdit::CreateControlSkinImage(TBitmap& b) {
  const auto* r = FindRecord<TspDataSkinSpinEditControl>();
  const TRect active = r ? SaneRect(r->ActiveSkinRect) : TRect{};
  // The active picture is used only while hovered or focused, and only if its rectangle lies
  // inside the picture.
  const bool hot = (FMouseIn || FEditFocused) && PieceInPicture(Geometry().Picture(), active);
  if (hot)
    CreateHSkinImage(Geometry().LTPoint().X, active.Width() - Geometry().RTPoint().X, b, *Geometry().Picture(),
                     active, Width(), Height(), Geometry().StretchEffect());
  else
    TspSkinCustomControl::CreateControlSkinImage(b);
  // The buttons are drawn over either picture.
  DrawButtons(b, true);
}

void TspSkinSpinEdit::CreateControlDefaultImage(TBitmap& b) {
  TCanvas c(b);
  c.Brush().SetColor(clWindow);
  c.FillRect({0, 0, Width(), Height()});
  c.Brush().SetColor(clBtnShadow);
  c.FrameRect({0, 0, Width(), Height()});
  DrawButtons(b, false);
}

void TspSkinSpinEdit::WndProc(TMessage& m) {
  auto alive = FLife.LocalWatch();
  switch (m.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      TspSkinCustomControl::WndProc(m);
      if (!alive) return;
      FMouseIn = m.Msg == CM_MOUSEENTER;
      // Leaving clears both buttons' hot flags.
      if (!FMouseIn) FButtons.Leave();
      UpdateColours();
      Invalidate();
      return;
    case WM_SETFOCUS:
      TspSkinCustomControl::WndProc(m);
      // Focus given to the control passes on to the edit.
      if (alive && FEdit->CanFocus()) FEdit->SetFocus();
      return;
    case CM_ENABLEDCHANGED:
      TspSkinCustomControl::WndProc(m);
      if (!alive) return;
      FEdit->SetEnabled(Enabled());
      UpdateColours();
      return;
    default:
      break;
  }
  TspSkinCustomControl::WndProc(m);
}

void TspSkinSpinEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = FLife.LocalWatch();
  TspSkinCustomControl::MouseDown(button, shift, x, y);
  if (!alive || button != mbLeft) return;
  const int i = FButtons.ButtonAt({x, y});
  // A press outside both buttons does nothing here. A press on a button only starts the repeat;
  // the step comes later.
  if (i < 0) return;
  FButtons.Press(i);
  Invalidate();
}

void TspSkinSpinEdit::MouseMove(TShiftState shift, int x, int y) {
  TspSkinCustomControl::MouseMove(shift, x, y);
  if (FButtons.Move({x, y})) Invalidate();
}

void TspSkinSpinEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = FLife.LocalWatch();
  TspSkinCustomControl::MouseUp(button, shift, x, y);
  if (!alive || button != mbLeft) return;
  const auto [held, on] = FButtons.Release({x, y});
  Invalidate();
  // A short click thus gives one step, and a hold gives the repeats plus this one.
  if (held >= 0 && on) Step(held, true);  // once more on a release over the button
}

// ---------------------------------------------------------------- TspSkinUpDown

TspSkinUpDown::TspSkinUpDown(TComponent* owner)
    : TspSkinCustomControl(owner), FButtons([this](int b) { Step(b); }) {
  SetSkinDataName("hupdown");
  SetBounds(0, 0, 25, 50);
}

TspSkinUpDown::~TspSkinUpDown() { FLife.Kill(); }

void TspSkinUpDown::SetPosition(int value) {
  // Out-of-range values are ignored, not clamped. OnChange fires even for the same position.
  if (value < FMin || value > FMax) return;
  FPosition = value;
  Invalidate();
  if (OnChange) OnChange(this);
}

void TspSkinUpDown::SetMin(int value) {
  FMin = value;
  // Adjusts the position silently, with no repaint or OnChange.
  if (FPosition < FMin) FPosition = FMin;
}

void TspSkinUpDown::SetMax(int value) {
  FMax = value;
  if (FPosition > FMax) FPosition = FMax;
}

void TspSkinUpDown::SetOrientation(TspUDOrientation value) {
  if (FOrientation == value) return;
  FOrientation = value;
  SetSkinDataName(value == TspUDOrientation::udVertical ? "vupdown" : "hupdown");
  ChangeSkinData();
  Layout();
}

void TspSkinUpDown::SetUseSkinSize(bool value) {
  FUseSkinSize = value;
  ChangeSkinData();
  Layout();
}

TspSkinFit TspSkinUpDown::FitSkin(int w, int h) const {
  // Without UseSkinSize or a record, the size asked for is kept.
  if (!FUseSkinSize || !Geometry().HasRecord()) return {w, h, Geometry().Source()};
  return Geometry().FitTo(w, h);
}

void TspSkinUpDown::Layout() {
  const int w = Width(), h = Height();
  const auto* r = FUseSkinSize && SkinUsable() ? FindRecord<TspDataSkinUpDownControl>() : nullptr;
  FPlacedButtons = r && (!ButtonInControl(SaneRect(r->UpButtonRect), Geometry().SkinRect()) ||
                         !ButtonInControl(SaneRect(r->DownButtonRect), Geometry().SkinRect()));
  // The record's rectangles are used directly only with UseSkinSize and with both buttons inside
  // the control.
  if (r && !FPlacedButtons) {
    FButtons.Rect(0) = SaneRect(r->UpButtonRect);
    FButtons.Rect(1) = SaneRect(r->DownButtonRect);
  } else if (FOrientation == TspUDOrientation::udVertical) {
    FButtons.Rect(0) = {0, 0, w, h / 2};
    FButtons.Rect(1) = {0, h / 2, w, h};
  } else {
    // Horizontal: down (index 1) takes the left half and up the right half.
    FButtons.Rect(1) = {0, 0, w / 2, h};
    FButtons.Rect(0) = {w / 2, 0, w, h};
  }
}

void TspSkinUpDown::Step(int button) {
  if (FIncrement == 0) return;
  // Clamping keeps SetPosition from rejecting the step: position 95, increment 10 and max 100 give
  // 100.
  SetPosition(std::clamp(FPosition + (button == 0 ? FIncrement : -FIncrement), FMin, FMax));
}

void TspSkinUpDown::CreateControlSkinImage(TBitmap& b) {
  // Rectangles are refreshed before painting, since the size or record may have changed.
  Layout();
  const auto* r = FindRecord<TspDataSkinUpDownControl>();
  // Without UseSkinSize or a record, the plain look is drawn.
  if (!FUseSkinSize || !r) {
    CreateControlDefaultImage(b);
    return;
  }
  TspSkinCustomControl::CreateControlSkinImage(b);
  TCanvas c(b);
  for (int i = 0; i < 2; ++i) {
    const bool hot = FButtons.Hot(i), down = FButtons.Down(i) && hot;
    const TRect piece = ButtonPiece(SaneRect(i == 0 ? r->UpButtonRect : r->DownButtonRect),
                                    SaneRect(i == 0 ? r->ActiveUpButtonRect : r->ActiveDownButtonRect),
                                    SaneRect(i == 0 ? r->DownUpButtonRect : r->DownDownButtonRect), hot, down,
                                    FPlacedButtons);
    CopyPiece(c, FButtons.Rect(i), Geometry().Picture(), PieceOrEmpty(piece, Geometry().Picture()));
  }
}

void TspSkinUpDown::CreateControlDefaultImage(TBitmap& b) {
  Layout();
  TCanvas c(b);
  const bool v = FOrientation == TspUDOrientation::udVertical;
  for (int i = 0; i < 2; ++i)
    DrawDefaultArrowButton(c, FButtons.Rect(i), FButtons.Hot(i), FButtons.Down(i), v ? i : (i == 0 ? 3 : 2),
                           Enabled());
}

void TspSkinUpDown::WndProc(TMessage& m) {
  if (m.Msg == CM_MOUSELEAVE) {
    auto alive = FLife.LocalWatch();
    TspSkinCustomControl::WndProc(m);
    if (!alive) return;
    FButtons.Leave();
    Invalidate();
    return;
  }
  TspSkinCustomControl::WndProc(m);
}

void TspSkinUpDown::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = FLife.LocalWatch();
  TspSkinCustomControl::MouseDown(button, shift, x, y);
  if (!alive || button != mbLeft) return;
  // Rectangles are refreshed before the hit test.
  Layout();
  const int i = FButtons.ButtonAt({x, y});
  if (i < 0) return;
  FButtons.Press(i);
  Invalidate();
}

void TspSkinUpDown::MouseMove(TShiftState shift, int x, int y) {
  TspSkinCustomControl::MouseMove(shift, x, y);
  Layout();
  if (FButtons.Move({x, y})) Invalidate();
}

void TspSkinUpDown::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  auto alive = FLife.LocalWatch();
  TspSkinCustomControl::MouseUp(button, shift, x, y);
  if (!alive || button != mbLeft) return;
  const auto [held, on] = FButtons.Release({x, y});
  (void)on;  // an up-down steps on every release, wherever the pointer is
  Invalidate();
  if (held < 0) return;
  // The held button steps on release even off the button. Its click event follows unless the step
  // destroyed the control.
  Step(held);
  if (!alive) return;
  const TNotifyEvent e = held == 0 ? OnUpButtonClick : OnDownButtonClick;
  if (e) e(this);
}

}  // namespace velvora::engine
