#pragma once
// A whole skin packed into one zlib stream: the five whole-window pictures (each a flag byte
// and a BMP), the picture list, then the definition text. A stored skin holds that stream; a
// skin list holds several stored skins. On disk and in a program's data the stream follows an
// 8-byte header: container version (2) and data length.

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Component.h"
#include "platform/base/Stream.h"

namespace velvora::engine {

using platform::TComponent;
using platform::TMemoryStream;
using platform::TStream;

class TspSkinData;

// Version written into the packed stream and the container header.
constexpr int32_t kPackedSkinVersion = 2;

class TspCompressedStoredSkin : public TComponent {
 public:
  explicit TspCompressedStoredSkin(TComponent* owner);

  void LoadFromIniFile(const std::string& fileName);
  void LoadFromSkinData(TspSkinData& skinData);
  void LoadFromCompressFile(const std::string& fileName);
  void SaveToCompressFile(const std::string& fileName) const;
  void LoadFromCompressStream(TStream& stream);
  // Reads one container from the stream's position (a packed skin file may carry a companion
  // skin, such as a player's About box, in a second container after the first; readers that
  // want only the skin stop after the first).
  void LoadNextFromCompressStream(TStream& stream) {
    FCompressedStream.Clear();
    ReadCompressed(stream);
  }
  void SaveToCompressStream(TStream& stream) const;
  // Inflates the stored data and appends the packed stream to `s`.
  void DeCompressToStream(TMemoryStream& s) const;

  bool Empty() const { return FCompressedStream.Size() == 0; }
  const TMemoryStream& CompressedStream() const { return FCompressedStream; }

  // The "CompressedData" property: the compressed data with no header.
  void WriteCompressedData(TStream& stream) const { FCompressedStream.SaveToStream(stream); }
  void ReadCompressedData(TStream& stream);

  const std::string& FileName() const { return FFileName; }
  // While designing, packs that definition file; otherwise only stores the name.
  void SetFileName(const std::string& value);
  const std::string& CompressedFileName() const { return FCompressedFileName; }
  void SetCompressedFileName(const std::string& value);
  const std::string& Description() const { return FDescription; }
  void SetDescription(const std::string& value) { FDescription = value; }

 private:
  void ReadCompressed(TStream& stream);
  std::string FDescription;
  std::string FFileName;
  std::string FCompressedFileName;
  TMemoryStream FCompressedStream;
};

class TspCompressedSkinList;

class TspSkinListItem {
 public:
  TspSkinListItem(TspCompressedSkinList* list, int index);

  TspCompressedStoredSkin& Skin() { return *FSkin; }
  const TspCompressedStoredSkin& Skin() const { return *FSkin; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& value) { FName = value; }
  const std::string& Description() const { return FDescription; }
  void SetDescription(const std::string& value) { FDescription = value; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& value);
  const std::string& CompressedFileName() const { return FCompressedFileName; }
  void SetCompressedFileName(const std::string& value);

  // The "Skin" property: the stored skin with its 8-byte header.
  void WriteSkin(TStream& stream) const { FSkin->SaveToCompressStream(stream); }
  void ReadSkin(TStream& stream) { FSkin->LoadFromCompressStream(stream); }

 private:
  bool ListDesigning() const;
  TspCompressedSkinList* FList;
  std::unique_ptr<TspCompressedStoredSkin> FSkin;
  std::string FFileName;
  std::string FCompressedFileName;
  std::string FName;
  std::string FDescription;
};

class TspCompressedSkinList : public TComponent {
 public:
  explicit TspCompressedSkinList(TComponent* owner) : TComponent(owner) {}

  int Count() const { return static_cast<int>(FSkins.size()); }
  TspSkinListItem& Items(int index) { return *FSkins.at(static_cast<size_t>(index)); }
  TspSkinListItem& Add();
  void Clear() { FSkins.clear(); }

 private:
  std::vector<std::unique_ptr<TspSkinListItem>> FSkins;
};

}  // namespace velvora::engine
