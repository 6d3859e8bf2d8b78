// MPEG audio frame and VBR headers, with both tags, from arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "platform/base/Stream.h"
#include "media/MPEGaudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velvora::platform::TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  velvora::media::TMPEGaudio mpeg;
  mpeg.ReadFromStream(stream);
  (void)mpeg.DurationSec();
  (void)mpeg.BitRateKbps();
  (void)mpeg.FrameCount();
  (void)mpeg.IsValid();
  return 0;
}
