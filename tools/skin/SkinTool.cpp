/*
 * Runs the velvora-skin command line: RunSkinTool matches the first argument against kCommands,
 * checks the options and the exact count of positionals, then calls Pack, Unpack, Info, Lint or
 * Preview, or writes the sample skin. A skin file is either definition text or a packed file;
 * IsPacked tells them apart by the first four bytes, and ReadDefinition and LoadSkin read both
 * kinds. Pack lints the named definition and any companion unless forced, appends each one as a
 * compressed container to one stream and writes it in one go. Unpack reads the containers back in
 * that order and writes each definition's pictures under plain unique names, rewriting [PICTURES]
 * keys to match. Failures are ToolError or other exceptions, caught at the top and turned into
 * exit code 1; usage errors give 2.
 */
#include "tools/skin/SkinTool.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "engine/skindata/CompressedSkin.h"
#include "engine/skindata/PackedSkin.h"
#include "engine/skindata/SkinData.h"
#include "engine/skindata/SkinIniValues.h"
#include "engine/skindata/SkinRecordTypes.h"
#include "platform/base/Exception.h"
#include "platform/base/IniFile.h"
#include "platform/base/Stream.h"
#include "tools/skin/SampleSkin.h"
#include "tools/skin/SkinPreview.h"

namespace velvora::tools {

namespace fs = std::filesystem;
using namespace velvora::engine;
using platform::TMemIniFile;
using platform::TMemoryStream;
using platform::TStringList;

namespace {
// One subcommand: its positional arguments, its options and its help.
struct Command {
  const char* name;
  // The exact number of positional arguments the command needs; more or fewer prints its usage.
  size_t arguments;
  bool force;  // takes --force
  const char* synopsis;
  const char* help;
};
// The synopsis lines appear in Usage in this order. sample has no branch of its own in
// RunSkinTool; it is the command left when all others are excluded.
const Command kCommands[] = {
    {"pack", 2, true, "pack SKIN.ini OUT.skn [--force]",
     "  Packs a definition file and every picture it names into one file. A companion definition\n"
     "  in the same folder (skin.in1, a player's About box) is packed with its pictures too.\n"
     "  A skin that lint finds problems in is refused unless --force is given.\n"},
    {"unpack", 2, true, "unpack IN.skn DIR [--force]",
     "  Writes the definition (skin.ini, UTF-8 with LF line ends), its pictures and any companion\n"
     "  (skin.in1) of a packed skin. A folder that exists and is not empty needs --force.\n"},
    {"info", 1, false, "info FILE", "  Name, author, pictures, objects, controls and areas of a skin.\n"},
    {"lint", 1, false, "lint FILE",
     "  Checks pictures (BMP, PNG or JPEG, at most 4096 x 4096), rectangles, type words, names and\n"
     "  sections. Exits with 1 when it finds a problem.\n"},
    {"sample", 1, true, "sample DIR [--force]",
     "  Writes a small sample skin to start from. A folder that exists and is not empty needs --force.\n"},
    {"preview", 2, false, "preview SKIN [--size WxH] OUT.png",
     "  Draws the form at that size (from 1 to 4096 a side) and a sheet of every control skin.\n"},
};

std::string Usage() {
  std::string u = "usage: velvora-skin COMMAND ... (velvora-skin COMMAND --help for one)\n";
  for (const Command& c : kCommands) u += std::string("  ") + c.synopsis + "\n";
  return u;
}

// UnpackDefinition pairs packed.Pictures[i] with kPictureKeys[i], so this order must match the
// order of the whole pictures in a packed skin.
const char* const kPictureKeys[] = {"picture", "inactivepicture", "mask", "rolluppicture", "rollupmask"};
// A definition missing any of these is reported by Lint and refused by PackDefinition.
const char* const kRequiredSections[] = {"VERSION", "PICTURES", "FORMINFO", "SKINOBJECTS", "SKINCONTROLS"};

class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool IsPacked(const std::string& file) {
  platform::TFileStream in(file, platform::fmOpenRead);
  char head[4] = {};
  // A definition file is text; a packed skin starts with a small binary version number.
  return in.Read(head, 4) == 4 && head[1] == 0 && head[2] == 0 && head[3] == 0;
}

// The packed streams of a compressed skin file: the skin, then any companion skin after it.
std::vector<TPackedSkin> ReadPackedFiles(const std::string& file) {
  platform::TFileStream in(file, platform::fmOpenRead);
  std::vector<TPackedSkin> skins;
  // Reads containers until the stream is used up. An empty container stops with an error that says
  // whether the first skin or a later one could not be read.
  do {
    TspCompressedStoredSkin stored(nullptr);
    stored.LoadNextFromCompressStream(in);
    if (stored.Empty()) {
      if (skins.empty()) throw ToolError(file + ": not a packed skin, or made by a newer version");
      throw ToolError(file + ": the skin after the first is damaged or made by a newer version");
    }
    TMemoryStream s;
    stored.DeCompressToStream(s);
    TPackedSkin packed;
    if (!ReadPackedSkin(s, packed)) throw ToolError(file + ": packed with a format newer than this tool knows");
    skins.push_back(std::move(packed));
  } while (in.Remaining() > 0);
  return skins;
}

// ReadPackedFiles either throws or returns at least one skin, so front() always has an element.
TPackedSkin ReadPackedFile(const std::string& file) { return std::move(ReadPackedFiles(file).front()); }

// The definition text of a skin file of either kind.
TMemIniFile ReadDefinition(const std::string& file) {
  TMemIniFile ini;
  if (IsPacked(file)) {
    ini.SetStrings(ReadPackedFile(file).Lines);
  } else {
    TStringList lines;
    ReadDefinitionLines(file, lines);
    ini.SetStrings(lines);
  }
  return ini;
}

void LoadSkin(const std::string& file, TspSkinData& sd) {
  // Build mode is set before either load.
  sd.SetBuildMode(true);
  if (IsPacked(file)) {
    sd.LoadFromCompressedFile(file);
  } else {
    sd.LoadFromFile(file);
  }
  if (sd.Empty()) throw ToolError(file + ": not a skin (a definition needs the sections VERSION, PICTURES, "
                                "FORMINFO, SKINOBJECTS and SKINCONTROLS)");
}

const char* DepthName(platform::TPixelFormat f) {
  switch (f) {
    case platform::TPixelFormat::pf1bit: return "1-bit";
    case platform::TPixelFormat::pf4bit: return "4-bit";
    case platform::TPixelFormat::pf8bit: return "8-bit";
    case platform::TPixelFormat::pf16bit: return "16-bit";
    case platform::TPixelFormat::pf24bit: return "24-bit";
    case platform::TPixelFormat::pf32bit: return "32-bit";
  }
  return "?";
}

// For example, "120x40 24-bit".
std::string Describe(const TBitmap& b) {
  return std::to_string(b.Width()) + "x" + std::to_string(b.Height()) + " " + DepthName(b.PixelFormat());
}

// Pack calls Lint, which is defined further down.
int Lint(const std::string& file, std::ostream& os);

// The definitions a skin folder holds beside the one named: the companion an About box reads.
const char* const kCompanionDefinitions[] = {"skin.in1"};

// Packs one definition as a container onto `file`; its picture names are listed on `os`.
void PackDefinition(const std::string& ini, TMemoryStream& file, std::ostream& os) {
  TspCompressedStoredSkin stored(nullptr);
  stored.LoadFromIniFile(ini);
  const TMemIniFile def = ReadDefinition(ini);
  // When the container comes out empty, a missing required section is named first if there is one;
  // otherwise the message is the generic one.
  if (stored.Empty()) {
    for (const char* s : kRequiredSections)
      if (!def.SectionExists(s)) throw ToolError(ini + ": not a skin definition (no [" + s + "] section)");
    throw ToolError(ini + ": nothing to pack");
  }
  TStringList names;
  ReadIndexedStrings(def, "PICTURES", "activepictures", names);
  for (const char* key : kPictureKeys)
    if (const std::string name = def.ReadString("PICTURES", key, ""); !name.empty()) names.Add(name);
  os << "  " << fs::path(ini).filename().string() << ":";
  for (const std::string& name : names)
    if (!name.empty()) os << " " << name;
  os << "\n";
  // Appends to `file`, so containers follow in the order of the definitions, which is the order
  // ReadPackedFiles reads them back and Unpack names them.
  stored.SaveToCompressStream(file);
}

int Pack(const std::string& ini, const std::string& out, bool force, std::ostream& os) {
  if (!fs::is_regular_file(ini)) throw ToolError(ini + ": no such file");
  std::vector<std::string> definitions = {ini};
  for (const char* name : kCompanionDefinitions) {
    const fs::path companion = fs::path(ini).parent_path() / name;
    // The equivalence test keeps skin.in1 from being packed twice when it is itself the file
    // named.
    if (fs::is_regular_file(companion) && !fs::equivalent(companion, ini)) definitions.push_back(companion.string());
  }
  if (!force) {
    int problems = 0;
    for (const std::string& file : definitions) {
      std::ostringstream report;
      // Each report is buffered, and only the reports of definitions with problems are shown; the
      // "no problems found" lines are dropped.
      if (Lint(file, report) != 0) {
        ++problems;
        os << report.str();
      }
    }
    if (problems) throw ToolError(ini + ": lint found problems (above); pack with --force to pack it anyway");
  }
  TMemoryStream file;
  for (const std::string& definition : definitions) PackDefinition(definition, file, os);
  // Written only after every definition has been packed, so a definition that throws leaves `out`
  // untouched.
  platform::WriteFileAtomic(out, file.Memory(), static_cast<size_t>(file.Size()));
  os << "packed " << ini;
  for (size_t i = 1; i < definitions.size(); ++i) os << " and " << fs::path(definitions[i]).filename().string();
  os << " into " << out << " (" << file.Size() << " bytes)\n";
  return 0;
}

// A plain file name for a picture, unique among those already taken.
std::string PlainName(const std::string& name, const std::string& fallback, std::set<std::string>& taken) {
  // Only the last path component is kept. For example, "pics/frame.bmp" becomes frame.bmp, then
  // frame-2.bmp and frame-3.bmp when those are taken. An empty name, "." or ".." uses the
  // fallback.
  std::string plain = fs::path(name).filename().string();
  if (plain.empty() || plain == "." || plain == "..") plain = fallback;
  std::string candidate = plain;
  for (int n = 2; taken.count(candidate); ++n)
    candidate = fs::path(plain).stem().string() + "-" + std::to_string(n) + fs::path(plain).extension().string();
  taken.insert(candidate);
  return candidate;
}

// Replaces the value of `key` inside [PICTURES], keeping every other line as it was.
void SetPictureName(TStringList& lines, const std::string& key, const std::string& value) {
  bool inPictures = false;
  int sectionEnd = -1;
  for (int i = 0; i < lines.Count(); ++i) {
    // Section headers and keys are matched case-insensitively on trimmed lines. The replaced line
    // is written with the key exactly as passed.
    const std::string line = platform::Trim(lines[i]);
    if (!line.empty() && line.front() == '[') {
      if (inPictures) break;
      inPictures = platform::SameText(line, "[PICTURES]");
      continue;
    }
    if (!inPictures) continue;
    // sectionEnd ends up just after the last line seen inside [PICTURES], blank lines included.
    sectionEnd = i + 1;
    const size_t eq = line.find('=');
    if (eq != std::string::npos && platform::SameText(platform::Trim(line.substr(0, eq)), key)) {
      lines[i] = key + "=" + value;
      return;
    }
  }
  // A missing key is inserted at the end of the section. When [PICTURES] is absent or has no lines
  // after its header, nothing changes.
  if (sectionEnd > 0) lines.Insert(sectionEnd, key + "=" + value);
}

// Writes one packed definition and its pictures into `dir` under plain names.
void UnpackDefinition(TPackedSkin& packed, const std::string& dir, const std::string& definitionName,
                      std::set<std::string>& taken, std::ostream& os) {
  TMemIniFile ini;
  ini.SetStrings(packed.Lines);
  TStringList lines = packed.Lines;
  auto write = [&](const TBitmap& b, const std::string& key, const std::string& name, const std::string& fallback) {
    // A picture both definitions name (the same file in the skin's folder) is written once.
    const std::string file = fs::path(name).filename().string();
    // A file of that name already taken is reused only if its bytes on disk equal this picture
    // saved to a stream. Otherwise PlainName picks a new unique name.
    if (taken.count(file)) {
      TMemoryStream bytes;
      b.SaveToStream(bytes);
      const std::vector<uint8_t> there = platform::ReadFileBytes((fs::path(dir) / file).string());
      if (there.size() == static_cast<size_t>(bytes.Size()) &&
          std::equal(there.begin(), there.end(), static_cast<const uint8_t*>(bytes.Memory()))) {
        if (file != name) SetPictureName(lines, key, file);
        return;
      }
    }
    const std::string plain = PlainName(name, fallback, taken);
    // The definition is rewritten only when the name differs from the one it held.
    if (plain != name) SetPictureName(lines, key, plain);
    b.SaveToFile((fs::path(dir) / plain).string());
    os << "  " << plain << " " << Describe(b) << "\n";
  };
  // Whole pictures with no name in the definition get a fallback such as mask.bmp.
  for (size_t i = 0; i < packed.Pictures.size(); ++i)
    if (!packed.Pictures[i].Empty())
      write(packed.Pictures[i], kPictureKeys[i], ini.ReadString("PICTURES", kPictureKeys[i], ""),
            std::string(kPictureKeys[i]) + ".bmp");
  // Active pictures are looked up under the key of their index, "0", "1" and so on; a missing name
  // falls back to picture0.bmp, picture1.bmp and so on.
  for (size_t i = 0; i < packed.ActivePictures.size(); ++i) {
    const std::string key = std::to_string(i);
    write(*packed.ActivePictures[i], key, ini.ReadString("PICTURES", key, ""), "picture" + key + ".bmp");
  }
  // Keeps the count in step with the pictures written, so the definition matches the folder.
  if (ini.ReadInteger("PICTURES", "activepicturescount", 0) != static_cast<int>(packed.ActivePictures.size()))
    SetPictureName(lines, "activepicturescount", std::to_string(packed.ActivePictures.size()));
  const std::string definition = (fs::path(dir) / definitionName).string();
  std::string text;
  // Every line ends in LF, as the unpack help promises.
  for (const std::string& line : lines) text += line + "\n";
  platform::WriteFileAtomic(definition, text.data(), text.size());
  os << "  " << definitionName << "\n";
}

// A folder to write into: missing or empty, or any with --force.
void CheckOutputFolder(const std::string& dir, bool force) {
  std::error_code ec;
  // The error_code overloads do not throw; a path whose status cannot be read counts as missing.
  // An existing regular file is refused like a non-empty folder.
  if (!force && fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec)))
    throw ToolError(dir + ": exists and is not empty; use --force to write into it");
}

