/*
 * Builds images from textures, raw pixel rows, platform bitmaps or PNG/JPEG files, and reads their
 * pixels back as raw rows or as a cached straight-alpha bitmap. Bitmaps and files pass through
 * PremultipliedRows, an optional ScaleDown, InitWithBits and then InitWithTexture, so each path
 * ends in a BGRA texture whose extent starts as its pixel size. Reads go through ReadTexture,
 * which composes into a render texture when the texture cannot be read directly. Contexts form a
 * stack through one current pointer: the outermost BeginDraw saves the previous current, and the
 * outermost EndDraw restores it.
 */
#include "imaging/LMImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

#include "imaging/LMFilter.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

namespace velvora::imaging {

using platform::TBitmap;

namespace {

// Premultiplied B, G, R, A rows from a straight-alpha platform bitmap.
std::vector<uint8_t> PremultipliedRows(const TBitmap& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height();
  std::vector<uint8_t> out(size_t(w) * h * 4);
  const bool alpha = bitmap.HasAlpha();
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = bitmap.ScanLine(y);
    uint8_t* o = out.data() + size_t(y) * w * 4;
    for (int x = 0; x < w; ++x, o += 4) {
      const uint32_t p = row[x];
      const uint32_t a = alpha ? p >> 24 : 255;
      // MulDiv(c, a, 255): rounded to nearest (c * a / 255 never falls on a half).
      auto mul = [a](uint32_t c) { return uint8_t((c * a + 127) / 255); };
      // Byte 0 of the packed pixel is blue, so the output runs B, G, R, A; for c = 200, a = 128
      // this gives (25600 + 127) / 255 = 100.
      o[0] = mul(p & 0xFF);
      o[1] = mul(p >> 8 & 0xFF);
      o[2] = mul(p >> 16 & 0xFF);
      o[3] = uint8_t(a);
    }
  }
  return out;
}

// Area-average scaling of premultiplied 4-byte rows to a smaller size.
std::vector<uint8_t> ScaleDown(const std::vector<uint8_t>& src, int sw, int sh, int dw, int dh) {
  std::vector<uint8_t> out(size_t(dw) * dh * 4);
  std::vector<uint64_t> sum(size_t(dw) * 4);
  for (int y = 0; y < dh; ++y) {
    // Each destination row covers source rows [y0, y1); with sh = 10 and dh = 4 the bands are 0-2,
    // 2-5, 5-7 and 7-10, and the max keeps every band at least one row tall.
    const int y0 = int(int64_t(y) * sh / dh), y1 = std::max(y0 + 1, int(int64_t(y + 1) * sh / dh));
    std::fill(sum.begin(), sum.end(), 0);
    std::vector<uint32_t> counts(dw, 0);
    for (int x = 0; x < dw; ++x) {
      const int x0 = int(int64_t(x) * sw / dw), x1 = std::max(x0 + 1, int(int64_t(x + 1) * sw / dw));
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* p = src.data() + (size_t(sy) * sw + x0) * 4;
        for (int sx = x0; sx < x1; ++sx, p += 4)
          for (int c = 0; c < 4; ++c) sum[size_t(x) * 4 + c] += p[c];
      }
      // Rounding adds half the box's pixel count before dividing, so a sum of 5 over 2 pixels
      // gives 3.
      counts[x] = uint32_t((y1 - y0) * (x1 - x0));
    }
    uint8_t* o = out.data() + size_t(y) * dw * 4;
    for (int x = 0; x < dw; ++x)
      for (int c = 0; c < 4; ++c)
        o[x * 4 + c] = uint8_t((sum[size_t(x) * 4 + c] + counts[x] / 2) / counts[x]);
  }
  return out;
}

// Premultiplied B, G, R, A of a texture of the kit, tightly packed.
std::vector<uint8_t> ReadTexture(TLMTexture& texture) {
  const int w = texture.Width(), h = texture.Height();
  std::vector<uint8_t> bgra(size_t(w) * h * 4);
  // A BGRA render texture is read directly; any other texture is first drawn into a temporary BGRA
  // render texture of the same size, so both paths yield tightly packed BGRA rows.
  if (auto* render = dynamic_cast<TDXRenderTexture*>(&texture);
      render && render->PixelFormat() == TLMPixelFormat::pfBGRA) {
    render->ReadPixels(bgra.data(), {0, 0, float(w), float(h)}, false);
  } else {
    auto composed = ComposeIntoRenderTexture(texture, w, h);
    composed->ReadPixels(bgra.data(), {0, 0, float(w), float(h)}, false);
  }
  return bgra;
}

}  // namespace

TLMImage::TLMImage() = default;
TLMImage::~TLMImage() = default;

std::unique_ptr<TLMImage> TLMImage::CreateWithTexture(std::unique_ptr<TLMTexture> texture) {
  auto image = std::make_unique<TLMImage>();
  image->InitWithTexture(std::move(texture));
  return image;
}

