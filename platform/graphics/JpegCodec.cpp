// JPEG decoding with libjpeg-turbo. libjpeg reports errors through error_exit, which must not
// return; ours longjmps back into DecodeJpeg, a frame that holds only C objects, so no C++
// exception ever crosses libjpeg's frames. The exception is raised once we are back in C++.

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/graphics/BmpCodec.h"

namespace velvora::platform {

namespace {

struct JpegError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  bool tooManyScans;
};

// Everything DecodeJpeg hands back; lives in the caller's frame.
struct JpegJob {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t consumed = 0;
  int width = 0;
  int height = 0;
  std::vector<uint32_t>* pixels = nullptr;
  char message[JMSG_LENGTH_MAX + 64] = {};
};

constexpr int kMaxScans = 1000;  // bounds the work a progressive file can ask for

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

void SilentMessage(j_common_ptr) {}

void ProgressMonitor(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->is_decompressor && d->input_scan_number > kMaxScans) {
    reinterpret_cast<JpegError*>(cinfo->err)->tooManyScans = true;
    ErrorExit(cinfo);
  }
}

bool Fail(JpegJob* job, const char* message) {
  std::snprintf(job->message, sizeof job->message, "%s", message);
  return false;
}

bool SizeAllowed(int64_t w, int64_t h, size_t inputBytes) noexcept {
  try {
    detail::CheckPictureSize(w, h, int64_t(inputBytes), true, "");
    return true;
  } catch (...) {
    return false;
  }
}

// Resizing can throw; it must not do so between setjmp and the end of libjpeg's use.
bool Allocate(JpegJob* job, size_t count) noexcept {
  try {
    job->pixels->assign(count, 0xFF000000u);
    return true;
  } catch (...) {
    return false;
  }
}

void CmykToArgb(uint32_t* row, int width) {
  // Rows were decoded as 4 bytes C, M, Y, K per pixel (Adobe files store them inverted, which is
  // what nearly every CMYK JPEG is).
  auto* bytes = reinterpret_cast<uint8_t*>(row);
  for (int x = 0; x < width; ++x) {
    const uint32_t c = bytes[4 * x], m = bytes[4 * x + 1], y = bytes[4 * x + 2],
                   k = bytes[4 * x + 3];
    row[x] = 0xFF000000u | (c * k + 127) / 255 << 16 | (m * k + 127) / 255 << 8 | (y * k + 127) / 255;
  }
}

// C-only frame: no object with a destructor lives here, so longjmp into it is sound.
bool DecodeJpeg(JpegJob* job) {
  jpeg_decompress_struct cinfo;
  JpegError jerr;
  jpeg_progress_mgr progress;
  cinfo.err = jpeg_std_error(&jerr.pub);
  jerr.pub.error_exit = ErrorExit;
  jerr.pub.output_message = SilentMessage;
  jerr.tooManyScans = false;
  if (setjmp(jerr.jump)) {
    if (jerr.tooManyScans)
      Fail(job, "JPEG image is not valid: too many scans");
    else {
      char text[JMSG_LENGTH_MAX];
      jerr.pub.format_message(reinterpret_cast<j_common_ptr>(&cinfo), text);
      std::snprintf(job->message, sizeof job->message, "JPEG image is not valid: %s", text);
    }
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  progress.progress_monitor = ProgressMonitor;
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, job->data, static_cast<unsigned long>(job->size));
  jpeg_read_header(&cinfo, TRUE);

  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  if constexpr (std::endian::native == std::endian::little)
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  else
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_ARGB;
  jpeg_calc_output_dimensions(&cinfo);
  const int64_t w = cinfo.output_width, h = cinfo.output_height;
  const bool sizeOk = SizeAllowed(w, h, job->size);
  if (!sizeOk || cinfo.output_components != 4) {
    jpeg_destroy_decompress(&cinfo);
    return Fail(job, sizeOk ? "JPEG image is not valid" : "JPEG image is too large");
  }
  if (!Allocate(job, size_t(w) * size_t(h))) {
    jpeg_destroy_decompress(&cinfo);
    return Fail(job, "Out of memory while decoding a JPEG image");
  }
  job->width = int(w);
  job->height = int(h);

  jpeg_start_decompress(&cinfo);
  while (cinfo.output_scanline < cinfo.output_height) {
    uint32_t* row = job->pixels->data() + size_t(cinfo.output_scanline) * size_t(w);
    JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(row)};
    jpeg_read_scanlines(&cinfo, rows, 1);
    if (cmyk) CmykToArgb(row, int(w));
  }
  jpeg_finish_decompress(&cinfo);
  job->consumed = job->size - cinfo.src->bytes_in_buffer;
  jpeg_destroy_decompress(&cinfo);
  return true;
}

size_t DecodeInto(const uint8_t* data, size_t size, TBitmap& bitmap) {
  if (size == 0) throw EInvalidGraphic("JPEG image is not valid");
  std::vector<uint32_t> pixels;
  JpegJob job;
  job.data = data;
  job.size = size;
  job.pixels = &pixels;
  if (!DecodeJpeg(&job)) throw EInvalidGraphic(job.message);
  detail::TBitmapAccess::Set(bitmap, job.width, job.height, TPixelFormat::pf24bit,
                             std::move(pixels), {}, nullptr);
  return job.consumed;
}

}  // namespace

void LoadJpegToBitmap(const std::string& file, TBitmap& bitmap) {
  const std::vector<uint8_t> data = ReadFileBytes(file);
  TBitmap loaded;
  DecodeInto(data.data(), data.size(), loaded);
  bitmap = std::move(loaded);
}

void LoadJpegFromStream(TStream& stream, TBitmap& bitmap) {
  const int64_t start = stream.Position();
  const int64_t left = stream.Size() - start;
  std::vector<uint8_t> data(size_t(left > 0 ? left : 0));
  stream.ReadBuffer(data.data(), int64_t(data.size()));
  TBitmap loaded;
  size_t consumed;
  try {
    consumed = DecodeInto(data.data(), data.size(), loaded);
  } catch (...) {
    stream.SetPosition(start);
    throw;
  }
  stream.SetPosition(start + int64_t(consumed));
  bitmap = std::move(loaded);
}

}  // namespace velvora::platform
