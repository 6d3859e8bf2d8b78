// A skin definition text through the whole loader. Its picture names are dropped; three small
// pictures stand in for the list, so that the indices and rectangles records name (alpha
// images of buttons and of the layer frame included) meet real pictures of fixed sizes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/skindata/CompressedSkin.h"
#include "engine/skindata/PackedSkin.h"
#include "engine/skindata/SkinData.h"
#include "engine/skindata/spzlibcompress.h"
#include "platform/base/Exception.h"
#include "platform/base/IniFile.h"
#include "platform/graphics/Bitmap.h"

using namespace velvora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::TStringList lines;
  lines.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  platform::TMemIniFile ini;
  ini.SetStrings(lines);
  // Drop picture names so the definition loads without files, through the compressed path.
  ini.EraseSection("PICTURES");
  ini.WriteString("PICTURES", "picture", "");
  static const platform::TBitmap kPictures[] = {platform::TBitmap(16, 8), platform::TBitmap(8, 16),
                                               platform::TBitmap(3, 3)};
  platform::TStringList text;
  ini.GetStrings(text);
  platform::TMemoryStream packed;
  engine::WritePackedSkin(packed, {nullptr, nullptr, nullptr, nullptr, nullptr},
                          {&kPictures[0], &kPictures[1], &kPictures[2]}, text);
  platform::TMemoryStream compressed;
  engine::CompressStream(packed, compressed);
  platform::TMemoryStream container;
  container.WriteInt32(2);
  container.WriteInt32(static_cast<int32_t>(compressed.Size()));
  compressed.SaveToStream(container);

  engine::TspCompressedStoredSkin stored(nullptr);
  stored.LoadFromCompressStream(container);
  engine::TspSkinData skin(nullptr);
  skin.SetBuildMode(true);
  try {
    skin.LoadCompressedStoredSkin(&stored);
    // What loaded must write back and load again.
    platform::TMemIniFile out;
    skin.SaveToCustomIniFile(out);
    engine::TspCompressedStoredSkin again(nullptr);
    again.LoadFromSkinData(skin);
    skin.LoadCompressedStoredSkin(&again);
  } catch (const platform::Exception&) {
    if (!skin.Empty()) __builtin_trap();
  }
  return 0;
}
