#include "platform/backends/x11/DesktopNotifier.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/TextCodec.h"

namespace velvora::platform {

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
// Closings of notifications not known (yet) to be ours, newest last: a notification closed at
// once may be reported before Show has its id.
constexpr size_t kRecentClosings = 64;

// Text the bus takes: valid UTF-8 without NUL (strings on the bus end at one).
std::string BusText(const std::string& text) {
  std::string out = ValidUtf8(text);
  std::erase(out, '\0');
  return out;
}

std::string SessionBusAddress() {
  if (const char* env = std::getenv("DBUS_SESSION_BUS_ADDRESS"); env && *env) return env;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return {};
  const std::string socket = std::string(runtime) + "/bus";
  struct stat st {};
  if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string address = std::string("unix:path=") + escaped;
  g_free(escaped);
  return address;
}

const char* IconName(TNotificationRequest::TIcon icon) {
  switch (icon) {
    case TNotificationRequest::TIcon::Information: return "dialog-information";
    case TNotificationRequest::TIcon::Warning: return "dialog-warning";
    case TNotificationRequest::TIcon::Error: return "dialog-error";
    case TNotificationRequest::TIcon::None: break;
  }
  return "";
}

}  // namespace

struct TDesktopNotifier::TImpl {
  std::string address;
  // Made by the notifier's thread before it runs anything else; null until then, and for good
  // when the bus could not be reached (failed).
  std::atomic<GDBusConnection*> bus = nullptr;
  std::atomic<bool> failed = false;
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  GCancellable* cancellable = nullptr;  // cancelled when the notifier goes
  std::thread thread;
  guint subscriptions[2] = {0, 0};
  TReport report;
  int markup = -1;  // the server reads markup in bodies: -1 not asked yet (the thread's own)

  std::mutex lock;  // guards what the UI thread and the notifier's thread share
  uint32_t lastId = 0;                          // our numbers
  std::set<uint32_t> waiting;                   // sent, the server's answer not here yet
  std::set<uint32_t> closedWaiting;             // closed by Close while waiting
  std::map<uint32_t, uint32_t> serverIds;       // ours -> the server's, while it shows
  std::map<uint32_t, uint32_t> ourIds;          // the server's -> ours
  std::deque<uint32_t> recentClosings;          // the server's ids, closed before we knew them

  // One notification on its way to the server, owned by the notifier's thread.
  struct TSend {
    TImpl* d = nullptr;
    uint32_t id = 0;
    std::string app, title, body;
    const char* icon = "";
    int timeoutMs = -1;
    GSource* timer = nullptr;  // kAnswerMs without an answer: Unanswered
    bool unanswered = false;
  };

  void Report(uint32_t id, TEnd end) {
    if (report) report(id, end);
  }

  // One of ours ended (clicked, or closed by the server or the user): reported once.
  void Ended(uint32_t serverId, bool clicked) {
    uint32_t id = 0;
    {
      std::lock_guard<std::mutex> guard(lock);
      const auto it = ourIds.find(serverId);
      if (it == ourIds.end()) {
        if (!clicked) {
          recentClosings.push_back(serverId);
          if (recentClosings.size() > kRecentClosings) recentClosings.pop_front();
        }
        return;
      }
      id = it->second;
      ourIds.erase(it);
      serverIds.erase(id);
    }
    Report(id, clicked ? TEnd::Clicked : TEnd::Closed);
  }

