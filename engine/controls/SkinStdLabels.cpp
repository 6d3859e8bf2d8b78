/*
 * Skinned standard labels. TspStdLabelSkin, instantiated over both a label base and a
 * graphic-control base, finds the skin's label record named by SkinDataName and builds the text
 * font from that record, the default font or the control's font. When the label is disabled it
 * draws the text with an offset highlight copy behind it. TspSkinStdLabel and TspSkinLinkLabel
 * pass the base label's DoDrawText through it. TspSkinTextLabel measures and lays out its list of
 * lines itself, and TspSkinVistaGlowLabel draws each line with a halo over its parent's picture.
 * Setters that change the size call Reskinned or AdjustSize, which measure before repainting.
 * LocalWatch guards stop writes after a handler has destroyed the label.
 */
#include "engine/controls/SkinStdLabels.h"

#include <algorithm>

#include "engine/controls/SkinCtrls.h"
#include "engine/graphics/TextEffects.h"
#include "platform/base/Exception.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ShortCut.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {
// These flags are cleared from measuring calls (DT_CALCRECT) in DrawLabelText; drawing calls keep
// them.
constexpr unsigned kEllipses = DT_END_ELLIPSIS | DT_PATH_ELLIPSIS;
// The glow label's halo.
constexpr int kGlowSize = 5;

// An empty caption (or a lone accelerator mark) still measures one line high.
std::string MeasuredText(const std::string& text, bool accel) {
  // An empty text measures as " ". So does "&" when accelerators show, because it then displays
  // nothing. Without accelerators, "&" is measured as it stands.
  return text.empty() || (accel && text == "&") ? std::string(" ") : text;
}

// The lines as one text, without a line end after the last.
std::string LinesText(const TStringList& lines) {
  std::string text = lines.Text();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The top of a block blockHeight high in room, laid out by layout.
int LayoutTop(TTextLayout layout, const TRect& room, int blockHeight) {
  // For a room 40 high and a block 13 high, spare is 27: tlBottom gives a top of 27 and tlCenter
  // gives 13. A block taller than the room gives a negative spare, which starts the text above
  // room.Top.
  const int spare = room.Height() - blockHeight;
  if (layout == TTextLayout::tlBottom) return room.Top + spare;
  if (layout == TTextLayout::tlCenter) return room.Top + spare / 2;
  return room.Top;
}
}  // namespace

// ---------------------------------------------------------------- TspStdLabelSkin

template <class B>
TspStdLabelSkin<B>::TspStdLabelSkin(TComponent* owner)
    : B(owner), FSD([this] { BeforeChangeSkinData(); }, [this] { ChangeSkinData(); }) {
  // This font is used when UseSkinFont is on but no record is found (see TextFont).
  FDefaultFont.SetName("Tahoma");
  FDefaultFont.SetHeight(13);
}

template <class B>
void TspStdLabelSkin<B>::SetSkinData(TspSkinData* value) {
  // FSD was built with this class's BeforeChangeSkinData and ChangeSkinData as its two callbacks.
  // Here the label reskins at once against the new data.
  FSD = value;
  ChangeSkinData();
}

template <class B>
void TspStdLabelSkin<B>::SetSkinDataName(const std::string& value) {
  FSkinDataName = value;
  Reskinned();
}

template <class B>
void TspStdLabelSkin<B>::SetDefaultFont(const TFont& value) {
  FDefaultFont = value;
  Reskinned();
}

template <class B>
void TspStdLabelSkin<B>::SetUseSkinFont(bool value) {
  FUseSkinFont = value;
  Reskinned();
}

template <class B>
void TspStdLabelSkin<B>::SetUseSkinColor(bool value) {
  FUseSkinColor = value;
  this->Invalidate();
}

template <class B>
void TspStdLabelSkin<B>::BeforeChangeSkinData() {
  // Between this call and ChangeSkinData, Record returns null. A paint in that window uses the
  // plain font and colours rather than the record being replaced.
  FRecordDropped = true;
  this->Invalidate();
}

