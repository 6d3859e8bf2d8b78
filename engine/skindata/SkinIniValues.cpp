/*
 * Reads and writes the value kinds of a skin definition in an INI file: comma lists of numbers for
 * rectangles and points, 0/1 for flags, word lists for font styles, and fixed words for
 * enumerations. Rectangles and points go through SplitIniValue, which gives zeros for any value it
 * cannot read whole. String lists are stored as a count key followed by numbered keys.
 * ReadBoundedCount limits each count to the number of keys the section holds.
 */
#include "engine/skindata/SkinIniValues.h"

#include <algorithm>
#include <array>

namespace velvora::engine {

// Starts with one empty field, so a value with no comma still gives one field.
std::vector<int32_t> SplitIniValue(std::string_view value, size_t fields) {
  std::vector<std::string> parts(1);
  for (char c : value) {
    if (c == ',')
      parts.emplace_back();
    else if (c >= '0' && c <= '9')
      parts.back() += c;
  }
  std::vector<int32_t> out;
  out.reserve(fields);
  // A field past the last comma is taken as an empty string, so it fails the same conversion as an
  // empty field. For example, "1,2" asked for 4 fields reads as four zeros.
  for (size_t i = 0; i < fields; ++i) {
    const std::string field = i < parts.size() ? parts[i] : std::string();
    int32_t v = 0;
    // A value that does not give every field as a 32-bit integer is not a value of this kind:
    // it reads as the kind's default.
    if (!platform::TryStrToInt(field, v)) return std::vector<int32_t>(fields, 0);
    out.push_back(v);
  }
  return out;
}

TRect ReadRect(const TCustomIniFile& f, std::string_view section, std::string_view key) {
  // SplitIniValue returns exactly `fields` entries on both of its paths, so v[0]..v[3] always
  // exist. A missing key reads the default "0,0,0,0", which gives an all-zero rectangle.
  const auto v = SplitIniValue(f.ReadString(section, key, "0,0,0,0"), 4);
  return TRect{v[0], v[1], v[2], v[3]};
}

void WriteRect(TCustomIniFile& f, std::string_view section, std::string_view key, const TRect& r) {
  f.WriteString(section, key,
                std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
                    std::to_string(r.Right) + "," + std::to_string(r.Bottom));
}

TPoint ReadPoint(const TCustomIniFile& f, std::string_view section, std::string_view key) {
  const auto v = SplitIniValue(f.ReadString(section, key, "0,0"), 2);
  return TPoint{v[0], v[1]};
}

void WritePoint(TCustomIniFile& f, std::string_view section, std::string_view key, const TPoint& p) {
  f.WriteString(section, key, std::to_string(p.X) + "," + std::to_string(p.Y));
}

bool ReadBoolean(const TCustomIniFile& f, std::string_view section, std::string_view key) {
  // Only the integer 1 reads as true. Values such as 2 or -1, and a missing key (default 0), read
  // as false.
  return f.ReadInteger(section, key, 0) == 1;
}

void WriteBoolean(TCustomIniFile& f, std::string_view section, std::string_view key, bool value) {
  f.WriteInteger(section, key, value ? 1 : 0);
}

namespace {
// The reader matches these words as substrings of the value, so their order and separators do not
// matter. "fsbold,fsitalic" sets both styles.
constexpr std::array<std::pair<const char*, platform::TFontStyle>, 4> kFontStyleWords = {{
    {"fsbold", platform::fsBold},
    {"fsitalic", platform::fsItalic},
    {"fsunderline", platform::fsUnderline},
    {"fsstrikeout", platform::fsStrikeOut},
}};

// Returns the position of the matching word as the enum value, so each word array must follow the
// order of its enum. The writers index the same arrays with the enum value.
template <typename E, size_t N>
E FromWord(const std::array<const char*, N>& words, const std::string& value, E fallback) {
  for (size_t i = 0; i < N; ++i)
    if (value == words[i]) return static_cast<E>(i);
  return fallback;
}

constexpr std::array<const char*, 7> kMorphWords = {"mkdefault",       "mkgradient",  "mkleftgradient",
                                                    "mkrightgradient", "mkleftslide", "mkrightslide",
                                                    "mkpush"};
constexpr std::array<const char*, 6> kInActiveWords = {"iebrightness", "iedarkness", "iegrayscale",
                                                       "ienoise",      "iesplitblur", "ieinvert"};
}  // namespace

TFontStyles ReadFontStyles(const TCustomIniFile& f, std::string_view section, std::string_view key) {
  const std::string value = f.ReadString(section, key, "");
  TFontStyles styles = 0;
  for (const auto& [word, style] : kFontStyleWords)
    if (value.find(word) != std::string::npos) styles |= style;
  return styles;
}

void WriteFontStyles(TCustomIniFile& f, std::string_view section, std::string_view key, TFontStyles v) {
  std::string out;
  for (const auto& [word, style] : kFontStyleWords)
    if (v & style) out += (out.empty() ? "" : ",") + std::string(word);
  f.WriteString(section, key, out);
}

// A missing key gives "tacenter". Any other unrecognised value, including an empty one, reads as
// right-justified.
TAlignment ReadAlignment(const TCustomIniFile& f, std::string_view section, std::string_view key) {
  const std::string value = f.ReadString(section, key, "tacenter");
  if (value == "tacenter") return TAlignment::taCenter;
  if (value == "taleftjustify") return TAlignment::taLeftJustify;
  return TAlignment::taRightJustify;
}

void WriteAlignment(TCustomIniFile& f, std::string_view section, std::string_view key, TAlignment v) {
  f.WriteString(section, key,
                v == TAlignment::taCenter        ? "tacenter"
                : v == TAlignment::taLeftJustify ? "taleftjustify"
                                                 : "tarightjustify");
}

// As with alignment, any unknown word, including an empty one, falls to the last case, spstHorz.
TspStretchType ReadStretchType(const TCustomIniFile& f, std::string_view section, std::string_view key) {
  const std::string value = f.ReadString(section, key, "stfull");
  if (value == "stfull") return TspStretchType::spstFull;
  if (value == "stvert") return TspStretchType::spstVert;
  return TspStretchType::spstHorz;
}

void WriteStretchType(TCustomIniFile& f, std::string_view section, std::string_view key,
                      TspStretchType v) {
  f.WriteString(section, key,
                v == TspStretchType::spstFull   ? "stfull"
                : v == TspStretchType::spstVert ? "stvert"
                                                : "sthorz");
}

TMorphKind ReadMorphKind(const TCustomIniFile& f, std::string_view section, std::string_view key) {
  return FromWord(kMorphWords, f.ReadString(section, key, "mkdefault"), TMorphKind::mkDefault);
}

void WriteMorphKind(TCustomIniFile& f, std::string_view section, std::string_view key, TMorphKind v) {
  f.WriteString(section, key, kMorphWords[static_cast<size_t>(v)]);
}

TspInActiveEffect ReadInActiveEffect(const TCustomIniFile& f, std::string_view section,
                                     std::string_view key) {
  // A missing key reads "iebrightness" and gives ieBrightness. A present but unknown word gives
  // ieGrayScale instead.
  return FromWord(kInActiveWords, f.ReadString(section, key, "iebrightness"),
                  TspInActiveEffect::ieGrayScale);
}

void WriteInActiveEffect(TCustomIniFile& f, std::string_view section, std::string_view key,
                         TspInActiveEffect v) {
  f.WriteString(section, key, kInActiveWords[static_cast<size_t>(v)]);
}

// ReadSection lists every key of the section, and the count is clamped to between 0 and that
// number. For example, a count of 1000000 in a section with 12 keys gives 12, and -3 gives 0.
int32_t ReadBoundedCount(const TCustomIniFile& f, std::string_view section, std::string_view key) {
  TStringList keys;
  f.ReadSection(section, keys);
  return std::clamp(f.ReadInteger(section, key, 0), 0, keys.Count());
}

void ReadLineStrings(const TCustomIniFile& f, std::string_view section, std::string_view key,
                     TStringList& lines) {
  lines.Clear();
  const std::string k(key);
  // The "linecount" key is itself one of the section's keys, so the bound is one more than the
  // number of lines. For key "text" with count 3, this reads "textline0" to "textline2", and an
  // absent line reads as "".
  const int32_t count = ReadBoundedCount(f, section, k + "linecount");
  for (int32_t i = 0; i < count; ++i) lines.Add(f.ReadString(section, k + "line" + std::to_string(i), ""));
}

void WriteLineStrings(TCustomIniFile& f, std::string_view section, std::string_view key,
                      const TStringList& lines) {
  const std::string k(key);
  // The count is written first. After a full write the section holds at least count+1 keys, so
  // ReadBoundedCount keeps the whole count.
  f.WriteInteger(section, k + "linecount", lines.Count());
  for (int i = 0; i < lines.Count(); ++i) f.WriteString(section, k + "line" + std::to_string(i), lines[i]);
}

void ReadIndexedStrings(const TCustomIniFile& f, std::string_view section, std::string_view key,
                        TStringList& items) {
  items.Clear();
  const int32_t count = ReadBoundedCount(f, section, std::string(key) + "count");
  // Only the count key carries the key prefix. For key "cursors", this reads "cursorscount" and
  // then the keys "0", "1", and so on.
  for (int32_t i = 0; i < count; ++i) items.Add(f.ReadString(section, std::to_string(i), ""));
}

void WriteIndexedStrings(TCustomIniFile& f, std::string_view section, std::string_view key,
                         const TStringList& items) {
  f.WriteInteger(section, std::string(key) + "count", items.Count());
  for (int i = 0; i < items.Count(); ++i) f.WriteString(section, std::to_string(i), items[i]);
}

}  // namespace velvora::engine
