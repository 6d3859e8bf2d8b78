/*
 * Keeps a header's sections in FSections and serves every HDM_* message from them in
 * HeaderMessage; the public accessors use Perform, so they take the same message path. WndProc
 * turns mouse input into notifications to the parent: HitTest classifies the pointer, a divider
 * press starts tracking (FTracking, FTrackItem, FTrackX, FTrackOffset), and a section press sets
 * the pressed look (FPressed, FPressedInside). Each notification goes through Notify, and an FLife
 * watch taken before it is checked afterwards, because the parent's handler may destroy the
 * control or change its sections. Paint draws each visible section through the virtual
 * DrawSection, clipped to its rectangle, then the track line.
 */
#include "platform/controls/Header.h"

#include <algorithm>

#include "platform/base/SysColors.h"
#include "platform/base/TextCodec.h"
#include "platform/win/WinApi.h"

namespace velvora::platform {

namespace {
// Example: a section whose right edge is at x 100 has a divider zone of 96 through 103, and
// HitTest checks that zone before the section's body.
constexpr int kDividerZone = 4;  // pixels either side of a section's right edge
}

// Default size is 200 by 20 on the button face colour; DrawSection paints each section with
// clBtnFace as well.
THeaderControl::THeaderControl(TComponent* owner) : TCustomControl(owner) {
  FWidth = 200;
  FHeight = 20;
  FColor = clBtnFace;
  FControlStyle = csCaptureMouse | csDoubleClicks | csOpaque;
}

THeaderControl::~THeaderControl() = default;

// HDS_HORZ is zero and adds no bit; HDS_FULLDRAG is set only while FullDrag is on.
void THeaderControl::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  p.Style |= HDS_HORZ | HDS_BUTTONS;
  if (FFullDrag) p.Style |= HDS_FULLDRAG;
}

// With a window, the style bit is patched in place rather than recreating the window; without one,
// CreateParams picks up FFullDrag when the window is made.
void THeaderControl::SetFullDrag(bool value) {
  if (value == FFullDrag) return;
  FFullDrag = value;
  if (HandleAllocated()) {
    LONG_PTR style = GetWindowLongPtr(FHandle, GWL_STYLE);
    style = value ? (style | HDS_FULLDRAG) : (style & ~static_cast<LONG_PTR>(HDS_FULLDRAG));
    SetWindowLongPtr(FHandle, GWL_STYLE, style);
  }
}

// The accessors below send real HDM_* messages through Perform, so they see the same answers as
// any program sending those messages.
int THeaderControl::SectionCount() { return static_cast<int>(Perform(HDM_GETITEMCOUNT, 0, 0)); }

// An invalid index makes HDM_GETITEMRECT answer FALSE, and an empty rectangle comes back.
TRect THeaderControl::SectionRect(int index) {
  TRect r;
  if (!Perform(HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r))) return {};
  return r;
}

// Returns 0 both for an invalid index and for a section whose width is zero; callers cannot tell
// the two apart.
int THeaderControl::SectionWidth(int index) {
  HDITEM item;
  item.mask = HDI_WIDTH;
  if (!Perform(HDM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item))) return 0;
  return item.cxy;
}

// The text height is measured once and cached in FFontHeight until CM_FONTCHANGED clears it; it is
// at least 1. Example: a 13 pixel font gives 19; with 16 pixel images, 16 + 4 = 20 wins.
int THeaderControl::PreferredHeight() {
  if (FFontHeight == 0) {
    FFontHeight = std::max(1, MeasureCanvas(Font()).TextHeight("Wg"));
  }
  int h = FFontHeight + 6;
  if (FImages) h = std::max(h, FImages->Height() + 4);
  return h;
}

// No bounds check; callers validate index first. Example: with widths 50 and 80, index 1 gives
// {50, 0, 130, client height}.
TRect THeaderControl::RectOf(int index) const {
  int x = 0;
  for (int i = 0; i < index; ++i) x += FSections[size_t(i)].Width;
  return {x, 0, x + FSections[size_t(index)].Width, ClientRect().Height()};
}

