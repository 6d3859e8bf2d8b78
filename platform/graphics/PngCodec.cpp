// PNG reading and writing with libpng. libpng's error callback longjmps back into the frame that
// called setjmp (png_jmpbuf); those frames hold only C objects and raw pointers, and every
// callback of ours is noexcept, so no C++ exception crosses libpng's frames.

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/graphics/BmpCodec.h"

namespace velvora::platform {

namespace {

// png_set_bgr and the fillers below are chosen so that the four bytes libpng moves per pixel read
// as one 0xAARRGGBB word in native byte order.
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// State shared between the entry points and libpng's callbacks, reached through the error and I/O
// pointers; it also carries the message that DecodeInto and Encode throw.
struct PngJob {
  // reading
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;
  int width = 0;
  int height = 0;
  // Owned by DecodeInto, so the pixels outlive libpng's structs and can be moved into the bitmap
  // afterwards.
  std::vector<uint32_t>* pixels = nullptr;
  std::vector<png_bytep>* rows = nullptr;
  // writing
  std::vector<uint8_t>* output = nullptr;
  const TBitmap* bitmap = nullptr;
  char message[200] = {};
};

PngJob* JobOf(png_structp png) { return static_cast<PngJob*>(png_get_error_ptr(png)); }

// Stores the text in the job before jumping, because the longjmp to the setjmp in DecodePng or
// EncodePng carries none.
void ErrorFn(png_structp png, png_const_charp message) {
  std::snprintf(JobOf(png)->message, sizeof JobOf(png)->message, "PNG image is not valid: %s",
                message);
  png_longjmp(png, 1);
}

void WarningFn(png_structp, png_const_charp) {}

void ReadFn(png_structp png, png_bytep out, size_t count) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  // Subtracting first keeps the test free of overflow: with size 100, position 96 and count 8, 4 <
  // 8 fails. An empty input fails on the signature with "PNG image is not valid: unexpected end of
  // data".
  if (job->size - job->position < count) png_error(png, "unexpected end of data");
  std::memcpy(out, job->data + job->position, count);
  job->position += count;
}

bool Fail(PngJob* job, const char* message) {
  std::snprintf(job->message, sizeof job->message, "%s", message);
  return false;
}

// Turns CheckPictureSize's exception into a bool, so no exception passes through DecodePng's
// setjmp frame.
bool SizeAllowed(int64_t w, int64_t h, size_t inputBytes) noexcept {
  try {
    detail::CheckPictureSize(w, h, int64_t(inputBytes), true, "");
    return true;
  } catch (...) {
    return false;
  }
}

// Zero-fills width * height words and points row y at word y * width, so each row is width * 4
// bytes, the size checked just before the call; bad_alloc becomes false.
bool Allocate(PngJob* job, size_t width, size_t height) noexcept {
  try {
    job->pixels->assign(width * height, 0);
    job->rows->resize(height);
    for (size_t y = 0; y < height; ++y)
      (*job->rows)[y] = reinterpret_cast<png_bytep>(job->pixels->data() + y * width);
    return true;
  } catch (...) {
    return false;
  }
}

// C-only frame (see the top of the file).
bool DecodePng(PngJob* job) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, ErrorFn, WarningFn);
  if (!png) return Fail(job, "Out of memory while decoding a PNG image");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Fail(job, "Out of memory while decoding a PNG image");
  }
  // Reached again with a nonzero value after ErrorFn's longjmp, with the message already in the
  // job.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, job, ReadFn);
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_set_chunk_cache_max(png, 1000);
  png_set_chunk_malloc_max(png, 16u << 20);
  // libpng only warns when a chunk exceeds that limit and then reserves what the chunk claims.
  // The pixels need nothing but IHDR, PLTE, tRNS and IDAT: every other chunk (text, profiles,
  // unknown ones) is skipped unread, so a claim costs no memory.
  // (libpng's list holds each name as 5 bytes, terminator included.)
  static const png_byte kSkipped[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0"
                                     "sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, int(sizeof kSkipped / 5));
  png_read_info(png, info);

  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (!SizeAllowed(w, h, job->size)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Fail(job, "PNG image is too large");
  }
  const int colorType = png_get_color_type(png, info);
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  // Taken from the colour type before expansion; a tRNS chunk counts as alpha because
  // png_set_expand turns it into an alpha channel.
  const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  if (kLittleEndian) {
    png_set_bgr(png);  // B, G, R, A in memory is 0xAARRGGBB in a little-endian word
    // An opaque image gets a 0xFF byte after B, G, R, so every pixel still fills a word and has
    // alpha 255.
    if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  } else {
    // Big-endian words need A first: either a filler before R, G, B, or the alpha moved to the
    // front.
    if (!alpha)
      png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
    else
      png_set_swap_alpha(png);  // A, R, G, B
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // After the transformations every row must be exactly four bytes per pixel (400 bytes for a
  // 100-pixel row), the layout Allocate gives; anything else is refused.
  if (png_get_rowbytes(png, info) != size_t(w) * 4) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Fail(job, "PNG image is not valid");
  }
  if (!Allocate(job, w, h)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Fail(job, "Out of memory while decoding a PNG image");
  }
  png_read_image(png, job->rows->data());
  job->width = int(w);
  job->height = int(h);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// An allocation failure is caught first and only then reported through png_error, so no C++
// exception unwinds libpng's frames.
void WriteFn(png_structp png, png_bytep data, size_t count) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  bool ok = true;
  try {
    job->output->insert(job->output->end(), data, data + count);
  } catch (...) {
    ok = false;
  }
  if (!ok) png_error(png, "out of memory");
}

