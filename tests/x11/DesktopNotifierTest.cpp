// Desktop notifications against a notification server of our own on a private message bus:
// what the server is sent, which of its reports come back, and the x11 backend handing them to
// the core as events.

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends/x11/DesktopNotifier.h"
#include "platform/backends/x11/X11Backend.h"
#include "tests/support/TestOutput.h"
#include "tests/x11/XServer.h"

extern char** environ;

namespace velvora::platform {
namespace {

// A message bus of the test's own (dbus-daemon), stopped at the end; on a socket of its own
// choosing, or at socketPath (a bus that can stop and start again at one address).
class TPrivateBus {
 public:
  explicit TPrivateBus(const std::string& socketPath = {}) {
    const std::string dir = velvora::test::TestOutputDir("notify-bus").string();
    const std::string config = dir + "/bus-" + std::to_string(getpid()) + ".conf";
    if (!socketPath.empty()) unlink(socketPath.c_str());
    const std::string listen = socketPath.empty() ? "unix:tmpdir=/tmp" : "unix:path=" + socketPath;
    std::ofstream(config) << "<busconfig><type>session</type><listen>" << listen << "</listen>"
                             "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                             "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n";
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string addressFd = "--print-address=" + std::to_string(fds[1]);
    const std::string configArg = "--config-file=" + config;
    const char* argv[] = {"dbus-daemon", "--nofork", configArg.c_str(), addressFd.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);  // its warnings
    const int r = posix_spawnp(&FPid, "dbus-daemon", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (r != 0) {
      FPid = 0;
      close(fds[0]);
      return;
    }
    char buffer[512];
    std::string line;
    ssize_t n;
    while (line.find('\n') == std::string::npos && (n = read(fds[0], buffer, sizeof buffer)) > 0)
      line.append(buffer, size_t(n));
    close(fds[0]);
    FAddress = line.substr(0, line.find('\n'));
  }
  ~TPrivateBus() {
    if (FPid <= 0) return;
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }
  const std::string& Address() const { return FAddress; }

 private:
  pid_t FPid = 0;
  std::string FAddress;
};

constexpr char kIntrospection[] =
    "<node><interface name='org.freedesktop.Notifications'>"
    "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
    "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
    "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
    "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
    "<arg type='u' direction='out'/></method>"
    "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
    "</interface></node>";

// A notification server that keeps what it was asked and sends the reports a test wants.
class TFakeServer {
 public:
  struct TCall {
    std::string method, app, icon, summary, body;
    std::vector<std::string> actions;
    int timeout = 0;
    uint32_t id = 0;
  };

  TFakeServer(const std::string& address, bool markup) : FMarkup(markup) {
    GError* error = nullptr;
    FBus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!FBus) {
      g_clear_error(&error);
      return;
    }
    FContext = g_main_context_new();
    FLoop = g_main_loop_new(FContext, FALSE);
    FNode = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {&TFakeServer::OnCall, nullptr, nullptr, {}};
    g_main_context_push_thread_default(FContext);
    FObject = g_dbus_connection_register_object(FBus, "/org/freedesktop/Notifications", FNode->interfaces[0], &vtable,
                                                this, nullptr, nullptr);
    g_main_context_pop_thread_default(FContext);
    FThread = std::thread([this] {
      g_main_context_push_thread_default(FContext);
      g_main_loop_run(FLoop);
      g_main_context_pop_thread_default(FContext);
    });
    GVariant* reply = g_dbus_connection_call_sync(FBus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "RequestName",
                                                  g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (reply) {
      guint32 answer = 0;
      g_variant_get(reply, "(u)", &answer);
      FOwnsName = answer == 1;
      g_variant_unref(reply);
    }
    g_clear_error(&error);
  }
  ~TFakeServer() {
    if (!FBus) return;
    g_main_context_invoke(FContext, [](gpointer loop) -> gboolean {
      g_main_loop_quit(static_cast<GMainLoop*>(loop));
      return G_SOURCE_REMOVE;
    }, FLoop);
    FThread.join();
    g_dbus_connection_unregister_object(FBus, FObject);
    g_dbus_connection_close_sync(FBus, nullptr, nullptr);
    g_object_unref(FBus);
    while (g_main_context_iteration(FContext, FALSE)) {
    }
    g_dbus_node_info_unref(FNode);
    g_main_loop_unref(FLoop);
    g_main_context_unref(FContext);
  }
  bool Running() const { return FOwnsName; }

