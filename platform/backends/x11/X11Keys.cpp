/*
 * Translates X keysyms into the virtual-key codes of KeyCodes.h and into the characters they type.
 * Letters, digits, keypad digits and function keys are computed by offset from the start of their
 * range. Every other key is found by a linear scan of kKeys, in which several keysyms may share
 * one code. A keysym that matches none of these gives 0.
 */
#include "platform/backends/x11/X11Keys.h"

#include <X11/keysym.h>

#include "platform/backends/KeyCodes.h"

namespace velvora::platform::x11 {

namespace {
struct TKeyPair {
  unsigned long keysym;
  unsigned vk;
};

// Pairs each keysym that has no arithmetic range with its code. Keypad navigation keys share the
// codes of the main navigation keys, and left and right modifiers share one code, except Super.
// The scan stops at the first match, so a keysym listed twice would only ever get its first code.
constexpr TKeyPair kKeys[] = {
    {XK_BackSpace, VK_BACK}, {XK_Tab, VK_TAB}, {XK_ISO_Left_Tab, VK_TAB},
    {XK_Clear, VK_CLEAR}, {XK_Return, VK_RETURN}, {XK_KP_Enter, VK_RETURN},
    {XK_Pause, VK_PAUSE}, {XK_Scroll_Lock, VK_SCROLL}, {XK_Escape, VK_ESCAPE},
    {XK_Delete, VK_DELETE}, {XK_Home, VK_HOME}, {XK_Left, VK_LEFT}, {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT}, {XK_Down, VK_DOWN}, {XK_Page_Up, VK_PRIOR}, {XK_Page_Down, VK_NEXT},
    {XK_End, VK_END}, {XK_Begin, VK_CLEAR}, {XK_Select, VK_SELECT}, {XK_Print, VK_SNAPSHOT},
    {XK_Insert, VK_INSERT}, {XK_Menu, VK_APPS}, {XK_Help, VK_HELP}, {XK_Num_Lock, VK_NUMLOCK},
    {XK_KP_Space, VK_SPACE}, {XK_KP_Tab, VK_TAB}, {XK_KP_Home, VK_HOME},
    {XK_KP_Left, VK_LEFT}, {XK_KP_Up, VK_UP}, {XK_KP_Right, VK_RIGHT}, {XK_KP_Down, VK_DOWN},
    {XK_KP_Page_Up, VK_PRIOR}, {XK_KP_Page_Down, VK_NEXT}, {XK_KP_End, VK_END},
    {XK_KP_Begin, VK_CLEAR}, {XK_KP_Insert, VK_INSERT}, {XK_KP_Delete, VK_DELETE},
    {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD}, {XK_KP_Separator, VK_SEPARATOR},
    {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL}, {XK_KP_Divide, VK_DIVIDE},
    {XK_Shift_L, VK_SHIFT}, {XK_Shift_R, VK_SHIFT}, {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU}, {XK_Alt_R, VK_MENU},
    {XK_ISO_Level3_Shift, VK_MENU}, {XK_Meta_L, VK_MENU}, {XK_Meta_R, VK_MENU},
    {XK_Super_L, VK_LWIN}, {XK_Super_R, VK_RWIN}, {XK_Caps_Lock, VK_CAPITAL},
    {XK_space, VK_SPACE}, {XK_semicolon, VK_OEM_1}, {XK_equal, VK_OEM_PLUS}, {XK_plus, VK_OEM_PLUS},
    {XK_comma, VK_OEM_COMMA}, {XK_minus, VK_OEM_MINUS}, {XK_period, VK_OEM_PERIOD},
    {XK_slash, VK_OEM_2}, {XK_grave, VK_OEM_3}, {XK_bracketleft, VK_OEM_4}, {XK_backslash, VK_OEM_5},
    {XK_bracketright, VK_OEM_6}, {XK_apostrophe, VK_OEM_7}, {XK_less, VK_OEM_102},
    {XK_Sys_Req, VK_SNAPSHOT}, {XK_Linefeed, VK_RETURN},
};
}  // namespace

unsigned VirtualKeyFromKeysym(unsigned long keysym) {
  // Lower-case and upper-case letters both give the upper-case code: XK_c gives 'A' + 2 = 'C'.
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<unsigned>('A' + (keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<unsigned>('A' + (keysym - XK_A));
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<unsigned>('0' + (keysym - XK_0));
  // Keypad digits and function keys map by offset: XK_KP_7 gives VK_NUMPAD0 + 7, and XK_F3 gives
  // VK_F1 + 2.
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return VK_NUMPAD0 + static_cast<unsigned>(keysym - XK_KP_0);
  if (keysym >= XK_F1 && keysym <= XK_F24) return VK_F1 + static_cast<unsigned>(keysym - XK_F1);
  for (const TKeyPair& k : kKeys)
    if (k.keysym == keysym) return k.vk;
  return 0;
}

uint32_t CharacterFromKeysym(unsigned long keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
    return static_cast<uint32_t>(keysym);  // Latin-1 keysyms are their code points
  // Unicode keysyms carry their code point plus 0x01000000, so 0x010020AC types 0x20AC. The range
  // starts at 0x100 because lower code points are covered by the Latin-1 keysyms above.
  if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) return static_cast<uint32_t>(keysym - 0x01000000);
  // Control keys type their control characters and keypad operators type their ASCII symbols.
  // Keypad digits are handled after the switch.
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
