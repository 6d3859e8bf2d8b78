// Accelerator tables, registered messages, the clipboard, tray icons and the desktop's opener.
//
// A tray icon is a top-level window of the core (layered, no activation) that the backend hands
// to the tray; clicks on it take the ordinary input path and come out as the owner's callback
// message, so double clicks and capture behave as on any window.

#include <algorithm>
#include <utility>
#include <cctype>

#include "platform/base/SysColors.h"
#include "platform/graphics/PixelOps.h"
#include "platform/win/WinInternal.h"

namespace velvora::platform {
using namespace wincore;

namespace {

// Serves Win32-style shell calls from the core: accelerator tables under counter handles,
// case-insensitive registered message IDs, clipboard and primary-selection text, tray icons and
// the desktop opener. Each tray icon is a TTrayIcon record in Core().trayIcons, identified by
// owner and id and paired with its own layered popup window of class kTrayClass. The record keeps
// the callback message, bitmap, tip and any balloon notification. AddIcon and Shell_NotifyIcon
// change records, RenderIcon paints a record's bitmap into its window, and DropTrayIconsOf removes
// the records tied to a window.
constexpr UINT kFirstRegisteredMessage = 0xC000;
constexpr char kTrayClass[] = "VelvoraTrayIcon";
constexpr int kDefaultIconSide = 22;
constexpr int kMaxIconSide = 256;

// The handle is the counter value itself, cast back for lookups.
uint64_t AccelKey(HACCEL table) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(table)); }

TTrayIcon* FindIcon(HWND owner, UINT id) {
  for (TTrayIcon& t : Core().trayIcons)
    if (t.owner == owner && t.id == id) return &t;
  return nullptr;
}

TTrayIcon* IconOfWindow(HWND window) {
  for (TTrayIcon& t : Core().trayIcons)
    if (t.window == window) return &t;
  return nullptr;
}

// Client mouse move and left, right and middle button messages; each is forwarded as the
// callback's lParam.
bool IsTrayMouseMessage(UINT msg) {
  return msg == WM_MOUSEMOVE || (msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONDBLCLK);
}

// The icon scaled (nearest neighbour) to the window. Without per-pixel alpha on screen the
// tray would show undefined colour under transparent pixels: blend onto the button face.
void RenderIcon(HWND window) {
  TTrayIcon* icon = IconOfWindow(window);
  TWnd* w = Find(window);
  if (!icon || !w) return;
  const int W = std::max(1, w->Width()), H = std::max(1, w->Height());
  TBitmap picture(W, H, TPixelFormat::pf32bit);
  picture.Fill(0);
  const TBitmap& src = icon->icon;
  // Without layered windows, pixels are blended onto the button face and made fully opaque.
  const bool opaque = !Backend().LayeredWindowsAvailable();
  const uint32_t face = ColorToPixel(ColorToRGB(GetSysColor(COLOR_BTNFACE))) | 0xFF000000u;
  for (int y = 0; y < H; ++y) {
    uint32_t* row = picture.ScanLine(y);
    // Nearest neighbour by y*srcH/H in 64 bits: in a 22-row window a 16-row icon maps row 21 to
    // 21*16/22 = 15. -1 marks an empty icon, which leaves every pixel 0.
    const int sy = src.Height() > 0 ? static_cast<int>(static_cast<int64_t>(y) * src.Height() / H) : -1;
    for (int x = 0; x < W; ++x) {
      uint32_t p = 0;
      if (sy >= 0 && src.Width() > 0) {
        const int sx = static_cast<int>(static_cast<int64_t>(x) * src.Width() / W);
        p = src.Pixel(sx, sy);
      }
      // The pixel's top byte serves as its alpha, so fully transparent pixels take the face
      // colour.
      row[x] = opaque ? pixelops::BlendOpaque(p, p >> 24, face) : p;
    }
  }
  BLENDFUNCTION blend;
  blend.AlphaFormat = AC_SRC_ALPHA;
  UpdateLayeredWindow(window, nullptr, nullptr, &picture, nullptr, blend, ULW_ALPHA);
}

