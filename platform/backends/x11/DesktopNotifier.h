#pragma once
// Desktop notifications through the notification server of the user's session bus (the
// org.freedesktop.Notifications service), as the desktops beside X11 offer them. Talks D-Bus
// through GIO, which the text stack already brings into the process.
//
// Show is a call to the server and answers its id (0: no bus, no server, or it refused); the
// server's reports (a click on the notification, its closing) arrive on the notifier's own
// thread and are handed to the report function given at Connect, which must be safe to call
// from there. Only notifications this notifier showed are reported; one closed by Close is not.
// Texts are sent as plain text: where the server reads markup in the body, it is escaped.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/backends/Backend.h"

namespace velvora::platform {

class TDesktopNotifier {
 public:
  using TReport = std::function<void(uint32_t id, bool clicked)>;
  // busAddress empty: the session bus of the environment ($DBUS_SESSION_BUS_ADDRESS, else
  // $XDG_RUNTIME_DIR/bus when that socket exists; never a bus started for us). nullptr when
  // there is no bus to talk to.
  static std::unique_ptr<TDesktopNotifier> Connect(const std::string& busAddress, TReport report);
  ~TDesktopNotifier();
  TDesktopNotifier(const TDesktopNotifier&) = delete;
  TDesktopNotifier& operator=(const TDesktopNotifier&) = delete;

  // appName names the program to the server (its .desktop class, or process name).
  uint32_t Show(const TNotificationRequest& request, const std::string& appName);
  void Close(uint32_t id);

 private:
  TDesktopNotifier();
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace velvora::platform
