#pragma once
// The render layer of the imaging kit on the platform's graphics device (platform/gpu): the
// shared device, render helpers (one per render target), textures that the processor writes
// (TDXMapTexture) or renders into (TDXRenderTexture), and programs with named constant-buffer
// variables (TDXShader).
//
// Without a device (EGL cannot start) the kit runs "nowhere": TDXRenderContext::SharedDevice()
// is false (said once on stderr), textures exist without pixels, reading gives transparent
// black, and rendering draws nothing.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/LMTypes.h"

namespace velvora::platform::gpu {
class TGpuTexture;
class TGpuProgram;
class TGpuUniformBuffer;
}  // namespace velvora::platform::gpu

namespace velvora::imaging {

class EDXContextException : public Exception {
 public:
  using Exception::Exception;
};

class TDXShader;

class TDXRenderContext {
 public:
  // Opens the device once; false when the kit draws nowhere.
  static bool SharedDevice();
  static const std::string& DeviceFailure();
  static int TextureSize() { return 8192; }
};

// Binds one render target for drawing. BeginRender/EndRender nest; the outermost pair saves
// and restores the previous target and viewport.
class TDXRenderHelper {
 public:
  TDXRenderHelper(platform::gpu::TGpuTexture* renderView, int width, int height);
  ~TDXRenderHelper();
  TDXRenderHelper(const TDXRenderHelper&) = delete;
  TDXRenderHelper& operator=(const TDXRenderHelper&) = delete;

  // Raises EDXContextException "Invalid calling conditions" when there is no device or no view.
  void BeginRender();
  void EndRender();
  int RenderCount() const { return FRenderCount; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  void Clear();  // transparent black
  void Clear(const TLMColorF& color, int stencil = 0, float depth = 1.0f);
  TLMPoint Transform(const TLMPoint& p) const;  // pixel to clip space (y not negated)
  void FillTriangles(const void* vertices, const uint16_t* indices, int stride, int indexCount,
                     int vertexCount);
  // One quad over r (pixels) with the texture coordinates of texCoord at its corners.
  void TexRect(const TLMRect& r, const TLMRect& texCoord);
  void ComposeRect(const TLMRect& r, TLMTexture& texture);
  void SetBlendMode(TLMBlendMode mode);
  void SetCullMode(TLMCullMode mode);
  void SetDepthTest(TLMDepthTest test);
  void SetViewport(const TLMRect& r);
  void SetWritesToDepth(bool) {}

 private:
  platform::gpu::TGpuTexture* FRenderView;
  const platform::gpu::TGpuTexture* FSavedRenderTarget = nullptr;
  int FSavedViewport[4] = {};
  int FWidth;
  int FHeight;
  int FRenderCount = 0;
};

// A texture the processor fills through Map/Unmap.
class TDXMapTexture : public TLMMapTexture {
 public:
  TDXMapTexture(TLMTextureAttrs attrs, TLMPixelFormat format, int width, int height);
  ~TDXMapTexture() override;
  uint8_t* Map(int& pitch) override;
  void Unmap() override;
  void Activate(int channel) override;
  void Deactivate(int channel) override;
  platform::gpu::TGpuTexture* Gpu() const { return FTexture.get(); }

 protected:
  void CreateResources() override;
  void FreeResources() override;

 private:
  std::unique_ptr<platform::gpu::TGpuTexture> FTexture;
  std::vector<uint8_t> FMapped;
};

// A render target that programs can also sample.
class TDXRenderTexture : public TLMRenderTexture {
 public:
  TDXRenderTexture(TLMTextureAttrs attrs, TLMPixelFormat format, int width, int height);
  ~TDXRenderTexture() override;
  void ReadPixels(uint8_t* bits, const TLMRect& rect, bool flip) override;
  void Activate(int channel) override;
  void Deactivate(int channel) override;
  TDXRenderHelper& Render() { return *FRender; }
  platform::gpu::TGpuTexture* Gpu() const { return FTexture.get(); }

 protected:
  void CreateResources() override;
  void FreeResources() override;

