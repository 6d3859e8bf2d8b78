#pragma once
// Images and drawing contexts of the imaging kit.
//
// An image is a texture plus an extent: where it lies in filter space (width and height may be
// fractional). An image made by a filter (Filter() set) is that filter's output and renders on
// demand. Pixels of images are premultiplied B, G, R, A.
//
// A context says where drawing goes: a render target (a render texture's helper), a canvas, or
// nowhere. Contexts stack: the outermost BeginDraw pushes the context as current, the outermost
// EndDraw pops it; filters render only while a context is current.

#include <memory>
#include <string>

#include "imaging/LMRender.h"
#include "imaging/LMTypes.h"

namespace velvora::platform {
class TBitmap;
class TCanvas;
}  // namespace velvora::platform

namespace velvora::imaging {

class ELMImageException : public Exception {
 public:
  using Exception::Exception;
};

class TLMFilter;

class TLMImage : public TLMPersistent {
 public:
  TLMImage();  // no texture, empty extent
  ~TLMImage() override;
  static std::unique_ptr<TLMImage> CreateEmpty() { return std::make_unique<TLMImage>(); }
  static std::unique_ptr<TLMImage> CreateWithTexture(std::unique_ptr<TLMTexture> texture);
  static std::unique_ptr<TLMImage> CreateWithBits(const uint8_t* bits, TLMPixelFormat format,
                                                  int width, int height);
  static std::unique_ptr<TLMImage> CreateWithBitmap(const platform::TBitmap& bitmap);
  static std::unique_ptr<TLMImage> CreateWithFile(const std::string& file);

  // Takes ownership; extent (0, 0, width, height).
  void InitWithTexture(std::unique_ptr<TLMTexture> texture);
  // A pfBGRA map texture with {taAntialias, taClampBorder} filled from tightly packed rows
  // (width * bytes per pixel) through ConvertPixels.
  void InitWithBits(const uint8_t* bits, TLMPixelFormat format, int width, int height);
  // A bitmap of the platform (straight alpha; formats without alpha are opaque). A side above
  // TextureSize first scales the picture by 0.9 * min(8192 / width, 8192 / height), sides
  // truncated (area average).
  void InitWithBitmap(const platform::TBitmap& bitmap);
  // A PNG (colour multiplied by alpha, MulDiv rounding) or JPEG file, told apart by content.
  // A file that cannot be read or decoded raises ELMImageException naming the file.
  void InitWithFile(const std::string& file);

  // Premultiplied pixels of the image in the given format, tightly packed rows of the texture's
  // size (an image made by a filter is rendered first, in a context of its own). Raises
  // ELMImageException "Nothing to read" when the image has neither texture nor filter.
  void ReadBits(uint8_t* bits, TLMPixelFormat format);
  // A copy for the platform's canvas: 32-bit, straight alpha (the platform's bitmaps are not
  // premultiplied), made on first use and kept until the image changes.
  const platform::TBitmap& Bitmap();
  void AssignTo(platform::TBitmap& dest) ;

  const TLMRect& Extent() const { return FExtent; }
  void SetExtent(const TLMRect& extent) { FExtent = extent; }
  TLMPixelFormat PixelFormat() const { return TLMPixelFormat::pfBGRA; }
  TLMFilter* Filter() const { return FFilter; }
  TLMTexture* Texture() const { return FTexture.get(); }

  // For filters: the image whose filter this is; a new texture (the output target) keeps the
  // extent; TextureChanged drops the cached bitmap after the texture was drawn into.
  void SetFilter(TLMFilter* filter) { FFilter = filter; }
  void TakeTexture(std::unique_ptr<TLMTexture> texture);
  void TextureChanged();
  // Counts changes of the pixels (new texture, drawn into): filters re-render when an input's
  // version moved since they last rendered.
  uint64_t Version() const { return FVersion; }

 private:
  TLMFilter* FFilter = nullptr;
  TLMRect FExtent;
  std::unique_ptr<TLMTexture> FTexture;
  std::unique_ptr<platform::TBitmap> FBitmap;
  uint64_t FVersion = 0;
};

// The image every unconnected filter input holds: no texture, empty extent.
TLMImage* EmptyImage();

class TLMContext : public TObject {
 public:
  ~TLMContext() override;
  static std::unique_ptr<TLMContext> CreateWithCanvas(platform::TCanvas& canvas);
  static std::unique_ptr<TLMContext> CreateWithRender(TDXRenderHelper& render);
  static std::unique_ptr<TLMContext> CreateWithTexture(TDXRenderTexture& texture);
  static TLMContext* CurrentContext();

  void BeginDraw();
  void EndDraw();
  // Inside BeginDraw/EndDraw: composes the image (a filter's image after rendering it) into
  // dest. A context without a render target draws nothing.
  virtual void DrawImage(TLMImage& image, const TLMRect& dest);
  TDXRenderHelper* Render() const { return FRender; }

 protected:
  explicit TLMContext(TDXRenderHelper* render) : FRender(render) {}
  TDXRenderHelper* FRender;
  TLMContext* FSavedContext = nullptr;
  int FRenderCount = 0;
};

class TLMNullContext : public TLMContext {
 public:
  TLMNullContext() : TLMContext(nullptr) {}
};

class TLMRenderContext : public TLMContext {
 public:
  explicit TLMRenderContext(TDXRenderHelper& render) : TLMContext(&render) {}
};

class TLMTextureContext : public TLMContext {
 public:
  explicit TLMTextureContext(TDXRenderTexture& texture)
      : TLMContext(&texture.Render()), FTexture(&texture) {}
  TDXRenderTexture* Texture() const { return FTexture; }

 private:
  TDXRenderTexture* FTexture;
};

// Draws onto a canvas of the platform: the image is read back and blended (straight alpha)
// into dest, stretched nearest-neighbour when the sizes differ.
class TLMCanvasContext : public TLMContext {
 public:
  explicit TLMCanvasContext(platform::TCanvas& canvas) : TLMContext(nullptr), FCanvas(&canvas) {}
  void DrawImage(TLMImage& image, const TLMRect& dest) override;

 private:
  platform::TCanvas* FCanvas;
};

}  // namespace velvora::imaging