// Points outside the client area get every matching out-of-area flag, for example HHT_ABOVE |
// HHT_TOLEFT, and iItem -1. Inside, sections are scanned left to right, summing widths as RectOf
// does.
HDHITTESTINFO THeaderControl::HitTest(TPoint p) const {
  HDHITTESTINFO info;
  info.pt = p;
  const TRect client = ClientRect();
  if (p.Y < 0) info.flags |= HHT_ABOVE;
  if (p.Y >= client.Bottom) info.flags |= HHT_BELOW;
  if (p.X < 0) info.flags |= HHT_TOLEFT;
  if (p.X >= client.Right) info.flags |= HHT_TORIGHT;
  if (info.flags) return info;
  int x = 0;
  for (int i = 0; i < static_cast<int>(FSections.size()); ++i) {
    const int right = x + FSections[size_t(i)].Width;
    // The divider zone straddles the right edge; a following section may start inside it.
    if (p.X >= right - kDividerZone && p.X < right + kDividerZone) {
      // Because the zone reaches 4 pixels past the edge, the first 4 pixels of the next section
      // report the divider of the section before it, and a zero-width section is still reachable
      // by its divider.
      info.flags = HHT_ONDIVIDER;
      info.iItem = i;
      return info;
    }
    // Only reached outside every divider zone checked so far; a point right of the last section
    // falls through to HHT_NOWHERE with iItem -1.
    if (p.X >= x && p.X < right) {
      info.flags = HHT_ONHEADER;
      info.iItem = i;
      return info;
    }
    x = right;
  }
  info.flags = HHT_NOWHERE;
  return info;
}

// Builds an NMHEADER with iButton 0 and passes the parent's answer back; a non-zero answer to the
// *CHANGING and BEGINTRACK codes refuses the change.
LRESULT THeaderControl::Notify(UINT code, int index, HDITEM* item) {
  NMHEADER nm;
  nm.hdr.code = code;
  nm.iItem = index;
  nm.pitem = item;
  return SendNotify(this, nm.hdr);
}

// Width changes for both FullDrag moves and release. A negative width is clamped to 0 before the
// parent sees it.
bool THeaderControl::ChangeWidth(int index, int width) {
  if (index < 0 || index >= static_cast<int>(FSections.size())) return false;
  HDITEM item;
  item.mask = HDI_WIDTH;
  item.cxy = std::max(0, width);
  auto alive = FLife.LocalWatch();
  // A refusal or the control's destruction stops here, before any state changes.
  if (Notify(HDN_ITEMCHANGING, index, &item) != 0 || !alive) return false;
  // The handler may have deleted sections, so the index is checked again before it is used.
  if (index >= static_cast<int>(FSections.size())) return false;
  // The stored width is item.cxy after the handler, because the handler may rewrite the width it
  // was sent; it is clamped to 0 again.
  FSections[size_t(index)].Width = std::max(0, item.cxy);
  Invalidate();
  Notify(HDN_ITEMCHANGED, index, &item);
  // Returns false when the ITEMCHANGED handler destroyed the control, even though the width was
  // already stored.
  return alive.Alive();
}

// Ends a divider drag. apply chooses whether a non-FullDrag drag sets its width; with FullDrag the
// width already followed every move.
void THeaderControl::EndTrack(bool apply) {
  if (!FTracking) return;
  // Tracking state is cleared before any notification, so a nested EndTrack from a handler returns
  // at once.
  FTracking = false;
  const int index = FTrackItem;
  FTrackItem = -1;
  auto alive = FLife.LocalWatch();
  if (index < 0 || index >= static_cast<int>(FSections.size())) return;
  HDITEM item;
  item.mask = HDI_WIDTH;
  // The dragged width is the track x minus the section's left edge. Example: left 50 and FTrackX
  // 170 give 120.
  item.cxy = std::max(0, FTrackX - RectOf(index).Left);
  // Only without FullDrag does the release set the width, once; a cancelled drag just repaints to
  // erase the track line.
  if (apply && !FFullDrag) {
    if (!ChangeWidth(index, item.cxy)) return;
  } else if (!FFullDrag) {
    Invalidate();
  }
  if (!alive) return;
  Notify(HDN_ENDTRACK, index, &item);
}

