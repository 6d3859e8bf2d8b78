/*
 * Computes the CRC-32 of Ogg pages with FFmpeg's CRC table, whose functions are looked up on first
 * use; a CRC returned earlier can be passed back in to continue over more data.
 */
#include "platform/audio/Checksum.h"
#include "platform/audio/LazyLibraries.h"

extern "C" {
#include <libavutil/bswap.h>
#include <libavutil/crc.h>
}

namespace velvora::platform {

uint32_t OggCrc32(const uint8_t* data, size_t size, uint32_t crc) {
  // The library keeps non-reflected CRCs byte-swapped.
  const AVCRC* table = VELVORA_FFMPEG(av_crc_get_table)(AV_CRC_32_IEEE);
  return av_bswap32(VELVORA_FFMPEG(av_crc)(table, av_bswap32(crc), data, size));
}

}  // namespace velvora::platform
