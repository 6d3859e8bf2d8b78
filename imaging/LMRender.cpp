/*
 * Wraps the graphics device for the imaging kit: map and render textures, render helpers that
 * point drawing at a texture, shaders with 16-byte-aligned constant buffers, and a window whose
 * back buffer is read out on Present. Device calls are guarded by SharedDevice, so without a
 * device textures still check their sizes but hold no GPU object, drawing does nothing and reads
 * return zeros. All render helpers share one compose shader, built by the first helper and freed
 * when the last one goes. BeginRender and EndRender nest, and the outermost pair restores the
 * previous target and viewport.
 */
#include "imaging/LMRender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/gpu/GpuDevice.h"

namespace velvora::imaging {

namespace gpu = platform::gpu;

// Transform yields y growing downward in -1..1, so negating y turns pixel-style coordinates into
// the device's upward clip space.
const char* const kPlainVertexProgram = R"(#version 300 es
in vec2 POSITION;
in vec2 TEXCOORD;
out vec2 uv;
void main() {
  gl_Position = vec4(POSITION.x, -POSITION.y, 0.0, 1.0);
  uv = TEXCOORD;
}
)";

// A common prefix for pixel programs: highp precision, the uv input from the plain vertex program,
// the two input samplers and sat clamps to 0..1.
const char* const kPixelProgramHeader = R"(#version 300 es
precision highp float;
precision highp int;
in vec2 uv;
out vec4 result;
uniform sampler2D InputImage;
uniform sampler2D InputBackgroundImage;
float sat(float x) { return clamp(x, 0.0, 1.0); }
vec3 sat(vec3 x) { return clamp(x, 0.0, 1.0); }
)";

namespace {

// fract wraps the coordinates, so values past 1 repeat; the premultiplied sample is scaled by
// P[0].x, the float registered as Opacity at offset 0 of the 16-byte pixel buffer.
const char* const kComposePixelProgram = R"(#version 300 es
precision highp float;
in vec2 uv;
out vec4 result;
uniform sampler2D SkinTexture;
layout(std140) uniform PixelParams { vec4 P[1]; };
void main() { result = texture(SkinTexture, fract(uv)) * P[0].x; }
)";

// Objects shared by every render helper: they live while at least one helper exists.
struct TSharedObjects {
  // Number of live render helpers, counted whether or not a device exists.
  int Helpers = 0;
  std::unique_ptr<TDXShader> ComposeShader;
};

TSharedObjects& Shared() {
  static TSharedObjects shared;
  return shared;
}

gpu::TGpuFormat GpuFormat(TLMPixelFormat format) {
  // Both 3-byte and 4-byte BGR formats map to BGRX8, and any format not listed falls back to
  // RGBA8.
  switch (format) {
    case TLMPixelFormat::pfBGR:
    case TLMPixelFormat::pfBGRX: return gpu::TGpuFormat::BGRX8;
    case TLMPixelFormat::pfBGRA: return gpu::TGpuFormat::BGRA8;
    default: return gpu::TGpuFormat::RGBA8;
  }
}

gpu::TGpuSampler Sampler(TLMTextureAttrs attrs) {
  gpu::TGpuSampler s;
  s.Linear = (attrs & taAntialias) != 0;
  // Tiling takes precedence over border clamping; with neither flag the edges clamp.
  s.Address = (attrs & taTileRepeat)    ? gpu::TGpuAddress::Wrap
              : (attrs & taClampBorder) ? gpu::TGpuAddress::Border
                                        : gpu::TGpuAddress::Clamp;
  return s;
}

void CheckSize(TLMPixelFormat format, int width, int height) {
  // Rejects pfNone and any side outside 1..TextureSize; this runs before the device check, so bad
  // sizes throw even when there is no device.
  if (format == TLMPixelFormat::pfNone || width < 1 || height < 1 ||
      width > TDXRenderContext::TextureSize() || height > TDXRenderContext::TextureSize())
    throw EDXContextException("Can't create texture");
}

}  // namespace

