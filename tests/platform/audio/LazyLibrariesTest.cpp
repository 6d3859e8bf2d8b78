// FFmpeg and PulseAudio are loaded at their first use: their functions resolve by name, and a
// name that is not there is an error naming it, not a null call.
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/LazyLibraries.h"

namespace velvora::platform::lazylib {
namespace {

TEST(LazyLibraries, FunctionsResolveByNameAndMissingOnesAreNamed) {
  for (TGroup group : {TGroup::FFmpeg, TGroup::Pulse}) {
    ASSERT_TRUE(Available(group));
    EXPECT_NE(Symbol(group, group == TGroup::FFmpeg ? "avformat_open_input" : "pa_simple_new"), nullptr);
    try {
      Symbol(group, "velvora_no_such_function");
      ADD_FAILURE() << "a missing function resolved";
    } catch (const EAudioLibrary& e) {
      EXPECT_NE(std::string(e.what()).find("velvora_no_such_function"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace velvora::platform::lazylib