void FlushFn(png_structp) {}

// C-only frame (see the top of the file).
bool EncodePng(PngJob* job) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, job, ErrorFn, WarningFn);
  if (!png) return Fail(job, "Out of memory while writing a PNG image");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return Fail(job, "Out of memory while writing a PNG image");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  const TBitmap& b = *job->bitmap;
  // Picks RGBA or RGB output, so an opaque picture is written without an alpha channel.
  const bool alpha = b.HasAlpha();
  png_set_write_fn(png, job, WriteFn, FlushFn);
  png_set_IHDR(png, info, png_uint_32(b.Width()), png_uint_32(b.Height()), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The mirror of DecodePng's setup: each native 0xAARRGGBB word becomes R, G, B, and A only when
  // alpha is kept.
  if (kLittleEndian) {
    png_set_bgr(png);
    if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);  // drops the fourth byte
  } else {
    if (!alpha)
      png_set_filler(png, 0, PNG_FILLER_BEFORE);
    else
      png_set_swap_alpha(png);
  }
  for (int y = 0; y < b.Height(); ++y)
    png_write_row(png, b.Bits() + size_t(y) * size_t(b.Stride()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

void DecodeInto(const uint8_t* data, size_t size, TBitmap& bitmap) {
  std::vector<uint32_t> pixels;
  std::vector<png_bytep> rows;
  PngJob job;
  job.data = data;
  job.size = size;
  job.pixels = &pixels;
  job.rows = &rows;
  if (!DecodePng(&job)) throw EInvalidGraphic(job.message);
  // The decoded pixels are moved into the bitmap as a 32-bit picture.
  detail::TBitmapAccess::Set(bitmap, job.width, job.height, TPixelFormat::pf32bit,
                             std::move(pixels), {}, nullptr);
}

std::vector<uint8_t> Encode(const TBitmap& bitmap) {
  if (bitmap.Empty()) throw EInvalidGraphic("Cannot save an empty picture as PNG");
  std::vector<uint8_t> output;
  PngJob job;
  job.output = &output;
  job.bitmap = &bitmap;
  if (!EncodePng(&job)) throw EInvalidGraphic(job.message);
  return output;
}

}  // namespace

// Decodes into a separate bitmap, so bitmap keeps its old picture when decoding throws.
void LoadPngToBitmap(const std::string& file, TBitmap& bitmap) {
  const std::vector<uint8_t> data = ReadFileBytes(file);
  TBitmap loaded;
  DecodeInto(data.data(), data.size(), loaded);
  bitmap = std::move(loaded);
}

void LoadPngFromStream(TStream& stream, TBitmap& bitmap) {
  // Reads everything from the current position to the end; a position at or past the end gives an
  // empty buffer.
  const int64_t start = stream.Position();
  const int64_t left = stream.Size() - start;
  std::vector<uint8_t> data(size_t(left > 0 ? left : 0));
  stream.ReadBuffer(data.data(), int64_t(data.size()));
  TBitmap loaded;
  try {
    DecodeInto(data.data(), data.size(), loaded);
  } catch (...) {
    // On a decoding failure the stream goes back to where it started before the exception
    // continues.
    stream.SetPosition(start);
    throw;
  }
  bitmap = std::move(loaded);
}

void SavePngToStream(const TBitmap& bitmap, TStream& stream) {
  const std::vector<uint8_t> data = Encode(bitmap);
  stream.WriteBuffer(data.data(), int64_t(data.size()));
}

void SavePngToFile(const TBitmap& bitmap, const std::string& file) {
  const std::vector<uint8_t> data = Encode(bitmap);
  WriteFileAtomic(file, data.data(), data.size());
}

}  // namespace velvora::platform
