// WM/Picture covers from arbitrary ASF header bytes.
#include <cstddef>
#include <cstdint>

#include "programs/wavemill/TrackTags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velvora::wavemill::TCoverArt cover;
  velvora::wavemill::ParseAsfCover(data, size, cover);
  return 0;
}
