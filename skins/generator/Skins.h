#pragma once
// The skins Velvora ships, each drawn from code. GenerateAll writes every skin into `out`:
//   out/TinyDeck/skins/default/   the player skin "Ember" (skin.ini, and skin.in1 for the About box)
//   out/TinyDeck/skins/tidepool/  the player skin "Tidepool"
//   out/linen/, out/graphite/     the light and the dark window skin
//   out/linen-mediashelf/, out/linen-wavemill/ (and graphite-...)  the same laid out for a program
//   out/NAME.skn                  each skin packed into one file

#include <string>
#include <vector>

namespace velvora::skins {

struct GeneratedSkin {
  std::string Name;
  std::string Definition;  // path of the definition file
  std::string Packed;      // path of the .skn file
};

std::vector<GeneratedSkin> GenerateAll(const std::string& out);

// Parts, for GenerateAll and the tests.
GeneratedSkin GeneratePlayerSkin(const std::string& out, int variant);  // 0 Ember, 1 Tidepool
GeneratedSkin GenerateWindowSkin(const std::string& out, int variant);  // 0 Linen, 1 Graphite
// Linen with a full layered border (out/fullborder/skin.ini): the frame, caption and caption
// buttons on alpha-blended border windows. For the tests; not shipped.
GeneratedSkin GenerateFullBorderWindowSkin(const std::string& out);
// The window skins laid out for mediashelf (NAME-mediashelf/skin.ini) and wavemill
// (NAME-wavemill/mainwindow.ini, with the plain window skin beside it as window.ini).
std::vector<GeneratedSkin> GenerateProgramSkins(const std::string& out, int palette);
// Linen with a menu band under the caption and its main-menu item record
// (out/linen-menustrip/skin.ini); for forms that show their main menu in the frame. Not one of
// the skins GenerateAll ships.
GeneratedSkin GenerateMenuStripSkin(const std::string& out);

}  // namespace velvora::skins
