/*
 * Runs the GPU work on one OpenGL ES 3 context on a surfaceless EGL display, opened lazily and
 * shared by every texture, program, uniform buffer and drawing function. Nearly every entry point
 * goes through Open(), which attempts the device once, keeps the failure text and throws EGpuError
 * on later calls if opening failed. The device record tracks the current target, viewport and
 * program, so objects can restore the framebuffer binding after their own work and destructors can
 * detach themselves. Textures are stored as RGBA8 and BGR formats are converted on upload and
 * read. Vertex programs are wrapped so their y can be turned over when drawing into a texture.
 */
#include "platform/gpu/GpuDevice.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace velvora::platform::gpu {
namespace {

struct TDevice {
  // Set before the first attempt, so a failed open is never retried.
  bool Tried = false;
  bool Open = false;
  std::string Failure;
  EGLDisplay Display = EGL_NO_DISPLAY;
  EGLContext Context = EGL_NO_CONTEXT;
  GLuint VertexArray = 0;
  GLuint VertexBuffer = 0;
  GLuint IndexBuffer = 0;
  // Lends a framebuffer to Read for textures that are not render targets.
  GLuint ReadFramebuffer = 0;
  const TGpuTexture* Target = nullptr;
  // 0 while no target is set; code that binds another framebuffer rebinds this one afterwards.
  GLuint TargetFramebuffer = 0;
  int TargetHeight = 0;
  TGpuViewport View;
  const TGpuProgram* Program = nullptr;
  // GL_MAX_TEXTURE_SIZE, the upper bound checked against both sides of every texture.
  int MaxSide = 0;
};

// The function-local static lives for the rest of the process and is the single device every
// object shares.
TDevice& Dev() {
  static TDevice device;
  return device;
}

// Formats an error code with at least four hex digits for failure messages, e.g. 12288 becomes
// "0x3000".
std::string Hex(unsigned v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", v);
  return buf;
}

// Each failing step records why and returns with Open still false; display and context are
// released on the failures that follow their creation.
void OpenDevice(TDevice& d) {
  d.Tried = true;
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    d.Failure = "EGL has no eglGetPlatformDisplayEXT";
    return;
  }
  // The surfaceless platform needs no window or pbuffer; the entry point is an extension, so it is
  // looked up at run time.
  d.Display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (d.Display == EGL_NO_DISPLAY || !eglInitialize(d.Display, &major, &minor)) {
    d.Failure = "EGL surfaceless display cannot start (error " + Hex(eglGetError()) + ")";
    d.Display = EGL_NO_DISPLAY;
    return;
  }
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    d.Failure = "EGL has no OpenGL ES";
    eglTerminate(d.Display);
    return;
  }
  const EGLint attrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  // A context made without a config can be made current with no surface, as the next call
  // requires.
  d.Context = eglCreateContext(d.Display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attrs);
  if (d.Context == EGL_NO_CONTEXT ||
      !eglMakeCurrent(d.Display, EGL_NO_SURFACE, EGL_NO_SURFACE, d.Context)) {
    d.Failure = "no OpenGL ES 3 context without a surface (error " + Hex(eglGetError()) + ")";
    if (d.Context != EGL_NO_CONTEXT) eglDestroyContext(d.Display, d.Context);
    eglTerminate(d.Display);
    return;
  }
  GLint side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  d.MaxSide = side;
  glGenVertexArrays(1, &d.VertexArray);
  glBindVertexArray(d.VertexArray);
  glGenBuffers(1, &d.VertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, d.VertexBuffer);
  // Both buffers are allocated once at their fixed maximum size; DrawIndexed later refills them.
  glBufferData(GL_ARRAY_BUFFER, kVertexBufferBytes, nullptr, GL_DYNAMIC_DRAW);
  glGenBuffers(1, &d.IndexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.IndexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, kIndexBufferBytes, nullptr, GL_DYNAMIC_DRAW);
  glGenFramebuffers(1, &d.ReadFramebuffer);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DITHER);
  // Alignment 1 lets rows of any width be transferred without padding between them.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL errors accumulate until read, so this one check covers every call above.
  if (glGetError() != GL_NO_ERROR) {
    d.Failure = "OpenGL ES device objects cannot be created";
    return;
  }
  d.Open = true;
}

