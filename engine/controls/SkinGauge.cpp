/*
 * Draws a read-only progress gauge from a "gauge" skin record, with a plain framed green bar when
 * there is none. Paint looks up the record on every paint. With UseSkinSize on, or with no usable
 * record, the base class paints and CreateControlSkinImage draws the progress and text on its
 * picture. In free size, Paint builds the picture at the skin's own size, draws the progress,
 * stretches the result and only then draws the text. Two timers alternate for the animation:
 * PauseTick hands over to the frame timer, and FrameTick steps the frames and hands back. A skin
 * change stops both timers and ChangeSkinData restarts them if an animation was asked for.
 */
#include "engine/controls/SkinGauge.h"

#include <algorithm>
#include <cmath>

#include "engine/controls/SkinButton.h"
#include "engine/controls/SkinCtrls.h"
#include "engine/graphics/SkinPieces.h"

namespace velvora::engine {

using namespace platform;

namespace {
constexpr TColor kProgressGreen = 0 | 178 << 8 | 19 << 16;
}  // namespace

// Both timers call back into this gauge. Default size is 100 by 20.
TspSkinGauge::TspSkinGauge(TComponent* owner)
    : TspSkinCustomControl(owner),
      FPauseTimer(MakeIdleTimer([this] { PauseTick(); })),
      FFrameTimer(MakeIdleTimer([this] { FrameTick(); })) {
  SetSkinDataName("gauge");
  FWidth = 100;
  FHeight = 20;
}

// Kill makes the watches taken by FLife.LocalWatch in calls still running read false, which is
// what their alive checks test.
TspSkinGauge::~TspSkinGauge() { FLife.Kill(); }

void TspSkinGauge::SetMinValue(int value) {
  FRange.SetRange(value, FRange.Max());
  Invalidate();
}

void TspSkinGauge::SetMaxValue(int value) {
  FRange.SetRange(FRange.Min(), value);
  Invalidate();
}

void TspSkinGauge::SetValue(int value) {
  // Repaints only when the range reports that the value changed.
  if (FRange.SetValue(value)) Invalidate();
}

void TspSkinGauge::SetVertical(bool value) {
  FVertical = value;
  // The record name switches only at design time and never while loading. At run time GetSkinData
  // overwrites FVertical with the record's own orientation anyway.
  if (IsDesigning() && !IsLoading()) SetSkinDataName(value ? "vgauge" : "gauge");
  Invalidate();
}

void TspSkinGauge::SetUseSkinSize(bool value) {
  FUseSkinSize = value;
  // A full skin refresh is needed because FitSkin and Paint take different paths depending on this
  // flag.
  ChangeSkinData();
}

void TspSkinGauge::SetProgressText(const std::string& value) { this->ChangeAndRepaint(FProgressText, value); }

void TspSkinGauge::SetShowProgressText(bool value) { this->ChangeAndRepaint(FShowProgressText, value); }

void TspSkinGauge::SetShowPercent(bool value) { this->ChangeAndRepaint(FShowPercent, value); }

void TspSkinGauge::SetTextAlphaBlend(bool value) {
  FTextAlphaBlend = value;
  // Repaints only when there is a skin record and some text to show.
  if (HasSkinRecord() && !GaugeText().empty()) Invalidate();
}

void TspSkinGauge::SetTextAlphaBlendValue(int value) {
  // Out-of-range values are pinned, e.g. 300 becomes 255 and -5 becomes 0.
  FTextAlphaBlendValue = std::clamp(value, 0, 255);
  if (HasSkinRecord() && !GaugeText().empty()) Invalidate();
}

int TspSkinGauge::Percent() const {
  // Truncates rather than rounds, so a factor of 0.999 shows 99, not 100.
  return static_cast<int>(std::trunc(FRange.Factor() * 100));
}

std::string TspSkinGauge::GaugeText() const {
  // The caption and the percentage are joined with no space: "Loading" with 42 gives "Loading42%".
  std::string t = FShowProgressText ? FProgressText : std::string();
  if (FShowPercent) t += std::to_string(Percent()) + "%";
  return t;
}

TRect TspSkinGauge::CalcProgressRect(const TRect& r) const {
  const double k = FRange.Factor();
  TRect p = r;
  // Worked example: r is 100 high and k is 0.3, so Top = Bottom - 30 and the bar grows upward.
  // Horizontally, width 200 with k 0.5 gives Right = Left + 100.
  if (FVertical)
    p.Top = r.Bottom - static_cast<int>(std::trunc(k * r.Height()));
  else
    p.Right = r.Left + static_cast<int>(std::trunc(k * r.Width()));
  return p;
}

void TspSkinGauge::GetSkinData() {
  TspSkinCustomControl::GetSkinData();
  // Cleared on every lookup so that a skin without a gauge record falls back to the plain look.
  FHasGaugeRecord = false;
  const auto* r = HasSkinRecord() ? FindRecord<TspDataSkinGaugeControl>() : nullptr;
  if (!r) return;
  FHasGaugeRecord = true;
  FVertical = r->Vertical;
  FProgressRect = SaneRect(r->ProgressRect), FProgressArea = SaneRect(r->ProgressArea);
  // Negative offsets become 0 before SaneCoord is applied.
  FBeginOffset = SaneCoord(std::max(0, r->BeginOffset)), FEndOffset = SaneCoord(std::max(0, r->EndOffset));
  FFontName = r->FontName, FFontHeight = r->FontHeight, FFontStyle = r->FontStyle;
  FFontColor = r->FontColor;
  FProgressTransparent = r->ProgressTransparent;
  FProgressTransparentColor = r->ProgressTransparentColor;
  FProgressStretch = r->ProgressStretch;
  FAnimationRect = SaneRect(r->ProgressAnimationSkinRect);
  FAnimationCount = r->ProgressAnimationCountFrames;
  FAnimationInterval = r->ProgressAnimationTimerInterval;
}

TspSkinFit TspSkinGauge::FitSkin(int w, int h) const {
  if (FUseSkinSize) return TspSkinCustomControl::FitSkin(w, h);
  // Free size: the picture is made at the skin's size and stretched.
  const TRect sr = Geometry().SkinRect();
  // Keeps the requested size but takes the layout at the skin's size, matching Paint's free-size
  // path, which draws at skin size and then stretches.
  return {w, h, TspSkinCustomControl::FitSkin(sr.Width(), sr.Height()).Layout};
}

TRect TspSkinGauge::ProgressArea() const {
  // Without a usable record the area sits one pixel inside the frame that
  // CreateControlDefaultImage draws.
  if (!FHasGaugeRecord || !SkinUsable()) return {1, 1, Width() - 1, Height() - 1};
  TRect a = FProgressArea;
  // In skin-size mode with a resizable record, the area grows with the control along its fill
  // direction. For example, with a 100-wide skin and a 160-wide control, Right gains 60.
  if (Geometry().ResizeMode() >= 1 && FUseSkinSize) {
    if (FVertical)
      a.Bottom += Height() - Geometry().SkinRect().Height();
    else
      a.Right += Width() - Geometry().SkinRect().Width();
  }
  return a;
}

void TspSkinGauge::DrawProgress(TBitmap& b, const TRect& area) {
  TRect p = CalcProgressRect(area);
  TCanvas c(b);
  // The handler receives the unclipped progress rectangle and replaces all of the drawing here.
  if (OnGaugePaint) {
    OnGaugePaint(c, area, p);
    return;
  }
  // Only what lies on the picture is drawn (a skin's area may reach far beyond it).
  p = {std::max(p.Left, 0), std::max(p.Top, 0), std::min(p.Right, b.Width()), std::min(p.Bottom, b.Height())};
  if (p.Width() <= 0 || p.Height() <= 0) return;
  const TBitmap* pic = Geometry().Picture();
  // The current frame of a running animation, else the progress piece.
  TRect src = FProgressRect;
  bool stretch = FProgressStretch;
  // Frame 0 is the pause between runs, so the plain progress piece shows then.
  if (ProgressAnimating() && FAnimationFrame > 0) {
    const TRect f = AnimationFrameRect(FAnimationRect, FAnimationCount, FAnimationFrame, FProgressRect.Width());
    if (PieceInPicture(pic, f)) {
      src = f;
      // Animation frames are always stretched to the progress length, whatever ProgressStretch
      // says.
      stretch = true;
    }
  }
  if (!PieceInPicture(pic, src)) return;
  TBitmap piece;
  if (FVertical)
    CreateVSkinImage(FBeginOffset, FEndOffset, piece, *pic, src, 0, p.Height(), stretch);
  else
    CreateHSkinImage(FBeginOffset, FEndOffset, piece, *pic, src, p.Width(), 0, stretch);
  if (piece.Empty()) return;
  // Resizes only when the built piece does not already match the clipped progress rectangle.
  const TBitmap sized = piece.Width() == p.Width() && piece.Height() == p.Height()
                            ? piece
                            : SizedPiece(&piece, TRect{0, 0, piece.Width(), piece.Height()}, p.Width(), p.Height());
  if (FProgressTransparent)
    c.TransparentBlt(p.Left, p.Top, p.Width(), p.Height(), sized, 0, 0, p.Width(), p.Height(),
                     FProgressTransparentColor);
  else
    c.Draw(p.Left, p.Top, sized);
}

void TspSkinGauge::DrawGaugeText(TCanvas& c, int w, int h) {
  // A paint handler draws its own text.
  if (OnGaugePaint) return;
  const std::string text = GaugeText();
  if (text.empty()) return;
  // Name, height and style come from the record only with UseSkinFont on. The colour comes from
  // the record whenever there is one.
  c.Font() = DefaultFont();
  if (FHasGaugeRecord && UseSkinFont()) {
    c.Font().SetName(FFontName);
    c.Font().SetHeight(FFontHeight);
    c.Font().SetStyle(FFontStyle);
  }
  if (FHasGaugeRecord) c.Font().SetColor(FFontColor);
  c.Brush().SetStyle(TBrushStyle::bsClear);
  // Text is raised one pixel when the font height is odd.
  const int odd = c.Font().Height() % 2 != 0 ? 1 : 0;
  if (FVertical) {
    // 900 tenths of a degree turns the text upright, so it runs upward from its origin. Example:
    // with h 100 and a text 40 long, y is 70 and the text spans 30 to 70.
    c.Font().SetOrientation(900);
    const int tw = c.TextWidth(text), th = c.TextHeight(text);
    c.TextOut((w - th) / 2, tw / 2 + h / 2 - odd, text);
  } else {
    const int tw = c.TextWidth(text), th = c.TextHeight(text);
    c.TextOut((w - tw) / 2, (h - th) / 2 - odd, text);
  }
}

void TspSkinGauge::CreateControlSkinImage(TBitmap& b) {
  TspSkinCustomControl::CreateControlSkinImage(b);
  if (!FHasGaugeRecord) return;
  DrawProgress(b, ProgressArea());
  // In free size, Paint draws the text after stretching, so it is not drawn here.
  if (!FUseSkinSize || GaugeText().empty()) return;
  if (!FTextAlphaBlend) {
    TCanvas c(b);
    DrawGaugeText(c, b.Width(), b.Height());
    return;
  }
  // The picture is copied before and after the text so the two can be blended.
  const TBitmap without = b;
  {
    TCanvas c(b);
    DrawGaugeText(c, b.Width(), b.Height());
  }
  const TBitmap with = b;
  TCanvas c(b);
  // The factor is 1 - value/255. With the default 200 it is about 0.22, and with 255 it is 0.
  DrawMorph(c, 0, 0, with, without, 1.0 - FTextAlphaBlendValue / 255.0, TMorphKind::mkDefault);
}

void TspSkinGauge::CreateControlDefaultImage(TBitmap& b) {
  TCanvas c(b);
  c.Brush().SetStyle(TBrushStyle::bsSolid);
  c.Brush().SetColor(clWindow);
  c.FillRect(ClientRect());
  c.Brush().SetColor(clBtnShadow);
  c.FrameRect(ClientRect());
  const TRect area = ProgressArea();
  // The handler gets the progress area and rectangle and replaces both the bar and the text.
  if (OnGaugePaint) {
    OnGaugePaint(c, area, CalcProgressRect(area));
    return;
  }
  const TRect p = CalcProgressRect(area);
  if (p.Width() > 0 && p.Height() > 0) {
    c.Brush().SetColor(kProgressGreen);
    c.FillRect(p);
  }
  DrawGaugeText(c, Width(), Height());
}

void TspSkinGauge::Paint() {
  // A zero-sized control has nothing to paint.
  if (Width() <= 0 || Height() <= 0) return;
  GetSkinData();
  if (!SkinUsable() || FUseSkinSize || !FHasGaugeRecord) {
    TspSkinCustomControl::Paint();
    return;
  }
  // Free size: the picture at the skin's size, stretched, the text on the result.
  const TspControlSkinGeometry& g = Geometry();
  const int sw = g.SkinRect().Width(), sh = g.SkinRect().Height();
  // Built at the skin's own size so the record's rectangles apply unchanged before stretching.
  TBitmap own(sw, sh);
  engine::CreateSkinControlImage(g, SkinLayout(), own, g.Picture(), g.SkinRect(), sw, sh);
  DrawProgress(own, FProgressArea);
  TBitmap b = SizedPiece(&own, TRect{0, 0, own.Width(), own.Height()}, Width(), Height());
  {
    TCanvas c(b);
    // Drawn after stretching so the text keeps its font size.
    DrawGaugeText(c, Width(), Height());
  }
  DrawControlPicture(b);
}

// --- animation

bool TspSkinGauge::ProgressAnimating() const { return FPauseTimer->Enabled() || FFrameTimer->Enabled(); }

void TspSkinGauge::StartProgressAnimation() {
  // Recorded before the checks, so a later skin that has frames starts the animation through
  // ChangeSkinData.
  FAnimationWanted = true;
  GetSkinData();
  // Frames need a strip and a count: a count of 0 is no animation.
  if (!FHasGaugeRecord || FAnimationRect.IsEmpty() || FAnimationCount <= 0) return;
  // Both intervals are at least 1, so a pause or interval of 0 still runs.
  FPauseTimer->SetInterval(unsigned(std::max(1, FProgressAnimationPause)));
  FFrameTimer->SetInterval(unsigned(std::max(1, FAnimationInterval)));
  // Called directly so the first run of frames starts at once instead of after a pause.
  PauseTick();
}

void TspSkinGauge::StopProgressAnimation() {
  FAnimationWanted = false;
  FPauseTimer->SetEnabled(false);
  FFrameTimer->SetEnabled(false);
  FAnimationFrame = 0;
  Invalidate();
}

void TspSkinGauge::PauseTick() {
  FPauseTimer->SetEnabled(false);
  FAnimationFrame = 0;
  FFrameTimer->SetEnabled(true);
  Invalidate();
}

void TspSkinGauge::FrameTick() {
  // With a count of 4, frames 1 to 4 show. The fifth tick resets to 0 and hands back to the pause
  // timer.
  ++FAnimationFrame;
  if (FAnimationFrame > FAnimationCount) {
    FPauseTimer->SetEnabled(true);
    FFrameTimer->SetEnabled(false);
    FAnimationFrame = 0;
  }
  Invalidate();
}

void TspSkinGauge::BeforeChangeSkinData() {
  // The strip and its frame count may change with the skin, so both timers stop here.
  // FAnimationWanted stays set.
  FPauseTimer->SetEnabled(false);
  FFrameTimer->SetEnabled(false);
  FAnimationFrame = 0;
  TspSkinCustomControl::BeforeChangeSkinData();
}

void TspSkinGauge::ChangeSkinData() {
  auto alive = FLife.LocalWatch();
  TspSkinCustomControl::ChangeSkinData();
  // Restarts only if the gauge still exists after the base refresh and an animation was asked for.
  if (alive && FAnimationWanted) StartProgressAnimation();
}

}  // namespace velvora::engine
