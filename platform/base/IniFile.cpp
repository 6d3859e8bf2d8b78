/*
 * Implements INI reading and writing in two layers. TCustomIniFile builds existence checks and
 * integer and boolean access on top of six string primitives. TMemIniFile supplies those
 * primitives over an ordered list of sections, each holding ordered entries. Text enters through
 * SetStrings, either from the file named in the constructor or from a caller, and leaves through
 * GetStrings, which UpdateFile saves. Sections are only created by FindOrAdd, so their names stay
 * unique without regard to case; keys can repeat when the text repeats them, and reads and writes
 * then use the first match.
 */
#include "platform/base/IniFile.h"

#include <charconv>
#include <filesystem>

namespace velvora::platform {

// Trims the text, takes one sign, then lets a "$" or "0x" prefix choose base 16. The digits are
// parsed into 64 bits so values just past the 32-bit range are caught rather than wrapped. Any
// trailing text fails the whole parse, so "12ab" gives false, not 12.
bool TryStrToInt(std::string_view s, int32_t& value) {
  std::string t = Trim(s);
  std::string_view v(t);
  bool negative = false;
  if (!v.empty() && (v[0] == '-' || v[0] == '+')) {
    negative = v[0] == '-';
    v.remove_prefix(1);
  }
  int base = 10;
  if (!v.empty() && v[0] == '$') {
    base = 16;
    v.remove_prefix(1);
  } else if (v.size() > 1 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
    base = 16;
    v.remove_prefix(2);
  }
  if (v.empty()) return false;
  int64_t n = 0;
  const auto [end, err] = std::from_chars(v.data(), v.data() + v.size(), n, base);
  if (err != std::errc() || end != v.data() + v.size()) return false;
  if (negative) n = -n;
  // Hexadecimal values may name all 32 bits (colours such as $FF00000F).
  if (base == 16 && n > INT32_MAX && n <= int64_t(UINT32_MAX)) n = static_cast<int32_t>(uint32_t(n));
  if (n < INT32_MIN || n > INT32_MAX) return false;
  value = static_cast<int32_t>(n);
  return true;
}

// A section whose keys are all gone still exists, so an empty key list falls back to the list of
// section names.
bool TCustomIniFile::SectionExists(std::string_view section) const {
  TStringList keys;
  ReadSection(section, keys);
  if (keys.Count() > 0) return true;
  TStringList sections;
  ReadSections(sections);
  return sections.IndexOf(section) >= 0;
}

bool TCustomIniFile::ValueExists(std::string_view section, std::string_view key) const {
  TStringList keys;
  ReadSection(section, keys);
  return keys.IndexOf(key) >= 0;
}

int32_t TCustomIniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  int32_t v = 0;
  return TryStrToInt(ReadString(section, key, ""), v) ? v : def;
}

void TCustomIniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

// Any nonzero integer is true; text such as "true" is not an integer and gives def.
bool TCustomIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

TMemIniFile::TMemIniFile(const std::string& file) : FFileName(file) {
  std::error_code ec;
  // The error_code overload keeps a missing or unreadable path from throwing; such a path simply
  // leaves the file empty.
  if (std::filesystem::is_regular_file(file, ec)) {
    TStringList lines;
    lines.LoadFromFile(file);
    SetStrings(lines);
  }
}

const TMemIniFile::Section* TMemIniFile::Find(std::string_view section) const {
  for (const auto& s : FSections)
    if (SameText(s.name, section)) return &s;
  return nullptr;
}

// push_back may move every section, so a reference or pointer taken earlier into FSections must
// not be used after this call.
TMemIniFile::Section& TMemIniFile::FindOrAdd(std::string_view section) {
  for (auto& s : FSections)
    if (SameText(s.name, section)) return s;
  FSections.push_back(Section{std::string(section), {}});
  return FSections.back();
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view key,
                                    std::string_view def) const {
  if (const Section* s = Find(section))
    for (const auto& e : s->entries)
      if (SameText(e.key, key)) return e.value;
  return std::string(def);
}

// The section and a new key are trimmed to match what SetStrings produces; the value is stored as
// given.
void TMemIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  Section& s = FindOrAdd(Trim(section));
  for (auto& e : s.entries)
    if (SameText(e.key, key)) {
      e.value = std::string(value);
      return;
    }
  s.entries.push_back(Entry{Trim(key), std::string(value)});
}

void TMemIniFile::ReadSection(std::string_view section, TStringList& keys) const {
  keys.Clear();
  if (const Section* s = Find(section))
    for (const auto& e : s->entries) keys.Add(e.key);
}

void TMemIniFile::ReadSections(TStringList& sections) const {
  sections.Clear();
  for (const auto& s : FSections) sections.Add(s.name);
}

void TMemIniFile::EraseSection(std::string_view section) {
  std::erase_if(FSections, [&](const Section& s) { return SameText(s.name, section); });
}

// Section names are unique, so the search can stop at the first match; every entry with that key
// is removed, duplicates included.
void TMemIniFile::DeleteKey(std::string_view section, std::string_view key) {
  for (auto& s : FSections)
    if (SameText(s.name, section)) {
      std::erase_if(s.entries, [&](const Entry& e) { return SameText(e.key, key); });
      return;
    }
}

// Lines before the first header are dropped, and a line without "=" becomes a key with an empty
// value. Only a ";" at the start of the trimmed line marks a comment. current points into
// FSections and is reassigned at each header, so it is never used across the push_back in
// FindOrAdd.
void TMemIniFile::SetStrings(const TStringList& lines) {
  FSections.clear();
  Section* current = nullptr;
  for (const std::string& raw : lines) {
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      // A repeated section adds its keys to the first one of that name.
      current = &FindOrAdd(Trim(std::string_view(line).substr(1, line.size() - 2)));
      continue;
    }
    if (!current) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      current->entries.push_back(Entry{line, ""});
    } else {
      current->entries.push_back(Entry{Trim(std::string_view(line).substr(0, eq)),
                                       Trim(std::string_view(line).substr(eq + 1))});
    }
  }
}

void TMemIniFile::GetStrings(TStringList& lines) const {
  lines.Clear();
  for (const auto& s : FSections) {
    lines.Add("[" + s.name + "]");
    for (const auto& e : s.entries) lines.Add(e.key + "=" + e.value);
    lines.Add("");
  }
}

// Goes through TStringList::SaveToFile, which does the conversion and the replace of the file.
void TMemIniFile::UpdateFile() const {
  TStringList lines;
  GetStrings(lines);
  lines.SaveToFile(FFileName);
}

}  // namespace velvora::platform
