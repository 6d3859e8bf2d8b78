#pragma once
// Keysyms to the virtual-key codes of platform/backends/KeyCodes.h. Internal to the x11 backend.

#include <cstdint>

namespace velvora::platform::x11 {

// The unshifted keysym of a key (index 0 of its mapping) to a virtual-key code; 0: unknown.
unsigned VirtualKeyFromKeysym(unsigned long keysym);
// The character a keysym types (Latin-1 and the Unicode keysym range); 0: none.
uint32_t CharacterFromKeysym(unsigned long keysym);

}  // namespace velvora::platform::x11
