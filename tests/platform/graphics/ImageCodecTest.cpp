// PNG and JPEG reading, against files the test writes with libpng and libjpeg directly.

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/graphics/Bitmap.h"

namespace velvora::platform {
namespace {

struct PngSpec {
  int width = 1, height = 1, colorType = PNG_COLOR_TYPE_RGB, bitDepth = 8;
  bool interlaced = false;
  std::vector<std::vector<uint8_t>> rows;  // packed as libpng expects them
  std::vector<png_color> palette;
  std::vector<uint8_t> transparency;
};

void AppendPng(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// Plain C-style writer: any libpng error ends in an empty result.
std::vector<uint8_t> WritePng(const PngSpec& s) {
  // out is declared before the setjmp so that the error branch, reached by a longjmp out of any
  // later libpng call, can clear it and return it.
  std::vector<uint8_t> out;
  std::vector<png_bytep> rows;
  // libpng's row type is a non-const pointer, so the pointers into the spec's rows are cast to it;
  // the rows vector must outlive png_write_image.
  for (const auto& r : s.rows) rows.push_back(const_cast<png_bytep>(r.data()));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng jumps back here on an error. The write struct is freed and an empty vector is returned,
  // which the test loop catches with ASSERT_FALSE before any decoding.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    out.clear();
    return out;
  }
  // There is no flush callback, and every byte libpng produces is appended to out in order through
  // AppendPng.
  png_set_write_fn(png, &out, AppendPng, nullptr);
  png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // PLTE is set only for palette cases. A tRNS shorter than the palette gives alpha to the first
  // entries only, so index 2 in the palette case stays opaque.
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
  if (!s.transparency.empty())
    png_set_tRNS(png, info, s.transparency.data(), int(s.transparency.size()), nullptr);
  // libpng needs this order: the info chunks, then all image rows, then the end chunk.
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct JpegSpec {
  int width, height, components;
  J_COLOR_SPACE space;
  std::vector<uint8_t> samples;  // rows of width * components bytes
};

std::vector<uint8_t> WriteJpeg(const JpegSpec& s) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows buffer itself. buffer and size are final only after
  // jpeg_finish_compress, and the buffer is released with std::free once it has been copied.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = s.width;
  cinfo.image_height = s.height;
  cinfo.input_components = s.components;
  cinfo.in_color_space = s.space;
  // jpeg_set_defaults reads in_color_space, so the fields above must be set first. TRUE in
  // jpeg_set_quality keeps the quantisation tables within the baseline range.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  // Each call writes one row and advances next_scanline, so the row offset is next_scanline *
  // width * components. For the 16 x 8 RGB spec, row 2 starts at byte 96.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(s.samples.data() +
                                        size_t(cinfo.next_scanline) * s.width * s.components);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// The decoder reads straight from the vector through a read-only stream, and any EInvalidGraphic
// it throws reaches the test.
TBitmap PngFrom(const std::vector<uint8_t>& bytes) {
  TReadOnlyMemoryStream s(bytes.data(), int64_t(bytes.size()));
  TBitmap b;
  LoadPngFromStream(s, b);
  return b;
}

TBitmap JpegFrom(const std::vector<uint8_t>& bytes) {
  TReadOnlyMemoryStream s(bytes.data(), int64_t(bytes.size()));
  TBitmap b;
  LoadJpegFromStream(s, b);
  return b;
}

// Lossy pixels: each channel within `tolerance`.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance) {
  // All four bytes, alpha included, are compared at shifts 0, 8, 16 and 24. With tolerance 12,
  // 0xFFF40A03 is near 0xFFFF0000: the differences are 3, 10, 11 and 0.
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = int(actual >> shift & 0xFF), e = int(expected >> shift & 0xFF);
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
  }
  return ::testing::AssertionSuccess();
}

