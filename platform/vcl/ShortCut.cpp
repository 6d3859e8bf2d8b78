/*
 * Converts between shortcut values, which pack a key code in the low byte with Shift, Ctrl and Alt
 * bits, and their menu text, using a small name table plus digits, letters and F1 to F24; it also
 * finds and strips '&' accelerator marks in captions.
 */
#include "platform/vcl/ShortCut.h"

#include <cctype>
#include <string_view>

namespace velvora::platform {

namespace {

struct TKeyName {
  uint16_t key;
  const char* name;
};
// Keys whose name is not their character.
constexpr TKeyName kKeyNames[] = {
    {0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},   {0x20, "Space"},
    {0x21, "PgUp"}, {0x22, "PgDn"},  {0x23, "End"},   {0x24, "Home"},  {0x25, "Left"},
    {0x26, "Up"},   {0x27, "Right"}, {0x28, "Down"},  {0x2D, "Ins"},   {0x2E, "Del"},
};

// Table names first, then digits and capital letters as themselves, then 0x70 to 0x87 as F1 to
// F24; anything else is unnamed.
std::string KeyName(uint16_t key) {
  for (const TKeyName& k : kKeyNames)
    if (k.key == key) return k.name;
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, char(key));
  if (key >= 0x70 && key <= 0x87) return "F" + std::to_string(key - 0x70 + 1);
  return {};
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool StartsNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

uint16_t KeyFromName(std::string_view name) {
  if (name.empty()) return 0;
  for (const TKeyName& k : kKeyNames)
    if (EqualsNoCase(name, k.name)) return k.key;
  // A single character is a digit or letter in either case; a lone "F" therefore means the letter
  // key, not a function key.
  if (name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return static_cast<uint16_t>(c);
    return 0;
  }
  if ((name[0] == 'F' || name[0] == 'f') && name.size() <= 3) {
    int n = 0;
    for (char c : name.substr(1)) {
      if (c < '0' || c > '9') return 0;
      n = n * 10 + (c - '0');
    }
    // "F1" to "F24" only: "F0", "F25" or any non-digit after F gives 0.
    if (n >= 1 && n <= 24) return static_cast<uint16_t>(0x70 + n - 1);
  }
  return 0;
}

}  // namespace

TShortCut ShortCut(uint16_t key, TShiftState shift) {
  // Keys with any bit in the high byte do not fit and give scNone; e.g. 'S' with ssCtrl becomes
  // 0x4053.
  if (key & 0xFF00) return scNone;
  TShortCut sc = key;
  if (shift & ssShift) sc |= scShift;
  if (shift & ssCtrl) sc |= scCtrl;
  if (shift & ssAlt) sc |= scAlt;
  return sc;
}

void ShortCutToKey(TShortCut sc, uint16_t& key, TShiftState& shift) {
  key = sc & 0xFF;
  shift = 0;
  if (sc & scShift) shift |= ssShift;
  if (sc & scCtrl) shift |= ssCtrl;
  if (sc & scAlt) shift |= ssAlt;
}

std::string ShortCutToText(TShortCut sc) {
  const std::string name = KeyName(sc & 0xFF);
  if (name.empty()) return {};
  std::string text;
  if (sc & scShift) text += "Shift+";
  if (sc & scCtrl) text += "Ctrl+";
  if (sc & scAlt) text += "Alt+";
  return text + name;
}

TShortCut TextToShortCut(const std::string& input) {
  std::string_view text = input;
  TShortCut mods = 0;
  for (;;) {
    // Prefixes are peeled off in any order and repeats set the same bit; "ctrl+shift+f4" gives
    // 0x4000|0x2000|0x73 = 0x6073, which ShortCutToText shows as "Shift+Ctrl+F4".
    if (StartsNoCase(text, "Shift+")) {
      mods |= scShift;
      text.remove_prefix(6);
    } else if (StartsNoCase(text, "Ctrl+")) {
      mods |= scCtrl;
      text.remove_prefix(5);
    } else if (StartsNoCase(text, "Alt+")) {
      mods |= scAlt;
      text.remove_prefix(4);
    } else {
      break;
    }
  }
  const uint16_t key = KeyFromName(text);
  return key ? static_cast<TShortCut>(key | mods) : scNone;
}

uint32_t GetHotkey(const std::string& caption) {
  // The loop stops one before the end, so a trailing '&' marks nothing; "a&&b&c" skips the doubled
  // pair and returns 'c'.
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<uint32_t>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
  }
  return 0;
}

std::string StripHotkey(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    // A single '&' is dropped, including a trailing one; "&&" keeps one '&'.
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

}  // namespace velvora::platform
