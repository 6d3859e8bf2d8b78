// How the imaging kit's pictures reach an X11 window, on a real X server: the kit's path
// (draw into the window's render target, read it back on Present, and present the window core's
// back buffer through the x11 backend) against EGL drawing straight into the X window (a window
// surface and eglSwapBuffers), both putting the same 1024 x 768 picture on a full-window quad.
// Each iteration waits until the server has drawn. Skipped without a display.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "RatioReporter.h"
#include "imaging/LMImage.h"
#include "imaging/LMRender.h"
#include "platform/backends/x11/X11Backend.h"

#include <EGL/egl.h>  // last: Xlib's macros clash with names above
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <X11/Xlib.h>

using namespace velvora;
using namespace velvora::imaging;

namespace {

// Size of the picture, the kit's render target, the back-buffer bitmap and both windows, so the
// full-window quad draws the picture at one texel per pixel.
constexpr int kW = 1024, kH = 768;

// Opaque test pattern in B, G, R, A byte order. The same bytes feed the kit's image and the
// reference's texture.
std::vector<uint8_t> Picture() {
  std::vector<uint8_t> bgra(size_t(kW) * kH * 4);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &bgra[(size_t(y) * kW + x) * 4];
      p[0] = uint8_t(x & 0xFF), p[1] = uint8_t(y & 0xFF), p[2] = uint8_t((x ^ y) & 0xFF), p[3] = 255;
    }
  return bgra;
}

// Holds both paths' resources. It is owned by main's local scene and reached by the benchmarks
// through gScene, since a benchmark function receives only its state.
struct TScene {
  std::unique_ptr<platform::TX11Backend> backend;
  platform::TNativeId window = 0;
  // The kit's read-back lands here in OnPresent, and the x11 backend then presents it to window.
  platform::TBitmap frame{kW, kH, platform::TPixelFormat::pf32bit};
  std::unique_ptr<TDXRenderWindow> target;
  std::unique_ptr<TLMImage> image;
  // The reference: its own connection, window, EGL display, context and surface.
  Display* dpy = nullptr;
  Window xid = 0;
  EGLDisplay egl = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface surface = EGL_NO_SURFACE;
  GLuint program = 0, texture = 0, buffer = 0, vao = 0;
};
// Set in main once both paths are ready, just before the benchmarks run, and never cleared.
TScene* gScene = nullptr;

void BM_KitReadBackPresent(benchmark::State& state) {
  TScene& s = *gScene;
  const platform::TRegion all(platform::TRect{0, 0, kW, kH});
  // Installed on each run. It captures s by reference, which stays valid because the scene
  // outlives every run.
  s.target->OnPresent = [&](const uint8_t* bgra, int w, int h) {
    // Opaque B, G, R, A bytes are the back buffer's 0xAARRGGBB words.
    for (int y = 0; y < h; ++y) std::memcpy(s.frame.ScanLine(y), bgra + size_t(y) * w * 4, size_t(w) * 4);
  };
  for (auto _ : state) {
    // A fresh drawing context is made each iteration. Clear, DrawImage and the rest happen between
    // BeginDraw and EndDraw.
    TLMRenderContext context(s.target->Render());
    context.BeginDraw();
    s.target->Render().Clear();
    context.DrawImage(*s.image, TLMRect(0, 0, kW, kH));
    context.EndDraw();
    s.target->Present();
    // Hands the whole frame to the backend as one region covering the window.
    s.backend->Present(s.window, s.frame, all);
    // Waits for the server, so the iteration includes the server's drawing, matching XSync on the
    // reference side.
    s.backend->Sync();
  }
}

void BM_EglWindowSurface(benchmark::State& state) {
  TScene& s = *gScene;
  // The kit's context is current on this thread; the reference borrows the thread and gives it back.
  const EGLDisplay kitDisplay = eglGetCurrentDisplay();
  const EGLContext kitContext = eglGetCurrentContext();
  eglMakeCurrent(s.egl, s.surface, s.surface, s.context);
  // Viewport, program, vertex array and texture are set once; nothing else touches this context
  // during the loop.
  glViewport(0, 0, kW, kH);
  glUseProgram(s.program);
  glBindVertexArray(s.vao);
  glBindTexture(GL_TEXTURE_2D, s.texture);
  for (auto _ : state) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Swaps, then calls XSync, so each iteration ends after the server has handled the swap.
    eglSwapBuffers(s.egl, s.surface);
    XSync(s.dpy, False);
  }
  // Restores the kit's context with no surfaces, as OpenReference does, so the kit's next run
  // finds its own context current.
  eglMakeCurrent(kitDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, kitContext);
}

BENCHMARK(BM_KitReadBackPresent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EglWindowSurface)->Unit(benchmark::kMillisecond);

