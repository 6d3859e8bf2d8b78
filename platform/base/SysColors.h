#pragma once
// System colours of the platform (the colours that TColor values 0xFF0000nn name) and one
// process-wide substitution that a skin may install for some of them.

#include <functional>
#include <optional>

#include "platform/base/Geometry.h"

namespace velvora::platform {

enum : int {
  COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8, COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10,
  COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12, COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23, COLOR_INFOBK = 24,
  COLOR_HOTLIGHT = 26, COLOR_GRADIENTACTIVECAPTION = 27, COLOR_GRADIENTINACTIVECAPTION = 28,
  COLOR_MENUHILIGHT = 29, COLOR_MENUBAR = 30,
};

// What the platform itself says for system colour `index` (0x00BBGGRR), unsubstituted.
TColor GetRealSysColor(int index);
// The colour in force: the substitution's answer when it gives one, else the real colour.
TColor GetSysColor(int index);
// A TColor to 0x00BBGGRR: system colours are looked up through GetSysColor.
TColor ColorToRGB(TColor color);

using SysColorSubstitution = std::function<std::optional<TColor>(int index)>;
// Installs (or, with an empty function, removes) the process-wide substitution.
void SetSysColorSubstitution(SysColorSubstitution substitution);
bool SysColorSubstitutionInstalled();

}  // namespace velvora::platform
