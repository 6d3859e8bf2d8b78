// ID3v2 and ID3v1 tags from arbitrary bytes; a parsed 2.x tag is also written back over its
// file (the writer carries frames over from the old tag) and must read back what was set.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "media/ID3v1.h"
#include "media/ID3v2.h"

namespace {
void WriteBack(const uint8_t* data, size_t size) {
  static const std::string file = "/tmp/fuzz_id3v2_" + std::to_string(getpid()) + ".mp3";
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return;
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  std::fclose(f);
  if (ok) {
    velvora::media::TID3v2 tag;
    if (tag.LoadTag(file)) {
      tag.SetAlbum("Fuzzed album");
      if (tag.WriteTag(file)) {
        velvora::media::TID3v2 back;
        if (!back.LoadTag(file) || back.Album() != "Fuzzed album") std::abort();
      }
    }
  }
  std::remove(file.c_str());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velvora::media::TID3v2 v2;
  v2.ParseTag(data, size, size);
  if (v2.TagFound() && v2.TagVersion() >= 2 && v2.TagVersion() <= 4) WriteBack(data, size);
  if (size >= 128) {
    velvora::media::TID3v1 v1;
    v1.ParseBlock(data + size - 128);
  }
  return 0;
}
