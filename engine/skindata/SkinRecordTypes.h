#pragma once
// The record class behind each type word of SKINOBJECTS and SKINCONTROLS entries. Adding a
// record type is one row in SkinRecordTypes.cpp (the writer asks the record for its word).

#include <memory>
#include <string>
#include <string_view>

#include "engine/skindata/SkinRecords.h"

namespace velvora::engine {

// Null when the word (compared exactly) names no record type.
std::unique_ptr<TspDataSkinObject> CreateSkinObjectRecord(std::string_view typeWord,
                                                          const std::string& idName);
std::unique_ptr<TspDataSkinControl> CreateSkinControlRecord(std::string_view typeWord,
                                                            const std::string& idName);

}  // namespace velvora::engine
