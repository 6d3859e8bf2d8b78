#pragma once
// Reading a sound file's header through its stream reader: a file that cannot be opened or
// read is reported as false, with the reader reset, like any header that does not parse.

#include <exception>
#include <string>

#include "platform/base/Stream.h"

namespace velvora::media {

template <typename Reader>
bool ReadFileInfoThrough(Reader& reader, const std::string& file) {
  try {
    platform::TFileStream stream(file, platform::fmOpenRead);
    return reader.ReadFromStream(stream);
  } catch (const std::exception&) {
    reader.ResetData();
    return false;
  }
}

}  // namespace velvora::media
