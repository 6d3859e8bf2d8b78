#pragma once
// The audio layer's poster on the window core: each call runs later on the UI thread, in queue
// order with the messages posted around it.

#include "platform/audio/MessagePoster.h"
#include "platform/win/WinApi.h"

namespace velvora::platform {

class TWindowPoster final : public TMessagePoster {
 public:
  void Post(std::function<void()> call) override { PostCall(std::move(call)); }
};

}  // namespace velvora::platform
