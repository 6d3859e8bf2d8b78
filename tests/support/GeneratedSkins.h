#pragma once
// Our generated skins, made once in the build tree for every test process (tests that link the
// skin generator): the two player skins as TinyDeck installs them (TinyDeck/skins/default and
// TinyDeck/skins/tidepool) and the window skins (linen, graphite, ...).

#include <filesystem>

#include "skins/generator/Skins.h"
#include "tests/support/TestOutput.h"

namespace velvora::test {

inline const std::filesystem::path& GeneratedSkinsDir() {
  static const std::filesystem::path dir = SharedGenerated("skins", [](const std::filesystem::path& d) {
    skins::GeneratePlayerSkin(d.string(), 0);
    skins::GeneratePlayerSkin(d.string(), 1);
    for (int variant = 0; variant < 2; ++variant) skins::GenerateWindowSkin(d.string(), variant);
  });
  return dir;
}

// Linen with a main-menu band and a "MAINMENUITEM" record: linen-menustrip/skin.ini.
inline const std::filesystem::path& GeneratedMenuStripSkinDir() {
  static const std::filesystem::path dir = SharedGenerated(
      "menustrip-skin", [](const std::filesystem::path& d) { skins::GenerateMenuStripSkin(d.string()); });
  return dir;
}

// The window skins laid out for the programs: linen-mediashelf/skin.ini,
// linen-wavemill/mainwindow.ini (and graphite-...), faces with named areas.
inline const std::filesystem::path& GeneratedProgramSkinsDir() {
  static const std::filesystem::path dir =
      SharedGenerated("program-skins", [](const std::filesystem::path& d) {
        for (int palette = 0; palette < 2; ++palette) skins::GenerateProgramSkins(d.string(), palette);
      });
  return dir;
}

// Linen with a full layered border: fullborder/skin.ini. Its layer frame is 140 x 120 with the
// form's place (ClRect) at (12, 38, 128, 108), a 4-pixel visible edge (BorderRect 8, 8, 132,
// 112: the caption bar is 30 high) and an 8-pixel shadow beyond it; the caption buttons sit
// in the bar at y = 13 with rounded alpha edges.
inline const std::filesystem::path& GeneratedFullBorderSkinDir() {
  static const std::filesystem::path dir = SharedGenerated(
      "fullborder-skin", [](const std::filesystem::path& d) { skins::GenerateFullBorderWindowSkin(d.string()); });
  return dir;
}

}  // namespace velvora::test
