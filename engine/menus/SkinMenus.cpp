/*
 * Shows a program's menu items as skinned popup windows and runs them until a choice or a close.
 * TspSkinMenu keeps a stack of open levels in FPopupList: level 0 is the first window, and each
 * deeper one is a sub-menu opened from a pressed item of the level above. Each TspSkinPopupWindow
 * builds TspSkinMenuItem cells from the visible TMenuItems, sizes itself from the skin's
 * popup-window record or a plain frame, and places itself in the work area. The first level holds
 * the pointer capture, so pointer messages come to it and the menu routes them to the deepest
 * window under the point. A message filter carries keys to the deepest level. A chosen leaf item
 * hides every level first, then dispatches its command id; closing hides windows now, frees them
 * later, and reports OnMenuClose once per opening.
 */
#include "engine/menus/SkinMenus.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/graphics/SkinPieces.h"
#include "engine/graphics/speffbmp.h"
#include "engine/skindata/SkinControlRecords.h"
#include "engine/skindata/SkinData.h"
#include "engine/skindata/SkinObjectRecords.h"
#include "engine/skindata/SkinSingleRecords.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/ImageList.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {

// Background of the lit item in the plain look, used by DefaultDraw when the item has no skin
// record.
constexpr TColor kPlainSelected = 0x00F3D4C1;  // RGB 193, 212, 243

// A closed window may be inside its own procedure (it closed itself, or a handler freed the
// menu): it is hidden now and freed by the core's deferred delete.
void Close(std::unique_ptr<TspSkinPopupWindow> w) {
  // The handle is read before HideWindow, because HideWindow destroys it; DeleteLater still gets
  // the handle the window had while inside its own procedure.
  const HWND wnd = w->HandleAllocated() ? w->WindowHandle() : nullptr;
  w->HideWindow();
  DeleteLater(std::move(w), wnd);
}

// The work area of the monitor nearest the point; if the monitor query fails, the whole primary
// screen is used.
TRect WorkAreaAt(TPoint p) {
  MONITORINFO mi;
  if (GetMonitorInfo(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), mi)) return mi.rcWork;
  return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// A caption "-word-" on a disabled item is a header.
bool IsHeader(const TMenuItem* m) {
  // A header must be disabled and at least three characters long with dashes at both ends:
  // "-Tools-" is a header, while "--" and an enabled "-Tools-" are not.
  const std::string& c = m->Caption();
  return !m->Enabled() && c.size() > 2 && c.front() == '-' && c.back() == '-';
}

// The caption plus two spaces and the shortcut text; SizeWindow measures it to find the widest
// row.
std::string ItemText(const TMenuItem* m) {
  std::string t = m->Caption();
  if (m->ShortCut()) t += "  " + ShortCutToText(m->ShortCut());
  return t;
}

// Draws the sub-rectangle src of pic centred in area (never left of or above it).
void DrawPicCentred(TCanvas& c, const TBitmap* pic, const TRect& src, const TRect& area) {
  // A piece lying outside the picture is not drawn at all.
  if (!PieceInPicture(pic, src)) return;
  // Example: an area 20 wide and a piece 8 wide give x = Left + 6; a piece wider than the area
  // starts at Left and runs past the right edge instead.
  const int x = area.Left + std::max(0, (area.Width() - src.Width()) / 2);
  const int y = area.Top + std::max(0, (area.Height() - src.Height()) / 2);
  c.CopyRect({x, y, x + src.Width(), y + src.Height()}, *pic, src);
}

using GlyphFn = void (*)(TCanvas&, int, int, TColor);
// Maps a window-command item's Name to the routine that draws its glyph, by linear search; nullptr
// sends DrawContent on to the check and radio marks.
GlyphFn CommandGlyph(const std::string& name) {
  struct Entry {
    const char* name;
    GlyphFn fn;
  };
  static const Entry table[] = {
      {"VEL_CLOSE", DrawCloseImage},     {"TRAY_VEL_CLOSE", DrawCloseImage},
      {"VEL_MINITEM", DrawMinimizeImage}, {"VEL_MAXITEM", DrawMaximizeImage},
      {"VEL_RESTORE", DrawRestoreImage}, {"TRAY_VEL_RESTORE", DrawRestoreImage},
      {"VEL_ROLLUP", DrawRollUpImage},   {"VEL_MINTOTRAY", DrawMTImage},
  };
  for (const Entry& e : table)
    if (name == e.name) return e.fn;
  return nullptr;
}

}  // namespace

// --- TspSkinMenuItem

TspSkinMenuItem::TspSkinMenuItem(TspSkinPopupWindow* parent, const TspDataSkinMenuItem* data,
                                 TMenuItem* menuItem)
    : FParent(parent), FData(data), FPicture(nullptr), FMenuItem([this] { FActive = FDown = false; }) {
  // FMenuItem is built with a callback that clears the lit and pressed flags, and is then pointed
  // at the menu item.
  FMenuItem = menuItem;
  if (FData && parent->FSD) {
    FPicture = parent->FSD->ActivePicture(FData->ActivePictureIndex);
    // An empty picture counts as none, so the rects below stay empty and the item falls back to
    // the plain look.
    if (FPicture && FPicture->Empty()) FPicture = nullptr;
    if (FPicture) {
      if (PieceInPicture(FPicture, FData->SkinRect)) FSkinRect = FData->SkinRect;
      if (PieceInPicture(FPicture, FData->ActiveSkinRect)) FActiveSkinRect = FData->ActiveSkinRect;
    }
  }
  // Without both item pictures the item has the plain look.
  if (FSkinRect.IsEmpty() || FActiveSkinRect.IsEmpty()) FData = nullptr;
}

// A cell with no menu item is drawn as a separator too.
bool TspSkinMenuItem::IsSeparator() const { return !FMenuItem || FMenuItem->IsLine(); }

// Disabled items and headers can lie under the pointer but never light up or get chosen;
// separators neither.
bool TspSkinMenuItem::Selectable() const {
  return FMenuItem && !FMenuItem->IsLine() && FMenuItem->Enabled() && !IsHeader(FMenuItem);
}

// Skinned: a separator is the divider piece's height, or 4 when that piece lies outside the
// picture; other rows take the skin row height with UseSkinSize, else the menu's default height.
// Plain: 4 or the default height.
int TspSkinMenuItem::Height() const {
  TspSkinMenu* m = FParent->FMenu;
  if (FData && FParent->FPW) {
    if (IsSeparator()) return PieceInPicture(FPicture, FData->DividerRect) ? FData->DividerRect.Height() : 4;
    return m->UseSkinSize() ? FSkinRect.Height() : m->DefaultMenuItemHeight();
  }
  return IsSeparator() ? 4 : m->DefaultMenuItemHeight();
}

// Cross-fading between the normal and active pictures needs the record's Morphing flag and skin
// effects turned on; separators never fade.
bool TspSkinMenuItem::CanMorph() const {
  return FData && FData->Morphing && FParent->FSD && FParent->FSD->EnableSkinEffects() && !IsSeparator();
}

// Frame animation needs frames, an animation strip inside the item picture, skin effects turned on
// and a skinned frame (FPW).
bool TspSkinMenuItem::CanAnimate() const {
  return FData && FData->FrameCount > 0 && PieceInPicture(FPicture, FData->AnimateSkinRect) &&
         FParent->FSD && FParent->FSD->EnableSkinEffects() && !IsSeparator() && FParent->FPW;
}

// Starts the change of look after the lit or pressed state changed, so that the draw and MorphStep
// see the new state.
void TspSkinMenuItem::StartEffect() {
  if (CanAnimate()) {
    // A lit or pressed item, or an animated inactive one, steps through its frames on the shared
    // morph timer (at least 1 ms per frame); MorphStep redraws it, so there is no redraw here.
    if (FActive || FDown || FData->InActiveAnimation) {
      SetTimer(FParent->WindowHandle(), TspSkinPopupWindow::kMorphTimer,
               static_cast<unsigned>(std::max(FData->AnimateInterval, 1)));
      return;
    }
    // Without inactive animation, an item going dark jumps straight to frame 0, the normal
    // picture.
    FCurrentFrame = 0;
  } else if (CanMorph()) {
    // Cross-fade: MorphStep moves FMorphKf by 0.2 every 20 ms, so a full change takes five ticks.
    SetTimer(FParent->WindowHandle(), TspSkinPopupWindow::kMorphTimer, 20);
  } else {
    // With no effect, the blend factor jumps to its end value so the draw shows the new state at
    // once.
    FMorphKf = (FActive || FDown) ? 1 : 0;
  }
  FParent->RedrawItem(this);
}

// kb is true when the keyboard or the opening lit the item; it changes whether a sub-menu waits on
// the timer.
void TspSkinMenuItem::MouseEnter(bool kb) {
  FActive = true;
  if (CanAnimate()) FCurrentFrame = 0;
  // Only one item per window shows as pressed: any sibling whose sub-menu was open is released and
  // redrawn.
  for (auto& other : FParent->ItemList)
    if (other.get() != this && other->FDown) {
      other->FDown = false;
      FParent->RedrawItem(other.get());
    }
  TspSkinMenu* menu = FParent->FMenu;
  // FWaitCommand is set on the item lit at opening; until the pointer actually reaches that item,
  // it only changes its look and starts no sub-menu timer.
  if (FWaitCommand && !kb) {
    StartEffect();
  } else if (FDown) {
    // Its sub-menu is open: close what that one opened.
    const int level = menu->FPopupList.empty() ? -1 : [&] {
      for (size_t i = 0; i < menu->FPopupList.size(); ++i)
        if (menu->FPopupList[i].get() == FParent) return static_cast<int>(i);
      return -1;
    }();
    // level is this item's window in the stack, so level + 1 is its open sub-menu; the sub-menu's
    // own sub-menus close, and its pressed items are released.
    if (level >= 0 && level + 2 < menu->PopupCount()) menu->CloseFrom(level + 2);
    if (level >= 0 && level + 1 < menu->PopupCount())
      for (auto& sub : menu->PopupWindow(level + 1)->ItemList)
        if (sub->FDown) {
          sub->FDown = false;
          menu->PopupWindow(level + 1)->RedrawItem(sub.get());
        }
  } else {
    StartEffect();
    menu->ProcessMenuItem(FParent, this, kb, false);
  }
}

