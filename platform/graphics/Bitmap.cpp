/*
 * Implements TBitmap: pixels live as 32-bit ARGB words whatever the format, and a format change
 * rewrites them to values that format can store, keeping a palette for the indexed formats.
 * SetSize and SetPixelFormat drop the remembered BMP source, so a later save encodes the current
 * pixels rather than the stored bytes. Loading reads the BMP bytes and hands them to
 * detail::DecodeBmp, and saving goes through detail::EncodeBmp. NearestIndex and CheckPictureSize
 * sit in detail so that code outside this file can reach them.
 */
#include "platform/graphics/Bitmap.h"

#include <algorithm>
#include <unordered_map>

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/graphics/BmpCodec.h"

namespace velvora::platform {

namespace {

// Opaque white, the value of every pixel that SetSize adds.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

std::vector<uint32_t> BlackWhitePalette() { return {0xFF000000u, 0xFFFFFFFFu}; }

std::vector<uint32_t> StandardPalette16() {
  return {0xFF000000u, 0xFF800000u, 0xFF008000u, 0xFF808000u, 0xFF000080u, 0xFF800080u,
          0xFF008080u, 0xFFC0C0C0u, 0xFF808080u, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u,
          0xFF0000FFu, 0xFFFF00FFu, 0xFF00FFFFu, 0xFFFFFFFFu};
}

// 6x6x6 colour cube, then 40 greys between its grey levels.
std::vector<uint32_t> FixedPalette256() {
  std::vector<uint32_t> p;
  p.reserve(256);
  // Channel steps of 51 give the six levels 0, 51, …, 255, so the cube has 216 entries.
  for (uint32_t r = 0; r < 6; ++r)
    for (uint32_t g = 0; g < 6; ++g)
      for (uint32_t b = 0; b < 6; ++b)
        p.push_back(0xFF000000u | r * 51 << 16 | g * 51 << 8 | b * 51);
  // v = i * 255 / 41 runs from 6 (i = 1) to 248 (i = 40), which brings the palette to 216 + 40 =
  // 256 entries.
  for (uint32_t i = 1; i <= 40; ++i) {
    const uint32_t v = i * 255 / 41;
    p.push_back(0xFF000000u | v << 16 | v << 8 | v);
  }
  return p;
}

// Returns an empty palette for formats that are not indexed.
std::vector<uint32_t> FallbackPalette(TPixelFormat format) {
  switch (format) {
    case TPixelFormat::pf1bit:
      return BlackWhitePalette();
    case TPixelFormat::pf4bit:
      return StandardPalette16();
    case TPixelFormat::pf8bit:
      return FixedPalette256();
    default:
      return {};
  }
}

bool IsIndexed(TPixelFormat format) {
  return format == TPixelFormat::pf1bit || format == TPixelFormat::pf4bit ||
         format == TPixelFormat::pf8bit;
}

// Rounds an 8-bit channel to max + 1 levels and scales it back to 8 bits; for example, c = 200
// with max = 31 gives v = 6327 / 255 = 24, then (6120 + 15) / 31 = 197.
uint32_t Quantize(uint32_t c, uint32_t max) {
  const uint32_t v = (c * max + 127) / 255;
  return (v * 255 + max / 2) / max;
}

// Zero sides are allowed. The product is taken in 64 bits so that two large sides cannot overflow
// int.
void CheckDimensions(int width, int height) {
  if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
      int64_t(width) * height > kMaxPicturePixels)
    throw EInvalidGraphic("Invalid bitmap size");
}

}  // namespace

