/*
 * Turns file URIs into local paths: FilePathFromUri checks the scheme, accepts only this machine
 * as host, then percent-decodes the path. FilePathsFromUriList applies it to each line of a URI
 * list and keeps the lines that convert.
 */
#include "platform/base/UriList.h"

#include <unistd.h>

namespace velvora::platform {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Characters a URI holds as they stand (RFC 3986 unreserved, sub-delims, ':', '@', '/', '%').
bool UriCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~!$&'()*+,;=:@/%").find(c) != std::string_view::npos;
}

bool LocalHost(std::string_view host) {
  if (host.empty() || host == "localhost") return true;
  char name[256] = {};
  return ::gethostname(name, sizeof name - 1) == 0 && host == name;
}

}  // namespace

bool FilePathFromUri(std::string_view uri, std::string& path) {
  path.clear();
  constexpr std::string_view scheme = "file://";
  if (uri.size() < scheme.size()) return false;
  for (size_t i = 0; i < scheme.size(); ++i)  // the scheme is case-insensitive
    if (static_cast<char>(uri[i] | (i < 4 ? 0x20 : 0)) != scheme[i]) return false;
  uri.remove_prefix(scheme.size());
  const size_t slash = uri.find('/');
  if (slash == std::string_view::npos || !LocalHost(uri.substr(0, slash))) return false;
  uri.remove_prefix(slash);
  std::string out;
  for (size_t i = 0; i < uri.size(); ++i) {
    const char c = uri[i];
    if (!UriCharacter(c)) return false;
    if (c != '%') {
      out += c;
      continue;
    }
    // Both hex digits must be present; "%4" at the end fails.
    const int high = i + 2 < uri.size() ? HexValue(uri[i + 1]) : -1;
    const int low = i + 2 < uri.size() ? HexValue(uri[i + 2]) : -1;
    if (high < 0 || low < 0) return false;
    const unsigned char byte = static_cast<unsigned char>(high * 16 + low);
    // Decoded C0 bytes and DEL are refused: "%0A" or "%00" makes the whole URI fail.
    if (byte < 0x20 || byte == 0x7F) return false;
    out += static_cast<char>(byte);
    i += 2;
  }
  path = std::move(out);
  return true;
}

std::vector<std::string> FilePathsFromUriList(std::string_view text) {
  std::vector<std::string> paths;
  // Stops once kMaxUriListFiles paths are found; later lines are not read.
  while (!text.empty() && paths.size() < kMaxUriListFiles) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Drops the CR of CR LF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string path;
    if (!line.empty() && line.front() != '#' && FilePathFromUri(line, path)) paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace velvora::platform
