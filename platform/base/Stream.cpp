/*
 * Implements byte streams over three backings: a growable vector, a borrowed read-only buffer and
 * a POSIX file descriptor. Each concrete stream supplies Read, Write and Seek. The TStream layer
 * builds the exact-count ReadBuffer and WriteBuffer, Size, CopyFrom and the little-endian integer
 * helpers from those three alone, so Size on a base stream costs three seeks. Short reads are
 * normal at the Read level and become EReadError only in ReadBuffer. ReadFileBytes and
 * WriteFileAtomic handle whole files and keep no stream open afterwards.
 */
#include "platform/base/Stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/Exception.h"

namespace velvora::platform {

// Seeks to the end to learn the size, then back to the saved position, so the caller sees no move.
int64_t TStream::Size() {
  const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return size;
}

void TStream::SetSize(int64_t) { throw EStreamError("Stream size cannot be changed"); }

// A count of zero does nothing, even with a null buffer; a negative count or any short read
// raises.
void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count < 0 || (count > 0 && Read(buffer, count) != count)) throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count < 0 || (count > 0 && Write(buffer, count) != count)) throw EWriteError();
}

// Example: count 150000 copies in chunks of 65536, 65536 and 18928 bytes through one reused
// buffer. Count 0 on an empty source copies nothing and returns 0.
int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  if (count < 0) throw EReadError();
  // Refuse before allocating or writing anything when the source cannot hold that much.
  if (count > source.Remaining()) throw EReadError();
  // The buffer is capped at 64 KiB, so a large copy never allocates its whole size.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, 1 << 16)));
  int64_t left = count;
  while (left > 0) {
    const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(buffer.size()));
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return count;
}

// Bytes are little-endian: 01 02 00 00 reads as 513.
int32_t TStream::ReadInt32() {
  uint8_t b[4];
  ReadBuffer(b, 4);
  return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                              uint32_t(b[3]) << 24);
}

void TStream::WriteInt32(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  WriteBuffer(b, 4);
}

uint8_t TStream::ReadByte() {
  uint8_t b;
  ReadBuffer(&b, 1);
  return b;
}

void TStream::WriteByte(uint8_t value) { WriteBuffer(&value, 1); }

// --- memory ---

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  // A position at or past the end, which Seek allows, reads nothing.
  if (count <= 0 || FPosition >= Size()) return 0;
  const int64_t n = std::min(count, Size() - FPosition);
  std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // Writing past the end grows the vector, and resize fills any gap with zeros. Example: size 4,
  // position 10, writing 2 bytes gives size 12 with bytes 4 to 9 zero.
  const int64_t end = FPosition + count;
  if (end > Size()) FData.resize(static_cast<size_t>(end));
  std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

// Any non-negative position is accepted, including one past the end; only a negative result
// raises.
int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0
                 : origin == TSeekOrigin::soCurrent ? FPosition
                                                    : Size();
  const int64_t pos = base + offset;
  if (pos < 0) throw EStreamError("Invalid stream position");
  FPosition = pos;
  return FPosition;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Invalid stream size");
  FData.resize(static_cast<size_t>(size));
  // Shrinking pulls the position back to the new end.
  FPosition = std::min(FPosition, size);
}

void TMemoryStream::Clear() {
  FData.clear();
  // shrink_to_fit releases the capacity as well as the contents.
  FData.shrink_to_fit();
  FPosition = 0;
}

// Reads all of the source from its start, whatever its position was; ReadBuffer raises if the
// source delivers less than its Size.
void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  const int64_t size = source.Size();
  FData.resize(static_cast<size_t>(size));
  FPosition = 0;
  source.ReadBuffer(FData.data(), size);
}