int Unpack(const std::string& skn, const std::string& dir, bool force, std::ostream& os) {
  std::vector<TPackedSkin> skins = ReadPackedFiles(skn);
  // The check comes before CheckOutputFolder, so such a file writes nothing.
  if (skins.size() > 1 + std::size(kCompanionDefinitions))
    throw ToolError(skn + ": holds more skins than a skin and its companion");
  CheckOutputFolder(dir, force);
  fs::create_directories(dir);
  std::set<std::string> taken;
  // The first skin becomes skin.ini and later ones take the companion names in order. The shared
  // `taken` set lets a picture both use be written once.
  for (size_t i = 0; i < skins.size(); ++i)
    UnpackDefinition(skins[i], dir, i == 0 ? "skin.ini" : kCompanionDefinitions[i - 1], taken, os);
  os << "unpacked " << skn << " into " << dir << "\n";
  return 0;
}

int Info(const std::string& file, std::ostream& os) {
  TspSkinData sd(nullptr);
  LoadSkin(file, sd);
  os << "name: " << sd.Content().SkinName << "\n"
     << "author: " << sd.Content().SkinAuthor << "\n";
  if (!sd.Content().SkinComments.empty()) os << "comments: " << sd.Content().SkinComments << "\n";
  os << "pictures:\n";
  const std::pair<const char*, const TBitmap*> whole[] = {
      {"picture", &sd.Content().Picture}, {"inactivepicture", &sd.Content().InActivePicture}, {"mask", &sd.Content().Mask},
      {"rolluppicture", &sd.Content().RollUpPicture}, {"rollupmask", &sd.Content().RollUpMask}};
  const std::string* names[] = {&sd.Content().PictureName, &sd.Content().InActivePictureName, &sd.Content().MaskName,
                                &sd.Content().RollUpPictureName, &sd.Content().RollUpMaskName};
  for (size_t i = 0; i < std::size(whole); ++i)
    if (!whole[i].second->Empty())
      os << "  " << whole[i].first << ": " << *names[i] << " " << Describe(*whole[i].second) << "\n";
  for (size_t i = 0; i < sd.Content().ActivePictures.size(); ++i) {
    // The names list may be shorter than the pictures; a picture without a name prints an empty
    // name.
    const std::string name = static_cast<int>(i) < sd.Content().ActivePicturesNames.Count()
                                 ? sd.Content().ActivePicturesNames[static_cast<int>(i)] : std::string();
    os << "  " << i << ": " << name << " " << Describe(*sd.Content().ActivePictures[i]) << "\n";
  }
  os << "objects: " << sd.Content().ObjectList.size() << "\n";
  for (const auto& r : sd.Content().ObjectList) os << "  " << r->IDName << " (" << r->TypeWord() << ")\n";
  os << "controls: " << sd.Content().CtrlList.size() << "\n";
  for (const auto& r : sd.Content().CtrlList) os << "  " << r->IDName << " (" << r->TypeWord() << ")\n";
  os << "areas: " << sd.Content().AreaList.size() << "\n";
  for (const auto& a : sd.Content().AreaList) os << "  " << a.IDName << "\n";
  return 0;
}

