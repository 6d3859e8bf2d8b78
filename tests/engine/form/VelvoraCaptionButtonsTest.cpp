// The skinned form's caption buttons on the headless core: the plain frame's own buttons when
// there is no skin, the skin's buttons after the skin changes whether it draws the frame,
// which buttons show for the border icons and the form's settings, the system-menu button
// opening on the press, a press on the skinned caption reaching the program, and texts
// taken from the program's resource-string table even when it leaves them empty.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/form/Velvora.h"
#include "engine/skindata/ResourceStrings.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/graphics/Bitmap.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MenuItem.h"
#include "platform/vcl/PopupMenu.h"
#include "platform/win/WinApi.h"
#include "tests/support/GeneratedSkins.h"
#include "tests/support/HeadlessWorld.h"
#include "tests/support/TestOutput.h"

using namespace velvora;
using namespace velvora::engine;
using namespace velvora::platform;

namespace {

std::string Linen() { return (velvora::test::GeneratedSkinsDir() / "linen/skin.ini").string(); }

TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

class CaptionButtonsTest : public velvora::test::HeadlessWorld {
 protected:
  // A sizeable non-client form; `skin` says what skin data it gets.
  enum class Skin { None, Empty, FailedLoad, Linen };
  struct Framed {
    TForm* form;
    TspVelvora* v;
    TspSkinData* sd;
  };
  Framed Make(Skin skin, TBorderIcons icons = biSystemMenu | biMinimize | biMaximize) {
    auto* form = new TForm(&Application());
    form->SetBorderStyle(bsSizeable);
    form->SetBorderIcons(icons);
    form->SetCaption("Plain");
    form->SetBounds(100, 100, 320, 200);
    auto* v = new TspVelvora(form);
    TspSkinData* sd = nullptr;
    if (skin != Skin::None) {
      sd = new TspSkinData(form);
      sd->SetShowLayeredBorders(false);
      v->SetSkinData(sd);
      if (skin == Skin::FailedLoad) {
        try {
          sd->LoadFromFile((velvora::test::TestOutputDir() / "no-such-skin/skin.ini").string());
        } catch (const std::exception&) {
        }
      } else if (skin == Skin::Linen) {
        sd->LoadFromFile(Linen());
      }
    }
    form->Show();
    SetActiveWindow(form->WindowHandle());
    hb->Run();
    return {form, v, sd};
  }
  static TRect Bounds(const Framed& f) {
    TRect r;
    GetWindowRect(f.form->WindowHandle(), r);
    return r;
  }
  TspActiveSkinObject* Button(const Framed& f, const std::string& name) {
    return f.v->Object(f.v->GetIndex(name));
  }
  // Moves onto a button (one tick of the mouse timer) and clicks it.
  void ClickButton(const Framed& f, const std::string& name) {
    const TRect b = Bounds(f);
    const TPoint c = Centre(Button(f, name)->ObjectRect());
    hb->MouseMove(b.Left + c.X, b.Top + c.Y);
    hb->Advance(60);
    hb->Click(b.Left + c.X, b.Top + c.Y);
    hb->Run();
  }
  std::vector<std::string> VisibleButtons(const Framed& f) {
    std::vector<std::string> names;
    for (const auto& o : f.v->ObjectList())
      if (auto* b = dynamic_cast<TspSkinStdButtonObject*>(o.get()); b && b->Visible())
        names.push_back(b->IDName());
    return names;
  }
  void Shot(const std::string& name) {
    SavePngToFile(hb->SnapshotScreen(), velvora::test::SnapshotPath("velvora-" + name + ".png"));
  }
};

// Without a skin (none assigned, an empty one, one whose load failed) the plain frame has its
// six caption buttons, and they work: maximize and back, minimize (parked), close.
TEST_F(CaptionButtonsTest, PlainFrameHasWorkingDefaultCaptionButtons) {
  const struct {
    Skin skin;
    const char* name;
  } cases[] = {{Skin::None, "no skin data"}, {Skin::Empty, "empty skin data"},
               {Skin::FailedLoad, "failed load"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Install({});
    Framed f = Make(c.skin);
    ASSERT_FALSE(f.v->Skinned());
    const std::vector<std::string> all{"closebutton", "maxbutton",     "minbutton",
                                       "rollupbutton", "sysmenubutton", "traybutton"};
    ASSERT_EQ(f.v->ObjectList().size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(f.v->ObjectList()[i]->IDName(), all[i]);
    // Shown by the border icons: roll-up yes (on by default), tray no.
    EXPECT_EQ(VisibleButtons(f), (std::vector<std::string>{"closebutton", "maxbutton", "minbutton",
                                                           "rollupbutton", "sysmenubutton"}));
    // Laid out right to left from the right edge, 17 px square at top 4; the system menu at
    // the left.
    EXPECT_EQ(Button(f, "closebutton")->ObjectRect(), (TRect{300, 4, 317, 21}));
    EXPECT_EQ(Button(f, "maxbutton")->ObjectRect(), (TRect{283, 4, 300, 21}));
    EXPECT_EQ(Button(f, "sysmenubutton")->ObjectRect(), (TRect{3, 4, 20, 21}));

    // Hot under the pointer, drawn in its hot colours (frame 12020539, fill 15979713).
    const TRect b = Bounds(f);
    const TRect close = Button(f, "closebutton")->ObjectRect();
    hb->MouseMove(b.Left + close.Left + 2, b.Top + close.Top + 2);
    hb->Advance(60);
    EXPECT_TRUE(Button(f, "closebutton")->Active());
    const TBitmap shot = hb->SnapshotWindow(GetNativeWindow(f.form->WindowHandle()));
    EXPECT_EQ(PixelToColor(shot.Pixel(close.Left + 2, close.Top + 2)) & 0xFFFFFF, 15979713);
    EXPECT_EQ(PixelToColor(shot.Pixel(close.Left, close.Top + 8)) & 0xFFFFFF, 12020539);
    if (c.skin == Skin::None) Shot("plain-frame-hot-close");

    ClickButton(f, "maxbutton");
    EXPECT_EQ(f.v->WindowState(), wsMaximized);
    ClickButton(f, "maxbutton");
    EXPECT_EQ(f.v->WindowState(), wsNormal);
    EXPECT_EQ(Bounds(f), (TRect{100, 100, 420, 300}));
    ClickButton(f, "minbutton");
    EXPECT_EQ(f.v->WindowState(), wsMinimized);
    ClickButton(f, "minbutton");  // a parked form's minimize button restores it
    EXPECT_EQ(f.v->WindowState(), wsNormal);
    ClickButton(f, "closebutton");
    EXPECT_FALSE(IsWindowVisible(f.form->WindowHandle()));
  }
}

// The skin data's SkinnableForm changed while the form is open: off leaves the frame to the
// window system (no objects, no shape, the core's client rectangle), on brings the skin's
// frame and live buttons back.
TEST_F(CaptionButtonsTest, SkinnableFormChangedAtRunTimeRebuildsTheFrame) {
  Framed f = Make(Skin::Linen);
  ASSERT_TRUE(f.v->Skinned());
  const size_t objects = f.v->ObjectList().size();
  ASSERT_GT(objects, 0u);
  ASSERT_NE(f.v->WindowRegion(), nullptr);
  TRect skinnedClient;
  GetClientRect(f.form->WindowHandle(), skinnedClient);

  f.sd->SetSkinnableForm(false);
  hb->Run();
  EXPECT_TRUE(f.v->ObjectList().empty());
  EXPECT_EQ(f.v->WindowRegion(), nullptr);
  TRect plainClient;
  GetClientRect(f.form->WindowHandle(), plainClient);
  EXPECT_NE(plainClient, skinnedClient);  // the window system's frame now
  // The frame is not ours: no hit test of ours.
  const TRect b = Bounds(f);
  EXPECT_NE(SendMessage(f.form->WindowHandle(), WM_NCHITTEST, 0,
                        PointToLParam({b.Right - 10, b.Top + 10})),
            HTOBJECT);

  f.sd->SetSkinnableForm(true);
  hb->Run();
  EXPECT_EQ(f.v->ObjectList().size(), objects);
  EXPECT_NE(f.v->WindowRegion(), nullptr);
  TRect again;
  GetClientRect(f.form->WindowHandle(), again);
  EXPECT_EQ(again, skinnedClient);
  // And the buttons are alive.
  ClickButton(f, "maxbutton");
  EXPECT_EQ(f.v->WindowState(), wsMaximized);
  ClickButton(f, "closebutton");
  EXPECT_FALSE(IsWindowVisible(f.form->WindowHandle()));
}

// Which caption buttons show: the form's border icons, the component's roll-up and tray
// icons, HideCaptionButtons, HideCloseButton and DisableSystemMenu. A change of the border
// icons applies at once.
TEST_F(CaptionButtonsTest, CaptionButtonsFollowBorderIconsAndTheFormsSettings) {
  struct Case {
    const char* name;
    TBorderIcons icons;
    bool rollUp, tray, hideAll, hideClose, noSysMenu;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"defaults", biSystemMenu | biMinimize | biMaximize, true, false, false, false, false,
       {"closebutton", "maxbutton", "minbutton", "rollupbutton", "sysmenubutton"}},
      {"an about box: no icons, no roll-up, no tray", 0, false, false, false, false, false,
       {"closebutton"}},
      {"tray on, maximize off", biSystemMenu | biMinimize, true, true, false, false, false,
       {"closebutton", "minbutton", "rollupbutton", "sysmenubutton", "traybutton"}},
      {"no close button, system menu disabled", biSystemMenu | biMaximize, false, false, false,
       true, true, {"maxbutton"}},
      {"all hidden", biSystemMenu | biMinimize | biMaximize, true, true, true, false, false, {}},
  };
  for (const Skin skin : {Skin::None, Skin::Linen}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (skin == Skin::None ? " (plain)" : " (skinned)"));
      Install({});
      Framed f = Make(skin, c.icons);
      f.v->SetBorderIconRollUp(c.rollUp);
      f.v->SetBorderIconMinimizeToTray(c.tray);
      f.v->SetHideCaptionButtons(c.hideAll);
      f.v->SetHideCloseButton(c.hideClose);
      f.v->SetDisableSystemMenu(c.noSysMenu);
      f.v->CheckCaptionButtons();
      std::vector<std::string> shown = VisibleButtons(f), want = c.shown;
      std::sort(shown.begin(), shown.end());  // a skin lists its buttons in its own order
      std::sort(want.begin(), want.end());
      EXPECT_EQ(shown, want);
    }
  }
  // The form's border icons changed later: the maximize button goes and comes.
  Install({});
  Framed f = Make(Skin::Linen);
  f.form->SetBorderIcons(biSystemMenu | biMinimize);
  hb->Run();
  EXPECT_FALSE(Button(f, "maxbutton")->Visible());
  // The buttons left close up at the right edge.
  EXPECT_EQ(Button(f, "minbutton")->ObjectRect().Right,
            Button(f, "closebutton")->ObjectRect().Left - f.v->Layout().NewButtonsOffset);
  f.form->SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
  hb->Run();
  EXPECT_TRUE(Button(f, "maxbutton")->Visible());
}

