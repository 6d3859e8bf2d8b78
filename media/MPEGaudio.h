#pragma once
// MPEG audio (Layers I to III) technical header: first frame, VBR header (Xing/Info, VBRI),
// encoder (LAME, GOGO), with the file's ID3v1 and ID3v2 tags.

#include <cstdint>
#include <string>

#include "platform/base/Stream.h"
#include "media/ID3v1.h"
#include "media/ID3v2.h"

namespace velvora::media {

struct TVBRData {
  bool Found = false;
  std::string ID;  // "Xing", "Info" or "VBRI"
  uint32_t Frames = 0;
  uint32_t Bytes = 0;
  uint8_t Scale = 0;
  std::string VendorID;
};

struct TFrameData {
  bool Found = false;
  int64_t Position = 0;
  int Size = 0;
  uint8_t Header[4] = {};
  int VersionID = 0;   // 0 MPEG 2.5, 2 MPEG 2, 3 MPEG 1
  int LayerID = 0;     // 1 Layer III, 2 Layer II, 3 Layer I
  bool ProtectionBit = false;
  int BitRateID = 0;
  int SampleRateID = 0;
  bool PaddingBit = false;
  bool PrivateBit = false;
  int ModeID = 4;      // 0 Stereo, 1 Joint Stereo, 2 Dual Channel, 3 Mono, 4 Unknown
  int ModeExtensionID = 0;
  bool CopyrightBit = false;
  bool OriginalBit = false;
  int EmphasisID = 0;
};

class TMPEGaudio {
 public:
  TMPEGaudio() { ResetData(); }
  void ResetData();
  // Reads both tags and the first frame; false on an I/O failure. IsValid tells whether MPEG
  // audio was found.
  bool ReadFileInfo(const std::string& file);
  // The same on bytes already open; the tags are taken from the stream too.
  bool ReadFromStream(platform::TStream& stream);

  TID3v1& ID3v1() { return FID3v1; }
  TID3v2& ID3v2() { return FID3v2; }
  int64_t FileSize() const { return FFileSize; }
  const TVBRData& VBR() const { return FVBR; }
  const TFrameData& Frame() const { return FFrame; }
  const std::string& Encoder() const { return FEncoder; }

  int64_t FrameCount() const;
  double DurationSec() const;
  int BitRateKbps() const;
  int SampleRateHz() const;
  int Channels() const;
  std::string ChannelModeText() const;
  bool IsValid() const;

 private:
  int64_t AudioBytes() const;
  // A VBR header whose counts give the duration and bit rate.
  bool UsableVBR() const;

  TID3v1 FID3v1;
  TID3v2 FID3v2;
  int64_t FFileSize = 0;
  TVBRData FVBR;
  TFrameData FFrame;
  // The frame after a VBR header whose counts are unusable: its rate and size stand for the audio.
  TFrameData FDataFrame;
  std::string FEncoder;
};

}  // namespace velvora::media
