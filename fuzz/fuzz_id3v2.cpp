// ID3v2 and ID3v1 tags from arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "programs/wavemill/ID3v1.h"
#include "programs/wavemill/ID3v2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velvora::wavemill::TID3v2 v2;
  v2.ParseTag(data, size, size);
  if (size >= 128) {
    velvora::wavemill::TID3v1 v1;
    v1.ParseBlock(data + size - 128);
  }
  return 0;
}