// The system-menu button opens its menu on the press (the release comes while it is open),
// stays down while it is open and comes up when it closes.
TEST_F(CaptionButtonsTest, SystemMenuButtonOpensOnThePress) {
  for (const Skin skin : {Skin::None, Skin::Linen}) {
    SCOPED_TRACE(skin == Skin::None ? "plain" : "skinned");
    Install({});
    Framed f = Make(skin);
    auto* button = dynamic_cast<TspSkinStdButtonObject*>(Button(f, "sysmenubutton"));
    ASSERT_NE(button, nullptr);
    const TRect b = Bounds(f);
    const TPoint c = Centre(button->ObjectRect());
    hb->MouseMove(b.Left + c.X, b.Top + c.Y);
    hb->Advance(60);
    hb->MouseDown();
    hb->Run();
    TspSkinMenu* menu = f.v->HostSkinMenu();
    ASSERT_TRUE(menu && menu->Visible());
    EXPECT_TRUE(button->Down());
    EXPECT_TRUE(f.v->InMenu());
    // Under the button.
    TRect m;
    GetWindowRect(menu->PopupWindow(0)->WindowHandle(), m);
    EXPECT_EQ(m.Top, b.Top + button->ObjectRect().Bottom);
    hb->MouseUp();
    hb->Run();
    EXPECT_TRUE(menu->Visible());  // the release does not run anything
    EXPECT_EQ(f.v->WindowState(), wsNormal);
    Shot(skin == Skin::None ? "plain-sysmenu-open" : "linen-sysmenu-open");
    menu->Hide();
    hb->Run();
    EXPECT_FALSE(button->Down());
    EXPECT_FALSE(f.v->InMenu());
  }
}

