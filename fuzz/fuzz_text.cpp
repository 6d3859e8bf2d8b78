// Text that comes from outside (typed, pasted, set on a control, read from a file) through the
// UTF-8 checks: what ValidUtf8 gives is valid UTF-8 that checks again to itself, and the
// case-insensitive comparisons lists sort and search with are consistent on it.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/TextCodec.h"
#include "platform/controls/ListBox.h"

using namespace velvora::platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string valid = ValidUtf8(bytes);
  if (ValidUtf8(valid) != valid) std::abort();
  for (size_t i = 0; i < valid.size();) {
    const size_t at = i;
    const uint32_t cp = DecodeUtf8(valid, i);
    if (i <= at || (cp == 0xFFFD && i - at == 1)) std::abort();  // malformed after the check
  }
  (void)DecodeText(bytes);
  const size_t half = valid.size() / 2;
  const std::string_view a(valid), b = std::string_view(valid).substr(0, half);
  if (CompareTextFolded(a, a) != 0) std::abort();
  if (CompareTextFolded(a, b) != -CompareTextFolded(b, a)) std::abort();
  if (!StartsWithFolded(a, "") || !StartsWithFolded(a, a)) std::abort();
  return 0;
}
