// Selections that do not fit one request, both ways, and owners that misbehave: chunked
// (INCR) text arrives whole up to the stated limit and is refused whole beyond it, a read
// given up never leaks into a later one, and our own large text goes out in chunks.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/backends/x11/X11Backend.h"
#include "platform/backends/x11/X11Selection.h"
#include "platform/win/WinApi.h"
#include "tests/x11/XServer.h"

namespace velvora::platform::test {
namespace {

// Text of `size` bytes that shows where a piece came from: every 16-byte line names its
// offset, and `tag` starts it (so two owners' texts never match by accident).
std::string Numbered(size_t size, char tag) {
  std::string s;
  s.reserve(size + 16);
  for (size_t at = 0; s.size() < size; at += 16) {
    char line[17];
    std::snprintf(line, sizeof line, "%c%014zx\n", tag, at);
    s += line;
  }
  s.resize(size);
  return s;
}

class SelectionTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    VELVORA_REQUIRE_X();
    xb = InstallX11Backend();
    ASSERT_TRUE(xb);
  }
  void TearDown() override {
    if (xb) ResetWindowCore();
  }
  TX11Backend* xb = nullptr;
};

TEST_F(SelectionTransfer, ChunkedTextArrivesWholeUpToTheLimitAndIsRefusedBeyondIt) {
  constexpr size_t kMiB = size_t{1} << 20;
  static_assert(x11::kMaxSelectionBytes == 32 * kMiB);
  const struct {
    const char* name;
    size_t size;
    TOwnerManners manners;
    bool arrives;
  } cases[] = {
      {"5 MiB in 256 KiB chunks", 5 * kMiB, {256 << 10, true, 0, false}, true},
      {"5 MiB, size not announced", 5 * kMiB, {256 << 10, false, 0, false}, true},
      {"small text in chunks anyway", 3, {1, true, 0, false}, true},
      {"empty text in chunks", 0, {64, true, 0, false}, true},
      {"exactly the limit", x11::kMaxSelectionBytes, {4 * kMiB, true, 0, false}, true},
      {"50 MiB announced: refused at once", 50 * kMiB, {256 << 10, true, 0, false}, false},
      {"one byte over the limit, not announced", x11::kMaxSelectionBytes + 1, {4 * kMiB, false, 0, false}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = Numbered(c.size, 'a');
    TOutsideClipboardOwner owner(text, "CLIPBOARD", c.manners);
    PumpFor(20);
    const std::optional<std::string> read = xb->ClipboardText(3000);
    if (c.arrives) {
      ASSERT_TRUE(read.has_value());
      EXPECT_EQ(read->size(), text.size());
      EXPECT_TRUE(*read == text) << "the text arrived changed";
    } else {
      EXPECT_FALSE(read.has_value());
    }
  }
}

TEST_F(SelectionTransfer, AGivenUpReadNeverLeaksIntoTheNextOne) {
  // The first owner announces a megabyte and then sends each chunk late: the read gives up
  // after 200 ms without progress, and the owner's chunks still come while the next owner's
  // text (300 KiB, in chunks) is read.
  const std::string stale = Numbered(1 << 20, 's');
  const std::string current = Numbered(300 << 10, 'c');
  std::optional<TOutsideClipboardOwner> first(std::in_place, stale, "CLIPBOARD",
                                              TOwnerManners{64 << 10, true, 600, false});
  PumpFor(20);
  EXPECT_FALSE(xb->ClipboardText(200).has_value());
  TOutsideClipboardOwner second(current, "CLIPBOARD", TOwnerManners{64 << 10, true, 150, false});
  PumpFor(20);
  for (int i = 0; i < 2; ++i) {  // and again once the stale chunks had all the time they need
    const std::optional<std::string> read = xb->ClipboardText(3000);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), current.size());
    EXPECT_TRUE(*read == current) << "pieces of another transfer in the text";
    PumpFor(700);
  }
  first.reset();
}

TEST_F(SelectionTransfer, AnOwnerThatNeverAnsweredIsNotAskedAgainForAWhile) {
  // The first read waits for it and gives up; the next ones fail without asking it (pastes in
  // a row from a hung program wait once). Another owner is asked as usual.
  std::optional<TOutsideClipboardOwner> silent(std::in_place, "unheard", "CLIPBOARD",
                                               TOwnerManners{0, true, 0, true});
  PumpFor(20);
  EXPECT_FALSE(xb->ClipboardText(150).has_value());
  ASSERT_TRUE(PumpUntil([&] { return silent->Requests() == 1; }));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(xb->ClipboardText(150).has_value());
  PumpFor(100);
  EXPECT_EQ(silent->Requests(), 1) << "the silent owner was asked again";
  silent.reset();
  TOutsideClipboardOwner speaking("heard");
  PumpFor(20);
  EXPECT_EQ(xb->ClipboardText(3000), std::optional<std::string>("heard"));
}

TEST_F(SelectionTransfer, OurLargeTextGoesOutInChunks) {
  const struct {
    const char* name;
    size_t size;
  } cases[] = {
      {"just under one request", 200 << 10},
      {"above one request", 300 << 10},
      {"5 MiB", 5 << 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = Numbered(c.size, 'o');
    ASSERT_TRUE(xb->SetClipboardText(text));
    const std::string received = ReadSelectionAsOtherClient(
        "CLIPBOARD", [&](const std::function<bool()>& until) { PumpUntil(until, 20000); });
    EXPECT_EQ(received.size(), text.size());
    EXPECT_TRUE(received == text) << "the text arrived changed";
  }
}

}  // namespace
}  // namespace velvora::platform::test
