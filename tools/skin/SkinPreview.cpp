/*
 * Draws a skin into one 32-bit picture: the form at the top, then a sheet of control tiles laid
 * out in rows below it. RenderSkinPreview sizes the sheet and calls DrawForm for the form.
 * DrawForm composes the frame, places the objects through MapObjectRect, draws the caption buttons
 * and caption text, outlines the named areas and clears every pixel outside the mask's region.
 * ControlTile draws each control record at a typical size, and DrawParts adds the parts the
 * control draws over its body. Put and PutCentred copy pixels with alpha forced to opaque, so only
 * the mask step leaves transparent pixels.
 */
#include "tools/skin/SkinPreview.h"

#include <algorithm>
#include <optional>

#include "engine/graphics/SPUtils.h"
#include "engine/skindata/SkinControlRecords.h"
#include "engine/skindata/SkinObjectRecords.h"
#include "platform/graphics/Canvas.h"

namespace velvora::tools {

using namespace velvora::engine;
using platform::TBitmap;
using platform::TPixelFormat;
using platform::TPoint;
using platform::TRect;

namespace {

// Caps both sides of the whole sheet, not only the form; tiles that would fall below this height
// are left off.
constexpr int kMaxSide = 4096;  // a preview, not a wall poster
// The gap between the form and the sheet, the padding around each tile cell, the height of the
// label row under each tile, and the smallest sheet width used when there are controls.
constexpr int kSheetGap = 8, kCellPad = 10, kLabelH = 16, kMinSheetW = 560;

// Half-open test: a point on the Right or Bottom edge of z is outside it.
bool InZone(const TRect& z, int x, int y) { return x >= z.Left && x < z.Right && y >= z.Top && y < z.Bottom; }

// For example, LTPoint (10,20) with RBPoint (10,40) has the same X, so the form counts as
// fixed-size and is drawn at the picture's own size.
bool IsResizable(const TspSkinData& sd) {
  return !sd.Content().Picture.Empty() && sd.Content().LTPoint.X != sd.Content().RBPoint.X && sd.Content().LTPoint.Y != sd.Content().RBPoint.Y;
}

// The middle rectangle comes from the caller: ClRect when composing the face, the mask area when
// building the shape.
TspSkinGeometry FormGeometry(const TspSkinData& sd, const TRect& middle) {
  return {sd.Content().LTPoint, sd.Content().RTPoint, sd.Content().LBPoint, sd.Content().RBPoint, middle};
}

// Copies r of src to (x, y) of dst, opaque, clipped to both.
void Put(TBitmap& dst, int x, int y, const TBitmap& src, const TRect& r) {
  for (int sy = std::max(r.Top, 0); sy < std::min(r.Bottom, src.Height()); ++sy) {
    const int dy = y + sy - r.Top;
    if (dy < 0 || dy >= dst.Height()) continue;
    for (int sx = std::max(r.Left, 0); sx < std::min(r.Right, src.Width()); ++sx) {
      const int dx = x + sx - r.Left;
      if (dx >= 0 && dx < dst.Width()) dst.ScanLine(dy)[dx] = src.Pixel(sx, sy) | 0xFF000000u;
    }
  }
}

// Copies the whole of src to (x, y) through Put.
void PutAll(TBitmap& dst, int x, int y, const TBitmap& src) { Put(dst, x, y, src, TRect{0, 0, src.Width(), src.Height()}); }

// The bit label's text from its font picture: each character is looked up in the symbol rows.
void DrawBitLabel(TBitmap& out, const TRect& at, const TspDataSkinBitLabel& l, const TBitmap& font) {
  // Without a symbol size there is nothing to cut, so no text is drawn.
  if (l.SymbolWidth <= 0 || l.SymbolHeight <= 0) return;
  int x = at.Left;
  // For each character, the first symbol row that contains it is used. A character at column 3 of
  // row 1, with 8x10 symbols and ActiveSkinRect at (0,0), is cut from {24,10,32,20}. A character
  // found in no row leaves a blank gap and still advances the pen.
  for (char ch : l.TextValue) {
    for (int row = 0; row < l.Symbols.Count(); ++row) {
      const size_t col = l.Symbols[row].find(ch);
      if (col == std::string::npos) continue;
      const int sx = l.ActiveSkinRect.Left + int(col) * l.SymbolWidth, sy = l.ActiveSkinRect.Top + row * l.SymbolHeight;
      Put(out, x, at.Top, font, TRect{sx, sy, sx + l.SymbolWidth, sy + l.SymbolHeight});
      break;
    }
    x += l.SymbolWidth;
    // Stops once the pen reaches the label's right edge.
    if (x >= at.Right) break;
  }
}

// Falls back to Tahoma at height 13 when the font name is empty or the height is not positive. The
// text is drawn as one vertically centred line, ends in an ellipsis when cut, and does not treat &
// as a prefix.
void Text(TBitmap& out, TRect r, const std::string& text, const std::string& font, int height,
          platform::TFontStyles style, TColor colour, unsigned align) {
  platform::TCanvas c(out);
  c.SetBkMode(platform::TRANSPARENT);
  c.Font().SetName(font.empty() ? "Tahoma" : font);
  c.Font().SetHeight(height > 0 ? height : 13);
  c.Font().SetStyle(style);
  c.Font().SetColor(colour);
  c.DrawText(text, r, align | platform::DT_SINGLELINE | platform::DT_VCENTER | platform::DT_END_ELLIPSIS |
                          platform::DT_NOPREFIX);
}

// Caption buttons drawn from a picture of their own, in the row a framed form gives them.
void DrawCaptionButtons(TBitmap& out, const TspSkinData& sd, int w, TRect* caption) {
  // dW is how much wider the form is than the picture the rectangles were measured on.
  const int dW = w - sd.Content().Picture.Width();
  TRect base = sd.Content().ButtonsRect;
  // A buttons row in the right half moves with the right edge. For example, with a 300-wide
  // picture, Left 240 and a 400-wide form, the row shifts right by 100.
  if (!base.IsEmpty() && base.Left > sd.Content().Picture.Width() / 2) base = TRect{base.Left + dW, base.Top, base.Right + dW, base.Bottom};
  TRect cap = sd.Content().CaptionRect;
  if (!cap.IsEmpty()) cap.Right += dW;
  // Without a buttons row, the buttons go into the stretched caption rectangle.
  if (base.IsEmpty()) base = cap;
  if (base.IsEmpty()) return;
  // Buttons run rightwards from base.Left when flagged or when ButtonsRect starts in the left
  // half; otherwise they run leftwards from base.Right.
  const bool fromLeft = sd.Content().CapButtonsInLeft || (!sd.Content().ButtonsRect.IsEmpty() && sd.Content().ButtonsRect.Left < sd.Content().Picture.Width() / 2);
  // Finds the first standard button with that command drawn from its own picture; main menu bar
  // buttons are excluded because they share the commands.
  auto first = [&](TStdCommand cmd) -> const TspDataSkinStdButton* {
    for (const auto& o : sd.Content().ObjectList)
      if (auto* b = dynamic_cast<const TspDataSkinStdButton*>(o.get());
          b && b->SkinRectInAPicture && b->Command == cmd && !dynamic_cast<const TspDataSkinMainMenuBarButton*>(b))
        return b;
    return nullptr;
  };
  int x = fromLeft ? base.Left : base.Right;
  // Each command found takes the next slot in this order, with ButtonsOffset between neighbours.
  // In right-to-left layout a button of width bw is put at x - bw and x moves left.
  for (TStdCommand cmd : {TStdCommand::cmClose, TStdCommand::cmMaximize, TStdCommand::cmMinimize, TStdCommand::cmRollUp,
                          TStdCommand::cmMinimizeToTray}) {
    const TspDataSkinStdButton* b = first(cmd);
    if (!b) continue;
    const TBitmap* pic = sd.ActivePicture(b->ActivePictureIndex);
    if (!pic) continue;
    const int bw = b->SkinRect.Width();
    Put(out, fromLeft ? x : x - bw, base.Top, *pic, b->SkinRect);
    x += fromLeft ? bw + sd.Content().ButtonsOffset : -(bw + sd.Content().ButtonsOffset);
  }
  // Right-side buttons end the caption text where the last button left x.
  if (caption && !fromLeft) caption->Right = std::min(caption->Right, x);
  if (const TspDataSkinStdButton* s = first(TStdCommand::cmSysMenu); s && !cap.IsEmpty() && !fromLeft) {
    if (const TBitmap* pic = sd.ActivePicture(s->ActivePictureIndex)) {
      // Centres the icon vertically in the caption. For example, a caption with Top 4 and height
      // 20 and an icon 16 high gives top = 10 + 4 - 8 = 6.
      const int top = cap.Height() / 2 + cap.Top - s->SkinRect.Height() / 2;
      Put(out, cap.Left, top, *pic, s->SkinRect);
      if (caption) caption->Left = std::max(caption->Left, cap.Left + s->SkinRect.Width());
    }
  }
}

// An area on the form: with anchors it keeps its distances to the anchored edges, else it is
// placed like an object.
TRect AreaRect(const TspSkinData& sd, const TspDataSkinArea& a, int w, int h) {
  // Without anchors the area is placed by its corner zones, like an object.
  if (!a.UseAnchors) return MapObjectRect(sd, a.AreaRect, w, h);
  const int dX = w - sd.Content().Picture.Width(), dY = h - sd.Content().Picture.Height();
  TRect r = a.AreaRect;
  // A bottom anchor alone moves the area down by dY, and top plus bottom stretches it. For
  // example, {10,10,50,30} with only AnchorBottom, a 200-high picture and a 260-high form gives
  // {10,70,50,90}.
  if (a.AnchorBottom) {
    if (a.AnchorTop) r.Bottom += dY; else r.Top += dY, r.Bottom += dY;
  }
  if (a.AnchorRight) {
    if (a.AnchorLeft) r.Right += dX; else r.Left += dX, r.Right += dX;
  }
  return r;
}

// The form: the picture composed to w x h, the objects' normal faces, caption text and shape.
void DrawForm(TBitmap& out, const TspSkinData& sd, int w, int h, bool resizable) {
  const TRect pr{0, 0, sd.Content().Picture.Width(), sd.Content().Picture.Height()};
  // When not resizable, face is the picture itself and w and h are its size, as RenderSkinPreview
  // chose.
  TBitmap face(w, h, TPixelFormat::pf32bit);
  if (resizable) {
    const TspSkinGeometry g = FormGeometry(sd, sd.Content().ClRect);
    CreateSkinImage(g, MoveSkinGeometry(g, pr, w, h), face, sd.Content().Picture, pr, w, h, true, sd.Content().LeftStretch, sd.Content().TopStretch,
                    sd.Content().RightStretch, sd.Content().BottomStretch, sd.Content().StretchEffect, sd.Content().StretchType);
  } else {
    face = sd.Content().Picture;
  }
  PutAll(out, 0, 0, face);

  // Objects drawn from the main picture keep their size where the form only moves them.
  TRect captionText;
  const TspDataSkinCaption* caption = nullptr;
  // Only the first caption object is used; its mapped rectangle becomes the caption text area.
  for (const auto& o : sd.Content().ObjectList) {
    if (o->RollUp || o->SkinRect.IsEmpty()) continue;
    const TRect at = MapObjectRect(sd, o->SkinRect, w, h);
    if (auto* c = dynamic_cast<const TspDataSkinCaption*>(o.get())) {
      if (!caption) caption = c, captionText = at;
      continue;
    }
    // Objects that live in their own pictures are not drawn here; the std-command buttons among
    // them are drawn by DrawCaptionButtons.
    if (o->SkinRectInAPicture) continue;  // parts of menus and bars, or caption buttons (below)
    // A stretched object is left to the composed face; only objects the mapping merely moved are
    // copied again.
    if (at.Width() == o->SkinRect.Width() && at.Height() == o->SkinRect.Height())
      Put(out, at.Left, at.Top, sd.Content().Picture, o->SkinRect);
    if (auto* l = dynamic_cast<const TspDataSkinBitLabel*>(o.get()))
      if (const TBitmap* font = sd.ActivePicture(l->ActivePictureIndex)) DrawBitLabel(out, at, *l, *font);
  }
  // Drawn after the objects so the buttons lie on top, and before the caption text so the text
  // area can be narrowed first.
  DrawCaptionButtons(out, sd, w, caption ? &captionText : nullptr);
  if (caption) {
    TRect t = captionText;
    // TextRct is relative to the caption rectangle; its Right is not used, so the text keeps the
    // right edge the buttons left.
    if (!caption->TextRct.IsEmpty()) {
      t.Left = captionText.Left + caption->TextRct.Left;
      t.Top = captionText.Top + caption->TextRct.Top;
      t.Bottom = std::min(captionText.Bottom, captionText.Top + caption->TextRct.Bottom);
    }
    const unsigned align = caption->Alignment == platform::TAlignment::taCenter ? platform::DT_CENTER
                           : caption->Alignment == platform::TAlignment::taRightJustify ? platform::DT_RIGHT
                                                                                        : platform::DT_LEFT;
    // The caption shows the skin's name.
    Text(out, t, sd.Content().SkinName, caption->FontName, caption->FontHeight, caption->FontStyle, caption->ActiveFontColor, align);
  }

  // Named areas, where the programs put their controls: a thin outline and the name.
  const TColor mark = sd.Content().SkinColors.cHighLight ? sd.Content().SkinColors.cHighLight : 0xC08020;
  for (const auto& a : sd.Content().AreaList) {
    const TRect r = AreaRect(sd, a, w, h);
    if (r.IsEmpty()) continue;
    const uint32_t px = platform::ColorToPixel(mark);
    for (int x = r.Left; x < r.Right; ++x) out.SetPixel(x, r.Top, px), out.SetPixel(x, r.Bottom - 1, px);
    for (int y = r.Top; y < r.Bottom; ++y) out.SetPixel(r.Left, y, px), out.SetPixel(r.Right - 1, y, px);
    // The name goes in a strip at most 13 px high inside the top of the outline.
    Text(out, TRect{r.Left + 3, r.Top + 1, r.Right - 2, std::min(r.Bottom, r.Top + 13)}, a.IDName, "Tahoma", 10, 0, mark,
         platform::DT_LEFT);
  }

  // The shape: what the window region leaves out is transparent.
  if (sd.Content().Mask.Empty()) return;
  std::optional<TRegion> shape;
  if (resizable) {
    // The shape's middle is MaskRectArea when set, else the client rectangle.
    const TRect middle = sd.Content().MaskRectArea.IsEmpty() ? sd.Content().ClRect : sd.Content().MaskRectArea;
    const TspSkinGeometry g = FormGeometry(sd, middle);
    shape = CreateSkinRegion(g, MoveSkinGeometry(g, pr, w, h), w, h, sd.Content().Mask);
  } else {
    shape = CreateRegionFromBitmap(sd.Content().Mask);
  }
  if (!shape) return;
  // Zeroing a pixel also zeroes its alpha, which is how the header's transparent outside is
  // produced.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!shape->Contains(x, y)) out.ScanLine(y)[x] = 0;
}

// A rectangle of a control's skin geometry on the tile: parts in the far half move with that
// edge, parts spanning the middle grow with it.
TRect Follow(const TRect& r, int sw, int sh, int w, int h) {
  // sw x sh is the skin rectangle the tile was stretched from, and w x h is the tile. With sw 80
  // and w 120, {70,0,80,10} moves to {110,0,120,10}, while {10,0,60,10} spans the middle and grows
  // to {10,0,100,10}.
  TRect o = r;
  const int dw = w - sw, dh = h - sh;
  if (r.Left >= sw / 2) o.Left += dw, o.Right += dw; else if (r.Right > sw / 2) o.Right += dw;
  if (r.Top >= sh / 2) o.Top += dh, o.Bottom += dh; else if (r.Bottom > sh / 2) o.Bottom += dh;
  return o;
}

// Copies r of src centred in the place, leaving pixels of the key colour out when keyed.
void PutCentred(TBitmap& dst, const TRect& place, const TBitmap& src, const TRect& r, bool keyed = false,
                TColor key = 0) {
  if (r.IsEmpty()) return;
  // A part larger than its place gets negative offsets and spills past it on both sides.
  const int x0 = place.Left + (place.Width() - r.Width()) / 2, y0 = place.Top + (place.Height() - r.Height()) / 2;
  // The key is compared on RGB only, whatever alpha the source pixel has.
  const uint32_t k = platform::ColorToPixel(key) & 0xFFFFFFu;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const uint32_t px = src.Pixel(x, y);
      if (!keyed || (px & 0xFFFFFFu) != k) dst.SetPixel(x0 + x - r.Left, y0 + y - r.Top, px | 0xFF000000u);
    }
}

// The parts a control draws over its body, in a typical state: the check of a check box, the
// thumb of a bar half-way, the arrow buttons, half a gauge.
void DrawParts(TBitmap& b, const TBitmap& pic, const TspDataSkinControl& r, int sw, int sh) {
  const int w = b.Width(), h = b.Height();
  // Maps a part's area from the skin rectangle onto the stretched tile.
  auto at = [&](const TRect& a) { return Follow(a, sw, sh, w, h); };
  auto rightEnd = [&](const TRect& part, const TRect& cl) {  // a drop-down or edit button
    const TRect area = cl.IsEmpty() ? TRect{0, 0, w, h} : at(cl);
    // m is the margin from the right, at least 1. For example, h 22 and a 16x16 button give m 3
    // and the place {w-19, area.Top, w-3, area.Bottom}.
    const int m = std::max(1, (h - part.Height()) / 2);
    return TRect{w - m - part.Width(), area.Top, w - m, area.Bottom};
  };
  if (auto* c = dynamic_cast<const TspDataSkinCheckRadioControl*>(&r)) {
    PutCentred(b, at(c->CheckImageArea), pic, c->CheckImageRect);
  } else if (auto* t = dynamic_cast<const TspDataSkinTrackBarControl*>(&r)) {
    PutCentred(b, at(t->TrackArea), pic, t->ButtonRect, t->ButtonTransparent, t->ButtonTransparentColor);
  } else if (auto* s = dynamic_cast<const TspDataSkinScrollBarControl*>(&r)) {
    // The orientation is taken from the tile's shape. The arrow places at each end are as long as
    // their pictures, and the thumb goes in the middle.
    const bool v = h > w;
    const TRect up = v ? TRect{0, 0, w, s->UpButtonRect.Height()} : TRect{0, 0, s->UpButtonRect.Width(), h};
    const TRect dn = v ? TRect{0, h - s->DownButtonRect.Height(), w, h} : TRect{w - s->DownButtonRect.Width(), 0, w, h};
    PutCentred(b, up, pic, s->UpButtonRect);
    PutCentred(b, dn, pic, s->DownButtonRect);
    PutCentred(b, TRect{0, 0, w, h}, pic, s->ThumbRect);
  } else if (auto* g = dynamic_cast<const TspDataSkinGaugeControl*>(&r)) {
    const TRect a = at(g->ProgressArea);
    if (!a.IsEmpty() && !g->ProgressRect.IsEmpty()) {
      TBitmap bar;
      if (g->Vertical) {
        // Fills half the progress area: a vertical bar from the bottom, a horizontal one from the
        // left.
        CreateVSkinImage(2, 2, bar, pic, g->ProgressRect, 0, a.Height() / 2, true);
        PutAll(b, a.Left, a.Bottom - bar.Height(), bar);
      } else {
        CreateHSkinImage(2, 2, bar, pic, g->ProgressRect, a.Width() / 2, 0, true);
        PutAll(b, a.Left, a.Top, bar);
      }
    }
  } else if (auto* e = dynamic_cast<const TspDataSkinEditControl*>(&r)) {
    if (!e->ButtonRect.IsEmpty()) PutCentred(b, rightEnd(e->ButtonRect, e->ClRect), pic, e->ButtonRect);
  } else if (auto* cb = dynamic_cast<const TspDataSkinComboBox*>(&r)) {
    PutCentred(b, rightEnd(cb->ButtonRect, cb->ClRect), pic, cb->ButtonRect);
  } else if (auto* se = dynamic_cast<const TspDataSkinSpinEditControl*>(&r)) {
    const TRect place = rightEnd(se->UpButtonRect, se->ClRect);
    PutCentred(b, TRect{place.Left, 0, place.Right, h / 2}, pic, se->UpButtonRect);
    PutCentred(b, TRect{place.Left, h / 2, place.Right, h}, pic, se->DownButtonRect);
  } else if (auto* u = dynamic_cast<const TspDataSkinUpDownControl*>(&r)) {
    // In a horizontal up-down the up button is on the right.
    const bool horizontal = w > h;
    PutCentred(b, horizontal ? TRect{w / 2, 0, w, h} : TRect{0, 0, w, h / 2}, pic, u->UpButtonRect);
    PutCentred(b, horizontal ? TRect{0, 0, w / 2, h} : TRect{0, h / 2, w, h}, pic, u->DownButtonRect);
  }
}

// A control's picture at a typical size for its kind.
TBitmap ControlTile(const TspSkinData& sd, const TspDataSkinControl& r) {
  const TBitmap* pic = sd.ActivePicture(r.PictureIndex);
  if (!pic) return {};
  // A slider with a horizontal ruler gets a 100-wide tile: the ruler is stretched with EdgeSize
  // kept at each end, and the thumb is centred.
  if (auto* s = dynamic_cast<const TspDataSkinSlider*>(&r); s && !s->HRulerRect.IsEmpty()) {
    const int w = 100, h = std::max(s->HRulerRect.Height(), s->HThumbRect.Height());
    TBitmap b(w, h, TPixelFormat::pf32bit);
    b.Fill(platform::ColorToPixel(s->BGColor));
    TBitmap ruler;
    CreateHSkinImage(s->EdgeSize, s->EdgeSize, ruler, *pic, s->HRulerRect, w, 0, true);
    PutAll(b, 0, (h - ruler.Height()) / 2, ruler);
    Put(b, (w - s->HThumbRect.Width()) / 2, (h - s->HThumbRect.Height()) / 2, *pic, s->HThumbRect);
    return b;
  }
  const TRect& sr = r.SkinRect;
  if (sr.IsEmpty()) return {};
  TBitmap b;
  auto* c = dynamic_cast<const TspDataSkinCustomControl*>(&r);
  // Only custom controls whose corner points differ are stretched; every other record is copied at
  // its skin rectangle's size.
  const bool nine = c && (c->LTPoint != c->RBPoint);
  if (!nine) {
    b = TBitmap(sr.Width(), sr.Height(), TPixelFormat::pf32bit);
    Put(b, 0, 0, *pic, sr);
    return b;
  }
  const int sw = sr.Width(), sh = sr.Height();
  int w = sw, h = sh;
  // For example, 120x22 is a strip and keeps w 120; 30x20 fits no case and stays 30x20; 60x50 is a
  // box and becomes 100x64.
  if (sw >= 2 * sh) {
    w = std::max(sw, 100);  // a strip: buttons, edits, bars
  } else if (sh >= 2 * sw) {
    h = std::max(sh, 100);
  } else if (sw >= 40 && sh >= 40) {
    w = std::max(sw, 100);  // a box: panels, lists, memos
    h = std::max(sh, 64);
  }
  const TspSkinGeometry g{c->LTPoint, c->RTPoint, c->LBPoint, c->RBPoint, c->ClRect};
  b = TBitmap(w, h, TPixelFormat::pf32bit);
  CreateSkinImage(g, MoveSkinGeometry(g, sr, w, h), b, *pic, sr, w, h, true, c->LeftStretch, c->TopStretch,
                  c->RightStretch, c->BottomStretch, c->StretchEffect, c->StretchType);
  // The parts are drawn over the stretched body, so they use the original sw x sh to follow their
  // edges.
  DrawParts(b, *pic, r, sw, sh);
  return b;
}

}  // namespace

