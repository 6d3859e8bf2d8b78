// Text that comes from outside (typed, pasted, set on a control, read from a file) through the
// UTF-8 checks: what ValidUtf8 gives is valid UTF-8 that checks again to itself, the fast
// checks (on every vector path and the plain one) agree with the decoder and with a plain reading
// of the editor's rule, and the case-insensitive comparisons lists sort and search with are
// consistent on it.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/TextCodec.h"
#include "platform/controls/ListBox.h"

using namespace velvora::platform;

namespace {

bool DecoderAccepts(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t at = i;
    if (DecodeUtf8(s, i) == 0xFFFD && i - at == 1) return false;
  }
  return true;
}

// The editor's rule read plainly: no C0 but line breaks and tabs where lines are allowed, no
// DEL, no C1; the line starts.
bool PlainText(std::string_view s, bool lines, std::vector<size_t>& starts) {
  starts.assign(1, 0);
  if (!DecoderAccepts(s)) return false;
  for (size_t i = 0; i < s.size();) {
    const uint32_t c = DecodeUtf8(s, i);
    if ((c < 0x20 && !(lines && (c == '\n' || c == '\t'))) || (c >= 0x7F && c < 0xA0)) return false;
    if (c == '\n') starts.push_back(i);
  }
  return true;
}

void CheckScans(std::string_view bytes) {
  const bool valid = DecoderAccepts(bytes);
  for (int level : {2, 1, 0}) {
    LimitVectorTextChecks(level);
    if (IsValidUtf8(bytes) != valid) std::abort();
    for (bool lines : {true, false}) {
      std::vector<size_t> starts;
      const bool plain = PlainText(bytes, lines, starts);
      TPlainTextLines scan;
      if (ScanPlainText(bytes, lines, scan) != plain) std::abort();
      if (!plain) continue;
      if (scan.Starts != starts || scan.Longest >= starts.size()) std::abort();
      auto length = [&](size_t k) { return (k + 1 < starts.size() ? starts[k + 1] - 1 : bytes.size()) - starts[k]; };
      for (size_t k = 0; k < starts.size(); ++k)
        if (length(k) > length(scan.Longest) || (k < scan.Longest && length(k) == length(scan.Longest))) std::abort();
    }
  }
  LimitVectorTextChecks(2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckScans(bytes);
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
