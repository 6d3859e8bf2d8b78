#pragma once
// The files of a text/uri-list (what a drag and drop between programs carries): one URI a line,
// lines beginning with '#' are comments. Read as outside text: only file:// URIs of this
// machine (no host, "localhost" or this machine's name) with an absolute path are taken; their
// percent escapes must be whole (two hexadecimal digits) and may not make a control
// character, and a URI with anything but URI characters in it (spaces, control or 8-bit
// bytes), a query or a fragment is passed over. Other URIs (http:, trash:, another machine's
// files) are passed over too.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velvora::platform {

// At most this many files are taken from one list.
inline constexpr size_t kMaxUriListFiles = 1000;

// The local path of one file URI; false when it is not one (see above).
bool FilePathFromUri(std::string_view uri, std::string& path);
// The local paths of a list, in its order; a line that is not a sound file URI of this
// machine is passed over.
std::vector<std::string> FilePathsFromUriList(std::string_view text);

}  // namespace velvora::platform
