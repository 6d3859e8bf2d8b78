/*
 * Fills a stored skin's compressed data from a definition file, from live skin data or from a
 * container, and writes it back out as a container. Both packing paths build a version-2 packed
 * stream with WritePackedSkin, compress it, and only then swap it in. Reading a container takes an
 * 8-byte header (version, length) and then the compressed bytes. Design-time name setters pack or
 * load the named file and keep only its bare file name, and list items take their design state
 * from their list.
 */
#include "engine/skindata/CompressedSkin.h"

#include <filesystem>

#include "engine/skindata/PackedSkin.h"
#include "engine/skindata/SkinData.h"
#include "engine/skindata/SkinIniValues.h"
#include "engine/skindata/spzlibcompress.h"
#include "platform/base/IniFile.h"
#include "platform/graphics/Bitmap.h"

namespace velvora::engine {

using platform::TFileStream;
using platform::TMemIniFile;

namespace {
// Containers newer than this are skipped: ReadCompressed leaves the stored data empty rather than
// failing.
constexpr int32_t kMaxContainerVersion = 3;

// Keeps the last path element, e.g. "skins/blue/skin.ini" gives "skin.ini".
std::string FileNamePart(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}
}  // namespace

TspCompressedStoredSkin::TspCompressedStoredSkin(TComponent* owner) : TComponent(owner) {}

void TspCompressedStoredSkin::LoadFromSkinData(TspSkinData& sd) {
  TMemIniFile ini;
  // The definition text comes from saving sd into an in-memory ini and listing its lines, so sd's
  // current settings are packed, not a file on disk.
  sd.SaveToCustomIniFile(ini);
  platform::TStringList lines;
  ini.GetStrings(lines);
  std::vector<const TBitmap*> list;
  for (const auto& b : sd.Content().ActivePictures) list.push_back(b.get());
  TMemoryStream p;
  WritePackedSkin(p, {&sd.Content().Picture, &sd.Content().InActivePicture, &sd.Content().Mask, &sd.Content().RollUpPicture, &sd.Content().RollUpMask},
                  list, lines);
  // Build the new data aside, so that a failure leaves the previous content whole.
  TMemoryStream packed;
  CompressStream(p, packed);
  FCompressedStream = std::move(packed);
}

void TspCompressedStoredSkin::LoadFromIniFile(const std::string& fileName) {
  platform::TStringList lines;
  ReadDefinitionLines(fileName, lines);
  TMemIniFile ini;
  ini.SetStrings(lines);
  // A file that is not a skin definition changes nothing; the previous data stays.
  if (!IsSkinIniFile(ini)) return;
  const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
  auto pictureFile = [&](const std::string& name) { return (folder / name).string(); };

  // JPEG pictures are packed as the BMPs they decode to.
  std::array<TBitmap, 5> pictures;
  const char* keys[] = {"picture", "inactivepicture", "mask", "rolluppicture", "rollupmask"};
  for (size_t i = 0; i < pictures.size(); ++i) {
    const std::string name = ini.ReadString("PICTURES", keys[i], "");
    // An empty name leaves that slot an empty bitmap, which WritePackedSkin marks absent with flag
    // byte 1.
    if (!name.empty()) LoadSkinPicture(pictureFile(name), pictures[i]);
  }
  platform::TStringList names;
  ReadIndexedStrings(ini, "PICTURES", "activepictures", names);
  std::vector<TBitmap> list(static_cast<size_t>(names.Count()));
  for (size_t i = 0; i < list.size(); ++i) LoadSkinPicture(pictureFile(names[static_cast<int>(i)]), list[i]);
  std::vector<const TBitmap*> listPointers;
  for (const auto& b : list) listPointers.push_back(&b);
  TMemoryStream p;
  WritePackedSkin(p, {&pictures[0], &pictures[1], &pictures[2], &pictures[3], &pictures[4]},
                  listPointers, lines);
  TMemoryStream packed;
  CompressStream(p, packed);
  FCompressedStream = std::move(packed);
}

void TspCompressedStoredSkin::SaveToCompressStream(TStream& stream) const {
  // For example, 5000 compressed bytes give the header 2, 5000, followed by those 5000 bytes.
  stream.WriteInt32(kPackedSkinVersion);
  stream.WriteInt32(static_cast<int32_t>(FCompressedStream.Size()));
  FCompressedStream.SaveToStream(stream);
}

void TspCompressedStoredSkin::SaveToCompressFile(const std::string& fileName) const {
  // An empty skin writes nothing, and no file is created or replaced.
  if (Empty()) return;
  TMemoryStream out;
  SaveToCompressStream(out);
  platform::WriteFileAtomic(fileName, out.Memory(), static_cast<size_t>(out.Size()));
}

void TspCompressedStoredSkin::ReadCompressed(TStream& stream) {
  FCompressedStream.Clear();
  const int32_t version = stream.ReadInt32();
  // Only the version has been read at this point, so the stream stops 4 bytes past the container
  // start and the skin stays empty.
  if (version > kMaxContainerVersion) return;
  const int32_t length = stream.ReadInt32();
  // A negative length means corrupt data; a zero length gives an empty skin.
  if (length < 0) throw platform::EReadError();
  TMemoryStream data;
  if (length > 0) data.CopyFrom(stream, length);
  FCompressedStream = std::move(data);
}

void TspCompressedStoredSkin::LoadFromCompressFile(const std::string& fileName) {
  // The old content is dropped before the file is opened, so any failure after this leaves the
  // skin empty instead of keeping the previous one.
  FCompressedStream.Clear();
  TFileStream in(fileName, platform::fmOpenRead);
  ReadCompressed(in);
}

void TspCompressedStoredSkin::LoadFromCompressStream(TStream& stream) {
  FCompressedStream.Clear();
  // Always reads the first container, unlike LoadNextFromCompressStream, which starts at the
  // current position.
  stream.SetPosition(0);
  ReadCompressed(stream);
}

void TspCompressedStoredSkin::ReadCompressedData(TStream& stream) {
  TMemoryStream data;
  // There is no header here: the data is the bare compressed bytes that WriteCompressedData
  // writes.
  data.LoadFromStream(stream);
  FCompressedStream = std::move(data);
}

void TspCompressedStoredSkin::DeCompressToStream(TMemoryStream& s) const {
  platform::TReadOnlyMemoryStream source(FCompressedStream.Memory(), FCompressedStream.Size());
  DecompressStream(s, source);
}

void TspCompressedStoredSkin::SetFileName(const std::string& value) {
  // Only while designing does setting the name read and pack the file; while loading or at run
  // time the name is stored as given.
  if (IsDesigning() && !IsLoading()) {
    LoadFromIniFile(value);
    FFileName = FileNamePart(value);
  } else {
    FFileName = value;
  }
}

void TspCompressedStoredSkin::SetCompressedFileName(const std::string& value) {
  if (IsDesigning() && !IsLoading()) {
    LoadFromCompressFile(value);
    FCompressedFileName = FileNamePart(value);
  } else {
    FCompressedFileName = value;
  }
}

// --- skin list ---

TspSkinListItem::TspSkinListItem(TspCompressedSkinList* list, int index)
    : FList(list),
      FSkin(std::make_unique<TspCompressedStoredSkin>(nullptr)),
      FName("spSkin" + std::to_string(index)) {}

// An item without a list counts as not designing.
bool TspSkinListItem::ListDesigning() const { return FList && FList->IsDesigning(); }

void TspSkinListItem::SetFileName(const std::string& value) {
  // This follows only the list's designing state; unlike the stored skin's own setter, it has no
  // loading check.
  if (ListDesigning()) {
    FSkin->LoadFromIniFile(value);
    FFileName = FileNamePart(value);
  } else {
    FFileName = value;
  }
}

void TspSkinListItem::SetCompressedFileName(const std::string& value) {
  if (ListDesigning()) {
    FSkin->LoadFromCompressFile(value);
    FCompressedFileName = FileNamePart(value);
  } else {
    FCompressedFileName = value;
  }
}

TspSkinListItem& TspCompressedSkinList::Add() {
  // Count() is taken before the push, so the first item is named spSkin0, the second spSkin1, and
  // so on.
  FSkins.push_back(std::make_unique<TspSkinListItem>(this, Count()));
  return *FSkins.back();
}

}  // namespace velvora::engine
