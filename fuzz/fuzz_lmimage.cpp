// One picture file for the imaging kit from the bytes: it loads (PNG or JPEG, scaled down when
// a side exceeds the texture limit) or raises ELMImageException; a loaded image is within the
// limit and reads back premultiplied (no colour channel above its alpha).

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "imaging/LMImage.h"

using namespace velvora::imaging;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  char path[] = "/tmp/velvora_fuzz_lmimage_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  if (size > 0 && write(fd, data, size) != ssize_t(size)) {
    close(fd);
    unlink(path);
    return 0;
  }
  close(fd);
  std::unique_ptr<TLMImage> image;
  try {
    image = TLMImage::CreateWithFile(path);
  } catch (const ELMImageException& e) {
    unlink(path);
    if (std::string(e.what()).find(path) == std::string::npos) std::abort();  // names the file
    return 0;
  }
  unlink(path);
  const TLMRect e = image->Extent();
  const int side = TDXRenderContext::TextureSize();
  if (e.Width() < 1 || e.Height() < 1 || e.Width() > side || e.Height() > side) std::abort();
  std::vector<uint8_t> bgra(size_t(e.Width()) * size_t(e.Height()) * 4);
  image->ReadBits(bgra.data(), TLMPixelFormat::pfBGRA);
  for (size_t i = 0; i < bgra.size(); i += 4)
    if (bgra[i] > bgra[i + 3] || bgra[i + 1] > bgra[i + 3] || bgra[i + 2] > bgra[i + 3]) std::abort();
  return 0;
}