// --- device ----------------------------------------------------------------------------------

bool TDXRenderContext::SharedDevice() {
  // The device is queried on each call, but its failure is reported on stderr only once per
  // process.
  static bool told = false;
  const bool ok = gpu::DeviceAvailable();
  if (!ok && !told) {
    told = true;
    std::fprintf(stderr, "imaging: no graphics device (%s); images are drawn nowhere\n",
                 gpu::FailureReason().c_str());
  }
  return ok;
}

const std::string& TDXRenderContext::DeviceFailure() { return gpu::FailureReason(); }

// --- render helper ---------------------------------------------------------------------------

TDXRenderHelper::TDXRenderHelper(gpu::TGpuTexture* renderView, int width, int height)
    : FRenderView(renderView), FWidth(width), FHeight(height) {
  TSharedObjects& shared = Shared();
  // Only the first helper builds the shader, and a failure undoes the count so the next helper
  // tries again. If the first helper is made without a device, the shader stays absent until the
  // count falls back to zero.
  if (shared.Helpers++ == 0 && TDXRenderContext::SharedDevice()) {
    try {
      shared.ComposeShader = std::make_unique<TDXShader>(kPlainVertexProgram, kComposePixelProgram,
                                                         std::vector<std::string>{"SkinTexture"});
      shared.ComposeShader->DefineBuffer(TLMProgramType::ptPixel, 16);
      shared.ComposeShader->DefineVariable(TLMProgramType::ptPixel, "Opacity", 4, 0);
    } catch (...) {
      --shared.Helpers;
      throw;
    }
  }
}

TDXRenderHelper::~TDXRenderHelper() {
  // A helper destroyed in the middle of a render ends it once, so the saved target and viewport
  // come back.
  if (FRenderCount > 0 && FRenderView && gpu::DeviceAvailable()) {
    FRenderCount = 1;
    EndRender();
  }
  TSharedObjects& shared = Shared();
  // The last helper frees the shared shader.
  if (--shared.Helpers == 0) shared.ComposeShader.reset();
}

void TDXRenderHelper::BeginRender() {
  if (FRenderCount++ > 0) return;
  if (!TDXRenderContext::SharedDevice() || !FRenderView) {
    // The count is undone so that a failed begin needs no EndRender.
    FRenderCount = 0;
    throw EDXContextException("Invalid calling conditions");
  }
  FSavedRenderTarget = gpu::CurrentTarget();
  // The previous target and viewport are saved for EndRender; the states below are reset on every
  // outermost begin.
  const gpu::TGpuViewport saved = gpu::Viewport();
  FSavedViewport[0] = saved.X;
  FSavedViewport[1] = saved.Y;
  FSavedViewport[2] = saved.Width;
  FSavedViewport[3] = saved.Height;
  gpu::SetTarget(FRenderView);
  gpu::SetViewport({0, 0, FWidth, FHeight});
  SetBlendMode(TLMBlendMode::bmNormal);
  SetCullMode(TLMCullMode::cmNone);
  SetDepthTest(TLMDepthTest::dtDisabled);
}

void TDXRenderHelper::EndRender() {
  if (FRenderCount == 0 || --FRenderCount > 0) return;
  // A saved viewport with zero width or height is not restored.
  if (FSavedViewport[2] > 0 && FSavedViewport[3] > 0)
    gpu::SetViewport({FSavedViewport[0], FSavedViewport[1], FSavedViewport[2], FSavedViewport[3]});
  gpu::SetTarget(FSavedRenderTarget);
}

void TDXRenderHelper::Clear() { Clear(TLMColorF{0, 0, 0, 0}); }

void TDXRenderHelper::Clear(const TLMColorF& color, int stencil, float depth) {
  if (!TDXRenderContext::SharedDevice()) return;
  gpu::Clear(color.R, color.G, color.B, color.A, depth, stencil);
}

