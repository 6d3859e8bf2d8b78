#include "platform/backends/x11/X11Keys.h"

#include <X11/keysym.h>

#include "platform/win/WinTypes.h"

namespace velvora::platform::x11 {

namespace {
// Codes WinTypes.h does not name (yet); values are the standard virtual-key numbers.
constexpr unsigned kClear = 0x0C, kPause = 0x13, kCapital = 0x14, kSelect = 0x29,
                   kSnapshot = 0x2C, kInsert = 0x2D, kHelp = 0x2F, kLWin = 0x5B, kRWin = 0x5C,
                   kApps = 0x5D, kNumpad0 = 0x60, kMultiply = 0x6A, kAdd = 0x6B,
                   kSeparator = 0x6C, kSubtract = 0x6D, kDecimal = 0x6E, kDivide = 0x6F,
                   kNumLock = 0x90, kScroll = 0x91, kOem1 = 0xBA, kOemPlus = 0xBB,
                   kOemComma = 0xBC, kOemMinus = 0xBD, kOemPeriod = 0xBE, kOem2 = 0xBF,
                   kOem3 = 0xC0, kOem4 = 0xDB, kOem5 = 0xDC, kOem6 = 0xDD, kOem7 = 0xDE,
                   kOem102 = 0xE2;

struct TKeyPair {
  unsigned long keysym;
  unsigned vk;
};

constexpr TKeyPair kKeys[] = {
    {XK_BackSpace, VK_BACK}, {XK_Tab, VK_TAB}, {XK_ISO_Left_Tab, VK_TAB},
    {XK_Clear, kClear}, {XK_Return, VK_RETURN}, {XK_KP_Enter, VK_RETURN},
    {XK_Pause, kPause}, {XK_Scroll_Lock, kScroll}, {XK_Escape, VK_ESCAPE},
    {XK_Delete, VK_DELETE}, {XK_Home, VK_HOME}, {XK_Left, VK_LEFT}, {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT}, {XK_Down, VK_DOWN}, {XK_Page_Up, VK_PRIOR}, {XK_Page_Down, VK_NEXT},
    {XK_End, VK_END}, {XK_Begin, kClear}, {XK_Select, kSelect}, {XK_Print, kSnapshot},
    {XK_Insert, kInsert}, {XK_Menu, kApps}, {XK_Help, kHelp}, {XK_Num_Lock, kNumLock},
    {XK_KP_Space, VK_SPACE}, {XK_KP_Tab, VK_TAB}, {XK_KP_Home, VK_HOME},
    {XK_KP_Left, VK_LEFT}, {XK_KP_Up, VK_UP}, {XK_KP_Right, VK_RIGHT}, {XK_KP_Down, VK_DOWN},
    {XK_KP_Page_Up, VK_PRIOR}, {XK_KP_Page_Down, VK_NEXT}, {XK_KP_End, VK_END},
    {XK_KP_Begin, kClear}, {XK_KP_Insert, kInsert}, {XK_KP_Delete, VK_DELETE},
    {XK_KP_Multiply, kMultiply}, {XK_KP_Add, kAdd}, {XK_KP_Separator, kSeparator},
    {XK_KP_Subtract, kSubtract}, {XK_KP_Decimal, kDecimal}, {XK_KP_Divide, kDivide},
    {XK_Shift_L, VK_SHIFT}, {XK_Shift_R, VK_SHIFT}, {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU}, {XK_Alt_R, VK_MENU},
    {XK_ISO_Level3_Shift, VK_MENU}, {XK_Meta_L, VK_MENU}, {XK_Meta_R, VK_MENU},
    {XK_Super_L, kLWin}, {XK_Super_R, kRWin}, {XK_Caps_Lock, kCapital},
    {XK_space, VK_SPACE}, {XK_semicolon, kOem1}, {XK_equal, kOemPlus}, {XK_plus, kOemPlus},
    {XK_comma, kOemComma}, {XK_minus, kOemMinus}, {XK_period, kOemPeriod},
    {XK_slash, kOem2}, {XK_grave, kOem3}, {XK_bracketleft, kOem4}, {XK_backslash, kOem5},
    {XK_bracketright, kOem6}, {XK_apostrophe, kOem7}, {XK_less, kOem102},
    {XK_Sys_Req, kSnapshot}, {XK_Linefeed, VK_RETURN},
};
}  // namespace

unsigned VirtualKeyFromKeysym(unsigned long keysym) {
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<unsigned>('A' + (keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<unsigned>('A' + (keysym - XK_A));
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<unsigned>('0' + (keysym - XK_0));
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return kNumpad0 + static_cast<unsigned>(keysym - XK_KP_0);
  if (keysym >= XK_F1 && keysym <= XK_F24) return VK_F1 + static_cast<unsigned>(keysym - XK_F1);
  for (const TKeyPair& k : kKeys)
    if (k.keysym == keysym) return k.vk;
  return 0;
}

uint32_t CharacterFromKeysym(unsigned long keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
    return static_cast<uint32_t>(keysym);  // Latin-1 keysyms are their code points
  if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) return static_cast<uint32_t>(keysym - 0x01000000);
  switch (keysym) {
    case XK_BackSpace: return 0x08;
    case XK_Tab: case XK_ISO_Left_Tab: return 0x09;
    case XK_Return: case XK_KP_Enter: return 0x0D;
    case XK_Escape: return 0x1B;
    case XK_KP_Space: return 0x20;
    case XK_KP_Multiply: return '*';
    case XK_KP_Add: return '+';
    case XK_KP_Subtract: return '-';
    case XK_KP_Decimal: return '.';
    case XK_KP_Divide: return '/';
    default: break;
  }
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<uint32_t>('0' + (keysym - XK_KP_0));
  return 0;
}

}  // namespace velvora::platform::x11