// handled starts true and only the default branch clears it, so WndProc passes unknown messages
// on.
LRESULT THeaderControl::HeaderMessage(TMessage& m, bool& handled) {
  handled = true;
  const int n = static_cast<int>(FSections.size());
  // Going through intptr_t keeps a WParam of -1 negative.
  const auto index = static_cast<int>(static_cast<intptr_t>(m.WParam));
  auto* item = reinterpret_cast<HDITEM*>(m.LParam);
  switch (m.Msg) {
    case HDM_GETITEMCOUNT: return n;
    case HDM_INSERTITEM: {
      if (!item) return -1;
      TSection s;
      if (item->mask & HDI_TEXT) s.Text = ValidUtf8(item->pszText);
      if (item->mask & HDI_WIDTH) s.Width = std::max(0, item->cxy);
      if (item->mask & HDI_FORMAT) s.Format = item->fmt;
      if (item->mask & HDI_LPARAM) s.Data = item->lParam;
      if (item->mask & HDI_IMAGE) s.Image = item->iImage;
      // Out-of-range positions clamp: -5 inserts first, anything past n appends; the answer is
      // where the section went.
      const int at = std::clamp(index, 0, n);
      FSections.insert(FSections.begin() + at, std::move(s));
      Invalidate();
      return at;
    }
    case HDM_DELETEITEM:
      if (index < 0 || index >= n) return FALSE;
      // A drag in progress ends without applying its width before the section list shifts, since
      // FTrackItem could otherwise name a different section or one past the end.
      if (FTracking) EndTrack(false);
      FSections.erase(FSections.begin() + index);
      Invalidate();
      return TRUE;
    case HDM_GETITEM:
    case HDM_SETITEM: {
      if (index < 0 || index >= n || !item) return FALSE;
      TSection& s = FSections[size_t(index)];
      if (m.Msg == HDM_GETITEM) {
        if (item->mask & HDI_TEXT) item->pszText = s.Text;
        if (item->mask & HDI_WIDTH) item->cxy = s.Width;
        if (item->mask & HDI_FORMAT) item->fmt = s.Format;
        if (item->mask & HDI_LPARAM) item->lParam = s.Data;
        if (item->mask & HDI_IMAGE) item->iImage = s.Image;
        return TRUE;
      }
      if (item->mask & HDI_TEXT) s.Text = ValidUtf8(item->pszText);
      if (item->mask & HDI_WIDTH) s.Width = std::max(0, item->cxy);
      if (item->mask & HDI_FORMAT) s.Format = item->fmt;
      if (item->mask & HDI_LPARAM) s.Data = item->lParam;
      if (item->mask & HDI_IMAGE) s.Image = item->iImage;
      Invalidate();
      return TRUE;
    }
    case HDM_GETITEMRECT:
      if (index < 0 || index >= n || !m.LParam) return FALSE;
      *reinterpret_cast<TRect*>(m.LParam) = RectOf(index);
      return TRUE;
    case HDM_HITTEST: {
      auto* info = reinterpret_cast<HDHITTESTINFO*>(m.LParam);
      // The answer is the hit section, or -1 when the point is on no section or info is null.
      if (!info) return -1;
      *info = HitTest(info->pt);
      return info->iItem;
    }
    case HDM_LAYOUT: {
      auto* layout = reinterpret_cast<HDLAYOUT*>(m.LParam);
      if (!layout || !layout->prc) return FALSE;
      TRect& r = *layout->prc;
      // The header takes its preferred height but never more than the rectangle has. Example: prc
      // {0,0,300,100} with a preferred height of 19 gives pwpos {0,0,300,19} and leaves prc.Top at
      // 19.
      const int h = std::min(PreferredHeight(), std::max(0, r.Height()));
      if (layout->pwpos) *layout->pwpos = WINDOWPOS{FHandle, nullptr, r.Left, r.Top, r.Width(), h, 0};
      r.Top += h;
      return TRUE;
    }
    // Answers the previous image list so the sender can keep or release it.
    case HDM_SETIMAGELIST: {
      TImageList* old = FImages.Get();
      FImages = reinterpret_cast<TImageList*>(m.LParam);
      Invalidate();
      return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST: return reinterpret_cast<LRESULT>(FImages.Get());
    default: handled = false; return 0;
  }
}

void THeaderControl::WndProc(TMessage& m) {
  // HDM_GETIMAGELIST is the highest HDM_* code, so this range covers every header message; what
  // HeaderMessage leaves unhandled goes on below.
  if (m.Msg >= HDM_FIRST && m.Msg <= HDM_GETIMAGELIST) {
    bool handled = false;
    const LRESULT r = HeaderMessage(m, handled);
    if (handled) {
      m.Result = r;
      return;
    }
  }
  auto alive = FLife.LocalWatch();
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const HDHITTESTINFO hit = HitTest(PointFromLParam(m.LParam));
      if (hit.flags & HHT_ONDIVIDER) {
        // A double click on a divider only notifies and never starts a drag.
        if (m.Msg == WM_LBUTTONDBLCLK) {
          Notify(HDN_DIVIDERDBLCLICK, hit.iItem, nullptr);
          if (!alive) return;
          break;
        }
        HDITEM item;
        item.mask = HDI_WIDTH;
        // BEGINTRACK is told the section's current width.
        item.cxy = FSections[size_t(hit.iItem)].Width;
        if (Notify(HDN_BEGINTRACK, hit.iItem, &item) != 0 || !alive) return;
        // The BEGINTRACK handler may have deleted sections.
        if (hit.iItem >= static_cast<int>(FSections.size())) return;
        FTracking = true;
        FTrackItem = hit.iItem;
        // Tracking starts at the divider's current x, so TrackLine shows it where it already is.
        FTrackX = RectOf(hit.iItem).Right;
        // The offset keeps the divider from jumping to the pointer. Example: a press at x 102 on
        // an edge at 100 gives offset 2, and a later move to 152 puts the divider at 150.
        FTrackOffset = hit.pt.X - FTrackX;
        if (!FFullDrag) Invalidate();
      } else if (hit.flags & HHT_ONHEADER) {
        FPressed = hit.iItem;
        FPressedInside = true;
        Invalidate();
      }
      break;
    }
    case WM_MOUSEMOVE: {
      const TPoint p = PointFromLParam(m.LParam);
      // Moves without the left button neither update nor end the drag; release, capture loss or
      // cancel end it.
      if (FTracking && (m.WParam & MK_LBUTTON)) {
        const int left = RectOf(FTrackItem).Left;
        // The divider cannot pass the section's left edge, so the proposed width never goes below
        // 0. Example: left 50, pointer 30 and offset 2 give x 50 and width 0.
        const int x = std::max(left, p.X - FTrackOffset);
        HDITEM item;
        item.mask = HDI_WIDTH;
        item.cxy = x - left;
        // A refused TRACK ends the drag without applying; if the control was destroyed, nothing
        // more is touched.
        if (Notify(HDN_TRACK, FTrackItem, &item) != 0 || !alive) {
          if (alive) EndTrack(false);
          return;
        }
        // The handler may have ended the drag, for example by deleting a section.
        if (!FTracking) return;
        // The handler may have rewritten item.cxy, so the track x follows its value rather than
        // the pointer.
        FTrackX = left + std::max(0, item.cxy);
        if (FFullDrag) {
          if (!ChangeWidth(FTrackItem, item.cxy)) return;
        } else {
          Invalidate();
        }
      } else if (FPressed >= 0 && (m.WParam & MK_LBUTTON)) {
        // The pressed look changes only when the pointer crosses the pressed section's edge, which
        // keeps repaints to one per crossing.
        const bool inside = RectOf(FPressed).Contains(p);
        if (inside != FPressedInside) {
          FPressedInside = inside;
          Invalidate();
        }
      }
      break;
    }
    case WM_LBUTTONUP:
      if (FTracking) {
        EndTrack(true);
        if (!alive) return;
      } else if (FPressed >= 0) {
        // The press is cleared before HDN_ITEMCLICK, so a handler sees no section pressed; a
        // release outside the section sends no click.
        const int pressed = FPressed;
        const bool inside = FPressedInside;
        FPressed = -1;
        Invalidate();
        if (inside) {
          Notify(HDN_ITEMCLICK, pressed, nullptr);
          if (!alive) return;
        }
      }
      break;
    // Losing the capture or a cancel drops the drag without applying its width and drops the
    // pressed look without a click.
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      if (FTracking) {
        EndTrack(false);
        if (!alive) return;
      }
      if (FPressed >= 0) {
        FPressed = -1;
        Invalidate();
      }
      break;
    case WM_SETCURSOR: {
      TPoint p;
      GetCursorPos(p);
      platform::ScreenToClient(FHandle, p);
      // The cursor position is converted to client coordinates because HitTest works in them; the
      // sizing cursor shows over a divider and throughout a drag.
      if (FTracking || (HitTest(p).flags & HHT_ONDIVIDER)) {
        platform::SetCursor(LoadCursor(IDC_SIZEWE));
        m.Result = TRUE;
        return;
      }
      break;
    }
    // Clearing the cache makes the next PreferredHeight measure the new font; break lets the base
    // class handle the message too.
    case CM_FONTCHANGED: FFontHeight = 0; break;
    case CN_NOTIFY:  // its own notifications come back; nothing to do with them here
      NotifyReflected(reinterpret_cast<const NMHDR*>(m.LParam));
      m.Result = 0;
      return;
    default: break;
  }
  TCustomControl::WndProc(m);
}

