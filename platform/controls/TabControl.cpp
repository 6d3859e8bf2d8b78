/*
 * Implements a tab strip that keeps its own tab list and answers the common tab-control messages
 * itself. WndProc routes TCM_ messages to TabMessage, so setters, hit tests and the page rectangle
 * all go through Perform. Layout computes the geometry lazily into FRects, FRows and the
 * scroll-arrow rectangle, and anything that changes sizes, styles or selection clears
 * FLayoutValid. User selection runs through SelectTabByUser, which sends TCN_SELCHANGING and
 * TCN_SELCHANGE around the change; the CN_NOTIFY handler turns them into OnChanging and OnChange.
 * TTabControl feeds the list from strings, while TPageControl feeds it from its visible TTabSheet
 * children and shows the sheet whose tab is selected.
 */
#include "platform/controls/TabControl.h"

#include <algorithm>

#include "platform/base/SysColors.h"
#include "platform/controls/ControlUtils.h"
#include "platform/vcl/ShortCut.h"
#include "platform/win/WinApi.h"

namespace velvora::platform {

namespace {

constexpr int kEdge = 2;         // tabs start this far in and this far from the edge
constexpr int kPadding = 6;      // caption padding on each side
constexpr int kArrowSize = 16;   // each scroll arrow is a square of the row's depth, at most this
constexpr int kButtonGap = 3;    // between buttons in the buttons styles

bool Horizontal(TTabPosition p) { return p == TTabPosition::tpTop || p == TTabPosition::tpBottom; }

}  // namespace

// --- TCustomTabControl

TCustomTabControl::TCustomTabControl(TComponent* owner) : TCustomControl(owner) {
  FWidth = 289;
  FHeight = 193;
  FTabStop = true;
  FControlStyle = csCaptureMouse | csDoubleClicks | csOpaque | csAcceptsControls;
}

TCustomTabControl::~TCustomTabControl() = default;

const std::string& TCustomTabControl::TabCaption(int index) const {
  return FTabs.at(static_cast<size_t>(index)).Caption;
}

void TCustomTabControl::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  // Controls inside the pages take part in dialog keyboard navigation; the remaining bits mirror
  // the style properties, which is why their setters recreate the window.
  p.ExStyle |= WS_EX_CONTROLPARENT;
  if (FStyle == TTabStyle::tsButtons) p.Style |= TCS_BUTTONS;
  if (FStyle == TTabStyle::tsFlatButtons) p.Style |= TCS_BUTTONS | TCS_FLATBUTTONS;
  if (FMultiLine) p.Style |= TCS_MULTILINE;
  if (FOwnerDraw) p.Style |= TCS_OWNERDRAWFIXED;
  if (FTabWidth > 0) p.Style |= TCS_FIXEDWIDTH;
  if (FTabPosition == TTabPosition::tpBottom || FTabPosition == TTabPosition::tpRight) p.Style |= TCS_BOTTOM;
  if (!Horizontal(FTabPosition)) p.Style |= TCS_VERTICAL;
}

void TCustomTabControl::LayoutChanged() {
  // Only marks the geometry stale; Layout recomputes it on its next call, and Realign moves the
  // children into the new page area.
  FLayoutValid = false;
  Realign();
  Invalidate();
}

void TCustomTabControl::SetTabList(std::vector<TTab> tabs, int tabIndex) {
  FTabs = std::move(tabs);
  // An index outside the new list becomes -1, and the first scrolled tab is pulled back inside the
  // list.
  FTabIndex = tabIndex >= 0 && tabIndex < TabCount() ? tabIndex : -1;
  FFirstVisible = std::clamp(FFirstVisible, 0, std::max(0, TabCount() - 1));
  LayoutChanged();
}

// Goes through TCM_SETCURSEL, which scrolls the tab into view but fires neither OnChanging nor
// OnChange.
void TCustomTabControl::SetTabIndex(int index) { Perform(TCM_SETCURSEL, static_cast<WPARAM>(index), 0); }

void TCustomTabControl::SetTabWidth(int value) {
  // Width and height travel together in one LPARAM, so the other value is resent unchanged.
  Perform(TCM_SETITEMSIZE, 0, MAKELPARAM(std::max(0, value), FTabHeight));
}

void TCustomTabControl::SetTabHeight(int value) {
  Perform(TCM_SETITEMSIZE, 0, MAKELPARAM(FTabWidth, std::max(0, value)));
}

void TCustomTabControl::SetStyle(TTabStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  RecreateWnd();  // the style bits change
  LayoutChanged();
}

void TCustomTabControl::SetTabPosition(TTabPosition value) {
  if (value == FTabPosition) return;
  FTabPosition = value;
  RecreateWnd();  // the style bits change
  LayoutChanged();
}