// Writes every byte whatever this stream's position is; that position is neither used nor moved.
void TMemoryStream::SaveToStream(TStream& dest) const {
  dest.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

void TMemoryStream::LoadFromFile(const std::string& file) {
  FData = ReadFileBytes(file);
  FPosition = 0;
}

void TMemoryStream::SaveToFile(const std::string& file) const {
  TFileStream out(file, fmCreate);
  SaveToStream(out);
}

// --- read-only view ---

int64_t TReadOnlyMemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || FPosition >= FSize) return 0;
  const int64_t n = std::min(count, FSize - FPosition);
  std::memcpy(buffer, FData + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

// Every write raises, so WriteBuffer or CopyFrom into this view fails at once.
int64_t TReadOnlyMemoryStream::Write(const void*, int64_t) { throw EWriteError(); }

// As with the memory stream, positions past FSize are allowed and then read nothing.
int64_t TReadOnlyMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0
                 : origin == TSeekOrigin::soCurrent ? FPosition
                                                    : FSize;
  if (base + offset < 0) throw EStreamError("Invalid stream position");
  FPosition = base + offset;
  return FPosition;
}

// --- file ---

TFileStream::TFileStream(const std::string& file, uint32_t mode) : FFileName(file) {
  // fmCreate opens read-write and truncates an existing file to zero; the 0666 mode is reduced by
  // the umask.
  if (mode == fmCreate) {
    FHandle = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FHandle < 0) throw EFCreateError(file, std::strerror(errno));
    return;
  }
  // Otherwise the low two bits choose the access, and the value 3 falls through to read-only.
  const int flags = (mode & 3) == fmOpenWrite       ? O_WRONLY
                    : (mode & 3) == fmOpenReadWrite ? O_RDWR
                                                    : O_RDONLY;
  FHandle = ::open(file.c_str(), flags | O_CLOEXEC);
  if (FHandle < 0) throw EFOpenError(file, std::strerror(errno));
  struct stat st {};
  // Opening a directory read-only can succeed on POSIX, so it is rejected here with EISDIR. The
  // handle is closed first because the destructor does not run when the constructor throws.
  if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(FHandle);
    FHandle = -1;
    throw EFOpenError(file, std::strerror(EISDIR));
  }
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

// Loops because read may return fewer bytes than asked. An interrupted call is retried, and end of
// file or an error stops the loop, returning the short count for ReadBuffer to judge.
int64_t TFileStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  while (done < count) {
    const ssize_t n = ::read(FHandle, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

// Uses the same loop as Read; a failed or zero-byte write returns the count written so far.
int64_t TFileStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  const auto* p = static_cast<const uint8_t*>(buffer);
  while (done < count) {
    const ssize_t n = ::write(FHandle, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                     : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                        : SEEK_END;
  const off_t pos = ::lseek(FHandle, offset, whence);
  if (pos < 0) throw EStreamError("Invalid stream position");
  return pos;
}

// Truncates or extends the file without moving the position.
void TFileStream::SetSize(int64_t size) {
  if (::ftruncate(FHandle, size) != 0) throw EWriteError();
}

// The size comes from seeking before the read; if the file shrinks in between, ReadBuffer raises
// EReadError.
std::vector<uint8_t> ReadFileBytes(const std::string& file) {
  TFileStream in(file, fmOpenRead);
  const int64_t size = in.Size();
  std::vector<uint8_t> data(static_cast<size_t>(size));
  in.ReadBuffer(data.data(), size);
  return data;
}

// mkstemp replaces the six X characters with a unique suffix and creates the temporary
// exclusively. It sits in the target's folder so the rename stays on one file system and swaps the
// file in one step.
void WriteFileAtomic(const std::string& file, const void* data, size_t size) {
  const std::string temp = file + ".tmp-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) throw EFCreateError(file, std::strerror(errno));
  const auto* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  bool ok = true;
  while (done < size) {
    const ssize_t n = ::write(fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Keep the permissions of a file we replace; a new file gets the usual ones.
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0)
    ::fchmod(fd, st.st_mode & 07777);
  else {
    // umask can only be read by setting it, so it is set to 0 and put straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  // A failed close can report a failed write, so it counts as a failure too.
  if (::close(fd) != 0) ok = false;
  // On any failure the temporary is deleted and the target is left as it was.
  if (!ok || ::rename(name.data(), file.c_str()) != 0) {
    ::unlink(name.data());
    throw EWriteError();
  }
}

}  // namespace velvora::platform
