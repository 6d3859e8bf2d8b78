#pragma once
// velvora-skin: pack, unpack, inspect and check skins.

#include <iosfwd>
#include <string>
#include <vector>

namespace velvora::tools {

// Runs one command line (without the program name); returns the exit code.
int RunSkinTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace velvora::tools