// Each Report writes one line to os and counts it; the callers' result is 1 when the count is not
// zero.
struct Linter {
  std::ostream& os;
  int problems = 0;
  void Report(const std::string& what) {
    os << what << "\n";
    ++problems;
  }

  static bool Inside(const TRect& r, const TBitmap& b) {
    return r.Left >= 0 && r.Top >= 0 && r.Right <= b.Width() && r.Bottom <= b.Height();
  }
  void CheckRect(const std::string& owner, const char* key, const TRect& r, const TBitmap* b,
                 const std::string& pictureName) {
    if (r.IsEmpty()) return;
    if (!b || b->Empty())
      Report(owner + ": " + key + " names a rectangle of " + pictureName + ", which the skin does not have");
    else if (!Inside(r, *b))
      Report(owner + ": " + key + " lies outside " + pictureName + " (" + std::to_string(b->Width()) + "x" +
             std::to_string(b->Height()) + ")");
  }
  void CheckIndex(const std::string& owner, const char* key, int index, const TspSkinData& sd) {
    // -1 means no picture; any other index must resolve to an active picture.
    if (index != -1 && !sd.ActivePicture(index))
      Report(owner + ": " + key + " " + std::to_string(index) + " is not a picture of the skin");
  }
  // A picture index a record names (empty rect), or a rectangle of the record's picture; the
  // rectangle is checked only when that picture exists (a bad index is reported on its own).
  void CheckPictureKey(const std::string& owner, const char* key, const TRect& r, int32_t picture,
                       const TspSkinData& sd) {
    if (r.IsEmpty()) {
      CheckIndex(owner, key, picture, sd);
    } else if (const TBitmap* b = sd.ActivePicture(picture)) {
      CheckRect(owner, key, r, b, "picture " + std::to_string(picture));
    }
  }
};

