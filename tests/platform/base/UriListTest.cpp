// The files of a text/uri-list as a drop brings it: only this machine's file URIs, strictly
// decoded.

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "platform/base/UriList.h"

using namespace velvora::platform;

namespace {

// Asks the system for this machine's host name, so that a file URI naming this machine can be
// expected to be taken just like one naming localhost or no host.
TEST(UriList, FileUrisOfThisMachineAreTakenAndEverythingElsePassedOver) {
  char host[256] = {};
  // The buffer starts zeroed and gethostname is given one byte less than its size, so the name
  // stays NUL-terminated even if it is cut short.
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  const struct {
    std::string uri;
    const char* path;  // null: not taken
  } cases[] = {
      {"file:///home/u/Music/a.ogg", "/home/u/Music/a.ogg"},
      {"file://localhost/m/a.wav", "/m/a.wav"},
      {"file://" + std::string(host) + "/m/a.wav", "/m/a.wav"},
      {"FILE:///m/upper.wav", "/m/upper.wav"},
      {"file:///m/b%20c%C3%A9.mp3", "/m/b c\xC3\xA9.mp3"},
      {"file:///m/100%25.wav", "/m/100%.wav"},
      {"file:///m/a%2fb.wav", "/m/a/b.wav"},
      {"file://otherhost/m/a.wav", nullptr},
      {"http://example.org/a.mp3", nullptr},
      {"trash:///a.wav", nullptr},
      {"file:/m/a.wav", nullptr},
      {"file://", nullptr},
      {"file:///m/a%2.wav", nullptr},
      {"file:///m/a%zz.wav", nullptr},
      {"file:///m/a%", nullptr},
      {"file:///m/a%0A.wav", nullptr},
      {"file:///m/a%1B%5B2J.wav", nullptr},
      {"file:///m/a%7F.wav", nullptr},
      {"file:///m/a%00.wav", nullptr},
      {"file:///m/a b.wav", nullptr},
      {"file:///m/a\tb.wav", nullptr},
      {"file:///m/\xC3\xA9.wav", nullptr},
      {"file:///m/a.wav?x=1", nullptr},
      {"file:///m/a.wav#frag", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    std::string path = "stale";
    // The path starts as "stale" so that a refused URI is seen to clear the out-parameter to empty
    // instead of leaving what was there.
    EXPECT_EQ(FilePathFromUri(c.uri, path), c.path != nullptr);
    EXPECT_EQ(path, c.path ? c.path : "");
  }
}

TEST(UriList, ListsTakeTheirFileLinesInOrderUpToTheLimit) {
  // The comment line, the http line, the blank line and the line whose path decodes to a tab (%09)
  // are all passed over; the last line has no line break and is still taken.
  EXPECT_EQ(FilePathsFromUriList("# from a file manager\r\nfile:///m/one.wav\r\nhttp://x/y\r\n"
                                 "file:///m/t%09ab.wav\r\n\r\nfile:///m/two.ogg"),
            (std::vector<std::string>{"/m/one.wav", "/m/two.ogg"}));
  EXPECT_EQ(FilePathsFromUriList("file:///m/lf-only.wav\nfile:///m/next.wav\n"),
            (std::vector<std::string>{"/m/lf-only.wav", "/m/next.wav"}));
  std::string many;
  // Writes five lines more than the limit; only the first kMaxUriListFiles are returned, in order,
  // so the last one taken ends in kMaxUriListFiles - 1.
  for (size_t i = 0; i < kMaxUriListFiles + 5; ++i) many += "file:///m/" + std::to_string(i) + ".wav\r\n";
  const std::vector<std::string> taken = FilePathsFromUriList(many);
  ASSERT_EQ(taken.size(), kMaxUriListFiles);
  EXPECT_EQ(taken.back(), "/m/" + std::to_string(kMaxUriListFiles - 1) + ".wav");
}

}  // namespace