// Leaving cancels a pending first-move wait and puts the item back to its normal look, unless its
// sub-menu is still open (FDown).
void TspSkinMenuItem::MouseLeave() {
  FWaitCommand = false;
  FActive = false;
  // Past the last frame means the active picture; StartEffect then either resets the item to frame
  // 0 or lets MorphStep run the frames back down.
  if (CanAnimate()) FCurrentFrame = FData->FrameCount + 1;
  if (!FDown) StartEffect();
  // A sub-menu waiting to open from this item is called off.
  if (FParent->FMenu->WItem == this) FParent->FMenu->CancelWait();
}

// An already pressed item is ignored, so clicking it again does not reopen its open sub-menu.
void TspSkinMenuItem::MouseDown() {
  FWaitCommand = false;
  if (!FDown && Selectable()) FParent->FMenu->ProcessMenuItem(FParent, this, false, true);
}

// Each row is drawn into its own 24-bit bitmap the size of its rect and then copied; hidden rows
// and rows with an empty rect draw nothing.
void TspSkinMenuItem::Draw(TCanvas& c) {
  if (!FVisible || FObjectRect.IsEmpty()) return;
  TBitmap b(FObjectRect.Width(), FObjectRect.Height(), TPixelFormat::pf24bit);
  // The skinned picture is stretched to the row height when the menu does not use the skin's own
  // row size.
  if (FData && FParent->FPW)
    DrawSkinned(b, !FParent->FMenu->UseSkinSize());
  else
    DefaultDraw(b);
  c.Draw(FObjectRect.Left, FObjectRect.Top, b);
}

// Returns false when there is no usable header record, and the caller then draws the header like
// an ordinary row.
bool TspSkinMenuItem::DrawHeader(TBitmap& b) {
  TspSkinData* sd = FParent->FSD;
  if (!sd || !FMenuItem) return false;
  // The skin's "menuheader" label record, else its "label".
  const TspDataSkinLabelControl* rec = sd->FindControl<TspDataSkinLabelControl>("menuheader");
  if (!rec) rec = sd->FindControl<TspDataSkinLabelControl>("label");
  const TBitmap* pic = rec ? sd->ActivePicture(rec->PictureIndex) : nullptr;
  if (!rec || !PieceInPicture(pic, rec->SkinRect)) return false;
  const int W = b.Width(), H = b.Height();
  // Stretched over the item, its corners kept.
  const TRect& src = rec->SkinRect;
  const int sw = src.Width(), sh = src.Height();
  // The stretchable centre of the piece, with the record's points clamped into the piece. Example:
  // piece 40 x 20 with LT (5,5) and RB (35,15) gives inner 30 x 10, so 10 pixels of width and 10
  // of height are fixed.
  const TRect inner{std::clamp(rec->LTPoint.X, 0, sw), std::clamp(rec->LTPoint.Y, 0, sh),
                    std::clamp(rec->RBPoint.X, 0, sw), std::clamp(rec->RBPoint.Y, 0, sh)};
  // With no centre, or a row smaller than the fixed edges (a 40 x 20 piece as above in a row 8
  // high), the whole piece is copied into the row instead of being stretched by parts.
  if (inner.IsEmpty() || W < sw - inner.Width() || H < sh - inner.Height()) {
    TCanvas(b).CopyRect({0, 0, W, H}, *pic, src);
  } else {
    b.SetSize(W, H);
    CreateStretchImage(b, *pic, src, inner, true);
  }
  TCanvas c(b);
  c.Font().SetName(rec->FontName);
  c.Font().SetHeight(rec->FontHeight);
  c.Font().SetStyle(rec->FontStyle);
  c.Font().SetColor(rec->FontColor);
  c.SetBkMode(TRANSPARENT);
  const std::string& caption = FMenuItem->Caption();
  // The caption without its dashes, so "-Tools-" shows "Tools"; IsHeader has already ensured that
  // it is longer than two characters.
  DrawCenteredText(c, caption.substr(1, caption.size() - 2), {0, 0, W, H},
                   DT_CENTER | DT_NOPREFIX);
  return true;
}

// resize is true when rows are not at the skin's own height; the picture then needs a nine-part
// stretch instead of a horizontal strip.
void TspSkinMenuItem::DrawSkinned(TBitmap& b, bool resize) {
  const int W = b.Width(), H = b.Height();
  const TspDataSkinMenuItem& r = *FData;
  const bool selected = (FActive || FDown) && !IsSeparator();
  // A header shows the skin's header picture across the item.
  if (IsHeader(FMenuItem) && DrawHeader(b)) return;
  // The divider strip is drawn at the row size with its fixed ends; without a divider piece the
  // row is filled with the window colour.
  if (IsSeparator()) {
    if (PieceInPicture(FPicture, r.DividerRect)) {
      TBitmap strip;
      CreateHSkinImage(r.DividerLO, r.DividerRO, strip, *FPicture, r.DividerRect, W, H,
                       r.DividerStretchEffect);
      TCanvas(b).StretchDraw({0, 0, W, H}, strip);
    } else {
      b.Fill(ColorToPixel(ColorToRGB(clWindow)));
    }
    return;
  }
  // Builds the normal or active picture of the row at W x H from the matching item piece.
  auto statePicture = [&](bool active, TBitmap& out) {
    const TRect& src = active ? FActiveSkinRect : FSkinRect;
    if (resize) {
      out.SetSize(W, H);
      // Example of the nine-part stretch: a piece 100 x 24 with ItemLO 10 and ItemRO 12 stretches
      // inner {10, 6, 88, 18}, with a quarter of the height fixed top and bottom; ro is clamped so
      // the two ends never overlap.
      const int lo = std::clamp<int>(r.ItemLO, 0, src.Width()),
                ro = std::clamp<int>(r.ItemRO, 0, src.Width() - lo);
      // The fixed top and bottom are a quarter of the piece's height each.
      const int q = src.Height() / 4;
      CreateStretchImage(out, *FPicture, src, {lo, q, src.Width() - ro, src.Height() - q},
                         true);
    } else {
      TBitmap strip;
      CreateHSkinImage(r.ItemLO, r.ItemRO, strip, *FPicture, src, W, H,
                       active ? r.StretchEffect : r.InActiveStretchEffect);
      out.SetSize(W, H);
      TCanvas(out).StretchDraw({0, 0, W, H}, strip);
    }
  };
  const bool animating = CanAnimate();
  // Frames 1..FrameCount come from the animation strip; 0 and FrameCount + 1 are the normal and
  // active pictures.
  if (animating && FCurrentFrame >= 1 && FCurrentFrame <= r.FrameCount) {
    // Frame k of n: the k-th of n equal parts, stacked when taller than the item picture.
    const TRect& a = r.AnimateSkinRect;
    TRect frame;
    if (a.Height() > FSkinRect.Height()) {
      const int fh = a.Height() / r.FrameCount;
      frame = {a.Left, a.Top + (FCurrentFrame - 1) * fh, a.Right, a.Top + FCurrentFrame * fh};
    } else {
      // Example: a strip 300 wide with 3 frames gives fw 100, and frame 2 is Left + 100 to Left +
      // 200.
      const int fw = a.Width() / r.FrameCount;
      frame = {a.Left + (FCurrentFrame - 1) * fw, a.Top, a.Left + FCurrentFrame * fw, a.Bottom};
    }
    TBitmap strip;
    CreateHSkinImage(r.ItemLO, r.ItemRO, strip, *FPicture, frame, W, H, r.StretchEffect);
    b.SetSize(W, H);
    TCanvas(b).StretchDraw({0, 0, W, H}, strip);
  } else if (animating) {
    // Outside the frames: frame 0 gives the normal picture, past the last frame the active one.
    statePicture(FCurrentFrame > r.FrameCount, b);
  } else if (!selected && r.InActiveTransparent && FMorphKf <= 0) {
    // The window picture shows through.
    const TBitmap& under = FParent->FPaintBuffer;
    // FPaintBuffer is set by RenderBuffer just after it draws the frame, before any row is drawn.
    TCanvas(b).CopyRect({0, 0, W, H}, under, FObjectRect);
  } else if (CanMorph() && FMorphKf > 0 && FMorphKf < 1) {
    // Mid-fade: the normal and active pictures are both built and blended by FMorphKf with the
    // record's morph kind.
    TBitmap normal, active;
    statePicture(false, normal);
    statePicture(true, active);
    TspEffectBmp from(normal), to(active);
    from.MorphByKind(to, FMorphKf, r.MorphKind);
    from.AssignTo(b);
  } else {
    // With cross-fading, the factor's end value picks the picture, so a fade that has not yet
    // started still shows its old state.
    statePicture(CanMorph() ? FMorphKf >= 1 : selected, b);
  }

  // The skin's text rect widens with the row, so its right margin stays as in the picture; it
  // grows in height only when the row is stretched.
  TRect text = r.TextRct;
  text.Right += W - FSkinRect.Width();
  if (resize) text.Bottom += H - FSkinRect.Height();
  const bool enabled = FMenuItem->Enabled();
  const TColor color = selected ? r.ActiveFontColor : enabled ? r.FontColor : r.UnEnabledFontColor;
  TCanvas c(b);
  c.Font() = FParent->FItemFont;
  c.Font().SetColor(color);
  // With no image rect in the skin, the caption moves right by the glyph column; with one, images
  // go there and the caption keeps its place.
  const int glyph = r.ImageRct.IsEmpty() ? FParent->FGlyphWidth : 0;
  DrawContent(c, text, glyph, r.ImageRct, color, false);
}

