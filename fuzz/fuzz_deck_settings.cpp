// TinyDeck's settings file from arbitrary bytes: what it reads stays in range, and writing it
// back reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "programs/tinydeck/DeckSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velvora::tinydeck;
  const TDeckSettings s = ParseDeckSettings(std::string_view(reinterpret_cast<const char*>(data), size));
  if (s.Track >= static_cast<int>(s.PlayList.size()) || s.Volume < 0 || s.Volume > 100) std::abort();
  const TDeckSettings again = ParseDeckSettings(FormatDeckSettings(s));
  if (again.PlayList != s.PlayList || again.Track != s.Track || again.PositionMs != s.PositionMs ||
      again.Volume != s.Volume || again.Skin != s.Skin)
    std::abort();
  return 0;
}
