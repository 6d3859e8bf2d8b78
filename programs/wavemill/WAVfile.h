#pragma once
// RIFF WAVE header: format and length of the sample data. Read only.

#include <cstdint>
#include <string>

#include "platform/base/Stream.h"

namespace velvora::wavemill {

class TWAVfile {
 public:
  TWAVfile() { ResetData(); }
  void ResetData();
  // False on an I/O failure or a file shorter than a header.
  bool ReadFileInfo(const std::string& file);
  bool ReadFromStream(platform::TStream& stream);

  bool IsValid() const { return FValid; }
  int Channels() const { return FChannels; }
  uint32_t SampleRate() const { return FSampleRate; }
  int BitsPerSample() const { return FBitsPerSample; }
  uint32_t FileSize() const { return FFileSize; }
  uint32_t DataSize() const { return FDataSize; }
  std::string ChannelModeText() const;
  double DurationSec() const;

 private:
  bool FValid = false;
  int FChannels = 0;
  uint32_t FSampleRate = 0;
  int FBitsPerSample = 0;
  uint32_t FFileSize = 0;
  uint32_t FDataSize = 0;
};

}  // namespace velvora::wavemill
