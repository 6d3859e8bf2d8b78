// Painting: update regions, the paint cycle, device contexts on the top-level back buffers,
// presenting damage, printing a window tree into a canvas, regions and layered windows.

#include <algorithm>

#include "platform/base/SysColors.h"
#include "platform/win/WinInternal.h"

namespace velvora::platform {
using namespace wincore;

namespace wincore {
namespace {

// The window's own rectangle in window coordinates: a 200×100 window gives {0,0,200,100}.
// Invalidation and presenting use it to clip an area to the window.
TRegion WholeWindow(const TWnd& w) { return TRegion(TRect{0, 0, w.Width(), w.Height()}); }

// The window's area in its parent's client coordinates (its region honoured).
TRegion AreaInParent(const TWnd& w) {
  // The region is kept in window coordinates, so it is moved by the window's top-left before the
  // intersection. A window at (10,20) with region {0,0,5,5} covers {10,20,15,25} of its parent's
  // client area.
  TRegion area(w.rect);
  if (w.region) {
    TRegion shape = *w.region;
    shape.Offset(w.rect.Left, w.rect.Top);
    area = area.Intersect(shape);
  }
  return area;
}

bool Meets(const TRect& a, const TRect& b) {
  // The comparisons are strict, so rectangles that only share an edge (a.Right == b.Left) do not
  // meet.
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// What the shown windows of `list` before `stop` (all of them for null) cover of `box`, with
// `origin` the back-buffer position of their parent's client area. Windows apart from the box
// are passed over, and the rest are put together in one region, so a window with many
// siblings costs one region operation instead of one per sibling.
TRegion CoverOf(const std::vector<HWND>& list, HWND stop, TPoint origin, const TRect& box) {
  // Unshaped windows are kept as plain rectangles and built into one region at the end. Only
  // windows with a region cost a union each.
  std::vector<TRect> plain;
  TRegion shaped;
  for (HWND h : list) {
    // The list runs front to back, so the windows before `stop` are the ones in front of it. With
    // a null stop the loop goes through the whole list.
    if (h == stop) break;
    const TWnd* sw = Find(h);
    if (!sw || !(sw->style & WS_VISIBLE)) continue;
    // The cheap rectangle test runs in back-buffer coordinates first, so a sibling away from the
    // box never costs a region operation.
    const TRect at{sw->rect.Left + origin.X, sw->rect.Top + origin.Y, sw->rect.Right + origin.X,
                   sw->rect.Bottom + origin.Y};
    if (!Meets(at, box)) continue;
    if (!sw->region) {
      plain.push_back(at);
      continue;
    }
    TRegion a = AreaInParent(*sw);
    a.Offset(origin.X, origin.Y);
    shaped = shaped.Union(a);
  }
  TRegion cover(plain);
  return shaped.IsEmpty() ? cover : cover.Union(shaped);
}

// Depth first, a window before its children. A hidden window, or one with WM_SETREDRAW off, ends
// the search for its whole subtree. `out` is written only for the window found.
bool NeedsPaint(HWND h, HWND& out) {
  TWnd* w = Find(h);
  if (!w || !(w->style & WS_VISIBLE) || !w->redraw) return false;
  if (!w->update.IsEmpty() || w->ncPaintPending) {
    out = h;
    return true;
  }
  for (HWND c : w->children)
    if (NeedsPaint(c, out)) return true;
  return false;
}

// `clip` is in back-buffer coordinates. The canvas gets it moved by -deviceOrigin, while `area`
// keeps back-buffer coordinates for the damage added at ReleaseDC. With origin (8,30), the clip
// {8,30,108,80} becomes {0,0,100,50} for the canvas. The canvas pointer is both the HDC and its
// key in dcs.
HDC MakeDc(HWND hwnd, TPoint deviceOrigin, const TRegion& clip) {
  HWND top = TopLevelOf(hwnd);
  EnsureBackBuffer(top);
  TWnd* tw = Find(top);
  if (!tw || !tw->backBuffer) return nullptr;
  TRegion system = clip;
  system.Offset(-deviceOrigin.X, -deviceOrigin.Y);
  TDc dc;
  dc.hwnd = hwnd;
  dc.top = top;
  dc.buffer = tw->backBuffer;
  dc.canvas = std::make_unique<TCanvas>(*dc.buffer, deviceOrigin, system);
  dc.area = clip;
  TCanvas* raw = dc.canvas.get();
  Core().dcs.emplace(raw, std::move(dc));
  return raw;
}

// Drawing is on for the window and every ancestor (WM_SETREDRAW).
bool RedrawOn(const TWnd& w) {
  // Climbs through the parents while the current window is a child, so the top-level window is the
  // last one checked.
  for (const TWnd* cur = &w; cur; cur = cur->IsChild() ? Find(cur->parent) : nullptr)
    if (!cur->redraw) return false;
  return true;
}

void PaintNow(HWND h, bool children) {
  // If redraw is off here or in an ancestor, neither the window nor its children paint.
  // beginPaintCalled is reset before the send so that AfterPaintDispatch can tell whether the
  // procedure called BeginPaint.
  if (TWnd* w = Find(h); w && !RedrawOn(*w)) return;
  if (TWnd* w = Find(h); w && (w->style & WS_VISIBLE) && (!w->update.IsEmpty() || w->ncPaintPending)) {
    w->beginPaintCalled = false;
    SendMessage(h, WM_PAINT, 0, 0);
    AfterPaintDispatch(h);
  }
  if (!children) return;
  // Looked up again after the send, because the procedure may have destroyed the window. Children
  // are copied because procedures may change the list.
  TWnd* w = Find(h);
  if (!w) return;
  std::vector<HWND> list = w->children;
  for (HWND c : list) PaintNow(c, true);
}

}  // namespace

// Starts from the client or the whole window, cut by its own region and moved into top-level
// (back-buffer) coordinates. Each ancestor then cuts it to its client area and region, and removes
// shown siblings in front. The loop returns early once nothing is left.
TRegion VisibleRegion(HWND hwnd, bool clientOnly, const TRegion* within) {
  TWnd* w = Find(hwnd);
  if (!w) return TRegion();
  const TPoint off = OffsetInTopLevel(*w);
  TRegion r(clientOnly ? w->client : TRect{0, 0, w->Width(), w->Height()});
  if (w->region) r = r.Intersect(*w->region);
  r.Offset(off.X, off.Y);
  if (within) r = r.Intersect(*within);
  const TWnd* cur = w;
  while (cur->IsChild()) {
    if (r.IsEmpty()) return r;
    TWnd* p = Find(cur->parent);
    if (!p) break;
    const TPoint poff = OffsetInTopLevel(*p);
    TRegion pc(p->client);
    if (p->region) pc = pc.Intersect(*p->region);
    pc.Offset(poff.X, poff.Y);
    r = r.Intersect(pc);
    // Siblings in front clip it.
    r = r.Subtract(CoverOf(p->children, cur->handle, {poff.X + p->client.Left, poff.Y + p->client.Top},
                           r.BoundingBox()));
    cur = p;
  }
  // `cur` is now the highest window reached, and the back buffer has that window's size.
  r = r.Intersect(TRegion(TRect{0, 0, cur->Width(), cur->Height()}));
  // With WS_CLIPCHILDREN, the window's own shown children are taken out; every child is in front
  // of its parent.
  if ((w->style & WS_CLIPCHILDREN) && !r.IsEmpty())
    r = r.Subtract(CoverOf(w->children, nullptr, {off.X + w->client.Left, off.Y + w->client.Top},
                           r.BoundingBox()));
  return r;
}

// `area` is in window coordinates. Only a part outside the client marks the frame, and only when
// `frame` is set. Children are reached when `children` is set or the window lacks WS_CLIPCHILDREN.
// Each child gets frame set and the part moved into its own coordinates: with client.Left 4 and
// the child at x 10, window x 20 becomes child x 6.
void InvalidateWindowArea(HWND hwnd, const TRegion& area, bool erase, bool frame, bool children) {
  TWnd* w = Find(hwnd);
  if (!w) return;
  const TRegion a = area.Intersect(WholeWindow(*w));
  if (a.IsEmpty()) return;
  const TRegion clientArea(w->client);
  if (frame && !a.Subtract(clientArea).IsEmpty()) w->ncPaintPending = true;
  const TRegion part = a.Intersect(clientArea);
  if (part.IsEmpty()) return;
  w->update = w->update.Union(part);
  if (erase) w->erasePending = true;
  if (!children && (w->style & WS_CLIPCHILDREN)) return;
  std::vector<HWND> list = w->children;
  for (HWND c : list) {
    TWnd* cw = Find(c);
    if (!cw || !(cw->style & WS_VISIBLE)) continue;
    TRegion sub = part;
    sub.Offset(-w->client.Left - cw->rect.Left, -w->client.Top - cw->rect.Top);
    InvalidateWindowArea(c, sub, erase, true, children);
    w = Find(hwnd);
    if (!w) return;
  }
}

// The parent-client area is moved into parent window coordinates. It is erased and reaches all
// children, but the frame is not marked.
void InvalidateExposed(HWND parent, const TRegion& parentClientArea) {
  TWnd* p = Find(parent);
  if (!p) return;
  TRegion a = parentClientArea;
  a.Offset(p->client.Left, p->client.Top);
  InvalidateWindowArea(parent, a, true, false, true);
}

// Top levels are visited front to back, and the first pending window wins. Windows showing a
// layered picture are passed over, since their content does not come from painting.
bool FindPaintTarget(HWND& hwnd) {
  for (HWND t : Core().topLevels) {
    TWnd* w = Find(t);
    if (!w || !ShownWithAncestors(*w) || w->layeredPicture) continue;
    if (NeedsPaint(t, hwnd)) return true;
  }
  return false;
}

void AfterPaintDispatch(HWND hwnd) {
  TWnd* w = Find(hwnd);
  if (!w || w->beginPaintCalled) return;
  // Nobody painted: validate, or the queue would offer the same WM_PAINT forever.
  w->update = TRegion();
  w->erasePending = false;
  w->ncPaintPending = false;
}

// Only top-level windows own a buffer, at least 1×1 so a zero-sized window still has one. A new
// buffer starts opaque black and takes the overlapping top-left part of the old one. Going from
// 300×200 to 250×400 copies 250×200 pixels.
void EnsureBackBuffer(HWND hwnd) {
  TWnd* w = Find(hwnd);
  if (!w || w->IsChild()) return;
  const int W = std::max(1, w->Width()), H = std::max(1, w->Height());
  if (w->backBuffer && w->backBuffer->Width() == W && w->backBuffer->Height() == H) return;
  auto buffer = std::make_shared<TBitmap>(W, H, TPixelFormat::pf32bit);
  buffer->Fill(0xFF000000u);
  if (w->backBuffer) {
    const TBitmap& old = *w->backBuffer;
    const int cw = std::min(W, old.Width()), ch = std::min(H, old.Height());
    for (int y = 0; y < ch; ++y) std::copy_n(old.ScanLine(y), cw, buffer->ScanLine(y));
  }
  // DCs made before this keep their own pointer to the old buffer, and ReleaseDC adds no damage
  // for them.
  w->backBuffer = std::move(buffer);
}

// Damage is cleared for every window it visits, including layered-picture windows, whose damage is
// dropped without presenting.
void PresentAll() {
  TCore& c = Core();
  if (!c.backend) return;
  for (HWND t : c.topLevels) {
    TWnd* w = Find(t);
    if (!w || !w->native || !w->backBuffer || w->damage.IsEmpty()) continue;
    const TRegion damage = w->damage.Intersect(WholeWindow(*w));
    w->damage = TRegion();
    if (!w->layeredPicture && !damage.IsEmpty()) PresentWithCaret(t, damage);
  }
}

LRESULT DefPaint(HWND hwnd, WPARAM wParam) {
  if (wParam) return 0;  // painting into a given canvas: nothing by default
  PAINTSTRUCT ps;
  // BeginPaint clears the update region and sends any pending WM_NCPAINT and WM_ERASEBKGND, so the
  // pair validates the window.
  BeginPaint(hwnd, ps);
  EndPaint(hwnd, ps);
  return 0;
}

// The canvas origin is the client top-left (GetDC, BeginPaint), so the fill starts at 0,0. It
// returns 1 only when it filled, and BeginPaint then reports fErase FALSE.
LRESULT DefEraseBackground(HWND hwnd, WPARAM wParam) {
  TWnd* w = Find(hwnd);
  TCanvas* dc = reinterpret_cast<TCanvas*>(wParam);
  if (!w || !dc || !w->classBackground) return 0;
  const int level = dc->SaveDC();
  dc->Brush().SetStyle(TBrushStyle::bsSolid);
  dc->Brush().SetColor(ColorToRGB(*w->classBackground));
  dc->FillRect({0, 0, w->client.Width(), w->client.Height()});
  dc->RestoreDC(level);
  return 1;
}

void DefNcPaint(HWND hwnd, HDC given) {
  TWnd* w = Find(hwnd);
  // A window whose client area is the whole window has no frame to draw.
  if (!w || w->client == TRect{0, 0, w->Width(), w->Height()}) return;
  HDC dc = given ? given : GetWindowDC(hwnd);
  if (!dc) return;
  const int level = dc->SaveDC();
  dc->ExcludeClipRect(w->client.Left, w->client.Top, w->client.Right, w->client.Bottom);
  const int W = w->Width(), H = w->Height();
  dc->Brush().SetStyle(TBrushStyle::bsSolid);
  dc->Brush().SetColor(GetSysColor(COLOR_BTNFACE));
  dc->FillRect({0, 0, W, H});
  dc->Brush().SetColor(GetSysColor(COLOR_WINDOWFRAME));
  dc->FrameRect({0, 0, W, H});
  // The equality needs every bit of WS_CAPTION. The edge is kFrame (4) for a sizable window that
  // is not maximized, and kDlgFrame (3) otherwise. With edge 4 the caption is {4,4,W-4,22}.
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    const int edge = ((w->style & WS_THICKFRAME) && !w->maximized) ? kFrame : kDlgFrame;
    const bool active = TopLevelOf(hwnd) == Core().active;
    TRect caption{edge, edge, W - edge, edge + kCaption - 1};
    dc->Brush().SetColor(GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    dc->FillRect(caption);
    dc->SetBkMode(TRANSPARENT);
    dc->Font().SetColor(GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    dc->Font().SetStyle(fsBold);
    TRect text{caption.Left + 4, caption.Top, caption.Right - 4, caption.Bottom};
    dc->DrawText(w->text, text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  DrawScrollBars(hwnd, dc);
  dc->RestoreDC(level);
  // Only a DC taken here is released here; a given one stays with its caller.
  if (!given) ReleaseDC(hwnd, dc);
}

// The viewport moves to the client origin, so WM_ERASEBKGND and WM_PRINTCLIENT draw in client
// coordinates. Children are drawn back to front so that front ones end on top. Each is placed at
// its rect, which is in parent-client coordinates like the origin now.
LRESULT DefPrint(HWND hwnd, WPARAM wParam, LPARAM flags) {
  TCanvas* dc = reinterpret_cast<TCanvas*>(wParam);
  TWnd* w = Find(hwnd);
  if (!dc || !w) return 0;
  if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd)) return 0;
  const int level = dc->SaveDC();
  if (flags & PRF_NONCLIENT) DefNcPaint(hwnd, dc);
  if (!(w = Find(hwnd))) return 0;
  const TRect client = w->client;
  dc->OffsetViewportOrg(client.Left, client.Top);
  dc->IntersectClipRect(0, 0, client.Width(), client.Height());
  if (flags & PRF_ERASEBKGND) SendMessage(hwnd, WM_ERASEBKGND, wParam, 0);
  if (flags & PRF_CLIENT) SendMessage(hwnd, WM_PRINTCLIENT, wParam, flags);
  if ((flags & PRF_CHILDREN) && (w = Find(hwnd))) {
    std::vector<HWND> list = w->children;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {  // back to front
      TWnd* cw = Find(*it);
      if (!cw || !(cw->style & WS_VISIBLE)) continue;
      const int childLevel = dc->SaveDC();
      dc->OffsetViewportOrg(cw->rect.Left, cw->rect.Top);
      dc->IntersectClipRect(0, 0, cw->Width(), cw->Height());
      // PRF_CHECKVISIBLE is dropped because only children with WS_VISIBLE reach this send.
      SendMessage(*it, WM_PRINT, wParam, flags & ~static_cast<LPARAM>(PRF_CHECKVISIBLE));
      dc->RestoreDC(childLevel);
    }
  }
  dc->RestoreDC(level);
  return 0;
}

}  // namespace wincore

// --- Invalidation

bool InvalidateRect(HWND hwnd, const TRect* rect, bool erase) {
  // `rect` is in client coordinates (null means the whole client area) and is moved into window
  // coordinates. With the client at (4,23), {0,0,10,10} becomes {4,23,14,33}. Frame and children
  // flags are off, so children are reached only without WS_CLIPCHILDREN.
  TWnd* w = Find(hwnd);
  if (!w) return false;
  TRegion area(rect ? *rect : TRect{0, 0, w->client.Width(), w->client.Height()});
  area.Offset(w->client.Left, w->client.Top);
  InvalidateWindowArea(hwnd, area.Intersect(TRegion(w->client)), erase, false, false);
  return true;
}

bool InvalidateRgn(HWND hwnd, const TRegion* region, bool erase) {
  TWnd* w = Find(hwnd);
  if (!w) return false;
  if (!region) return InvalidateRect(hwnd, nullptr, erase);
  TRegion area = *region;
  area.Offset(w->client.Left, w->client.Top);
  InvalidateWindowArea(hwnd, area.Intersect(TRegion(w->client)), erase, false, false);
  return true;
}

// A null rect clears the update region and the erase flag. A given rect only removes its area from
// the update region.
bool ValidateRect(HWND hwnd, const TRect* rect) {
  TWnd* w = Find(hwnd);
  if (!w) return false;
  if (!rect) {
    w->update = TRegion();
    w->erasePending = false;
    return true;
  }
  TRegion area(*rect);
  area.Offset(w->client.Left, w->client.Top);
  w->update = w->update.Subtract(area);
  return true;
}

// A region wins over a rect, and both are taken in client coordinates. Without either, RDW_FRAME
// chooses the whole window and the client area otherwise. RDW_ALLCHILDREN applies both to
// invalidation and to painting now.
bool RedrawWindow(HWND hwnd, const TRect* rect, const TRegion* region, UINT flags) {
  TWnd* w = Find(hwnd);
  if (!w) return false;
  TRegion area;
  if (region || rect) {
    area = region ? *region : TRegion(*rect);
    area.Offset(w->client.Left, w->client.Top);
  } else {
    area = (flags & RDW_FRAME) ? WholeWindow(*w) : TRegion(w->client);
  }
  const bool children = (flags & RDW_ALLCHILDREN) != 0;
  if (flags & RDW_INVALIDATE)
    InvalidateWindowArea(hwnd, area, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0, children);
  if ((flags & RDW_VALIDATE) && (w = Find(hwnd))) {
    w->update = w->update.Subtract(area);
    if (flags & RDW_NOFRAME) w->ncPaintPending = false;
    if (flags & RDW_NOERASE) w->erasePending = false;
  }
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    PaintNow(hwnd, children);
    PresentAll();
  }
  return true;
}

// Paints the window and its descendants at once, then presents the damage.
bool UpdateWindow(HWND hwnd) {
  if (!Find(hwnd)) return false;
  PaintNow(hwnd, true);
  PresentAll();
  return true;
}

// The update's bounding box is moved from window to client coordinates. With `erase`, the
// background is erased through a GetDC canvas over the whole visible client area, and the update
// region stays as it was.
bool GetUpdateRect(HWND hwnd, TRect* rect, bool erase) {
  TWnd* w = Find(hwnd);
  if (!w) return false;
  TRect box = w->update.BoundingBox();
  const bool any = !w->update.IsEmpty();
  if (any) {
    box.Left -= w->client.Left;
    box.Right -= w->client.Left;
    box.Top -= w->client.Top;
    box.Bottom -= w->client.Top;
  }
  if (rect) *rect = any ? box : TRect{};
  if (erase && any && w->erasePending) {
    HDC dc = GetDC(hwnd);
    if (dc) {
      SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
      ReleaseDC(hwnd, dc);
    }
    if ((w = Find(hwnd))) w->erasePending = false;
  }
  return any;
}

// --- Device contexts

HDC BeginPaint(HWND hwnd, PAINTSTRUCT& ps) {
  // Update and erase are taken and cleared before any drawing, so invalidations made while
  // painting wait for the next cycle. The clip is the update moved into the back buffer and cut by
  // the visible client area. fErase is TRUE only when an erase was pending and WM_ERASEBKGND
  // returned zero.
  ps = PAINTSTRUCT{};
  TWnd* w = Find(hwnd);
  if (!w) return nullptr;
  w->beginPaintCalled = true;
  if (w->ncPaintPending) {
    w->ncPaintPending = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
    if (!(w = Find(hwnd))) return nullptr;
  }
  const TRegion update = w->update;
  const bool erase = w->erasePending;
  w->update = TRegion();
  w->erasePending = false;
  const TPoint off = OffsetInTopLevel(*w);
  TRegion clip = update;
  clip.Offset(off.X, off.Y);
  clip = VisibleRegion(hwnd, true, &clip);
  HDC dc = MakeDc(hwnd, {off.X + w->client.Left, off.Y + w->client.Top}, clip);
  if (!dc) return nullptr;
  ps.hdc = dc;
  TRect box = update.BoundingBox();
  if (!update.IsEmpty())
    ps.rcPaint = {box.Left - w->client.Left, box.Top - w->client.Top, box.Right - w->client.Left,
                  box.Bottom - w->client.Top};
  ps.fErase = erase ? TRUE : FALSE;
  if (erase) ps.fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

bool EndPaint(HWND hwnd, const PAINTSTRUCT& ps) { return ReleaseDC(hwnd, ps.hdc) != 0; }

HDC GetDC(HWND hwnd) {
  TWnd* w = Find(hwnd);
  if (!w) return nullptr;
  const TPoint off = OffsetInTopLevel(*w);
  return MakeDc(hwnd, {off.X + w->client.Left, off.Y + w->client.Top}, VisibleRegion(hwnd, true));
}

HDC GetWindowDC(HWND hwnd) {
  TWnd* w = Find(hwnd);
  if (!w) return nullptr;
  return MakeDc(hwnd, OffsetInTopLevel(*w), VisibleRegion(hwnd, false));
}

// An unknown HDC gives 0. Erasing the entry destroys the canvas and drops its hold on the buffer.
int ReleaseDC(HWND, HDC dc) {
  auto& dcs = Core().dcs;
  auto it = dcs.find(dc);
  if (it == dcs.end()) return 0;
  // What was drawn reaches the screen at the next present, if the buffer is still the one
  // the window shows.
  if (TWnd* top = Find(it->second.top); top && top->backBuffer == it->second.buffer)
    top->damage = top->damage.Union(it->second.area);
  dcs.erase(it);
  return 1;
}

// Drawing happens in the window's WM_PRINT handling; DefPrint does it by default.
bool PrintWindow(HWND hwnd, HDC dc, LPARAM flags) {
  if (!Find(hwnd) || !dc) return false;
  SendMessage(hwnd, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags);
  return true;
}

void FlushWindows() { PresentAll(); }

// --- Regions and layered windows

int SetWindowRgn(HWND hwnd, const TRegion* region, bool redraw) {
  TWnd* w = Find(hwnd);
  if (!w) return 0;
  const bool shown = ShownWithAncestors(*w);
  const TRegion oldArea = AreaInParent(*w);
  if (region)
    w->region = *region;
  else
    w->region.reset();
  if (!w->IsChild()) {
    Backend().SetShape(w->native, w->region ? &*w->region : nullptr);
    if (redraw) InvalidateWindowArea(hwnd, WholeWindow(*w), true, true, true);
  } else if (shown) {
    InvalidateExposed(w->parent, oldArea);
    if (redraw && (w = Find(hwnd))) InvalidateWindowArea(hwnd, WholeWindow(*w), true, true, true);
  }
  return 1;
}

// Without a region the answer is RGN_ERROR; otherwise it is a copy of the region and its kind.
int GetWindowRgn(HWND hwnd, TRegion& region) {
  TWnd* w = Find(hwnd);
  if (!w || !w->region) return RGN_ERROR;
  region = *w->region;
  return region.Kind();
}

// Only top-level windows with WS_EX_LAYERED qualify. Without LWA_ALPHA the opacity is 255, and the
// key is stored either way. Leaving picture mode invalidates everything so that painting fills the
// back buffer again.
bool SetLayeredWindowAttributes(HWND hwnd, TColor key, uint8_t alpha, DWORD flags) {
  TWnd* w = Find(hwnd);
  if (!w || w->IsChild() || !(w->exStyle & WS_EX_LAYERED)) return false;
  w->opacity = (flags & LWA_ALPHA) ? alpha : 255;
  w->colorKeyed = (flags & LWA_COLORKEY) != 0;
  w->colorKey = key;
  if (w->layeredPicture) {  // back to painted content
    w->layeredPicture.reset();
    InvalidateWindowArea(hwnd, WholeWindow(*w), true, true, true);
  }
  UpdateNative(hwnd);
  return true;
}

bool UpdateLayeredWindow(HWND hwnd, const TPoint* pos, const TSize* size, const TBitmap* picture,
                         const TPoint* srcPos, const BLENDFUNCTION& blend, DWORD) {
  TWnd* w = Find(hwnd);
  if (!w || w->IsChild() || !(w->exStyle & WS_EX_LAYERED)) return false;
  // A missing position or size becomes SWP_NOMOVE or SWP_NOSIZE, so only what was given changes.
  if (pos || size) {
    SetWindowPos(hwnd, nullptr, pos ? pos->X : 0, pos ? pos->Y : 0, size ? size->cx : 0,
                 size ? size->cy : 0,
                 SWP_NOZORDER | SWP_NOACTIVATE | (pos ? 0 : SWP_NOMOVE) | (size ? 0 : SWP_NOSIZE));
    if (!(w = Find(hwnd))) return false;
  }
  // The picture is copied into a window-sized bitmap from srcPos, and pixels it does not cover
  // stay 0. With srcPos (10,0), a 100-wide picture and a 120-wide window, columns 0–89 come from
  // 10–99 and 90–119 stay 0. Without AC_SRC_ALPHA each pixel is made opaque.
  if (picture) {
    const int W = std::max(1, w->Width()), H = std::max(1, w->Height());
    TBitmap content(W, H, TPixelFormat::pf32bit);
    content.Fill(0);
    const TPoint src = srcPos ? *srcPos : TPoint{0, 0};
    const bool ownAlpha = (blend.AlphaFormat & AC_SRC_ALPHA) != 0;
    for (int y = 0; y < H; ++y) {
      const int sy = src.Y + y;
      if (sy < 0 || sy >= picture->Height()) continue;
      uint32_t* row = content.ScanLine(y);
      const uint32_t* srow = picture->ScanLine(sy);
      for (int x = 0; x < W; ++x) {
        const int sx = src.X + x;
        if (sx < 0 || sx >= picture->Width()) continue;
        row[x] = ownAlpha ? srow[sx] : (srow[sx] | 0xFF000000u);
      }
    }
    w->layeredPicture = std::move(content);
  }
  // The constant alpha is taken even when no picture was given.
  w->opacity = blend.SourceConstantAlpha;
  UpdateNative(hwnd);
  return true;
}

// The backend answers; a value outside the switch gives false.
bool WindowCapabilityAvailable(TWindowCapability capability) {
  switch (capability) {
    case TWindowCapability::LayeredWindows: return WindowBackend().LayeredWindowsAvailable();
    case TWindowCapability::Composition: return WindowBackend().CompositionAvailable();
  }
  return false;
}

}  // namespace velvora::platform