void LintEntries(const TMemIniFile& ini, const char* section, bool objects, Linter& l) {
  // ReadBoundedCount limits how many entries are read; a raw count that disagrees with it is
  // reported, and only the bounded number of entries is checked.
  const int32_t count = ReadBoundedCount(ini, section, "count");
  if (ini.ReadInteger(section, "count", 0) != count)
    l.Report(std::string(section) + ": count says " + ini.ReadString(section, "count", "") + ", but only " +
             std::to_string(count) + " entries can be there");
  std::set<std::string> seen;
  for (int32_t i = 0; i < count; ++i) {
    const std::string entry = ini.ReadString(section, std::to_string(i), "");
    // Entries are "name:type", split at the first colon.
    const size_t colon = entry.find(':');
    if (colon == std::string::npos) {
      l.Report(std::string(section) + ": entry " + std::to_string(i) + " '" + entry + "' has no type word");
      continue;
    }
    const std::string name = entry.substr(0, colon), type = entry.substr(colon + 1);
    // A type word is known when the factory can make a record of it.
    const bool known = objects ? CreateSkinObjectRecord(type, name) != nullptr
                               : CreateSkinControlRecord(type, name) != nullptr;
    if (!known) l.Report(std::string(section) + ": " + name + " has the unknown type word '" + type + "'");
    if (!seen.insert(name).second) l.Report(std::string(section) + ": the name " + name + " is used twice");
    if (!ini.SectionExists(name)) l.Report(std::string(section) + ": " + name + " has no section [" + name + "]");
  }
}