  static void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* signal, GVariant* parameters, gpointer self) {
    auto* d = static_cast<TImpl*>(self);
    guint32 id = 0;
    if (g_strcmp0(signal, "ActionInvoked") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      const gchar* action = nullptr;
      g_variant_get(parameters, "(u&s)", &id, &action);
      d->Ended(id, true);
    } else if (g_strcmp0(signal, "NotificationClosed") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
      guint32 reason = 0;
      g_variant_get(parameters, "(uu)", &id, &reason);
      d->Ended(id, false);
    }
  }

  void CloseOnServer(uint32_t serverId) {
    // No reply wanted: the server's NotificationClosed for it is not ours any more.
    g_dbus_connection_call(bus, kService, kPath, kService, "CloseNotification", g_variant_new("(u)", guint32(serverId)),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  }

  // --- On the notifier's thread. The connection is made while the thread's loop runs, so a bus
  // slow to answer (or never) holds nothing: notifications wait for it, each on its own timer.
  std::vector<TSend*> connecting;  // started before the connection was made

  void Run() {
    g_main_context_push_thread_default(context);
    // A connection of our own: the shared one would end the process when the bus goes away.
    g_dbus_connection_new_for_address(address.c_str(),
                                      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                      nullptr, cancellable, &TImpl::OnConnected, this);
    g_main_loop_run(loop);
    g_main_context_pop_thread_default(context);
  }

  static void OnConnected(GObject*, GAsyncResult* result, gpointer self) {
    auto* d = static_cast<TImpl*>(self);
    GError* error = nullptr;
    GDBusConnection* made = g_dbus_connection_new_for_address_finish(result, &error);
    g_clear_error(&error);
    if (made && g_cancellable_is_cancelled(d->cancellable)) {
      g_object_unref(made);
      made = nullptr;
    }
    if (made) {
      // Signals are delivered in the context that was the thread's default when subscribing.
      const char* signals[2] = {"ActionInvoked", "NotificationClosed"};  // from the server only
      for (int k = 0; k < 2; ++k)
        d->subscriptions[k] = g_dbus_connection_signal_subscribe(made, kService, kService, signals[k], kPath, nullptr,
                                                                 G_DBUS_SIGNAL_FLAGS_NONE, &TImpl::OnSignal, d, nullptr);
      d->bus = made;
    } else {
      d->failed = true;
    }
    std::vector<TSend*> waiting;
    waiting.swap(d->connecting);
    for (TSend* send : waiting) d->Go(send);
  }

  // Capabilities (asked once), then the notification; once the connection is made.
  static gboolean Start(gpointer data) {
    auto* send = static_cast<TSend*>(data);
    TImpl& d = *send->d;
    send->timer = g_timeout_source_new(kAnswerMs);
    g_source_set_callback(send->timer, &TImpl::OnNoAnswer, send, nullptr);
    g_source_attach(send->timer, d.context);
    if (!d.bus && !d.failed && !g_cancellable_is_cancelled(d.cancellable))
      d.connecting.push_back(send);
    else
      d.Go(send);
    return G_SOURCE_REMOVE;
  }

  void Go(TSend* send) {
    TImpl& d = *this;
    // No bus, or given up while the connection was being made: it never goes out.
    if (!d.bus || send->unanswered || g_cancellable_is_cancelled(cancellable)) {
      d.Answered(send, 0);
      return;
    }
    if (d.markup >= 0) {
      d.Send(send);
    } else {
      g_dbus_connection_call(d.bus, kService, kPath, kService, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                             G_DBUS_CALL_FLAGS_NONE, G_MAXINT, d.cancellable, &TImpl::OnCapabilities, send);
    }
  }

  static void OnCapabilities(GObject*, GAsyncResult* result, gpointer data) {
    auto* send = static_cast<TSend*>(data);
    TImpl& d = *send->d;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(d.bus, result, &error);
    g_clear_error(&error);
    if (!reply) {
      d.Answered(send, 0);
      return;
    }
    GVariantIter* caps = nullptr;
    g_variant_get(reply, "(as)", &caps);
    const gchar* cap = nullptr;
    d.markup = 0;
    while (g_variant_iter_loop(caps, "&s", &cap))
      if (g_strcmp0(cap, "body-markup") == 0) d.markup = 1;
    g_variant_iter_free(caps);
    g_variant_unref(reply);
    d.Send(send);
  }

  void Send(TSend* send) {
    std::string body = std::move(send->body);
    if (markup == 1) {
      gchar* escaped = g_markup_escape_text(body.c_str(), -1);
      body = escaped;
      g_free(escaped);
    }
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&actions, "s", "default");  // a click on the notification itself
    g_variant_builder_add(&actions, "s", "Open");
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(1));
    GVariant* args = g_variant_new("(susssasa{sv}i)", send->app.c_str(), guint32(0), send->icon, send->title.c_str(),
                                   body.c_str(), &actions, &hints, gint32(send->timeoutMs));
    // No time limit of its own: a server that answers late is still heard, so that what it
    // shows after Unanswered can be taken back.
    g_dbus_connection_call(bus, kService, kPath, kService, "Notify", args, G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, G_MAXINT, cancellable, &TImpl::OnNotified, send);
  }

  static void OnNotified(GObject*, GAsyncResult* result, gpointer data) {
    auto* send = static_cast<TSend*>(data);
    TImpl& d = *send->d;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(d.bus, result, &error);
    g_clear_error(&error);
    guint32 serverId = 0;
    if (reply) {
      g_variant_get(reply, "(u)", &serverId);
      g_variant_unref(reply);
    }
    d.Answered(send, serverId);
  }

  static gboolean OnNoAnswer(gpointer data) {
    auto* send = static_cast<TSend*>(data);
    TImpl& d = *send->d;
    send->unanswered = true;
    bool closed = false;
    {
      std::lock_guard<std::mutex> guard(d.lock);
      closed = d.closedWaiting.count(send->id) > 0;
    }
    if (!closed && !g_cancellable_is_cancelled(d.cancellable)) d.Report(send->id, TEnd::Unanswered);
    return G_SOURCE_REMOVE;
  }

  // The server answered (serverId) or the call failed (0): the notification shows, or is taken
  // back when it was given up meanwhile.
  void Answered(TSend* send, uint32_t serverId) {
    std::unique_ptr<TSend> owned(send);
    if (send->timer) {
      g_source_destroy(send->timer);
      g_source_unref(send->timer);
    }
    if (g_cancellable_is_cancelled(cancellable)) return;
    if (!serverId) markup = -1;  // the server may be gone: ask again next time
    bool closedEarly = false, closeOnServer = false;
    {
      std::lock_guard<std::mutex> guard(lock);
      waiting.erase(send->id);
      const bool closed = closedWaiting.erase(send->id) > 0;
      if (!serverId) {
        if (closed || send->unanswered) return;  // nothing to report (again)
      } else if (closed || send->unanswered) {
        closeOnServer = true;
      } else if (const auto early = std::find(recentClosings.begin(), recentClosings.end(), serverId);
                 early != recentClosings.end()) {
        recentClosings.erase(early);
        closedEarly = true;
      } else {
        serverIds[send->id] = serverId;
        ourIds[serverId] = send->id;
      }
    }
    if (closeOnServer) {
      CloseOnServer(serverId);
    } else if (!serverId) {
      Report(send->id, TEnd::Unanswered);
    } else if (closedEarly) {
      Report(send->id, TEnd::Closed);
    }
  }
};

