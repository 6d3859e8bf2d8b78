#pragma once
// What TinyDeck keeps between runs: the play list, the file in play and its position, the
// volume and the skin, in $XDG_CONFIG_HOME/tinydeck/settings (else ~/.config/tinydeck).
// The file is UTF-8 "key=value" lines, one "file=" line per play-list entry; it is written
// under a temporary name and renamed into place, so a crash never leaves half a file.

#include <string>
#include <string_view>
#include <vector>

namespace velvora::tinydeck {

struct TDeckSettings {
  std::vector<std::string> PlayList;
  int Track = -1;  // index into PlayList, -1: none
  int PositionMs = 0;
  int Volume = 50;  // the volume bar, 0..100
  std::string Skin;  // the skin file in use, empty: the default
};

// The settings file's path from the environment.
std::string DeckSettingsFile();

// Reads settings text from outside: unknown keys, bad numbers and control characters in
// names are ignored; numbers are held to their ranges and the track to the play list.
TDeckSettings ParseDeckSettings(std::string_view text);
std::string FormatDeckSettings(const TDeckSettings& settings);

// Reading a missing or unreadable file gives the defaults; writing makes the folder and
// reports failure (false) without touching the file there.
TDeckSettings LoadDeckSettings(const std::string& file);
bool SaveDeckSettings(const std::string& file, const TDeckSettings& settings);

}  // namespace velvora::tinydeck