TLMPoint TDXRenderHelper::Transform(const TLMPoint& p) const {
  // Maps pixel coordinates to -1..1; on a 200-wide target, x = 50 gives 50 / 200 * 2 - 1 = -0.5.
  return {p.X / float(FWidth) * 2 - 1, p.Y / float(FHeight) * 2 - 1};
}

void TDXRenderHelper::FillTriangles(const void* vertices, const uint16_t* indices, int stride,
                                    int indexCount, int vertexCount) {
  if (!TDXRenderContext::SharedDevice()) return;
  try {
    // GPU errors become EDXContextException; the vertex byte count is vertexCount * stride.
    gpu::DrawIndexed(vertices, vertexCount * stride, stride, indices, indexCount);
  } catch (const gpu::EGpuError& e) {
    throw EDXContextException(e.what());
  }
}

void TDXRenderHelper::TexRect(const TLMRect& r, const TLMRect& tc) {
  // Corners run top-left, top-right, bottom-right, bottom-left, in both positions and texture
  // coordinates.
  const TLMVertex v[4] = {
      {Transform({r.X(), r.Y()}), {tc.X(), tc.Y()}},
      {Transform({r.Right(), r.Y()}), {tc.Right(), tc.Y()}},
      {Transform({r.Right(), r.Bottom()}), {tc.Right(), tc.Bottom()}},
      {Transform({r.X(), r.Bottom()}), {tc.X(), tc.Bottom()}},
  };
  // The two triangles (0, 2, 3) and (0, 1, 2) share the diagonal from corner 0 to corner 2.
  static const uint16_t indices[6] = {0, 2, 3, 0, 1, 2};
  FillTriangles(v, indices, sizeof(TLMVertex), 6, 4);
}

void TDXRenderHelper::ComposeRect(const TLMRect& r, TLMTexture& texture) {
  TDXShader* compose = Shared().ComposeShader.get();
  // No shader means the helpers were created without a device, so nothing is drawn.
  if (!compose) return;
  compose->Activate();
  // Set after Activate so the written opacity is uploaded to the bound buffer; the texture goes to
  // channel 0 and is sampled over its full 0..1 range.
  compose->SetValue("Opacity", 1.0f);
  texture.Activate(0);
  TexRect(r, {0, 0, 1, 1});
  texture.Deactivate(0);
  compose->Deactivate();
}

// One premultiplied source-over blend state and one rasteriser state serve every mode.
void TDXRenderHelper::SetBlendMode(TLMBlendMode) {
  if (TDXRenderContext::SharedDevice()) gpu::SetBlend(true);
}
void TDXRenderHelper::SetCullMode(TLMCullMode) {}
void TDXRenderHelper::SetDepthTest(TLMDepthTest test) {
  if (TDXRenderContext::SharedDevice()) gpu::SetDepthTest(test == TLMDepthTest::dtEnabled);
}
void TDXRenderHelper::SetViewport(const TLMRect& r) {
  if (!TDXRenderContext::SharedDevice()) return;
  // The origin is truncated and the size rounded.
  gpu::SetViewport({int(r.X()), int(r.Y()), int(std::nearbyint(r.Width())),
                    int(std::nearbyint(r.Height()))});
}

// --- textures --------------------------------------------------------------------------------

TDXMapTexture::TDXMapTexture(TLMTextureAttrs attrs, TLMPixelFormat format, int width, int height)
    : TLMMapTexture(attrs, format, width, height) {
  CreateResources();
}

TDXMapTexture::~TDXMapTexture() { FreeResources(); }

void TDXMapTexture::CreateResources() {
  // The size is validated even without a device; in that case the GPU texture is simply absent.
  CheckSize(FPixelFormat, FWidth, FHeight);
  if (!TDXRenderContext::SharedDevice()) return;
  try {
    FTexture = std::make_unique<gpu::TGpuTexture>(FWidth, FHeight, GpuFormat(FPixelFormat),
                                                  Sampler(FAttrs), false, false);
  } catch (const gpu::EGpuError&) {
    throw EDXContextException("Can't create texture");
  }
}