namespace detail {

// Uses squared RGB distance and ignores alpha. Only a strictly smaller distance replaces the best,
// so ties go to the lower index, and an exact match ends the search. An empty palette returns 0.
uint8_t NearestIndex(const std::vector<uint32_t>& palette, uint32_t argb) {
  const int r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
  int best = 0;
  int bestDistance = 1 << 30;
  const int count = std::min<int>(static_cast<int>(palette.size()), 256);
  for (int i = 0; i < count; ++i) {
    const uint32_t p = palette[i];
    const int dr = r - int(p >> 16 & 0xFF), dg = g - int(p >> 8 & 0xFF), db = b - int(p & 0xFF);
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return static_cast<uint8_t>(best);
}

void CheckPictureSize(int64_t width, int64_t height, int64_t inputBytes, bool compressed,
                      const char* what) {
  if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
      width * height > kMaxPicturePixels)
    throw EInvalidGraphic(what);
  // Compressed data may expand a lot, but not without bound: refuse to allocate a large picture
  // for a few bytes of input.
  constexpr int64_t kFreePixels = int64_t(1) << 22;
  // For example, 100 bytes of compressed input allow up to 4,194,304 + 819,200 = 5,013,504 pixels.
  constexpr int64_t kPixelsPerByte = 8192;
  if (compressed && width * height > kFreePixels + inputBytes * kPixelsPerByte)
    throw EInvalidGraphic(what);
}

}  // namespace detail

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format) {
  // The format is set first so that SetSize sees an indexed format and gives the empty palette its
  // fallback.
  SetPixelFormat(format);
  SetSize(width, height);
}

TBitmap::~TBitmap() = default;
TBitmap::TBitmap(const TBitmap&) = default;
TBitmap::TBitmap(TBitmap&&) noexcept = default;
TBitmap& TBitmap::operator=(const TBitmap&) = default;
TBitmap& TBitmap::operator=(TBitmap&&) noexcept = default;

void TBitmap::DropSource() { FSource.reset(); }

void TBitmap::SetSize(int width, int height) {
  CheckDimensions(width, height);
  // A same-size call returns here and keeps FSource; the dimension check above has still run.
  if (width == FWidth && height == FHeight) return;
  if (width == 0 || height == 0) {
    FPixels.clear();
  } else {
    std::vector<uint32_t> pixels(size_t(width) * height, kWhite);
    const int w = std::min(width, FWidth), h = std::min(height, FHeight);
    for (int y = 0; y < h; ++y)
      std::copy_n(FPixels.begin() + ptrdiff_t(y) * FWidth, w,
                  pixels.begin() + ptrdiff_t(y) * width);
    FPixels = std::move(pixels);
  }
  FWidth = width;
  FHeight = height;
  if (IsIndexed(FPixelFormat) && FPalette.empty()) FPalette = FallbackPalette(FPixelFormat);
  DropSource();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == FPixelFormat) return;
  DropSource();
  FPixelFormat = format;
  FPalette.clear();
  switch (format) {
    case TPixelFormat::pf1bit:
    case TPixelFormat::pf4bit:
    case TPixelFormat::pf8bit: {
      // With a limit of 0, pf1bit never takes the exact-colour path and always maps to black and
      // white.
      const size_t limit = format == TPixelFormat::pf1bit   ? 0
                           : format == TPixelFormat::pf4bit ? 16
                                                            : 256;
      // Collect the distinct colours first: few enough, and they become the palette exactly.
      std::unordered_map<uint32_t, uint8_t> index;
      std::vector<uint32_t> colours;
      // Every pixel is made opaque, even after the distinct-colour count has passed the limit and
      // collecting has stopped.
      for (uint32_t& p : FPixels) {
        p |= 0xFF000000u;
        if (colours.size() > limit) continue;
        if (index.emplace(p, static_cast<uint8_t>(colours.size())).second) colours.push_back(p);
      }
      // A picture without pixels has no colours and takes the fallback palette.
      if (limit > 0 && colours.size() <= limit && !colours.empty()) {
        FPalette = std::move(colours);
        break;
      }
      FPalette = FallbackPalette(format);
      // Caches the nearest entry per distinct colour, so the palette is searched once per colour
      // and not once per pixel.
      std::unordered_map<uint32_t, uint32_t> nearest;
      for (uint32_t& p : FPixels) {
        auto it = nearest.find(p);
        if (it == nearest.end())
          it = nearest.emplace(p, FPalette[detail::NearestIndex(FPalette, p)]).first;
        p = it->second;
      }
      break;
    }
    case TPixelFormat::pf16bit:
      // Red and blue keep 5 bits and green keeps 6, and alpha is forced to 0xFF.
      for (uint32_t& p : FPixels)
        p = 0xFF000000u | Quantize(p >> 16 & 0xFF, 31) << 16 | Quantize(p >> 8 & 0xFF, 63) << 8 |
            Quantize(p & 0xFF, 31);
      break;
    case TPixelFormat::pf24bit:
      for (uint32_t& p : FPixels) p |= 0xFF000000u;
      break;
    case TPixelFormat::pf32bit:
      break;
  }
}

