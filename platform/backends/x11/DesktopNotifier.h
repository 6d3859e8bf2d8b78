#pragma once
// Desktop notifications through the notification server of the user's session bus (the
// org.freedesktop.Notifications service), as the desktops beside X11 offer them. Talks D-Bus
// through GIO, which the text stack already brings into the process.
//
// Show never waits for the server: it answers a number of our own for the notification at once
// and the call goes out from the notifier's own thread. What becomes of it arrives there too and
// is handed to the report function given at Connect, which must be safe to call from there: a
// click on it, its closing, or Unanswered when the server did not take it within kAnswerMs (no
// server, a refusal, a server that hangs). A notification reported Unanswered never shows: a
// server that takes it after all is told to close it at once. Only notifications this notifier
// showed are reported, each once; one closed by Close is not. Texts are sent as plain text:
// where the server reads markup in the body, it is escaped.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/backends/Backend.h"

namespace velvora::platform {

class TDesktopNotifier {
 public:
  enum class TEnd { Clicked, Closed, Unanswered };
  using TReport = std::function<void(uint32_t id, TEnd end)>;
  static constexpr int kAnswerMs = 2000;
  // busAddress empty: the session bus of the environment ($DBUS_SESSION_BUS_ADDRESS, else
  // $XDG_RUNTIME_DIR/bus when that socket exists; never a bus started for us). nullptr when
  // no bus is named. The connection is made on the notifier's thread, so a bus slow to answer
  // never holds the caller: notifications shown meanwhile go out once it is made, and are
  // reported Unanswered when it cannot be (Lost() is true from then on).
  static std::unique_ptr<TDesktopNotifier> Connect(const std::string& busAddress, TReport report);
  ~TDesktopNotifier();
  TDesktopNotifier(const TDesktopNotifier&) = delete;
  TDesktopNotifier& operator=(const TDesktopNotifier&) = delete;

  // appName names the program to the server (its .desktop class, or process name). 0 once the
  // connection has closed (the bus ended) or could not be made: Lost() tells, and a new
  // notifier is needed.
  uint32_t Show(const TNotificationRequest& request, const std::string& appName);
  void Close(uint32_t id);
  bool Lost() const;

 private:
  TDesktopNotifier();
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace velvora::platform
