#pragma once
// Inside of the BMP reader and writer; not for use outside platform/graphics (and its fuzz target).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/graphics/Bitmap.h"

namespace velvora::platform::detail {

// What a BMP read from outside leaves behind for writing it back byte for byte.
struct TBmpSource {
  std::vector<uint8_t>
      prefix;                 // bytes [0, bfOffBits): file header, info header, masks, palette, gap
  std::vector<uint8_t> tail;  // bytes after the pixel data up to the end of the BMP
  uint32_t infoSize = 0;
  int bitCount = 0;
  bool rle = false;  // pixel data was RLE8/RLE4; written back uncompressed
  bool topDown = false;
  bool bitfields = false;  // 16/32-bit pixels decoded through masks (raw values kept)
  uint32_t masks[4] = {};  // red, green, blue, alpha
  bool hasAlpha = false;
  bool alphaAllZero = false;  // every stored alpha was 0: read as opaque, written back as 0
  uint32_t storedSizeImage = 0;
  // Stored pixel values, top-down, one per pixel: palette indices (1 byte) or 16/32-bit words
  // (2/4 bytes). Empty for 24-bit and plain 32-bit pixels, which convert both ways exactly.
  int rawBytes = 0;
  std::vector<uint8_t> raw;
};

// Friend access to TBitmap's fields for the codecs.
struct TBitmapAccess {
  static std::vector<uint32_t>& Pixels(TBitmap& b) { return b.FPixels; }
  static const std::vector<uint32_t>& Pixels(const TBitmap& b) { return b.FPixels; }
  static const TBmpSource* Source(const TBitmap& b) { return b.FSource.get(); }
  static void Set(TBitmap& b, int width, int height, TPixelFormat format,
                  std::vector<uint32_t> pixels, std::vector<uint32_t> palette,
                  std::shared_ptr<const TBmpSource> source) {
    b.FWidth = width;
    b.FHeight = height;
    b.FPixelFormat = format;
    b.FPixels = std::move(pixels);
    b.FPalette = std::move(palette);
    b.FSource = std::move(source);
  }
};

// Decodes the BMP in data[0, size). With wholeFile the data is one file and bfSize is only a hint;
// otherwise size is bfSize, already checked against the stream. Raises EInvalidGraphic.
TBitmap DecodeBmp(const uint8_t* data, size_t size, bool wholeFile);
std::vector<uint8_t> EncodeBmp(const TBitmap& bitmap);

// Nearest palette entry (squared RGB distance, first of equals).
uint8_t NearestIndex(const std::vector<uint32_t>& palette, uint32_t argb);

// Checks a decoded picture's size against the limits and, for compressed data, against the bytes
// that have to produce it. Raises EInvalidGraphic with `what` as the message.
void CheckPictureSize(int64_t width, int64_t height, int64_t inputBytes, bool compressed,
                      const char* what);

}  // namespace velvora::platform::detail
