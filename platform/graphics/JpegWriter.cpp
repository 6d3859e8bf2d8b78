/*
 * Turns a picture into a JPEG file. SaveJpegToFile packs bits 16-23, 8-15 and 0-7 of each 32-bit
 * pixel into an RGB byte buffer, dropping the top byte. Compress hands that buffer to libjpeg with
 * a memory destination, and the bytes libjpeg allocated are copied out, freed and written with
 * WriteFileAtomic. A libjpeg error comes back through a longjmp and becomes EInvalidGraphic.
 */
#include "platform/graphics/JpegWriter.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <vector>

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"

namespace velvora::platform {

namespace {
// base must stay first: OnError casts libjpeg's err pointer, which points at base, back to the
// whole struct to reach jump.
struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

// Replaces libjpeg's error_exit, which must not return; the jump lands in Compress's setjmp with
// value 1.
void OnError(j_common_ptr info) { longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

// Compresses into memory; false on a libjpeg error. No C++ object with a destructor lives in
// this frame, so the longjmp skips nothing.
bool Compress(const TBitmap& bitmap, int quality, const std::vector<uint8_t>& rgb,
              unsigned char** out, unsigned long* outSize) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, outSize);
  cinfo.image_width = static_cast<JDIMENSION>(bitmap.Width());
  cinfo.image_height = static_cast<JDIMENSION>(bitmap.Height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // TRUE limits the quantisation tables to baseline values.
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const size_t stride = static_cast<size_t>(bitmap.Width()) * 3;
  while (cinfo.next_scanline < cinfo.image_height) {
    // Row y starts y * Width * 3 bytes in: in a 10-pixel-wide picture, row 2 starts at byte 60.
    JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}
}  // namespace

void SaveJpegToFile(const TBitmap& bitmap, const std::string& file, int quality) {
  if (bitmap.Empty()) throw EInvalidGraphic("Cannot write an empty picture");
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height()) * 3);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint32_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      rgb.push_back(static_cast<uint8_t>(row[x] >> 16));
      rgb.push_back(static_cast<uint8_t>(row[x] >> 8));
      rgb.push_back(static_cast<uint8_t>(row[x]));
    }
  }
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  const bool ok = Compress(bitmap, quality, rgb, &out, &outSize);
  if (!ok) {
    // jpeg_mem_dest may already have allocated a buffer before the failure.
    std::free(out);
    throw EInvalidGraphic("JPEG compression failed");
  }
  std::vector<uint8_t> bytes(out, out + outSize);
  std::free(out);
  WriteFileAtomic(file, bytes.data(), bytes.size());
}

}  // namespace velvora::platform
