/*
 * Parses a RIFF WAVE header from a stream and keeps it only when the format is plausible. It
 * checks the RIFF and WAVE tags, then walks the chunks to collect the format fields, the data
 * length and the first ID3 tag chunk. ReadFileInfo passes a path through ReadFileInfoThrough into
 * ReadFromStream. Each read starts with ResetData, so nothing from an earlier file survives.
 */
#include "media/WAVfile.h"

#include "media/FileInfoReader.h"

#include <algorithm>
#include <cstring>

#include "media/TagText.h"

namespace velvora::media {
using namespace velvora::platform;

void TWAVfile::ResetData() {
  FValid = false;
  FChannels = 0;
  FSampleRate = 0;
  FBitsPerSample = 0;
  FFileSize = 0;
  FDataSize = 0;
  FID3v2Offset = 0;
  FID3v2Size = 0;
}

std::string TWAVfile::ChannelModeText() const {
  static const char* const kModes[] = {"Unknown", "Mono", "Stereo"};
  return FChannels >= 0 && FChannels <= 2 ? kModes[FChannels] : kModes[0];
}

double TWAVfile::DurationSec() const {
  // Example: 176400 data bytes at 44100 Hz, 16 bits and 2 channels give 176400*8/44100/16/2 = 1 s.
  // The guard keeps every divisor nonzero.
  if (!FValid || FSampleRate == 0 || FBitsPerSample == 0 || FChannels == 0) return 0;
  return static_cast<double>(FDataSize) * 8 / FSampleRate / FBitsPerSample / FChannels;
}

bool TWAVfile::ReadFileInfo(const std::string& file) {
  ResetData();
  return ReadFileInfoThrough(*this, file);
}

bool TWAVfile::ReadFromStream(TStream& s) {
  ResetData();
  const int64_t size = s.Size();
  const auto h = ReadAt(s, 0, 12);
  if (h.size() < 12) return false;
  // A short read returns false, but a readable file that is not RIFF WAVE returns true with
  // IsValid false.
  if (std::memcmp(h.data(), "RIFF", 4) != 0 || std::memcmp(h.data() + 8, "WAVE", 4) != 0) return true;
  // Walk the chunks: "fmt " usually comes first, but other chunks may stand before "data".
  int64_t pos = 12;
  bool haveFormat = false, haveData = false;
  int64_t tagOffset = 0;
  uint32_t tagSize = 0;
  // The walk stops after 1024 chunks, at the end of the stream, or once format, data and tag have
  // all been found.
  for (int n = 0; n < 1024 && pos + 8 <= size && !(haveFormat && haveData && tagOffset); ++n) {
    const auto c = ReadAt(s, pos, 8);
    if (c.size() < 8) break;
    const uint32_t len = Le32(c.data() + 4);
    if (std::memcmp(c.data(), "fmt ", 4) == 0 && len >= 16) {
      const auto f = ReadAt(s, pos + 8, 16);
      if (f.size() < 16) break;
      FChannels = static_cast<int>(Le16(f.data() + 2));
      FSampleRate = Le32(f.data() + 4);
      FBitsPerSample = static_cast<int>(Le16(f.data() + 14));
      haveFormat = true;
    } else if (std::memcmp(c.data(), "data", 4) == 0) {
      // A data length larger than what remains in the stream is cut to what the file holds.
      FDataSize = static_cast<uint32_t>(std::min<int64_t>(len, size - pos - 8));
      haveData = true;
    } else if ((std::memcmp(c.data(), "id3 ", 4) == 0 || std::memcmp(c.data(), "ID3 ", 4) == 0) && !tagOffset) {
      tagOffset = pos + 8;
      tagSize = static_cast<uint32_t>(std::min<int64_t>(len, size - pos - 8));
    }
    // Chunks are padded to even length: a 7-byte chunk moves pos by 8 + 7 + 1 = 16.
    pos += 8 + static_cast<int64_t>(len) + (len & 1);
  }
  FValid = haveFormat && (FChannels == 1 || FChannels == 2) && FSampleRate > 0 && FBitsPerSample > 0;
  if (!FValid) {
    ResetData();
    return true;
  }
  // The RIFF size counts from byte 8, hence the +8, and it is clamped to 32 bits.
  FFileSize = static_cast<uint32_t>(std::min<int64_t>(Le32(h.data() + 4) + int64_t{8}, UINT32_MAX));
  FID3v2Offset = tagSize ? tagOffset : 0;
  FID3v2Size = tagSize;
  // Without a data chunk, everything after a 44-byte header is taken as sample data.
  if (!haveData) FDataSize = FFileSize > 44 ? FFileSize - 44 : 0;
  return true;
}

}  // namespace velvora::media