// Each spec is encoded by libpng and decoded by the code under test. The expected values are
// 0xAARRGGBB, row by row.
TEST(PngRead, DecodesEveryColourTypeToStraightArgb) {
  struct Case {
    const char* name;
    PngSpec layout;
    std::vector<uint32_t> pixels;  // row by row
  };
  std::vector<Case> cases;
  {
    PngSpec s;
    s.width = 2;
    s.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // There are two RGBA pixels: red at alpha 128 gives 0x80FF0000, and opaque blue gives
    // 0xFF0000FF.
    s.rows = {{255, 0, 0, 128, 0, 0, 255, 255}};
    cases.push_back({"RGBA keeps alpha unpremultiplied", s, {0x80FF0000, 0xFF0000FF}});
  }
  {
    PngSpec s;
    s.width = 3;
    s.colorType = PNG_COLOR_TYPE_PALETTE;
    s.bitDepth = 2;
    s.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    s.transparency = {0, 255};
    // 0x18 is binary 00011000. Read as 2-bit fields from the top, that is 00, 01, 10, and the last
    // field is row padding.
    s.rows = {{0x18}};  // indices 0, 1, 2
    cases.push_back({"2-bit palette with tRNS", s, {0x00FF0000, 0xFF00FF00, 0xFF0000FF}});
  }
  {
    PngSpec s;
    s.width = 2;
    s.colorType = PNG_COLOR_TYPE_GRAY;
    s.bitDepth = 16;
    // A 16-bit grey sample keeps its high byte: 0xFFFF becomes 0xFF and 0x1234 becomes 0x12,
    // spread over R, G and B.
    s.rows = {{0xFF, 0xFF, 0x12, 0x34}};
    cases.push_back({"16-bit grey", s, {0xFFFFFFFF, 0xFF121212}});
  }
  {
    PngSpec s;
    s.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    s.rows = {{0x40, 0x80}};
    cases.push_back({"grey with alpha", s, {0x80404040}});
  }
  {
    PngSpec s;
    // 9 is not a multiple of the 8-pixel Adam7 block, so the later passes have uneven sizes. Every
    // pixel is distinct, with R from x and G from y.
    s.width = s.height = 9;
    s.interlaced = true;
    std::vector<uint32_t> expected;
    for (int y = 0; y < 9; ++y) {
      std::vector<uint8_t> row;
      for (int x = 0; x < 9; ++x) {
        row.insert(row.end(), {uint8_t(x * 20), uint8_t(y * 20), 100});
        expected.push_back(0xFF000000u | uint32_t(x * 20) << 16 | uint32_t(y * 20) << 8 | 100);
      }
      s.rows.push_back(row);
    }
    cases.push_back({"interlaced RGB", s, expected});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = WritePng(c.layout);
    ASSERT_FALSE(bytes.empty());
    const TBitmap b = PngFrom(bytes);
    EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf32bit);
    ASSERT_EQ(b.Width(), c.layout.width);
    ASSERT_EQ(b.Height(), c.layout.height);
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        EXPECT_EQ(b.Pixel(x, y), c.pixels[size_t(y) * b.Width() + x]) << x << "," << y;
  }
}

TEST(PngRead, RefusesDamagedFiles) {
  PngSpec s;
  s.width = s.height = 16;
  // There are 16 rows of 48 bytes each, which is 16 RGB pixels per row.
  s.rows.assign(16, std::vector<uint8_t>(48, 0x5A));
  const std::vector<uint8_t> good = WritePng(s);
  ASSERT_NO_THROW(PngFrom(good));

  std::vector<uint8_t> crc = good;
  // The byte lies before the last 16 bytes, which are the IDAT CRC and IEND, so the IDAT CRC no
  // longer matches.
  crc[good.size() - 20] ^= 0xFF;  // inside the image data
  std::vector<uint8_t> wide = good;
  // Byte 16 is the high byte of the IHDR width: 8 signature bytes, 4 length bytes, then 4 type
  // bytes come before it.
  wide[16] = 0x7F;  // width 0x7F000010: past the side limit
  // The cases are: empty, no signature, cut in half, a CRC mismatch, and a width over the limit.
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      {'n', 'o', 't', ' ', 'p', 'n', 'g'},
      std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),
      crc,
      wide};
  for (const auto& bytes : bad) {
    SCOPED_TRACE(bytes.size());
    EXPECT_THROW(PngFrom(bytes), EInvalidGraphic);
  }
}

