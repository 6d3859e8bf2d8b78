#pragma once
// The ID3v1 block: the last 128 bytes of an MPEG audio file.

#include <array>
#include <cstdint>
#include <string>

namespace velvora::media {

class TID3v1 {
 public:
  TID3v1() { ResetData(); }
  void ResetData();
  // False only when the last 128 bytes cannot be read (a shorter file fails).
  bool LoadTag(const std::string& file);
  // Parses one 128-byte block; false when it is not a tag.
  bool ParseBlock(const uint8_t* block);
  // Replaces an existing block in place or appends one; the audio before it is never touched.
  bool WriteTag(const std::string& file);
  bool StripTag(const std::string& file);
  std::array<uint8_t, 128> BuildBlock() const;

  bool TagFound() const { return FTagFound; }
  uint8_t TagVersion() const { return FTagVersion; }  // 1 = v1.0, 2 = v1.1
  const std::string& Title() const { return FTitle; }
  const std::string& Artist() const { return FArtist; }
  const std::string& Album() const { return FAlbum; }
  const std::string& Year() const { return FYear; }
  const std::string& Comment() const { return FComment; }
  uint8_t Track() const { return FTrack; }
  uint8_t GenreNumber() const { return FGenreNumber; }
  std::string GenreName() const;

  // Texts are cut to what the block stores (30 characters, 4 for the year, 28 for a comment
  // beside a track number is decided when writing).
  void SetTitle(const std::string& v);
  void SetArtist(const std::string& v);
  void SetAlbum(const std::string& v);
  void SetYear(const std::string& v);
  void SetComment(const std::string& v);
  void SetTrack(uint8_t v) { FTrack = v; }
  void SetGenreNumber(uint8_t v) { FGenreNumber = v; }

  static constexpr int kGenreCount = 148;
  static const char* Genre(int number);

 private:
  bool FTagFound = false;
  uint8_t FTagVersion = 1;
  std::string FTitle, FArtist, FAlbum, FYear, FComment;
  uint8_t FTrack = 0;
  uint8_t FGenreNumber = 255;
};

}  // namespace velvora::media
