// RIFF WAVE chunks from arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "platform/base/Stream.h"
#include "programs/wavemill/WAVfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velvora::platform::TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  velvora::wavemill::TWAVfile wav;
  wav.ReadFromStream(stream);
  (void)wav.DurationSec();
  return 0;
}