// A chunk whose length claims nearly 2 GiB in a file of a few dozen bytes: refused without
// reserving memory for the claim (libpng only warns about its chunk size limit).
TEST(PngRead, HugeChunkClaimsCostNoMemory) {
  // The chunk is built big-endian, with its length field set to claimed rather than the real data
  // size. Its CRC covers the type and data correctly, so only the length claim is wrong.
  auto chunk = [](const char* type, const std::vector<uint8_t>& data, uint32_t claimed) {
    const uLong crc = crc32(crc32(0, reinterpret_cast<const Bytef*>(type), 4), data.data(), uInt(data.size()));
    std::vector<uint8_t> c(12 + data.size());
    for (int i = 0; i < 4; ++i) {
      c[i] = uint8_t(claimed >> (24 - 8 * i));
      c[4 + i] = uint8_t(type[i]);
      c[8 + data.size() + i] = uint8_t(crc >> (24 - 8 * i));
    }
    std::copy(data.begin(), data.end(), c.begin() + 8);
    return c;
  };
  std::vector<uint8_t> head = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The IHDR data is width 1, height 1, depth 8, colour type 2 (RGB), with default compression,
  // filter and no interlace.
  const auto ihdr = chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0}, 13);
  head.insert(head.end(), ihdr.begin(), ihdr.end());
  for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP", "sPLT", "eXIf", "prVt", "IDAT"}) {
    SCOPED_TRACE(type);
    std::vector<uint8_t> file = head;
    // Only 12 data bytes follow, but the length claims 0x7FFFFFF0, so the file ends long before
    // the chunk would.
    const auto claim = chunk(type, {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x', 'x', 'x', 'x'}, 0x7FFFFFF0);
    file.insert(file.end(), claim.begin(), claim.end());
    // ru_maxrss is a peak, so any large allocation shows even if it was freed before the throw.
    // The bound is 32 * 1024 kB.
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_THROW(PngFrom(file), EInvalidGraphic);
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 32 * 1024) << "kB more at the peak";
  }
}

// Both a 32-bit bitmap with alpha and a bitmap of the default format must come back pixel for
// pixel, with alpha included.
TEST(PngWrite, SnapshotsReadBackExactly) {
  TBitmap alpha(3, 2, TPixelFormat::pf32bit);
  alpha.SetPixel(0, 0, 0x00000000);
  alpha.SetPixel(1, 0, 0x80FF8000);
  alpha.SetPixel(2, 1, 0xFF123456);
  TBitmap opaque(2, 2);
  opaque.SetPixel(1, 1, 0xFF0000FF);
  const std::string path = testing::TempDir() + "velvora_snapshot.png";
  for (const TBitmap* b : {&alpha, &opaque}) {
    SavePngToFile(*b, path);
    TBitmap back;
    LoadPngToBitmap(path, back);
    ASSERT_EQ(back.Width(), b->Width());
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) EXPECT_EQ(back.Pixel(x, y), b->Pixel(x, y));
  }
  std::filesystem::remove(path);
  // An empty bitmap is refused. The path was removed just before, so the check on the next line
  // shows that a refused save leaves no file behind.
  EXPECT_THROW(SavePngToFile(TBitmap(), path), EInvalidGraphic);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// JPEG decodes to pf24bit, but Pixel is still compared with alpha 0xFF. Colour gets a wider
// tolerance than grey because the default YCbCr encoding subsamples chroma.
TEST(JpegRead, DecodesColourGreyAndCmykAtTheirOwnSize) {
  // 16 x 8: left half red, right half blue; sample the middle of each half.
  JpegSpec rgb{16, 8, 3, JCS_RGB, {}};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      rgb.samples.insert(rgb.samples.end(),
                         {uint8_t(x < 8 ? 255 : 0), 0, uint8_t(x < 8 ? 0 : 255)});
  JpegSpec grey{8, 8, 1, JCS_GRAYSCALE, std::vector<uint8_t>(64, 0x80)};
  // Adobe CMYK is stored inverted: 255, 0, 0, 255 is pure red.
  JpegSpec cmyk{8, 8, 4, JCS_CMYK, {}};
  // There are 64 pixels, each stored as 4 bytes, filling the 8 x 8 image.
  for (int i = 0; i < 64; ++i) cmyk.samples.insert(cmyk.samples.end(), {255, 0, 0, 255});

  TBitmap b = JpegFrom(WriteJpeg(rgb));
  EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(b.Width(), 16);
  EXPECT_EQ(b.Height(), 8);
  EXPECT_TRUE(Near(b.Pixel(3, 4), 0xFFFF0000, 12));
  EXPECT_TRUE(Near(b.Pixel(12, 4), 0xFF0000FF, 12));
  b = JpegFrom(WriteJpeg(grey));
  EXPECT_TRUE(Near(b.Pixel(4, 4), 0xFF808080, 2));
  b = JpegFrom(WriteJpeg(cmyk));
  EXPECT_TRUE(Near(b.Pixel(4, 4), 0xFFFF0000, 4));
}

