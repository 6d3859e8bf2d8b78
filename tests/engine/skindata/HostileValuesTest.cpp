// Skin definitions from other people: numbers changed to what a hand edit or a broken tool
// writes. Each value gives its default; the skin still loads.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "TestSupport.h"
#include "engine/skindata/SkinData.h"
#include "engine/skindata/SkinObjectRecords.h"
#include "platform/base/StringList.h"
#include "tools/skin/SampleSkin.h"

using namespace velvora;
using namespace velvora::engine;

// Each case swaps one value in the sample skin, loads the result, and requires three things: the
// load does not throw, the skin is not empty, and the changed value lands on its default.
TEST(HostileValues, BadNumbersGiveTheirDefaults) {
  test::ScratchDir dir;
  const std::string ini = tools::WriteSampleSkin(dir.Path("sample"));
  // Only the first match of from is replaced. The edited text goes to a new file in the sample
  // directory, so every case leaves the sample itself unchanged.
  auto rewrite = [&](const std::string& from, const std::string& to, const std::string& name) {
    platform::TStringList lines;
    lines.LoadFromFile(ini);
    std::string text = lines.Text();
    const size_t at = text.find(from);
    // This reports which search text was not found; the case name comes from the scoped trace.
    EXPECT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    lines.SetText(text);
    lines.SaveToFile(dir.Path("sample/" + name));
    return dir.Path("sample/" + name);
  };
  // The index comes from GetIndex, and at() stops an index outside the list from reading past it.
  auto switchRect = [](const TspSkinData& sd) {
    return sd.Content().ObjectList.at(sd.GetIndex("PowerSwitch"))->SkinRect;
  };
  struct Case {
    const char* Name;
    std::string From, To;
    std::function<void(const TspSkinData&)> Check;
  };
  // A malformed or overflowing rectangle gives an all-zero TRect. A side of 65535 and an integer
  // of INT32_MIN are kept as written. A declared object count of 65536 still yields only the two
  // objects the file defines.
  const Case cases[] = {
      {"rectangle with three fields", "skinrect=10,108,26,116", "skinrect=1,2,3",
       [&](const TspSkinData& sd) { EXPECT_EQ(switchRect(sd), TRect{}); }},
      {"empty rectangle", "skinrect=10,108,26,116", "skinrect=",
       [&](const TspSkinData& sd) { EXPECT_EQ(switchRect(sd), TRect{}); }},
      {"rectangle field beyond 32 bits", "skinrect=10,108,26,116", "skinrect=10,108,2147483648,116",
       [&](const TspSkinData& sd) { EXPECT_EQ(switchRect(sd), TRect{}); }},
      {"rectangle side of 65535", "skinrect=10,108,26,116", "skinrect=10,108,65535,116",
       [&](const TspSkinData& sd) { EXPECT_EQ(switchRect(sd), (TRect{10, 108, 65535, 116})); }},
      {"integer beyond 32 bits", "borderwidth=4", "borderwidth=2147483648",
       [](const TspSkinData& sd) { EXPECT_EQ(sd.Content().BorderW, 0); }},
      {"empty integer", "borderwidth=4", "borderwidth=",
       [](const TspSkinData& sd) { EXPECT_EQ(sd.Content().BorderW, 0); }},
      {"smallest integer", "formminwidth=120", "formminwidth=-2147483648",
       [](const TspSkinData& sd) { EXPECT_EQ(sd.Content().FormMinWidth, INT32_MIN); }},
      {"object count of 65536", "count=2\r\n0=PowerSwitch", "count=65536\r\n0=PowerSwitch",
       [](const TspSkinData& sd) { EXPECT_EQ(sd.Content().ObjectList.size(), 2u); }},
      // Entries 3 and later are missing: they hold their places with empty pictures.
      {"picture list longer than its entries", "activepicturescount=3", "activepicturescount=5",
       [](const TspSkinData& sd) {
         // This is an ASSERT so that the indexing below never runs on a shorter list.
         ASSERT_EQ(sd.Content().ActivePictures.size(), 5u);
         // The sample declares three entries, so entry 2 has a real picture.
         EXPECT_FALSE(sd.Content().ActivePictures[2]->Empty());
         EXPECT_TRUE(sd.Content().ActivePictures[3]->Empty());
         EXPECT_TRUE(sd.Content().ActivePictures[4]->Empty());
       }},
      {"area with an empty field", "0=client:8,24,152,104;1,1,1,1,1", "0=client:8,,152,104;1,1,1,1,1",
       [](const TspSkinData& sd) { EXPECT_EQ(sd.Content().AreaList.at(0).AreaRect, TRect{}); }},
  };
  // The counter gives each case its own file name: case0.ini, case1.ini and so on.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = rewrite(c.From, c.To, "case" + std::to_string(n++) + ".ini");
    TspSkinData sd(nullptr);
    // A value out of range must never make the load fail; it only falls back to its default.
    ASSERT_NO_THROW(sd.LoadFromFile(file));
    EXPECT_FALSE(sd.Empty());
    c.Check(sd);
  }
}