// The four corner zones run from each picture corner to its point. When all four are empty the
// skin does not stretch and r is returned unchanged.
TRect MapObjectRect(const TspSkinData& sd, const TRect& r, int width, int height) {
  const int pw = sd.Content().Picture.Width(), ph = sd.Content().Picture.Height();
  const TRect lt{0, 0, sd.Content().LTPoint.X, sd.Content().LTPoint.Y}, rt{sd.Content().RTPoint.X, 0, pw, sd.Content().RTPoint.Y},
      lb{0, sd.Content().LBPoint.Y, sd.Content().LBPoint.X, ph}, rb{sd.Content().RBPoint.X, sd.Content().RBPoint.Y, pw, ph};
  if (lt.IsEmpty() && rt.IsEmpty() && lb.IsEmpty() && rb.IsEmpty()) return r;
  const int dX = width - pw, dY = height - ph;
  auto in = [&](const TRect& z, bool tl) { return tl ? InZone(z, r.Left, r.Top) : InZone(z, r.Right, r.Bottom); };
  auto lies = [&](const TRect& z) { return in(z, true) && in(z, false); };
  TRect o = r;
  // The order matters: a rectangle wholly inside one zone moves with that corner; otherwise the
  // zones of its two corners decide which way it stretches. For example, with a 300x200 picture,
  // RTPoint (250,30) and a 400x260 form, {260,5,280,25} lies in {250,0,300,30} and maps to
  // {360,5,380,25}.
  if (lies(lt)) return o;
  if (lies(rt)) return TRect{o.Left + dX, o.Top, o.Right + dX, o.Bottom};
  if (lies(lb)) return TRect{o.Left, o.Top + dY, o.Right, o.Bottom + dY};
  if (lies(rb)) return TRect{o.Left + dX, o.Top + dY, o.Right + dX, o.Bottom + dY};
  if (in(lt, true) && in(rb, false)) return TRect{o.Left, o.Top, o.Right + dX, o.Bottom + dY};
  if (in(lt, true) && in(rt, false)) return TRect{o.Left, o.Top, o.Right + dX, o.Bottom};
  if (in(lb, true) && in(rb, false)) return TRect{o.Left, o.Top + dY, o.Right + dX, o.Bottom + dY};
  if (in(lt, true) && in(lb, false)) return TRect{o.Left, o.Top, o.Right, o.Bottom + dY};
  if (in(rt, true) && in(rb, false)) return TRect{o.Left + dX, o.Top, o.Right + dX, o.Bottom + dY};
  return o;
}

