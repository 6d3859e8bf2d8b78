#pragma once
// The descriptive metadata of a sound file as FFmpeg's demuxers read it: the container's and the
// audio stream's key/value pairs (keys in FFmpeg's generic names where it maps them, e.g.
// "album_artist", "track", "disc", else as stored), and the attached pictures (covers) with
// their bytes untouched. Works on every format the decoder opens (FLAC, Opus, AAC/MP4, ...).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velvora::platform {

struct TAttachedPicture {
  std::string Mime;         // "image/jpeg", "image/png", ...; empty when the codec is unknown
  std::string Description;
  std::string Kind;         // FFmpeg's picture type name, e.g. "Cover (front)"; may be empty
  std::vector<uint8_t> Data;
};

struct TMediaMetadata {
  std::vector<std::pair<std::string, std::string>> Entries;  // container first, then the stream
  std::vector<TAttachedPicture> Pictures;
  // First value whose key equals `key` without regard to ASCII case; empty when none.
  std::string Get(const std::string& key) const;
};

// False when the file cannot be opened by any demuxer.
bool ReadMediaMetadata(const std::string& file, TMediaMetadata& out);

}  // namespace velvora::platform