void THeaderControl::EraseBackground(TCanvas& canvas) {
  // Sections paint themselves; only the strip right of the last one is filled here.
  const TRect client = ClientRect();
  int x = 0;
  // Example: widths 50 and 80 in a client 200 wide leave x at 130, so only 130 through 200 is
  // filled.
  for (const TSection& s : FSections) x += s.Width;
  canvas.Brush().SetColor(ColorToRGB(FColor));
  if (x < client.Right) canvas.FillRect({x, client.Top, client.Right, client.Bottom});
}

void THeaderControl::DrawSection(TCanvas& c, int index, const TRect& r, bool pressed) {
  const TSection& s = FSections[size_t(index)];
  c.Brush().SetColor(ColorToRGB(clBtnFace));
  c.FillRect(r);
  // A raised button edge; a pressed section is sunken by one pixel.
  c.Brush().SetColor(ColorToRGB(pressed ? clBtnShadow : clBtnHighlight));
  c.FillRect({r.Left, r.Top, r.Right, r.Top + 1});
  c.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom});
  c.Brush().SetColor(ColorToRGB(pressed ? clBtnHighlight : clBtnShadow));
  c.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
  c.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom});
  // Text and image sit 6 pixels in from each side and 1 pixel in from the top and bottom edges.
  TRect text{r.Left + 6, r.Top + 1, r.Right - 6, r.Bottom - 1};
  // A pressed section moves its contents one pixel right and down along with its sunken edge.
  if (pressed) text = {text.Left + 1, text.Top + 1, text.Right + 1, text.Bottom + 1};
  // The image is drawn only for an index the list has, and only when there is room; it is centred
  // vertically and the text starts 4 pixels after it.
  if (FImages && s.Image >= 0 && s.Image < FImages->Count() && text.Width() > 0) {
    FImages->Draw(c, text.Left, text.Top + (text.Height() - FImages->Height()) / 2, s.Image, Enabled());
    text.Left += FImages->Width() + 4;
  }
  if (text.Width() <= 0 || s.Text.empty()) return;
  unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  // Only the low two format bits choose alignment; HDF_LEFT adds no flag.
  const int justify = s.Format & HDF_JUSTIFYMASK;
  if (justify == HDF_RIGHT) flags |= DT_RIGHT;
  if (justify == HDF_CENTER) flags |= DT_CENTER;
  // The canvas is shared with other drawing, so the control's font and text colour are set again
  // for each section.
  c.Font() = Font();
  c.Font().SetColor(ColorToRGB(Enabled() ? clBtnText : clGrayText));
  c.SetBkMode(TRANSPARENT);
  c.DrawText(s.Text, text, flags);
}

