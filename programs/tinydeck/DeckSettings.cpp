/*
 * Turns the settings file's text into TDeckSettings and back, and finds, reads and writes that
 * file. LoadDeckSettings reads at most a few megabytes and hands the text to ParseDeckSettings,
 * which keeps only values in range. SaveDeckSettings formats with FormatDeckSettings, writes a
 * temporary file beside the target and renames it over the target.
 */
#include "programs/tinydeck/DeckSettings.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velvora::tinydeck {

namespace fs = std::filesystem;

namespace {

// The play list holds at most this many files; a longer list in the file is cut.
constexpr size_t kMaxPlayList = 10000;
// Lines longer than this (no path is) are ignored.
constexpr size_t kMaxLine = 4096;

// Succeeds only when the whole text is one decimal integer: "12x", " 12" or "+12" fail and leave
// out untouched. A number outside low..high is clamped, so volume=150 gives 100.
bool ReadInt(std::string_view text, int low, int high, int& out) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = std::clamp(value, low, high);
  return true;
}

// Bytes of 0x80 and above pass, so UTF-8 names stay; empty text fails.
bool PlainText(std::string_view text) {
  return !text.empty() && std::none_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
}

}  // namespace

std::string DeckSettingsFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  fs::path dir;
  // A relative XDG_CONFIG_HOME is ignored; without HOME the folder is ./.config.
  if (config && *config == '/') {
    dir = config;
  } else {
    const char* home = std::getenv("HOME");
    dir = fs::path(home && *home ? home : ".") / ".config";
  }
  return (dir / "tinydeck" / "settings").string();
}

TDeckSettings ParseDeckSettings(std::string_view text) {
  TDeckSettings s;
  int track = -1;
  while (!text.empty()) {
    // The last line may lack its newline: end is then the text's size, and the whole rest is
    // removed.
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t eq = line.find('=');
    if (line.size() > kMaxLine || eq == std::string_view::npos) continue;
    // The key ends at the first '=', so a value may hold more of them. A repeated scalar key keeps
    // its last value, while each file line adds an entry.
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "file") {
      if (PlainText(value) && s.PlayList.size() < kMaxPlayList) s.PlayList.emplace_back(value);
    } else if (key == "track") {
      ReadInt(value, -1, static_cast<int>(kMaxPlayList), track);
    } else if (key == "position") {
      ReadInt(value, 0, 24 * 3600 * 1000, s.PositionMs);
    } else if (key == "volume") {
      ReadInt(value, 0, 100, s.Volume);
    } else if (key == "skin") {
      if (PlainText(value)) s.Skin = value;
    }
  }
  // Checked only after every line is read, so the track line may come before the file lines. For
  // example, track=3 with three files gives -1, and the position is reset with it.
  s.Track = track >= 0 && track < static_cast<int>(s.PlayList.size()) ? track : -1;
  if (s.Track < 0) s.PositionMs = 0;
  return s;
}

std::string FormatDeckSettings(const TDeckSettings& settings) {
  std::ostringstream out;
  // The parser skips this line, since it has no '='.
  out << "# TinyDeck's settings, written by the program\n";
  for (const std::string& file : settings.PlayList)
    if (PlainText(file)) out << "file=" << file << "\n";
  out << "track=" << settings.Track << "\nposition=" << settings.PositionMs << "\nvolume=" << settings.Volume
      << "\n";
  if (PlainText(settings.Skin)) out << "skin=" << settings.Skin << "\n";
  return out.str();
}

TDeckSettings LoadDeckSettings(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::string text;
  char buffer[4096];
  // A settings file is small; what goes beyond a few megabytes is not ours.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    // The limit is 8 MiB; a larger file gives the defaults, not a partial read.
    if (text.size() > (8u << 20)) return {};
  }
  return ParseDeckSettings(text);
}

bool SaveDeckSettings(const std::string& file, const TDeckSettings& settings) {
  std::error_code ec;
  const fs::path target(file);
  fs::create_directories(target.parent_path(), ec);
  // The process id keeps two runs that save at once from sharing one temporary name; rename then
  // replaces the target in one step.
  const fs::path temp = target.string() + ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << FormatDeckSettings(settings);
    out.flush();
    if (!out) {
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, target, ec);
  if (!ec) return true;
  fs::remove(temp, ec);
  return false;
}

}  // namespace velvora::tinydeck
