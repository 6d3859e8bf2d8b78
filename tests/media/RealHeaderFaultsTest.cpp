// Headers as real files have them: a VBR header without counts, MPEG-2 Layer I frames, WMA Pro
// and WMA Lossless streams; each checked against what ffprobe makes of the same file.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/audio/WmaEncoder.h"
#include "media/MPEGaudio.h"
#include "media/WMAfile.h"
#include "tests/platform/audio/AudioTestSupport.h"

namespace velvora::media {
namespace {
using namespace velvora::testing;
using Bytes = std::vector<uint8_t>;

// Frames of `length` bytes that start with `header` and are zero after it.
void AppendFrames(Bytes& out, const uint8_t (&header)[4], size_t length, int count) {
  for (int i = 0; i < count; ++i) {
    const size_t at = out.size();
    out.resize(at + length, 0);
    std::memcpy(out.data() + at, header, 4);
  }
}

// What ffprobe counts: packets read, sample rate, codec.
std::string Probe(const std::filesystem::path& file, const std::string& entries) {
  const auto r = RunTool({"ffprobe", "-v", "error", "-count_packets", "-select_streams", "a:0", "-show_entries",
                          entries, "-of", "default=noprint_wrappers=1:nokey=1", file.string()});
  std::string out = r.Output;
  for (auto& c : out)
    if (c == '\n') c = '|';
  return out;
}

// A Xing header whose frame count is 0 in a 128 kbit/s frame, then 8 frames of 32 kbit/s
// (MPEG 1 Layer III, 44100 Hz, mono): the audio is 8 x 104 bytes at 32 kbit/s = 0.208 s. The
// header frame's own rate would give 0.078 s, and the file would count as invalid.
TEST(MPEGHeaders, PeerXingWithoutCountsTakesTheRateOfTheAudio) {
  const uint8_t xingFrame[4] = {0xFF, 0xFB, 0x90, 0xC0};  // 128 kbit/s: 417 bytes
  const uint8_t audioFrame[4] = {0xFF, 0xFB, 0x10, 0xC0};  // 32 kbit/s: 104 bytes
  Bytes bytes;
  AppendFrames(bytes, xingFrame, 417, 1);
  std::memcpy(bytes.data() + 4 + 17, "Xing\0\0\0\1\0\0\0\0", 12);  // frames flag, count 0
  AppendFrames(bytes, audioFrame, 104, 8);
  const auto file = ScratchDir() / "xing0.mp3";
  PutBytes(file, bytes);
  TMPEGaudio mp3;
  ASSERT_TRUE(mp3.ReadFileInfo(file.string()));
  EXPECT_TRUE(mp3.VBR().Found);
  EXPECT_EQ(mp3.BitRateKbps(), 32);
  EXPECT_EQ(mp3.FrameCount(), 8);
  EXPECT_NEAR(mp3.DurationSec(), 0.208, 1e-9);
  EXPECT_TRUE(mp3.IsValid());
  if (!HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
  // ffprobe counts the header frame as a packet too; the others are the audio.
  const std::string peer = Probe(file, "stream=nb_read_packets");
  const int packets = std::atoi(peer.c_str());
  EXPECT_EQ(packets, 9) << peer;
  EXPECT_NEAR(mp3.DurationSec(), (packets - 1) * 1152.0 / 44100, 0.01) << peer;
}

// MPEG-2 Layer I frames hold 384 samples like MPEG-1 ones and count in 4-byte slots: at
// 128 kbit/s and 22050 Hz a frame is 4 x floor(12 x 128000 / 22050) = 276 bytes.
TEST(MPEGHeaders, PeerMpeg2LayerOneFrameLength) {
  const uint8_t header[4] = {0xFF, 0xF7, 0x80, 0xC0};  // MPEG 2, Layer I, no CRC, 128 kbit/s, 22050, mono
  Bytes bytes;
  AppendFrames(bytes, header, 276, 50);
  const auto file = ScratchDir() / "layer1.mp1";
  PutBytes(file, bytes);
  TMPEGaudio mp;
  ASSERT_TRUE(mp.ReadFileInfo(file.string()));
  ASSERT_TRUE(mp.Frame().Found);
  EXPECT_EQ(mp.Frame().Size, 276);
  EXPECT_EQ(mp.FrameCount(), 50);
  EXPECT_EQ(mp.SampleRateHz(), 22050);
  EXPECT_NEAR(mp.DurationSec(), 50 * 276 * 8 / 128000.0, 1e-9);
  EXPECT_TRUE(mp.IsValid());
  // Padded frames are one slot longer.
  const uint8_t padded[4] = {0xFF, 0xF7, 0x82, 0xC0};
  Bytes pad;
  AppendFrames(pad, padded, 280, 3);
  TMPEGaudio p;
  platform::TReadOnlyMemoryStream s(pad.data(), static_cast<int64_t>(pad.size()));
  ASSERT_TRUE(p.ReadFromStream(s));
  EXPECT_EQ(p.Frame().Size, 280);
  if (!HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
  EXPECT_EQ(Probe(file, "stream=codec_name,sample_rate,nb_read_packets"), "mp1|22050|50|");
}

// WMA Pro (format 0x0162) and WMA Lossless (0x0163) headers: many channels, high rates. The
// header of an encoded file is patched to their values; mutagen reads the same.
TEST(WMAHeaders, PeerProAndLosslessStreamsAreValid) {
  struct Case {
    const char* Name;
    uint16_t Format;
    uint16_t Channels;
    uint32_t Rate, BytesPerSecond, MaxBitRate;
    const char* Codec;
  } cases[] = {
      {"pro 5.1 96k", 0x0162, 6, 96000, 96000, 800000, "wmapro"},
      {"pro 7.1 48k", 0x0162, 8, 48000, 80000, 700000, "wmapro"},
      {"lossless 24/96 stereo", 0x0163, 2, 96000, 460000, 4800000, "wmalossless"},
  };
  const auto dir = ScratchDir();
  const auto plain = (dir / "plain.wma").string();
  auto enc = platform::TWmaEncoder::Open(plain, 44100, 2, 128000, {{"Title", "Pro title"}});
  ASSERT_TRUE(enc);
  std::vector<int16_t> samples(2 * 44100);
  ASSERT_TRUE(enc->Write(samples.data(), samples.size() * 2));
  ASSERT_TRUE(enc->Close());
  const Bytes original = FileBytes(plain);
  const uint8_t fileProps[4] = {0xA1, 0xDC, 0xAB, 0x8C};
  const uint8_t streamProps[4] = {0x91, 0x07, 0xDC, 0xB7};
  auto find = [&](const uint8_t (&guid)[4]) {
    for (size_t i = 0; i + 4 < original.size(); ++i)
      if (std::memcmp(original.data() + i, guid, 4) == 0) return i;
    return size_t{0};
  };
  const size_t fp = find(fileProps), sp = find(streamProps);
  ASSERT_GT(fp, 0u);
  ASSERT_GT(sp, 0u);
  auto put16 = [](Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
  };
  auto put32 = [&](Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
  };
  for (const auto& c : cases) {
    Bytes bytes = original;
    put32(bytes, fp + 100, c.MaxBitRate);
    put16(bytes, sp + 78, c.Format);
    put16(bytes, sp + 80, c.Channels);
    put32(bytes, sp + 82, c.Rate);
    put32(bytes, sp + 86, c.BytesPerSecond);
    const auto file = dir / (std::string(c.Codec) + std::to_string(c.Channels) + ".wma");
    PutBytes(file, bytes);
    TWMAfile wma;
    ASSERT_TRUE(wma.ReadFileInfo(file.string())) << c.Name;
    EXPECT_TRUE(wma.IsValid()) << c.Name;
    EXPECT_EQ(wma.Channels(), c.Channels) << c.Name;
    EXPECT_EQ(wma.SampleRate(), static_cast<int>(c.Rate)) << c.Name;
    EXPECT_EQ(wma.BitRateKbps(), static_cast<int>(c.BytesPerSecond * 8 / 1000)) << c.Name;
    EXPECT_EQ(wma.Title(), "Pro title") << c.Name;
    // ffprobe will not open these streams without their codec data; mutagen reads the header.
    const auto peer = RunTool({"/usr/bin/python3", "-c",
                               "import sys\ntry:\n import mutagen.asf as m\nexcept ImportError:\n print('SKIP'); sys.exit()\n"
                               "f=m.ASF(sys.argv[1]); print(f.info.channels, f.info.sample_rate, f.info.bitrate // 1000, "
                               "f['Title'][0], sep='|')",
                               file.string()});
    if (peer.Output.rfind("SKIP", 0) == 0) continue;
    EXPECT_EQ(peer.Output, std::to_string(wma.Channels()) + "|" + std::to_string(wma.SampleRate()) + "|" +
                               std::to_string(wma.BitRateKbps()) + "|" + wma.Title() + "\n")
        << c.Name;
  }
}

}  // namespace
}  // namespace velvora::media