void TCustomTabControl::SetMultiLine(bool value) {
  if (value == FMultiLine) return;
  FMultiLine = value;
  // Multi-line strips never scroll, so the scroll offset starts over.
  FFirstVisible = 0;
  RecreateWnd();
  LayoutChanged();
}

void TCustomTabControl::SetOwnerDraw(bool value) {
  if (value == FOwnerDraw) return;
  FOwnerDraw = value;
  RecreateWnd();
  Invalidate();
}

void TCustomTabControl::SetImages(TImageList* images) {
  if (images == FImages) return;
  FImages = images;
  LayoutChanged();
}

int TCustomTabControl::GetImageIndex(int tabIndex) {
  int index = FTabs.at(static_cast<size_t>(tabIndex)).ImageIndex;
  // The handler may replace the stored index, for example with -1 to show no image.
  if (OnGetImageIndex) OnGetImageIndex(this, tabIndex, index);
  return index;
}

bool TCustomTabControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TCustomTabControl::Change() {
  if (OnChange) OnChange(this);
}

int TCustomTabControl::RowCount() { return static_cast<int>(Perform(TCM_GETROWCOUNT, 0, 0)); }

TRect TCustomTabControl::TabRect(int index) {
  TRect r;
  if (!Perform(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r))) return {};
  return r;
}