template <class B>
void TspStdLabelSkin<B>::ChangeSkinData() {
  FRecordDropped = false;
  Reskinned();
}

template <class B>
const TspDataSkinStdLabelControl* TspStdLabelSkin<B>::Record() const {
  const TspSkinData* sd = FSD.SkinData();
  // Record is null when there is no skin data, when the data is empty, or while a change is in
  // progress.
  return !sd || sd->Empty() || FRecordDropped ? nullptr
                                              : sd->FindControl<TspDataSkinStdLabelControl>(FSkinDataName);
}

template <class B>
TFont TspStdLabelSkin<B>::TextFont() {
  const TspDataSkinStdLabelControl* r = Record();
  // The cases are as follows. UseSkinFont with a record takes the control's font with the record's
  // name, height and style. UseSkinFont without a record takes DefaultFont. UseSkinFont off takes
  // the control's font. The colour comes from the record only with UseSkinColor.
  TFont f = FUseSkinFont && !r ? FDefaultFont : this->Font();
  if (r && FUseSkinFont) {
    f.SetName(r->FontName);
    f.SetHeight(r->FontHeight);
    f.SetStyle(r->FontStyle);
  }
  if (r && FUseSkinColor) f.SetColor(r->FontColor);
  return f;
}

template <class B>
TColor TspStdLabelSkin<B>::DisabledLight() const {
  // FSD is dereferenced only after Record has shown that skin data exists.
  return Record() ? FSD->Content().SkinColors.cBtnHighLight : clBtnHighlight;
}

template <class B>
TColor TspStdLabelSkin<B>::DisabledShadow() const {
  return Record() ? FSD->Content().SkinColors.cBtnShadow : clBtnShadow;
}

template <class B>
void TspStdLabelSkin<B>::DrawLabelText(TCanvas& c, const std::string& text, TRect& rect, unsigned flags) {
  c.SetBkMode(TRANSPARENT);
  // A measurement returns before the disabled copy, so the size never includes the one-pixel
  // offset.
  if (flags & DT_CALCRECT) {
    c.DrawText(text, rect, flags & ~kEllipses);
    return;
  }
  if (!this->Enabled()) {
    // The disabled look: a highlight copy one pixel right and down, then the text itself in the
    // shadow colour, which stays set for the call below.
    TRect shifted{rect.Left + 1, rect.Top + 1, rect.Right + 1, rect.Bottom + 1};
    c.Font().SetColor(DisabledLight());
    c.DrawText(text, shifted, flags);
    c.Font().SetColor(DisabledShadow());
  }
  c.DrawText(text, rect, flags);
}

// Both bases are instantiated here, so the template's members are defined only in this file.
template class TspStdLabelSkin<TCustomLabel>;
template class TspStdLabelSkin<TGraphicControl>;

// ---------------------------------------------------------------- TspSkinStdLabel

TspSkinStdLabel::TspSkinStdLabel(TComponent* owner) : TspStdLabelSkin(owner) { SetTransparent(true); }

void TspSkinStdLabel::SetEllipsType(TspEllipsType value) {
  FEllipsType = value;
  // The ellipsis type is mapped onto the base label's ellipsis position, which the base drawing
  // applies.
  SetEllipsisPosition(value == TspEllipsType::spetPathEllips  ? TEllipsisPosition::epPathEllipsis
                      : value == TspEllipsType::spetEndEllips ? TEllipsisPosition::epEndEllipsis
                                                              : TEllipsisPosition::epNone);
  Invalidate();
}

void TspSkinStdLabel::DoDrawText(TRect& rect, unsigned flags) {
  TCanvas& c = Canvas();
  c.Font() = TextFont();
  // Only measuring swaps in a placeholder for empty text; drawing uses the real caption.
  const std::string text = flags & DT_CALCRECT ? MeasuredText(GetLabelText(), ShowAccelChar()) : GetLabelText();
  DrawLabelText(c, text, rect, flags);
}

