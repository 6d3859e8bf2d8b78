// Windows BMP reader and writer.
//
// Reader: info headers of 12 (core), 16 and 64 (OS/2 2.x), 40, 52, 56, 108 and 124 bytes; 1/4/8-bit indexed, 16-bit
// (5-5-5 or masks), 24-bit, 32-bit (plain or masks), bottom-up and top-down; RLE8 and RLE4.
// Everything read is checked against the bytes there are before it is used.
//
// Writer: a picture read from a BMP is written with that BMP's headers, palette, gap and trailing
// bytes; each pixel whose value still decodes from the stored one is written as stored, so an
// unchanged picture comes out byte for byte. RLE pictures come out uncompressed. Pictures made in
// code get a plain 40-byte header (16-bit as 5-6-5 masks).

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "platform/base/Exception.h"
#include "platform/graphics/BmpCodec.h"

namespace velvora::platform::detail {

namespace {

// Message for every rejection in the reader; it is also handed to CheckPictureSize, so size-limit
// failures read the same as malformed data.
constexpr char kInvalid[] = "Bitmap image is not valid";
// Values of the info header's compression field. 6 is the bit-field form whose masks include an
// alpha mask.
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6;
// The file header holds the signature, bfSize at offset 2 and bfOffBits at offset 10. The info
// header follows it directly, and its first four bytes give its size.
constexpr size_t kFileHeader = 14;

[[noreturn]] void Invalid() { throw EInvalidGraphic(kInvalid); }

// Little-endian reads and writes. Put16 and Put32 keep only the low 16 or 32 bits of v.
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// One colour channel of a bit-field pixel. shift is the position of the mask's lowest set bit, and
// max is the channel's largest value once shifted down. max == 0 marks a channel that is not
// stored.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t max = 0;
};

// Turns a mask into a Channel; a zero mask gives an empty channel. For example, 0x03E0 gives shift
// 5 and max 31, and 31 & 32 == 0 passes. 0x0500 gives max 5, and 5 & 6 != 0, so it is rejected.
Channel MakeChannel(uint32_t mask) {
  Channel c;
  if (mask == 0) return c;
  c.mask = mask;
  c.shift = std::countr_zero(mask);
  c.max = mask >> c.shift;
  if ((c.max & (c.max + 1)) != 0) Invalid();  // masks must be one run of bits
  return c;
}

// Scales the channel's value to 0..255 with rounding. For a 5-bit value of 16: (16*255 + 15) / 31
// = 132. For 31: (7905 + 15) / 31 = 255.
uint32_t Expand(uint32_t word, const Channel& c) {
  if (c.max == 0) return 0;
  const uint64_t v = (word & c.mask) >> c.shift;
  return uint32_t((v * 255 + c.max / 2) / c.max);
}

// The inverse of Expand, rounding to the nearest stored value: (132*31 + 127) / 255 = 16, so 16
// survives a round trip. The product is computed in 64 bits because max is uint64_t.
uint32_t Compress(uint32_t value8, const Channel& c) {
  if (c.max == 0) return 0;
  return uint32_t((value8 * c.max + 127) / 255) << c.shift;
}

// Four channels built from red, green, blue and alpha masks. Any mask that is not one run of bits
// throws during construction.
struct Channels {
  Channel r, g, b, a;
  explicit Channels(const uint32_t masks[4])
      : r(MakeChannel(masks[0])),
        g(MakeChannel(masks[1])),
        b(MakeChannel(masks[2])),
        a(MakeChannel(masks[3])) {}
  // alphaOpaque: the picture's stored alphas are all 0 and read as opaque.
  uint32_t Decode(uint32_t word, bool alphaOpaque) const {
    // An absent alpha mask, or a picture whose stored alphas were all zero, decodes as fully
    // opaque.
    const uint32_t alpha = a.max == 0 || alphaOpaque ? 0xFFu : Expand(word, a);
    return alpha << 24 | Expand(word, r) << 16 | Expand(word, g) << 8 | Expand(word, b);
  }
  // Alpha bits are left at zero; callers OR in the alpha they want.
  uint32_t EncodeColour(uint32_t argb) const {
    return Compress(argb >> 16 & 0xFF, r) | Compress(argb >> 8 & 0xFF, g) |
           Compress(argb & 0xFF, b);
  }
};

// Only validated bit counts reach this, so the default case stands for 32.
TPixelFormat FormatOf(int bitCount) {
  switch (bitCount) {
    case 1:
      return TPixelFormat::pf1bit;
    case 4:
      return TPixelFormat::pf4bit;
    case 8:
      return TPixelFormat::pf8bit;
    case 16:
      return TPixelFormat::pf16bit;
    case 24:
      return TPixelFormat::pf24bit;
    default:
      return TPixelFormat::pf32bit;
  }
}

// The value after the switch is reached only for values outside the enumeration.
int BitCountOf(TPixelFormat format) {
  switch (format) {
    case TPixelFormat::pf1bit:
      return 1;
    case TPixelFormat::pf4bit:
      return 4;
    case TPixelFormat::pf8bit:
      return 8;
    case TPixelFormat::pf16bit:
      return 16;
    case TPixelFormat::pf24bit:
      return 24;
    case TPixelFormat::pf32bit:
      return 32;
  }
  return 24;
}

// Rows are padded to a multiple of 4 bytes. For example, width 3 at 24 bits gives (72 + 31) / 32 *
// 4 = 12 bytes, and width 5 at 1 bit gives 4 bytes.
uint64_t RowBytes(int64_t width, int bitCount) {
  return (uint64_t(width) * bitCount + 31) / 32 * 4;
}

// RLE8/RLE4 into an index plane (top-down). Pixels the data never reaches keep index 0; runs past
// the row's end are cut; a command cut short by the end of the data is an error.
void DecodeRle(const uint8_t* p, const uint8_t* end, bool rle8, int width, int height,
               size_t paletteSize, std::vector<uint8_t>& index) {
  // Because y counts from the bottom, each pixel is written to plane row height-1-y, which yields
  // a top-down plane.
  int64_t x = 0, y = 0;  // y counts rows from the bottom
  // Writes only inside the picture, and only written values are checked against the palette. x
  // still advances for pixels that fall outside, so later commands keep their positions.
  auto put = [&](uint32_t value) {
    if (x < width && y < height) {
      if (value >= paletteSize) Invalid();
      index[size_t(height - 1 - y) * width + size_t(x)] = uint8_t(value);
    }
    ++x;
  };
  // Decoding ends when fewer than two bytes remain, when every row has been passed, or at an
  // end-of-bitmap command.
  while (end - p >= 2 && y < height) {
    const uint32_t n = p[0], v = p[1];
    p += 2;
    if (n > 0) {
      const int64_t x0 = x;
      // An encoded run repeats v for n pixels. In RLE4 the pixels alternate between the high and
      // low nibble of v, so n=3 with v=0x12 yields 1, 2, 1.
      for (uint32_t i = 0; i < n && x < width; ++i) put(rle8 ? v : (i & 1 ? v & 15 : v >> 4));
      x = std::min<int64_t>(x0 + n, width);  // keep x bounded however long the row runs
      continue;
    }
    if (v == 0) {  // end of line
      x = 0;
      ++y;
    } else if (v == 1) {  // end of bitmap
      break;
    } else if (v == 2) {  // delta
      // A delta needs two more bytes. A large vertical step can push y past height, which ends the
      // loop.
      if (end - p < 2) Invalid();
      x = std::min<int64_t>(x + p[0], width);
      y += p[1];
      p += 2;
    } else {  // absolute run of v pixels, padded to a 16-bit boundary
      // RLE4 packs two pixels per byte, so an absolute run of v=5 takes 3 bytes, padded to 4.
      const size_t bytes = rle8 ? v : (v + 1) / 2;
      if (size_t(end - p) < bytes) Invalid();
      for (uint32_t i = 0; i < v; ++i) {
        const uint8_t byte = p[rle8 ? i : i / 2];
        put(rle8 ? byte : (i & 1 ? byte & 15 : byte >> 4));
      }
      x = std::min<int64_t>(x, width);
      // Skips the padding byte. If the data ends right after the run, the missing padding byte is
      // not required.
      p += std::min<size_t>((bytes + 1) & ~size_t(1), size_t(end - p));
    }
  }
}

}  // namespace

