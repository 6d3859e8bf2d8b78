// RIFF WAVE chunks from arbitrary bytes, and the ID3v2 tag of an "id3 " chunk they lead to.
#include <cstddef>
#include <cstdint>

#include "platform/base/Stream.h"
#include "media/ID3v2.h"
#include "media/WAVfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velvora::platform::TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  velvora::media::TWAVfile wav;
  wav.ReadFromStream(stream);
  (void)wav.DurationSec();
  const auto offset = static_cast<uint64_t>(wav.ID3v2Offset());
  if (wav.ID3v2Size() > 0 && offset <= size && wav.ID3v2Size() <= size - offset) {
    velvora::media::TID3v2 tag;
    tag.ParseTag(data + offset, wav.ID3v2Size(), wav.ID3v2Size());
  }
  return 0;
}
