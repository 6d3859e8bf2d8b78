/*
 * Drives the form without a display: shows it, clicks the skin's PlayButton at its centre,
 * advances the clock three seconds, saves a PNG snapshot and prints the play bar value and whether
 * Timer1 runs.
 */
#include "programs/tinydeck/HeadlessScript.h"

#include <cstdio>

#include "platform/backends/headless/HeadlessBackend.h"
#include "programs/tinydeck/player.h"

namespace velvora::tinydeck {

using namespace velvora::platform;

std::string RunHeadlessScript(THeadlessBackend& hb, TForm1* form, const std::string& snapshotFile) {
  std::string said;
  form->Show();
  hb.Run();
  // Skins from other people may lack any object; the script presses only what is there.
  const int index = form->VEL()->GetIndex("PlayButton");
  if (index >= 0) {
    const TRect play = form->VEL()->Object(index)->ObjectRect();
    // Each half is taken before adding: Left 10 and Right 31 give 5 + 15 = 20.
    const TPoint p = form->ClientToScreen({play.Left / 2 + play.Right / 2, play.Top / 2 + play.Bottom / 2});
    hb.MouseMove(p.X, p.Y);
    hb.QueueAdvance(100);
    hb.MouseDown();
    hb.MouseUp();
  } else {
    said += "tinydeck: the skin has no PlayButton; nothing pressed\n";
  }
  hb.QueueAdvance(3000);
  hb.Run();
  SavePngToFile(hb.SnapshotScreen(), snapshotFile);
  // Timer1 being enabled is what counts as playing here.
  char line[160];
  std::snprintf(line, sizeof line, "tinydeck: play bar %d, playing %s\n", form->VEL()->TrackBarGetValue("PlayBar"),
                form->Timer1()->Enabled() ? "yes" : "no");
  said += line;
  said += "snapshot: " + snapshotFile + "\n";
  std::fputs(said.c_str(), stdout);
  return said;
}

}  // namespace velvora::tinydeck