// The plain look: a flat row in system colours, the caption inset 2 pixels and a line for
// separators.
void TspSkinMenuItem::DefaultDraw(TBitmap& b) {
  const int W = b.Width(), H = b.Height();
  const bool selected = (FActive || FDown) && !IsSeparator();
  const bool enabled = FMenuItem && FMenuItem->Enabled();
  TCanvas c(b);
  c.Brush().SetColor(selected ? kPlainSelected : ColorToRGB(clWindow));
  c.FillRect({0, 0, W, H});
  if (IsSeparator()) {
    c.Pen().SetColor(ColorToRGB(clGrayText));
    c.MoveTo(0, H / 2);
    c.LineTo(W, H / 2);
    return;
  }
  const TColor color = (enabled || selected) ? ColorToRGB(clWindowText) : ColorToRGB(clGrayText);
  c.Font() = FParent->FMenu->DefaultMenuItemFont();
  c.Font().SetColor(color);
  // The caption starts after the image list width plus 5, or after 19 pixels when there is no
  // list.
  const int glyph = FParent->FImages ? FParent->FImages->Width() + 5 : 19;
  DrawContent(c, {2, 2, W - 2, H - 2}, glyph, {}, color, true);
}

// Draws caption, shortcut, sub-menu arrow and image or mark over an already drawn background;
// plain selects the plain margins and the drawn glyphs.
void TspSkinMenuItem::DrawContent(TCanvas& c, const TRect& text, int glyphWidth,
                                  const TRect& imageRect, TColor color, bool plain) {
  TMenuItem* m = FMenuItem;
  if (!m) return;
  const bool selected = FActive || FDown;
  // A handler on the menu item draws all content itself; only the background drawn before it
  // remains.
  if (m->OnDrawItem) {
    m->OnDrawItem(m, c, text, selected);
    return;
  }
  c.SetBkMode(TRANSPARENT);
  // The default item's caption is bold.
  if (m->Default()) c.Font().SetStyle(c.Font().Style() | fsBold);
  // Room kept right of the caption and shortcut for the sub-menu arrow.
  const int edge = plain ? 19 : 16;
  const int cy = (text.Top + text.Bottom) / 2;
  if (IsHeader(m)) {
    const std::string word = m->Caption().substr(1, m->Caption().size() - 2);
    DrawCenteredText(c, word, text, DT_CENTER | DT_NOPREFIX);
    return;
  }
  // Caption and shortcut.
  TRect cr{text.Left + glyphWidth, text.Top, text.Right - edge, text.Bottom};
  // Caption and shortcut share one rect: the caption is left-aligned and the shortcut
  // right-aligned in it.
  DrawCenteredText(c, m->Caption(), cr, DT_LEFT);
  if (m->ShortCut()) {
    TRect sr{text.Left + glyphWidth, text.Top, text.Right - edge, text.Bottom};
    DrawCenteredText(c, ShortCutToText(m->ShortCut()), sr, DT_RIGHT | DT_NOPREFIX);
  }
  // Sub-menu arrow.
  if (m->Count() > 0) {
    // The skin arrow piece for the current state; without a record the rect is empty, fails
    // PieceInPicture, and the drawn arrow is used.
    const TRect& pr = selected ? FData ? FData->ActiveArrowImageRect : TRect{} : FData ? FData->ArrowImageRect : TRect{};
    if (!plain && PieceInPicture(FPicture, pr)) {
      DrawPicCentred(c, FPicture, pr, {text.Right - 5 - pr.Width(), text.Top, text.Right, text.Bottom});
    } else {
      DrawArrowImage(c, {text.Right - 10, cy - 4, text.Right - 2, cy + 5}, color, 2);
    }
  }
  // Image, or the check, radio and window-command glyphs.
  TImageList* il = FParent->FImages;
  // An image list index out of range falls back to the item's own bitmap, if it has one.
  const bool listImage = il && m->ImageIndex() >= 0 && m->ImageIndex() < il->Count();
  if (listImage || m->HasBitmap()) {
    const int iw = listImage ? il->Width() : m->Bitmap().Width();
    const int ih = listImage ? il->Height() : m->Bitmap().Height();
    // Images are centred in the skin image rect, else placed 2 pixels into the text rect and
    // centred on its middle line.
    const int x = (!plain && !imageRect.IsEmpty()) ? imageRect.Left + (imageRect.Width() - iw) / 2
                                                   : text.Left + 2;
    const int y = (!plain && !imageRect.IsEmpty()) ? imageRect.Top + (imageRect.Height() - ih) / 2
                                                   : cy - ih / 2;
    if (listImage)
      il->Draw(c, x, y, m->ImageIndex(), m->Enabled());
    else
      c.Draw(x, y, m->Bitmap());
    // A checked item with an image gets a one-pixel frame in the text colour around it instead of
    // a check mark.
    if (m->Checked()) {
      c.Brush().SetColor(color);
      c.FrameRect({x - 1, y - 1, x + iw + 1, y + ih + 1});
    }
    return;
  }
  TColor glyphColor = color;
  // The skin can give glyphs their own colours, one for the lit state and one otherwise.
  if (!plain && FData && FData->UseImageColor) glyphColor = selected ? FData->ActiveImageColor : FData->ImageColor;
  // Window-command items draw their glyph and skip the check mark.
  if (GlyphFn fn = CommandGlyph(m->Name())) {
    const int gx = (!plain && !imageRect.IsEmpty()) ? (imageRect.Left + imageRect.Right) / 2 - 4 : text.Left + 2;
    c.Pen().SetColor(glyphColor);
    fn(c, gx, cy - 4, glyphColor);
    return;
  }
  if (!m->Checked()) return;
  const TRect area = (!plain && !imageRect.IsEmpty()) ? imageRect
                                                      : TRect{text.Left + 2, text.Top, text.Left + 16, text.Bottom};
  // Skin check and radio pieces are used only when the radio piece lies in the picture; otherwise
  // 8 x 8 glyphs are drawn.
  if (!plain && FData && PieceInPicture(FPicture, FData->RadioImageRect)) {
    const TRect& src = m->RadioItem() ? (selected ? FData->ActiveRadioImageRect : FData->RadioImageRect)
                                      : (selected ? FData->ActiveCheckImageRect : FData->CheckImageRect);
    DrawPicCentred(c, FPicture, src, area);
    return;
  }
  // Example: a mark area 14 wide gives gx = Left + 3, centring the 8-pixel glyph.
  const int gx = area.Left + std::max(0, (area.Width() - 8) / 2);
  const int gy = area.Top + std::max(0, (area.Height() - 8) / 2);
  c.Pen().SetColor(glyphColor);
  c.Brush().SetColor(glyphColor);
  if (m->RadioItem())
    DrawRadioImage(c, gx, gy, glyphColor);
  else
    DrawCheckImage(c, gx, gy, glyphColor);
}

// --- TspSkinPopupWindow

TspSkinPopupWindow::TspSkinPopupWindow(TspSkinMenu* menu, const TspDataSkinPopupWindow* pw)
    : TCustomControl(nullptr), FMenu(menu), FSD(menu->SkinData()), FPW(pw) {
  // The skinned frame is kept only when its picture exists, is not empty, and contains the items
  // area; otherwise the window uses the plain frame.
  if (FPW && FSD) {
    FWindowPicture = FSD->ActivePicture(FPW->WindowPictureIndex);
    const TRect pic = FWindowPicture ? TRect{0, 0, FWindowPicture->Width(), FWindowPicture->Height()} : TRect{};
    // A frame whose items area lies outside its picture is no frame.
    if (!FWindowPicture || FWindowPicture->Empty() || !PieceInPicture(FWindowPicture, FPW->ItemsRect)) {
      FPW = nullptr;
      FWindowPicture = nullptr;
    } else {
      // A mask is kept only when it is exactly as large as the window picture, since the region is
      // cut from both together.
      FMaskPicture = FSD->ActivePicture(FPW->MaskPictureIndex);
      if (FMaskPicture && (FMaskPicture->Width() != pic.Width() || FMaskPicture->Height() != pic.Height()))
        FMaskPicture = nullptr;
      // The picture's corner points and items rect, which MoveSkinGeometry later maps to the
      // window's size.
      FGeometry = {FPW->LTPoint, FPW->RTPoint, FPW->LBPoint, FPW->RBPoint, FPW->ItemsRect};
    }
  } else {
    FPW = nullptr;
  }
  // Alpha blending is turned on only where layered windows are available.
  FAlphaBlend = menu->AlphaBlend() && WindowCapabilityAvailable(TWindowCapability::LayeredWindows);
  FAlphaBlendValue = menu->AlphaBlendValue();
  FAlphaBlendAnimation = menu->AlphaBlendAnimation();
  // The window stays hidden until Open places and shows it.
  SetVisible(false);
}

TspSkinPopupWindow::~TspSkinPopupWindow() = default;

// A borderless, topmost tool window that never activates, so the form keeps focus and keys reach
// the menu through its message filter.
void TspSkinPopupWindow::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  p.Style = WS_POPUP;
  // WS_EX_NOACTIVATE, together with MA_NOACTIVATE in WndProc, stops a click from taking activation
  // from the form.
  p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  p.WndParent = nullptr;
  p.WindowClassStyle = CS_SAVEBITS | CS_DROPSHADOW;
}

int TspSkinPopupWindow::IndexOfItem(const TspSkinMenuItem* item) const {
  for (size_t i = 0; i < ItemList.size(); ++i)
    if (ItemList[i].get() == item) return static_cast<int>(i);
  return -1;
}

// Invalidates only that row, without erasing; it does nothing before the window exists or for a
// row scrolled out of view.
void TspSkinPopupWindow::RedrawItem(TspSkinMenuItem* item) {
  if (HandleAllocated() && item->FVisible) InvalidateRect(WindowHandle(), &item->FObjectRect, false);
}

// With WS_POPUP and no border, client and window origins coincide, so the row rect is simply
// offset by the window's top-left corner.
TRect TspSkinPopupWindow::ScreenRectOf(const TspSkinMenuItem* item) {
  TRect w;
  GetWindowRect(WindowHandle(), w);
  const TRect& r = item->FObjectRect;
  return {w.Left + r.Left, w.Top + r.Top, w.Left + r.Right, w.Top + r.Bottom};
}