int Lint(const std::string& file, std::ostream& os) {
  Linter l{os};
  const TMemIniFile ini = ReadDefinition(file);
  for (const char* s : kRequiredSections)
    if (!ini.SectionExists(s)) l.Report("missing section [" + std::string(s) + "]");
  // Stops here so the later stages never run on a definition without its sections.
  if (l.problems) return 1;
  // Picture files are checked only for definitions, against the definition's folder. A failed
  // picture ends the lint before LoadSkin would meet it.
  if (!IsPacked(file)) {
    // Every picture file must be there and readable.
    const fs::path folder = fs::path(file).parent_path();
    TStringList names;
    ReadIndexedStrings(ini, "PICTURES", "activepictures", names);
    for (const char* key : kPictureKeys) {
      const std::string name = ini.ReadString("PICTURES", key, "");
      if (!name.empty()) names.Add(name);
    }
    for (const std::string& name : names) {
      try {
        TBitmap b;
        LoadSkinPicture((folder / name).string(), b);
      } catch (const std::exception& e) {
        l.Report("picture " + name + ": " + e.what());
      }
    }
    if (l.problems) return 1;
  }
  LintEntries(ini, "SKINOBJECTS", true, l);
  LintEntries(ini, "SKINCONTROLS", false, l);
  TspSkinData sd(nullptr);
  // LoadSkin can still throw; the ToolError then goes to the caller rather than being counted as a
  // problem.
  LoadSkin(file, sd);
  std::set<std::string> areas;
  for (const auto& a : sd.Content().AreaList)
    if (!areas.insert(a.IDName).second) l.Report("SKINAREAS: the name " + a.IDName + " is used twice");
  l.CheckRect("FORMINFO", "clientrect", sd.Content().ClRect, &sd.Content().Picture, "the main picture");
  l.CheckIndex("FORMINFO", "bgpictureindex", sd.Content().BGPictureIndex, sd);
  l.CheckIndex("POPUPWINDOW", "windowpictureindex", sd.Content().PopupWindow.WindowPictureIndex, sd);
  l.CheckIndex("HINTWINDOW", "windowpictureindex", sd.Content().HintWindow.WindowPictureIndex, sd);
  l.CheckIndex("LAYERFRAME", "pictureindex", sd.Content().LayerFrame.PictureIndex, sd);
  for (const auto& r : sd.Content().ObjectList) {
    const TBitmap* active = sd.ActivePicture(r->ActivePictureIndex);
    const std::string activeName = "picture " + std::to_string(r->ActivePictureIndex);
    // A skinrect is measured on the object's own active picture, the roll-up picture for roll-up
    // objects, or else the main picture.
    const TBitmap* normal = r->SkinRectInAPicture ? active : (r->RollUp ? &sd.Content().RollUpPicture : &sd.Content().Picture);
    l.CheckRect(r->IDName, "skinrect", r->SkinRect, normal,
                r->SkinRectInAPicture ? activeName : (r->RollUp ? "the roll-up picture" : "the main picture"));
    r->ForEachPictureRect([&](const char* key, const TRect& rect, int32_t picture) {
      l.CheckPictureKey(r->IDName, key, rect, picture, sd);
    });
  }
  for (const auto& r : sd.Content().CtrlList)
    r->ForEachPictureRect([&](const char* key, const TRect& rect, int32_t picture) {
      l.CheckPictureKey(r->IDName, key, rect, picture, sd);
    });
  if (l.problems == 0) os << file << ": no problems found\n";
  return l.problems ? 1 : 0;
}
// "WxH" with both sides from 1 to 4096.
bool ParseSize(const std::string& s, int& w, int& h) {
  const size_t x = s.find('x');
  // Nine characters is the longest valid form, "4096x4096". With digits only on each side, stoi
  // cannot overflow. For example, "0800x600" gives 800x600, while "x600" and "800x" are refused.
  if (x == std::string::npos || x == 0 || x + 1 >= s.size() || s.size() > 9) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (i != x && (s[i] < '0' || s[i] > '9')) return false;
  w = std::stoi(s.substr(0, x));
  h = std::stoi(s.substr(x + 1));
  return w >= 1 && h >= 1 && w <= 4096 && h <= 4096;
}

