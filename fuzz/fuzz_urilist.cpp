// A dropped text/uri-list from arbitrary bytes: every path taken is absolute and free of
// control characters, and there are never more than the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/base/UriList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velvora::platform;
  const auto paths = FilePathsFromUriList(std::string_view(reinterpret_cast<const char*>(data), size));
  if (paths.size() > kMaxUriListFiles) std::abort();
  for (const auto& p : paths) {
    if (p.empty() || p.front() != '/') std::abort();
    for (const char c : p)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
  }
  return 0;
}
