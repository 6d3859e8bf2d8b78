/*
 * Maps record fields to ini keys through one visitor interface with a reading and a writing
 * implementation, each bound to a file f_ and a section s_. A record's VisitKeys names each key
 * once, so the same call either fills the fields or saves them. Enumerations are stored as words
 * and mapped through tables by position. A helper also shifts font heights without overflow.
 */
#include "engine/skindata/SkinRecordKeys.h"

#include <algorithm>
#include <limits>

#include "engine/skindata/SkinIniValues.h"

namespace velvora::engine {

namespace {
// Word reads and writes the position of a word in its table, so a value's word is the entry at
// that position.
constexpr const char* kCommandWords[] = {"cmclose",   "cmmaximize", "cmminimize",      "cmsysmenu",
                                         "cmdefault", "cmrollup",   "cmminimizetotray"};
constexpr const char* kPlacementWords[] = {"fphorizontal", "fpvertical"};
constexpr const char* kRegulatorWords[] = {"rkround", "rkhorizontal", "rkvertical"};
constexpr const char* kGaugeWords[] = {"gkhorizontal", "gkvertical"};

// The size is deduced from the array, so a table's count always matches its entries.
template <size_t N>
TspWordList List(const char* const (&words)[N]) {
  return {words, static_cast<int>(N)};
}
}  // namespace

// The key names are fixed, so a record has at most one font under these keys.
void TspRecordKeyVisitor::Font(std::string& name, int32_t& height, TFontStyles& style,
                               TColor& color) {
  Str("fontname", name, "Tahoma");
  Int("fontheight", height, 13);
  FontStyle("fontstyle", style);
  Color("fontcolor", color, 0);
}

void TspRecordKeyVisitor::Command(const char* key, TStdCommand& v) {
  Enum(key, v, List(kCommandWords), TStdCommand::cmDefault, TStdCommand::cmMinimizeToTray);
}
void TspRecordKeyVisitor::FramesPlacement(const char* key, TFramesPlacement& v) {
  Enum(key, v, List(kPlacementWords), TFramesPlacement::fpHorizontal, TFramesPlacement::fpVertical);
}
void TspRecordKeyVisitor::RegulatorKind(const char* key, TRegulatorKind& v) {
  Enum(key, v, List(kRegulatorWords), TRegulatorKind::rkRound, TRegulatorKind::rkVertical);
}
void TspRecordKeyVisitor::GaugeKind(const char* key, TGaugeKind& v) {
  Enum(key, v, List(kGaugeWords), TGaugeKind::gkHorizontal, TGaugeKind::gkVertical);
}

// --- reading ---

void TspIniKeyReader::Int(const char* key, int32_t& v, int32_t def) { v = f_.ReadInteger(s_, key, def); }
void TspIniKeyReader::Color(const char* key, TColor& v, TColor def) {
  // The color goes through int32_t in both directions, so reading back what was written gives the
  // same TColor.
  v = static_cast<TColor>(f_.ReadInteger(s_, key, static_cast<int32_t>(def)));
}
void TspIniKeyReader::Bool(const char* key, bool& v) { v = ReadBoolean(f_, s_, key); }
void TspIniKeyReader::Str(const char* key, std::string& v, const char* def) { v = f_.ReadString(s_, key, def); }
void TspIniKeyReader::Area(const char* key, TRect& v) { v = ReadRect(f_, s_, key); }
void TspIniKeyReader::Point(const char* key, TPoint& v) { v = ReadPoint(f_, s_, key); }
void TspIniKeyReader::FontStyle(const char* key, TFontStyles& v) { v = ReadFontStyles(f_, s_, key); }
void TspIniKeyReader::Alignment(const char* key, TAlignment& v) { v = ReadAlignment(f_, s_, key); }
void TspIniKeyReader::StretchType(const char* key, TspStretchType& v) { v = ReadStretchType(f_, s_, key); }
void TspIniKeyReader::MorphKind(const char* key, TMorphKind& v) { v = ReadMorphKind(f_, s_, key); }
void TspIniKeyReader::InActiveEffect(const char* key, TspInActiveEffect& v) {
  v = ReadInActiveEffect(f_, s_, key);
}
void TspIniKeyReader::Lines(const char* key, TStringList& v) { ReadLineStrings(f_, s_, key, v); }
// A missing key reads words[def] and so ends as def. An unknown or differently cased word leaves
// fallback. For example, with the gauge table "gkvertical" gives 1 and "Vertical" gives fallback.
void TspIniKeyReader::Word(const char* key, int& v, TspWordList words, int def, int fallback) {
  const std::string value = f_.ReadString(s_, key, words.words[def]);
  v = fallback;
  // There is no break, so if a word appears twice the last position wins.
  for (int i = 0; i < words.count; ++i)
    if (value == words.words[i]) v = i;
}

// --- writing ---

void TspIniKeyWriter::Int(const char* key, int32_t& v, int32_t) { f_.WriteInteger(s_, key, v); }
// The writer ignores the default and always writes the value, even when it equals the default.
void TspIniKeyWriter::Color(const char* key, TColor& v, TColor) {
  f_.WriteInteger(s_, key, static_cast<int32_t>(v));
}
void TspIniKeyWriter::Bool(const char* key, bool& v) { WriteBoolean(f_, s_, key, v); }
void TspIniKeyWriter::Str(const char* key, std::string& v, const char*) { f_.WriteString(s_, key, v); }
void TspIniKeyWriter::Area(const char* key, TRect& v) { WriteRect(f_, s_, key, v); }
void TspIniKeyWriter::Point(const char* key, TPoint& v) { WritePoint(f_, s_, key, v); }
void TspIniKeyWriter::FontStyle(const char* key, TFontStyles& v) { WriteFontStyles(f_, s_, key, v); }
void TspIniKeyWriter::Alignment(const char* key, TAlignment& v) { WriteAlignment(f_, s_, key, v); }
void TspIniKeyWriter::StretchType(const char* key, TspStretchType& v) { WriteStretchType(f_, s_, key, v); }
void TspIniKeyWriter::MorphKind(const char* key, TMorphKind& v) { WriteMorphKind(f_, s_, key, v); }
void TspIniKeyWriter::InActiveEffect(const char* key, TspInActiveEffect& v) {
  WriteInActiveEffect(f_, s_, key, v);
}
void TspIniKeyWriter::Lines(const char* key, TStringList& v) { WriteLineStrings(f_, s_, key, v); }
void TspIniKeyWriter::Word(const char* key, int& v, TspWordList words, int, int fallback) {
  // A value outside the table writes the fallback's word instead. For example, 5 with the two
  // gauge words writes words[fallback].
  f_.WriteString(s_, key, words.words[v >= 0 && v < words.count ? v : fallback]);
}

// The sum is taken in 64 bits and then clamped. For example, 13 + -2 = 11, while INT32_MAX + 1
// stays INT32_MAX. Results of zero or below are returned as they are.
int32_t CorrectFontHeight(int32_t height, int correction) {
  const int64_t sum = int64_t(height) + correction;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace velvora::engine