// Never activates on click and repaints after each resize. Mouse messages are posted, not sent, to
// the owner as its callback message, with the icon id in wParam and the raw message in lParam, and
// only while a callback is set and the owner exists.
LRESULT TrayIconProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_SIZE:
      RenderIcon(hwnd);
      return 0;
    default: break;
  }
  if (IsTrayMouseMessage(msg)) {
    if (TTrayIcon* icon = IconOfWindow(hwnd); icon && icon->callback && Find(icon->owner))
      PostMessage(icon->owner, icon->callback, icon->id, static_cast<LPARAM>(msg));
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Registered once; CS_DBLCLKS lets double-click messages arrive so they too reach the owner.
void EnsureTrayClass() {
  WNDCLASS wc;
  if (GetClassInfo(kTrayClass, wc)) return;
  wc = WNDCLASS{};
  wc.lpszClassName = kTrayClass;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = TrayIconProc;
  RegisterClass(wc);
}

// Only flagged fields change. A null or empty icon clears the bitmap; any other is copied and
// converted to 32 bits per pixel, the format RenderIcon reads alpha from.
void ApplyIconData(TTrayIcon& icon, const NOTIFYICONDATA& data) {
  if (data.uFlags & NIF_MESSAGE) icon.callback = data.uCallbackMessage;
  if (data.uFlags & NIF_ICON) {
    if (data.hIcon && data.hIcon->Width() > 0 && data.hIcon->Height() > 0) {
      icon.icon = *data.hIcon;
      icon.icon.SetPixelFormat(TPixelFormat::pf32bit);
    } else {
      icon.icon = TBitmap();
    }
  }
  if (data.uFlags & NIF_TIP) icon.tip = data.szTip;
}

// The icon's balloon, as a desktop notification: the one showing goes first. False when a
// text was given but no notification server took it.
bool ApplyBalloon(TTrayIcon& icon, const NOTIFYICONDATA& data) {
  // The field is zeroed before the close, so nothing matches the old notification id afterwards.
  if (icon.notification) Backend().CloseNotification(std::exchange(icon.notification, 0u));
  // An empty text only removes the balloon and counts as success.
  if (data.szInfo.empty()) return true;
  TNotificationRequest request;
  request.title = data.szInfoTitle;
  request.text = data.szInfo;
  using TIcon = TNotificationRequest::TIcon;
  request.icon = data.dwInfoFlags == NIIF_INFO      ? TIcon::Information
                 : data.dwInfoFlags == NIIF_WARNING ? TIcon::Warning
                 : data.dwInfoFlags == NIIF_ERROR   ? TIcon::Error
                                                    : TIcon::None;
  // The cap at 2^30 keeps the int cast from turning a large UINT negative.
  request.timeoutMs = static_cast<int>(std::min<UINT>(data.uTimeout, 1u << 30));
  icon.notification = Backend().ShowNotification(request);
  if (!icon.notification) return false;
  // NIN_BALLOONSHOW goes out only once a server has taken the notification.
  if (icon.callback) PostMessage(icon.owner, icon.callback, icon.id, NIN_BALLOONSHOW);
  return true;
}

// Fails off the UI thread or for an unknown owner. A known owner and id is updated in place,
// without balloon handling. A new icon needs a tray; its window takes the icon's size, capped at
// 256 per side, or 22 when there is no bitmap. The record is stored before RenderIcon, which finds
// it by window, and the window is looked up again before it is docked.
bool AddIcon(const NOTIFYICONDATA& data) {
  if (!Find(data.hWnd) || !OnUiThread()) return false;
  if (TTrayIcon* known = FindIcon(data.hWnd, data.uID)) {
    const HWND window = known->window;
    ApplyIconData(*known, data);
    if (data.uFlags & NIF_TIP) SetWindowText(window, known->tip);
    RenderIcon(window);
    return true;
  }
  if (!Backend().TrayAvailable()) return false;
  TTrayIcon icon;
  icon.owner = data.hWnd;
  icon.id = data.uID;
  ApplyIconData(icon, data);
  const int w = icon.icon.Width() > 0 ? std::min(icon.icon.Width(), kMaxIconSide) : kDefaultIconSide;
  const int h = icon.icon.Height() > 0 ? std::min(icon.icon.Height(), kMaxIconSide) : kDefaultIconSide;
  EnsureTrayClass();
  const HWND window =
      CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST | WS_EX_LAYERED,
                     kTrayClass, icon.tip, WS_POPUP, 0, 0, w, h, nullptr);
  TWnd* tw = Find(window);
  if (!tw) return false;
  tw->trayIcon = true;
  icon.window = window;
  Core().trayIcons.push_back(std::move(icon));
  RenderIcon(window);
  if (!(tw = Find(window))) return false;
  Backend().SetTrayIcon(tw->native, true);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  return true;
}

}  // namespace