// ---------------------------------------------------------------- TspSkinTextLabel

TspSkinTextLabel::TspSkinTextLabel(TComponent* owner) : TspStdLabelSkin(owner) {
  FWidth = 65;
  FHeight = 17;
  FLines.OnChange = [this](TObject*) {
    // AdjustBounds can run handlers that free the label, so Invalidate runs only while the watch
    // reports it alive.
    auto alive = FLife.LocalWatch();
    AdjustBounds();
    if (alive) Invalidate();
  };
}

TspSkinTextLabel::~TspSkinTextLabel() {
  // Kill marks any watch taken inside a running call as dead. Clearing OnChange stops a change
  // during member destruction from calling back.
  FLife.Kill();
  FLines.OnChange = nullptr;
}

unsigned TspSkinTextLabel::Flags() const {
  // DT_NOPREFIX shows '&' as typed in this label.
  unsigned flags = DT_EXPANDTABS | DT_NOPREFIX;
  if (FAlignment == TAlignment::taCenter) flags |= DT_CENTER;
  if (FAlignment == TAlignment::taRightJustify) flags |= DT_RIGHT;
  if (FWordWrap) flags |= DT_WORDBREAK;
  return flags;
}

int TspSkinTextLabel::TextTop() {
  const TRect room{0, 0, Width(), Height()};
  // A top layout needs no measuring.
  if (FLayout == TTextLayout::tlTop) return 0;
  TCanvas& c = Canvas();
  c.Font() = TextFont();
  TRect block = room;
  // The block is measured with the paint's font and flags, within the label's width, so the
  // wrapping matches what Paint draws.
  c.DrawText(LinesText(FLines), block, Flags() | DT_CALCRECT);
  // The whole block moves: its last line ends at the bottom (tlBottom), or it sits in the
  // middle (tlCenter, rounded toward the top).
  return LayoutTop(FLayout, room, block.Height());
}

void TspSkinTextLabel::Paint() {
  TCanvas& c = Canvas();
  const int top = TextTop();
  c.Font() = TextFont();
  TRect r{0, top, Width(), Height()};
  DrawLabelText(c, LinesText(FLines), r, Flags());
}

void TspSkinTextLabel::AdjustBounds() {
  // Nothing happens with AutoSize off, during a nested call coming back through SetBounds, or
  // while loading.
  if (!FAutoSize || FAdjusting || IsLoading()) return;
  FAdjusting = true;
  auto alive = FLife.LocalWatch();
  TBitmap probe(1, 1);
  TCanvas c(probe);
  c.Font() = TextFont();
  // A wrapping label measures within its current width. Otherwise the 0x3FFF width keeps every
  // line unbroken.
  TRect r{0, 0, FWordWrap ? Width() : 0x3FFF, 0};
  c.DrawText(MeasuredText(LinesText(FLines), false), r, (Flags() & ~unsigned(DT_CENTER | DT_RIGHT)) | DT_CALCRECT);
  int left = Left();
  // With Left 100, Width 80 and a measured width of 50, left becomes 130, so the right edge stays
  // at 180.
  if (FAlignment == TAlignment::taRightJustify) left += Width() - r.Width();
  SetBounds(left, Top(), r.Width(), r.Height());
  // If SetBounds led to the label's destruction, the flag is not written.
  if (alive) FAdjusting = false;
}

void TspSkinTextLabel::Reskinned() {
  auto alive = FLife.LocalWatch();
  AdjustBounds();
  if (alive) Invalidate();
}

void TspSkinTextLabel::SetAlignment(TAlignment value) {
  FAlignment = value;
  Invalidate();
}

void TspSkinTextLabel::SetAutoSize(bool value) {
  FAutoSize = value;
  AdjustBounds();
}