TRect TCustomTabControl::DisplayRect() {
  TRect r = ClientRect();
  // TCM_ADJUSTRECT with FALSE shrinks the client rectangle to the page area.
  Perform(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  return r;
}

int TCustomTabControl::IndexOfTabAt(int x, int y) {
  TCHITTESTINFO info;
  info.pt = {x, y};
  return static_cast<int>(Perform(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}

TRect TCustomTabControl::ScrollArrowsRect() {
  Layout();
  return FArrows ? FArrowsRect : TRect{};
}

void TCustomTabControl::ScrollTabs(int delta) {
  Layout();
  if (!FArrows) return;
  // Arrows exist only with at least two tabs, so the clamp range is never empty.
  const int first = std::clamp(FFirstVisible + delta, 0, TabCount() - 1);
  if (first == FFirstVisible) return;
  // Forward only while the last tab is not yet whole in view.
  if (delta > 0 && !FRects.empty()) {
    const TRect last = FRects.back();
    const int end = Horizontal(FTabPosition) ? last.Right : last.Bottom;
    const int limit = Horizontal(FTabPosition) ? FArrowsRect.Left : FArrowsRect.Top;
    // Stops once the last tab ends at or before the arrows, so the strip cannot scroll past its
    // end.
    if (end <= limit) return;
  }
  FFirstVisible = first;
  // Scrolling leaves the page area unchanged, so a repaint is enough without Realign.
  FLayoutValid = false;
  Invalidate();
}

int TCustomTabControl::RowHeight() {
  if (FTabHeight > 0) return FTabHeight;
  // "Wg" spans ascent and descent; this leaves 3 pixels of room above and below the text, or 2
  // around an image.
  int h = MeasureCanvas(Font()).TextHeight("Wg") + 6;
  if (FImages) h = std::max(h, FImages->Height() + 4);
  return h;
}

int TCustomTabControl::TabExtent(int index) {
  if (FTabWidth > 0) return FTabWidth;
  // The caption is measured without its hotkey marker; an image adds its width and a 3-pixel gap.
  int w = MeasureCanvas(Font()).TextWidth(StripHotkey(FTabs[size_t(index)].Caption)) + 2 * kPadding;
  if (FImages && GetImageIndex(index) >= 0) w += FImages->Width() + 3;
  return w;
}

// A rectangle given along/across the strip, in client coordinates for the tab side.
TRect TCustomTabControl::Place(int along, int across, int length, int depth) const {
  // across is measured inward from the tab side's edge: at the bottom of a 193-pixel client,
  // across 2 and depth 20 give top 171 and bottom 191.
  const TRect c = const_cast<TCustomTabControl*>(this)->ClientRect();
  switch (FTabPosition) {
    case TTabPosition::tpTop: return {along, across, along + length, across + depth};
    case TTabPosition::tpBottom: return {along, c.Bottom - across - depth, along + length, c.Bottom - across};
    case TTabPosition::tpLeft: return {across, along, across + depth, along + length};
    default: return {c.Right - across - depth, along, c.Right - across, along + length};
  }
}

void TCustomTabControl::Layout() {
  // Fills FRects for every tab, plus FRows, FArrows and FArrowsRect; the results stay valid until
  // FLayoutValid is cleared.
  if (FLayoutValid) return;
  FLayoutValid = true;
  const int n = TabCount();
  FRects.assign(size_t(n), TRect{});
  FArrows = false;
  FRows = 1;
  const TRect c = ClientRect();
  const int length = Horizontal(FTabPosition) ? c.Width() : c.Height();
  const int depth = RowHeight();
  const int gap = FStyle == TTabStyle::tsTabs ? 0 : kButtonGap;
  const auto count = static_cast<size_t>(n);
  std::vector<int> extents(count, 0), rowOf(count, 0), along(count, 0);
  for (int i = 0; i < n; ++i) extents[size_t(i)] = TabExtent(i);
  if (FMultiLine) {
    int x = kEdge, row = 0;
    for (int i = 0; i < n; ++i) {
      // A tab wraps only when it would cross the far edge and is not the first on its row, so an
      // over-wide tab still gets a row of its own.
      if (x > kEdge && x + extents[size_t(i)] > length - kEdge) {
        ++row;
        x = kEdge;
      }
      rowOf[size_t(i)] = row;
      along[size_t(i)] = x;
      x += extents[size_t(i)] + gap;
    }
    FRows = row + 1;
    // The row of the selected tab sits next to the page; the others keep their cyclic order.
    const int selectedRow = FTabIndex >= 0 ? rowOf[size_t(FTabIndex)] : 0;
    for (int i = 0; i < n; ++i) {
      // Rows are counted outward from the selected row, cyclically. With two rows and the selected
      // tab on row 1, row 1 gets fromPage 0 and sits at kEdge + depth next to the page, while row
      // 0 gets fromPage 1 and moves out to kEdge.
      const int fromPage = (rowOf[size_t(i)] - selectedRow + FRows) % FRows;
      const int across = kEdge + (FRows - 1 - fromPage) * (depth + (gap ? gap : 0));
      FRects[size_t(i)] = Place(along[size_t(i)], across, extents[size_t(i)], depth);
    }
    return;
  }
  int total = kEdge;
  for (int i = 0; i < n; ++i) total += extents[size_t(i)] + gap;
  // Arrows appear only when the tabs overflow the strip and there are at least two of them;
  // otherwise no tab is scrolled out.
  FArrows = total > length - kEdge && n > 1;
  if (!FArrows) FFirstVisible = 0;
  int x = kEdge;
  // Tabs before FFirstVisible get negative positions: with three 50-pixel tabs and FFirstVisible
  // 2, the tabs start at -98, -48 and 2.
  for (int i = FFirstVisible - 1; i >= 0; --i) x -= extents[size_t(i)] + gap;  // scrolled out
  for (int i = 0; i < n; ++i) {
    FRects[size_t(i)] = Place(x, kEdge, extents[size_t(i)], depth);
    x += extents[size_t(i)] + gap;
  }
  if (FArrows) {
    const int side = std::min(kArrowSize, depth);
    // Two squares sit at the far end, against the page side of the row: depth 20 and length 300
    // give side 16, along 266 and across 6.
    FArrowsRect = Place(length - kEdge - 2 * side, kEdge + depth - side, 2 * side, side);
  }
}

int TCustomTabControl::StripDepth() {
  Layout();
  const int gap = FStyle == TTabStyle::tsTabs ? 0 : kButtonGap;
  // Two rows of 20 pixels in a buttons style take 2 + 40 + 3 = 45 pixels.
  return kEdge + FRows * RowHeight() + (FRows - 1) * gap;
}

TRect TCustomTabControl::FrameRect() {
  TRect r = ClientRect();
  // Without tabs the page takes the whole client.
  const int d = TabCount() > 0 ? StripDepth() : 0;
  switch (FTabPosition) {
    case TTabPosition::tpTop: r.Top += d; break;
    case TTabPosition::tpBottom: r.Bottom -= d; break;
    case TTabPosition::tpLeft: r.Left += d; break;
    default: r.Right -= d; break;
  }
  if (FStyle != TTabStyle::tsTabs) {  // buttons stand apart from the page
    switch (FTabPosition) {
      case TTabPosition::tpTop: r.Top += kButtonGap; break;
      case TTabPosition::tpBottom: r.Bottom -= kButtonGap; break;
      case TTabPosition::tpLeft: r.Left += kButtonGap; break;
      default: r.Right -= kButtonGap; break;
    }
  }
  return r;
}

int TCustomTabControl::HitTest(TPoint p) {
  Layout();
  // A click on the arrows never hits the tab drawn beneath them.
  if (FArrows && FArrowsRect.Contains(p)) return -1;
  for (int i = 0; i < TabCount(); ++i) {
    // Scrolled-out tabs cannot be hit in single-line mode.
    if (i < FFirstVisible && !FMultiLine) continue;
    if (FRects[size_t(i)].Contains(p)) return i;
  }
  return -1;
}

LRESULT TCustomTabControl::TabMessage(TMessage& m, bool& handled) {
  handled = true;
  switch (m.Msg) {
    case TCM_GETITEMCOUNT: return TabCount();
    case TCM_GETCURSEL: return FTabIndex;
    case TCM_SETCURSEL: {
      const auto index = static_cast<int>(static_cast<intptr_t>(m.WParam));
      const int previous = FTabIndex;
      // -1 is a valid index that clears the selection; any other out-of-range index is refused
      // with -1 and nothing changes.
      if (index < -1 || index >= TabCount()) return -1;
      if (index != FTabIndex) {
        FTabIndex = index;
        // In multi-line mode the selected row moves next to the page, so the rows must be laid out
        // again.
        if (FMultiLine) FLayoutValid = false;
        if (index >= 0 && !FMultiLine) {  // bring it into view
          Layout();
          // A tab before the first visible one is scrolled back to in one step. A tab past the
          // arrows is approached one tab at a time until it ends before them or scrolling stops.
          if (FArrows && index < FFirstVisible) ScrollTabs(index - FFirstVisible);
          const int limit = Horizontal(FTabPosition) ? FArrowsRect.Left : FArrowsRect.Top;
          while (FArrows && index > FFirstVisible) {
            Layout();
            const TRect r = FRects[size_t(index)];
            if ((Horizontal(FTabPosition) ? r.Right : r.Bottom) <= limit) break;
            const int before = FFirstVisible;
            ScrollTabs(1);
            if (FFirstVisible == before) break;
          }
        }
        // The page area may have moved with the row order, so the children are realigned.
        Realign();
        Invalidate();
      }
      return previous;
    }
    case TCM_GETROWCOUNT: Layout(); return FRows;
    case TCM_GETITEMRECT: {
      const auto index = static_cast<int>(static_cast<intptr_t>(m.WParam));
      if (index < 0 || index >= TabCount() || !m.LParam) return FALSE;
      Layout();
      *reinterpret_cast<TRect*>(m.LParam) = FRects[size_t(index)];
      return TRUE;
    }
    case TCM_HITTEST: {
      if (!m.LParam) return -1;
      auto& info = *reinterpret_cast<TCHITTESTINFO*>(m.LParam);
      const int index = HitTest(info.pt);
      info.flags = index >= 0 ? TCHT_ONITEM : TCHT_NOWHERE;
      return index;
    }
    case TCM_ADJUSTRECT: {
      if (!m.LParam) return 0;
      TRect& r = *reinterpret_cast<TRect*>(m.LParam);
      const TRect client = ClientRect();
      const TRect frame = FrameRect();
      const int inset = FStyle == TTabStyle::tsTabs ? 2 : 0;
      // Margins of the page area inside the client (window) rectangle.
      const int l = frame.Left - client.Left + inset, t = frame.Top - client.Top + inset;
      const int rr = client.Right - frame.Right + inset, b = client.Bottom - frame.Bottom + inset;
      // TRUE grows a page rectangle to the window rectangle; FALSE shrinks a window rectangle and
      // never lets it invert.
      if (m.WParam)  // display -> window
        r = {r.Left - l, r.Top - t, r.Right + rr, r.Bottom + b};
      else
        r = {r.Left + l, r.Top + t, std::max(r.Left + l, r.Right - rr), std::max(r.Top + t, r.Bottom - b)};
      return 0;
    }
    case TCM_SETITEMSIZE: {
      const int oldW = FTabWidth, oldH = FTabHeight;
      // LOWORD is the fixed width and HIWORD the fixed height; 0 in either means the size is
      // measured from the caption or font. The old pair is returned.
      FTabWidth = LOWORD(static_cast<uintptr_t>(m.LParam));
      FTabHeight = HIWORD(static_cast<uintptr_t>(m.LParam));
      if (FTabWidth != oldW || FTabHeight != oldH) LayoutChanged();
      return MAKELPARAM(oldW, oldH);
    }
    // Accepted and ignored.
    case TCM_SETMINTABWIDTH: return 0;
    default: handled = false; return 0;
  }
}

bool TCustomTabControl::SelectTabByUser(int index) {
  if (index < 0 || index >= TabCount() || index == FTabIndex) return false;
  const HWND self = FHandle;
  // The handle is saved first because notification handlers may destroy this control; the check
  // needs the window still to exist and still to map to this object.
  auto stillHere = [&] { return IsWindow(self) && FindControl(self) == this; };
  NMHDR header;
  header.code = TCN_SELCHANGING;
  // A nonzero answer is a veto; the CN_NOTIFY branch below gives one when CanChange refuses.
  if (SendNotify(this, header) != 0 || !stillHere()) return false;  // vetoed
  Perform(TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  header.code = TCN_SELCHANGE;
  SendNotify(this, header);
  // Returns true only when the control survived both notifications.
  return stillHere();
}

void TCustomTabControl::WndProc(TMessage& m) {
  // Only the tab-control messages that TabMessage knows are answered here; others in the range go
  // on to the normal handling.
  if (m.Msg >= TCM_FIRST && m.Msg < TCM_FIRST + 0x100) {
    bool handled = false;
    const LRESULT r = TabMessage(m, handled);
    if (handled) {
      m.Result = r;
      return;
    }
  }
  // alive is checked after each call that can run user code; once it fails, the method returns
  // without touching members.
  auto alive = FLife.LocalWatch();
  switch (m.Msg) {
    // Arrow keys stay with the control instead of moving the dialog focus.
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS; return;
    case CN_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(m.LParam);
      NotifyReflected(header);
      if (header && header->code == TCN_SELCHANGING) {
        m.Result = CanChange() ? FALSE : TRUE;
        return;
      }
      if (header && header->code == TCN_SELCHANGE) {
        Change();
        return;
      }
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const TPoint p = PointFromLParam(m.LParam);  // the message's own coordinates
      Layout();
      if (FArrows && FArrowsRect.Contains(p)) {
        // The first half of the arrows scrolls back, the second scrolls forward.
        const bool back = Horizontal(FTabPosition) ? p.X < FArrowsRect.Left + FArrowsRect.Width() / 2
                                                   : p.Y < FArrowsRect.Top + FArrowsRect.Height() / 2;
        ScrollTabs(back ? -1 : 1);
        return;
      }
      TCHITTESTINFO info;
      info.pt = p;
      const auto index = static_cast<int>(Perform(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
      if (!alive) return;
      if (index >= 0) {
        FocusOnPress(this);
        if (!alive) return;
        SelectTabByUser(index);
        if (!alive) return;
      }
      // Falls through to the base handling, which gets the click too.
      break;
    }
    case WM_KEYDOWN: {
      // The base handler runs first so OnKeyDown can clear the key; a cleared key, or a destroyed
      // control, ends the handling here.
      TCustomControl::WndProc(m);  // OnKeyDown may take the key
      if (!alive || m.WParam == 0) return;
      const auto key = static_cast<uint16_t>(m.WParam);
      const bool back = key == VK_LEFT || key == VK_UP;
      if ((key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) && TabCount() > 0) {
        // With no selection, any arrow picks tab 0. Otherwise the arrow steps one tab and stops at
        // the ends, where SelectTabByUser does nothing for the same index.
        const int next = FTabIndex < 0 ? 0 : std::clamp(FTabIndex + (back ? -1 : 1), 0, TabCount() - 1);
        SelectTabByUser(next);
      }
      return;
    }
    case WM_SIZE:
    case CM_FONTCHANGED:
      // Tab sizes depend on client size and font, so the layout is redone.
      FLayoutValid = false;
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The focus rectangle on the active tab depends on focus.
      Invalidate();
      break;
    default: break;
  }
  TCustomControl::WndProc(m);
}

void TCustomTabControl::AlignControls(TRect& rect) {
  // Children fill the page area, not the whole client.
  rect = DisplayRect();
  TCustomControl::AlignControls(rect);
}

void TCustomTabControl::DrawTab(int tabIndex, const TRect& rect, bool active) {
  TCanvas& c = Canvas();
  if (FOwnerDraw && OnDrawTab) {
    OnDrawTab(this, tabIndex, rect, active);
    return;
  }
  const std::string& caption = FTabs[size_t(tabIndex)].Caption;
  const int image = FImages ? GetImageIndex(tabIndex) : -1;
  c.Font() = Font();
  c.SetBkMode(TRANSPARENT);
  TRect inner = rect;
  if (FTabPosition == TTabPosition::tpLeft || FTabPosition == TTabPosition::tpRight) {
    // Captions read along the tab: bottom to top on the left, top to bottom on the right.
    const bool left = FTabPosition == TTabPosition::tpLeft;
    // Orientation is in tenths of a degree: 900 reads bottom to top, and 2700 reads top to bottom.
    c.Font().SetOrientation(left ? 900 : 2700);
    const std::string text = StripHotkey(caption);
    const int w = c.TextWidth(text), h = c.TextHeight("Wg");
    int along = inner.Top + (inner.Height() - w) / 2;
    if (image >= 0) {
      const int total = w + 3 + FImages->Width();
      along = inner.Top + (inner.Height() - total) / 2;
      FImages->Draw(c, inner.Left + (inner.Width() - FImages->Width()) / 2,
                    left ? along + w + 3 : along, image, Enabled());
      if (!left) along += FImages->Width() + 3;
    }
    const int x = inner.Left + (inner.Width() - h) / 2;
    // Rotated text starts at its reference point. On the left side that point is the bottom end of
    // the text. On the right side the glyph tops face right, so the text is shifted right by its
    // height.
    if (left)
      c.TextOut(x, along + w, text);
    else
      c.TextOut(x + h, along, text);
    c.Font().SetOrientation(0);
    return;
  }
  if (image >= 0) {
    const int textWidth = c.TextWidth(StripHotkey(caption));
    const int total = FImages->Width() + 3 + textWidth;
    const int x = inner.Left + (inner.Width() - total) / 2;
    FImages->Draw(c, x, inner.Top + (inner.Height() - FImages->Height()) / 2, image, Enabled());
    // The text rectangle is narrowed to the text right of the image, so centring keeps image and
    // text centred as one.
    inner.Left = x + FImages->Width() + 3;
    inner.Right = inner.Left + textWidth;
  }
  if (!Enabled()) c.Font().SetColor(ColorToRGB(clGrayText));
  c.DrawText(caption, inner, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

void TCustomTabControl::DrawScrollArrows(const TRect& rect, bool canBack, bool canForward) {
  TCanvas& c = Canvas();
  const bool horizontal = Horizontal(FTabPosition);
  for (int k = 0; k < 2; ++k) {
    // The arrows rectangle is split into two halves along the strip, back first.
    const TRect r = horizontal ? TRect{rect.Left + k * rect.Width() / 2, rect.Top, rect.Left + (k + 1) * rect.Width() / 2, rect.Bottom}
                               : TRect{rect.Left, rect.Top + k * rect.Height() / 2, rect.Right, rect.Top + (k + 1) * rect.Height() / 2};
    c.Brush().SetColor(ColorToRGB(clBtnFace));
    c.FillRect(r);
    c.Pen().SetColor(ColorToRGB(clBtnHighlight));
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Left, r.Top);
    c.LineTo(r.Right - 1, r.Top);
    c.Pen().SetColor(ColorToRGB(clBtnShadow));
    c.LineTo(r.Right - 1, r.Bottom - 1);
    c.LineTo(r.Left, r.Bottom - 1);
    const bool enabled = k == 0 ? canBack : canForward;
    const TColor color = ColorToRGB(enabled ? clBtnText : clGrayText);
    c.Brush().SetColor(color);
    c.Pen().SetColor(color);
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    std::vector<TPoint> arrow;
    // Each triangle points away from the other button: left and right when horizontal, up and down
    // when vertical.
    if (horizontal)
      arrow = k == 0 ? std::vector<TPoint>{{cx + 2, cy - 4}, {cx + 2, cy + 4}, {cx - 2, cy}}
                     : std::vector<TPoint>{{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 2, cy}};
    else
      arrow = k == 0 ? std::vector<TPoint>{{cx - 4, cy + 2}, {cx + 4, cy + 2}, {cx, cy - 2}}
                     : std::vector<TPoint>{{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    c.Polygon(arrow);
  }
}

void TCustomTabControl::Paint() {
  TCanvas& c = Canvas();
  // OnDrawTab may run user code, so alive is checked after each tab.
  auto alive = FLife.LocalWatch();
  const TRect client = ClientRect();
  c.Brush().SetColor(ColorToRGB(Color()));
  c.FillRect(client);
  Layout();
  const TRect frame = FrameRect();
  auto edge = [&c](const TRect& r, TColor light, TColor dark) {
    c.Pen().SetColor(ColorToRGB(light));
    c.MoveTo(r.Left, r.Bottom - 1);
    c.LineTo(r.Left, r.Top);
    c.LineTo(r.Right - 1, r.Top);
    c.Pen().SetColor(ColorToRGB(dark));
    c.LineTo(r.Right - 1, r.Bottom - 1);
    c.LineTo(r.Left - 1, r.Bottom - 1);
  };
  // Only the tabs style frames the page; the button styles leave it unframed.
  if (FStyle == TTabStyle::tsTabs) edge(frame, clBtnHighlight, clBtnShadow);
  // The clip set for the arrows is undone by RestoreDC below, before the arrows themselves are
  // drawn.
  const int saved = c.SaveDC();
  if (FArrows) {  // tabs end where the arrows begin
    if (Horizontal(FTabPosition))
      c.IntersectClipRect(client.Left, client.Top, FArrowsRect.Left, client.Bottom);
    else
      c.IntersectClipRect(client.Left, client.Top, client.Right, FArrowsRect.Top);
  }
  for (int i = 0; i < TabCount(); ++i) {
    if (!FMultiLine && i < FFirstVisible) continue;
    const bool active = i == FTabIndex;
    TRect r = FRects[size_t(i)];
    if (FStyle == TTabStyle::tsTabs) {
      if (active) {  // 2 pixels bigger, joined to the page
        switch (FTabPosition) {
          case TTabPosition::tpTop: r = {r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 1}; break;
          case TTabPosition::tpBottom: r = {r.Left - 2, r.Top - 1, r.Right + 2, r.Bottom + 2}; break;
          case TTabPosition::tpLeft: r = {r.Left - 2, r.Top - 2, r.Right + 1, r.Bottom + 2}; break;
          default: r = {r.Left - 1, r.Top - 2, r.Right + 2, r.Bottom + 2}; break;
        }
      }
      c.Brush().SetColor(ColorToRGB(clBtnFace));
      c.FillRect(r);
      edge(r, clBtnHighlight, clBtnShadow);
      if (active) {  // open towards the page
        c.Pen().SetColor(ColorToRGB(clBtnFace));
        switch (FTabPosition) {
          case TTabPosition::tpTop: c.MoveTo(r.Left + 1, r.Bottom - 1); c.LineTo(r.Right - 1, r.Bottom - 1); break;
          case TTabPosition::tpBottom: c.MoveTo(r.Left + 1, r.Top); c.LineTo(r.Right - 1, r.Top); break;
          case TTabPosition::tpLeft: c.MoveTo(r.Right - 1, r.Top + 1); c.LineTo(r.Right - 1, r.Bottom - 1); break;
          default: c.MoveTo(r.Left, r.Top + 1); c.LineTo(r.Left, r.Bottom - 1); break;
        }
      }
    } else {
      c.Brush().SetColor(ColorToRGB(active ? clBtnHighlight : clBtnFace));
      c.FillRect(r);
      // Flat buttons show an edge only when active; the active button gets its edge colours
      // swapped so it looks pressed.
      if (FStyle == TTabStyle::tsButtons || active)
        edge(r, active ? clBtnShadow : clBtnHighlight, active ? clBtnHighlight : clBtnShadow);
    }
    DrawTab(i, r, active);
    if (!alive) return;
    // Only the tabs style draws a focus rectangle, inside the active tab.
    if (active && Focused() && FStyle == TTabStyle::tsTabs) {
      TRect focus{r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 2};
      c.DrawFocusRect(focus);
    }
  }
  c.RestoreDC(saved);
  if (FArrows) {
    const TRect last = FRects.back();
    const int end = Horizontal(FTabPosition) ? last.Right : last.Bottom;
    // Forward stays enabled while the last tab still reaches past the arrows, the same test that
    // ScrollTabs uses.
    DrawScrollArrows(FArrowsRect, FFirstVisible > 0,
                     end > (Horizontal(FTabPosition) ? FArrowsRect.Left : FArrowsRect.Top));
  }
}

// --- TTabControl

TTabControl::TTabControl(TComponent* owner) : TCustomTabControl(owner) {
  FTabStrings.OnChange = [this](TObject*) {
    std::vector<TTab> tabs;
    for (const std::string& s : FTabStrings) tabs.push_back({s, -1});
    // A fresh list with no selection selects its first tab.
    const int index = TabIndex() < 0 && !tabs.empty() ? 0 : TabIndex();
    SetTabList(std::move(tabs), index);
  };
}

// --- TTabSheet

TTabSheet::TTabSheet(TComponent* owner) : TCustomControl(owner) {
  // Sheets stay hidden until their page control makes them active.
  FVisible = false;
  FControlStyle |= csAcceptsControls;
}

TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

// Leaving one control and joining another keeps both page lists and tab strips in step.
void TTabSheet::SetPageControl(TPageControl* control) {
  if (control == FPageControl) return;
  if (FPageControl) FPageControl->RemovePage(this);
  FPageControl = control;
  if (control) control->InsertPage(this);
}

int TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  const auto& pages = FPageControl->FPages;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int index) {
  if (FPageControl) FPageControl->MovePage(this, index);
}

int TTabSheet::TabIndex() const {
  // Counts only the visible-tab sheets before this one: with sheets A, hidden B and C, C gets tab
  // index 1.
  if (!FPageControl || !FTabVisible) return -1;
  int k = 0;
  for (TTabSheet* p : FPageControl->FPages) {
    if (p == this) return k;
    if (p->FTabVisible) ++k;
  }
  return -1;
}

void TTabSheet::SetTabVisible(bool value) {
  if (value == FTabVisible) return;
  FTabVisible = value;
  if (FPageControl) FPageControl->UpdateTabs();
}

void TTabSheet::SetImageIndex(int value) {
  if (value == FImageIndex) return;
  FImageIndex = value;
  if (FPageControl) FPageControl->UpdateTabs();
}

void TTabSheet::WndProc(TMessage& m) {
  TCustomControl::WndProc(m);
  // A caption change renames the tab.
  if (m.Msg == CM_TEXTCHANGED && FPageControl) FPageControl->UpdateTabs();
}

// --- TPageControl

TPageControl::TPageControl(TComponent* owner) : TCustomTabControl(owner) {}

TPageControl::~TPageControl() {
  // Back pointers are cleared on a copy of the list, so sheets destroyed later do not call
  // RemovePage on this control.
  for (TTabSheet* p : std::vector<TTabSheet*>(FPages)) p->FPageControl = nullptr;
  FPages.clear();
  FActivePage = nullptr;
}

void TPageControl::InsertPage(TTabSheet* page) {
  FPages.push_back(page);
  page->SetParent(this);
  page->SetVisible(false);
  UpdateTabs();
  // The first sheet added becomes the active page.
  if (!FActivePage) SetActivePage(page);
}

void TPageControl::RemovePage(TTabSheet* page) {
  TTabSheet* next = nullptr;
  if (page == FActivePage) {
    // The next page is found while the sheet is still in the list; a sheet that is the only page
    // finds itself and leaves no active page.
    next = FindNextPage(page, true, false);
    if (next == page) next = nullptr;
  }
  FPages.erase(std::remove(FPages.begin(), FPages.end(), page), FPages.end());
  if (page == FActivePage) {
    FActivePage = nullptr;
    if (!IsDestroying()) SetActivePage(next);
  }
  if (!IsDestroying()) UpdateTabs();
}

void TPageControl::MovePage(TTabSheet* page, int index) {
  auto it = std::find(FPages.begin(), FPages.end(), page);
  if (it == FPages.end()) return;
  FPages.erase(it);
  // The clamp runs after removal, so an index at or past the end appends.
  index = std::clamp(index, 0, PageCount());
  FPages.insert(FPages.begin() + index, page);
  UpdateTabs();
}

TTabSheet* TPageControl::PageForTab(int tabIndex) const {
  if (tabIndex < 0) return nullptr;
  int k = 0;
  for (TTabSheet* p : FPages)
    if (p->TabVisible() && k++ == tabIndex) return p;
  return nullptr;
}

void TPageControl::UpdateTabs() {
  std::vector<TTab> tabs;
  for (TTabSheet* p : FPages)
    if (p->TabVisible()) tabs.push_back({p->Caption(), p->ImageIndex()});
  // The active sheet's tab index is passed, or -1 when it has no visible tab.
  SetTabList(std::move(tabs), FActivePage ? FActivePage->TabIndex() : -1);
}

int TPageControl::GetImageIndex(int tabIndex) {
  int index = -1;
  if (TTabSheet* p = PageForTab(tabIndex)) index = p->ImageIndex();
  if (OnGetImageIndex) OnGetImageIndex(this, tabIndex, index);
  return index;
}

void TPageControl::SetActivePage(TTabSheet* page) {
  // A sheet of another control is ignored; reselecting the active sheet only resyncs the tab
  // index.
  if (page && page->PageControl() != this) return;
  if (page == FActivePage) {
    if (page) SetTabIndex(page->TabIndex());
    return;
  }
  TTabSheet* old = FActivePage;
  FActivePage = page;
  if (page) {
    // The new sheet is sized to the page area and shown before the old one is hidden.
    TRect r = DisplayRect();
    page->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    page->SetVisible(true);
  }
  if (old) old->SetVisible(false);
  SetTabIndex(page ? page->TabIndex() : -1);
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int index) {
  SetActivePage(index >= 0 && index < PageCount() ? FPages[size_t(index)] : nullptr);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const {
  const int n = PageCount();
  if (n == 0) return nullptr;
  auto it = std::find(FPages.begin(), FPages.end(), current);
  // Without a current sheet the search starts just outside the list, so forward yields the first
  // sheet and backward the last.
  int start = it == FPages.end() ? (goForward ? n - 1 : 0) : static_cast<int>(it - FPages.begin());
  for (int k = 1; k <= n; ++k) {
    // Wraps in both directions: with 3 sheets, backward from index 0 gives ((0 - 1) % 3 + 3) % 3 =
    // 2.
    const int i = ((start + (goForward ? k : -k)) % n + n) % n;
    TTabSheet* p = FPages[size_t(i)];
    if (!checkTabVisible || p->TabVisible()) return p;
  }
  return nullptr;
}

void TPageControl::SelectNextPage(bool goForward) {
  TTabSheet* next = FindNextPage(FActivePage, goForward, true);
  if (next && next != FActivePage) SelectTabByUser(next->TabIndex());
}

void TPageControl::WndProc(TMessage& m) {
  // Ctrl+Tab moves to the next visible page and Ctrl+Shift+Tab to the previous one, through the
  // same veto path as a click.
  if (m.Msg == CM_DIALOGKEY && m.WParam == VK_TAB && (KeyboardShiftState() & ssCtrl) && PageCount() > 0) {
    SelectNextPage(!(KeyboardShiftState() & ssShift));
    m.Result = 1;
    return;
  }
  TCustomTabControl::WndProc(m);
}

void TPageControl::Change() {
  // The active page is switched before OnChange so that handlers see the new ActivePage.
  if (TTabSheet* page = PageForTab(TabIndex())) SetActivePage(page);
  TCustomTabControl::Change();
}

void TPageControl::AlignControls(TRect& rect) {
  rect = DisplayRect();
  // Every sheet, visible or not, is kept at the page area's size.
  for (TTabSheet* p : FPages) p->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
  TCustomControl::AlignControls(rect);
}

}  // namespace velvora::platform
