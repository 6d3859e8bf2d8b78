#include "platform/backends/x11/DesktopNotifier.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/base/TextCodec.h"

namespace velvora::platform {

namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr int kCallTimeoutMs = 2000;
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
  GDBusConnection* bus = nullptr;
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  std::thread thread;
  guint subscriptions[2] = {0, 0};
  TReport report;
  int markup = -1;  // the server reads markup in bodies: -1 not asked yet

  std::mutex lock;  // guards what the signal thread shares
  std::set<uint32_t> ours;
  std::deque<uint32_t> recentClosings;

  // One of ours ended (clicked, or closed by the server or the user): reported once.
  void Ended(uint32_t id, bool clicked) {
    {
      std::lock_guard<std::mutex> guard(lock);
      if (ours.erase(id) == 0) {
        if (!clicked) {
          recentClosings.push_back(id);
          if (recentClosings.size() > kRecentClosings) recentClosings.pop_front();
        }
        return;
      }
    }
    if (report) report(id, clicked);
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

  // Asks the server once whether bodies are markup; false when no server answers.
  bool AskCapabilities() {
    if (markup >= 0) return true;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, kService, kPath, kService, "GetCapabilities",
                                                  nullptr, G_VARIANT_TYPE("(as)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (!reply) {
      g_clear_error(&error);
      return false;
    }
    GVariantIter* caps = nullptr;
    g_variant_get(reply, "(as)", &caps);
    const gchar* cap = nullptr;
    markup = 0;
    while (g_variant_iter_loop(caps, "&s", &cap))
      if (g_strcmp0(cap, "body-markup") == 0) markup = 1;
    g_variant_iter_free(caps);
    g_variant_unref(reply);
    return true;
  }
};

TDesktopNotifier::TDesktopNotifier() : FImpl(std::make_unique<TImpl>()) {}

std::unique_ptr<TDesktopNotifier> TDesktopNotifier::Connect(const std::string& busAddress, TReport report) {
  const std::string address = busAddress.empty() ? SessionBusAddress() : busAddress;
  if (address.empty()) return nullptr;
  GError* error = nullptr;
  // A connection of our own: the shared one would end the process when the bus goes away.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return nullptr;
  }
  std::unique_ptr<TDesktopNotifier> n(new TDesktopNotifier());
  TImpl& d = *n->FImpl;
  d.bus = bus;
  d.report = std::move(report);
  d.context = g_main_context_new();
  d.loop = g_main_loop_new(d.context, FALSE);
  // Signals are delivered in the context that was the thread's default when subscribing: ours,
  // run by the notifier's thread.
  g_main_context_push_thread_default(d.context);
  const char* signals[2] = {"ActionInvoked", "NotificationClosed"};  // from the server only
  for (int k = 0; k < 2; ++k)
    d.subscriptions[k] = g_dbus_connection_signal_subscribe(bus, kService, kService, signals[k], kPath, nullptr,
                                                            G_DBUS_SIGNAL_FLAGS_NONE, &TImpl::OnSignal, &d, nullptr);
  g_main_context_pop_thread_default(d.context);
  d.thread = std::thread([&d] {
    g_main_context_push_thread_default(d.context);
    g_main_loop_run(d.loop);
    g_main_context_pop_thread_default(d.context);
  });
  return n;
}

TDesktopNotifier::~TDesktopNotifier() {
  TImpl& d = *FImpl;
  if (!d.bus) return;
  // Quitting before the loop runs is fine: the loop is told through its context.
  g_main_context_invoke(d.context, [](gpointer loop) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }, d.loop);
  if (d.thread.joinable()) d.thread.join();
  for (guint s : d.subscriptions)
    if (s) g_dbus_connection_signal_unsubscribe(d.bus, s);
  g_dbus_connection_close_sync(d.bus, nullptr, nullptr);
  g_object_unref(d.bus);
  // Sources the closing left behind (the subscriptions' clean-up) go with the context.
  while (g_main_context_iteration(d.context, FALSE)) {
  }
  g_main_loop_unref(d.loop);
  g_main_context_unref(d.context);
}

uint32_t TDesktopNotifier::Show(const TNotificationRequest& request, const std::string& appName) {
  TImpl& d = *FImpl;
  if (!d.AskCapabilities()) return 0;
  std::string body = BusText(request.text);
  if (d.markup == 1) {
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
  const int timeout = std::max(request.timeoutMs, -1);
  GVariant* args = g_variant_new("(susssasa{sv}i)", BusText(appName).c_str(), guint32(0), IconName(request.icon),
                                 BusText(request.title).c_str(), body.c_str(), &actions, &hints, gint32(timeout));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(d.bus, kService, kPath, kService, "Notify", args, G_VARIANT_TYPE("(u)"),
                                                G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  if (!reply) {
    g_clear_error(&error);
    d.markup = -1;  // the server may be gone: ask again next time
    return 0;
  }
  guint32 id = 0;
  g_variant_get(reply, "(u)", &id);
  g_variant_unref(reply);
  if (!id) return 0;
  bool closedAlready = false;
  {
    std::lock_guard<std::mutex> guard(d.lock);
    const auto early = std::find(d.recentClosings.begin(), d.recentClosings.end(), id);
    if (early != d.recentClosings.end()) {
      d.recentClosings.erase(early);
      closedAlready = true;
    } else {
      d.ours.insert(id);
    }
  }
  if (closedAlready && d.report) d.report(id, false);
  return id;
}

void TDesktopNotifier::Close(uint32_t id) {
  TImpl& d = *FImpl;
  {
    std::lock_guard<std::mutex> guard(d.lock);
    if (d.ours.erase(id) == 0) return;
  }
  // No reply wanted: the server's NotificationClosed for it is not ours any more.
  g_dbus_connection_call(d.bus, kService, kPath, kService, "CloseNotification", g_variant_new("(u)", guint32(id)),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
}

}  // namespace velvora::platform
