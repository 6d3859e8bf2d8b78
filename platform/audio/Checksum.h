#pragma once

#include <cstddef>
#include <cstdint>

namespace velvora::platform {

// CRC-32 of Ogg pages: polynomial 0x04C11DB7, not reflected, initial value 0, no final xor.
uint32_t OggCrc32(const uint8_t* data, size_t size, uint32_t crc = 0);

}  // namespace velvora::platform