namespace wincore {

void DropTrayIconsOf(HWND hwnd) {
  auto& icons = Core().trayIcons;
  std::vector<HWND> windows;
  for (auto it = icons.begin(); it != icons.end();) {
    if (it->owner == hwnd || it->window == hwnd) {
      // Notifications are closed only while a backend still exists.
      if (it->notification && Core().backend) Backend().CloseNotification(it->notification);
      if (it->window != hwnd) windows.push_back(it->window);
      it = icons.erase(it);
    } else {
      ++it;
    }
  }
  // Icon windows other than hwnd itself are destroyed only after the list has been walked.
  for (HWND w : windows) DestroyWindow(w);
}

// Clears records without destroying windows or closing notifications.
void ForgetTrayIcons() { Core().trayIcons.clear(); }

// Id 0 never matches; the first icon holding the id is cleared and its owner gets `how` as lParam.
void NotificationEnded(uint32_t notification, UINT how) {
  for (TTrayIcon& icon : Core().trayIcons) {
    if (!notification || icon.notification != notification) continue;
    icon.notification = 0;
    if (icon.callback && Find(icon.owner))
      PostMessage(icon.owner, icon.callback, icon.id, how);
    return;
  }
}

// Unknown or already answered ids are ignored. The request is erased before the send, and the text
// goes by pointer to a string that lives only through that call.
void ClipboardTextArrived(uint32_t request, const std::string& text) {
  auto& requests = Core().textRequests;
  auto it = requests.find(request);
  if (it == requests.end()) return;
  const TCore::TTextRequest r = it->second;
  requests.erase(it);
  if (Find(r.hwnd)) SendMessage(r.hwnd, r.msg, r.tag, reinterpret_cast<LPARAM>(&text));
}

namespace {
void PostToTopLevels(UINT msg) {
  // Walks a copy of the top-level list, skipping tray icon windows and windows being destroyed.
  for (HWND h : std::vector<HWND>(Core().topLevels)) {
    TWnd* w = Find(h);
    if (w && !w->trayIcon && !w->destroying) PostMessage(h, msg, 0, 0);
  }
}
}  // namespace

void BroadcastTrayChange(bool appeared) {
  // Names are looked up like any registered message, so an app's
  // RegisterWindowMessage("TaskbarCreated") yields the same ID.
  PostToTopLevels(RegisterWindowMessage(appeared ? "TaskbarCreated" : "TrayGone"));
}

void BroadcastCompositionChange() { PostToTopLevels(WM_DWMCOMPOSITIONCHANGED); }

}  // namespace wincore

// --- Accelerators