// Builds the rows from the given items, skipping hidden ones and the first startIndex visible
// ones.
void TspSkinPopupWindow::CreateItems(const std::vector<TMenuItem*>& items, int startIndex) {
  if (FSD && FPW) {
    FItemRecord = FSD->FindObject<TspDataSkinMenuItem>("MENUITEM");
    if (!FItemRecord) FItemRecord = FSD->FindObject<TspDataSkinMenuItem>("menuitem");
  }
  // The skin font supplies name, height and style; colours are set per state when rows are drawn.
  if (FItemRecord && FMenu->UseSkinFont()) {
    FItemFont = TFont();
    FItemFont.SetName(FItemRecord->FontName);
    FItemFont.SetHeight(FItemRecord->FontHeight);
    FItemFont.SetStyle(FItemRecord->FontStyle);
  } else {
    FItemFont = FMenu->DefaultMenuItemFont();
  }
  // index counts only items visible before InitiateAction, so startIndex skips that many visible
  // items.
  int index = 0;
  for (TMenuItem* m : items) {
    if (!m->Visible()) continue;
    if (index++ < startIndex) continue;
    // InitiateAction lets the item's action update it, which can hide it, so visibility is checked
    // again.
    m->InitiateAction();
    if (!m->Visible()) continue;
    ItemList.push_back(std::make_unique<TspSkinMenuItem>(this, FItemRecord, m));
  }
}

// Finds the window size from the rows and the frame, sets up scrolling when the rows do not fit,
// and lays the rows out.
void TspSkinPopupWindow::SizeWindow(int& w, int& h) {
  const bool skinned = FPW != nullptr;
  FVisibleStartIndex = 0;
  FVisibleCount = ItemCount();
  FScroll = FScrollByCount = false;
  // Width from the widest text.
  TCanvas& mc = MeasureCanvas(FItemFont);
  int a = 0;
  // The width needed is the widest caption and shortcut, plus 2.
  for (auto& item : ItemList)
    if (item->FMenuItem && !item->IsSeparator()) a = std::max(a, GetTextWidth(mc, ItemText(item->FMenuItem)) + 2);
  FGlyphWidth = FImages ? FImages->Width() + 5 : 16;
  // The glyph column and 16 pixels for the arrow are added to the text width.
  a += FGlyphWidth + 16;
  const TspDataSkinMenuItem* rec = FItemRecord;
  // Example of the plain width: text 100 with no image list gives 100 + 19 + 19 + 10 = 148.
  if (!skinned || !rec) {
    // The plain items keep a 19-pixel column each side and 2 pixels inside the 3-pixel frame,
    // so the window is made wide enough for them (a + 10 alone would cut captions).
    w = (a - FGlyphWidth - 16) + (FImages ? FImages->Width() + 5 : 19) + 19 + 10;
    // Plain rows in a skinned frame: the picture's borders take the place of the plain 6-pixel
    // frame.
    if (skinned) w += FWindowPicture->Width() - FPW->ItemsRect.Width() - 6;
  } else {
    // Skinned rows: the frame's non-item width plus the record's margins on each side of its text
    // rect.
    w = a + (FWindowPicture->Width() - FPW->ItemsRect.Width());
    w += std::max(0, rec->TextRct.Left) + std::max(0, rec->SkinRect.Width() - rec->TextRct.Right);
  }
  // Height.
  const int frame = skinned ? FWindowPicture->Height() - FPW->ItemsRect.Height() : 6;
  int sum = 0;
  for (auto& item : ItemList) sum += std::max(1, item->Height());
  const int maxItems = FMenu->MaxMenuItemsInWindow();
  // More rows than MaxMenuItemsInWindow: the window shows that many rows at the first
  // non-separator row's height, between two scroll markers, and scrolls by whole rows.
  if (maxItems > 0 && ItemCount() > maxItems) {
    int itemH = FMenu->DefaultMenuItemHeight();
    for (auto& item : ItemList)
      if (!item->IsSeparator()) {
        itemH = std::max(1, item->Height());
        break;
      }
    // Example: a maximum of 10 rows of 20 pixels with a 6-pixel frame gives 206 plus the two
    // markers.
    h = maxItems * itemH + frame + 2 * kMarker;
    FScroll = FScrollByCount = true;
  } else {
    h = sum + frame;
  }
  // Taller than the work area: the window is cut to it and scrolls; CalcPopupPosition then puts it
  // at the top.
  if (h > FWorkArea.Height() && FWorkArea.Height() > 0) {
    h = FWorkArea.Height();
    FScroll = true;
  }
  // The window grows if needed so the picture's fixed corners fit, as the existing note says.
  if (skinned) {
    // Room for the fixed corners of the picture, so the target corner points never cross.
    const int pw = FWindowPicture->Width(), ph = FWindowPicture->Height();
    w = std::max(w, std::clamp(FPW->LTPoint.X, 0, pw) + std::clamp(pw - FPW->RTPoint.X, 0, pw));
    h = std::max(h, std::clamp(FPW->LTPoint.Y, 0, ph) + std::clamp(ph - FPW->LBPoint.Y, 0, ph));
    // The corner points mapped to the new size; the items area follows from them.
    FNewGeometry = MoveSkinGeometry(FGeometry, {0, 0, pw, ph}, w, h);
    FItemsRect = FNewGeometry.ClRect;
  } else {
    // The plain frame is 3 pixels on each side.
    FItemsRect = {3, 3, w - 3, h - 3};
  }
  ArrangeItems();
}

// Stacks rows down from FVisibleStartIndex; while scrolling, rows before the start or from the
// first overflowing one on are hidden, and without scrolling every row is shown.
void TspSkinPopupWindow::ArrangeItems() {
  int y = FItemsRect.Top + (FScroll ? kMarker : 0);
  const int bottom = FItemsRect.Bottom - (FScroll ? kMarker : 0);
  FVisibleCount = 0;
  bool full = false;
  for (int i = 0; i < ItemCount(); ++i) {
    TspSkinMenuItem* item = Item(i);
    // Without scrolling, FVisibleStartIndex is always 0, so every row is visible.
    if (i < FVisibleStartIndex || full) {
      item->FVisible = !FScroll;
      continue;
    }
    const int ih = std::max(1, item->Height());
    item->FObjectRect = {FItemsRect.Left, y, FItemsRect.Right, y + ih};
    // The first row that would cross the down marker gets its rect but stays hidden, and every row
    // after it is hidden too.
    if (y + ih > bottom && FScroll) {
      full = true;
      item->FVisible = false;
      continue;
    }
    item->FVisible = true;
    ++FVisibleCount;
    y += ih;
  }
}

// The smallest start index that still shows the last row. Example: room 100 and eight rows of 20
// give i = 3, since rows 3 to 7 fit.
int TspSkinPopupWindow::LastStartIndex() const {
  const int room = FItemsRect.Height() - 2 * kMarker;
  int used = 0, i = ItemCount();
  while (i > 0) {
    const int ih = std::max(1, Item(i - 1)->Height());
    if (used + ih > room) break;
    used += ih;
    --i;
  }
  // When even the last row alone does not fit, the result is the last index.
  return std::min(i, std::max(0, ItemCount() - 1));
}

// More rows lie beyond the visible run.
bool TspSkinPopupWindow::CanScrollDown() const {
  return FScroll && FVisibleStartIndex + FVisibleCount < ItemCount();
}

TRect TspSkinPopupWindow::UpMarker() const {
  return {FItemsRect.Left, FItemsRect.Top, FItemsRect.Right, FItemsRect.Top + kMarker};
}
TRect TspSkinPopupWindow::DownMarker() const {
  return {FItemsRect.Left, FItemsRect.Bottom - kMarker, FItemsRect.Right, FItemsRect.Bottom};
}

// Places a window of W x H in the work area relative to the rect r, into FShowX and FShowY;
// displaced records that the window could not sit against r vertically.
void TspSkinPopupWindow::CalcPopupPosition(const TRect& r, bool popupUp, bool popupByItem, int W,
                                           int H) {
  const TRect& wa = FWorkArea;
  const int WH = wa.Height();
  // A window cut to the work area's height, rather than limited by row count, is put at the top.
  const bool tallScroll = FScroll && !FScrollByCount;
  bool displaced = false;
  int y;
  // The window covers the whole work-area height, so it starts at its top.
  if (tallScroll) {
    y = wa.Top;
  } else if (popupByItem) {
    if (r.Top - FItemsRect.Top + H <= wa.Bottom)
      y = r.Top - FItemsRect.Top;
    else if (r.Top < wa.Top + WH / 2)
      y = wa.Bottom - H;
    else
      y = std::max(r.Bottom + FItemsRect.Top - H, wa.Top);
  } else if (popupUp) {
    // Opening upwards: above r if it fits; otherwise below it in the upper half (pinned to the
    // bottom if too tall), else pinned to the top.
    if (r.Top - H >= wa.Top) {
      y = r.Top - H;
    } else if (r.Top < wa.Top + WH / 2) {
      if (r.Bottom + H <= wa.Bottom) {
        y = r.Bottom;
      } else {
        y = wa.Bottom - H;
        displaced = true;
      }
    } else {
      y = wa.Top;
      displaced = true;
    }
  } else {
    // Opening downwards: below r if it fits; otherwise pinned to the bottom in the upper half,
    // else above r, else at the top.
    if (r.Bottom + H <= wa.Bottom) {
      y = r.Bottom;
    } else if (r.Top < wa.Top + WH / 2) {
      y = wa.Bottom - H;
      displaced = true;
    } else if (r.Top - H >= wa.Top) {
      y = r.Top - H;
    } else {
      y = wa.Top;
      displaced = true;
    }
  }
  int x;
  // A normal opening aligns with r's left edge and shifts left at the work area's right edge.
  // Example: Right 1920, x 1800, W 200 gives x = 1720.
  if (!popupByItem && !displaced && !tallScroll) {
    x = std::max(r.Left, wa.Left);
    if (x + W > wa.Right) x = wa.Right - W;
  } else {
    // Sub-menus and displaced windows go beside r so they do not cover it, to its left when the
    // right side lacks room.
    x = r.Right + 1;
    if (r.Right + W + 1 > wa.Right) x = r.Left - W - 1;
  }
  FShowX = x;
  FShowY = y;
}

