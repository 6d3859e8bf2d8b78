/*
 * Builds the 44-byte header of a PCM WAVE file, writing each multi-byte field little-endian
 * through Put16 and Put32.
 */
#include "platform/audio/WaveHeader.h"

#include <cstring>

namespace velvora::platform {
namespace {
// Writes only the low 16 bits of v, low byte first.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v & 0xFFFF);
  Put16(p + 2, v >> 16);
}
}  // namespace

std::array<uint8_t, 44> MakeWaveHeader(int rate, int channels, int bitsPerSample, int64_t dataBytes) {
  std::array<uint8_t, 44> h{};
  const uint32_t blockAlign = static_cast<uint32_t>(channels * bitsPerSample / 8);
  // This is the largest data size that still keeps the RIFF size (data + 36) within 32 bits. It is
  // used when dataBytes is negative or too large.
  uint32_t data = 0xFFFFFFFFu - 36;
  if (dataBytes >= 0 && dataBytes <= static_cast<int64_t>(data)) data = static_cast<uint32_t>(dataBytes);
  std::memcpy(h.data(), "RIFF", 4);
  Put32(h.data() + 4, data + 36);
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  Put32(h.data() + 16, 16);
  Put16(h.data() + 20, 1);
  Put16(h.data() + 22, static_cast<uint32_t>(channels));
  Put32(h.data() + 24, static_cast<uint32_t>(rate));
  // Byte rate: 44100 Hz stereo 16-bit gives blockAlign 4 and 176400 bytes per second.
  Put32(h.data() + 28, blockAlign * static_cast<uint32_t>(rate));
  Put16(h.data() + 32, blockAlign);
  Put16(h.data() + 34, static_cast<uint32_t>(bitsPerSample));
  std::memcpy(h.data() + 36, "data", 4);
  Put32(h.data() + 40, data);
  return h;
}

}  // namespace velvora::platform
