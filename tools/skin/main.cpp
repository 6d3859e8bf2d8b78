/*
 * Passes the arguments after the program name to RunSkinTool and returns its exit code.
 */
#include <iostream>

#include "tools/skin/SkinTool.h"

int main(int argc, char** argv) {
  return velvora::tools::RunSkinTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