bool TspSkinPopupWindow::Show(const TRect& r, TMenuItem* item, bool popupUp, bool popupByItem,
                              int startIndex) {
  // The parent TMenu supplies the image list; an item without a parent menu shows no list images.
  TMenu* menu = item->GetParentMenu();
  if (!menu || !menu->AutoLineReduction()) item->RethinkLines();
  // Images come from the item's parent menu, as with FImages below.
  FImages = menu ? menu->Images() : nullptr;
  std::vector<TMenuItem*> items;
  for (int i = 0; i < item->Count(); ++i) items.push_back(item->Items(i));
  CreateItems(items, startIndex);
  return Open(r, popupUp, popupByItem);
}

// Merges two item lists: item's sub-items whose GroupIndex also occurs in item2 are left out, and
// item2's sub-items are added.
bool TspSkinPopupWindow::Show2(const TRect& r, TMenuItem* item, TMenuItem* item2, bool popupUp,
                               bool popupByItem, int startIndex) {
  TMenu* menu = item->GetParentMenu();
  FImages = menu ? menu->Images() : nullptr;
  std::vector<TMenuItem*> items;
  // Example: groups 0, 1, 2 in item and 1 in item2 give item's 0, item2's 1 and item's 2, in that
  // order.
  for (int i = 0; i < item->Count(); ++i) {
    bool taken = false;
    for (int k = 0; k < item2->Count(); ++k)
      taken = taken || item2->Items(k)->GroupIndex() == item->Items(i)->GroupIndex();
    if (!taken) items.push_back(item->Items(i));
  }
  for (int k = 0; k < item2->Count(); ++k) items.push_back(item2->Items(k));
  // The stable sort keeps the source order within a group.
  std::stable_sort(items.begin(), items.end(),
                   [](TMenuItem* a, TMenuItem* b) { return a->GroupIndex() < b->GroupIndex(); });
  CreateItems(items, startIndex);
  return Open(r, popupUp, popupByItem);
}