void TspSkinTextLabel::SetLayout(TTextLayout value) {
  FLayout = value;
  Invalidate();
}

void TspSkinTextLabel::SetWordWrap(bool value) {
  FWordWrap = value;
  Reskinned();
}

// ---------------------------------------------------------------- TspSkinLinkLabel

TspSkinLinkLabel::TspSkinLinkLabel(TComponent* owner) : TspStdLabelSkin(owner) {
  // The default font is underlined, so the link looks like a link even without a skin.
  TFont f = DefaultFont();
  f.SetStyle(fsUnderline);
  SetDefaultFont(f);
  SetCursor(crHandPoint);
  SetTransparent(true);
}

void TspSkinLinkLabel::Click() {
  auto alive = FLife.LocalWatch();
  TspStdLabelSkin::Click();
  // The base Click may run an OnClick handler that frees the label. In that case, or with no URL,
  // nothing is opened.
  if (!alive || FURL.empty()) return;
  // Failures are reported through the application's exception handler, not thrown out of Click.
  switch (ShellOpen(FURL)) {
    case TOpenResult::Opened: return;
    case TOpenResult::Refused:
      Application().HandleException(std::make_exception_ptr(
          Exception("The link \"" + FURL + "\" was not opened: it is not an address or a file name")));
      return;
    case TOpenResult::NotStarted:
      Application().HandleException(std::make_exception_ptr(
          Exception("The link \"" + FURL + "\" was not opened: the desktop's opener could not be started")));
      return;
  }
}

void TspSkinLinkLabel::DoDrawText(TRect& rect, unsigned flags) {
  TCanvas& c = Canvas();
  TFont f = TextFont();
  const TspDataSkinStdLabelControl* r = Record();
  // Hot colouring works like this. Without a record the text takes DefaultActiveFontColor. With a
  // record and no glow it takes the record's active colour. With a glow the text keeps its colour
  // and the active colour goes into the halo.
  if (FHot && Enabled()) {
    if (!r)
      f.SetColor(FDefaultActiveFontColor);
    else if (!FGlowEffect)
      f.SetColor(r->ActiveFontColor);
  }
  // Underlining follows UseUnderLine only while the label is enabled; a disabled label keeps its
  // font's style.
  if (Enabled()) f.SetStyle(FUseUnderLine ? f.Style() | fsUnderline : f.Style() & ~fsUnderline);
  c.Font() = f;
  if (flags & DT_CALCRECT) {
    DrawLabelText(c, MeasuredText(GetLabelText(), ShowAccelChar()), rect, flags);
    // With a glow the height grows by the halo above and below: GlowSize 5 turns a 13-pixel line
    // into 23.
    if (FGlowEffect) rect.Bottom += 2 * FGlowSize;
    return;
  }
  TRect place = rect;
  // The text starts GlowSize pixels down, leaving room for the halo above it.
  if (FGlowEffect) place.Top += FGlowSize;
  if (!(FHot && FGlowEffect && Enabled())) {
    DrawLabelText(c, GetLabelText(), place, flags);
    return;
  }
  // Hot with a glow: over the parent's picture, the text with a halo in the active colour.
  TBitmap b(Width(), Height());
  TCanvas bc(b);
  // The parent's picture is painted into the bitmap first, so the halo blends with what lies
  // behind the label.
  GetParentImage(this, bc);
  bc.Font() = f;
  bc.SetBkMode(TRANSPARENT);
  const std::string text = ShowAccelChar() ? StripHotkey(GetLabelText()) : GetLabelText();
  const int tw = bc.TextWidth(text);
  int x = place.Left;
  // The text is placed as one line: for place 0..100 and tw 40, centring gives x 30 and right
  // alignment gives x 60.
  if (Alignment() == TAlignment::taCenter) x = place.Left + (place.Width() - tw) / 2;
  if (Alignment() == TAlignment::taRightJustify) x = place.Right - tw;
  TspTextLook look;
  look.Color = f.Color();
  look.Glow = r ? r->ActiveFontColor : FDefaultActiveFontColor;
  look.GlowSize = FGlowSize;
  DrawTextWithEffects(b, bc, text, x, place.Top, look);
  c.Draw(0, 0, b);
}

