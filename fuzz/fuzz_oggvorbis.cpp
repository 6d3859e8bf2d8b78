// Ogg Vorbis headers and comments from arbitrary bytes, and the comment rewrite on them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/Stream.h"
#include "media/OggVorbis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velvora::platform::TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  velvora::media::TOggVorbis ogg;
  ogg.ReadFromStream(stream);
  (void)ogg.DurationSec();
  (void)ogg.BitRateKbps();
  (void)ogg.IsValid();
  ogg.SetTitle("fuzz");
  ogg.SetTrack(3);
  const std::vector<uint8_t> in(data, data + size);
  std::vector<uint8_t> out;
  ogg.RewriteComments(in, out);
  return 0;
}