// Sizes, places and shows the window, then lights its first selectable row; false when there is
// nothing to show or no window could be made.
bool TspSkinPopupWindow::Open(const TRect& r, bool popupUp, bool popupByItem) {
  // Every item was hidden or skipped; the caller removes this window.
  if (ItemList.empty()) return false;
  FWorkArea = FMenu->WorkArea();
  int w = 0, h = 0;
  SizeWindow(w, h);
  CalcPopupPosition(r, popupUp, popupByItem, w, h);
  // Handle() makes the window on demand; a null handle makes the opening fail.
  HWND wnd = Handle();
  if (!wnd) return false;
  SetBounds(FShowX, FShowY, w, h);
  if (FPW && FPW->CursorIndex != -1) {
    // Skin cursors are not loaded from skin files; the standard arrow stays.
  }
  if (FMaskPicture) {
    // The window shape is cut from the mask to fit the new size.
    std::optional<TRegion> rgn = CreateSkinRegion(FGeometry, FNewGeometry, w, h, *FMaskPicture);
    SetWindowRgn(wnd, rgn ? &*rgn : nullptr, false);
  }
  // Only the first level fades in; sub-menus appear at once at their final opacity.
  const bool fade = FAlphaBlend && FAlphaBlendAnimation && FMenu->First();
  if (FAlphaBlend) {
    SetWindowLongPtr(wnd, GWL_EXSTYLE, GetWindowLongPtr(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    FOpacity = fade ? 0 : FAlphaBlendValue;
    SetLayeredWindowAttributes(wnd, 0, FOpacity, LWA_ALPHA);
  }
  // Shown topmost without activation, at the place CalcPopupPosition chose.
  SetWindowPos(wnd, HWND_TOPMOST, FShowX, FShowY, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  FVisible = true;
  // The fade runs on kFadeTimer, and FadeStep stops it.
  if (fade && FOpacity < FAlphaBlendValue) {
    FFading = true;
    SetTimer(wnd, kFadeTimer, kFadeInterval);
  }
  // The first selectable visible row is lit as if by keyboard, with its wait flag set, so a
  // sub-menu from it does not start until the pointer arrives.
  FActiveItem = -1;
  for (int i = 0; i < ItemCount(); ++i)
    if (Item(i)->Selectable() && Item(i)->FVisible) {
      Item(i)->FWaitCommand = true;
      FActiveItem = i;
      Item(i)->MouseEnter(true);
      break;
    }
  return true;
}

// Hides the window and destroys its handle; the object itself is freed later by Close.
void TspSkinPopupWindow::HideWindow() {
  if (!HandleAllocated()) return;
  HWND wnd = WindowHandle();
  // All three timers stop before the handle goes, so no tick reaches a closed window.
  KillTimer(wnd, kScrollTimer);
  KillTimer(wnd, kMorphTimer);
  KillTimer(wnd, kFadeTimer);
  FFading = false;
  SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  FVisible = false;
  // After this HandleAllocated is false, which RedrawItem and WndProc check.
  DestroyHandle();
}

// Raises opacity by a fifteenth of the target each tick. Example: a target of 200 gives steps of
// 13, reaching 200 on the 16th tick of 5 ms.
void TspSkinPopupWindow::FadeStep() {
  // At least 1, so a tiny target still reaches its end.
  const int step = std::max(1, FAlphaBlendValue / 15);
  FOpacity = static_cast<uint8_t>(std::min<int>(FAlphaBlendValue, FOpacity + step));
  SetLayeredWindowAttributes(WindowHandle(), 0, FOpacity, LWA_ALPHA);
  if (FOpacity >= FAlphaBlendValue) {
    FFading = false;
    KillTimer(WindowHandle(), kFadeTimer);
  }
}

// Skinned: the window picture is stretched to W x H by the mapped geometry. Plain: a face-coloured
// glyph column, a window-coloured body and a shadow-coloured outer line.
void TspSkinPopupWindow::DrawFrame(TBitmap& b) {
  const int W = b.Width(), H = b.Height();
  if (FPW) {
    const TRect pic{0, 0, FWindowPicture->Width(), FWindowPicture->Height()};
    CreateSkinImage(FGeometry, FNewGeometry, b, *FWindowPicture, pic, W, H, true, FPW->LeftStretch,
                    FPW->TopStretch, FPW->RightStretch, FPW->BottomStretch, FPW->StretchEffect,
                    FPW->StretchType);
    // Made 24-bit to match the row bitmaps that are copied into it.
    b.SetPixelFormat(TPixelFormat::pf24bit);
    return;
  }
  TCanvas c(b);
  // The plain glyph column matches the glyph width plus 3, or 22 without an image list.
  const int column = FImages ? FGlyphWidth + 3 : 22;
  c.Brush().SetColor(ColorToRGB(clBtnFace));
  c.FillRect({0, 0, column, H});
  c.Brush().SetColor(ColorToRGB(clWindow));
  c.FillRect({column, 0, W, H});
  c.Brush().SetColor(ColorToRGB(clBtnShadow));
  c.FrameRect({0, 0, W, H});
  c.Brush().SetColor(ColorToRGB(clWindow));
  c.FrameRect({1, 1, W - 1, H - 1});
}

// Draws a scroll marker over the row background taken from the first row's skin piece, or over the
// frame when that row is transparent or plain.
void TspSkinPopupWindow::DrawMarker(TCanvas& c, const TRect& r, bool up, const TBitmap& frame) {
  // Background: the item picture, else the frame.
  TspSkinMenuItem* sample = ItemList.empty() ? nullptr : ItemList.front().get();
  if (sample && sample->FData && FPW && !sample->FData->InActiveTransparent) {
    TBitmap strip;
    CreateHSkinImage(sample->FData->ItemLO, sample->FData->ItemRO, strip, *sample->FPicture,
                     sample->FSkinRect, r.Width(), r.Height(), sample->FData->InActiveStretchEffect);
    c.StretchDraw(r, strip);
  } else {
    c.CopyRect(r, frame, r);
  }
  // A marker shows as active while scrolling runs in its direction (FScrollCode 1 up, 2 down).
  const bool active = FScrollCode == (up ? 1 : 2);
  TColor color = FPW ? (active ? FPW->ScrollMarkerActiveColor : FPW->ScrollMarkerColor)
                    : ColorToRGB(active ? clBtnText : clBtnShadow);
  DrawArrowImage(c, r, color, up ? 3 : 4);
}

// Draws the whole window picture: frame, rows, then the gap fill and the scroll markers.
TBitmap TspSkinPopupWindow::RenderBuffer() {
  // At least 1 x 1, so a window that has not yet been sized still gets a bitmap.
  const int W = std::max(1, Width()), H = std::max(1, Height());
  TBitmap b(W, H, TPixelFormat::pf24bit);
  DrawFrame(b);
  // The frame alone is kept for transparent rows and for the marker backgrounds.
  FPaintBuffer = b;
  TCanvas c(b);
  for (auto& item : ItemList) item->Draw(c);
  if (FScroll) {
    const TRect down = DownMarker();
    // Fill the gap between the last visible item and the down marker.
    int last = FItemsRect.Top + kMarker;
    for (auto& item : ItemList)
      if (item->FVisible) last = std::max(last, item->FObjectRect.Bottom);
    // Rows end above the down marker, and the leftover strip shows the frame.
    if (last < down.Top) c.CopyRect({FItemsRect.Left, last, FItemsRect.Right, down.Top}, FPaintBuffer,
                                    {FItemsRect.Left, last, FItemsRect.Right, down.Top});
    DrawMarker(c, UpMarker(), true, FPaintBuffer);
    DrawMarker(c, down, false, FPaintBuffer);
  }
  return b;
}

// Each paint draws the whole window from a fresh picture; WM_ERASEBKGND is skipped for this.
void TspSkinPopupWindow::Paint() { Canvas().Draw(0, 0, RenderBuffer()); }

// Moves the lit state to another row; kb says whether the keyboard moved it.
void TspSkinPopupWindow::SetActive(int index, bool kb) {
  const int old = FActiveItem;
  if (index == old) return;
  // The old row leaves before the new one enters, so the old row's CancelWait cannot cancel a
  // sub-menu wait the new row starts.
  FActiveItem = index;
  if (old >= 0 && old < ItemCount()) Item(old)->MouseLeave();
  if (index >= 0 && index < ItemCount()) Item(index)->MouseEnter(kb);
}

// Follows the pointer at a client point: scroll markers first, then the row under the point.
void TspSkinPopupWindow::TrackPoint(TPoint p) {
  if (FScroll) {
    // Over the up marker: deeper levels close because the rows are about to move, and a 100 ms
    // timer scrolls one row per tick.
    if (UpMarker().Contains(p) && CanScrollUp()) {
      if (FScrollCode != 1) {
        FScrollCode = 1;
        Invalidate();
        const int level = [&] {
          for (int i = 0; i < FMenu->PopupCount(); ++i)
            if (FMenu->PopupWindow(i) == this) return i;
          return -1;
        }();
        // Every level above this one closes.
        if (level >= 0) FMenu->CloseFrom(level + 1);
        // One row per tick, stepped by ScrollStep until StopScroll.
        SetTimer(WindowHandle(), kScrollTimer, 100);
      }
      return;
    }
    if (DownMarker().Contains(p) && CanScrollDown()) {
      if (FScrollCode != 2) {
        FScrollCode = 2;
        Invalidate();
        for (int i = 0; i < FMenu->PopupCount(); ++i)
          if (FMenu->PopupWindow(i) == this) {
            FMenu->CloseFrom(i + 1);
            break;
          }
        SetTimer(WindowHandle(), kScrollTimer, 100);
      }
      return;
    }
    // Off both markers, any running scroll stops.
    StopScroll();
  }
  int hit = -1;
  for (int i = 0; i < ItemCount(); ++i)
    if (Item(i)->FVisible && Item(i)->FObjectRect.Contains(p)) {
      hit = i;
      break;
    }
  // Over the frame or a gap, the lit row stays as it was.
  if (hit < 0) return;
  TspSkinMenuItem* item = Item(hit);
  // The row lit at opening, reached by the pointer for the first time, now starts its sub-menu
  // wait.
  if (hit == FActiveItem) {
    if (item->FWaitCommand) {
      item->FWaitCommand = false;
      if (item->FMenuItem && item->FMenuItem->Count() > 0 && item->Selectable()) item->MouseEnter(false);
    }
    return;
  }
  const int old = FActiveItem;
  FActiveItem = hit;
  // A row that could not light, such as a header, only has its flag cleared, without effects or
  // wait handling.
  if (old >= 0 && old < ItemCount() && Item(old)->Selectable()) Item(old)->MouseLeave();
  else if (old >= 0 && old < ItemCount()) Item(old)->FActive = false;
  // Headers and disabled rows become the active index but do not light up.
  if (item->Selectable()) item->MouseEnter(false);
}

// A release is tracked first, so a row not yet lit is picked; it is chosen only if the point is
// still inside it.
void TspSkinPopupWindow::ReleaseAt(TPoint p) {
  // TrackPoint may close deeper levels but not this window, so FActiveItem is still valid
  // afterwards.
  TrackPoint(p);
  if (FActiveItem < 0 || FActiveItem >= ItemCount()) return;
  TspSkinMenuItem* item = Item(FActiveItem);
  // MouseDown runs a leaf or opens a sub-menu.
  if (item->FVisible && item->FObjectRect.Contains(p) && item->Selectable()) item->MouseDown();
}

void TspSkinPopupWindow::StopScroll() {
  if (FScrollCode == 0) return;
  FScrollCode = 0;
  KillTimer(WindowHandle(), kScrollTimer);
  Invalidate();
}

// One row per tick; at either end scrolling stops and the timer is killed.
void TspSkinPopupWindow::ScrollStep() {
  if (FScrollCode == 1 && CanScrollUp())
    --FVisibleStartIndex;
  else if (FScrollCode == 2 && CanScrollDown())
    ++FVisibleStartIndex;
  else {
    StopScroll();
    return;
  }
  ArrangeItems();
  Invalidate();
}

// One tick of the morph timer, shared by every row: moves frames and blend factors toward each
// row's state.
void TspSkinPopupWindow::MorphStep() {
  bool changed = false;
  for (auto& item : ItemList) {
    // Rows scrolled out of view drop their state at once.
    if (!item->FVisible) {
      if (item->FMorphKf != 0) {
        item->FActive = item->FDown = false;
        item->FMorphKf = 0;
      }
      continue;
    }
    if (item->CanAnimate()) {
      // Active: through the frames to the active picture; inactive: back to the normal one.
      const bool on = item->FActive || item->FDown;
      // A lit row stops past its last frame, a dark one at frame 0.
      if (on ? item->FCurrentFrame > item->FData->FrameCount : item->FCurrentFrame <= 0) continue;
      item->FCurrentFrame += on ? 1 : -1;
      RedrawItem(item.get());
      changed = true;
      continue;
    }
    if (!item->CanMorph()) continue;
    const double target = (item->FActive || item->FDown) ? 1 : 0;
    if (item->FMorphKf == target) continue;
    // Steps of 0.2 reach the target in five ticks.
    item->FMorphKf = target > item->FMorphKf ? std::min(1.0, item->FMorphKf + 0.2)
                                             : std::max(0.0, item->FMorphKf - 0.2);
    // Snaps to the exact target so rounding error does not leave the row in a blend or keep the
    // timer running.
    if (std::abs(item->FMorphKf - target) < 1e-9) item->FMorphKf = target;
    RedrawItem(item.get());
    changed = true;
  }
  // The timer stops only when no row moved this tick.
  if (!changed) KillTimer(WindowHandle(), kMorphTimer);
}

// Scrolls so that row index shows; wrapped means the keyboard went round from one end of the list
// to the other.
void TspSkinPopupWindow::EnsureVisible(int index, bool wrapped) {
  if (!FScroll) return;
  if (index < FVisibleStartIndex) {
    // Going round upward from the last row shows the top; otherwise the row becomes the first
    // visible one.
    FVisibleStartIndex = wrapped ? 0 : index;
  } else {
    // Going round downward from the first row jumps to the last start; otherwise the start
    // advances until the row shows.
    const int last = LastStartIndex();
    if (wrapped) FVisibleStartIndex = last;
    ArrangeItems();
    // LastStartIndex bounds the loop, so a row taller than the room cannot make it spin forever.
    while (!Item(index)->FVisible && FVisibleStartIndex < last) {
      ++FVisibleStartIndex;
      ArrangeItems();
    }
  }
  ArrangeItems();
  Invalidate();
}

// Handles a key for this, the deepest, level: charCode is the virtual key and character the typed
// character, or 0.
void TspSkinPopupWindow::PopupKeyDown(unsigned charCode, uint32_t character) {
  TspSkinMenu* menu = FMenu;
  // Accelerator letters.
  uint32_t ch = character;
  // With no character, letters and digits are taken from the virtual key code.
  if (!ch && ((charCode >= 'A' && charCode <= 'Z') || (charCode >= '0' && charCode <= '9'))) ch = charCode;
  if (ch && ch < 128) ch = static_cast<uint32_t>(std::tolower(static_cast<int>(ch)));
  if (ch && charCode != VK_RETURN && charCode != VK_ESCAPE && IsWindowEnabled(WindowHandle())) {
    for (int i = 0; i < ItemCount(); ++i) {
      TspSkinMenuItem* item = Item(i);
      // The first selectable row whose caption hotkey matches is scrolled into view, lit and
      // chosen.
      if (!item->Selectable() || GetHotkey(item->FMenuItem->Caption()) != ch) continue;
      if (FScroll && !item->FVisible) EnsureVisible(i, false);
      SetActive(i, false);
      // A leaf runs its command; a row with sub-items opens its sub-menu.
      item->MouseDown();
      return;
    }
  }
  switch (charCode) {
    case VK_RETURN:
      if (FActiveItem >= 0 && FActiveItem < ItemCount()) Item(FActiveItem)->MouseDown();
      return;
    case VK_ESCAPE:
    // Esc and Left close the deepest sub-menu and release its opener in the parent; at the first
    // level Esc hides the menu and Left does nothing.
    case VK_LEFT: {
      const int n = menu->PopupCount();
      // n >= 2 means this window is a sub-menu.
      if (n >= 2) {
        TspSkinPopupWindow* parent = menu->PopupWindow(n - 2);
        for (auto& item : parent->ItemList)
          if (item->FDown) {
            item->FDown = false;
            parent->RedrawItem(item.get());
          }
        menu->CloseFrom(n - 1);
      } else if (charCode == VK_ESCAPE) {
        menu->Hide();
      }
      return;
    }
    case VK_DOWN:
    case VK_UP: {
      const bool down = charCode == VK_DOWN;
      const int n = ItemCount();
      if (n == 0) return;
      // On towards the end of the list; round to the other end only from the last item (or
      // with none active). With nothing selectable on the way the selection stays.
      const int start = FActiveItem;
      // Example: 5 rows, row 4 lit, Down: atEnd and wrapped, so the search starts at row 0; with
      // no row lit it starts at 0 without wrapping.
      const bool atEnd = start < 0 || start >= n || (down ? start == n - 1 : start == 0);
      const bool wrapped = atEnd && start >= 0 && start < n;
      int found = -1;
      if (down) {
        for (int i = atEnd ? 0 : start + 1; i < n && found < 0; ++i)
          if (Item(i)->Selectable()) found = i;
      } else {
        for (int i = atEnd ? n - 1 : start - 1; i >= 0 && found < 0; --i)
          if (Item(i)->Selectable()) found = i;
      }
      // Nothing selectable found, or only the row already lit.
      if (found < 0 || found == FActiveItem) return;
      // Hidden rows are scrolled into view before they light up.
      if (FScroll && !Item(found)->FVisible) EnsureVisible(found, wrapped);
      SetActive(found, true);
      return;
    }
    case VK_RIGHT:
      // Right opens the sub-menu of the lit row; it does nothing for leaves.
      if (FActiveItem >= 0 && FActiveItem < ItemCount()) {
        TspSkinMenuItem* item = Item(FActiveItem);
        if (item->FMenuItem && item->FMenuItem->Count() > 0) item->MouseDown();
      }
      return;
    default: return;
  }
}

void TspSkinPopupWindow::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_TIMER:
      // Three timers share WM_TIMER, told apart by id; other ids go to the base class.
      if (m.WParam == kFadeTimer) {
        if (FFading) FadeStep();
        return;
      }
      if (m.WParam == kScrollTimer) {
        ScrollStep();
        return;
      }
      if (m.WParam == kMorphTimer) {
        MorphStep();
        return;
      }
      break;
    // A click on the window never activates it.
    case WM_MOUSEACTIVATE: m.Result = MA_NOACTIVATE; return;
    case WM_NCPAINT: return;
    // Paint covers the whole window, so erasing would only flicker.
    case WM_ERASEBKGND: m.Result = 1; return;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    // The first level holds the capture, so pointer messages for every level arrive here; they go
    // to the menu in screen points.
    case WM_MBUTTONDOWN: {
      if (!HandleAllocated()) return;
      TPoint p = PointFromLParam(m.LParam);
      // Screen points because the menu picks the target level by comparing window rects.
      platform::ClientToScreen(WindowHandle(), p);
      FMenu->PointerMessage(m.Msg, p);  // may close this window: nothing of it is used after
      return;
    }
    case WM_CAPTURECHANGED:
      // Capture moving to another window may close the menu.
      FMenu->CaptureChanged(LParamToHandle(m.LParam));
      return;
    case WM_ACTIVATEAPP:
      // The program lost the user to another one: the whole menu closes (every window hears
      // it; the first shown one closes them all; closed ones are hidden until freed).
      if (!m.WParam && HandleAllocated() && IsWindowVisible(WindowHandle()) &&
          FMenu->Visible())
        FMenu->Hide();
      // Every other case of WM_ACTIVATEAPP is swallowed too.
      return;
    default: break;
  }
  TCustomControl::WndProc(m);
}

// --- TspSkinMenu

TspSkinMenu::TspSkinMenu(TComponent* owner, TForm* form)
    : TComponent(owner), FSkinData([this] {
        if (FVisible) Hide();  // the windows draw from it
      }) {
  FForm = form;
  // The wait timer delays opening a sub-menu under the pointer; it stays off until a row with
  // sub-items is entered.
  WaitTimer = new TTimer(this);
  WaitTimer->SetEnabled(false);
  WaitTimer->SetInterval(kSubMenuDelay);
  WaitTimer->OnTimer = [this](TObject*) { WaitTimerFired(); };
  // The plain font, used when there is no skin item record or UseSkinFont is off.
  FDefaultMenuItemFont.SetName("Tahoma");
  FDefaultMenuItemFont.SetHeight(13);
}

// Closes everything without events to a half-destroyed menu.
TspSkinMenu::~TspSkinMenu() {
  // Watchers taken before this see the menu as dead, so pending handlers return early.
  FLife.Kill();
  // FClosing makes CaptureChanged ignore the capture loss caused by hiding the windows.
  FClosing = true;
  FKeyFilter.Remove();
  FSkinData = nullptr;
  // Windows may be inside their own procedure (a handler freed the form): freed later.
  while (!FPopupList.empty()) {
    // Windows close from the deepest level down; each is hidden now and freed later.
    std::unique_ptr<TspSkinPopupWindow> w = std::move(FPopupList.back());
    FPopupList.pop_back();
    Close(std::move(w));
  }
}

void TspSkinMenu::SetPopupCtrl(TControl* c) { FPopupCtrl = c; }

void TspSkinMenu::SetDCtrl(TControl* c) { FDCtrl = c; }

void TspSkinMenu::SetSkinData(TspSkinData* sd) {
  FSkinData = sd;
}

// Sends msg at once to a windowed control that has a handle, otherwise through Perform; null does
// nothing.
void TspSkinMenu::Tell(TControl* c, UINT msg) {
  if (!c) return;
  // SendMessage is synchronous: the receiver may free this menu before it returns.
  if (auto* w = dynamic_cast<TWinControl*>(c); w && w->HandleAllocated())
    SendMessage(w->WindowHandle(), msg, 0, 0);
  else
    c->Perform(msg, 0, 0);
}

void TspSkinMenu::Popup(TControl* popupCtrl, TspSkinData* skinData, bool popupUp, TMenuItem* item,
                        const TRect& r, int startIndex) {
  Open(popupCtrl, skinData, popupUp, item, nullptr, r, startIndex);
}

void TspSkinMenu::Popup2(TControl* popupCtrl, TspSkinData* skinData, bool popupUp,
                         TMenuItem* item, TMenuItem* item2, const TRect& r, int startIndex) {
  Open(popupCtrl, skinData, popupUp, item, item2, r, startIndex);
}

// Opens level 0 from item's sub-items (merged with item2's when given), at r.
void TspSkinMenu::Open(TControl* popupCtrl, TspSkinData* skinData, bool popupUp, TMenuItem* item,
                       TMenuItem* item2, const TRect& r, int startIndex) {
  // FFirst stays true only during this call when no menu was open before; it lets the first window
  // fade in.
  FFirst = !FVisible;
  // A menu already open closes first, which reports the earlier opening's OnMenuClose.
  if (FVisible) CloseFrom(0);
  SetPopupCtrl(popupCtrl);
  // The work area of the monitor at r's top-left corner limits every level.
  FWorkArea = WorkAreaAt({r.Left, r.Top});
  // An empty skin counts as none, giving the plain look.
  SetSkinData(skinData && !skinData->Empty() ? skinData : nullptr);
  // Example: items with 5 and 3 sub-items give a count of 8, so startIndex must be 0 to 7 or
  // nothing opens.
  const int count = item ? item->Count() + (item2 ? item2->Count() : 0) : 0;
  if (item && startIndex >= 0 && startIndex < count) {
    FVisible = true;
    // The pointer position at opening: a release only chooses after the pointer moved away from it
    // or pressed inside.
    GetCursorPos(FOpenPointer);
    // Disarmed, so the release of the press that opened the menu does not choose a row.
    FArmed = false;
    if (!OpenWindow(r, item, item2, popupUp, false, startIndex)) {
      FVisible = false;
    } else {
      InstallHook();
      // The capture sends every pointer message to the first window, whichever level it is over.
      SetCapture(FPopupList.front()->WindowHandle());
    }
  }
  FFirst = false;
  // A failed opening drops the opener and the handler, so they cannot fire on some later close.
  if (!FVisible) {
    SetPopupCtrl(nullptr);
    OnMenuClose = nullptr;
  }
}

// Adds one level above the current ones and shows it; false when it showed nothing.
bool TspSkinMenu::OpenWindow(const TRect& r, TMenuItem* item, TMenuItem* item2, bool popupUp,
                             bool popupByItem, int startIndex) {
  const TspDataSkinPopupWindow* pw = nullptr;
  // The skinned frame is used only when the skin names a window picture.
  if (FSkinData && FSkinData->Content().PopupWindow.WindowPictureIndex != -1) pw = &FSkinData->Content().PopupWindow;
  auto w = std::make_unique<TspSkinPopupWindow>(this, pw);
  TspSkinPopupWindow* raw = w.get();
  // Pushed before showing, because showing lights the first row, and ProcessMenuItem looks up this
  // window's level in FPopupList.
  FPopupList.push_back(std::move(w));
  const bool shown = item2 ? raw->Show2(r, item, item2, popupUp, popupByItem, startIndex)
                           : raw->Show(r, item, popupUp, popupByItem, startIndex);
  // The window is found again by address, since showing may have changed the list.
  if (!shown) {
    // Nothing to show (every sub-item hidden): the window goes again.
    for (size_t i = 0; i < FPopupList.size(); ++i)
      if (FPopupList[i].get() == raw) {
        std::unique_ptr<TspSkinPopupWindow> dead = std::move(FPopupList[i]);
        FPopupList.erase(FPopupList.begin() + static_cast<std::ptrdiff_t>(i));
        Close(std::move(dead));
        break;
      }
  }
  return shown;
}

// Closes every level from index up, deepest first; index 0 closes the whole menu and reports the
// close.
void TspSkinMenu::CloseFrom(int index) {
  index = std::max(0, index);
  const bool wasClosing = FClosing;
  // FClosing stays set while windows hide, so the capture loss is ignored; the previous value is
  // restored for nested calls.
  FClosing = true;
  while (static_cast<int>(FPopupList.size()) > index) {
    std::unique_ptr<TspSkinPopupWindow> w = std::move(FPopupList.back());
    FPopupList.pop_back();
    // A sub-menu wait that targets a closing window is called off.
    if (WWindow == w.get()) CancelWait();
    Close(std::move(w));
  }
  FClosing = wasClosing;
  // A partial close stops here, with the menu still open.
  if (index != 0) return;
  OnPointerOutside = nullptr;
  WaitTimer->SetEnabled(false);
  const bool wasVisible = FVisible;
  FVisible = false;
  // A menu that was not open reports nothing, which keeps OnMenuClose to once per opening.
  if (!wasVisible) return;
  FKeyFilter.Remove();
  // The opener is kept for WM_AFTERDISPATCH after a command runs.
  SetDCtrl(FPopupCtrl);
  auto alive = FLife.Watch();
  TControl* ctrl = FPopupCtrl;
  SetPopupCtrl(nullptr);
  // The opener may free the menu while handling this message; the watcher shows whether it did.
  Tell(ctrl, WM_MENUCLOSED);
  if (!alive) return;
  if (OnMenuClose) {
    // The handler is taken out and cleared before the call, so a close during the handler cannot
    // call it again, and a handler set by a new opening survives.
    TNotifyEvent handler = std::move(OnMenuClose);
    OnMenuClose = nullptr;
    handler(this);
  }
}

// A full close that also calls off any wait and tells the form.
void TspSkinMenu::Hide() {
  auto alive = FLife.Watch();
  CloseFrom(0);
  if (!alive) return;
  CancelWait();
  // The form hears the close after the opener and OnMenuClose.
  if (FForm) Tell(FForm, WM_MENUCLOSED);
}

void TspSkinMenu::CancelWait() {
  WaitTimer->SetEnabled(false);
  WItem = nullptr;
  WWindow = nullptr;
}

// Opens the sub-menu of the row the pointer rested on, unless its window closed or the row went
// meanwhile.
void TspSkinMenu::WaitTimerFired() {
  WaitTimer->SetEnabled(false);
  TspSkinPopupWindow* window = WWindow;
  TspSkinMenuItem* item = WItem;
  WItem = nullptr;
  WWindow = nullptr;
  // The window must still be in the stack and still hold the row before either is used.
  for (auto& w : FPopupList)
    if (w.get() == window && window->IndexOfItem(item) >= 0) {
      ProcessMenuItem(window, item, false, true);
      return;
    }
}

// Acts on a lit (click false) or chosen (click true) row: leaves run their command, rows with
// sub-items open their sub-menu.
void TspSkinMenu::ProcessMenuItem(TspSkinPopupWindow* window, TspSkinMenuItem* item, bool kb,
                                  bool click) {
  TMenuItem* mi = item->FMenuItem;
  if (!mi) return;
  int level = -1;
  for (size_t i = 0; i < FPopupList.size(); ++i)
    if (FPopupList[i].get() == window) level = static_cast<int>(i);
  if (level < 0) return;
  // A leaf that is only lit closes any deeper sub-menu.
  if (mi->Count() == 0) {
    CancelWait();
    // Without a click, a leaf closes the sub-menus opened from its window.
    if (!click) {
      CloseFrom(level + 1);
      return;
    }
    // The item runs after every window is gone; the handler may free the menu, the item or
    // the opener, so only the command id and a liveness token are kept.
    const uint16_t command = mi->Command();
    // The command id and parent menu are read before Hide, since handlers run during the close.
    TMenu* menu = mi->GetParentMenu();
    auto alive = FLife.Watch();
    Hide();
    if (!alive) return;
    // The command is dispatched only if its menu is still among the existing menus.
    const auto& menus = TMenu::AllMenus();
    if (menu && std::find(menus.begin(), menus.end(), menu) != menus.end())
      menu->DispatchCommand(command);
    if (!alive) return;
    // The opener kept by CloseFrom hears that the command ran.
    Tell(FDCtrl, WM_AFTERDISPATCH);
    return;
  }
  // A row with sub-items, lit: keyboard lighting opens nothing (Right or Enter does), while the
  // pointer starts the wait timer again from zero.
  if (!click) {
    CancelWait();
    CloseFrom(level + 1);
    if (kb) return;
    WItem = item;
    WWindow = window;
    // Turning the timer off and on restarts its full delay.
    WaitTimer->SetEnabled(false);
    WaitTimer->SetEnabled(true);
    return;
  }
  CancelWait();
  CloseFrom(level + 1);
  // Pressed before opening so the row shows its open state; if no sub-menu appears it is released
  // again.
  item->FDown = true;
  window->RedrawItem(item);
  // The sub-menu opens beside the row's screen rect, with its items aligned to the row.
  if (!OpenWindow(window->ScreenRectOf(item), mi, nullptr, false, true, 0)) item->FDown = false;
}

// Keys go only to the deepest level while it is shown.
void TspSkinMenu::PopupKeyDown(unsigned charCode, uint32_t character) {
  if (FPopupList.empty()) return;
  // The last window in the stack is the deepest sub-menu.
  TspSkinPopupWindow* w = FPopupList.back().get();
  if (w->HandleAllocated() && IsWindowVisible(w->WindowHandle())) w->PopupKeyDown(charCode, character);
}

// Routes a pointer message in screen points to the level under it, or treats it as outside every
// level.
void TspSkinMenu::PointerMessage(UINT msg, TPoint screen) {
  // The deepest window under the point.
  TspSkinPopupWindow* hit = nullptr;
  // Searched from the deepest level, since sub-menus can overlap their parents.
  for (auto it = FPopupList.rbegin(); it != FPopupList.rend() && !hit; ++it) {
    TRect r;
    if ((*it)->HandleAllocated() && GetWindowRect((*it)->WindowHandle(), r) && r.Contains(screen))
      hit = it->get();
  }
  // A handler for points outside the menu returning true takes the message; it may also close the
  // menu.
  if (!hit && OnPointerOutside) {
    auto alive = FLife.Watch();
    auto outside = OnPointerOutside;  // may close this menu, or set another
    if (outside(msg, screen) || !alive) return;
  }
  TPoint local = screen;
  if (hit) ScreenToClient(hit->WindowHandle(), local);
  switch (msg) {
    case WM_MOUSEMOVE:
      // Moving away from the pointer position at opening arms the release.
      if (screen != FOpenPointer) FArmed = true;
      if (hit) {
        hit->TrackPoint(local);
      } else {
        // Outside every window, all scrolling stops.
        for (auto& w : FPopupList) w->StopScroll();
      }
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (!hit) {
        Hide();  // a press outside closes every level
        return;
      }
      // A press inside arms the release that follows.
      FArmed = true;
      hit->TrackPoint(local);
      return;
    case WM_LBUTTONUP:
      // A release chooses only once armed.
      if (hit && FArmed) hit->ReleaseAt(local);
      return;
    default: return;
  }
}

// Capture moving to another window closes the menu, unless the menu is closing or the window is
// one of its own levels.
void TspSkinMenu::CaptureChanged(HWND newCapture) {
  if (FClosing || !FVisible) return;
  // Capture passing between its own levels is ignored.
  for (auto& w : FPopupList)
    if (w->WindowHandle() == newCapture) return;
  Hide();  // someone else took the pointer
}

void TspSkinMenu::InstallHook() {
  // The filter is installed only when keyboard hooking is on, and only once per opening.
  if (!FHookKeyboard || FKeyFilter.Installed()) return;
  // Removed when the menu closes or goes, whatever other filters came and went meanwhile.
  FKeyFilter = Application().AddMessageFilter([this](MSG& msg, bool& handled) {
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (FVisible) {
          handled = true;
          PopupKeyDown(static_cast<unsigned>(msg.wParam), msg.character);
          return;
        }
        break;
      // Typed characters and key releases are swallowed while the menu is open, so the focused
      // control does not get them.
      case WM_CHAR:
      case WM_SYSCHAR:
      case WM_KEYUP:
      case WM_SYSKEYUP:
        if (FVisible) {
          handled = true;
          return;
        }
        break;
      default: break;
    }
  });
}