// A press on the skinned caption in non-client mode reaches the program as the caption
// object's mouse-down, before the move loop takes the pointer; the drag still moves the form.
TEST_F(CaptionButtonsTest, PressOnTheSkinnedCaptionRaisesMouseDownAndStillDrags) {
  Framed f = Make(Skin::Linen);
  std::vector<std::string> downs;
  f.v->OnMouseDownEvent = [&](const std::string& name, int, int, const TRect&, TMouseButton b) {
    if (b == mbLeft) downs.push_back(name);
  };
  const TRect b = Bounds(f);
  const TPoint cap{60, 14};
  ASSERT_EQ(f.v->SkinNCHitTest(cap), HTCAPTION);
  hb->MouseMove(b.Left + cap.X, b.Top + cap.Y);
  hb->Advance(60);
  hb->MouseDown();
  hb->MouseMove(b.Left + cap.X + 30, b.Top + cap.Y + 20);
  hb->MouseUp();
  hb->Run();
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_TRUE(dynamic_cast<TspSkinCaptionObject*>(f.v->Object(f.v->GetIndex(downs[0]))));
  EXPECT_EQ(f.v->MouseCaptureObject(), -1);
  EXPECT_EQ(Bounds(f).Left, b.Left + 30);
  EXPECT_EQ(Bounds(f).Top, b.Top + 20);
}