void TDXMapTexture::FreeResources() { FTexture.reset(); }

uint8_t* TDXMapTexture::Map(int& pitch) {
  // The device keeps 4 bytes per pixel; 3-byte formats are widened on Unmap.
  pitch = FWidth * 4;
  // The staging buffer is zero-filled, so bytes the caller leaves untouched upload as zero.
  FMapped.assign(size_t(pitch) * FHeight, 0);
  return FMapped.data();
}

void TDXMapTexture::Unmap() {
  // An Unmap with no pending Map does nothing; without a GPU texture the staged data is dropped.
  if (FMapped.empty()) return;
  if (FTexture) FTexture->Upload(FMapped.data(), FWidth * 4);
  FMapped.clear();
  // Releases the staging memory between maps.
  FMapped.shrink_to_fit();
}

void TDXMapTexture::Activate(int channel) {
  if (FTexture) FTexture->Bind(channel);
}
void TDXMapTexture::Deactivate(int channel) {
  if (FTexture) gpu::TGpuTexture::Unbind(channel);
}

TDXRenderTexture::TDXRenderTexture(TLMTextureAttrs attrs, TLMPixelFormat format, int width,
                                   int height)
    : TLMRenderTexture(attrs, format, width, height) {
  CreateResources();
}

TDXRenderTexture::~TDXRenderTexture() { FreeResources(); }

void TDXRenderTexture::CreateResources() {
  CheckSize(FPixelFormat, FWidth, FHeight);
  if (TDXRenderContext::SharedDevice()) {
    try {
      FTexture = std::make_unique<gpu::TGpuTexture>(FWidth, FHeight, GpuFormat(FPixelFormat),
                                                    Sampler(FAttrs), true,
                                                    (FAttrs & taDepthStencil) != 0);
    } catch (const gpu::EGpuError& e) {
      throw EDXContextException(e.what());
    }
  }
  // The helper is built even without a device, with a null view, so BeginRender on it throws.
  FRender = std::make_unique<TDXRenderHelper>(FTexture.get(), FWidth, FHeight);
}

void TDXRenderTexture::FreeResources() {
  FRender.reset();
  FTexture.reset();
}

void TDXRenderTexture::ReadPixels(uint8_t* bits, const TLMRect& rect, bool flip) {
  // The rectangle is truncated to whole pixels, and an empty one writes nothing.
  const int x = int(rect.X()), y = int(rect.Y());
  const int w = int(rect.Width()), h = int(rect.Height());
  if (w <= 0 || h <= 0) return;
  const int bpp = FBytesPerPixel;
  if (!FTexture) {
    // Without a GPU texture the caller's buffer is filled with zeros.
    std::memset(bits, 0, size_t(w) * h * bpp);
    return;
  }
  if (bpp == 4) {
    FTexture->Read(x, y, w, h, bits, w * 4, GpuFormat(FPixelFormat), flip);
    return;
  }
  // 3-byte formats are read as 4-byte rows, and only the first three bytes of each pixel are kept.
  std::vector<uint8_t> rows(size_t(w) * h * 4);
  FTexture->Read(x, y, w, h, rows.data(), w * 4, GpuFormat(FPixelFormat), flip);
  for (size_t i = 0; i < size_t(w) * h; ++i) std::memcpy(bits + i * 3, rows.data() + i * 4, 3);
}

void TDXRenderTexture::Activate(int channel) {
  if (!TDXRenderContext::SharedDevice()) return;
  // With a device present, a missing GPU texture is an error here, unlike with map textures.
  if (!FTexture) throw EDXContextException("Can't activate texture");
  FTexture->Bind(channel);
}
void TDXRenderTexture::Deactivate(int channel) {
  if (FTexture) gpu::TGpuTexture::Unbind(channel);
}

TDXRenderWindow::TDXRenderWindow(int width, int height, uint32_t attrs)
    : FAttrs(attrs), FWidth(width), FHeight(height) {
  if (width <= 0 || height <= 0) throw Exception("Can't create render window");
  CreateResources();
}