TBitmap DecodeBmp(const uint8_t* d, size_t size, bool wholeFile) {
  // The data must be at least long enough for the file header, the info header's size field and
  // the signature.
  if (size < kFileHeader + 4 || d[0] != 'B' || d[1] != 'M') Invalid();
  const uint32_t bfSize = Le32(d + 2);
  const uint32_t offBits = Le32(d + 10);
  const uint32_t infoSize = Le32(d + 14);
  // Only the header sizes listed here are accepted; any other value is rejected.
  if (infoSize != 12 && infoSize != 16 && infoSize != 40 && infoSize != 52 && infoSize != 56 &&
      infoSize != 64 && infoSize != 108 && infoSize != 124)
    Invalid();
  // The whole info header must lie within the data before any of its fields are read.
  if (size < kFileHeader + infoSize) Invalid();
  const uint8_t* info = d + kFileHeader;

  int64_t width, height;
  int bitCount;
  uint32_t compression = kBiRgb, sizeImage = 0, colorsUsed = 0;
  bool topDown = false;
  // The core header holds unsigned 16-bit sizes with no compression field, so such pictures are
  // always bottom-up and uncompressed.
  if (infoSize == 12) {
    width = Le16(info + 4);
    height = Le16(info + 6);
    bitCount = Le16(info + 10);
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) Invalid();
  } else {
    width = int32_t(Le32(info + 4));
    const int32_t h = int32_t(Le32(info + 8));
    if (h == INT32_MIN) Invalid();
    // A negative height marks rows stored top-down.
    topDown = h < 0;
    height = topDown ? -int64_t(h) : h;
    bitCount = Le16(info + 14);
    // The OS/2 2.x header may stop after the bit count (16 bytes); the fields it leaves out are
    // zero. Its full form (64 bytes) lays out the first 40 bytes as the Windows one does.
    if (infoSize != 16) {
      // Compression, image size and colours-used sit at the same offsets in every header of 40
      // bytes or more.
      compression = Le32(info + 16);
      sizeImage = Le32(info + 20);
      colorsUsed = Le32(info + 32);
    }
    // OS/2 compressions 3 and 4 are Huffman 1D and RLE24, not bit fields and JPEG.
    if (infoSize == 64 && compression != kBiRgb && compression != kBiRle8 && compression != kBiRle4)
      Invalid();
  }
  // Width is read signed from the larger headers, so a negative value is rejected here.
  if (width < 0) Invalid();
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
      bitCount != 32)
    Invalid();
  const bool rle = compression == kBiRle8 || compression == kBiRle4;
  const bool maskedCompression = compression == kBiBitfields || compression == kBiAlphaBitfields;
  // RLE8 requires 8 bits and RLE4 requires 4 bits, and neither may be top-down. Masks are only
  // allowed with 16 or 32 bits.
  if (rle) {
    if (topDown || bitCount != (compression == kBiRle8 ? 8 : 4)) Invalid();
  } else if (maskedCompression) {
    if (bitCount != 16 && bitCount != 32) Invalid();
  } else if (compression != kBiRgb) {
    Invalid();
  }
  if (width > kMaxPictureSide || height > kMaxPictureSide) Invalid();

  // pos tracks the first byte after the headers and any separate mask words.
  size_t pos = kFileHeader + infoSize;
  uint32_t masks[4] = {};
  if (maskedCompression) {
    // With 40- and 64-byte headers the masks follow the header: three words, or four for the alpha
    // form. Larger headers hold them inside, at 40..51, with alpha at 52 from 56 bytes on.
    if (infoSize == 40 || infoSize == 64) {
      const size_t count = compression == kBiAlphaBitfields ? 4 : 3;
      if (size - pos < 4 * count) Invalid();
      for (size_t i = 0; i < count; ++i) masks[i] = Le32(d + pos + 4 * i);
      pos += 4 * count;
    } else {
      for (size_t i = 0; i < 3; ++i) masks[i] = Le32(info + 40 + 4 * i);
      if (infoSize >= 56) masks[3] = Le32(info + 52);
    }
    // A 16-bit pixel cannot hold mask bits above bit 15.
    if (bitCount == 16)
      for (uint32_t m : masks)
        if (m > 0xFFFF) Invalid();
  } else if (bitCount == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }
  const Channels channels(masks);

  std::vector<uint32_t> palette;
  if (bitCount <= 8) {
    // Core palettes store 3-byte B,G,R entries; the others store 4-byte entries whose fourth byte
    // is not read.
    const size_t entrySize = infoSize == 12 ? 3 : 4;
    size_t count;
    if (infoSize == 12)  // core headers carry no count: as many entries as fit before the pixels
      count = offBits > pos ? std::min<size_t>(size_t(1) << bitCount, (offBits - pos) / 3) : 0;
    else
      count = colorsUsed != 0 ? colorsUsed : size_t(1) << bitCount;
    if (count == 0 || count > 256) Invalid();
    // The palette must lie wholly between the headers and bfOffBits, and bfOffBits must not lie
    // past the data.
    if (offBits < pos || (offBits - pos) / entrySize < count || offBits > size) Invalid();
    palette.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = d + pos + i * entrySize;
      // Every palette entry is made opaque.
      palette.push_back(0xFF000000u | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0]);
    }
  }
  // The same bounds apply to pictures without a palette, so the gap before the pixels is never
  // negative.
  if (offBits < pos || offBits > size) Invalid();

  const TPixelFormat format = FormatOf(bitCount);
  TBitmap result;
  if (width == 0 || height == 0) {
    // Nothing to read; the picture is empty (the engine writes empty pictures so).
    TBitmapAccess::Set(result, 0, 0, format, {}, std::move(palette), nullptr);
    return result;
  }

  // Where the pixel data ends, and how far the BMP reaches.
  const uint64_t rowBytes = RowBytes(width, bitCount);
  uint64_t pixelEnd;
  // Uncompressed data has a fixed length. For RLE, biSizeImage gives the length, and 0 leaves it
  // unknown.
  if (!rle)
    pixelEnd = offBits + rowBytes * uint64_t(height);
  else
    pixelEnd = sizeImage != 0 ? uint64_t(offBits) + sizeImage : offBits;
  size_t extent = size;
  // For a whole file, bfSize is trusted only if it covers the pixels and lies within the data;
  // otherwise the BMP reaches to the end of the data.
  if (wholeFile && bfSize >= pixelEnd && bfSize <= size) extent = bfSize;
  if (pixelEnd > extent) Invalid();
  // RLE data of unknown length may run to the end of the BMP. That also leaves the tail empty.
  if (rle && sizeImage == 0) pixelEnd = extent;
  const uint8_t* pixelData = d + offBits;
  // Also checks that the compressed input can produce a picture this large.
  CheckPictureSize(width, height, int64_t(pixelEnd - offBits), rle, kInvalid);

  auto source = std::make_shared<TBmpSource>();
  source->infoSize = infoSize;
  source->bitCount = bitCount;
  source->rle = rle;
  source->topDown = topDown;
  // Plain 16-bit pixels count as bit fields too, so their raw words are kept for writing back.
  source->bitfields = bitCount == 16 || maskedCompression;
  std::copy(std::begin(masks), std::end(masks), source->masks);
  source->storedSizeImage = sizeImage;
  // 1 byte per pixel for indices, 2 or 4 bytes for bit-field words, and 0 for 24-bit and plain
  // 32-bit pixels.
  source->rawBytes = bitCount <= 8 ? 1 : source->bitfields ? bitCount / 8 : 0;

  const int w = int(width), h = int(height);
  const size_t count = size_t(w) * h;
  std::vector<uint32_t> pixels(count);
  std::vector<uint8_t>& raw = source->raw;
  raw.resize(count * source->rawBytes);

  if (rle) {
    // The RLE decoder fills the raw index plane directly. Pixels it never reaches keep index 0 and
    // take palette entry 0, which exists because count >= 1.
    DecodeRle(pixelData, d + pixelEnd, compression == kBiRle8, w, h, palette.size(), raw);
    for (size_t i = 0; i < count; ++i) pixels[i] = palette[raw[i]];
  } else {
    for (int row = 0; row < h; ++row) {
      // In bottom-up data the file's first row is the picture's last, so row 0 lands at y = h-1.
      const int y = topDown ? row : h - 1 - row;
      const uint8_t* s = pixelData + rowBytes * uint64_t(row);
      uint32_t* out = pixels.data() + size_t(y) * w;
      uint8_t* rawOut = raw.data() + size_t(y) * w * source->rawBytes;
      switch (bitCount) {
        case 1:
        case 4:
        case 8: {
          const int perByte = 8 / bitCount;
          const uint32_t valueMask = (1u << bitCount) - 1;
          for (int x = 0; x < w; ++x) {
            // Pixels fill each byte from its top bits down. At 4 bits, x=0 has shift 4 and x=1 has
            // shift 0.
            const int shift = 8 - bitCount * (x % perByte + 1);
            const uint32_t v = s[x / perByte] >> shift & valueMask;
            // An index past the palette is rejected, for example value 5 with colorsUsed 2.
            if (v >= palette.size()) Invalid();
            rawOut[x] = uint8_t(v);
            out[x] = palette[v];
          }
          break;
        }
        case 16:
          for (int x = 0; x < w; ++x) {
            std::memcpy(rawOut + 2 * x, s + 2 * x, 2);
            out[x] = channels.Decode(Le16(s + 2 * x), false);
          }
          break;
        case 24:
          // 24-bit pixels are B,G,R bytes and are always opaque.
          for (int x = 0; x < w; ++x)
            out[x] =
                0xFF000000u | uint32_t(s[3 * x + 2]) << 16 | uint32_t(s[3 * x + 1]) << 8 | s[3 * x];
          break;
        case 32:
          if (source->bitfields) {
            for (int x = 0; x < w; ++x) {
              std::memcpy(rawOut + 4 * x, s + 4 * x, 4);
              out[x] = channels.Decode(Le32(s + 4 * x), false);
            }
          } else {
            // A plain 32-bit little-endian B,G,R,A word is already in ARGB order.
            for (int x = 0; x < w; ++x) out[x] = Le32(s + 4 * x);
          }
          break;
      }
    }
  }

  // Plain 32-bit pixels and masks with alpha carry alpha; when every stored alpha is 0 it is the
  // unused byte of a picture without alpha, so the picture reads as opaque.
  const bool alphaStored = (bitCount == 32 && !source->bitfields) || masks[3] != 0;
  if (alphaStored) {
    const bool anyAlpha =
        std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p >> 24 != 0; });
    source->hasAlpha = anyAlpha;
    source->alphaAllZero = !anyAlpha;
    // The picture is made opaque here. alphaAllZero lets the writer store the zeros again.
    if (!anyAlpha)
      for (uint32_t& p : pixels) p |= 0xFF000000u;
  }

  // prefix keeps everything before the pixels, including any gap. tail keeps the bytes from the
  // pixels' end to the end of the BMP.
  source->prefix.assign(d, d + offBits);
  source->tail.assign(d + pixelEnd, d + extent);
  TBitmapAccess::Set(result, w, h, format, std::move(pixels), std::move(palette),
                     std::move(source));
  return result;
}