// --- TspSkinPopupMenu

TspSkinPopupMenu::TspSkinPopupMenu(TComponent* owner) : TPopupMenu(owner) {}

TspSkinPopupMenu::~TspSkinPopupMenu() = default;

void TspSkinPopupMenu::SetSkinData(TspSkinData* sd) { FSD = sd; }

void TspSkinPopupMenu::SetSkinComponent(TComponent* c) { FSkinComponent = c; }

void TspSkinPopupMenu::SetComponentForm(TForm* form) { FComponentForm = form; }

// Made on first use and owned by this component; its form is the given one, the owner, or the
// owner's owner.
TspSkinMenu& TspSkinPopupMenu::OwnSkinMenu() {
  if (!FOwnMenu) {
    // A form set explicitly takes precedence over the owner.
    TForm* form = FComponentForm ? FComponentForm : dynamic_cast<TForm*>(Owner());
    if (!form && Owner()) form = dynamic_cast<TForm*>(Owner()->Owner());
    FOwnMenu = new TspSkinMenu(this, form);
  }
  return *FOwnMenu;
}

// Looks for a host in this order: the skin component itself, then components of the given form,
// the owner, and the owner's owner.
IspSkinMenuHost* TspSkinPopupMenu::FindHost() const {
  if (auto* h = dynamic_cast<IspSkinMenuHost*>(FSkinComponent.Get())) return h;
  auto search = [](TComponent* c) -> IspSkinMenuHost* {
    auto* form = dynamic_cast<TForm*>(c);
    if (!form) return nullptr;
    for (TComponent* k : form->Components())
      if (auto* h = dynamic_cast<IspSkinMenuHost*>(k)) return h;
    return nullptr;
  };
  // The first host found wins.
  if (IspSkinMenuHost* h = search(FComponentForm)) return h;
  if (IspSkinMenuHost* h = search(Owner())) return h;
  if (Owner()) return search(Owner()->Owner());
  return nullptr;
}