TSkinPreview RenderSkinPreview(const TspSkinData& sd, int width, int height) {
  TSkinPreview p;
  p.Resizable = IsResizable(sd);
  int w = 0, h = 0;
  if (!sd.Content().Picture.Empty()) {
    // The requested size is used only when the skin can be resized and the value is positive; it
    // is then clamped to 1..kMaxSide.
    w = p.Resizable && width > 0 ? width : sd.Content().Picture.Width();
    h = p.Resizable && height > 0 ? height : sd.Content().Picture.Height();
    w = std::clamp(w, 1, kMaxSide);
    h = std::clamp(h, 1, kMaxSide);
    p.Form = TRect{0, 0, w, h};
  }

  // Lay the control tiles out in rows under the form.
  struct Cell { std::string name; TBitmap tile; };
  std::vector<Cell> cells;
  for (const auto& r : sd.Content().CtrlList) cells.push_back({r->IDName, ControlTile(sd, *r)});
  // Without controls the sheet is as wide as the form; with controls it is at least kMinSheetW
  // wide.
  const int sheetW = std::min(kMaxSide, cells.empty() ? w : std::max(w, kMinSheetW));
  const int top = h > 0 ? h + kSheetGap : 0;
  int x = kCellPad, y = top + kCellPad, rowH = 0;
  std::vector<TRect> places;
  for (const Cell& c : cells) {
    const int cw = std::max({c.tile.Width(), 60}), ch = c.tile.Height() + kLabelH;
    // A cell that does not fit starts a new row, unless it is first in its row, so a cell too wide
    // for the sheet sits alone. Cells are at least 60 wide to leave room for the label.
    if (x > kCellPad && x + cw > sheetW - kCellPad) {
      x = kCellPad;
      y += rowH + kCellPad;
      rowH = 0;
    }
    places.push_back(TRect{x, y, x + cw, y + ch});
    x += cw + kCellPad;
    rowH = std::max(rowH, ch);
  }
  // Cells placed past this capped height are cut off by the break below, and Tiles lists only the
  // tiles drawn.
  const int total = std::min(kMaxSide, cells.empty() ? std::max(h, 1) : y + rowH + kCellPad);

  p.Picture = TBitmap(std::max(sheetW, 1), std::max(total, 1), TPixelFormat::pf32bit);
  // Everything starts transparent; the gap under the form and the space beside a narrow form stay
  // that way.
  p.Picture.Fill(0);
  if (h > 0) DrawForm(p.Picture, sd, w, h, p.Resizable);
  if (cells.empty()) return p;

  // Sheet background in the skin's face colour; a neutral grey for skins without colours.
  const auto& k = sd.Content().SkinColors;
  // Equal face and text colours, such as both 0, are taken as a skin without colours.
  const bool coloured = k.cBtnFace != k.cBtnText;
  const uint32_t bg = coloured ? platform::ColorToPixel(k.cBtnFace) : 0xFFD8D8D8u;
  const TColor ink = coloured ? k.cBtnText : 0x202020;
  for (int yy = top; yy < p.Picture.Height(); ++yy) std::fill_n(p.Picture.ScanLine(yy), p.Picture.Width(), bg);
  for (size_t i = 0; i < cells.size(); ++i) {
    const TRect& at = places[i];
    if (at.Bottom > p.Picture.Height()) break;
    const TRect tile{at.Left, at.Top, at.Left + cells[i].tile.Width(), at.Top + cells[i].tile.Height()};
    PutAll(p.Picture, tile.Left, tile.Top, cells[i].tile);
    // The label sits under the tile and may run into the padding to its right.
    Text(p.Picture, TRect{at.Left, tile.Bottom, at.Right + kCellPad - 2, at.Bottom}, cells[i].name, "Tahoma", 11, 0, ink,
         platform::DT_LEFT);
    p.Tiles.push_back({cells[i].name, tile});
  }
  return p;
}

}  // namespace velvora::tools
