// Every native control paints into the canvas a host hands it in WM_ERASEBKGND / WM_PAINT's
// wParam (as skinned hosts do with an off-screen picture), and nowhere else.

#include <string>
#include <vector>

#include "platform/controls/Label.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/ListView.h"
#include "platform/controls/TabControl.h"
#include "tests/platform/controls/ControlsTestSupport.h"

namespace velvora::platform::test {
namespace {

TEST_F(VclTest, ControlsPaintIntoTheCanvasInWParam) {
  TForm* form = NewForm(0, 0, 300, 200);
  form->Show();
  auto* list = new TListBox(form);
  list->SetParent(form);
  list->SetBorderStyle(bsNone);
  list->SetBounds(10, 10, 100, 60);
  list->Items().Add("one");
  list->Items().Add("two");
  list->SetItemIndex(1);
  auto* pages = new TPageControl(form);
  pages->SetParent(form);
  pages->SetBounds(120, 10, 150, 100);
  auto* sheet = new TTabSheet(form);
  sheet->SetPageControl(pages);
  sheet->SetCaption("Page");
  auto* label = new TLabel(form);
  label->SetParent(form);
  label->SetBounds(10, 120, 80, 17);
  label->SetCaption("Label");
  label->SetColor(0x00FFFF);
  auto* view = new TListView(form);
  view->SetParent(form);
  view->SetBorderStyle(bsNone);
  view->SetViewStyle(TViewStyle::vsReport);
  view->SetBounds(120, 120, 150, 70);
  view->Columns().Add()->SetCaption("Column");
  view->Items().Add("row");
  view->Items()[0]->SetSelected(true);
  view->SetHideSelection(false);
  hb->Run();
  struct Case {
    const char* what;
    TControl* control;
    TPoint probe;       // a pixel in the control's client coordinates
    uint32_t expected;  // its colour in the off-screen picture
  };
  const std::vector<Case> cases = {
      {"list: the selected row", list, {list->ClientWidth() - 3, list->ItemRect(1).Top + 2}, Rgb(clHighlight)},
      {"list: below the rows", list, {50, 55}, Rgb(clWindow)},
      {"page control: the page frame", pages, {pages->DisplayRect().Left - 2, pages->DisplayRect().Top + 10}, Rgb(clBtnHighlight)},
      {"label: its colour", label, {label->Width() - 1, 1}, Rgb(0x00FFFF)},
      {"list view: the selected caption", view, {view->Items()[0]->DisplayRect(drLabel).Left + 1, view->Items()[0]->DisplayRect(drLabel).Top + 2}, Rgb(clHighlight)},
      {"list view's header: a section's face", view->Header(), {20, 4}, Rgb(clBtnFace)},
  };
  for (const Case& c : cases) {
    TBitmap picture(c.control->Width(), c.control->Height(), TPixelFormat::pf32bit);
    picture.Fill(0xFF102030u);  // anything the control does not paint stays this
    TCanvas canvas(picture);
    const auto wParam = reinterpret_cast<WPARAM>(&canvas);
    c.control->Perform(WM_ERASEBKGND, wParam, 0);
    c.control->Perform(WM_PAINT, wParam, 0);
    EXPECT_EQ(picture.Pixel(c.probe.X, c.probe.Y) & 0xFFFFFFu, c.expected) << c.what;
  }
  // Painting into a picture leaves the window's own update state alone: nothing is pending.
  TRect update;
  EXPECT_FALSE(GetUpdateRect(list->Handle(), &update, false));
}

}  // namespace
}  // namespace velvora::platform::test
