// Context menus come from WM_CONTEXTMENU: the default processing of a right-button release
// (screen point) and of Shift+F10 or the menu key (-1, -1: at the control's centre); a
// control's own handler can replace the menu.

#include <functional>

#include "platform/vcl/PopupMenu.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace velvora::platform::test {
namespace {

// Records where it would open instead of running a menu.
class TRecordingMenu : public TPopupMenu {
 public:
  using TPopupMenu::TPopupMenu;
  std::vector<TPoint> opened;
  void Popup(int x, int y) override { opened.push_back({x, y}); }
};

TEST_F(VclTest, ContextMenusOpenFromWmContextMenu) {
  struct TCase {
    const char* what;
    std::function<void(TForm*, TColorBox*, THeadlessBackend*)> act;
    bool replaced;       // the box answers WM_CONTEXTMENU itself
    std::vector<TPoint> opened;
    const char* component;  // the menu's PopupComponent
  };
  // The form's client area starts at (100, 100); the box at (10, 10), 50 x 30; the paint box
  // at (100, 10).
  const std::vector<TCase> cases = {
      {"right click on a control", [](TForm*, TColorBox*, THeadlessBackend* hb) { hb->Click(120, 115, mbRight); },
       false, {{120, 115}}, "box"},
      {"right click on a windowless control: the form's menu", [](TForm*, TColorBox*, THeadlessBackend* hb) {
         hb->Click(205, 115, mbRight);
       },
       false, {{205, 115}}, "paint"},
      {"Shift+F10: at the centre", [](TForm*, TColorBox* box, THeadlessBackend* hb) {
         box->SetFocus();
         hb->KeyDown(VK_SHIFT);
         hb->KeyDown(VK_F10);
         hb->KeyUp(VK_F10);
         hb->KeyUp(VK_SHIFT);
       },
       false, {{135, 125}}, "box"},
      {"the menu key", [](TForm*, TColorBox* box, THeadlessBackend* hb) {
         box->SetFocus();
         hb->KeyDown(VK_APPS);
         hb->KeyUp(VK_APPS);
       },
       false, {{135, 125}}, "box"},
      {"a handler of its own", [](TForm*, TColorBox*, THeadlessBackend* hb) { hb->Click(120, 115, mbRight); },
       true, {}, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TForm* form = NewForm(100, 100, 300, 200);
    auto* boxMenu = new TRecordingMenu(form);
    auto* formMenu = new TRecordingMenu(form);
    form->SetPopupMenu(formMenu);
    auto* box = new TColorBox(form);
    box->SetName("box");
    box->SetBounds(10, 10, 50, 30);
    box->SetParent(form);
    box->SetPopupMenu(boxMenu);
    auto* paint = new TPaintBox(form);
    paint->SetName("paint");
    paint->SetBounds(100, 10, 50, 30);
    paint->SetParent(form);
    int ownHandler = 0;
    if (c.replaced) {
      TWndMethod previous = box->WindowProc;
      box->WindowProc = [previous, &ownHandler](TMessage& m) {
        if (m.Msg == WM_CONTEXTMENU) {
          ++ownHandler;
          m.Result = 1;
          return;
        }
        previous(m);
      };
    }
    form->Show();
    hb->Run();
    c.act(form, box, hb);
    hb->Run();
    std::vector<TPoint> opened = boxMenu->opened;
    opened.insert(opened.end(), formMenu->opened.begin(), formMenu->opened.end());
    EXPECT_EQ(opened, c.opened);
    TRecordingMenu* used = !boxMenu->opened.empty() ? boxMenu : !formMenu->opened.empty() ? formMenu : nullptr;
    EXPECT_EQ(used && used->PopupComponent() ? used->PopupComponent()->Name() : "", c.component);
    EXPECT_EQ(ownHandler, c.replaced ? 1 : 0);
    delete form;
  }
}

}  // namespace
}  // namespace velvora::platform::test