// Throws on every call after a failed attempt, with the recorded reason in the message.
TDevice& Open() {
  TDevice& d = Dev();
  if (!d.Tried) OpenDevice(d);
  if (!d.Open) throw EGpuError("No graphics device: " + d.Failure);
  return d;
}

// Drains pending errors so that a later single glGetError reflects only the calls made after it.
void ClearErrors() {
  while (glGetError() != GL_NO_ERROR) {
  }
}

// Swaps bytes 0 and 2 of each 4-byte pixel (RGBA <-> BGRA).
void SwapRB(uint8_t* row, int pixels) {
  for (int i = 0; i < pixels; ++i) std::swap(row[4 * i], row[4 * i + 2]);
}

// On failure the shader is deleted and the thrown text is the caller's prefix followed by up to
// 2047 bytes of log.
GLuint CompileStage(GLenum stage, const std::string& source, const std::string& error) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
    glDeleteShader(shader);
    throw EGpuError(error + ": " + log);
  }
  return shader;
}

}  // namespace

// Attempts the open at most once and never throws.
bool DeviceAvailable() {
  TDevice& d = Dev();
  if (!d.Tried) OpenDevice(d);
  return d.Open;
}

// Calls DeviceAvailable first so the reason is filled in even when nothing has tried the device
// yet.
const std::string& FailureReason() {
  DeviceAvailable();
  return Dev().Failure;
}

std::string RendererName() {
  Open();
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString may return null; an empty name is returned then.
  return name ? name : "";
}

int MaxTextureSide() { return Open().MaxSide; }

// --- textures -------------------------------------------------------------------------------

TGpuTexture::TGpuTexture(int width, int height, TGpuFormat format, TGpuSampler sampler,
                         bool renderTarget, bool depthStencil)
    : FWidth(width), FHeight(height), FFormat(format) {
  TDevice& d = Open();
  // Both sides must lie between 1 and MaxSide; with MaxSide 4096, a 4097x1 texture is refused.
  if (width < 1 || height < 1 || width > d.MaxSide || height > d.MaxSide)
    throw EGpuError("Can't create texture");
  ClearErrors();
  glGenTextures(1, &FTexture);
  glBindTexture(GL_TEXTURE_2D, FTexture);
  // Single-level storage, always RGBA8 whatever the requested format.
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
  // Stored as R, G, B, A; BGR orders are swapped on the way in and out, BGRX reads alpha as one.
  if (format == TGpuFormat::BGRX8) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  const GLint filter = sampler.Linear ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  // Addressing modes other than Wrap and Border clamp to the edge.
  GLint wrap = GL_CLAMP_TO_EDGE;
  if (sampler.Address == TGpuAddress::Wrap) wrap = GL_REPEAT;
  // OpenGL ES 3.2 border addressing; the default border colour is transparent black.
  if (sampler.Address == TGpuAddress::Border) wrap = 0x812D /* GL_CLAMP_TO_BORDER */;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &FTexture);
    throw EGpuError("Can't create texture");
  }
  // Plain textures stop here; render targets also get a framebuffer with the texture as colour
  // attachment.
  if (!renderTarget) return;
  glGenFramebuffers(1, &FFramebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, FFramebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, FTexture, 0);
  if (depthStencil) {
    glGenRenderbuffers(1, &FDepthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, FDepthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              FDepthStencil);
  }
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Creating the framebuffer rebound GL_FRAMEBUFFER, so the current target's binding is restored
  // before anything can throw.
  glBindFramebuffer(GL_FRAMEBUFFER, d.TargetFramebuffer);
  if (!complete || glGetError() != GL_NO_ERROR) {
    if (FDepthStencil) glDeleteRenderbuffers(1, &FDepthStencil);
    glDeleteFramebuffers(1, &FFramebuffer);
    glDeleteTextures(1, &FTexture);
    throw EGpuError("Can't create render view");
  }
}

