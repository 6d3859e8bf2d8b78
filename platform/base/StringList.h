#pragma once
// An ordered list of UTF-8 lines. Text joins lines with CR LF; name=value lines are looked up
// by name without regard to case, first match wins.
// Every change through the members raises OnChanging before and OnChange after it; between
// BeginUpdate and the matching EndUpdate they are held back and raised once at the end (when
// something changed). Writing through the non-const operator[] bypasses them: use Put.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/ChangeHandler.h"
#include "platform/base/Component.h"

namespace velvora::platform {

class TStream;

class TStringList : public TObject {
 public:
  TStringList() = default;
  TStringList(std::initializer_list<std::string> lines) : FLines(lines) {}
  TStringList(const TStringList& other) : TObject(), FLines(other.FLines) {}
  TStringList(TStringList&& other) noexcept : TObject(), FLines(std::move(other.FLines)) {}
  // Take other's lines as one change; this list's handlers and update level stay.
  TStringList& operator=(const TStringList& other);
  TStringList& operator=(TStringList&& other);

  int Count() const { return static_cast<int>(FLines.size()); }
  const std::string& operator[](int i) const { return FLines.at(static_cast<size_t>(i)); }
  std::string& operator[](int i) { return FLines.at(static_cast<size_t>(i)); }
  const std::vector<std::string>& Lines() const { return FLines; }
  auto begin() const { return FLines.begin(); }
  auto end() const { return FLines.end(); }

  int Add(const std::string& line);
  void Insert(int index, const std::string& line);
  void Delete(int index);
  void Clear();
  void Put(int index, const std::string& line);  // out of range: nothing
  void Assign(const TStringList& other) { *this = other; }

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }
  TChangeHandler OnChanging, OnChange;
  int IndexOf(std::string_view line) const;  // case-insensitive, as names

  // Every line followed by CR LF.
  std::string Text() const;
  // Splits at CR LF, CR or LF; a final line break adds no empty line.
  void SetText(std::string_view text);

  std::string Names(int index) const;
  std::string ValueFromIndex(int index) const;
  int IndexOfName(std::string_view name) const;
  std::string Values(std::string_view name) const;
  // Sets the first line of that name; an empty value removes the line, as lists of
  // name=value pairs do.
  void SetValue(std::string_view name, std::string_view value);

  // Bytes to lines: a UTF-8 or UTF-16 byte-order mark is honoured, otherwise Windows-1252.
  void LoadFromBytes(std::string_view bytes);
  void LoadFromStream(TStream& stream);  // from the position to the end
  void LoadFromFile(const std::string& file);
  // Lines to bytes in Windows-1252, no byte-order mark.
  std::string ToCp1252Bytes() const;
  void SaveToStream(TStream& stream) const;
  void SaveToFile(const std::string& file) const;

  friend bool operator==(const TStringList& a, const TStringList& b) { return a.FLines == b.FLines; }

 private:
  void Changing();
  void Changed();
  std::vector<std::string> FLines;
  int FUpdateCount = 0;
  bool FChangedInUpdate = false;
};

bool SameText(std::string_view a, std::string_view b);
std::string Trim(std::string_view s);

}  // namespace velvora::platform
