#include "platform/base/Stream.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/Exception.h"
#include "tests/support/TestOutput.h"

using namespace velvora::platform;

TEST(MemoryStream, ReadWriteSeekAndCopy) {
  TMemoryStream s;
  s.WriteInt32(-2);
  s.WriteByte(7);
  EXPECT_EQ(s.Size(), 5);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadInt32(), -2);
  EXPECT_EQ(s.ReadByte(), 7);
  EXPECT_EQ(s.Remaining(), 0);

  // Writing past the end grows the stream; reading past it raises.
  s.Seek(2, TSeekOrigin::soEnd);
  s.WriteByte(1);
  EXPECT_EQ(s.Size(), 8);
  uint8_t b;
  EXPECT_EQ(s.Read(&b, 1), 0);
  EXPECT_THROW(s.ReadBuffer(&b, 1), EReadError);
  EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);

  TMemoryStream copy;
  s.SetPosition(4);
  copy.CopyFrom(s, 4);
  EXPECT_EQ(copy.Size(), 4);
  // A count beyond what the source holds raises before anything is written.
  TMemoryStream short_;
  s.SetPosition(6);
  EXPECT_THROW(short_.CopyFrom(s, 3), EReadError);
  EXPECT_EQ(short_.Size(), 0);
  // Count 0 copies the whole source from its start.
  TMemoryStream all;
  all.CopyFrom(s, 0);
  EXPECT_EQ(all.Bytes(), s.Bytes());
}

TEST(FileStream, OpenErrorsAndAtomicWrite) {
  const auto dir = velvora::test::TestOutputDir() / "velvora-stream-test";
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "data.bin").string();
  EXPECT_THROW(TFileStream((dir / "missing").string(), fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(dir.string(), fmOpenRead), EFOpenError);

  const char text[] = "hello";
  WriteFileAtomic(file, text, 5);
  {
    TFileStream in(file, fmOpenRead);
    EXPECT_EQ(in.Size(), 5);
    char buf[5];
    in.ReadBuffer(buf, 5);
    EXPECT_EQ(std::string(buf, 5), "hello");
  }
  // A write into a folder that does not exist fails and leaves nothing behind.
  EXPECT_THROW(WriteFileAtomic((dir / "no" / "x").string(), text, 5), EFCreateError);
  std::filesystem::remove_all(dir);
}