void THeaderControl::Paint() {
  TCanvas& c = Canvas();
  const TRect clip = c.ClipRect();
  const TRect client = ClientRect();
  int x = 0;
  auto alive = FLife.LocalWatch();
  for (int i = 0; i < static_cast<int>(FSections.size()); ++i) {
    const TRect r{x, 0, x + FSections[size_t(i)].Width, client.Bottom};
    x = r.Right;
    // Zero-width sections and those outside the clip rectangle are skipped, but x still advances
    // past them.
    if (r.Width() <= 0 || r.Right <= clip.Left || r.Left >= clip.Right) continue;
    // Each section is drawn with its own clip, so an overridden DrawSection cannot paint over its
    // neighbours.
    const int saved = c.SaveDC();
    c.IntersectClipRect(r.Left, r.Top, r.Right, r.Bottom);
    DrawSection(c, i, r, i == FPressed && FPressedInside);
    c.RestoreDC(saved);
    if (!alive) return;
  }
  // TrackLine is -1 except during a drag without FullDrag; the line is 2 pixels wide, from x - 1
  // to x + 1.
  if (const int line = TrackLine(); line >= 0) {
    c.Brush().SetColor(ColorToRGB(clBtnText));
    c.FillRect({line - 1, 0, line + 1, client.Bottom});
  }
}

}  // namespace velvora::platform
