/*
 * Reads the ASF header object of a WMA file. It checks the header GUID and size, loads the whole
 * header into memory, then walks the child objects to collect duration, bit rate, audio format and
 * text tags. Tags from the extended content description win; the plain content description only
 * fills a title, artist or comment that is still empty. The result is kept only when every format
 * number lies within the format family's limits. Otherwise all fields, tags included, are reset
 * and the call still returns true.
 */
#include "media/WMAfile.h"

#include "media/FileInfoReader.h"

#include <cstring>
#include <vector>

#include "media/TagText.h"

namespace velvora::media {
using namespace velvora::platform;

namespace {
// GUIDs as their 16 stored bytes.
const uint8_t kHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                             0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const uint8_t kFileProperties[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                     0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const uint8_t kStreamProperties[16] = {0x91, 0x07, 0xDC, 0xB7, 0xB7, 0xA9, 0xCF, 0x11,
                                       0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const uint8_t kAudioMedia[16] = {0x40, 0x9E, 0x69, 0xF8, 0x4D, 0x5B, 0xCF, 0x11,
                                 0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B};
const uint8_t kContentDescription[16] = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                         0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const uint8_t kExtendedContent[16] = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                      0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};

// Header objects larger than this are not plausible.
constexpr uint64_t kMaxHeader = 64u << 20;

// Turns n bytes of UTF-16 text into trimmed UTF-8.
std::string Wide(const uint8_t* p, size_t n) { return Trim(Utf16ToUtf8(p, n, false)); }
}  // namespace

void TWMAfile::ResetData() {
  FValid = false;
  FFileSize = 0;
  FChannels = FSampleRate = FBitRate = 0;
  FDuration = 0;
  FTitle = FArtist = FAlbum = FYear = FGenre = FComment = "";
  FTrack = 0;
  FExtra.clear();
}

std::string TWMAfile::ChannelModeText() const {
  static const char* const kModes[] = {"Unknown", "Mono", "Stereo"};
  return FChannels >= 0 && FChannels <= 2 ? kModes[FChannels] : kModes[0];
}

bool TWMAfile::ReadFileInfo(const std::string& file) {
  ResetData();
  return ReadFileInfoThrough(*this, file);
}

bool TWMAfile::ReadFromStream(TStream& s) {
  ResetData();
  const int64_t fileSize = s.Size();
  const auto top = ReadAt(s, 0, 30);
  if (top.size() < 30 || std::memcmp(top.data(), kHeader, 16) != 0) return false;
  const uint64_t headerSize = Le64(top.data() + 16);
  // The header must hold at least its 30-byte top part, stay under kMaxHeader and fit in the file
  // before it is read whole.
  if (headerSize < 30 || headerSize > kMaxHeader || headerSize > static_cast<uint64_t>(fileSize)) return false;
  const auto h = ReadAt(s, 0, static_cast<size_t>(headerSize));
  if (h.size() != headerSize) return false;
  // This is the object count from the top part. The walk also stops when fewer than the 24 bytes
  // of a GUID and size remain.
  const uint32_t count = Le32(h.data() + 24);

  uint32_t maxBitRate = 0, bytesPerSecond = 0;
  uint64_t playDuration = 0, preroll = 0;
  bool haveAudio = false;
  std::string cdTitle, cdAuthor, cdDescription;
  size_t pos = 30;
  for (uint32_t i = 0; i < count && pos + 24 <= h.size(); ++i) {
    const uint8_t* o = h.data() + pos;
    const uint64_t size = Le64(o + 16);
    // An object smaller than its own 24-byte prefix, or one running past the header, ends the
    // walk, so a corrupt size never reads out of bounds.
    if (size < 24 || size > h.size() - pos) break;
    const size_t n = static_cast<size_t>(size);
    if (std::memcmp(o, kFileProperties, 16) == 0 && n >= 104) {
      playDuration = Le64(o + 64);
      preroll = Le64(o + 80);
      maxBitRate = Le32(o + 100);
    } else if (std::memcmp(o, kStreamProperties, 16) == 0 && n >= 90 && !haveAudio &&
               std::memcmp(o + 24, kAudioMedia, 16) == 0) {
      haveAudio = true;
      FChannels = static_cast<int>(Le16(o + 80));
      FSampleRate = static_cast<int>(std::min<uint32_t>(Le32(o + 82), 0x7FFFFFFF));
      bytesPerSecond = Le32(o + 86);
    } else if (std::memcmp(o, kContentDescription, 16) == 0 && n >= 34) {
      size_t lens[5];
      // Five 16-bit byte lengths sit at offsets 24 to 33, and the strings follow back to back from
      // 34. A length running past the object stops the reading and leaves the later strings empty.
      for (int k = 0; k < 5; ++k) lens[k] = Le16(o + 24 + 2 * k);
      size_t at = 34;
      std::string texts[5];
      for (int k = 0; k < 5; ++k) {
        if (lens[k] > n - at) break;
        texts[k] = Wide(o + at, lens[k]);
        at += lens[k];
      }
      // Title, author and the fourth string, used as the comment, are kept for the fallback after
      // the walk.
      cdTitle = texts[0];
      cdAuthor = texts[1];
      cdDescription = texts[3];
    } else if (std::memcmp(o, kExtendedContent, 16) == 0 && n >= 26) {
      const uint32_t descriptors = Le16(o + 24);
      size_t at = 26;
      // Each descriptor holds a 16-bit name length, the name, a 16-bit type, a 16-bit value length
      // and the value. Every check compares against n - at, so a large length cannot overflow a
      // sum.
      for (uint32_t d = 0; d < descriptors; ++d) {
        if (n - at < 2) break;
        const size_t nameLen = Le16(o + at);
        at += 2;
        if (nameLen > n - at) break;
        const std::string stored = Wide(o + at, nameLen);
        // Names are matched case-insensitively through the upper-cased copy, while Extra keeps the
        // name as stored.
        const std::string name = UpperAscii(stored);
        at += nameLen;
        if (n - at < 4) break;
        const uint32_t type = Le16(o + at);
        const size_t valueLen = Le16(o + at + 2);
        at += 4;
        if (valueLen > n - at) break;
        // Only type 0 values are used, decoded as UTF-16 text. Other types are stepped over by
        // their length.
        if (type == 0) {
          const std::string value = Wide(o + at, valueLen);
          if (name == "WM/TITLE") FTitle = value;
          else if (name == "WM/AUTHOR") FArtist = value;
          else if (name == "WM/ALBUMTITLE") FAlbum = value;
          else if (name == "WM/TRACK") FTrack = LeadingNumber(value);
          else if (name == "WM/YEAR") FYear = value;
          else if (name == "WM/GENRE") FGenre = value;
          else if (name == "WM/DESCRIPTION") FComment = value;
          else if (!stored.empty()) FExtra.emplace_back(stored, value);
        }
        at += valueLen;
      }
    }
    pos += n;
  }
  if (FTitle.empty()) FTitle = cdTitle;
  if (FArtist.empty()) FArtist = cdAuthor;
  if (FComment.empty()) FComment = cdDescription;

  // Limits of the format family: WMA Pro and WMA Lossless carry up to 8 channels (7.1) at up to
  // 96 kHz and 24 bits, so their rates reach those of the PCM they code (8 x 96000 x 3 bytes/s);
  // the file's maximum bit rate also counts packet overhead.
  constexpr uint32_t kMaxBytesPerSecond = 8 * 96000 * 3;
  // kMaxBytesPerSecond is 2,304,000 bytes/s, so kMaxBitRate allows 36,864,000 bit/s, twice that
  // rate counted in bits.
  constexpr uint32_t kMaxBitRate = 2 * 8 * kMaxBytesPerSecond;
  FValid = maxBitRate > 0 && maxBitRate <= kMaxBitRate && FChannels >= 1 && FChannels <= 8 && FSampleRate >= 8000 &&
           FSampleRate <= 96000 && bytesPerSecond > 0 && bytesPerSecond <= kMaxBytesPerSecond;
  if (!FValid) {
    // An implausible file keeps no tags either; true still means the header could be read.
    ResetData();
    return true;
  }
  FFileSize = fileSize;
  // The play duration (100 ns units, preroll in ms) is exact; the size estimate is the fallback.
  const double exact = static_cast<double>(playDuration) / 1e7 - static_cast<double>(preroll) / 1000.0;
  // Example: playDuration 1,830,000,000 (183 s) with a 3000 ms preroll gives 180 s. When that is
  // not positive, 4,000,000 bytes at a maxBitRate of 128,000 give 250 s. maxBitRate is nonzero
  // because FValid required it.
  FDuration = exact > 0 ? exact : static_cast<double>(fileSize) * 8 / maxBitRate;
  // Example: 16,000 bytes/s give 128 kbit/s.
  FBitRate = static_cast<int>(static_cast<uint64_t>(bytesPerSecond) * 8 / 1000);
  return true;
}

}  // namespace velvora::media
