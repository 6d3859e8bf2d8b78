#pragma once
// The window skin: frame, caption buttons, menus, hint, layer frame and a control skin for every
// record name the programs use. Shared by the two window skins and the About box of the player
// skins, which differ only in palette.

#include <string>

#include "skins/generator/SkinWriter.h"

namespace velvora::skins {

struct WindowPalette {
  std::string SkinName;
  std::string Prefix;  // prepended to every picture file name
  bool Dark = false;
  Argb Face;          // form and control faces
  Argb Window;        // edit and list backgrounds
  Argb Text;          // text on Face
  Argb WindowText;    // text on Window
  Argb Accent;        // selection, progress, focus
  Argb AccentText;    // text on Accent
  Argb Caption;       // caption band, active
  Argb CaptionInactive;
  Argb CaptionText;
  Argb CaptionTextInactive;
  Argb Border;        // 1-pixel outlines
  Argb Close;         // close button hot colour
  Argb Hint = 0, HintText = 0;  // the hint's face and text (0: a cream or dark grey hint)
};

WindowPalette LinenPalette();
WindowPalette GraphitePalette();

// Fills the writer with the whole window skin.
void BuildWindowSkin(SkinWriter& w, const WindowPalette& p);
// The same with a band of menuStrip pixels under the caption: the skin's main-menu rectangle,
// with a "MAINMENUITEM" record for the items of a form's main menu drawn there.
void BuildWindowSkin(SkinWriter& w, const WindowPalette& p, int menuStrip);

// Only the menu item record, the popup menu frame and the hint window of the palette, in
// pictures of their own: for a skin that is no window skin (a player face) whose menus and
// hints should look like it all the same.
void BuildMenuAndHintSkin(SkinWriter& w, const WindowPalette& p);

}  // namespace velvora::skins