void TspSkinLinkLabel::WndProc(TMessage& m) {
  switch (m.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      if (!IsDesigning()) {
        // The hot state is tracked only at run time.
        FHot = m.Msg == CM_MOUSEENTER;
        Invalidate();
      }
      break;
    default:
      break;
  }
  TspStdLabelSkin::WndProc(m);
}

void TspSkinLinkLabel::SetGlowEffect(bool value) {
  FGlowEffect = value;
  Reskinned();
}

void TspSkinLinkLabel::SetGlowSize(int value) {
  FGlowSize = std::clamp(value, 0, 64);
  Reskinned();
}

void TspSkinLinkLabel::SetUseUnderLine(bool value) {
  FUseUnderLine = value;
  Invalidate();
}

void TspSkinLinkLabel::SetDefaultActiveFontColor(TColor value) {
  FDefaultActiveFontColor = value;
  Invalidate();
}

// ---------------------------------------------------------------- TspSkinVistaGlowLabel

TspSkinVistaGlowLabel::TspSkinVistaGlowLabel(TComponent* owner) : TspGraphicSkinControl(owner) {
  FWidth = 65;
  FHeight = 17;
  SetControlStyle(ControlStyle() & ~csOpaque);
}

std::string TspSkinVistaGlowLabel::ShownText() const {
  return FShowAccelChar ? StripHotkey(Caption()) : Caption();
}

TRect TspSkinVistaGlowLabel::TextRect() const {
  // The text area is inset by kGlowMargin on each side, and the min/max keep every edge within
  // 0..size.
  const int m = kGlowMargin;
  return {std::min(m, Width()), std::min(m, Height()), std::max(0, Width() - m), std::max(0, Height() - m)};
}

void TspSkinVistaGlowLabel::Paint() {
  // A label with no area draws nothing and makes no bitmap.
  if (Width() <= 0 || Height() <= 0) return;
  TBitmap b(Width(), Height());
  TCanvas bc(b);
  GetParentImage(this, bc);
  bc.Font() = Font();
  bc.SetBkMode(TRANSPARENT);
  const TRect r = TextRect();
  TspTextLook look;
  look.Color = Font().Color();
  look.Glow = FGlowColor;
  look.GlowSize = kGlowSize;
  // Each line (word-wrapped within the text rectangle with WordWrap) with its halo.
  std::vector<std::string> lines;
  {
    const std::string text = ShownText();
    std::string line;
    for (char ch : text) {
      // The text is split on '\n' with '\r' dropped: "a\r\nb\n" gives "a", "b" and "", and the
      // trailing empty line still takes a line's height.
      if (ch == '\n') {
        lines.push_back(line);
        line.clear();
      } else if (ch != '\r') {
        line += ch;
      }
    }
    lines.push_back(line);
  }
  if (FWordWrap) {
    std::vector<std::string> wrapped;
    for (const std::string& line : lines) {
      std::string current;
      size_t at = 0;
      // The wrap is greedy word by word, and the <= takes the last word after the final space. For
      // example, "aa bb" with room for "aa" only gives "aa", then "bb". A word wider than the room
      // stays whole on its own line.
      while (at <= line.size()) {
        const size_t space = std::min(line.find(' ', at), line.size());
        const std::string word = line.substr(at, space - at);
        const std::string tried = current.empty() ? word : current + " " + word;
        if (!current.empty() && bc.TextWidth(tried) > r.Width()) {
          wrapped.push_back(current);
          current = word;
        } else {
          current = tried;
        }
        at = space + 1;
      }
      wrapped.push_back(current);
    }
    lines = std::move(wrapped);
  }
  // Every line advances by the height of "A", so the block is lines × that height.
  const int lh = bc.TextHeight("A");
  int y = LayoutTop(FLayout, r, lh * int(lines.size()));
  for (const std::string& line : lines) {
    const int tw = bc.TextWidth(line);
    int x = r.Left;
    if (FAlignment == TAlignment::taCenter) x = r.Left + (r.Width() - tw) / 2;
    if (FAlignment == TAlignment::taRightJustify) x = r.Right - tw;
    DrawTextWithEffects(b, bc, line, x, y, look);
    y += lh;
  }
  Canvas().Draw(0, 0, b);
}

