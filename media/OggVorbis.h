#pragma once
// Ogg Vorbis: identification header, comments (read and write) and length from the last page.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Stream.h"

namespace velvora::media {

class TOggVorbis {
 public:
  TOggVorbis() { ResetData(); }
  void ResetData();
  // False on an I/O failure or when the file is not Ogg Vorbis.
  bool ReadFileInfo(const std::string& file);
  bool ReadFromStream(platform::TStream& stream);
  // Replaces the comment header with the fields; comments not managed here are kept whole.
  // The file is replaced through a temporary; on any failure it stays as it was.
  bool WriteTag(const std::string& file);
  // The same on bytes in memory: false when `in` cannot be rewritten.
  bool RewriteComments(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) const;

  int64_t FileSize() const { return FFileSize; }
  int Channels() const { return FChannels; }
  int SampleRate() const { return FSampleRate; }
  int NominalBitRateKbps() const { return FBitRateNominal; }
  int64_t Samples() const { return FSamples; }
  uint32_t ID3v2Size() const { return FID3v2Size; }

  const std::string& Title() const { return FTitle; }
  const std::string& Artist() const { return FArtist; }
  const std::string& Album() const { return FAlbum; }
  int Track() const { return FTrack; }
  const std::string& Date() const { return FDate; }
  const std::string& Genre() const { return FGenre; }
  const std::string& Comment() const { return FComment; }
  const std::string& Vendor() const { return FVendor; }
  // Comments other than the fields, whole, as NAME=value.
  const std::vector<std::string>& Extra() const { return FExtra; }

  void SetTitle(const std::string& v);
  void SetArtist(const std::string& v);
  void SetAlbum(const std::string& v);
  void SetTrack(int v);
  void SetDate(const std::string& v);
  void SetGenre(const std::string& v);
  void SetComment(const std::string& v);
  // Comments written after the fields by WriteTag, each "NAME=value" (e.g. ALBUMARTIST,
  // DISCNUMBER, LYRICS, METADATA_BLOCK_PICTURE); comments of the file with one of these names
  // are replaced by them. Items without '=' are ignored.
  void SetAddedComments(std::vector<std::string> items);

  double DurationSec() const;
  int BitRateKbps() const;
  std::string ChannelModeText() const;
  bool IsValid() const;

 private:
  int64_t FFileSize = 0;
  int FChannels = 0;
  int FSampleRate = 0;
  int FBitRateNominal = 0;
  int64_t FSamples = 0;
  uint32_t FID3v2Size = 0;
  std::string FTitle, FArtist, FAlbum, FTrackText, FDate, FGenre, FComment, FVendor;
  std::string FPerformer, FDescription;
  int FTrack = 0;
  std::vector<std::string> FExtra;
  std::vector<std::string> FAdded;
};

}  // namespace velvora::media
