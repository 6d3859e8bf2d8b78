#pragma once
// The one graphics device of the process: an OpenGL ES 3 context on EGL's surfaceless platform
// (Mesa; on a machine without a graphics processor its software rasteriser serves it).
//
// The interface is narrow and free of EGL/GL types: textures that can be sampled, uploaded,
// rendered into and read back; programs compiled from GLSL ES 3.00 source with two uniform
// blocks; uniform buffers; one pair of dynamic vertex/index buffers for indexed triangle lists;
// blend, depth and viewport state.
//
// Conventions (those of the imaging kit above it):
// - Clip space has y pointing up at the top row of the target: a vertex program that outputs
//   y = +1 draws pixel row 0, and row 0 is the first row of every upload and read-back. The device
//   compiles each vertex program with a final y-flip so that this holds on GL's render targets.
// - Texture coordinate (0, 0) is the top-left corner of row 0.
// - Vertex attributes: location 0 is a vec2 position at byte 0, location 1 a vec2 texture
//   coordinate at byte 8 of each vertex.
// - A vertex program reads its parameters from the uniform block "VertexParams" (binding 0),
//   a pixel program from "PixelParams" (binding 1); both are arrays of vec4 registers (std140).
// - Every call must come from the thread that opened the device (the kit's UI thread).
//
// Errors raise EGpuError with the caller-facing text given to the failing call.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Exception.h"

namespace velvora::platform::gpu {

class EGpuError : public Exception {
 public:
  using Exception::Exception;
};

// Byte order of pixels in memory for Upload and Read. BGRX reads alpha as 1 whatever is stored.
enum class TGpuFormat { RGBA8, BGRX8, BGRA8 };
enum class TGpuAddress { Clamp, Wrap, Border };  // Border: transparent black outside

struct TGpuSampler {
  bool Linear = true;
  TGpuAddress Address = TGpuAddress::Clamp;
};

// Opens the device on first use. False when EGL or an OpenGL ES 3 context cannot be had; then
// FailureReason says why, and nothing else of this header may be used.
bool DeviceAvailable();
const std::string& FailureReason();
std::string RendererName();  // GL_RENDERER of the open device, e.g. "llvmpipe (...)"

class TGpuTexture {
 public:
  // A width x height texture (both 1..MaxTextureSide()). A render target gets a framebuffer, and
  // with depthStencil a 24-bit depth / 8-bit stencil buffer beside it.
  TGpuTexture(int width, int height, TGpuFormat format, TGpuSampler sampler, bool renderTarget,
              bool depthStencil);
  ~TGpuTexture();
  TGpuTexture(const TGpuTexture&) = delete;
  TGpuTexture& operator=(const TGpuTexture&) = delete;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool RenderTarget() const { return FFramebuffer != 0; }
  bool HasDepthStencil() const { return FDepthStencil != 0; }

  // Replaces every pixel from rows of the texture's format, rows pitch bytes apart.
  void Upload(const uint8_t* bits, int pitch);
  // Copies the rectangle (x, y, w, h) into rows of the given format, pitch bytes apart; with flip,
  // row y of the texture goes to row (h - 1 - (y - top)) of the destination. The rectangle is
  // clipped to the texture.
  void Read(int x, int y, int w, int h, uint8_t* dest, int pitch, TGpuFormat as, bool flip) const;
  void Bind(int slot) const;
  static void Unbind(int slot);

 private:
  friend void SetTarget(const TGpuTexture*);
  int FWidth;
  int FHeight;
  TGpuFormat FFormat;
  uint32_t FTexture = 0;
  uint32_t FFramebuffer = 0;
  uint32_t FDepthStencil = 0;
};

class TGpuProgram {
 public:
  // Compiles and links; sampler uniforms named in samplers[i] read texture slot i. Raises
  // EGpuError(vertexError) / (pixelError) / (linkError) with the compiler's log appended.
  TGpuProgram(const std::string& vertexSource, const std::string& pixelSource,
              const std::vector<std::string>& samplers, const std::string& vertexError,
              const std::string& pixelError, const std::string& linkError);
  ~TGpuProgram();
  TGpuProgram(const TGpuProgram&) = delete;
  TGpuProgram& operator=(const TGpuProgram&) = delete;

  void Use() const;
  static void UseNone();

 private:
  friend void DrawIndexed(const void*, int, int, const uint16_t*, int);
  uint32_t FProgram = 0;
  int FFlipLocation = -1;
};

class TGpuUniformBuffer {
 public:
  explicit TGpuUniformBuffer(int size);  // size a multiple of 16
  ~TGpuUniformBuffer();
  TGpuUniformBuffer(const TGpuUniformBuffer&) = delete;
  TGpuUniformBuffer& operator=(const TGpuUniformBuffer&) = delete;
  int Size() const { return FSize; }
  // Re-uploads the whole buffer (orphaning the old storage) and binds it to binding point.
  void UploadAndBind(const void* data, int binding);

 private:
  uint32_t FBuffer = 0;
  int FSize;
};

int MaxTextureSide();
// Render into the texture (its framebuffer), or into nothing (nullptr).
void SetTarget(const TGpuTexture* target);
const TGpuTexture* CurrentTarget();
struct TGpuViewport {
  int X = 0, Y = 0, Width = 0, Height = 0;
};
void SetViewport(const TGpuViewport& viewport);  // y counts from the top row
TGpuViewport Viewport();
// Premultiplied source-over (ONE, ONE_MINUS_SRC_ALPHA on colour and alpha) or no blending.
void SetBlend(bool enabled);
// Depth test greater-or-equal without depth writes, or no depth test.
void SetDepthTest(bool enabled);
// Clears the current target's depth-stencil (when it has one), then its colour.
void Clear(float r, float g, float b, float a, float depth, int stencil);

// Sizes of the shared dynamic buffers.
inline constexpr int kVertexBufferBytes = 128000;
inline constexpr int kIndexBufferBytes = 12000;
// Copies the vertices and 16-bit indices into the shared dynamic buffers (discarding their old
// contents) and draws indexCount indices as a triangle list with the current program. Raises
// EGpuError("Can't upload device buffers") when the data does not fit or an index points past
// the vertices.
void DrawIndexed(const void* vertices, int vertexBytes, int stride, const uint16_t* indices,
                 int indexCount);
// Waits until every command sent so far has been carried out (for measuring).
void Finish();

}  // namespace velvora::platform::gpu