std::unique_ptr<TLMImage> TLMImage::CreateWithBits(const uint8_t* bits, TLMPixelFormat format,
                                                   int width, int height) {
  auto image = std::make_unique<TLMImage>();
  image->InitWithBits(bits, format, width, height);
  return image;
}

std::unique_ptr<TLMImage> TLMImage::CreateWithBitmap(const TBitmap& bitmap) {
  auto image = std::make_unique<TLMImage>();
  image->InitWithBitmap(bitmap);
  return image;
}

std::unique_ptr<TLMImage> TLMImage::CreateWithFile(const std::string& file) {
  auto image = std::make_unique<TLMImage>();
  image->InitWithFile(file);
  return image;
}

void TLMImage::InitWithTexture(std::unique_ptr<TLMTexture> texture) {
  // A null texture gives an empty extent; otherwise the extent is the texture's pixel size.
  FExtent = texture ? TLMRect(0, 0, float(texture->Width()), float(texture->Height())) : TLMRect();
  FTexture = std::move(texture);
  TextureChanged();
}

void TLMImage::TakeTexture(std::unique_ptr<TLMTexture> texture) {
  FTexture = std::move(texture);
  TextureChanged();
}

void TLMImage::TextureChanged() {
  FBitmap.reset();
  ++FVersion;
}

void TLMImage::InitWithBits(const uint8_t* bits, TLMPixelFormat format, int width, int height) {
  // The format is checked before any texture is allocated; the texture's constructor rejects sides
  // outside 1..TextureSize.
  if (format == TLMPixelFormat::pfNone) throw Exception("Invalid pixel format");
  auto texture = std::make_unique<TDXMapTexture>(kImageTextureAttrs, TLMPixelFormat::pfBGRA,
                                                 width, height);
  int pitch = 0;
  uint8_t* dest = texture->Map(pitch);
  // Source rows are tightly packed, but mapped rows step by the texture's pitch, so each row is
  // converted on its own; a 3-byte format with width 100 reads 300 bytes per row and writes at
  // 400-byte steps.
  const size_t stride = size_t(width) * BytesPerPixel(format);
  for (int y = 0; y < height; ++y)
    ConvertPixels(bits + stride * y, format, dest + size_t(pitch) * y, TLMPixelFormat::pfBGRA, width);
  texture->Unmap();
  InitWithTexture(std::move(texture));
}

void TLMImage::InitWithBitmap(const TBitmap& bitmap) {
  if (bitmap.Empty()) throw ELMImageException("Invalid image size");
  int w = bitmap.Width(), h = bitmap.Height();
  std::vector<uint8_t> rows = PremultipliedRows(bitmap);
  const int side = TDXRenderContext::TextureSize();
  if (w > side || h > side) {
    // The 0.9 factor leaves a margin below the limit; with a side of 8192, a 10000 x 5000 bitmap
    // gets scale 0.9 * 0.8192 = 0.73728 and shrinks to 7372 x 3686.
    const double scale = 0.9 * std::min(double(side) / w, double(side) / h);
    const int dw = std::max(1, int(w * scale)), dh = std::max(1, int(h * scale));
    rows = ScaleDown(rows, w, h, dw, dh);
    w = dw;
    h = dh;
  }
  InitWithBits(rows.data(), TLMPixelFormat::pfBGRA, w, h);
}