void TBitmap::Clear() {
  FWidth = FHeight = 0;
  FPixels.clear();
  FPixels.shrink_to_fit();
  DropSource();
}

bool TBitmap::HasAlpha() const {
  // A picture read from a BMP answers from its source; otherwise only pf32bit has alpha.
  return FSource ? FSource->hasAlpha : FPixelFormat == TPixelFormat::pf32bit;
}

void TBitmap::Fill(uint32_t argb) {
  if (!HasAlpha()) argb |= 0xFF000000u;
  std::fill(FPixels.begin(), FPixels.end(), argb);
}

uint32_t* TBitmap::ScanLine(int y) {
  // The width test also catches a picture whose height is non-zero but whose width is 0, since
  // SetSize then holds no pixels.
  if (y < 0 || y >= FHeight || FWidth == 0) throw EInvalidGraphic("Scan line index out of range");
  return FPixels.data() + size_t(y) * FWidth;
}

const uint32_t* TBitmap::ScanLine(int y) const {
  if (y < 0 || y >= FHeight || FWidth == 0) throw EInvalidGraphic("Scan line index out of range");
  return FPixels.data() + size_t(y) * FWidth;
}

uint32_t TBitmap::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return 0;
  return FPixels[size_t(y) * FWidth + x];
}

void TBitmap::SetPixel(int x, int y, uint32_t argb) {
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return;
  if (!HasAlpha()) argb |= 0xFF000000u;
  FPixels[size_t(y) * FWidth + x] = argb;
}

void TBitmap::LoadFromStream(TStream& stream) {
  // Remembered so that a failed load can move the stream back.
  const int64_t start = stream.Position();
  try {
    uint8_t header[14];
    stream.ReadBuffer(header, sizeof header);
    if (header[0] != 'B' || header[1] != 'M') throw EInvalidGraphic("Bitmap image is not valid");
    const uint32_t bfSize = uint32_t(header[2]) | uint32_t(header[3]) << 8 |
                            uint32_t(header[4]) << 16 | uint32_t(header[5]) << 24;
    // A size below the 14-byte file header plus 12 bytes cannot hold a BMP.
    if (bfSize < sizeof header + 12) throw EInvalidGraphic("Bitmap image is not valid");
    // Grow the buffer only as bytes actually arrive: bfSize alone justifies no allocation.
    std::vector<uint8_t> data(std::min<size_t>(bfSize, size_t(1) << 20));
    std::copy_n(header, sizeof header, data.begin());
    size_t have = sizeof header;
    while (have < bfSize) {
      if (have == data.size()) data.resize(std::min<size_t>(bfSize, data.size() * 2));
      const int64_t n = stream.Read(data.data() + have, int64_t(data.size() - have));
      // A stream that ends before bfSize bytes raises EReadError.
      if (n <= 0) throw EReadError();
      have += size_t(n);
    }
    // Decoding into a local first leaves *this unchanged when DecodeBmp throws.
    TBitmap loaded = detail::DecodeBmp(data.data(), data.size(), false);
    *this = std::move(loaded);
  } catch (...) {
    try {
      // Restoring the position can itself fail; that error is swallowed so the original one is
      // rethrown.
      stream.SetPosition(start);
    } catch (const Exception&) {
      // A stream that cannot go back keeps its position; the first error is the one to report.
    }
    throw;
  }
}

void TBitmap::LoadFromFile(const std::string& file) {
  // Reads the whole file, so its length, not bfSize, bounds the data given to the decoder.
  const std::vector<uint8_t> data = ReadFileBytes(file);
  *this = detail::DecodeBmp(data.data(), data.size(), true);
}

void TBitmap::SaveToStream(TStream& stream) const {
  const std::vector<uint8_t> data = detail::EncodeBmp(*this);
  stream.WriteBuffer(data.data(), int64_t(data.size()));
}

void TBitmap::SaveToFile(const std::string& file) const {
  const std::vector<uint8_t> data = detail::EncodeBmp(*this);
  // Encodes the whole file into memory before anything is written.
  WriteFileAtomic(file, data.data(), data.size());
}

}  // namespace velvora::platform
