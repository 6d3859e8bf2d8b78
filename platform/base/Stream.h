#pragma once
// Byte streams: an abstract stream with position and size, a growable memory stream and a file
// stream. Read returns what it could; ReadBuffer raises EReadError when fewer bytes are left.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/Component.h"

namespace velvora::platform {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
 public:
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t size);
  int64_t Remaining() { return Size() - Position(); }

  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies `count` bytes from `source` at its position; count 0 copies all of `source` from its
  // start. Raises EReadError when `source` ends early.
  int64_t CopyFrom(TStream& source, int64_t count);

  int32_t ReadInt32();
  void WriteInt32(int32_t value);
  uint8_t ReadByte();
  void WriteByte(uint8_t value);
};

class TMemoryStream : public TStream {
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(FData.size()); }
  int64_t Size() const { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t size) override;

  void Clear();
  const uint8_t* Memory() const { return FData.data(); }
  uint8_t* Memory() { return FData.data(); }
  const std::vector<uint8_t>& Bytes() const { return FData; }
  void LoadFromStream(TStream& source);
  void SaveToStream(TStream& dest) const;
  void LoadFromFile(const std::string& file);
  void SaveToFile(const std::string& file) const;

 private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

// A read-only view of bytes owned by someone else.
class TReadOnlyMemoryStream : public TStream {
 public:
  TReadOnlyMemoryStream(const void* data, int64_t size)
      : FData(static_cast<const uint8_t*>(data)), FSize(size) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return FSize; }

 private:
  const uint8_t* FData;
  int64_t FSize;
  int64_t FPosition = 0;
};

enum TFileMode : uint32_t { fmOpenRead = 0, fmOpenWrite = 1, fmOpenReadWrite = 2, fmCreate = 0xFF00 };

class TFileStream : public TStream {
 public:
  TFileStream(const std::string& file, uint32_t mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;
  const std::string& FileName() const { return FFileName; }

 private:
  std::string FFileName;
  int FHandle = -1;
};

// Whole-file helpers. WriteFileAtomic writes a temporary in the same folder and renames it over
// the target, so a failed write never leaves a half-written file behind.
std::vector<uint8_t> ReadFileBytes(const std::string& file);
void WriteFileAtomic(const std::string& file, const void* data, size_t size);

}  // namespace velvora::platform
