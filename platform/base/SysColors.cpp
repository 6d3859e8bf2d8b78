#include "platform/base/SysColors.h"

#include <array>

namespace velvora::platform {

namespace {
// A neutral light desktop palette (0x00BBGGRR).
constexpr std::array<TColor, 31> kSysColors = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xD77800, 0xF0F0F0};

SysColorSubstitution& Substitution() {
  static SysColorSubstitution s;
  return s;
}
}  // namespace

TColor GetRealSysColor(int index) {
  if (index < 0 || index >= static_cast<int>(kSysColors.size())) return 0;
  return kSysColors[static_cast<size_t>(index)];
}

TColor GetSysColor(int index) {
  if (const auto& s = Substitution()) {
    // A substituted system colour resolves against the real table, so that a skin naming
    // the very colour it replaces cannot recurse.
    if (auto c = s(index))
      return (*c & 0xFF000000u) == 0xFF000000u ? GetRealSysColor(static_cast<int>(*c & 0xFF))
                                                : (*c & 0x00FFFFFFu);
  }
  return GetRealSysColor(index);
}

TColor ColorToRGB(TColor color) {
  if ((color & 0xFF000000u) == 0xFF000000u) return GetSysColor(static_cast<int>(color & 0xFF));
  return color & 0x00FFFFFFu;
}

void SetSysColorSubstitution(SysColorSubstitution substitution) {
  Substitution() = std::move(substitution);
}

bool SysColorSubstitutionInstalled() { return static_cast<bool>(Substitution()); }

}  // namespace velvora::platform
