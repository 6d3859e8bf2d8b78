#pragma once
// A picture that keeps its pixel format for BMP round trips while every pixel operation works on
// 32-bit rows.
//
// Pixels are 0xAARRGGBB words in native byte order, rows top-down with a stride of 4 * Width and no
// padding: the buffer can be wrapped as a Cairo ARGB32 image or a pixman a8r8g8b8 image as it is.
// Alpha is not premultiplied. Formats without alpha (everything but pf32bit and BMPs with an alpha
// mask) read as alpha 0xFF; code writing rows of such a picture should keep it so.
//
// A BMP read from a stream or file remembers its headers, palette and stored pixel values, so
// writing it back reproduces the same bytes. Pixels changed through ScanLine/SetPixel are stored
// again on writing; for indexed pictures a changed pixel takes the nearest palette colour.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Component.h"
#include "platform/base/Geometry.h"

namespace velvora::platform {

class TStream;

enum class TPixelFormat { pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit };

// Limits for every picture reader: a side above kMaxPictureSide or more than kMaxPicturePixels
// pixels is refused as not valid.
inline constexpr int kMaxPictureSide = 32768;
inline constexpr int64_t kMaxPicturePixels = int64_t(1) << 25;

namespace detail {
struct TBmpSource;
struct TBitmapAccess;
}  // namespace detail

class TBitmap : public TObject {
 public:
  TBitmap();
  TBitmap(int width, int height, TPixelFormat format = TPixelFormat::pf24bit);
  ~TBitmap() override;
  TBitmap(const TBitmap&);
  TBitmap(TBitmap&&) noexcept;
  TBitmap& operator=(const TBitmap&);
  TBitmap& operator=(TBitmap&&) noexcept;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  // Keeps the overlapping top-left part; new pixels are white. Raises EInvalidGraphic for
  // negative or oversized dimensions.
  void SetSize(int width, int height);
  void SetWidth(int width) { SetSize(width, FHeight); }
  void SetHeight(int height) { SetSize(FWidth, height); }

  TPixelFormat PixelFormat() const { return FPixelFormat; }
  // Converts the pixels to what the new format can store:
  // - pf1bit: palette black, white; each pixel takes the nearer of the two.
  // - pf4bit / pf8bit: a picture with at most 16 / 256 distinct colours gets exactly those colours
  //   (in order of first appearance, rows top-down) and loses nothing; otherwise pf4bit uses the 16
  //   standard colours and pf8bit a fixed palette of a 6x6x6 colour cube plus 40 greys, each
  //   pixel taking the nearest colour.
  // - pf16bit: 5-6-5 bits; pf24bit drops alpha; pf32bit keeps it.
  void SetPixelFormat(TPixelFormat format);
  // Palette of an indexed picture (0xFFRRGGBB words); empty for pf16bit and above.
  const std::vector<uint32_t>& Palette() const { return FPalette; }

  void Assign(const TBitmap& source) { *this = source; }
  // Makes the picture empty (0 x 0); the pixel format stays.
  void Clear();
  // Sets every pixel; alpha is forced to 0xFF unless the format has alpha.
  void Fill(uint32_t argb);

  // Row y, top-down; raises EInvalidGraphic when y is outside the picture.
  uint32_t* ScanLine(int y);
  const uint32_t* ScanLine(int y) const;
  uint32_t Pixel(int x, int y) const;          // 0 outside the picture
  void SetPixel(int x, int y, uint32_t argb);  // ignored outside the picture
  uint8_t* Bits() { return reinterpret_cast<uint8_t*>(FPixels.data()); }
  const uint8_t* Bits() const { return reinterpret_cast<const uint8_t*>(FPixels.data()); }
  int Stride() const { return FWidth * 4; }
  bool HasAlpha() const;

  // Reads one BMP starting at the stream's position and leaves the position at start + bfSize.
  // bfSize must cover the headers, palette and pixel data (else EInvalidGraphic) and must not run
  // past the end of the stream (else EReadError). On failure the picture and the stream position
  // are left as they were.
  void LoadFromStream(TStream& stream);
  // Reads a BMP file. Here the file's length bounds the picture, so a wrong bfSize is tolerated.
  void LoadFromFile(const std::string& file);
  void SaveToStream(TStream& stream) const;
  void SaveToFile(const std::string& file) const;  // replaces the file atomically

 private:
  friend struct detail::TBitmapAccess;
  void DropSource();

  int FWidth = 0;
  int FHeight = 0;
  TPixelFormat FPixelFormat = TPixelFormat::pf24bit;
  std::vector<uint32_t> FPixels;
  std::vector<uint32_t> FPalette;
  // Headers and stored pixel values of the BMP the picture was read from; dropped when the size
  // or the format changes. Immutable, so copies share it.
  std::shared_ptr<const detail::TBmpSource> FSource;
};

// TColor (0x00BBGGRR) to an opaque pixel word and back.
inline uint32_t ColorToPixel(TColor color) {
  return 0xFF000000u | (color & 0xFFu) << 16 | (color & 0xFF00u) | (color >> 16 & 0xFFu);
}
inline TColor PixelToColor(uint32_t argb) {
  return (argb >> 16 & 0xFFu) | (argb & 0xFF00u) | (argb & 0xFFu) << 16;
}

// JPEG pictures decode into a pf24bit picture at the JPEG's own size (CMYK and greyscale included).
// The stream reader takes the bytes from the position to the end and leaves the position just
// after the JPEG's last byte. Errors raise EInvalidGraphic.
void LoadJpegToBitmap(const std::string& file, TBitmap& bitmap);
void LoadJpegFromStream(TStream& stream, TBitmap& bitmap);

// PNG pictures decode into a pf32bit picture with non-premultiplied alpha (opaque when the PNG
// has none); 16-bit channels keep their high byte, gamma is not applied. The stream reader takes
// the bytes from the position to the end of the stream.
void LoadPngToBitmap(const std::string& file, TBitmap& bitmap);
void LoadPngFromStream(TStream& stream, TBitmap& bitmap);
// Writes 8-bit RGBA for pictures with alpha, 8-bit RGB otherwise. An empty picture raises
// EInvalidGraphic.
void SavePngToStream(const TBitmap& bitmap, TStream& stream);
void SavePngToFile(const TBitmap& bitmap, const std::string& file);

}  // namespace velvora::platform