  // Waits until the server got count calls; a copy of them.
  std::vector<TCall> Calls(size_t count) {
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait_for(lock, std::chrono::seconds(5), [&] { return FCalls.size() >= count; });
    return FCalls;
  }
  // While held, notifications are taken but not answered (a server that hangs); Release
  // answers them.
  void Hold() {
    std::lock_guard<std::mutex> guard(FLock);
    FHeld = true;
  }
  void Release() {
    std::vector<std::pair<GDBusMethodInvocation*, uint32_t>> held;
    {
      std::lock_guard<std::mutex> guard(FLock);
      FHeld = false;
      held.swap(FHeldCalls);
    }
    for (auto& [invocation, id] : held) g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
  }
  void ActionInvoked(uint32_t id) { Emit("ActionInvoked", g_variant_new("(us)", id, "default")); }
  void Closed(uint32_t id, uint32_t reason) { Emit("NotificationClosed", g_variant_new("(uu)", id, reason)); }

 private:
  void Emit(const char* signal, GVariant* parameters) {
    g_dbus_connection_emit_signal(FBus, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                  signal, parameters, nullptr);
    g_dbus_connection_flush_sync(FBus, nullptr, nullptr);
  }
  static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* s = static_cast<TFakeServer*>(self);
    TCall call;
    call.method = method;
    if (call.method == "GetCapabilities") {
      GVariantBuilder caps;
      g_variant_builder_init(&caps, G_VARIANT_TYPE("as"));
      g_variant_builder_add(&caps, "s", "actions");
      if (s->FMarkup) g_variant_builder_add(&caps, "s", "body-markup");
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &caps));
    } else if (call.method == "Notify") {
      const gchar *app, *icon, *summary, *body;
      guint32 replaces;
      GVariantIter* actions;
      GVariant* hints;
      gint32 timeout;
      g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                    &timeout);
      call.app = app;
      call.icon = icon;
      call.summary = summary;
      call.body = body;
      call.timeout = timeout;
      const gchar* action;
      while (g_variant_iter_loop(actions, "&s", &action)) call.actions.emplace_back(action);
      g_variant_iter_free(actions);
      g_variant_unref(hints);
      call.id = ++s->FNextId;
      std::unique_lock<std::mutex> guard(s->FLock);
      if (s->FHeld) {
        s->FHeldCalls.emplace_back(invocation, call.id);
      } else {
        guard.unlock();
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", call.id));
      }
    } else {
      g_variant_get(parameters, "(u)", &call.id);
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    std::lock_guard<std::mutex> guard(s->FLock);
    s->FCalls.push_back(call);
    s->FChanged.notify_all();
  }

  bool FMarkup;
  GDBusConnection* FBus = nullptr;
  GMainContext* FContext = nullptr;
  GMainLoop* FLoop = nullptr;
  GDBusNodeInfo* FNode = nullptr;
  guint FObject = 0;
  std::thread FThread;
  bool FOwnsName = false;
  uint32_t FNextId = 100;
  std::mutex FLock;
  std::condition_variable FChanged;
  std::vector<TCall> FCalls;
  bool FHeld = false;
  std::vector<std::pair<GDBusMethodInvocation*, uint32_t>> FHeldCalls;
};

// What the notifier reported, waited for.
struct TReports {
  std::mutex lock;
  std::condition_variable changed;
  using TEnd = TDesktopNotifier::TEnd;
  std::vector<std::pair<uint32_t, TEnd>> got;
  TDesktopNotifier::TReport Function() {
    return [this](uint32_t id, TEnd end) {
      std::lock_guard<std::mutex> guard(lock);
      got.emplace_back(id, end);
      changed.notify_all();
    };
  }
  std::vector<std::pair<uint32_t, TEnd>> Wait(size_t count, int ms = 5000) {
    std::unique_lock<std::mutex> l(lock);
    changed.wait_for(l, std::chrono::milliseconds(ms), [&] { return got.size() >= count; });
    return got;
  }
};

#define REQUIRE_BUS(bus)                                                       \
  do {                                                                         \
    if ((bus).Address().empty()) GTEST_SKIP() << "dbus-daemon did not start"; \
  } while (0)

// No bus at the address, or a bus that never answers (a socket nobody serves): the connection
// is made on the notifier's thread, so Show returns at once either way, and the notification
// is reported Unanswered: the sender shows its own bubble.
TEST(DesktopNotifier, ABusThatCannotBeReachedNeverHoldsTheCaller) {
  const std::string silent = velvora::test::TestOutputDir("notify-bus").string() + "/silent-" +
                             std::to_string(getpid());
  unlink(silent.c_str());
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un where{};
  where.sun_family = AF_UNIX;
  ASSERT_LT(silent.size(), sizeof where.sun_path);
  std::copy(silent.begin(), silent.end(), where.sun_path);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
  ASSERT_EQ(listen(listener, 4), 0);  // connections wait in the backlog, never answered
  for (const std::string& address : {std::string("unix:path=/nonexistent/velvora-bus"), "unix:path=" + silent}) {
    SCOPED_TRACE(address);
    TReports reports;
    auto notifier = TDesktopNotifier::Connect(address, reports.Function());
    ASSERT_NE(notifier, nullptr);
    TNotificationRequest request;
    request.text = "nobody there";
    const uint32_t id = notifier->Show(request, "Velvora");
    if (id != 0) {  // (0: the connection had failed already)
      EXPECT_EQ(reports.Wait(1), (std::vector<std::pair<uint32_t, TReports::TEnd>>{{id, TReports::TEnd::Unanswered}}));
    }
  }
  close(listener);
  unlink(silent.c_str());
}