// Opens this popup menu's items in the host's shared TspSkinMenu, or in its own one.
void TspSkinPopupMenu::Open(TControl* ctrl, const TRect& r, bool popupUp) {
  // OnPopup runs before anything is shown, so it can still change the items.
  if (OnPopup) OnPopup(this);
  IspSkinMenuHost* host = FindHost();
  TspSkinMenu* menu = host ? host->HostSkinMenu() : nullptr;
  // Skin data set on this component wins over the host's.
  if (host && !FSD) SetSkinData(host->HostMenusSkinData());
  if (!menu) menu = &OwnSkinMenu();
  FActiveMenu = menu;
  // A menu already open is closed first, and the host is told.
  if (menu->Visible()) {
    if (host) host->SkinMenuClose();
    menu->Hide();
  }
  if (host) host->SkinMenuOpen();
  // Cleared so a handler of an earlier opening cannot fire for this one.
  menu->OnMenuClose = nullptr;
  menu->Popup(ctrl, FSD, popupUp, &Items(), r, 0);
  // Set only after a successful opening, so it reports this opening's close.
  if (OnMenuClose && menu->Visible()) menu->OnMenuClose = OnMenuClose;
}

// A point opens as a rect of zero size there.
void TspSkinPopupMenu::Popup(int x, int y) { Open(nullptr, {x, y, x, y}, false); }
void TspSkinPopupMenu::PopupFromRect(const TRect& r, bool popupUp) { Open(nullptr, r, popupUp); }
void TspSkinPopupMenu::Popup2(TControl* ctrl, int x, int y) { Open(ctrl, {x, y, x, y}, false); }
void TspSkinPopupMenu::PopupFromRect2(TControl* ctrl, const TRect& r, bool popupUp) {
  Open(ctrl, r, popupUp);
}

}  // namespace velvora::engine
