#include "engine/skindata/SkinRecordTypes.h"

#include <array>

namespace velvora::engine {

namespace {
template <typename Base>
using Maker = std::unique_ptr<Base> (*)(const std::string&);

template <typename Base, typename T>
std::unique_ptr<Base> Make(const std::string& idName) {
  return std::make_unique<T>(idName);
}

template <typename Base>
struct RecordType {
  const char* word;
  Maker<Base> make;
};

constexpr RecordType<TspDataSkinObject> kObjectTypes[] = {
    {"switch", Make<TspDataSkinObject, TspDataSkinSwitch>},
    {"userobject", Make<TspDataSkinObject, TspDataUserObject>},
};

constexpr RecordType<TspDataSkinControl> kControlTypes[] = {
    {"framegauge", Make<TspDataSkinControl, TspDataSkinFrameGauge>},
    {"animate", Make<TspDataSkinControl, TspDataSkinAnimateControl>},
    {"switch", Make<TspDataSkinControl, TspDataSkinSwitchControl>},
};

template <typename Base, size_t N>
std::unique_ptr<Base> Create(const RecordType<Base> (&types)[N], std::string_view word,
                             const std::string& idName) {
  for (const auto& t : types)
    if (word == t.word) return t.make(idName);
  return nullptr;
}
}  // namespace

std::unique_ptr<TspDataSkinObject> CreateSkinObjectRecord(std::string_view typeWord,
                                                          const std::string& idName) {
  return Create(kObjectTypes, typeWord, idName);
}

std::unique_ptr<TspDataSkinControl> CreateSkinControlRecord(std::string_view typeWord,
                                                            const std::string& idName) {
  return Create(kControlTypes, typeWord, idName);
}

}  // namespace velvora::engine
