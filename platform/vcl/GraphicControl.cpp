/*
 * Hands out canvases for drawing outside paint messages and routes paint messages into Paint with
 * FCanvas set. Outside painting, Canvas() borrows a device context through LendCanvas, which keeps
 * one per control and window in gLent until FreeDeviceContexts releases them all. A control with
 * no window to draw on gets a shared 1×1 bitmap canvas that takes the drawing.
 */
#include "platform/vcl/GraphicControl.h"

#include <memory>
#include <vector>

#include "platform/win/WinApi.h"

namespace velvora::platform {

namespace {

// Canvases lent outside painting: a core device context per control until the next release.
struct TLentCanvas {
  const TControl* control;
  HWND hwnd;
  HDC dc;
  TWatch alive;  // a freed control's address may come back for another one
};
std::vector<TLentCanvas> gLent;

TCanvas* LendCanvas(const TControl* control, TWatch alive, HWND hwnd,
                    TPoint offset, TSize size, bool clipToSize) {
  // An entry is reused only while its watch says the control is alive, so a new control at a freed
  // address never gets another control's offset and clip.
  for (const TLentCanvas& l : gLent)
    if (l.control == control && l.hwnd == hwnd && l.alive) return l.dc;
  HDC dc = GetDC(hwnd);
  if (!dc) return nullptr;
  // Moves the origin to the control's top-left inside the window and optionally clips to its size.
  dc->SetViewportOrg(offset);
  if (clipToSize) dc->IntersectClipRect(0, 0, size.cx, size.cy);
  gLent.push_back({control, hwnd, dc, std::move(alive)});
  return dc;
}

// A canvas that draws nowhere, for a control without a window to draw on.
TCanvas& NullCanvas() {
  // Static, so every control without a window shares this one canvas.
  static TBitmap bitmap(1, 1, TPixelFormat::pf32bit);
  static TCanvas canvas(bitmap);
  return canvas;
}

}  // namespace

void FreeDeviceContexts() {
  std::vector<TLentCanvas> lent;
  // gLent is emptied before any ReleaseDC runs, so a canvas lent during the releases starts a
  // fresh list.
  lent.swap(gLent);
  for (const TLentCanvas& l : lent) ReleaseDC(l.hwnd, l.dc);
}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}

TCanvas& TGraphicControl::Canvas() {
  if (FCanvas) return *FCanvas;
  // A windowless control draws on its parent's window at FLeft, FTop, clipped to FWidth×FHeight.
  if (FParent && FParent->HandleAllocated()) {
    if (TCanvas* c = LendCanvas(this, FLife.Watch(), FParent->WindowHandle(), {FLeft, FTop},
                                {FWidth, FHeight}, true))
      return *c;
  }
  return NullCanvas();
}

void TGraphicControl::WndProc(TMessage& m) {
  if (m.Msg == WM_PAINT && m.WParam) {
    TCanvas* saved = FCanvas;
    // A WM_PAINT with a non-zero WParam carries the canvas to paint on; a zero one goes to the
    // base handler.
    FCanvas = reinterpret_cast<TCanvas*>(m.WParam);
    auto alive = FLife.LocalWatch();
    Paint();
    // Paint may free the control, so FCanvas is restored only while it is alive.
    if (alive) FCanvas = saved;
    return;
  }
  TControl::WndProc(m);
}

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

TCanvas& TCustomControl::Canvas() {
  if (FCanvas) return *FCanvas;
  if (HandleAllocated()) {
    // The control's own window needs no offset or clip.
    if (TCanvas* c = LendCanvas(this, FLife.Watch(), FHandle, {0, 0}, {}, false)) return *c;
  }
  return NullCanvas();
}

void TCustomControl::PaintWindow(TCanvas& canvas) {
  TCanvas* saved = FCanvas;
  FCanvas = &canvas;
  auto alive = FLife.LocalWatch();
  Paint();
  if (alive) FCanvas = saved;
}

}  // namespace velvora::platform
