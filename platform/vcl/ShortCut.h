#pragma once
// Keyboard shortcuts: a virtual-key code in the low byte plus modifier bits, the values form
// data stores; text as menus show it ("Ctrl+S", "Shift+Ctrl+F4", "Alt+Enter").

#include <cstdint>
#include <string>

#include "platform/vcl/VclTypes.h"

namespace velvora::platform {

using TShortCut = uint16_t;
inline constexpr TShortCut scNone = 0, scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;

TShortCut ShortCut(uint16_t key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, uint16_t& key, TShiftState& shift);
// Modifiers in the order Shift, Ctrl, Alt; an unnamed key gives "".
std::string ShortCutToText(TShortCut shortCut);
// Modifiers in any order and case; 0 for text that names no key.
TShortCut TextToShortCut(const std::string& text);

// The character after the first single '&' ("E&xit" -> 'x'), lower-cased; 0 when none.
uint32_t GetHotkey(const std::string& caption);
// The caption without accelerator marks ("&&" becomes "&").
std::string StripHotkey(const std::string& caption);

}  // namespace velvora::platform
