/*
 * Implements an ordered list of text lines with change notification, name=value access, and
 * loading and saving as text. Every mutator brackets its edit with Changing and Changed, which
 * fire OnChanging and OnChange at once, or only once for a whole batch between BeginUpdate and the
 * matching EndUpdate. Text is split on any line break when loaded and joined with CRLF when
 * produced, and file output goes through Utf8ToCp1252 and WriteFileAtomic. SameText and Trim give
 * the case-blind comparison and blank stripping used here and by the INI files.
 */
#include "platform/base/StringList.h"

#include <algorithm>

#include "platform/base/Stream.h"
#include "platform/base/TextCodec.h"

namespace velvora::platform {

namespace {
// ASCII only: bytes outside A to Z, including every byte of a multi-byte UTF-8 character, compare
// exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// Strips every byte up to and including the space, so tabs, CR and other control characters go
// too. The cast keeps bytes 0x80 and above, which would be negative as char.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

TStringList& TStringList::operator=(const TStringList& other) {
  if (this == &other) return *this;
  Changing();
  FLines = other.FLines;
  Changed();
  return *this;
}

TStringList& TStringList::operator=(TStringList&& other) {
  if (this == &other) return *this;
  Changing();
  FLines = std::move(other.FLines);
  // A moved-from vector is only valid, not guaranteed empty, so it is cleared explicitly.
  other.FLines.clear();
  Changed();
  return *this;
}

void TStringList::Changing() {
  if (FUpdateCount == 0) OnChanging(this);
}

void TStringList::Changed() {
  if (FUpdateCount > 0)
    FChangedInUpdate = true;
  else
    OnChange(this);
}

// Only the outermost BeginUpdate fires OnChanging. OnChange then fires at the matching EndUpdate,
// and only if some edit happened in between.
void TStringList::BeginUpdate() {
  if (FUpdateCount++ == 0) {
    FChangedInUpdate = false;
    OnChanging(this);
  }
}

void TStringList::EndUpdate() {
  // An EndUpdate with no open BeginUpdate is ignored, so the count never goes negative.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0 && FChangedInUpdate) {
    FChangedInUpdate = false;
    OnChange(this);
  }
}

int TStringList::Add(const std::string& line) {
  Changing();
  FLines.push_back(line);
  Changed();
  return Count() - 1;
}

void TStringList::Insert(int index, const std::string& line) {
  Changing();
  // Out-of-range indexes are clamped: -3 inserts at the front, and any index past Count appends.
  FLines.insert(FLines.begin() + std::clamp(index, 0, Count()), line);
  Changed();
}

void TStringList::Delete(int index) {
  // Edits that would change nothing (a bad index here, an empty list in Clear, the same text in
  // Put) return before Changing, so no events fire.
  if (index < 0 || index >= Count()) return;
  Changing();
  FLines.erase(FLines.begin() + index);
  Changed();
}

void TStringList::Clear() {
  if (FLines.empty()) return;
  Changing();
  FLines.clear();
  Changed();
}

void TStringList::Put(int index, const std::string& line) {
  if (index < 0 || index >= Count() || FLines[static_cast<size_t>(index)] == line) return;
  Changing();
  FLines[static_cast<size_t>(index)] = line;
  Changed();
}

int TStringList::IndexOf(std::string_view line) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(FLines[static_cast<size_t>(i)], line)) return i;
  return -1;
}

// Every line, the last included, ends in CRLF, so an empty list gives an empty string and SetText
// reads the result back to the same lines.
std::string TStringList::Text() const {
  std::string out;
  for (const auto& line : FLines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

// CR, LF and CRLF each end a line: "a\r\n\r\nb" gives "a", "" and "b", while a trailing break adds
// no empty last line. Events fire even when the text is unchanged.
void TStringList::SetText(std::string_view text) {
  Changing();
  FLines.clear();
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      FLines.emplace_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) FLines.emplace_back(text.substr(start));
  Changed();
}

std::string TStringList::Names(int index) const {
  const std::string& line = (*this)[index];
  const size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int index) const {
  const std::string& line = (*this)[index];
  const size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

// Lines without "=" are skipped, and the name part is compared untrimmed.
int TStringList::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& line = FLines[static_cast<size_t>(i)];
    const size_t eq = line.find('=');
    if (eq != std::string::npos && SameText(std::string_view(line).substr(0, eq), name)) return i;
  }
  return -1;
}

std::string TStringList::Values(std::string_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

// An empty value removes the line; when the name is absent, i is -1 and Delete ignores it.
void TStringList::SetValue(std::string_view name, std::string_view value) {
  const int i = IndexOfName(name);
  if (value.empty()) {
    Delete(i);
    return;
  }
  std::string line = std::string(name) + "=" + std::string(value);
  if (i < 0)
    Add(line);
  else
    Put(i, line);
}

void TStringList::LoadFromBytes(std::string_view bytes) { SetText(DecodeText(bytes)); }

// Reads from the stream's current position to its end; a position past the end reads nothing.
void TStringList::LoadFromStream(TStream& stream) {
  const int64_t left = stream.Remaining();
  std::string bytes(static_cast<size_t>(std::max<int64_t>(left, 0)), '\0');
  stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  LoadFromBytes(bytes);
}

void TStringList::LoadFromFile(const std::string& file) {
  const std::vector<uint8_t> bytes = ReadFileBytes(file);
  LoadFromBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string TStringList::ToCp1252Bytes() const { return Utf8ToCp1252(Text()); }

// Writes at the stream's current position.
void TStringList::SaveToStream(TStream& stream) const {
  const std::string bytes = ToCp1252Bytes();
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

void TStringList::SaveToFile(const std::string& file) const {
  const std::string bytes = ToCp1252Bytes();
  WriteFileAtomic(file, bytes.data(), bytes.size());
}

}  // namespace velvora::platform