// Opens the reference's own X connection and window, apart from the backend's, and builds its EGL
// objects and GL state. Returns false at the first failing step, which main reports as a skip.
bool OpenReference(TScene& s, const std::vector<uint8_t>& bgra) {
  s.dpy = XOpenDisplay(nullptr);
  if (!s.dpy) return false;
  s.xid = XCreateSimpleWindow(s.dpy, DefaultRootWindow(s.dpy), 0, 0, kW, kH, 0, 0, 0);
  XMapWindow(s.dpy, s.xid);
  XSync(s.dpy, False);
  // eglGetPlatformDisplayEXT is an extension, so it is reached through eglGetProcAddress rather
  // than linked.
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  s.egl = getPlatformDisplay(EGL_PLATFORM_X11_KHR, s.dpy, nullptr);
  if (s.egl == EGL_NO_DISPLAY || !eglInitialize(s.egl, nullptr, nullptr)) return false;
  const EGLint configAttrs[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
  EGLConfig config;
  EGLint count = 0;
  if (!eglChooseConfig(s.egl, configAttrs, &config, 1, &count) || count == 0) return false;
  const EGLint contextAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
  s.context = eglCreateContext(s.egl, config, EGL_NO_CONTEXT, contextAttrs);
  s.surface = eglCreateWindowSurface(s.egl, config, s.xid, nullptr);
  if (s.context == EGL_NO_CONTEXT || s.surface == EGL_NO_SURFACE) return false;
  // Borrows the thread as the benchmark does, because the GL calls below need the reference
  // context current.
  const EGLDisplay kitDisplay = eglGetCurrentDisplay();
  const EGLContext kitContext = eglGetCurrentContext();
  eglMakeCurrent(s.egl, s.surface, s.surface, s.context);
  // Maps clip-space p to texture uv: x from -1 to 1 gives u from 0 to 1, and y = 1 gives v = 0, so
  // the picture's first row lands at the top.
  const char* vs = "#version 300 es\nin vec2 p; out vec2 uv;\n"
                   "void main() { gl_Position = vec4(p, 0.0, 1.0); uv = vec2(p.x + 1.0, 1.0 - p.y) / 2.0; }\n";
  const char* ps = "#version 300 es\nprecision highp float; in vec2 uv; out vec4 o; uniform sampler2D t;\n"
                   "void main() { o = texture(t, uv); }\n";
  auto stage = [](GLenum type, const char* text) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
  };
  s.program = glCreateProgram();
  glAttachShader(s.program, stage(GL_VERTEX_SHADER, vs));
  glAttachShader(s.program, stage(GL_FRAGMENT_SHADER, ps));
  // Set before linking, so p sits at location 0, the one glVertexAttribPointer fills.
  glBindAttribLocation(s.program, 0, "p");
  glLinkProgram(s.program);
  glGenTextures(1, &s.texture);
  glBindTexture(GL_TEXTURE_2D, s.texture);
  // Immutable storage with one level. Linear min filtering then keeps the texture complete, since
  // the default min filter samples mipmaps.
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kW, kH);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, bgra.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Corners in strip order (bottom-left, bottom-right, top-left, top-right), drawn as two
  // triangles by a four-vertex strip.
  const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glGenVertexArrays(1, &s.vao);
  glBindVertexArray(s.vao);
  glGenBuffers(1, &s.buffer);
  glBindBuffer(GL_ARRAY_BUFFER, s.buffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // Two floats per vertex, so an 8-byte stride.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  eglMakeCurrent(kitDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, kitContext);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TScene scene;
  // Without the kit's EGL device there is nothing to compare, so the program skips and exits 0.
  if (!TDXRenderContext::SharedDevice()) {
    std::printf("bench_gpu_window: no EGL device, skipped\n");
    return 0;
  }
  scene.backend = platform::TX11Backend::Open();
  const std::vector<uint8_t> bgra = Picture();
  if (!scene.backend || !OpenReference(scene, bgra)) {
    std::printf("bench_gpu_window: no X display with EGL, skipped\n");
    return 0;
  }
  platform::TNativeWindowParams params;
  params.bounds = {0, 0, kW, kH};
  params.title = "bench";
  scene.window = scene.backend->CreateNativeWindow(params);
  scene.backend->SetVisible(scene.window, true);
  platform::TNativeEvent event;
  // Waits up to 200 times 10 ms, about two seconds, for the window to be mapped before drawing
  // into it.
  for (int i = 0; i < 200 && !scene.backend->IsMapped(scene.window); ++i)
    scene.backend->Wait(event, 10, platform::TWaitKind::Idle);
  scene.target = std::make_unique<TDXRenderWindow>(kW, kH);
  scene.image = TLMImage::CreateWithBits(bgra.data(), TLMPixelFormat::pfBGRA, kW, kH);
  std::printf("backend presents through %s\n", scene.backend->UsesSharedMemory() ? "MIT-SHM" : "XPutImage");
  gScene = &scene;
  const int rc = bench::RunWithRatios(argc, argv, {{"BM_KitReadBackPresent", "BM_EglWindowSurface"}});
  // Releases the target and image before the backend, and before the scene's own members are
  // destroyed.
  scene.target.reset();
  scene.image.reset();
  scene.backend.reset();
  return rc;
}
