// Controls linked to skin areas on a client-mode face (our converter skin, 620 x 440 with its
// corner points): each takes its area's rectangle, and follows it by the area's anchors when
// the window is sized and when the skin changes.

#include <gtest/gtest.h>

#include <string>

#include "engine/form/Velvora.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"
#include "tests/support/GeneratedSkins.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/TestOutput.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

std::string Converter(const char* palette) {
  return (velvora::test::GeneratedProgramSkinsDir() / (std::string(palette) + "-wavemill") /
          "mainwindow.ini")
      .string();
}

class TBox : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
};

class AreasTest : public velvora::test::HeadlessWorld {
 protected:
  void SetUp() override {
    HeadlessWorld::SetUp();
    form = new TForm(&Application());
    form->SetBorderStyle(bsNone);
    form->SetBounds(50, 40, 620, 440);
    v = new TspVelvora(form);
    v->SetSupportNCArea(false);
    sd = new TspSkinData(form);
    sd->SetShowLayeredBorders(false);
    v->SetSkinData(sd);
    sd->LoadFromFile(Converter("linen"));
    form->Show();
    hb->Run();
  }
  TBox* Box() {
    auto* b = new TBox(form);
    b->SetParent(form);
    b->SetAlign(alClient);
    return b;
  }
  void Size(int w, int h) {
    SetWindowPos(form->WindowHandle(), nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER);
    hb->Run();
  }

  TForm* form = nullptr;
  TspVelvora* v = nullptr;
  TspSkinData* sd = nullptr;
};

TEST_F(AreasTest, LinkedControlsTakeTheirAreaAndFollowItsAnchors) {
  ASSERT_TRUE(v->IsResizableSkin());
  // At 720 x 500 the face is 100 wider and 60 taller than its picture.
  const struct {
    const char* area;
    TRect atPicture, grown;
  } cases[] = {
      // Anchored left, right and bottom: wider by 100, down by 60.
      {"outputdireditarea", {200, 370, 470, 392}, {200, 430, 570, 452}},
      // Right and bottom: moves by both.
      {"optionsbuttonarea", {540, 370, 608, 394}, {640, 430, 708, 454}},
      // Top and right: moves right only.
      {"volumebararea", {590, 84, 612, 184}, {690, 84, 712, 184}},
      // All four: grows both ways.
      {"clientarea", {8, 80, 546, 356}, {8, 80, 646, 416}},
  };
  std::vector<TBox*> boxes;
  for (const auto& c : cases) {
    TBox* b = Box();
    v->LinkControlToArea(c.area, b);
    EXPECT_EQ(b->Align(), alNone) << c.area;
    EXPECT_EQ(b->BoundsRect(), c.atPicture) << c.area;
    boxes.push_back(b);
  }
  Size(720, 500);
  for (size_t i = 0; i < boxes.size(); ++i)
    EXPECT_EQ(boxes[i]->BoundsRect(), cases[i].grown) << cases[i].area;
  SavePngToFile(hb->SnapshotScreen(), velvora::test::SnapshotPath("velvora-areas-grown.png"));
  Size(620, 440);
  for (size_t i = 0; i < boxes.size(); ++i)
    EXPECT_EQ(boxes[i]->BoundsRect(), cases[i].atPicture) << cases[i].area;
}

TEST_F(AreasTest, UnknownAreasUnlinkingFreeingAndSkinChanges) {
  // No such area: not linked, the control keeps its alignment.
  TBox* stray = Box();
  v->LinkControlToArea("nosucharea", stray);
  EXPECT_EQ(stray->Align(), alClient);

  TBox* edit = Box();
  v->LinkControlToArea("outputdireditarea", edit);
  // Linked again (a program relinking after each skin change): one link, the new area.
  v->LinkControlToArea("optionsbuttonarea", edit);
  Size(720, 500);
  EXPECT_EQ(edit->BoundsRect(), (TRect{640, 430, 708, 454}));

  // Unlinked: stays where it was.
  v->UnLinkControlFromArea(edit);
  Size(620, 440);
  EXPECT_EQ(edit->BoundsRect(), (TRect{640, 430, 708, 454}));

  // A linked control freed by the program is forgotten.
  TBox* gone = Box();
  v->LinkControlToArea("clientarea", gone);
  delete gone;
  Size(700, 480);

  // Another skin with the area: the control takes that skin's rectangle; a skin without it
  // leaves the control where it is.
  TBox* box = Box();
  v->LinkControlToArea("volumebararea", box);
  sd->LoadFromFile(Converter("graphite"));
  hb->Run();
  const TRect inGraphite = box->BoundsRect();
  EXPECT_EQ(inGraphite, v->CalcAreaRect([&] {
    for (const auto& a : sd->Content().AreaList)
      if (a.IDName == "volumebararea") return a;
    return TspDataSkinArea{};
  }()));
  sd->LoadFromFile((velvora::test::GeneratedSkinsDir() / "linen/skin.ini").string());
  hb->Run();
  Size(640, 460);
  EXPECT_EQ(box->BoundsRect(), inGraphite);
}

}  // namespace
