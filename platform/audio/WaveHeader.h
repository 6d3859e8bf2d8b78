#pragma once
// The 44-byte header of a PCM WAVE file.

#include <array>
#include <cstdint>

namespace velvora::platform {

// `dataBytes` < 0: length unknown (streamed to an encoder); the sizes are then the largest values.
std::array<uint8_t, 44> MakeWaveHeader(int rate, int channels, int bitsPerSample, int64_t dataBytes);

}  // namespace velvora::platform
