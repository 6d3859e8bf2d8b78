// Presenting a window's back buffer on a real X server: a full 1920x1080 frame and a 200x50
// damaged area, against a bare XPutImage of the same pixels (already in the server's format) to
// the same window. Each iteration waits until the server has drawn. Skipped without a display.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "RatioReporter.h"
#include "platform/backends/x11/X11Backend.h"

#include <X11/Xlib.h>  // last: its macros clash with names above
#include <X11/Xutil.h>

using namespace velvora;
using platform::TBitmap;
using platform::TRect;
using platform::TRegion;

namespace {

// One full-HD frame at 32 bits per pixel.
constexpr int kW = 1920, kH = 1080;
// Spans (600,500) to (800,550), 200x50 pixels; both the backend's region and the XPutImage offsets
// use it.
constexpr TRect kDamage{600, 500, 800, 550};

// State shared by both sides: the backend, its window and the frame to present, plus a second Xlib
// connection with a GC and an XImage that target the same window for the bare reference.
struct Scene {
  std::unique_ptr<platform::TX11Backend> backend;
  platform::TNativeId window = 0;
  TBitmap frame{kW, kH, platform::TPixelFormat::pf32bit};
  Display* dpy = nullptr;  // the reference's own connection
  Window xid = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
};
// Set by main just before the benchmarks run.
Scene* gScene = nullptr;

void BM_PresentFull(benchmark::State& state) {
  const TRegion all(TRect{0, 0, kW, kH});
  for (auto _ : state) {
    gScene->backend->Present(gScene->window, gScene->frame, all);
    gScene->backend->Sync();
  }
}

void BM_XPutImageFull(benchmark::State& state) {
  for (auto _ : state) {
    XPutImage(gScene->dpy, gScene->xid, gScene->gc, gScene->image, 0, 0, 0, 0, kW, kH);
    // With False, XSync waits for the server without discarding queued events.
    XSync(gScene->dpy, False);
  }
}

void BM_PresentDamage(benchmark::State& state) {
  const TRegion damage(kDamage);
  for (auto _ : state) {
    gScene->backend->Present(gScene->window, gScene->frame, damage);
    gScene->backend->Sync();
  }
}

void BM_XPutImageDamage(benchmark::State& state) {
  for (auto _ : state) {
    // Source and destination offsets are both the damage corner, so the same pixels land where the
    // backend's damaged present puts them.
    XPutImage(gScene->dpy, gScene->xid, gScene->gc, gScene->image, kDamage.Left, kDamage.Top,
              kDamage.Left, kDamage.Top, kDamage.Width(), kDamage.Height());
    XSync(gScene->dpy, False);
  }
}

BENCHMARK(BM_PresentFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XPutImageFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentDamage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_XPutImageDamage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  Scene scene;
  scene.backend = platform::TX11Backend::Open();
  scene.dpy = XOpenDisplay(nullptr);
  if (!scene.backend || !scene.dpy) {
    std::printf("bench_x11_present: no X display, skipped\n");
    return 0;
  }
  platform::TNativeWindowParams params;
  params.bounds = {0, 0, kW, kH};
  params.title = "bench";
  scene.window = scene.backend->CreateNativeWindow(params);
  scene.backend->SetVisible(scene.window, true);
  platform::TNativeEvent event;
  // Gives up after 200 waits if the window is still not mapped.
  for (int i = 0; i < 200 && !scene.backend->IsMapped(scene.window); ++i)
    scene.backend->Wait(event, 10, platform::TWaitKind::Idle);
  if (!scene.backend->IsMapped(scene.window)) {
    std::printf("bench_x11_present: the window never showed, skipped\n");
    return 0;
  }
  // Fills the frame with opaque pixels: red from x, green from y and blue from x xor y, each
  // masked to a byte.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      scene.frame.ScanLine(y)[x] = 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);

  // The reference draws into the backend's own X window through its own connection.
  scene.xid = static_cast<Window>(scene.backend->XWindowOf(scene.window));
  XWindowAttributes a;
  // The window's visual and depth describe the XImage, so the copied pixels are sent as they are.
  XGetWindowAttributes(scene.dpy, scene.xid, &a);
  scene.gc = XCreateGC(scene.dpy, scene.xid, 0, nullptr);
  // A row-by-row copy of the frame. XCreateImage uses this buffer, and XDestroyImage frees it
  // later with the image.
  char* pixels = static_cast<char*>(std::malloc(size_t(kW) * kH * 4));
  for (int y = 0; y < kH; ++y) std::memcpy(pixels + size_t(y) * kW * 4, scene.frame.ScanLine(y), size_t(kW) * 4);
  // A pad of 32 and bytes_per_line 0 let Xlib compute the row length itself.
  scene.image = XCreateImage(scene.dpy, a.visual, static_cast<unsigned>(a.depth), ZPixmap, 0, pixels, kW, kH, 32, 0);
  std::printf("backend presents through %s\n", scene.backend->UsesSharedMemory() ? "MIT-SHM" : "XPutImage");
  gScene = &scene;

  const int rc = bench::RunWithRatios(argc, argv,
                                      {{"BM_PresentFull", "BM_XPutImageFull"},
                                       {"BM_PresentDamage", "BM_XPutImageDamage"}});
  // The image and GC belong to the reference connection, so they are freed before it closes. The
  // backend is released before the close too.
  XDestroyImage(scene.image);
  XFreeGC(scene.dpy, scene.gc);
  scene.backend.reset();
  XCloseDisplay(scene.dpy);
  return rc;
}