// With a resource-string table the program's texts are used as they are, also empty ones;
// English only without a table.
TEST_F(CaptionButtonsTest, EmptyResourceTextsStayEmpty) {
  Framed f = Make(Skin::Linen);
  auto* rs = new TspResourceStrData(f.form);
  TStringList lines = rs->ResStrings();
  for (int i = 0; i < lines.Count(); ++i) {
    std::string& l = lines[i];
    if (l.rfind("CLOSEBUTTON_HINT=", 0) == 0) l = "CLOSEBUTTON_HINT=";
    if (l.rfind("MI_MINCAPTION=", 0) == 0) l = "MI_MINCAPTION=";
    if (l.rfind("MAXBUTTON_HINT=", 0) == 0) l = "MAXBUTTON_HINT=Groesser";
  }
  rs->SetResStrings(lines);
  f.sd->SetResourceStrData(rs);
  hb->Run();
  EXPECT_EQ(Button(f, "closebutton")->Hint(), "");
  EXPECT_EQ(Button(f, "maxbutton")->Hint(), "Groesser");
  TMenuItem& items = f.v->GetSystemMenuItems()->Items();
  ASSERT_GT(items.Count(), 0);
  EXPECT_EQ(items.Items(0)->Name(), "VEL_MINITEM");
  EXPECT_EQ(items.Items(0)->Caption(), "");
  // Without a table: the English texts.
  f.sd->SetResourceStrData(nullptr);
  hb->Run();
  EXPECT_EQ(Button(f, "closebutton")->Hint(), "Close");
  EXPECT_EQ(f.v->GetSystemMenuItems()->Items().Items(0)->Caption(), "Mi&nimize");
}

}  // namespace