void TLMImage::InitWithFile(const std::string& file) {
  // Zero-initialised so that a file shorter than eight bytes fails the signature tests; the stream
  // closes at the end of the block, before the decoder opens the file again.
  unsigned char magic[8] = {};
  {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ELMImageException("Can't open image file \"" + file + "\"");
    in.read(reinterpret_cast<char*>(magic), sizeof magic);
  }
  TBitmap bitmap;
  try {
    if (magic[0] == 0x89 && magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G')
      platform::LoadPngToBitmap(file, bitmap);
    else if (magic[0] == 0xFF && magic[1] == 0xD8)
      platform::LoadJpegToBitmap(file, bitmap);
    else
      throw ELMImageException("Image file \"" + file + "\" is neither PNG nor JPEG");
  } catch (const ELMImageException&) {
    // Errors already of this type, including the format rejection above, pass through unchanged;
    // other standard exceptions are wrapped with the file name.
    throw;
  } catch (const std::exception& e) {
    throw ELMImageException("Can't load image file \"" + file + "\": " + e.what());
  }
  InitWithBitmap(bitmap);
}

void TLMImage::ReadBits(uint8_t* bits, TLMPixelFormat format) {
  // The texture is checked again after rendering, because the filter may just have given this
  // image its texture.
  if (!FFilter && !FTexture) throw ELMImageException("Nothing to read");
  if (format == TLMPixelFormat::pfNone) throw Exception("Invalid pixel format");
  if (FFilter) {
    // A null context becomes current while OutputImage runs, without a render target of its own.
    TLMNullContext context;
    context.BeginDraw();
    FFilter->OutputImage();
    context.EndDraw();
  }
  if (!FTexture) throw ELMImageException("Nothing to read");
  const std::vector<uint8_t> bgra = ReadTexture(*FTexture);
  // The count passed is pixels, not rows, because the BGRA copy is tightly packed.
  ConvertPixels(bgra.data(), TLMPixelFormat::pfBGRA, bits, format,
                FTexture->Width() * FTexture->Height());
}

const TBitmap& TLMImage::Bitmap() {
  // The cache stays valid until TextureChanged resets it.
  if (FBitmap) return *FBitmap;
  if (FFilter) {
    TLMNullContext context;
    context.BeginDraw();
    FFilter->OutputImage();
    context.EndDraw();
  }
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(platform::TPixelFormat::pf32bit);
  if (FTexture) {
    const int w = FTexture->Width(), h = FTexture->Height();
    const std::vector<uint8_t> bgra = ReadTexture(*FTexture);
    bitmap->SetSize(w, h);
    for (int y = 0; y < h; ++y) {
      uint32_t* row = bitmap->ScanLine(y);
      const uint8_t* p = bgra.data() + size_t(y) * w * 4;
      for (int x = 0; x < w; ++x, p += 4) {
        const uint32_t a = p[3];
        // This undoes premultiplication with rounding and is clamped at 255; a = 128 and c = 100
        // give (25500 + 64) / 128 = 199, and a fully transparent pixel becomes 0.
        auto un = [a](uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
        row[x] = a << 24 | un(p[2]) << 16 | un(p[1]) << 8 | un(p[0]);
      }
    }
  }
  FBitmap = std::move(bitmap);
  return *FBitmap;
}

void TLMImage::AssignTo(TBitmap& dest) { dest = Bitmap(); }

TLMImage* EmptyImage() {
  static TLMImage empty;
  return &empty;
}

// --- contexts --------------------------------------------------------------------------------

namespace {
TLMContext*& Current() {
  // Top of the context stack; the entries below it are linked through each context's
  // FSavedContext.
  static TLMContext* current = nullptr;
  return current;
}
}  // namespace

TLMContext::~TLMContext() {
  // A context destroyed while drawing leaves the stack as it found it.
  if (FRenderCount > 0) {
    // Forcing the count to 1 makes the single EndDraw below take the outermost branch; its
    // exceptions are swallowed because a destructor must not throw.
    FRenderCount = 1;
    try {
      EndDraw();
    } catch (...) {
    }
  }
}

std::unique_ptr<TLMContext> TLMContext::CreateWithCanvas(platform::TCanvas& canvas) {
  return std::make_unique<TLMCanvasContext>(canvas);
}
std::unique_ptr<TLMContext> TLMContext::CreateWithRender(TDXRenderHelper& render) {
  return std::make_unique<TLMRenderContext>(render);
}
std::unique_ptr<TLMContext> TLMContext::CreateWithTexture(TDXRenderTexture& texture) {
  return std::make_unique<TLMTextureContext>(texture);
}

TLMContext* TLMContext::CurrentContext() { return Current(); }

void TLMContext::BeginDraw() {
  if (FRenderCount++ > 0) return;
  if (FRender && TDXRenderContext::SharedDevice()) {
    try {
      FRender->BeginRender();
    } catch (...) {
      // Resetting the count means a failed begin needs no matching EndDraw.
      FRenderCount = 0;
      throw;
    }
  }
  FSavedContext = Current();
  Current() = this;
}

void TLMContext::EndDraw() {
  // EndDraw calls made while the count is zero are ignored.
  if (FRenderCount == 0 || --FRenderCount > 0) return;
  Current() = FSavedContext;
  FSavedContext = nullptr;
  if (FRender && TDXRenderContext::SharedDevice()) FRender->EndRender();
}

void TLMContext::DrawImage(TLMImage& image, const TLMRect& dest) {
  TLMImage* source = &image;
  if (TLMFilter* filter = image.Filter()) source = filter->OutputImage();
  // Drawing silently does nothing without a render target, a texture or a device.
  if (!FRender || !source->Texture() || !TDXRenderContext::SharedDevice()) return;
  FRender->ComposeRect(dest, *source->Texture());
}

void TLMCanvasContext::DrawImage(TLMImage& image, const TLMRect& dest) {
  TLMImage* source = &image;
  if (TLMFilter* filter = image.Filter()) source = filter->OutputImage();
  if (!source->Texture()) return;
  const TBitmap& bitmap = source->Bitmap();
  // The position is floored and the size rounded: dest (10.6, 3.2) sized 99.6 x 40.4 draws at (10,
  // 3) as 100 x 40, and it stretches only when that size differs from the bitmap's.
  const int x = int(std::floor(dest.X())), y = int(std::floor(dest.Y()));
  const int w = int(std::nearbyint(dest.Width())), h = int(std::nearbyint(dest.Height()));
  if (w == bitmap.Width() && h == bitmap.Height())
    FCanvas->Draw(x, y, bitmap);
  else
    FCanvas->StretchDraw({x, y, x + w, y + h}, bitmap);
}

}  // namespace velvora::imaging