TDXRenderWindow::~TDXRenderWindow() = default;

void TDXRenderWindow::CreateResources() {
  TLMTextureAttrs attrs = kImageTextureAttrs;
  // Window attribute bits are translated into texture attributes for the back buffer.
  if (FAttrs & waDepthStencil) attrs |= taDepthStencil;
  if (FAttrs & waMultisampling) attrs |= taMultisampling;
  FBackBuffer = std::make_unique<TDXRenderTexture>(attrs, TLMPixelFormat::pfBGRA, FWidth, FHeight);
}

void TDXRenderWindow::Resize(int width, int height) {
  // Non-positive or unchanged sizes are ignored; otherwise the back buffer is rebuilt and its
  // contents are lost.
  if (width <= 0 || height <= 0 || (width == FWidth && height == FHeight)) return;
  FWidth = width;
  FHeight = height;
  FBackBuffer.reset();
  CreateResources();
}

void TDXRenderWindow::ReadPixels(uint8_t* bits, const TLMRect& rect, bool flip) {
  FBackBuffer->ReadPixels(bits, rect, flip);
}

void TDXRenderWindow::Present() {
  // The presented buffer is kept between calls, resized to width * height * 4 bytes, and then
  // handed to OnPresent if one is set.
  FPresented.resize(size_t(FWidth) * FHeight * 4);
  FBackBuffer->ReadPixels(FPresented.data(), {0, 0, float(FWidth), float(FHeight)}, false);
  if (OnPresent) OnPresent(FPresented.data(), FWidth, FHeight);
}

std::unique_ptr<TDXRenderTexture> ComposeIntoRenderTexture(TLMTexture& texture, int width,
                                                           int height) {
  auto target = std::make_unique<TDXRenderTexture>(kImageTextureAttrs, TLMPixelFormat::pfBGRA,
                                                   width, height);
  // Without a device the target has no GPU texture, so reading it later yields zeros.
  if (!TDXRenderContext::SharedDevice()) return target;
  TDXRenderHelper& render = target->Render();
  render.BeginRender();
  // Clearing to transparent first means the source-over compose reproduces the source pixels.
  render.Clear();
  render.ComposeRect({0, 0, float(width), float(height)}, texture);
  render.EndRender();
  return target;
}

TLMTexture& TransparentTexture() {
  // Built once on first use: Map zero-fills and Unmap uploads, giving a single 1 x 1 texture of
  // zero bytes.
  static std::unique_ptr<TDXMapTexture> texture = [] {
    auto t = std::make_unique<TDXMapTexture>(kImageTextureAttrs, TLMPixelFormat::pfBGRA, 1, 1);
    int pitch = 0;
    t->Map(pitch);
    t->Unmap();
    return t;
  }();
  return *texture;
}

// --- programs --------------------------------------------------------------------------------

TDXConstantBuffer::TDXConstantBuffer(TLMProgramType type, int size)
    : FType(type), FSize((size + 15) / 16 * 16), FShadow(FSize, 0) {
  // The size rounds up to a multiple of 16 bytes (20 becomes 32) and the shadow copy starts
  // zeroed; without a device only the shadow exists.
  if (!TDXRenderContext::SharedDevice()) return;
  try {
    FBuffer = std::make_unique<gpu::TGpuUniformBuffer>(FSize);
  } catch (const gpu::EGpuError&) {
    throw EDXContextException("Can't create shader buffer");
  }
}

TDXConstantBuffer::~TDXConstantBuffer() = default;

void TDXConstantBuffer::DefineVariable(const std::string& name, int length, int offset) {
  // Variables that do not fit inside the buffer are dropped silently.
  if (offset < 0 || length <= 0 || offset + length > FSize) return;
  FVariables.push_back({name, offset, length, std::vector<uint8_t>(length, 0)});
}

