#pragma once
// Readers and writers of the value kinds a skin definition uses. Each reader takes the INI
// file, the section and the key, and returns the value or the kind's default.

#include <string>
#include <string_view>
#include <vector>

#include "engine/skindata/SkinTypes.h"
#include "platform/base/IniFile.h"

namespace velvora::engine {

using platform::TAlignment;
using platform::TCustomIniFile;
using platform::TFontStyles;
using platform::TStringList;

// Splits a value at commas; digits are kept, every other character is dropped, so "-5" reads
// as 5. A value with a missing or empty field, or a field beyond 32 bits, reads as all zeros
// (the default of rectangles and points).
std::vector<int32_t> SplitIniValue(std::string_view value, size_t fields);

TRect ReadRect(const TCustomIniFile& f, std::string_view section, std::string_view key);
void WriteRect(TCustomIniFile& f, std::string_view section, std::string_view key, const TRect& r);
TPoint ReadPoint(const TCustomIniFile& f, std::string_view section, std::string_view key);
void WritePoint(TCustomIniFile& f, std::string_view section, std::string_view key, const TPoint& p);
bool ReadBoolean(const TCustomIniFile& f, std::string_view section, std::string_view key);
void WriteBoolean(TCustomIniFile& f, std::string_view section, std::string_view key, bool value);

TFontStyles ReadFontStyles(const TCustomIniFile& f, std::string_view section, std::string_view key);
void WriteFontStyles(TCustomIniFile& f, std::string_view section, std::string_view key, TFontStyles v);
TAlignment ReadAlignment(const TCustomIniFile& f, std::string_view section, std::string_view key);
void WriteAlignment(TCustomIniFile& f, std::string_view section, std::string_view key, TAlignment v);
TspStretchType ReadStretchType(const TCustomIniFile& f, std::string_view section, std::string_view key);
void WriteStretchType(TCustomIniFile& f, std::string_view section, std::string_view key, TspStretchType v);
TMorphKind ReadMorphKind(const TCustomIniFile& f, std::string_view section, std::string_view key);
void WriteMorphKind(TCustomIniFile& f, std::string_view section, std::string_view key, TMorphKind v);
TspInActiveEffect ReadInActiveEffect(const TCustomIniFile& f, std::string_view section, std::string_view key);
void WriteInActiveEffect(TCustomIniFile& f, std::string_view section, std::string_view key,
                         TspInActiveEffect v);

// Key K: K+"linecount", then K+"line"+i.
void ReadLineStrings(const TCustomIniFile& f, std::string_view section, std::string_view key,
                     TStringList& lines);
void WriteLineStrings(TCustomIniFile& f, std::string_view section, std::string_view key,
                      const TStringList& lines);
// Key K: K+"count", then the bare indices "0", "1", ...
void ReadIndexedStrings(const TCustomIniFile& f, std::string_view section, std::string_view key,
                        TStringList& items);
void WriteIndexedStrings(TCustomIniFile& f, std::string_view section, std::string_view key,
                         const TStringList& items);

// A count read from a skin, never negative and never more than the keys its section holds,
// so that a huge count cannot make a reader loop for nothing.
int32_t ReadBoundedCount(const TCustomIniFile& f, std::string_view section, std::string_view key);

}  // namespace velvora::engine
