#pragma once
// Helpers for the conversion tests: tagged sources, fake encoders on the PATH, a run of one entry.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "programs/wavemill/Conversion.h"
#include "programs/wavemill/TrackTags.h"
#include "tests/platform/audio/AudioTestSupport.h"

namespace velvora::wavemill::testsupport {
using namespace velvora::testing;

// A 1x1 PNG picture: the cover every round trip carries.
inline std::vector<uint8_t> TinyPng() {
  return {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
          0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00,
          0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01,
          0x0D, 0x0A, 0x2D, 0xB4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
}

inline TTrackTags Tags(const std::string& artist, const std::string& album, const std::string& title,
                       const std::string& year = "") {
  TTrackTags t;
  t.Artist = artist;
  t.Album = album;
  t.Title = title;
  t.Date = year;
  return t;
}

// Every field set, with text outside Latin-1.
inline TTrackTags FullTags() {
  TTrackTags t;
  t.Title = "Tïtle ✓ 日本";
  t.Artist = "Ärtist Ω";
  t.Album = "Albüm";
  t.AlbumArtist = "Various Ärtists";
  t.Date = "2021";
  t.Genre = "Rock";
  t.Composer = "Compösér";
  t.Comment = "A cömment";
  t.Lyrics = "la la ♪";
  t.Track = 3;
  t.TrackTotal = 12;
  t.Disc = 1;
  t.DiscTotal = 2;
  t.Cover.Mime = "image/png";
  t.Cover.Description = "front";
  t.Cover.Data = TinyPng();
  t.UserTexts = {{"MOOD", "calm ✓"}, {"REPLAYGAIN_TRACK_GAIN", "-6.50 dB"}, {"REPLAYGAIN_TRACK_PEAK", "0.988000"}};
  return t;
}

// A LIST chunk (INFO with the software's name, as FFmpeg writes it) appended to a WAVE file.
inline void AppendListChunk(const std::filesystem::path& file) {
  auto bytes = FileBytes(file);
  const std::string info = std::string("INFO") + "ISFT" + std::string("\x06\0\0\0", 4) + std::string("Lavf\0\0", 6);
  const uint32_t size = static_cast<uint32_t>(info.size());
  const uint8_t head[8] = {'L', 'I', 'S', 'T', static_cast<uint8_t>(size), 0, 0, 0};
  bytes.insert(bytes.end(), head, head + 8);
  bytes.insert(bytes.end(), info.begin(), info.end());
  const uint32_t riff = static_cast<uint32_t>(bytes.size() - 8);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  PutBytes(file, bytes);
}

// A 16-bit WAVE source of a tone; with `tags`, an "id3 " chunk carries them.
inline void WriteSource(const std::filesystem::path& file, int rate, int channels, double seconds,
                        const TTrackTags* tags = nullptr) {
  const int64_t frames = static_cast<int64_t>(rate * seconds);
  WriteWave(file, rate, channels, frames, [&](int64_t f, int c) { return Sine(f, rate, 220.0 * (c + 1), 6000); });
  if (!tags) return;
  std::vector<uint8_t> id3;
  ASSERT_TRUE(BuildId3v2Tag(*tags, id3));
  auto bytes = FileBytes(file);
  const uint8_t head[8] = {'i', 'd', '3', ' ', static_cast<uint8_t>(id3.size()), static_cast<uint8_t>(id3.size() >> 8),
                           static_cast<uint8_t>(id3.size() >> 16), static_cast<uint8_t>(id3.size() >> 24)};
  bytes.insert(bytes.end(), head, head + 8);
  bytes.insert(bytes.end(), id3.begin(), id3.end());
  if (id3.size() & 1) bytes.push_back(0);
  const uint32_t riff = static_cast<uint32_t>(bytes.size() - 8);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  PutBytes(file, bytes);
}

// Puts a folder of fake programs in front of the PATH for the lifetime of the object.
class TFakePath {
 public:
  explicit TFakePath(const std::filesystem::path& dir, bool only = false) : FDir(dir) {
    std::filesystem::create_directories(dir);
    const char* old = getenv("PATH");
    FOld = old ? old : "";
    const std::string now = only ? dir.string() : dir.string() + ":" + FOld;
    setenv("PATH", now.c_str(), 1);
  }
  ~TFakePath() { setenv("PATH", FOld.c_str(), 1); }
  // A shell script named `name` with the body given.
  void Program(const std::string& name, const std::string& body) const {
    const auto file = FDir / name;
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  }

 private:
  std::filesystem::path FDir;
  std::string FOld;
};

inline TConvertResult ConvertOne(const std::filesystem::path& input, const std::filesystem::path& folder,
                                 const std::string& name, TOutputFormat format, TEncoderSettings settings = {}) {
  TConversion c({input.string(), folder.string(), name, format}, settings);
  return c.Run();
}

// Files in a folder (names), for "nothing left behind" checks.
inline std::vector<std::string> Listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace velvora::wavemill::testsupport