// The caption menu button in the skinned frame: at the caption's left after the system-menu
// button when the form asks for it, the caption giving it room; the form's text on its face; a
// click opens the form's menu button menu.
TEST_F(CaptionButtonsTest, CaptionMenuButtonInTheFrame) {
  Framed f = Make(Skin::Linen);
  auto* popup = new TPopupMenu(f.form);
  auto* item = new TMenuItem(popup);
  item->SetCaption("Open");
  popup->Items().Add(item);
  TMenuItem* opened = nullptr;
  f.v->SetMenuPopup([&](TMenuItem* items, const TRect&, bool) { opened = items; });
  TspActiveSkinObject* button = Button(f, "captionmenubutton");
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->Visible());  // not asked for
  const TBitmap before = hb->SnapshotWindow(GetNativeWindow(f.form->WindowHandle()));
  f.v->SetMenuButtonVisible(true);
  f.v->SetMenuButtonCaption("File");
  f.v->SetMenuButtonPopupMenu(popup);
  f.v->CheckCaptionButtons();
  hb->Run();
  ASSERT_TRUE(button->Visible());
  // The caption starts at 28 (the 22 wide system-menu button at 6, 2 apart): + 5; 70 wide
  // (MenuButtonWidth) at the skin's row 4, 22 high; the caption goes on 5 right of it.
  EXPECT_EQ(button->ObjectRect(), (TRect{33, 4, 103, 26}));
  EXPECT_EQ(Button(f, "caption")->ObjectRect().Left, 108);
  const TBitmap after = hb->SnapshotWindow(GetNativeWindow(f.form->WindowHandle()));
  Shot("caption-menu-button");
  int changed = 0;
  for (int y = 6; y < 24; ++y)
    for (int x = 40; x < 96; ++x) changed += before.Pixel(x, y) != after.Pixel(x, y);
  EXPECT_GT(changed, 40);
  ClickButton(f, "captionmenubutton");
  EXPECT_EQ(opened, &popup->Items());
}

