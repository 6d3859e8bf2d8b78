#pragma once
// A decoding channel on a sound file: whatever the FFmpeg demuxers open (WAVE, MPEG audio,
// Ogg Vorbis, WMA, tracker modules, ...), delivered as 16-bit interleaved samples at the file's
// own rate and channel count.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace velvora::platform {

class TAudioDecoder {
 public:
  // nullptr when the file cannot be opened or holds no decodable audio.
  static std::unique_ptr<TAudioDecoder> Open(const std::string& file);
  virtual ~TAudioDecoder() = default;

  virtual int Channels() const = 0;
  virtual int SampleRate() const = 0;
  int BytesPerFrame() const { return Channels() * 2; }
  virtual bool Seekable() const = 0;
  // Short names of the container and the codec, e.g. "mp3" / "mp3float".
  virtual std::string FormatName() const = 0;
  virtual std::string CodecName() const = 0;

  // Exact number of frames Read delivers from the start to the end. Container estimates are
  // not exact (encoder delay, padding, VBR), so the first call decodes the file once on a
  // second handle; the result is cached.
  virtual int64_t LengthFrames() = 0;
  int64_t LengthBytes() { return LengthFrames() * BytesPerFrame(); }
  // The container's own idea of the length, without decoding (may be off by the encoder's delay
  // and padding, or wrong for a broken header); -1 when it gives none. For progress displays.
  virtual int64_t EstimatedLengthFrames() const { return -1; }

  // Frame index of the next frame Read delivers.
  virtual int64_t PositionFrames() const = 0;
  // Fills up to `bytes` (rounded down to whole frames); returns the bytes delivered, 0 at the end.
  virtual size_t Read(void* buffer, size_t bytes) = 0;
  virtual bool Ended() const = 0;
  // Moves so that the next Read starts at `frame` (clamped to the length).
  virtual bool SeekFrames(int64_t frame) = 0;
};

}  // namespace velvora::platform