namespace {

// Maps colours to palette indices: exact colours to their first entry, others to the nearest.
class PaletteMapper {
 public:
  // Only the first 1 << bitCount entries can be addressed by a pixel, so the rest are dropped.
  explicit PaletteMapper(const std::vector<uint32_t>& palette, int bitCount)
      : FPalette(palette.begin(),
                 palette.begin() + std::min(palette.size(), size_t(1) << bitCount)) {
    // Filling from the back leaves the lowest index for colours that appear more than once. Alpha
    // is ignored.
    for (size_t i = FPalette.size(); i-- > 0;) FCache[FPalette[i] & 0xFFFFFF] = uint8_t(i);
  }
  // Each colour absent from the palette is searched once and then remembered.
  uint8_t Map(uint32_t argb) {
    const uint32_t rgb = argb & 0xFFFFFF;
    auto it = FCache.find(rgb);
    if (it == FCache.end()) it = FCache.emplace(rgb, NearestIndex(FPalette, rgb)).first;
    return it->second;
  }
  const std::vector<uint32_t>& Palette() const { return FPalette; }

 private:
  std::vector<uint32_t> FPalette;
  std::unordered_map<uint32_t, uint8_t> FCache;
};

// ORs the index into the byte, most significant bits first, so the row must start zeroed.
void PutIndex(uint8_t* row, int x, int bitCount, uint8_t index) {
  const int perByte = 8 / bitCount;
  const int shift = 8 - bitCount * (x % perByte + 1);
  row[x / perByte] |= uint8_t(index << shift);
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const TBitmap& bitmap) {
  const TBmpSource* source = TBitmapAccess::Source(bitmap);
  const std::vector<uint32_t>& pixels = TBitmapAccess::Pixels(bitmap);
  const std::vector<uint32_t>& palette = bitmap.Palette();
  const int w = bitmap.Width(), h = bitmap.Height();
  // A picture read from a BMP keeps that BMP's bit count, whatever its pixel format now says.
  const int bitCount = source ? source->bitCount : BitCountOf(bitmap.PixelFormat());
  const bool indexed = bitCount <= 8;
  const uint64_t rowBytes = RowBytes(w, bitCount);
  // An empty picture gets headers only.
  const uint64_t pixelBytes = bitmap.Empty() ? 0 : rowBytes * uint64_t(h);

  std::vector<uint8_t> out;
  uint32_t masks[4] = {};
  bool alphaOpaque = false, writeZeroAlpha = false;
  if (source) {
    std::copy(std::begin(source->masks), std::end(source->masks), masks);
    // The stored headers, palette and gap are reused, and only bfSize and a few fields are
    // patched.
    out = source->prefix;
    const uint64_t total = out.size() + pixelBytes + source->tail.size();
    if (total > UINT32_MAX) throw EInvalidGraphic("Bitmap too large to save");
    Put32(out.data() + 2, uint32_t(total));
    uint8_t* info = out.data() + kFileHeader;
    // RLE data is written uncompressed, so the compression and size fields change.
    if (source->rle) {
      Put32(info + 16, kBiRgb);
      Put32(info + 20, uint32_t(pixelBytes));
      // An embedded colour profile behind the pixels moves with them.
      if (source->infoSize == 124 && !source->tail.empty()) {
        // total minus tail minus pixelBytes is the prefix size, bfOffBits, so this is where the
        // old RLE data ended.
        const uint64_t oldEnd = total - source->tail.size() - pixelBytes + source->storedSizeImage;
        const uint32_t profile = Le32(info + 112);
        // The profile offset counts from the info header. A profile at or past the old pixel end
        // moves by the change in pixel size; for example, 100 RLE bytes becoming 400 moves it by
        // 300.
        if (profile + kFileHeader >= oldEnd)
          Put32(info + 112, uint32_t(profile + pixelBytes - source->storedSizeImage));
      }
    } else if (source->infoSize >= 40 && source->storedSizeImage != 0 &&
               source->storedSizeImage != pixelBytes) {
      Put32(info + 20, uint32_t(pixelBytes));
    }
    alphaOpaque = source->alphaAllZero;
    // The zero alphas are written back only while every pixel is still opaque. Once any pixel has
    // changed alpha, real alphas are written.
    writeZeroAlpha = alphaOpaque && std::all_of(pixels.begin(), pixels.end(),
                                                [](uint32_t p) { return p >> 24 == 0xFF; });
  } else {
    // Pictures made in code get a 40-byte header. 16-bit pictures get 5-6-5 masks, and indexed
    // ones get a palette capped to what their bit count can address.
    const bool masked = bitCount == 16;
    std::vector<uint32_t> used(
        palette.begin(),
        palette.begin() + (indexed ? std::min(palette.size(), size_t(1) << bitCount) : 0));
    // For example, 8-bit pixels with 256 entries give 14 + 40 + 1024 = 1078.
    const uint32_t offBits = uint32_t(kFileHeader + 40 + (masked ? 12 : 0) + 4 * used.size());
    const uint64_t total = offBits + pixelBytes;
    if (total > UINT32_MAX) throw EInvalidGraphic("Bitmap too large to save");
    out.assign(offBits, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(&out[2], uint32_t(total));
    Put32(&out[10], offBits);
    uint8_t* info = &out[kFileHeader];
    Put32(info, 40);
    Put32(info + 4, uint32_t(w));
    // A positive height makes the rows bottom-up.
    Put32(info + 8, uint32_t(h));
    Put16(info + 12, 1);
    Put16(info + 14, uint32_t(bitCount));
    Put32(info + 16, masked ? kBiBitfields : kBiRgb);
    Put32(info + 20, uint32_t(pixelBytes));
    Put32(info + 32, uint32_t(used.size()));
    if (masked) {
      masks[0] = 0xF800;
      masks[1] = 0x07E0;
      masks[2] = 0x001F;
      for (int i = 0; i < 3; ++i) Put32(info + 40 + 4 * i, masks[i]);
    }
    // Entries are stored as B,G,R with a zero fourth byte.
    for (size_t i = 0; i < used.size(); ++i) {
      uint8_t* e = &out[kFileHeader + 40 + 4 * i];
      e[0] = uint8_t(used[i]);
      e[1] = uint8_t(used[i] >> 8);
      e[2] = uint8_t(used[i] >> 16);
    }
  }
  if (bitmap.Empty()) return out;

  const size_t pixelStart = out.size();
  // The zero fill supplies the row padding and the cleared bytes that PutIndex ORs into.
  out.resize(pixelStart + pixelBytes, 0);
  const bool topDown = source && source->topDown;
  const bool keepRaw = source && source->rawBytes > 0;
  const Channels channels(masks);
  // Without an alpha mask, a stored word can only be matched on colour.
  const bool colourOnly = masks[3] == 0;  // the stored word has no alpha to compare
  std::optional<PaletteMapper> mapper;
  if (indexed) mapper.emplace(palette, bitCount);

  for (int y = 0; y < h; ++y) {
    // Bottom-up files store picture row y at file row h-1-y.
    const int row = topDown ? y : h - 1 - y;
    uint8_t* d = out.data() + pixelStart + rowBytes * uint64_t(row);
    const uint32_t* px = pixels.data() + size_t(y) * w;
    const uint8_t* raw = keepRaw ? source->raw.data() + size_t(y) * w * source->rawBytes : nullptr;
    switch (bitCount) {
      case 1:
      case 4:
      case 8:
        for (int x = 0; x < w; ++x) {
          uint8_t index;
          // The stored index is kept while its palette colour still matches the pixel, so
          // duplicate palette colours keep their own indices. Otherwise the nearest entry is used.
          if (raw && raw[x] < palette.size() && ((palette[raw[x]] ^ px[x]) & 0xFFFFFF) == 0)
            index = raw[x];
          else
            index = mapper->Map(px[x]);
          if (bitCount == 8)
            d[x] = index;
          else
            PutIndex(d, x, bitCount, index);
        }
        break;
      case 16:
      case 32:
        // Plain 32-bit pixels, and all 32-bit pictures made in code, are written as ARGB words.
        // Alpha is cleared when the original zeros are being restored.
        if (bitCount == 32 && !keepRaw) {
          for (int x = 0; x < w; ++x) Put32(d + 4 * x, writeZeroAlpha ? px[x] & 0xFFFFFF : px[x]);
          break;
        }
        for (int x = 0; x < w; ++x) {
          uint32_t word;
          const uint32_t stored =
              raw ? (bitCount == 16 ? Le16(raw + 2 * x) : Le32(raw + 4 * x)) : 0;
          // The stored word is decoded the way the reader decoded it, so an unchanged pixel
          // compares equal.
          const uint32_t decoded = raw ? channels.Decode(stored, alphaOpaque) : 0;
          if (raw && (colourOnly ? ((decoded ^ px[x]) & 0xFFFFFF) == 0 : decoded == px[x])) {
            word = stored;
            // The stored alpha was zero but must now read as opaque, because some other pixel is
            // no longer opaque. For example, after one pixel is made translucent, unchanged pixels
            // get their alpha bits set to the maximum.
            if (alphaOpaque && !writeZeroAlpha)
              word = (word & ~masks[3]) | Compress(0xFF, channels.a);
          } else {
            word = channels.EncodeColour(px[x]);
            // A changed pixel is encoded afresh. With no alpha mask, Compress adds nothing.
            if (!writeZeroAlpha) word |= Compress(px[x] >> 24, channels.a);
          }
          if (bitCount == 16)
            Put16(d + 2 * x, word);
          else
            Put32(d + 4 * x, word);
        }
        break;
      case 24:
        for (int x = 0; x < w; ++x) {
          // 24-bit output is B,G,R; alpha is dropped.
          d[3 * x] = uint8_t(px[x]);
          d[3 * x + 1] = uint8_t(px[x] >> 8);
          d[3 * x + 2] = uint8_t(px[x] >> 16);
        }
        break;
    }
  }
  // The trailing bytes follow the pixels, matching the bfSize written above.
  if (source) out.insert(out.end(), source->tail.begin(), source->tail.end());
  return out;
}

}  // namespace velvora::platform::detail
