/*
 * Wraps zlib so that a TStream can be written through deflate or read through inflate, each
 * wrapper moving data between its caller and an underlying stream one FBuffer at a time. The zlib
 * state lives in ZStreamState behind FZRec. A compression stream feeds the caller's bytes to
 * deflate and writes FBuffer out whenever it fills. A decompression stream refills FBuffer from
 * the source whenever inflate has used it up. Progress fires once per buffer moved, and a
 * compression stream's output is a complete deflate stream only after Finish or its destructor has
 * run.
 */
#include "engine/skindata/spzlibcompress.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace velvora::engine {

struct ZStreamState {
  z_stream z{};
};

namespace {
const char kInvalidOperation[] = "Invalid stream operation";

// Any negative zlib return becomes an exception; non-negative codes such as Z_STREAM_END pass
// through, so callers can test them.
int CCheck(int code) {
  if (code < 0) throw ECompressionError("error");
  return code;
}
int DCheck(int code) {
  if (code < 0) throw EDecompressionError("compression error");
  return code;
}
// Maps the levels onto deflate's 0..9 scale; clDefault gives -1, zlib's own default level, and the
// trailing 9 covers values outside the enumeration.
int ZlibLevel(TCompressionLevel level) {
  switch (level) {
    case TCompressionLevel::clNone: return 0;
    case TCompressionLevel::clFastest: return 1;
    case TCompressionLevel::clDefault: return -1;
    case TCompressionLevel::clMax: return 9;
  }
  return 9;
}
}  // namespace

TCustomZlibStream::TCustomZlibStream(TStream& strm)
    : FStrm(strm), FStrmPos(strm.Position()), FZRec(std::make_unique<ZStreamState>()) {}

TCustomZlibStream::~TCustomZlibStream() = default;

// --- compression ---

TCompressionStream::TCompressionStream(TCompressionLevel level, TStream& dest)
    : TCustomZlibStream(dest) {
  // Output space is FBuffer from the start; window bits 15 ask for a zlib-wrapped stream with
  // header and Adler-32 trailer rather than raw deflate.
  z_stream& z = FZRec->z;
  z.next_out = FBuffer;
  z.avail_out = kBufferSize;
  CCheck(deflateInit2(&z, ZlibLevel(level), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY));
}

void TCompressionStream::Finish() {
  // A second call, as from the destructor after an explicit Finish, returns at once, so the
  // trailer is written only once and deflateEnd runs only once.
  if (FFinished) return;
  FFinished = true;
  z_stream& z = FZRec->z;
  z.next_in = nullptr;
  z.avail_in = 0;
  FStrm.SetPosition(FStrmPos);
  // Z_FINISH is repeated while each call fills the whole buffer, and each full buffer is written
  // out; the loop stops at Z_STREAM_END or when a call leaves room, and the partial buffer is
  // written after it.
  while (CCheck(deflate(&z, Z_FINISH)) != Z_STREAM_END && z.avail_out == 0) {
    FStrm.WriteBuffer(FBuffer, kBufferSize);
    z.next_out = FBuffer;
    z.avail_out = kBufferSize;
  }
  if (z.avail_out < kBufferSize) FStrm.WriteBuffer(FBuffer, kBufferSize - z.avail_out);
  FStrmPos = FStrm.Position();
  deflateEnd(&z);
}

TCompressionStream::~TCompressionStream() {
  // A destructor must not throw; callers that need to see a failure call Finish first.
  try {
    Finish();
  } catch (...) {
    // When Finish threw, the zlib state is still released, so its memory is not kept.
    deflateEnd(&FZRec->z);
  }
}

int64_t TCompressionStream::Read(void*, int64_t) { throw ECompressionError(kInvalidOperation); }

int64_t TCompressionStream::Write(const void* buffer, int64_t count) {
  if (FFinished) throw ECompressionError(kInvalidOperation);
  z_stream& z = FZRec->z;
  const auto* p = static_cast<const uint8_t*>(buffer);
  int64_t left = count;
  while (left > 0) {
    // zlib counts in 32 bits; feed very large writes in slices.
    const auto slice = static_cast<uInt>(std::min<int64_t>(left, 1 << 30));
    // next_in points at the caller's bytes only for this call; the inner loop runs deflate until
    // the slice is consumed, writing FBuffer out each time deflate fills it.
    z.next_in = const_cast<Bytef*>(p);
    z.avail_in = slice;
    while (z.avail_in > 0) {
      CCheck(deflate(&z, Z_NO_FLUSH));
      if (z.avail_out == 0) {
        FStrm.SetPosition(FStrmPos);
        FStrm.WriteBuffer(FBuffer, kBufferSize);
        FStrmPos = FStrm.Position();
        z.next_out = FBuffer;
        z.avail_out = kBufferSize;
        Progress();
      }
    }
    p += slice;
    left -= slice;
  }
  return count;
}

int64_t TCompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  // Only the query for the current position is answered, with the count of uncompressed bytes
  // written so far; any real move throws.
  if (offset == 0 && origin == TSeekOrigin::soCurrent) return static_cast<int64_t>(FZRec->z.total_in);
  throw ECompressionError(kInvalidOperation);
}

