// A hand-over between two starts of TinyDeck from arbitrary bytes: what is taken is a list of
// sound, absolute paths, and encoding it again gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "programs/tinydeck/DeckInstance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velvora::tinydeck;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> files;
  if (!DecodeHandOver(bytes, files)) {
    if (!files.empty()) std::abort();
    return 0;
  }
  if (files.size() > kMaxHandOverFiles || EncodeHandOver(files) != bytes) std::abort();
  for (const std::string& f : files)
    if (f.empty() || f.front() != '/' || f.size() > kMaxHandOverPath) std::abort();
  return 0;
}