 private:
  std::unique_ptr<platform::gpu::TGpuTexture> FTexture;
  std::unique_ptr<TDXRenderHelper> FRender;
};

// A window's render target. The kit draws into an off-screen back buffer of the window's size;
// Present reads it (premultiplied B, G, R, A rows, top-down) and hands the rows to OnPresent,
// where the window copies them into its own surface. On the software rasteriser this read-back
// into the window core's back buffer is how windows get the kit's pictures (a direct EGL window
// surface on X11 is not used).
class TDXRenderWindow {
 public:
  // Raises Exception "Can't create render window" for a width or height <= 0.
  TDXRenderWindow(int width, int height, uint32_t attrs = 0);  // attrs: TLMRenderWindowAttr
  ~TDXRenderWindow();
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Ignores non-positive or unchanged sizes; else makes the back buffer anew.
  void Resize(int width, int height);
  TDXRenderHelper& Render() { return FBackBuffer->Render(); }
  TDXRenderTexture& BackBuffer() { return *FBackBuffer; }
  void Present();
  // Reads the back buffer as B, G, R, A rows (rect in pixels).
  void ReadPixels(uint8_t* bits, const TLMRect& rect, bool flip);
  std::function<void(const uint8_t* bgra, int width, int height)> OnPresent;

 private:
  void CreateResources();
  uint32_t FAttrs;
  int FWidth;
  int FHeight;
  std::unique_ptr<TDXRenderTexture> FBackBuffer;
  std::vector<uint8_t> FPresented;
};

enum TLMRenderWindowAttr : uint32_t { waMultisampling = 1, waDepthStencil = 2 };

// Composes any texture of the kit into a new pfBGRA render texture of its size (to read it).
std::unique_ptr<TDXRenderTexture> ComposeIntoRenderTexture(TLMTexture& texture, int width,
                                                           int height);

// A 1 x 1 transparent black texture: what an input without pixels reads as.
TLMTexture& TransparentTexture();

struct TDXShaderVariable {
  std::string Name;
  int Offset;
  int Length;
  std::vector<uint8_t> Data;
};

class TDXConstantBuffer {
 public:
  TDXConstantBuffer(TLMProgramType type, int size);
  ~TDXConstantBuffer();
  TLMProgramType Type() const { return FType; }
  int Size() const { return FSize; }
  void DefineVariable(const std::string& name, int length, int offset);
  // Writes bytes into the variable at 16 * index (cut at its length); false for unknown names.
  bool Write(const std::string& name, int index, const void* data, int bytes);
  void Upload();  // copies every variable into the buffer and binds it to its stage

 private:
  TLMProgramType FType;
  std::vector<TDXShaderVariable> FVariables;
  int FSize;
  std::vector<uint8_t> FShadow;
  std::unique_ptr<platform::gpu::TGpuUniformBuffer> FBuffer;
};

// A vertex and a pixel program (GLSL ES 3.00 source) with up to two constant buffers. Without
// a device the program exists and does nothing.
class TDXShader : public TLMProgram {
 public:
  // Sampler uniforms named in samplers[i] read texture slot i.
  TDXShader(const std::string& vertexSource, const std::string& pixelSource,
            const std::vector<std::string>& samplers = {"InputImage", "InputBackgroundImage"});
  ~TDXShader() override;
  void DefineBuffer(TLMProgramType type, int size);  // size rounded up to a multiple of 16
  void DefineVariable(TLMProgramType type, const std::string& name, int length, int offset);
  void Activate() override;
  void Deactivate() override;
  void SetInt(const std::string& name, int value, int index = 0) override;
  void SetValue(const std::string& name, float value, int index = 0) override;
  void SetValue(const std::string& name, const TLMVector3D& value, int index = 0) override;
  void SetValue(const std::string& name, const TLMColorF& value, int index = 0) override;
  // Three registers holding the columns (m11, m21, m31), (m12, m22, m32), (m13, m23, m33).
  void SetValue(const std::string& name, const TLMMatrix& value, int index = 0) override;
  // Not supported by this program type: ignored.
  void SetValue(const std::string& name, const TLMMatrix3D& value, int index = 0) override;

 private:
  void Write(const std::string& name, int index, const void* data, int bytes);
  std::unique_ptr<platform::gpu::TGpuProgram> FProgram;
  std::unique_ptr<TDXConstantBuffer> FBuffers[2];
};

// The plain vertex program of the compose program and of every filter: position (x, -y, 0, 1),
// texture coordinate passed through (to the pixel program as "uv").
extern const char* const kPlainVertexProgram;
// Pixel programs start with this: version, precision, uv in, colour out, the two input textures.
extern const char* const kPixelProgramHeader;

}  // namespace velvora::imaging
