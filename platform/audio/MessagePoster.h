#pragma once
// How the audio layer hands a notice to the UI thread. The window core implements TMessagePoster
// by posting a message to its queue; tests use the direct or the queued stand-in.

#include <deque>
#include <functional>
#include <mutex>

namespace velvora::platform {

class TMessagePoster {
 public:
  virtual ~TMessagePoster() = default;
  // Called from any thread; `call` must run later on the UI thread.
  virtual void Post(std::function<void()> call) = 0;
};

// Runs the call at once, on the posting thread.
class TDirectPoster final : public TMessagePoster {
 public:
  void Post(std::function<void()> call) override { call(); }
};

// Keeps the calls until the owner runs them (a message loop in miniature).
class TQueuedPoster final : public TMessagePoster {
 public:
  void Post(std::function<void()> call) override {
    std::lock_guard<std::mutex> guard(FLock);
    FCalls.push_back(std::move(call));
  }
  // Runs what is pending now; returns how many ran.
  int RunPending() {
    std::deque<std::function<void()>> calls;
    {
      std::lock_guard<std::mutex> guard(FLock);
      calls.swap(FCalls);
    }
    for (auto& call : calls) call();
    return static_cast<int>(calls.size());
  }

 private:
  std::mutex FLock;
  std::deque<std::function<void()>> FCalls;
};

}  // namespace velvora::platform