// Every option that changes the frame's geometry takes effect on a shown form when it is set:
// the caption lays out again and repaints (no CheckCaptionButtons), and a size limit brings the
// window's current size within it (the layout follows the new size).
TEST_F(CaptionButtonsTest, GeometryOptionsRelayOutAShownForm) {
  struct Look {
    TRect caption, menuButton, bounds;
    int layoutWidth = 0, layoutHeight = 0;
    std::vector<std::string> buttons;
    TBitmap picture;
  };
  auto look = [&](const Framed& f) {
    hb->Run();
    Look l;
    l.caption = Button(f, "caption")->ObjectRect();
    TspActiveSkinObject* menuButton = Button(f, "captionmenubutton");
    if (menuButton->Visible()) l.menuButton = menuButton->ObjectRect();
    l.bounds = Bounds(f);
    l.layoutWidth = f.v->Layout().FormWidth;
    l.layoutHeight = f.v->Layout().FormHeight;
    l.buttons = VisibleButtons(f);
    std::sort(l.buttons.begin(), l.buttons.end());
    l.picture = hb->SnapshotWindow(GetNativeWindow(f.form->WindowHandle()));
    return l;
  };
  // Pixels that differ inside r (window coordinates).
  auto changed = [](const Look& a, const Look& b, const TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += a.picture.Pixel(x, y) != b.picture.Pixel(x, y);
    return n;
  };
  auto without = [](std::vector<std::string> names, const std::string& name) {
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
    return names;
  };
  struct Case {
    const char* name;
    std::function<void(TspVelvora&)> prepare, set;
    std::function<void(const Look& before, const Look& after)> expect;
  };
  auto menuButtonOn = [](TspVelvora& v) {
    v.SetMenuButtonVisible(true);
    v.SetMenuButtonCaption("File");
  };
  const Case cases[] = {
      {"menu button shown", nullptr, menuButtonOn,
       [&](const Look& b, const Look& a) {
         EXPECT_TRUE(b.menuButton.IsEmpty());
         EXPECT_EQ(a.menuButton, (TRect{33, 4, 103, 26}));
         EXPECT_EQ(a.caption.Left, 108);
         EXPECT_GT(changed(b, a, {40, 6, 96, 24}), 40);
       }},
      {"menu button wider", menuButtonOn, [](TspVelvora& v) { v.SetMenuButtonWidth(100); },
       [&](const Look& b, const Look& a) {
         EXPECT_EQ(a.menuButton.Width(), 100);
         EXPECT_EQ(a.caption.Left, b.caption.Left + 30);
       }},
      {"menu button caption", menuButtonOn,
       [](TspVelvora& v) { v.SetMenuButtonCaption("Window"); },
       [&](const Look& b, const Look& a) {
         EXPECT_EQ(a.menuButton, b.menuButton);
         EXPECT_GT(changed(b, a, b.menuButton), 20);
       }},
      {"menu button text moved by its margin", menuButtonOn,
       [](TspVelvora& v) { v.SetMenuButtonMargin(30); },
       [&](const Look& b, const Look& a) { EXPECT_GT(changed(b, a, b.menuButton), 20); }},
      {"menu button hidden again", menuButtonOn,
       [](TspVelvora& v) { v.SetMenuButtonVisible(false); },
       [&](const Look& b, const Look& a) {
         EXPECT_TRUE(a.menuButton.IsEmpty());
         EXPECT_EQ(a.caption.Left, b.caption.Left - 80);
       }},
      {"close button hidden", nullptr, [](TspVelvora& v) { v.SetHideCloseButton(true); },
       [&](const Look& b, const Look& a) {
         EXPECT_EQ(a.buttons, without(b.buttons, "closebutton"));
         EXPECT_GT(changed(b, a, b.caption), 0);
       }},
      {"all caption buttons hidden", nullptr,
       [](TspVelvora& v) { v.SetHideCaptionButtons(true); },
       [&](const Look&, const Look& a) { EXPECT_TRUE(a.buttons.empty()); }},
      {"system menu disabled", nullptr, [](TspVelvora& v) { v.SetDisableSystemMenu(true); },
       [&](const Look& b, const Look& a) {
         EXPECT_EQ(a.buttons, without(b.buttons, "sysmenubutton"));
       }},
      {"roll-up button off", nullptr, [](TspVelvora& v) { v.SetBorderIconRollUp(false); },
       [&](const Look& b, const Look& a) {
         EXPECT_EQ(a.buttons, without(b.buttons, "rollupbutton"));
       }},
      {"tray button on", nullptr, [](TspVelvora& v) { v.SetBorderIconMinimizeToTray(true); },
       [&](const Look& b, const Look& a) {
         std::vector<std::string> want = b.buttons;
         want.push_back("traybutton");
         std::sort(want.begin(), want.end());
         EXPECT_EQ(a.buttons, want);
       }},
      {"minimum width above the current", nullptr, [](TspVelvora& v) { v.SetMinWidth(400); },
       [&](const Look& b, const Look& a) {
         EXPECT_EQ(a.bounds, (TRect{b.bounds.Left, b.bounds.Top, b.bounds.Left + 400, b.bounds.Bottom}));
         EXPECT_EQ(a.layoutWidth, 400);
         EXPECT_GT(a.caption.Width(), b.caption.Width());
       }},
      {"maximum height below the current", nullptr, [](TspVelvora& v) { v.SetMaxHeight(150); },
       [&](const Look& b, const Look& a) {
         EXPECT_EQ(a.bounds.Height(), 150);
         EXPECT_EQ(a.bounds.Width(), b.bounds.Width());
         EXPECT_EQ(a.layoutHeight, 150);
       }},
      {"minimum client size", nullptr,
       [](TspVelvora& v) {
         v.SetMinClientWidth(500);
         v.SetMinClientHeight(300);
       },
       [&](const Look& b, const Look& a) {
         EXPECT_GT(a.bounds.Width(), 500);
         EXPECT_GT(a.bounds.Height(), 300);
         EXPECT_EQ(a.layoutWidth, a.bounds.Width());
         EXPECT_EQ(a.layoutHeight, a.bounds.Height());
         EXPECT_EQ(a.bounds.Left, b.bounds.Left);
         EXPECT_EQ(a.bounds.Top, b.bounds.Top);
       }},
      {"maximum client width", nullptr, [](TspVelvora& v) { v.SetMaxClientWidth(200); },
       [&](const Look& b, const Look& a) {
         EXPECT_LT(a.bounds.Width(), b.bounds.Width());
         EXPECT_EQ(a.layoutWidth, a.bounds.Width());
       }},
      {"limits the size already keeps", nullptr,
       [](TspVelvora& v) {
         v.SetMinWidth(100);
         v.SetMaxHeight(600);
       },
       [&](const Look& b, const Look& a) { EXPECT_EQ(a.bounds, b.bounds); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install({});
    Framed f = Make(Skin::Linen);
    auto* popup = new TPopupMenu(f.form);
    f.v->SetMenuButtonPopupMenu(popup);
    if (c.prepare) c.prepare(*f.v);
    const Look before = look(f);
    c.set(*f.v);
    const Look after = look(f);
    c.expect(before, after);
    if (std::string(c.name) == "menu button wider") Shot("caption-menu-button-wider");
  }
}
