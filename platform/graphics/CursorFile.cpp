/*
 * Decodes cursor files into a 32-bit picture with a hot spot, and holds the application's cursor
 * installer. DecodeCursor reads the directory and picks one entry. It checks that the entry's
 * bytes lie inside the file and hands them to the PNG or DIB decoder. LoadCursorFile reads a whole
 * file up to the size limit and wraps any decoding failure in an error naming the path. The
 * function-local installer and map of waiting cursors are shared by SetCursorInstaller and
 * InstallApplicationCursor. Pictures installed before an installer exists are kept per number and
 * replayed when one is set.
 */
#include "platform/graphics/CursorFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/graphics/BmpCodec.h"

namespace velvora::platform {
namespace {

// Byte sizes of the directory header, of each directory entry, and of the DIB info header.
constexpr size_t kHeaderBytes = 6;
constexpr size_t kEntryBytes = 16;
constexpr size_t kInfoHeaderBytes = 40;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

[[noreturn]] void Fail(const std::string& why) { throw EInvalidGraphic("Not a valid cursor: " + why); }

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
// Cursor fields are little-endian; PNG header fields are big-endian.
uint32_t U32BE(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]); }
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = uint8_t(v);
  out[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TBitmap DecodePngImage(const uint8_t* data, size_t size) {
  // The sides are checked in the header before the decoder allocates anything.
  if (size < 24 || std::memcmp(data + 12, "IHDR", 4) != 0) Fail("PNG image without a header");
  const uint32_t w = U32BE(data + 16), h = U32BE(data + 20);
  if (w == 0 || h == 0 || w > uint32_t(kMaxCursorSide) || h > uint32_t(kMaxCursorSide))
    Fail("PNG image larger than 256 x 256");
  TReadOnlyMemoryStream s(data, int64_t(size));
  TBitmap b;
  LoadPngFromStream(s, b);
  b.SetPixelFormat(TPixelFormat::pf32bit);
  return b;
}

// A headerless DIB: info header, palette, colour rows and AND rows, both bottom-up, the header's
// height counting both. The colour part is handed to the BMP reader behind a file header.
TBitmap DecodeDibImage(const uint8_t* data, size_t size) {
  // The size check also keeps every field read below inside data.
  if (size < kInfoHeaderBytes || U32(data) != kInfoHeaderBytes) Fail("image header is not 40 bytes");
  const int32_t width = int32_t(U32(data + 4)), doubled = int32_t(U32(data + 8));
  const uint16_t bitCount = U16(data + 14);
  const uint32_t compression = U32(data + 16), clrUsed = U32(data + 32);
  // The stored height covers colour rows and mask rows, so it must be even and at least 2: a 32 x
  // 32 cursor stores 64.
  if (width < 1 || width > kMaxCursorSide || doubled < 2 || doubled > 2 * kMaxCursorSide || doubled % 2)
    Fail("image size out of range");
  if (compression != 0) Fail("compressed image");
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
    Fail("unsupported bit count");
  if (clrUsed > 256 || (bitCount <= 8 && clrUsed > (1u << bitCount))) Fail("palette too large");
  // For up to 8 bits, a clrUsed of 0 means a full palette of 2^bitCount entries. Above 8 bits,
  // only clrUsed entries are present.
  const size_t colors = bitCount <= 8 ? (clrUsed ? clrUsed : (size_t(1) << bitCount)) : clrUsed;
  const size_t w = size_t(width), h = size_t(doubled / 2);
  // Rows are padded to 4 bytes. Width 32 at 4 bits gives (128 + 31) / 32 * 4 = 16 bytes, and its
  // mask rows (32 + 31) / 32 * 4 = 4 bytes.
  const size_t xorStride = (w * bitCount + 31) / 32 * 4, andStride = (w + 31) / 32 * 4;
  const size_t pixelsAt = kInfoHeaderBytes + colors * 4;
  const size_t andAt = pixelsAt + xorStride * h;
  if (andAt + andStride * h > size) Fail("image data truncated");

  // A BMP file is built from a 14-byte file header followed by the info header, palette and colour
  // rows, leaving out the mask rows. Its size goes at offset 2 and the pixel offset at 10.
  std::vector<uint8_t> bmp(14 + andAt);
  bmp[0] = 'B';
  bmp[1] = 'M';
  Put32(bmp, 2, uint32_t(bmp.size()));
  Put32(bmp, 10, uint32_t(14 + pixelsAt));
  std::memcpy(bmp.data() + 14, data, andAt);
  // The height in the copied header is halved so the reader sees only the colour rows. Planes is
  // forced to 1 and the image size left at 0.
  Put32(bmp, 14 + 8, uint32_t(h));  // the colour part alone
  Put16(bmp, 14 + 12, 1);           // planes
  Put32(bmp, 14 + 20, 0);           // image size: computed
  const TBitmap colour = detail::DecodeBmp(bmp.data(), bmp.size(), true);
  if (colour.Width() != width || colour.Height() != int(h)) Fail("image size out of range");

  bool ownAlpha = false;
  // The image's alpha bytes are used only if at least one is nonzero. All-zero alpha falls back to
  // the AND mask.
  if (bitCount == 32)
    for (size_t y = 0; y < h && !ownAlpha; ++y)
      for (size_t x = 0; x < w && !ownAlpha; ++x) ownAlpha = data[pixelsAt + y * xorStride + x * 4 + 3] != 0;
  TBitmap out(width, int(h), TPixelFormat::pf32bit);
  for (size_t y = 0; y < h; ++y) {
    const size_t row = h - 1 - y;  // stored bottom-up
    for (size_t x = 0; x < w; ++x) {
      uint32_t alpha;
      if (ownAlpha)
        alpha = data[pixelsAt + row * xorStride + x * 4 + 3];
      else
        alpha = (data[andAt + row * andStride + x / 8] >> (7 - x % 8)) & 1 ? 0 : 0xFF;
      // The colour comes from the decoded bitmap and the alpha replaces whatever it held.
      out.SetPixel(int(x), int(y), (colour.Pixel(int(x), int(y)) & 0xFFFFFFu) | alpha << 24);
    }
  }
  return out;
}

TCursorInstaller& Installer() {
  static TCursorInstaller installer;
  return installer;
}

// Cursors a skin brought before anyone could install them.
std::map<int, TCursorPicture>& Waiting() {
  static std::map<int, TCursorPicture> waiting;
  return waiting;
}

}  // namespace

