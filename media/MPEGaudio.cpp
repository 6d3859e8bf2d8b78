/*
 * Reads an MPEG audio stream's properties. ReadFromStream parses the ID3v1 block at the end and
 * the ID3v2 tag at the start, then looks for the first audio frame just after the tag, or in the
 * middle of the file when the head holds none. It also reads a Xing, Info or VBRI header in that
 * frame. The getters take frame count, duration and bit rate from that header's counts when they
 * are usable, else from the audio byte count and one frame's bit rate. ReadFromStream must run
 * before the getters, and it resets all state on entry.
 */
#include "media/MPEGaudio.h"

#include "media/FileInfoReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "media/TagText.h"

namespace velvora::media {
using namespace velvora::platform;

namespace {
// Bytes read at each probe; FindFrame accepts headers only in the first half, so a following frame
// header usually fits in the block.
constexpr size_t kDataSize = 3458;

// [version: 0 = MPEG 1, 1 = MPEG 2 and 2.5][layer: 0 = I, 1 = II, 2 = III][index]
const int kBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
// Indexed by the header's version ID (0 = MPEG 2.5, 1 reserved, 2 = MPEG 2, 3 = MPEG 1), then by
// sample-rate index; index 3 is rejected by IsFrameHeader.
const int kSampleRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

bool IsFrameHeader(const uint8_t* h) {
  // Checks the 11 sync bits, then rejects a reserved version or layer, bit-rate index 0 (free
  // format) or 15, sample-rate index 3 and emphasis 2.
  return h[0] == 0xFF && h[1] > 0xDF && ((h[1] >> 3) & 3) != 1 && ((h[1] >> 1) & 3) != 0 && h[2] < 0xF0 &&
         h[2] > 0x0F && ((h[2] >> 2) & 3) != 3 && (h[3] & 3) != 2;
}

TFrameData Decode(const uint8_t* h) {
  TFrameData f;
  std::memcpy(f.Header, h, 4);
  f.VersionID = (h[1] >> 3) & 3;
  f.LayerID = (h[1] >> 1) & 3;
  // The bit is 0 when a CRC follows the header.
  f.ProtectionBit = (h[1] & 1) == 0;
  f.BitRateID = h[2] >> 4;
  f.SampleRateID = (h[2] >> 2) & 3;
  f.PaddingBit = (h[2] >> 1) & 1;
  f.PrivateBit = h[2] & 1;
  f.ModeID = h[3] >> 6;
  f.ModeExtensionID = (h[3] >> 4) & 3;
  f.CopyrightBit = (h[3] >> 3) & 1;
  f.OriginalBit = (h[3] >> 2) & 1;
  f.EmphasisID = h[3] & 3;
  return f;
}

int BitRateOf(const TFrameData& f) {
  if (f.LayerID < 1 || f.LayerID > 3) return 0;
  // Row 0 is MPEG 1, row 1 covers MPEG 2 and 2.5; LayerID 3 (Layer I) maps to column 0. Example:
  // MPEG 1 Layer III with index 9 gives 128.
  return kBitRates[f.VersionID == 3 ? 0 : 1][3 - f.LayerID][f.BitRateID & 15];
}
int SampleRateOf(const TFrameData& f) { return f.SampleRateID < 3 ? kSampleRates[f.VersionID & 3][f.SampleRateID] : 0; }

// Samples per frame / 8: Layer I frames hold 384 samples in every version, Layer II 1152, Layer
// III 1152 (MPEG 1) or 576 (MPEG 2 and 2.5).
int Coefficient(const TFrameData& f) {
  // LayerID 3 is Layer I: 384 / 8.
  if (f.LayerID == 3) return 48;
  if (f.VersionID == 3) return 144;
  // MPEG 2 and 2.5 Layer II keeps 1152 samples; Layer III (LayerID 1) has 576.
  return f.LayerID == 2 ? 144 : 72;
}

int FrameLength(const TFrameData& f) {
  const int rate = SampleRateOf(f);
  if (rate <= 0) return 0;
  const int64_t bits = static_cast<int64_t>(BitRateOf(f)) * 1000;
  // Layer I counts in 4-byte slots.
  if (f.LayerID == 3) return static_cast<int>(12 * bits / rate + f.PaddingBit) * 4;
  // Example: MPEG 1 Layer III, 128 kbps, 44100 Hz gives 144 * 128000 / 44100 = 417 (truncated), or
  // 418 with padding.
  return static_cast<int>(Coefficient(f) * bits / rate) + f.PaddingBit;
}

int VBROffset(const TFrameData& f) {
  // The header's 4 bytes plus the side information: 32 (stereo) or 17 (mono) bytes in MPEG 1, 17
  // or 9 in MPEG 2 and 2.5; ModeID 3 is mono.
  if (f.VersionID == 3) return f.ModeID != 3 ? 36 : 21;
  return f.ModeID != 3 ? 21 : 13;
}

// First position (within the first half) that holds a header followed by another one.
bool FindFrame(const std::vector<uint8_t>& data, TFrameData& frame) {
  const size_t limit = std::min(data.size(), kDataSize / 2 + 4);
  for (size_t i = 0; i + 4 <= limit; ++i) {
    if (!IsFrameHeader(data.data() + i)) continue;
    TFrameData f = Decode(data.data() + i);
    const int len = FrameLength(f);
    // A length of 0 (no sample rate) or one that is too short would make the second check read the
    // same or an overlapping header.
    if (len <= 4) continue;
    const size_t next = i + static_cast<size_t>(len);
    // Requiring a second header exactly one frame later keeps stray sync-like bytes from being
    // taken as a frame.
    if (next + 4 <= data.size() && IsFrameHeader(data.data() + next)) {
      f.Found = true;
      f.Position = static_cast<int64_t>(i);
      f.Size = len;
      frame = f;
      return true;
    }
  }
  return false;
}

TVBRData FindVBR(const std::vector<uint8_t>& data, const TFrameData& frame) {
  TVBRData vbr;
  const size_t at = static_cast<size_t>(frame.Position) + VBROffset(frame);
  auto has = [&](size_t off, size_t n) { return at + off + n <= data.size(); };
  if (has(0, 8) && (std::memcmp(data.data() + at, "Xing", 4) == 0 || std::memcmp(data.data() + at, "Info", 4) == 0)) {
    vbr.Found = true;
    vbr.ID.assign(reinterpret_cast<const char*>(data.data() + at), 4);
    // The flags say which fields follow.
    const uint32_t flags = Be32(data.data() + at + 4);
    size_t off = 8;
    if ((flags & 1) && has(off, 4)) {
      vbr.Frames = Be32(data.data() + at + off);
      off += 4;
    }
    if ((flags & 2) && has(off, 4)) {
      vbr.Bytes = Be32(data.data() + at + off);
      off += 4;
    }
    // Scale and vendor are read at fixed offsets from the tag start, whatever the flags say.
    if (has(119, 1)) vbr.Scale = data[at + 119];
    if (has(120, 8)) vbr.VendorID = TrimRight(Latin1ToUtf8(data.data() + at + 120, 8));
  } else if (has(0, 18) && std::memcmp(data.data() + at, "VBRI", 4) == 0) {
    vbr.Found = true;
    vbr.ID = "VBRI";
    vbr.Scale = data[at + 9];
    vbr.Bytes = Be32(data.data() + at + 10);
    vbr.Frames = Be32(data.data() + at + 14);
  }
  return vbr;
}
}  // namespace

void TMPEGaudio::ResetData() {
  FFileSize = 0;
  FDataFrame = TFrameData{};
  FVBR = TVBRData{};
  FFrame = TFrameData{};
  FEncoder.clear();
}

bool TMPEGaudio::ReadFileInfo(const std::string& file) {
  ResetData();
  FID3v1.ResetData();
  FID3v2.ResetData();
  return ReadFileInfoThrough(*this, file);
}

bool TMPEGaudio::ReadFromStream(TStream& stream) {
  ResetData();
  FFileSize = stream.Size();
  FID3v1.ResetData();
  // ID3v1 occupies the last 128 bytes; it is parsed only when the whole block was read.
  if (FFileSize >= 128) {
    const auto tail = ReadAt(stream, FFileSize - 128, 128);
    if (tail.size() == 128) FID3v1.ParseBlock(tail.data());
  }
  FID3v2.ResetData();
  const auto head = ReadAt(stream, 0, 10);
  // Zero when there is no tag, so the audio search then starts at byte 0.
  const uint32_t tagSize = ID3v2TagSize(head.data(), head.size(), static_cast<uint64_t>(FFileSize));
  if (tagSize > 0) {
    const auto tag = ReadAt(stream, 0, tagSize);
    FID3v2.ParseTag(tag.data(), tag.size(), static_cast<uint64_t>(FFileSize));
  }
  const int64_t start = tagSize;
  auto data = ReadAt(stream, start, kDataSize);
  int64_t base = start;
  if (FindFrame(data, FFrame)) {
    FVBR = FindVBR(data, FFrame);
  } else if (data.size() == kDataSize) {
    base = start + (FFileSize - start) / 2;
    data = ReadAt(stream, base, kDataSize);
    if (FindFrame(data, FFrame)) FVBR = FindVBR(data, FFrame);
  }
  if (!FFrame.Found) {
    // Without a frame the audio fields are cleared but the file size is kept, and the tags parsed
    // above stay; the read still counts as a success.
    ResetData();
    FFileSize = stream.Size();
    return true;
  }
  // A VBR header without usable counts says nothing about the audio: its frame's own bit rate
  // is arbitrary, so the frames after it give the rate, and the header frame holds no audio.
  if (FVBR.Found && FVBR.Frames == 0) {
    const size_t next = static_cast<size_t>(FFrame.Position + FFrame.Size);
    // next is inside data because FindFrame required next + 4 <= data.size().
    const TFrameData after = Decode(data.data() + next);  // FindFrame saw a header there
    FDataFrame = after;
    FDataFrame.Found = true;
    FDataFrame.Position = FFrame.Position + FFrame.Size + base;
    FDataFrame.Size = FrameLength(after);
  }
  // Positions were relative to the probe block; base makes them file offsets (FDataFrame already
  // added base).
  FFrame.Position += base;
  // rfind(..., 0) == 0 is a prefix test.
  if (FVBR.Found && !FVBR.VendorID.empty() &&
      (FVBR.VendorID.rfind("LAME", 0) == 0 || FVBR.VendorID.rfind("GOGO", 0) == 0))
    FEncoder = FVBR.VendorID;
  if (!FVBR.Found) {
    // Look for the encoder's mark near the end of the audio.
    int64_t end = FFileSize - (FID3v1.TagFound() ? 128 : 0);
    const int64_t from = std::max<int64_t>(0, end - static_cast<int64_t>(kDataSize));
    const auto tail = ReadAt(stream, from, static_cast<size_t>(end - from));
    // Scans backwards from the last 8 bytes over up to five frame lengths, capped so the window
    // never exceeds kDataSize.
    const size_t steps = std::min<size_t>(5 * static_cast<size_t>(FFrame.Size), kDataSize - 7) + 1;
    for (size_t k = 0; k < steps && k + 8 <= tail.size(); ++k) {
      const size_t i = tail.size() - 8 - k;
      if (std::memcmp(tail.data() + i, "LAME", 4) == 0) {
        // Keeps the 8 bytes starting at the mark.
        FEncoder = Latin1ToUtf8(tail.data() + i, 8);
        break;
      }
      if (std::memcmp(tail.data() + i, "GOGO", 4) == 0) {
        FEncoder = "GOGO";
        break;
      }
    }
  }
  return true;
}

int64_t TMPEGaudio::AudioBytes() const {
  const int64_t first = FDataFrame.Found ? FDataFrame.Position : FFrame.Position;
  // Audio runs from the first audio frame to just before any ID3v1 block; clamped at 0.
  const int64_t bytes = FFileSize - (FID3v1.TagFound() ? 128 : 0) - first;
  return std::max<int64_t>(0, bytes);
}

// True only when the header carries a nonzero frame count.
bool TMPEGaudio::UsableVBR() const { return FVBR.Found && !FDataFrame.Found && FVBR.Frames > 0; }

int64_t TMPEGaudio::FrameCount() const {
  if (!FFrame.Found) return 0;
  if (UsableVBR()) return FVBR.Frames;
  const TFrameData& f = FDataFrame.Found ? FDataFrame : FFrame;
  // Estimate for constant bit rate, e.g. 4,180,000 bytes / 418 = 10000 frames.
  return f.Size > 0 ? AudioBytes() / f.Size : 0;
}

double TMPEGaudio::DurationSec() const {
  if (!FFrame.Found) return 0;
  const int rate = SampleRateOf(FFrame);
  // Coefficient * 8 is samples per frame, e.g. 1152 * 10000 / 44100 is about 261.2 s.
  if (UsableVBR()) return rate > 0 ? Coefficient(FFrame) * 8.0 * FVBR.Frames / rate : 0;
  const int kbps = BitRateOf(FDataFrame.Found ? FDataFrame : FFrame);
  // Example: 4,000,000 bytes * 8 / 128 / 1000 = 250 s.
  return kbps > 0 ? AudioBytes() * 8.0 / kbps / 1000.0 : 0;
}

int TMPEGaudio::BitRateKbps() const {
  if (!FFrame.Found) return 0;
  const int rate = SampleRateOf(FFrame);
  // An Info header gets the frame's own rate instead of the average.
  if (UsableVBR() && FVBR.ID != "Info" && FVBR.Bytes > 0 && rate > 0) {
    const double padding = FFrame.PaddingBit ? (FFrame.LayerID == 3 ? 4 : 1) : 0;
    // Average frame size without padding, turned back into a rate. Example: 4,180,000 / 10000 =
    // 418 bytes, * 44100 / 144 / 1000 gives 128.
    const double kbps = std::nearbyint((static_cast<double>(FVBR.Bytes) / FVBR.Frames - padding) * rate /
                                       Coefficient(FFrame) / 1000.0);
    return static_cast<int>(std::clamp(kbps, 0.0, double(INT_MAX)));  // the counts may be anything
  }
  return BitRateOf(FDataFrame.Found ? FDataFrame : FFrame);
}

int TMPEGaudio::SampleRateHz() const { return FFrame.Found ? SampleRateOf(FFrame) : 0; }

// ModeID 3 is mono.
int TMPEGaudio::Channels() const { return !FFrame.Found ? 0 : FFrame.ModeID == 3 ? 1 : 2; }

std::string TMPEGaudio::ChannelModeText() const {
  static const char* const kModes[] = {"Stereo", "Joint Stereo", "Dual Channel", "Mono", "Unknown"};
  // Index 4 gives "Unknown" when no frame was found.
  return kModes[FFrame.Found ? FFrame.ModeID & 3 : 4];
}

bool TMPEGaudio::IsValid() const {
  const int kbps = BitRateKbps();
  // 8 and 448 are the smallest and largest nonzero rates in kBitRates.
  return FFrame.Found && kbps >= 8 && kbps <= 448 && DurationSec() >= 0.1;
}

}  // namespace velvora::media