// Adobe CMYK to RGB rounds to the nearest value: each channel is (inverted ink x inverted
// black + 127) / 255 of the samples libjpeg decodes.
TEST(JpegRead, CmykRoundsToNearest) {
  JpegSpec cmyk{16, 16, 4, JCS_CMYK, {}};
  // 256 pixels fill 16 x 16. i * 7 wraps through uint8_t to spread the ink values, and black runs
  // from 128 to 255.
  for (int i = 0; i < 256; ++i)
    cmyk.samples.insert(cmyk.samples.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), uint8_t(128 + i / 2)});
  const std::vector<uint8_t> file = WriteJpeg(cmyk);
  // The samples as libjpeg decodes them.
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, file.data(), file.size());
  jpeg_read_header(&cinfo, TRUE);
  // Asking for CMYK output returns the stored samples without conversion, so want is computed from
  // the same lossy samples the reader under test gets.
  cinfo.out_color_space = JCS_CMYK;
  jpeg_start_decompress(&cinfo);
  std::vector<uint8_t> decoded(16 * 16 * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = decoded.data() + size_t(cinfo.output_scanline) * 16 * 4;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);

  const TBitmap b = JpegFrom(file);
  int roundedUp = 0;
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = decoded.data() + 4 * i;
    uint32_t want = 0xFF000000u;
    for (int ch = 0; ch < 3; ++ch) {
      // For example, ink 200 and black 130 give (26000 + 127) / 255 = 102, where truncation gives
      // 101. The shifts 16, 8 and 0 place R, G and B.
      want |= uint32_t((c[ch] * c[3] + 127) / 255) << (16 - 8 * ch);
      // This counts the channels where rounding and truncation disagree, so that the test cannot
      // pass with truncation.
      roundedUp += (c[ch] * c[3] + 127) / 255 != c[ch] * c[3] / 255;
    }
    ASSERT_EQ(b.Pixel(i % 16, i / 16), want) << "pixel " << i;
  }
  EXPECT_GT(roundedUp, 100);  // the samples do tell rounding from truncation
}

TEST(JpegRead, StreamStopsAfterThePictureAndFilesWork) {
  const JpegSpec grey{8, 8, 1, JCS_GRAYSCALE, std::vector<uint8_t>(64, 0x20)};
  const std::vector<uint8_t> jpeg = WriteJpeg(grey);
  std::vector<uint8_t> bytes = jpeg;
  // Bytes follow the picture, so the position check shows the reader stops at the picture's end
  // instead of reading to the end of the stream.
  bytes.insert(bytes.end(), {'T', 'A', 'I', 'L'});
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  s.SetPosition(0);
  TBitmap b;
  LoadJpegFromStream(s, b);
  EXPECT_EQ(s.Position(), int64_t(jpeg.size()));

  const std::string path = testing::TempDir() + "velvora_grey.jpg";
  WriteFileAtomic(path, jpeg.data(), jpeg.size());
  TBitmap fromFile;
  LoadJpegToBitmap(path, fromFile);
  EXPECT_EQ(fromFile.Width(), 8);
  EXPECT_TRUE(Near(fromFile.Pixel(7, 7), 0xFF202020, 2));
  std::filesystem::remove(path);
}

TEST(JpegRead, RefusesWhatIsNotAJpeg) {
  const std::vector<uint8_t> jpeg =
      WriteJpeg({8, 8, 1, JCS_GRAYSCALE, std::vector<uint8_t>(64, 0)});
  std::vector<uint8_t> huge = jpeg;
  // Claim 65000 x 65000 in the frame header.
  for (size_t i = 0; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 7] = 0xFD;
      huge[i + 6] = huge[i + 8] = 0xE8;
      break;
    }
  // The cases are: empty, only a start marker and a marker byte, a cut header, a BMP signature,
  // and the oversized frame.
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      {0xFF, 0xD8, 0xFF},
      std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20),
      {'B', 'M', 0, 0},
      huge};
  // keep stays 1 x 1 after every refused load, so a failed decode leaves the target bitmap as it
  // was.
  TBitmap keep(1, 1);
  for (const auto& bytes : bad) {
    SCOPED_TRACE(bytes.size());
    TReadOnlyMemoryStream s(bytes.data(), int64_t(bytes.size()));
    EXPECT_THROW(LoadJpegFromStream(s, keep), EInvalidGraphic);
    EXPECT_EQ(keep.Width(), 1);
  }
}

}  // namespace
}  // namespace velvora::platform
