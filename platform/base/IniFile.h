#pragma once
// INI files. Section and key names compare without regard to case, blanks around names and
// values are dropped, lines starting with ";" are comments, and sections and keys keep their
// order. TMemIniFile holds everything in memory; UpdateFile writes it back to its file.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/StringList.h"

namespace velvora::platform {

class TCustomIniFile : public TObject {
 public:
  virtual std::string ReadString(std::string_view section, std::string_view key,
                                 std::string_view def) const = 0;
  virtual void WriteString(std::string_view section, std::string_view key, std::string_view value) = 0;
  virtual void ReadSection(std::string_view section, TStringList& keys) const = 0;
  virtual void ReadSections(TStringList& sections) const = 0;
  virtual void EraseSection(std::string_view section) = 0;
  virtual void DeleteKey(std::string_view section, std::string_view key) = 0;

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // A value that is not an integer (decimal, or hexadecimal with "$" or "0x") gives `def`.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  void WriteBool(std::string_view section, std::string_view key, bool value);
};

// Parses an integer the way INI readers do; false when the text is not one.
bool TryStrToInt(std::string_view text, int32_t& value);

class TMemIniFile : public TCustomIniFile {
 public:
  TMemIniFile() = default;
  // Reads the file when it exists; a missing file gives an empty INI file.
  explicit TMemIniFile(const std::string& file);

  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const override;
  void WriteString(std::string_view section, std::string_view key, std::string_view value) override;
  void ReadSection(std::string_view section, TStringList& keys) const override;
  void ReadSections(TStringList& sections) const override;
  void EraseSection(std::string_view section) override;
  void DeleteKey(std::string_view section, std::string_view key) override;

  void SetStrings(const TStringList& lines);
  // Every section as "[name]", its name=value lines, then an empty line.
  void GetStrings(TStringList& lines) const;
  void Clear() { FSections.clear(); }
  const std::string& FileName() const { return FFileName; }
  // Writes the text back to the file it was read from (Windows-1252, replaced atomically).
  void UpdateFile() const;

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  const Section* Find(std::string_view section) const;
  Section& FindOrAdd(std::string_view section);

  std::string FFileName;
  std::vector<Section> FSections;
};

}  // namespace velvora::platform