TEST(DesktopNotifier, NoServerShowsNothing) {
  TPrivateBus bus;
  REQUIRE_BUS(bus);
  TReports reports;
  auto notifier = TDesktopNotifier::Connect(bus.Address(), reports.Function());
  ASSERT_NE(notifier, nullptr);
  TNotificationRequest request;
  request.text = "nobody listens";
  const uint32_t id = notifier->Show(request, "Velvora");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(reports.Wait(1), (std::vector<std::pair<uint32_t, TReports::TEnd>>{{id, TReports::TEnd::Unanswered}}));
}

// A server that hangs (stopped, or slow): Show returns at once, the notification is reported
// Unanswered (its sender shows its own bubble), and when the server takes it after all it is
// told to close it at once and nothing more is reported: it never shows beside the bubble.
TEST(DesktopNotifier, AServerThatDoesNotAnswerIsNeitherWaitedForNorShownTwice) {
  TPrivateBus bus;
  REQUIRE_BUS(bus);
  TFakeServer server(bus.Address(), false);
  ASSERT_TRUE(server.Running());
  TReports reports;
  auto notifier = TDesktopNotifier::Connect(bus.Address(), reports.Function());
  ASSERT_NE(notifier, nullptr);
  server.Hold();
  TNotificationRequest request;
  request.text = "late";
  const auto before = std::chrono::steady_clock::now();
  const uint32_t id = notifier->Show(request, "Velvora");
  const auto took = std::chrono::steady_clock::now() - before;
  ASSERT_NE(id, 0u);
  EXPECT_LT(took, std::chrono::milliseconds(100)) << "Show waited for the server";
  EXPECT_EQ(reports.Wait(1), (std::vector<std::pair<uint32_t, TReports::TEnd>>{{id, TReports::TEnd::Unanswered}}));
  auto calls = server.Calls(2);
  ASSERT_EQ(calls.size(), 2u);
  server.Release();
  calls = server.Calls(3);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[2].method, "CloseNotification");
  EXPECT_EQ(calls[2].id, calls[1].id);
  server.Closed(calls[1].id, 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(reports.Wait(2, 0).size(), 1u) << "a notification given up was reported again";
}

// What the server is sent: texts as plain text (escaped for a server that reads markup, as they
// stand for one that does not, invalid UTF-8 repaired), the icon by its standard name, the
// time, a default action; only reports of our own notifications come back, once each, and one
// we closed ourselves is not reported.
TEST(DesktopNotifier, SendsPlainTextAndReportsOnlyItsOwn) {
  TPrivateBus bus;
  REQUIRE_BUS(bus);
  struct TCase {
    bool markup;
    std::string body;
    std::string sent;
  };
  const TCase cases[] = {
      {true, "<b>1 of 3</b> & \"done\"", "&lt;b&gt;1 of 3&lt;/b&gt; &amp; &quot;done&quot;"},
      {false, "<b>1 of 3</b> & done", "<b>1 of 3</b> & done"},
      {false, std::string("bad \xff\xfe tag\0end", 14), "bad \xef\xbf\xbd\xef\xbf\xbd tagend"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.body);
    TFakeServer server(bus.Address(), c.markup);
    ASSERT_TRUE(server.Running());
    TReports reports;
    auto notifier = TDesktopNotifier::Connect(bus.Address(), reports.Function());
    ASSERT_NE(notifier, nullptr);
    TNotificationRequest request;
    request.title = "Converting";
    request.text = c.body;
    request.icon = TNotificationRequest::TIcon::Warning;
    request.timeoutMs = 10000;
    const uint32_t id = notifier->Show(request, "WaveMill");
    ASSERT_NE(id, 0u);
    auto calls = server.Calls(2);  // capabilities, then the notification
    const uint32_t shown = calls.size() == 2 ? calls[1].id : 0;  // the server's number for it
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].method, "Notify");
    EXPECT_EQ(calls[1].app, "WaveMill");
    EXPECT_EQ(calls[1].summary, "Converting");
    EXPECT_EQ(calls[1].body, c.sent);
    EXPECT_EQ(calls[1].icon, "dialog-warning");
    EXPECT_EQ(calls[1].timeout, 10000);
    ASSERT_FALSE(calls[1].actions.empty());
    EXPECT_EQ(calls[1].actions[0], "default");

    server.Closed(shown + 50, 1);   // someone else's
    server.ActionInvoked(shown);    // the user clicked ours
    server.Closed(shown, 2);        // and the server took it away: already reported
    const uint32_t second = notifier->Show(request, "WaveMill");
    calls = server.Calls(3);
    ASSERT_EQ(calls.size(), 3u);
    server.Closed(calls[2].id, 1);  // expired
    const auto got = reports.Wait(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::make_pair(id, TReports::TEnd::Clicked));
    EXPECT_EQ(got[1], std::make_pair(second, TReports::TEnd::Closed));

    // Closed at once, maybe before the server answered: it is closed there all the same.
    const uint32_t third = notifier->Show(request, "WaveMill");
    notifier->Close(third);
    calls = server.Calls(5);
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[4].method, "CloseNotification");
    EXPECT_EQ(calls[4].id, calls[3].id);
    server.Closed(calls[3].id, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(reports.Wait(3, 0).size(), 2u);
  }
}

