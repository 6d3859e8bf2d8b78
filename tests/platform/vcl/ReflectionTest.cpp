// Notifications a child sends its parent come back to the child as CN_... messages, so a
// control answers its own colours (a transparent edit) and handles its own notifications.

#include "tests/platform/vcl/VclTestSupport.h"

namespace velvora::platform::test {
namespace {

// Paints transparently: transparent text background, its font colour, no background brush.
class TTransparentBox : public TColorBox {
 public:
  using TColorBox::TColorBox;
  std::vector<UINT> reflected;

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg >= CN_BASE) reflected.push_back(m.Msg);
    if (m.Msg == CN_CTLCOLOREDIT || m.Msg == CN_CTLCOLORSTATIC) {
      HDC dc = reinterpret_cast<HDC>(m.WParam);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, FFont.Color());
      m.Result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
      return;
    }
    if (m.Msg == CN_NOTIFY || m.Msg == CN_DRAWITEM || m.Msg == CN_COMMAND || m.Msg == CN_VSCROLL) {
      m.Result = 77;
      return;
    }
    TColorBox::WndProc(m);
  }
};

TEST_F(VclTest, ControlsAnswerTheirOwnColoursAndNotifications) {
  TForm* form = NewForm(100, 100, 300, 200);
  auto* box = new TTransparentBox(form);
  box->Font().SetColor(0x0000FF);
  box->SetParent(form);
  auto* plain = new TColorBox(form, 0x00AA00);
  plain->Font().SetColor(0x112233);
  plain->SetParent(form);
  WNDCLASS raw;
  raw.lpszClassName = "RawChild";
  RegisterClass(raw);
  HWND foreign = CreateWindowEx(0, "RawChild", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, form->Handle());

  struct TCase {
    const char* what;
    HWND control;
    UINT msg;
    bool nullBrush;
    TColor brush, text;
    int bkMode;
  };
  const TCase cases[] = {
      // The transparent edit of the skinned controls: nothing behind its text.
      {"transparent edit", box->Handle(), WM_CTLCOLOREDIT, true, 0, 0x0000FF, TRANSPARENT},
      {"transparent static", box->Handle(), WM_CTLCOLORSTATIC, true, 0, 0x0000FF, TRANSPARENT},
      // A control that does not answer paints in its own font colour on its own colour.
      {"class library default", plain->Handle(), WM_CTLCOLOREDIT, false, 0x00AA00, 0x112233, OPAQUE},
      // A window that is no control of the class library gets the system colours.
      {"not a control", foreign, WM_CTLCOLOREDIT, false, GetSysColor(COLOR_WINDOW),
       GetSysColor(COLOR_WINDOWTEXT), OPAQUE},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    HDC dc = GetDC(c.control);
    HBRUSH brush = GetControlBrush(c.control, c.msg, dc);
    TColor color = 0;
    EXPECT_EQ(GetBrushColor(brush, color), !c.nullBrush);
    if (!c.nullBrush) {
      EXPECT_EQ(color, c.brush);
    }
    EXPECT_EQ(dc->Font().Color(), c.text);
    EXPECT_EQ(dc->BkMode(), c.bkMode);
    ReleaseDC(c.control, dc);
  }

  // Notifications name their sender in different places; each comes back to it.
  box->reflected.clear();
  NMHDR hdr{box->Handle(), 5, 1};
  DRAWITEMSTRUCT item;
  item.hwndItem = box->Handle();
  HWND parent = form->Handle();
  EXPECT_EQ(SendMessage(parent, WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&hdr)), 77);
  EXPECT_EQ(SendMessage(parent, WM_DRAWITEM, 5, reinterpret_cast<LPARAM>(&item)), 77);
  EXPECT_EQ(SendMessage(parent, WM_COMMAND, 5, HandleToLParam(box->Handle())), 77);
  EXPECT_EQ(SendMessage(parent, WM_VSCROLL, 0, HandleToLParam(box->Handle())), 77);
  EXPECT_EQ(box->reflected, (std::vector<UINT>{CN_NOTIFY, CN_DRAWITEM, CN_COMMAND, CN_VSCROLL}));
}

}  // namespace
}  // namespace velvora::platform::test
