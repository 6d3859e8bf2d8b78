#pragma once
// The keys of a skin record, listed once. A record's VisitKeys names every key with its field,
// in file order (the parent's keys first); reading, writing and checking a record are visitors
// over that one list, so the three cannot drift apart.

#include <string>
#include <string_view>

#include "engine/skindata/SkinTypes.h"
#include "platform/base/IniFile.h"
#include "platform/base/StringList.h"

namespace velvora::engine {

using platform::TAlignment;
using platform::TCustomIniFile;
using platform::TFontStyles;
using platform::TStringList;

enum class TFramesPlacement { fpHorizontal, fpVertical };
enum class TRegulatorKind { rkRound, rkHorizontal, rkVertical };
enum class TGaugeKind { gkHorizontal, gkVertical };

// A list of enumeration words in the order of the enumeration's values.
struct TspWordList {
  const char* const* words;
  int count;
};

class TspRecordKeyVisitor {
 public:
  virtual ~TspRecordKeyVisitor() = default;

  virtual void Int(const char* key, int32_t& v, int32_t def) = 0;
  // An index into the skin's picture list; -1 when missing.
  virtual void Picture(const char* key, int32_t& v) { Int(key, v, -1); }
  virtual void Color(const char* key, TColor& v, TColor def) = 0;
  virtual void Bool(const char* key, bool& v) = 0;
  virtual void Str(const char* key, std::string& v, const char* def) = 0;
  // A rectangle of the record's own picture (the active picture of an object, the picture of
  // a control).
  virtual void Rect(const char* key, TRect& v) { Area(key, v); }
  // Any other rectangle: relative to another one, or in form coordinates.
  virtual void Area(const char* key, TRect& v) = 0;
  virtual void Point(const char* key, TPoint& v) = 0;
  virtual void FontStyle(const char* key, TFontStyles& v) = 0;
  virtual void Alignment(const char* key, TAlignment& v) = 0;
  virtual void StretchType(const char* key, TspStretchType& v) = 0;
  virtual void MorphKind(const char* key, TMorphKind& v) = 0;
  virtual void InActiveEffect(const char* key, TspInActiveEffect& v) = 0;
  virtual void Lines(const char* key, TStringList& v) = 0;
  // An enumeration word: `def` when the key is missing, `fallback` for an unknown word.
  virtual void Word(const char* key, int& v, TspWordList words, int def, int fallback) = 0;

  void Command(const char* key, TStdCommand& v);
  void FramesPlacement(const char* key, TFramesPlacement& v);
  void RegulatorKind(const char* key, TRegulatorKind& v);
  void GaugeKind(const char* key, TGaugeKind& v);
  // The usual font keys: "fontname" (Tahoma), "fontheight" (13), "fontstyle", "fontcolor" (0).
  void Font(std::string& name, int32_t& height, TFontStyles& style, TColor& color);

 private:
  template <typename E>
  void Enum(const char* key, E& v, TspWordList words, E def, E fallback) {
    int i = static_cast<int>(v);
    Word(key, i, words, static_cast<int>(def), static_cast<int>(fallback));
    v = static_cast<E>(i);
  }
};

// Reads each key of a section into its field.
class TspIniKeyReader : public TspRecordKeyVisitor {
 public:
  TspIniKeyReader(const TCustomIniFile& f, std::string_view section) : f_(f), s_(section) {}
  void Int(const char* key, int32_t& v, int32_t def) override;
  void Color(const char* key, TColor& v, TColor def) override;
  void Bool(const char* key, bool& v) override;
  void Str(const char* key, std::string& v, const char* def) override;
  void Area(const char* key, TRect& v) override;
  void Point(const char* key, TPoint& v) override;
  void FontStyle(const char* key, TFontStyles& v) override;
  void Alignment(const char* key, TAlignment& v) override;
  void StretchType(const char* key, TspStretchType& v) override;
  void MorphKind(const char* key, TMorphKind& v) override;
  void InActiveEffect(const char* key, TspInActiveEffect& v) override;
  void Lines(const char* key, TStringList& v) override;
  void Word(const char* key, int& v, TspWordList words, int def, int fallback) override;

 private:
  const TCustomIniFile& f_;
  std::string s_;
};

// Writes each field under its key; the fields are only read.
class TspIniKeyWriter : public TspRecordKeyVisitor {
 public:
  TspIniKeyWriter(TCustomIniFile& f, std::string_view section) : f_(f), s_(section) {}
  void Int(const char* key, int32_t& v, int32_t def) override;
  void Color(const char* key, TColor& v, TColor def) override;
  void Bool(const char* key, bool& v) override;
  void Str(const char* key, std::string& v, const char* def) override;
  void Area(const char* key, TRect& v) override;
  void Point(const char* key, TPoint& v) override;
  void FontStyle(const char* key, TFontStyles& v) override;
  void Alignment(const char* key, TAlignment& v) override;
  void StretchType(const char* key, TspStretchType& v) override;
  void MorphKind(const char* key, TMorphKind& v) override;
  void InActiveEffect(const char* key, TspInActiveEffect& v) override;
  void Lines(const char* key, TStringList& v) override;
  void Word(const char* key, int& v, TspWordList words, int def, int fallback) override;

 private:
  TCustomIniFile& f_;
  std::string s_;
};

// Sees only the picture indices and the rectangles of the record's own picture; every other
// kind of key is ignored.
class TspPictureKeyVisitor : public TspRecordKeyVisitor {
 public:
  void Int(const char*, int32_t&, int32_t) override {}
  void Color(const char*, TColor&, TColor) override {}
  void Bool(const char*, bool&) override {}
  void Str(const char*, std::string&, const char*) override {}
  void Area(const char*, TRect&) override {}
  void Point(const char*, TPoint&) override {}
  void FontStyle(const char*, TFontStyles&) override {}
  void Alignment(const char*, TAlignment&) override {}
  void StretchType(const char*, TspStretchType&) override {}
  void MorphKind(const char*, TMorphKind&) override {}
  void InActiveEffect(const char*, TspInActiveEffect&) override {}
  void Lines(const char*, TStringList&) override {}
  void Word(const char*, int&, TspWordList, int, int) override {}
  void Picture(const char* key, int32_t& v) override = 0;
  void Rect(const char* key, TRect& v) override = 0;
};

// Adds a height correction to a font height read from a skin without overflowing.
int32_t CorrectFontHeight(int32_t height, int correction);

}  // namespace velvora::engine
