// A compressed skin file, from the container header through inflation to the loaded skin.
#include <cstddef>
#include <cstdint>

#include "engine/skindata/CompressedSkin.h"
#include "engine/skindata/SkinData.h"
#include "platform/base/Exception.h"

using namespace velvora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::TReadOnlyMemoryStream in(data, static_cast<int64_t>(size));
  engine::TspCompressedStoredSkin stored(nullptr);
  engine::TspSkinData skin(nullptr);
  skin.SetBuildMode(true);
  try {
    stored.LoadFromCompressStream(in);
    skin.LoadCompressedStoredSkin(&stored);
  } catch (const platform::Exception&) {
    if (!skin.Empty() || skin.ChangeSkinDataProcess()) __builtin_trap();
  }
  return 0;
}