int Preview(const std::string& file, int w, int h, const std::string& out, std::ostream& os) {
  TspSkinData sd(nullptr);
  LoadSkin(file, sd);
  const TSkinPreview p = RenderSkinPreview(sd, w, h);
  platform::SavePngToFile(p.Picture, out);
  os << "wrote " << out << ": ";
  if (p.Form.IsEmpty()) {
    os << "no form picture";
  } else {
    os << "form " << p.Form.Width() << "x" << p.Form.Height();
    // A requested size on a fixed-size skin is noted, because the form was drawn at the picture's
    // size.
    if (!p.Resizable && w > 0) os << " (the skin has one size only)";
  }
  os << ", " << p.Tiles.size() << " control skins\n";
  return 0;
}
}  // namespace

int RunSkinTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The command is looked up before the help check; "--help" and "help" match no command and are
  // handled first.
  const std::string name = args.empty() ? "" : args[0];
  const Command* command = nullptr;
  for (const Command& c : kCommands)
    if (name == c.name) command = &c;
  if (name == "--help" || name == "help") {
    out << Usage();
    return 0;
  }
  if (!command) {
    err << Usage();
    return 2;
  }
  auto usage = [&](std::ostream& os) { os << "usage: velvora-skin " << command->synopsis << "\n" << command->help; };
  std::vector<std::string> positional;
  bool force = false;
  int w = 0, h = 0;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      usage(out);
      return 0;
    }
    // --force is accepted only by commands that take it; elsewhere it falls through to the
    // unknown-option error.
    if (a == "--force" && command->force) {
      force = true;
    } else if (a == "--size" && name == "preview" && i + 1 < args.size() && !w) {
      if (!ParseSize(args[++i], w, h)) {
        usage(err);
        return 2;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      err << "velvora-skin " << name << ": unknown option " << a << "\n";
      usage(err);
      return 2;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != command->arguments) {
    usage(err);
    return 2;
  }
  try {
    if (name == "pack") return Pack(positional[0], positional[1], force, out);
    if (name == "unpack") return Unpack(positional[0], positional[1], force, out);
    if (name == "info") return Info(positional[0], out);
    if (name == "lint") return Lint(positional[0], out);
    if (name == "preview") return Preview(positional[0], w, h, positional[1], out);
    // The remaining command is sample; its folder is checked before anything is written.
    CheckOutputFolder(positional[0], force);
    const std::string ini = WriteSampleSkin(positional[0]);
    out << "wrote " << ini << "\n";
    return 0;
  } catch (const std::exception& e) {
    err << "velvora-skin: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace velvora::tools