bool TDXConstantBuffer::Write(const std::string& name, int index, const void* data, int bytes) {
  bool found = false;
  for (auto& v : FVariables) {
    if (v.Name != name) continue;
    // Every variable with this name is written, and a match counts as found even when the index is
    // out of range.
    found = true;
    // The index selects a 16-byte slot: for a 48-byte variable, index 2 writes at byte 32 and
    // copies at most 16 bytes.
    const int at = 16 * index;
    if (index < 0 || at >= v.Length) continue;
    std::memcpy(v.Data.data() + at, data, size_t(std::min(bytes, v.Length - at)));
  }
  return found;
}

void TDXConstantBuffer::Upload() {
  // Each variable is copied over the shadow at its offset; vertex buffers bind to slot 0 and pixel
  // buffers to slot 1.
  for (const auto& v : FVariables) std::memcpy(FShadow.data() + v.Offset, v.Data.data(), v.Length);
  if (FBuffer) FBuffer->UploadAndBind(FShadow.data(), FType == TLMProgramType::ptVertex ? 0 : 1);
}

TDXShader::TDXShader(const std::string& vertexSource, const std::string& pixelSource,
                     const std::vector<std::string>& samplers) {
  // Without a device no program is built, so Activate and Deactivate do nothing.
  if (!TDXRenderContext::SharedDevice()) return;
  try {
    FProgram = std::make_unique<gpu::TGpuProgram>(vertexSource, pixelSource, samplers,
                                                  "Can't create vertex shader",
                                                  "Can't create pixel shader",
                                                  "Can't create input layout");
  } catch (const gpu::EGpuError& e) {
    throw EDXContextException(e.what());
  }
}

TDXShader::~TDXShader() = default;

void TDXShader::DefineBuffer(TLMProgramType type, int size) {
  // Replaces any buffer already defined for that program type.
  FBuffers[int(type)] = std::make_unique<TDXConstantBuffer>(type, size);
}

void TDXShader::DefineVariable(TLMProgramType type, const std::string& name, int length,
                               int offset) {
  if (FBuffers[int(type)]) FBuffers[int(type)]->DefineVariable(name, length, offset);
}

void TDXShader::Activate() {
  if (!FProgram) return;
  FProgram->Use();
  // Activation uploads every defined buffer, so values written before Activate reach the GPU at
  // that point.
  for (auto& b : FBuffers)
    if (b) b->Upload();
}

void TDXShader::Deactivate() {
  if (FProgram) gpu::TGpuProgram::UseNone();
}

void TDXShader::Write(const std::string& name, int index, const void* data, int bytes) {
  // Each buffer that holds the name is uploaded right away.
  for (auto& b : FBuffers)
    if (b && b->Write(name, index, data, bytes)) b->Upload();
}

void TDXShader::SetInt(const std::string& name, int value, int index) {
  Write(name, index, &value, 4);
}
void TDXShader::SetValue(const std::string& name, float value, int index) {
  Write(name, index, &value, 4);
}
void TDXShader::SetValue(const std::string& name, const TLMVector3D& value, int index) {
  // The vector is padded to a full 16-byte slot, with zero in the fourth float.
  const float v[4] = {value.X, value.Y, value.Z, 0};
  Write(name, index, v, 16);
}
void TDXShader::SetValue(const std::string& name, const TLMColorF& value, int index) {
  const float v[4] = {value.R, value.G, value.B, value.A};
  Write(name, index, v, 16);
}
void TDXShader::SetValue(const std::string& name, const TLMMatrix& m, int index) {
  // Packs the 3x3 matrix into three 16-byte slots, each holding m1k, m2k, m3k and a zero pad, for
  // k = 1, 2, 3.
  const float v[12] = {m.m11, m.m21, m.m31, 0, m.m12, m.m22, m.m32, 0, m.m13, m.m23, m.m33, 0};
  Write(name, index, v, 48);
}
void TDXShader::SetValue(const std::string&, const TLMMatrix3D&, int) {}

}  // namespace velvora::imaging