TCursorPicture DecodeCursor(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes || U16(data) != 0 || U16(data + 2) != 2) Fail("no cursor directory");
  const size_t count = U16(data + 4);
  if (count == 0) Fail("no images");
  if (kHeaderBytes + count * kEntryBytes > size) Fail("directory truncated");
  size_t best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = data + kHeaderBytes + i * kEntryBytes;
    // An entry side of 0 stands for 256.
    const int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    // Distance to 32 x 32 is summed over both sides, and the strict < keeps the first of equals:
    // 48 x 48 and 16 x 16 both score 32.
    const int distance = std::abs(w - 32) + std::abs(h - 32);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  const uint8_t* e = data + kHeaderBytes + best * kEntryBytes;
  // Read into 64 bits; offset is checked against size before size - offset is formed, so nothing
  // wraps. The image must also start after the directory.
  const uint64_t bytes = U32(e + 8), offset = U32(e + 12);
  if (offset < kHeaderBytes + count * kEntryBytes || offset > size || bytes > size - offset)
    Fail("image outside the file");
  const uint8_t* image = data + offset;
  TCursorPicture out;
  if (bytes >= sizeof kPngSignature && std::memcmp(image, kPngSignature, sizeof kPngSignature) == 0)
    out.Picture = DecodePngImage(image, size_t(bytes));
  else
    out.Picture = DecodeDibImage(image, size_t(bytes));
  // The hot spot is clamped to the last pixel on each axis: 40 in a 32-wide picture becomes 31.
  out.HotSpot = TPoint{std::min<int>(U16(e + 4), out.Picture.Width() - 1),
                       std::min<int>(U16(e + 6), out.Picture.Height() - 1)};
  return out;
}

TCursorPicture LoadCursorFile(const std::string& path) {
  // Opening happens outside the try, so an open failure is not rewrapped as EInvalidGraphic.
  TFileStream in(path, fmOpenRead);
  const int64_t size = in.Size();
  try {
    if (size > kMaxCursorFileBytes) Fail("file larger than 1 MiB");
    // A negative size reads nothing, and DecodeCursor then fails for lack of a directory.
    std::vector<uint8_t> data(size_t(std::max<int64_t>(size, 0)));
    in.ReadBuffer(data.data(), int64_t(data.size()));
    return DecodeCursor(data.data(), data.size());
  } catch (const Exception& e) {
    throw EInvalidGraphic("Cannot read the cursor \"" + path + "\": " + e.Message());
  }
}

TCursorInstaller SetCursorInstaller(TCursorInstaller installer) {
  TCursorInstaller before = std::exchange(Installer(), std::move(installer));
  // Setting an empty installer leaves waiting cursors in place.
  if (!Installer()) return before;
  std::map<int, TCursorPicture> waiting;
  waiting.swap(Waiting());
  // The waiting map is emptied before the replay. Its cursors go in by ascending number and are
  // then discarded.
  for (const auto& [number, cursor] : waiting) Installer()(number, cursor);
  return before;
}

bool InstallApplicationCursor(int number, const TCursorPicture& cursor) {
  if (!Installer()) {
    // A later picture for the same number replaces the earlier one.
    Waiting()[number] = cursor;
    return false;
  }
  Installer()(number, cursor);
  return true;
}

}  // namespace velvora::platform
