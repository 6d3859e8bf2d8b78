#pragma once
// RIFF WAVE header: format and length of the sample data, and where an ID3v2 tag is kept (the
// "id3 " or "ID3 " chunk that tag editors write). Read only.

#include <cstdint>
#include <string>

#include "platform/base/Stream.h"

namespace velvora::media {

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
  // The ID3v2 tag chunk's data: offset in the file and size (both 0 when there is none). The
  // size is what the file holds of it.
  int64_t ID3v2Offset() const { return FID3v2Offset; }
  uint32_t ID3v2Size() const { return FID3v2Size; }

 private:
  bool FValid = false;
  int FChannels = 0;
  uint32_t FSampleRate = 0;
  int FBitsPerSample = 0;
  uint32_t FFileSize = 0;
  uint32_t FDataSize = 0;
  int64_t FID3v2Offset = 0;
  uint32_t FID3v2Size = 0;
};

}  // namespace velvora::media
