#pragma once
// What TinyDeck does when it runs without a display: press play, let it run for three seconds,
// write what the screen shows as a PNG and print the player's state.

#include <string>

namespace velvora::platform {
class THeadlessBackend;
}

namespace velvora::tinydeck {

class TForm1;

// Returns the text it printed. A skin without a play button gets no press (and says so).
std::string RunHeadlessScript(platform::THeadlessBackend& hb, TForm1* form, const std::string& snapshotFile);

}  // namespace velvora::tinydeck