void TspSkinVistaGlowLabel::AdjustSize() {
  if (!FAutoSize || FAdjusting || IsLoading()) return;
  FAdjusting = true;
  auto alive = FLife.LocalWatch();
  TBitmap probe(1, 1);
  TCanvas c(probe);
  c.Font() = Font();
  const std::string text = ShownText().empty() ? std::string(" ") : ShownText();
  // Wrapped text is measured in the width left after the margins and 8 more pixels, at least 1.
  // The size then adds the margins and 8 back, so 40 pixels of text makes the label 40 +
  // 2·kGlowMargin + 8 wide.
  TRect measured{0, 0, FWordWrap ? std::max(1, Width() - 2 * kGlowMargin - 8) : 0x3FFF, 0};
  c.DrawText(text, measured, DT_CALCRECT | DT_NOPREFIX | (FWordWrap ? DT_WORDBREAK : 0));
  const int w = measured.Width() + 2 * kGlowMargin + 8, h = measured.Height() + 2 * kGlowMargin + 8;
  // A right-aligned label keeps its right edge.
  int left = Left();
  if (FAlignment == TAlignment::taRightJustify) left += Width() - w;
  SetBounds(left, Top(), w, h);
  if (alive) FAdjusting = false;
}

void TspSkinVistaGlowLabel::WndProc(TMessage& m) {
  auto alive = FLife.LocalWatch();
  switch (m.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      // The base handles the change first; the label is re-measured and repainted only if it
      // survived.
      TspGraphicSkinControl::WndProc(m);
      if (!alive) return;
      AdjustSize();
      Invalidate();
      return;
    case CM_DIALOGCHAR: {
      TWinControl* target = FFocusControl.Get();
      // An accelerator matching the caption moves focus to FocusControl when both can take it.
      // Result 1 marks the character as handled.
      if (target && Enabled() && FShowAccelChar && IsAccel(static_cast<uint32_t>(m.WParam), Caption()) &&
          target->CanFocus()) {
        target->SetFocus();
        if (alive) m.Result = 1;
        return;
      }
      break;
    }
    default:
      break;
  }
  TspGraphicSkinControl::WndProc(m);
}

void TspSkinVistaGlowLabel::SetGlowColor(TColor value) {
  FGlowColor = value;
  Invalidate();
}
// Turning AutoSize on sizes the label at once.
void TspSkinVistaGlowLabel::SetAutoSize(bool value) {
  FAutoSize = value;
  AdjustSize();
}
void TspSkinVistaGlowLabel::SetShowAccelChar(bool value) {
  // Showing or hiding accelerators changes the shown text, so the label is re-measured.
  FShowAccelChar = value;
  AdjustSize();
  Invalidate();
}
void TspSkinVistaGlowLabel::SetAlignment(TAlignment value) {
  FAlignment = value;
  Invalidate();
}
void TspSkinVistaGlowLabel::SetLayout(TTextLayout value) {
  FLayout = value;
  Invalidate();
}
void TspSkinVistaGlowLabel::SetWordWrap(bool value) {
  FWordWrap = value;
  AdjustSize();
  Invalidate();
}

}  // namespace velvora::engine