TGpuTexture::~TGpuTexture() {
  TDevice& d = Dev();
  // Nothing was ever created unless the device opened.
  if (!d.Open) return;
  // Resets the target first so the device keeps no pointer to a destroyed texture.
  if (d.Target == this) SetTarget(nullptr);
  if (FDepthStencil) glDeleteRenderbuffers(1, &FDepthStencil);
  if (FFramebuffer) glDeleteFramebuffers(1, &FFramebuffer);
  glDeleteTextures(1, &FTexture);
}

// bits holds FHeight rows pitch bytes apart at 4 bytes per pixel. Tightly packed RGBA8 goes up
// directly; anything else is copied row by row into a packed buffer, swapping R and B for BGR
// formats. For example, width 10 with pitch 48 takes the copy path.
void TGpuTexture::Upload(const uint8_t* bits, int pitch) {
  Open();
  glBindTexture(GL_TEXTURE_2D, FTexture);
  if (FFormat == TGpuFormat::RGBA8 && pitch == FWidth * 4) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FWidth, FHeight, GL_RGBA, GL_UNSIGNED_BYTE, bits);
  } else {
    std::vector<uint8_t> rows(size_t(FWidth) * FHeight * 4);
    for (int y = 0; y < FHeight; ++y) {
      uint8_t* row = rows.data() + size_t(y) * FWidth * 4;
      std::memcpy(row, bits + size_t(y) * pitch, size_t(FWidth) * 4);
      if (FFormat != TGpuFormat::RGBA8) SwapRB(row, FWidth);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FWidth, FHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

void TGpuTexture::Read(int x, int y, int w, int h, uint8_t* dest, int pitch, TGpuFormat as,
                       bool flip) const {
  TDevice& d = Open();
  // Clips the request to the texture; each clipped pixel lands at its own place in the w by h
  // destination. With x = -2, w = 10 and width 6, columns 0 to 5 are read and written 8 bytes into
  // each destination row.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, FWidth), y1 = std::min(y + h, FHeight);
  if (x1 <= x0 || y1 <= y0) return;
  const int cw = x1 - x0, ch = y1 - y0;
  GLuint fb = FFramebuffer;
  // Textures without their own framebuffer borrow the shared one with this texture attached.
  if (!fb) {
    fb = d.ReadFramebuffer;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, FTexture, 0);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fb);
  std::vector<uint8_t> rows(size_t(cw) * ch * 4);
  glReadPixels(x0, y0, cw, ch, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // Restores the read binding to the current target's framebuffer.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.TargetFramebuffer);
  for (int r = 0; r < ch; ++r) {
    uint8_t* row = rows.data() + size_t(r) * cw * 4;
    if (as != TGpuFormat::RGBA8) SwapRB(row, cw);
    // Alpha becomes 255 whenever either the stored or the requested format is BGRX.
    if (as == TGpuFormat::BGRX8 || FFormat == TGpuFormat::BGRX8)
      for (int i = 0; i < cw; ++i) row[4 * i + 3] = 255;
    // Destination rows are relative to the requested rectangle.
    const int outRow = flip ? (h - 1 - (y0 - y + r)) : (y0 - y + r);
    std::memcpy(dest + size_t(outRow) * pitch + size_t(x0 - x) * 4, row, size_t(cw) * 4);
  }
}

// Leaves unit 0 active again, so the GL_TEXTURE_2D bindings that creation and Upload make stay off
// the slots bound here.
void TGpuTexture::Bind(int slot) const {
  Open();
  glActiveTexture(GL_TEXTURE0 + slot);
  glBindTexture(GL_TEXTURE_2D, FTexture);
  glActiveTexture(GL_TEXTURE0);
}

void TGpuTexture::Unbind(int slot) {
  Open();
  glActiveTexture(GL_TEXTURE0 + slot);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
}

// --- programs -------------------------------------------------------------------------------

namespace {
// The device's clip-space convention (y = +1 is row 0) on GL's framebuffers, whose row 0 is at
// y = -1: the vertex program's own main runs first, then its y is turned over.
std::string WrapVertexSource(const std::string& source) {
  std::string out;
  size_t body = 0;
  // A source starting with its own #version line keeps it as the first line; otherwise ES 3.00 is
  // declared.
  if (source.rfind("#version", 0) == 0) {
    body = source.find('\n') + 1;
    out = source.substr(0, body);
  } else {
    out = "#version 300 es\n";
  }
  // The macro renames the program's main so the wrapper's main can call it and then scale
  // gl_Position.y.
  out += "#define main vv_program_main\n";
  out += source.substr(body);
  out += "\n#undef main\nuniform float vv_FlipY;\nvoid main() {\n  vv_program_main();\n"
         "  gl_Position.y *= vv_FlipY;\n}\n";
  return out;
}
}  // namespace

TGpuProgram::TGpuProgram(const std::string& vertexSource, const std::string& pixelSource,
                         const std::vector<std::string>& samplers, const std::string& vertexError,
                         const std::string& pixelError, const std::string& linkError) {
  Open();
  GLuint vs = CompileStage(GL_VERTEX_SHADER, WrapVertexSource(vertexSource), vertexError);
  GLuint ps = 0;
  try {
    ps = CompileStage(GL_FRAGMENT_SHADER, pixelSource, pixelError);
  } catch (...) {
    glDeleteShader(vs);
    throw;
  }
  FProgram = glCreateProgram();
  glAttachShader(FProgram, vs);
  glAttachShader(FProgram, ps);
  // Attributes 0 and 1 match the two float pairs DrawIndexed points at offsets 0 and 8 of each
  // vertex.
  glBindAttribLocation(FProgram, 0, "POSITION");
  glBindAttribLocation(FProgram, 1, "TEXCOORD");
  glLinkProgram(FProgram);
  // The linked program no longer needs its shader objects.
  glDeleteShader(vs);
  glDeleteShader(ps);
  GLint ok = 0;
  glGetProgramiv(FProgram, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(FProgram, sizeof log - 1, nullptr, log);
    glDeleteProgram(FProgram);
    throw EGpuError(linkError + ": " + log);
  }
  // VertexParams goes to binding 0 and PixelParams to 1; these are the numbers callers pass to
  // UploadAndBind.
  GLuint block = glGetUniformBlockIndex(FProgram, "VertexParams");
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(FProgram, block, 0);
  block = glGetUniformBlockIndex(FProgram, "PixelParams");
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(FProgram, block, 1);
  FFlipLocation = glGetUniformLocation(FProgram, "vv_FlipY");
  // Uniforms are set on the program in use; the device's current program is restored afterwards.
  glUseProgram(FProgram);
  // Sampler i reads texture unit i, the slot given to TGpuTexture::Bind.
  for (size_t i = 0; i < samplers.size(); ++i) {
    GLint loc = glGetUniformLocation(FProgram, samplers[i].c_str());
    if (loc >= 0) glUniform1i(loc, GLint(i));
  }
  glUseProgram(Dev().Program ? Dev().Program->FProgram : 0);
}

TGpuProgram::~TGpuProgram() {
  TDevice& d = Dev();
  if (!d.Open) return;
  if (d.Program == this) UseNone();
  glDeleteProgram(FProgram);
}

void TGpuProgram::Use() const {
  // Recorded so DrawIndexed knows whether a program is in use and the destructor can clear it.
  Open().Program = this;
  glUseProgram(FProgram);
}

void TGpuProgram::UseNone() {
  Open().Program = nullptr;
  glUseProgram(0);
}

// The size is fixed here; every upload sends exactly FSize bytes from the caller's data.
TGpuUniformBuffer::TGpuUniformBuffer(int size) : FSize(size) {
  Open();
  ClearErrors();
  glGenBuffers(1, &FBuffer);
  glBindBuffer(GL_UNIFORM_BUFFER, FBuffer);
  glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteBuffers(1, &FBuffer);
    throw EGpuError("Can't create shader buffer");
  }
}

TGpuUniformBuffer::~TGpuUniformBuffer() {
  if (Dev().Open) glDeleteBuffers(1, &FBuffer);
}

void TGpuUniformBuffer::UploadAndBind(const void* data, int binding) {
  Open();
  glBindBuffer(GL_UNIFORM_BUFFER, FBuffer);
  glBufferData(GL_UNIFORM_BUFFER, FSize, data, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  // The whole buffer is attached to the binding point a program's block was assigned.
  glBindBufferBase(GL_UNIFORM_BUFFER, binding, FBuffer);
}

// --- state and drawing ----------------------------------------------------------------------

void SetTarget(const TGpuTexture* target) {
  TDevice& d = Open();
  d.Target = target;
  // A null target selects framebuffer 0.
  d.TargetFramebuffer = target ? target->FFramebuffer : 0;
  d.TargetHeight = target ? target->Height() : 0;
  glBindFramebuffer(GL_FRAMEBUFFER, d.TargetFramebuffer);
}

const TGpuTexture* CurrentTarget() { return Open().Target; }

void SetViewport(const TGpuViewport& viewport) {
  TDevice& d = Open();
  d.View = viewport;
  // Rows count from the top here and in our clip-space convention alike; GL's framebuffer rows
  // from the bottom, which the vertex flip already accounts for: y stays as given.
  glViewport(viewport.X, viewport.Y, viewport.Width, viewport.Height);
}

TGpuViewport Viewport() { return Open().View; }

void SetBlend(bool enabled) {
  Open();
  if (enabled) {
    glEnable(GL_BLEND);
    // Premultiplied alpha for colour and alpha alike: a source alpha of 0.25 keeps 75 percent of
    // the destination.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBlendEquation(GL_FUNC_ADD);
  } else {
    glDisable(GL_BLEND);
  }
}

void SetDepthTest(bool enabled) {
  Open();
  if (enabled) {
    glEnable(GL_DEPTH_TEST);
    // Fragments pass when their depth is at least the stored one; depth is never written while
    // drawing.
    glDepthFunc(GL_GEQUAL);
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
}

void Clear(float r, float g, float b, float a, float depth, int stencil) {
  TDevice& d = Open();
  GLbitfield mask = GL_COLOR_BUFFER_BIT;
  // Depth and stencil are cleared only on a target that has them; depth writes are on just for the
  // clear, as SetDepthTest leaves them off.
  if (d.Target && d.Target->HasDepthStencil()) {
    glDepthMask(GL_TRUE);
    glClearDepthf(depth);
    glClearStencil(stencil);
    mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  }
  glClearColor(r, g, b, a);
  glClear(mask);
  glDepthMask(GL_FALSE);
}

void DrawIndexed(const void* vertices, int vertexBytes, int stride, const uint16_t* indices,
                 int indexCount) {
  TDevice& d = Open();
  // A stride under 16 could not hold the two float pairs. Every index must name a whole vertex:
  // 100 bytes at stride 16 make 6 vertices, so index 6 throws.
  if (vertexBytes < 0 || vertexBytes > kVertexBufferBytes || indexCount < 0 ||
      indexCount * 2 > kIndexBufferBytes || stride < 16)
    throw EGpuError("Can't upload device buffers");
  const int vertexCount = vertexBytes / stride;
  for (int i = 0; i < indexCount; ++i)
    if (indices[i] >= vertexCount) throw EGpuError("Can't upload device buffers");
  // The checks above run even when nothing is then drawn.
  if (!d.Program || indexCount == 0) return;
  glBindVertexArray(d.VertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, d.VertexBuffer);
  // Reallocating at full size before the partial upload drops the previous draw's contents.
  glBufferData(GL_ARRAY_BUFFER, kVertexBufferBytes, nullptr, GL_DYNAMIC_DRAW);  // discard
  glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, vertices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.IndexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, kIndexBufferBytes, nullptr, GL_DYNAMIC_DRAW);
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexCount * 2, indices);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8));
  // Texture targets store row 0 at GL's y = -1: turn the program's y over.
  if (d.Program->FFlipLocation >= 0) glUniform1f(d.Program->FFlipLocation, d.Target ? -1.0f : 1.0f);
  glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
}

void Finish() {
  Open();
  // Blocks until all submitted GL commands have completed.
  glFinish();
}

}  // namespace velvora::platform::gpu