HACCEL CreateAcceleratorTable(const std::vector<ACCEL>& entries) {
  TCore& c = Core();
  const uint64_t key = c.nextAccel++;  // never reused: a destroyed table stays unknown
  // The entries are copied; the handle is the map key.
  c.accelTables[key] = entries;
  return reinterpret_cast<HACCEL>(static_cast<uintptr_t>(key));
}

// True only when the table existed.
bool DestroyAcceleratorTable(HACCEL table) { return Core().accelTables.erase(AccelKey(table)) > 0; }

std::vector<ACCEL> CopyAcceleratorTable(HACCEL table) {
  auto& tables = Core().accelTables;
  auto it = tables.find(AccelKey(table));
  return it == tables.end() ? std::vector<ACCEL>{} : it->second;
}

// Only key-down and character messages are checked. Virtual-key entries need the exact Shift, Ctrl
// and Alt set held: an FCONTROL entry for 'S' matches Ctrl+S but not Ctrl+Shift+S. The first match
// sends WM_COMMAND with high word 1 and consumes the message; a disabled window makes the first
// match return false without trying later entries.
bool TranslateAccelerator(HWND hwnd, HACCEL table, const MSG& msg) {
  const bool keyMsg = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  const bool charMsg = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
  if (!keyMsg && !charMsg) return false;
  auto& tables = Core().accelTables;
  auto it = tables.find(AccelKey(table));
  if (it == tables.end() || !Find(hwnd)) return false;
  uint8_t mods = 0;
  if (GetKeyState(VK_SHIFT) & 0x8000) mods |= FSHIFT;
  if (GetKeyState(VK_CONTROL) & 0x8000) mods |= FCONTROL;
  if (GetKeyState(VK_MENU) & 0x8000) mods |= FALT;
  const uint8_t modMask = FSHIFT | FCONTROL | FALT;
  for (const ACCEL& a : it->second) {
    if (a.fVirt & FVIRTKEY) {
      // Only the low 16 bits of wParam are compared.
      if (!keyMsg || a.key != (msg.wParam & 0xFFFF) || (a.fVirt & modMask) != mods) continue;
    } else {
      // A character already carries Shift and Ctrl; only Alt is asked.
      if (!charMsg || a.key != msg.wParam || ((a.fVirt & FALT) != 0) != ((mods & FALT) != 0))
        continue;
    }
    if (!IsWindowEnabled(hwnd)) return false;
    SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return true;
  }
  return false;
}

// --- Registered messages

UINT RegisterWindowMessage(const std::string& name) {
  // Empty names and names beyond the last free ID get 0.
  if (name.empty()) return 0;
  // ASCII letters are lowered, so "Foo" and "FOO" share one ID. IDs go up from 0xC000 in order of
  // first registration (first name 0xC000, second 0xC001), leaving room for 16384 names.
  std::string key = name;
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  auto& map = Core().registeredMessages;
  if (auto it = map.find(key); it != map.end()) return it->second;
  const size_t next = kFirstRegisteredMessage + map.size();
  if (next > 0xFFFF) return 0;
  map.emplace(key, static_cast<UINT>(next));
  return static_cast<UINT>(next);
}

// --- Clipboard

bool SetClipboardText(const std::string& text) { return WindowBackend().SetClipboardText(text); }

// Missing text yields an empty string.
std::string GetClipboardText() { return WindowBackend().GetClipboardText().value_or(std::string()); }

bool SetPrimarySelectionText(const std::string& text) { return WindowBackend().SetPrimaryText(text); }

std::string GetPrimarySelectionText() { return WindowBackend().GetPrimaryText().value_or(std::string()); }