TDesktopNotifier::TDesktopNotifier() : FImpl(std::make_unique<TImpl>()) {}

std::unique_ptr<TDesktopNotifier> TDesktopNotifier::Connect(const std::string& busAddress, TReport report) {
  std::string address = busAddress.empty() ? SessionBusAddress() : busAddress;
  if (address.empty()) return nullptr;
  std::unique_ptr<TDesktopNotifier> n(new TDesktopNotifier());
  TImpl& d = *n->FImpl;
  d.address = std::move(address);
  d.report = std::move(report);
  d.cancellable = g_cancellable_new();
  d.context = g_main_context_new();
  d.loop = g_main_loop_new(d.context, FALSE);
  d.thread = std::thread([&d] { d.Run(); });
  return n;
}

TDesktopNotifier::~TDesktopNotifier() {
  TImpl& d = *FImpl;
  if (!d.thread.joinable()) return;
  // A connection being made gives up; calls still out end as cancelled (their records go),
  // and report nothing.
  g_cancellable_cancel(d.cancellable);
  // Quitting before the loop runs is fine: the loop is told through its context.
  g_main_context_invoke(d.context, [](gpointer loop) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }, d.loop);
  d.thread.join();
  // What waited for a connection goes with the notifier, unreported.
  for (TImpl::TSend* send : d.connecting) d.Answered(send, 0);
  d.connecting.clear();
  if (GDBusConnection* bus = d.bus) {
    for (guint s : d.subscriptions)
      if (s) g_dbus_connection_signal_unsubscribe(bus, s);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  }
  // Sources the closing left behind (the subscriptions' clean-up) go with the context.
  while (g_main_context_iteration(d.context, FALSE)) {
  }
  g_object_unref(d.cancellable);
  g_main_loop_unref(d.loop);
  g_main_context_unref(d.context);
}

uint32_t TDesktopNotifier::Show(const TNotificationRequest& request, const std::string& appName) {
  TImpl& d = *FImpl;
  if (Lost()) return 0;
  auto send = std::make_unique<TImpl::TSend>();
  send->d = &d;
  send->app = BusText(appName);
  send->title = BusText(request.title);
  send->body = BusText(request.text);
  send->icon = IconName(request.icon);
  send->timeoutMs = std::max(request.timeoutMs, -1);
  {
    std::lock_guard<std::mutex> guard(d.lock);
    if (++d.lastId == 0) ++d.lastId;
    send->id = d.lastId;
    d.waiting.insert(send->id);
  }
  const uint32_t id = send->id;
  g_main_context_invoke(d.context, &TImpl::Start, send.release());
  return id;
}

void TDesktopNotifier::Close(uint32_t id) {
  TImpl& d = *FImpl;
  uint32_t serverId = 0;
  {
    std::lock_guard<std::mutex> guard(d.lock);
    if (d.waiting.count(id)) {
      d.closedWaiting.insert(id);  // taken back once the server answers
      return;
    }
    const auto it = d.serverIds.find(id);
    if (it == d.serverIds.end()) return;
    serverId = it->second;
    d.serverIds.erase(it);
    d.ourIds.erase(serverId);
  }
  d.CloseOnServer(serverId);
}

bool TDesktopNotifier::Lost() const {
  if (FImpl->failed) return true;
  GDBusConnection* bus = FImpl->bus;
  return bus && g_dbus_connection_is_closed(bus);
}

}  // namespace velvora::platform
