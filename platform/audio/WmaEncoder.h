#pragma once
// WMA (version 2) written into an ASF file with its tags, at the source's own rate and channel
// count; more than two channels are mixed down to stereo.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velvora::platform {

class TWmaEncoder {
 public:
  // Tag names as ASF knows them: "Title", "Author", "WM/AlbumTitle", "WM/Genre", "WM/Year", ...
  using TTags = std::vector<std::pair<std::string, std::string>>;
  // Input is 16-bit interleaved with `channels` channels at `rate`. nullptr when the file or the
  // encoder cannot be opened.
  static std::unique_ptr<TWmaEncoder> Open(const std::string& file, int rate, int channels, int bitsPerSecond,
                                           const TTags& tags);
  virtual ~TWmaEncoder() = default;
  virtual bool Write(const void* samples, size_t bytes) = 0;
  // Flushes the encoder and finishes the file; false when anything failed on the way.
  virtual bool Close() = 0;
  // Rate and channel count actually encoded.
  virtual int OutputRate() const = 0;
  virtual int OutputChannels() const = 0;
};

}  // namespace velvora::platform
