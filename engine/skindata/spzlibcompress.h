#pragma once
// Streams that deflate into, or inflate from, another stream through zlib, working in
// 8192-byte buffers. The underlying stream's position is saved after each buffer and restored
// before the next, so it may be used in between.

#include <cstdint>
#include <memory>

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"

namespace velvora::engine {

using platform::TNotifyEvent;
using platform::TSeekOrigin;
using platform::TStream;

class EZlibError : public platform::Exception {
 public:
  using Exception::Exception;
};
class ECompressionError : public EZlibError {
 public:
  using EZlibError::EZlibError;
};
class EDecompressionError : public EZlibError {
 public:
  using EZlibError::EZlibError;
};

enum class TCompressionLevel { clNone, clFastest, clDefault, clMax };

struct ZStreamState;  // zlib's z_stream, kept out of this header

class TCustomZlibStream : public TStream {
 public:
  ~TCustomZlibStream() override;
  TNotifyEvent OnProgress;

 protected:
  explicit TCustomZlibStream(TStream& strm);
  void Progress() {
    if (OnProgress) OnProgress(this);
  }

  static constexpr int kBufferSize = 8192;
  TStream& FStrm;
  int64_t FStrmPos;
  uint8_t FBuffer[kBufferSize];
  std::unique_ptr<ZStreamState> FZRec;
};

class TCompressionStream : public TCustomZlibStream {
 public:
  TCompressionStream(TCompressionLevel level, TStream& dest);
  // Finishes the deflate stream and writes what is left.
  ~TCompressionStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  double GetCompressionRate() const;
  // Finishes the stream now; the destructor then has nothing left to do. Unlike the
  // destructor, it reports zlib and write errors.
  void Finish();

 private:
  bool FFinished = false;
};

class TDecompressionStream : public TCustomZlibStream {
 public:
  explicit TDecompressionStream(TStream& source);
  ~TDecompressionStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // True once the whole deflate stream, checksum included, has been read.
  bool Ended() const { return FEnded; }

 private:
  void Restart();
  bool FEnded = false;
};

// Rewinds `source` and deflates all of it at the maximum level into `dest`.
void CompressStream(TStream& source, TStream& dest);
// Rewinds `source` and inflates all of it into `dest`, in 4096-byte reads. Data that ends
// before its deflate stream does raises EDecompressionError: a cut skin must not load as
// a shorter one.
void DecompressStream(TStream& dest, TStream& source);

}  // namespace velvora::engine
