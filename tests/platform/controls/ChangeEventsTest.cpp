// Fonts and string lists tell their holder when they change; controls repaint on it.

#include <string>
#include <vector>

#include "platform/base/StringList.h"
#include "platform/graphics/Font.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace velvora::platform::test {
namespace {

TEST(FontChange, SettersAndAssignmentRaiseOnlyRealChanges) {
  TFont font;
  int changes = 0;
  font.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &font);
    ++changes;
  };
  struct Case {
    const char* what;
    std::function<void(TFont&)> apply;
    int expected;  // changes raised by this step
  };
  TFont bold;
  bold.SetStyle(fsBold);
  // The steps run in order on one font, so each expected count depends on the state the earlier
  // steps leave: "same name again" raises nothing only because the step before set that name. The
  // expected changes add up to 6.
  const std::vector<Case> cases = {
      {"name", [](TFont& f) { f.SetName("Arial"); }, 1},
      {"same name again", [](TFont& f) { f.SetName("Arial"); }, 0},
      {"size (another view of height)", [](TFont& f) { f.SetSize(12); }, 1},
      {"same size", [](TFont& f) { f.SetSize(12); }, 0},
      {"colour", [](TFont& f) { f.SetColor(0x0000FF); }, 1},
      {"style", [](TFont& f) { f.SetStyle(fsItalic); }, 1},
      {"orientation", [](TFont& f) { f.SetOrientation(900); }, 1},
      {"assign a different font: one change", [&](TFont& f) { f = bold; }, 1},
      {"assign an equal font: none", [&](TFont& f) { f.Assign(bold); }, 0},
  };
  for (const Case& c : cases) {
    const int before = changes;
    c.apply(font);
    EXPECT_EQ(changes - before, c.expected) << c.what;
  }
  // The handler belongs to the object: a copy has none, and assigning keeps the target's.
  TFont copy = font;
  copy.SetColor(0x00FF00);
  TFont other;
  other = copy;
  EXPECT_EQ(changes, 6);
  EXPECT_TRUE(other == copy);
  EXPECT_FALSE(static_cast<bool>(copy.OnChange));
}

TEST(StringListChange, MembersRaiseChangingAndChangeUpdatesBatchThem) {
  TStringList list;
  std::vector<std::string> log;
  // Each handler logs the count at that moment, so the log shows the size before the change and
  // after it: a put logs 2 both times, and setting three lines moves it from 1 to 3.
  list.OnChanging = [&](TObject*) { log.push_back("changing " + std::to_string(list.Count())); };
  list.OnChange = [&](TObject*) { log.push_back("change " + std::to_string(list.Count())); };
  struct Case {
    const char* what;
    std::function<void(TStringList&)> apply;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"add", [](TStringList& l) { l.Add("a"); }, {"changing 0", "change 1"}},
      {"insert", [](TStringList& l) { l.Insert(0, "b"); }, {"changing 1", "change 2"}},
      {"put", [](TStringList& l) { l.Put(1, "c"); }, {"changing 2", "change 2"}},
      {"put the same text: nothing", [](TStringList& l) { l.Put(1, "c"); }, {}},
      {"delete out of range: nothing", [](TStringList& l) { l.Delete(7); }, {}},
      {"delete", [](TStringList& l) { l.Delete(0); }, {"changing 2", "change 1"}},
      {"set text", [](TStringList& l) { l.SetText("x\ny\nz"); }, {"changing 1", "change 3"}},
      {"set a value", [](TStringList& l) { l.SetValue("k", "v"); }, {"changing 3", "change 4"}},
      {"batched: one pair for three changes",
       [](TStringList& l) {
         // Nested BeginUpdate calls: only the outermost EndUpdate raises OnChange. OnChanging is
         // raised once, at the first Add, while the count is still 4. Two adds and one delete then
         // leave 5.
         l.BeginUpdate();
         l.Add("1");
         l.BeginUpdate();
         l.Add("2");
         l.EndUpdate();
         l.Delete(0);
         l.EndUpdate();
       },
       {"changing 4", "change 5"}},
      {"clear", [](TStringList& l) { l.Clear(); }, {"changing 5", "change 0"}},
      {"clear an empty list: nothing", [](TStringList& l) { l.Clear(); }, {}},
      {"assign", [](TStringList& l) { l = TStringList{"p", "q"}; }, {"changing 0", "change 2"}},
  };
  for (const Case& c : cases) {
    log.clear();
    c.apply(list);
    EXPECT_EQ(log, c.expected) << c.what;
  }
  // The copy starts without the handlers, so its Add writes nothing into the log.
  TStringList copy = list;  // handlers stay behind
  log.clear();
  copy.Add("r");
  EXPECT_TRUE(log.empty());
}

TEST_F(VclTest, ChangingAControlsFontInPlaceRepaintsIt) {
  TForm* form = NewForm(10, 10, 200, 100);
  auto* box = new TColorBox(form);
  box->SetParent(form);
  form->Show();
  hb->Run();
  int fontChanges = 0;
  // Keeps the box's own WindowProc and chains to it, so the box still handles every message while
  // CM_FONTCHANGED is counted. It is put back at the end.
  TWndMethod previous = box->WindowProc;
  box->WindowProc = [&](TMessage& m) {
    if (m.Msg == CM_FONTCHANGED) ++fontChanges;
    previous(m);
  };
  // Changing the font in place through the reference sends one CM_FONTCHANGED and leaves an update
  // region behind.
  box->Font().SetColor(0x123456);
  EXPECT_EQ(fontChanges, 1);
  TRect update;
  EXPECT_TRUE(GetUpdateRect(box->Handle(), &update, false));  // invalidated
  hb->Run();
  TFont f = box->Font();
  // SetFont with an equal font sends nothing; the bold copy that follows brings the count to 2.
  box->SetFont(f);  // the same value: nothing
  f.SetStyle(fsBold);
  box->SetFont(f);
  EXPECT_EQ(fontChanges, 2);
  box->WindowProc = previous;
}

}  // namespace
}  // namespace velvora::platform::test
