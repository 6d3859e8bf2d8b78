#pragma once
// A small built-in skin, written as a definition file with its pictures: BMPs of several
// depths (24-bit, 8-bit, 4-bit, 1-bit masks, 32-bit with alpha) and one JPEG. It shows skin
// makers what a skin folder holds and gives the tests a complete skin to load.

#include <string>

namespace velvora::tools {

// Writes skin.ini and its pictures into `folder` (created when missing). Returns the path of
// skin.ini.
std::string WriteSampleSkin(const std::string& folder);

// The sample skin with its SKINOBJECTS and SKINCONTROLS replaced by one record of every type,
// each with every key set to a value other than its default. Returns the path of skin.ini.
std::string WriteCatalogueSkin(const std::string& folder);
// Those record sections as definition text, in the order the skin data writes them.
const char* CatalogueRecords();

}  // namespace velvora::tools
