#pragma once
// WMA: the ASF header object (file and stream properties, content descriptions). Read only.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Stream.h"

namespace velvora::media {

class TWMAfile {
 public:
  TWMAfile() { ResetData(); }
  void ResetData();
  bool ReadFileInfo(const std::string& file);
  bool ReadFromStream(platform::TStream& stream);

  bool IsValid() const { return FValid; }
  int64_t FileSize() const { return FFileSize; }
  int Channels() const { return FChannels; }
  int SampleRate() const { return FSampleRate; }
  double DurationSec() const { return FDuration; }
  int BitRateKbps() const { return FBitRate; }
  std::string ChannelModeText() const;
  const std::string& Title() const { return FTitle; }
  const std::string& Artist() const { return FArtist; }
  const std::string& Album() const { return FAlbum; }
  const std::string& Year() const { return FYear; }
  const std::string& Genre() const { return FGenre; }
  const std::string& Comment() const { return FComment; }
  int Track() const { return FTrack; }
  // Text attributes of the extended content description other than the fields above, as
  // stored (name and value), in file order.
  const std::vector<std::pair<std::string, std::string>>& Extra() const { return FExtra; }

 private:
  bool FValid = false;
  int64_t FFileSize = 0;
  int FChannels = 0;
  int FSampleRate = 0;
  double FDuration = 0;
  int FBitRate = 0;
  std::string FTitle, FArtist, FAlbum, FYear, FGenre, FComment;
  int FTrack = 0;
  std::vector<std::pair<std::string, std::string>> FExtra;
};

}  // namespace velvora::media