// The session bus ends and a new one starts at the same address with a notification server:
// the backend connects again, and the next notification goes to that server.
TEST(DesktopNotifier, X11BackendPicksUpABusThatComesBack) {
  VELVORA_REQUIRE_X();
  const std::string socketPath = velvora::test::TestOutputDir("notify-bus").string() + "/session-" +
                                 std::to_string(getpid());
  auto backend = TX11Backend::Open(test::XServer().display);
  ASSERT_NE(backend, nullptr);
  backend->SetNotificationBus("unix:path=" + socketPath);
  TNotificationRequest request;
  request.title = "Now playing";
  auto notifyCount = [](const std::vector<TFakeServer::TCall>& calls) {
    return std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.method == "Notify"; });
  };
  // Waits for the backend's report on id of the given kind.
  auto reported = [&](uint32_t id, TNativeEventKind kind) {
    TNativeEvent e;
    for (int k = 0; k < 40; ++k) {
      if (backend->Wait(e, 5000, TWaitKind::Idle) == TWaitResult::Event && e.kind == kind && e.notification == id)
        return true;
    }
    return false;
  };
  {
    TPrivateBus bus(socketPath);
    REQUIRE_BUS(bus);
    TFakeServer server(bus.Address(), false);
    ASSERT_TRUE(server.Running());
    request.text = "first";
    ASSERT_NE(backend->ShowNotification(request), 0u);
    EXPECT_EQ(notifyCount(server.Calls(2)), 1);
  }
  // No bus now: the notification is not taken (or refused at once).
  for (const char* text : {"while the bus is down", "still down"}) {
    request.text = text;
    if (const uint32_t id = backend->ShowNotification(request)) {
      EXPECT_TRUE(reported(id, TNativeEventKind::NotificationUnanswered));
    }
  }

  TPrivateBus bus(socketPath);
  REQUIRE_BUS(bus);
  TFakeServer server(bus.Address(), false);
  ASSERT_TRUE(server.Running());
  request.text = "back";
  const uint32_t id = backend->ShowNotification(request);
  ASSERT_NE(id, 0u);
  const auto calls = server.Calls(2);
  ASSERT_EQ(notifyCount(calls), 1) << "the notification did not reach the new server";
  EXPECT_EQ(calls.back().body, "back");
  server.ActionInvoked(calls.back().id);
  EXPECT_TRUE(reported(id, TNativeEventKind::NotificationClicked));
  unlink(socketPath.c_str());
}

// The x11 backend hands a click on its notification to the core as an event.
TEST(DesktopNotifier, X11BackendReportsAClickAsAnEvent) {
  VELVORA_REQUIRE_X();
  TPrivateBus bus;
  REQUIRE_BUS(bus);
  TFakeServer server(bus.Address(), true);
  ASSERT_TRUE(server.Running());
  auto backend = TX11Backend::Open(test::XServer().display);
  ASSERT_NE(backend, nullptr);
  backend->SetNotificationBus(bus.Address());
  TNotificationRequest request;
  request.title = "Done";
  request.text = "3 files";
  const uint32_t id = backend->ShowNotification(request);
  ASSERT_NE(id, 0u);
  const auto calls = server.Calls(2);
  ASSERT_EQ(calls.size(), 2u);
  server.ActionInvoked(calls[1].id);
  TNativeEvent e;
  TWaitResult r = TWaitResult::Timeout;
  for (int k = 0; k < 20; ++k) {
    r = backend->Wait(e, 5000, TWaitKind::Idle);
    if (r == TWaitResult::Event && e.kind == TNativeEventKind::NotificationClicked) break;
  }
  ASSERT_EQ(r, TWaitResult::Event);
  EXPECT_EQ(e.kind, TNativeEventKind::NotificationClicked);
  EXPECT_EQ(e.notification, id);
}

}  // namespace
}  // namespace velvora::platform