double TCompressionStream::GetCompressionRate() const {
  const z_stream& z = FZRec->z;
  // Percent saved: 1000 bytes in and 250 out give (1 - 0.25) * 100 = 75; output larger than input
  // gives a negative rate, and nothing written yet gives 0.
  if (z.total_in == 0) return 0;
  return (1.0 - static_cast<double>(z.total_out) / static_cast<double>(z.total_in)) * 100.0;
}

// --- decompression ---

TDecompressionStream::TDecompressionStream(TStream& source) : TCustomZlibStream(source) {
  z_stream& z = FZRec->z;
  // There is no input yet, so the first Read sees avail_in 0 and fills FBuffer from the source.
  z.next_in = FBuffer;
  z.avail_in = 0;
  DCheck(inflateInit(&z));
}

TDecompressionStream::~TDecompressionStream() { inflateEnd(&FZRec->z); }

void TDecompressionStream::Restart() {
  z_stream& z = FZRec->z;
  // Rewinding starts inflate over and rereads the source from position 0; any input still buffered
  // is dropped.
  DCheck(inflateReset(&z));
  z.next_in = FBuffer;
  z.avail_in = 0;
  FStrm.SetPosition(0);
  FStrmPos = 0;
  FEnded = false;
}

int64_t TDecompressionStream::Read(void* buffer, int64_t count) {
  z_stream& z = FZRec->z;
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count && !FEnded) {
    // Output goes to inflate in slices of at most 2^30 bytes because zlib counts in 32 bits; done
    // grows by the part of each slice that was filled.
    const auto slice = static_cast<uInt>(std::min<int64_t>(count - done, 1 << 30));
    z.next_out = out + done;
    z.avail_out = slice;
    while (z.avail_out > 0 && !FEnded) {
      if (z.avail_in == 0) {
        FStrm.SetPosition(FStrmPos);
        z.avail_in = static_cast<uInt>(FStrm.Read(FBuffer, kBufferSize));
        FStrmPos = FStrm.Position();
        z.next_in = FBuffer;
        if (z.avail_in == 0) {
          // The source ended before the deflate stream did: return what we have.
          done += slice - z.avail_out;
          return done;
        }
        Progress();
      }
      const int rc = DCheck(inflate(&z, Z_NO_FLUSH));
      // Z_STREAM_END stops both loops, so a Read past the end returns fewer bytes than asked, and
      // every later Read returns 0.
      if (rc == Z_STREAM_END) FEnded = true;
      // No progress with input and output space left means the data is damaged; so does a
      // stream asking for a preset dictionary (skins never have one), which would stall here.
      if (rc == Z_BUF_ERROR || rc == Z_NEED_DICT) throw EDecompressionError("compression error");
    }
    done += slice - z.avail_out;
  }
  return done;
}

int64_t TDecompressionStream::Write(const void*, int64_t) {
  throw EDecompressionError(kInvalidOperation);
}

int64_t TDecompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  z_stream& z = FZRec->z;
  if (offset == 0 && origin == TSeekOrigin::soBeginning) {
    Restart();
    return 0;
  }
  int64_t skip;
  // Only forward moves are possible, made by inflating and discarding: from the current point by
  // offset, or from the start when offset is at or past total_out. With 100 bytes already read,
  // soBeginning 250 skips 150, and soBeginning 50 throws.
  if (origin == TSeekOrigin::soCurrent && offset >= 0)
    skip = offset;
  else if (origin == TSeekOrigin::soBeginning && offset >= static_cast<int64_t>(z.total_out))
    skip = offset - static_cast<int64_t>(z.total_out);
  else
    throw EDecompressionError(kInvalidOperation);
  uint8_t scratch[kBufferSize];
  while (skip > 0) {
    const int64_t n = Read(scratch, std::min<int64_t>(skip, kBufferSize));
    // Stops at the end of the data, so the total_out returned can be less than the position asked
    // for.
    if (n == 0) break;
    skip -= n;
  }
  return static_cast<int64_t>(z.total_out);
}

void CompressStream(TStream& source, TStream& dest) {
  // The whole source is compressed from its start, whatever its position; Finish is called here so
  // that a write error surfaces as an exception instead of being swallowed by the destructor.
  source.SetPosition(0);
  TCompressionStream c(TCompressionLevel::clMax, dest);
  uint8_t buffer[8192];
  for (;;) {
    const int64_t n = source.Read(buffer, sizeof buffer);
    if (n <= 0) break;
    c.WriteBuffer(buffer, n);
  }
  c.Finish();
}

void DecompressStream(TStream& dest, TStream& source) {
  source.SetPosition(0);
  TDecompressionStream d(source);
  uint8_t buffer[4096];
  for (;;) {
    const int64_t n = d.Read(buffer, sizeof buffer);
    if (n == 0) break;
    dest.WriteBuffer(buffer, n);
  }
  // Read returns 0 both at the stream's end and when the source runs dry; Ended tells the two
  // apart.
  if (!d.Ended()) throw EDecompressionError("compression error");
}

}  // namespace velvora::engine