// A zero message or unknown window is ignored. The counter skips 0. The request is recorded before
// the backend is asked, so an asynchronous answer through ClipboardTextArrived finds it.
void RequestClipboardText(HWND hwnd, UINT msg, WPARAM tag, bool primary) {
  TCore& c = Core();
  if (!msg || !Find(hwnd)) return;
  if (c.nextTextRequest == 0) c.nextTextRequest = 1;
  const uint32_t request = c.nextTextRequest++;
  c.textRequests[request] = {hwnd, msg, tag};
  if (WindowBackend().RequestSelectionText(primary, request)) return;
  // This backend reads at once: the answer comes now.
  c.textRequests.erase(request);
  const std::string text = primary ? GetPrimarySelectionText() : GetClipboardText();
  // Here the answer is sent before RequestClipboardText returns.
  if (Find(hwnd)) SendMessage(hwnd, msg, tag, reinterpret_cast<LPARAM>(&text));
}

// --- Tray icons

bool Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA& data) {
  switch (message) {
    case NIM_ADD: return AddIcon(data);
    case NIM_MODIFY: {
      TTrayIcon* icon = FindIcon(data.hWnd, data.uID);
      if (!icon || !data.hWnd) return false;
      const HWND window = icon->window;
      ApplyIconData(*icon, data);
      // Only done when NIF_INFO is set; the other changes apply even when the balloon is refused,
      // and only that refusal makes NIM_MODIFY return false.
      const bool balloon = !(data.uFlags & NIF_INFO) || ApplyBalloon(*icon, data);
      if (data.uFlags & NIF_TIP) SetWindowText(window, icon->tip);
      if (data.uFlags & NIF_ICON) RenderIcon(window);
      return balloon;
    }
    case NIM_DELETE: {
      TTrayIcon* icon = FindIcon(data.hWnd, data.uID);
      if (!icon || !data.hWnd) return false;
      DestroyWindow(icon->window);  // drops the record too
      return true;
    }
    default: return false;
  }
}

bool TrayAvailable() { return WindowBackend().TrayAvailable(); }

bool TaskbarAvailable() { return WindowBackend().TaskbarAvailable(); }

// Polls every 10 ms until the icon is docked, the icon or its window is gone, or waitMs has
// passed; waitMs 0 checks once. The icon is looked up again each round because Delay runs the
// message loop.
bool TrayIconShown(HWND owner, UINT id, uint32_t waitMs) {
  const uint64_t end = GetTickCount64() + waitMs;
  for (;;) {
    const TTrayIcon* icon = owner ? FindIcon(owner, id) : nullptr;
    const TWnd* w = icon ? Find(icon->window) : nullptr;
    if (!w) return false;
    if (Backend().TrayIconDocked(w->native)) return true;
    if (GetTickCount64() >= end) return false;
    Delay(10);  // the tray answers through the message loop
  }
}

HWND GetTrayIconWindow(HWND owner, UINT id) {
  const TTrayIcon* icon = owner ? FindIcon(owner, id) : nullptr;
  return icon ? icon->window : nullptr;
}

// --- Opening links and files

std::optional<std::vector<std::string>> OpenerCommand(const std::string& target) {
  // Outside text must not become an option of the opener, nor carry line ends or escapes.
  if (target.empty() || target[0] == '-') return std::nullopt;
  // Bytes below 0x20 and 0x7F are the ASCII controls.
  for (size_t i = 0; i < target.size(); ++i) {
    const auto b = static_cast<unsigned char>(target[i]);
    if (b < 0x20 || b == 0x7F) return std::nullopt;
    // U+0080..U+009F, the C1 controls.
    if (b == 0xC2 && i + 1 < target.size() && static_cast<unsigned char>(target[i + 1]) <= 0x9F)
      return std::nullopt;
  }
  // The target is a separate element after the opener's name.
  return std::vector<std::string>{"xdg-open", target};
}

// Refused when the target is rejected, NotStarted when the backend cannot start the opener.
TOpenResult ShellOpen(const std::string& target) {
  const auto command = OpenerCommand(target);
  if (!command) return TOpenResult::Refused;
  return WindowBackend().StartOpener(*command) ? TOpenResult::Opened : TOpenResult::NotStarted;
}

}  // namespace velvora::platform
