// Cancel mode in the class library: WM_CANCELMODE reaches every control of the window as
// CM_CANCELMODE with its sender; a focus change tells the control that loses it; presses that
// were cancelled end without a click.

#include "tests/platform/vcl/VclTestSupport.h"

namespace velvora::platform::test {
namespace {

// Records CM_CANCELMODE with the name of its sender.
void LogCancelMode(TControl* c, const std::string& name, std::vector<std::string>& log) {
  TWndMethod previous = c->WindowProc;
  c->WindowProc = [previous, name, &log](TMessage& m) {
    if (m.Msg == CM_CANCELMODE) {
      auto* sender = reinterpret_cast<TControl*>(m.LParam);
      log.push_back(name + "<" + (sender ? sender->Name() : std::string("-")));
    }
    previous(m);
  };
}

TEST_F(VclTest, CancelModeReachesEveryControlWithItsSender) {
  TForm* form = NewForm(100, 100, 300, 200);
  form->SetName("form");
  auto* panel = new TColorBox(form);
  panel->SetName("panel");
  panel->SetBounds(10, 10, 200, 100);
  panel->SetParent(form);
  auto* inner = new TColorBox(form);
  inner->SetName("inner");
  inner->SetParent(panel);
  auto* paint = new TPaintBox(form);
  paint->SetName("paint");
  paint->SetParent(form);
  auto* other = new TColorBox(form);
  other->SetName("other");
  other->SetBounds(220, 10, 50, 30);
  other->SetParent(form);
  form->Show();
  std::vector<std::string> log;
  for (auto [c, n] : {std::pair<TControl*, const char*>{form, "form"}, {panel, "panel"},
                      {inner, "inner"}, {paint, "paint"}, {other, "other"}})
    LogCancelMode(c, n, log);

  struct TCase {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> log;
  };
  const std::vector<TCase> cases = {
      // A modal form disables this one: everything on it hears who cancelled.
      {"form disabled", [&] { EnableWindow(form->Handle(), false); },
       {"form<form", "panel<form", "inner<form", "paint<form", "other<form"}},
      // Cancel mode sent to a control reaches it and what lies below it.
      {"panel cancelled", [&] { SendMessage(panel->Handle(), WM_CANCELMODE, 0, 0); },
       {"panel<panel", "inner<panel"}},
      // The focus moving from inner to other: inner ends its mode, sender = the new focus.
      {"focus moves",
       [&] {
         inner->SetFocus();
         log.clear();
         other->SetFocus();
       },
       {"inner<other"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    EnableWindow(form->Handle(), true);
    log.clear();
    c.act();
    EXPECT_EQ(log, c.log);
  }
}

TEST_F(VclTest, APressCancelledByAModalFormEndsWithoutAClick) {
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "plain press");
    TForm* form = NewForm(100, 100, 300, 200);
    auto* button = new TColorBox(form);
    button->SetBounds(10, 10, 60, 25);
    button->SetParent(form);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    const TPoint o = button->ClientOrigin();
    hb->MouseMove(o.X + 5, o.Y + 5);
    hb->MouseDown();
    hb->Run();
    EXPECT_TRUE(button->MouseCapture());
    if (cancel) {
      EnableWindow(form->Handle(), false);  // what ShowModal does to the forms below it
      EnableWindow(form->Handle(), true);
      EXPECT_FALSE(button->MouseCapture());
    }
    hb->MouseUp();
    hb->Run();
    EXPECT_EQ(clicks, cancel ? 0 : 1);
    delete form;
  }
}

}  // namespace
}  // namespace velvora::platform::test

namespace velvora::platform::test {
namespace {

TEST_F(VclTest, ConstraintsLimitTheSizeOfControlsAndTheFrameOfForms) {
  TForm* form = NewForm(100, 100, 300, 200, bsSizeable);
  auto* box = new TColorBox(form);
  box->SetParent(form);
  box->SetConstraints({20, 10, 100, 50});
  box->SetBounds(0, 0, 500, 5);
  EXPECT_EQ(box->BoundsRect(), (TRect{0, 0, 100, 10}));
  box->SetConstraints({});  // a roll-up clears them and can go smaller
  box->SetBounds(0, 0, 5, 5);
  EXPECT_EQ(box->BoundsRect(), (TRect{0, 0, 5, 5}));
  // The form's window itself cannot be made smaller than its constraints, also by a program.
  form->SetConstraints({200, 150, 0, 0});
  form->Show();
  MoveWindow(form->Handle(), 100, 100, 120, 90, true);
  TRect r;
  GetWindowRect(form->Handle(), r);
  EXPECT_EQ(r.Width(), 200);
  EXPECT_EQ(r.Height(), 150);
  EXPECT_EQ(form->Width(), 200);
}

}  // namespace
}  // namespace velvora::platform::test

namespace velvora::platform::test {
namespace {

TEST_F(VclTest, AFormSitsInsideAnotherAsAChildWindow) {
  TForm* outer = NewForm(100, 100, 300, 200);
  TForm* preview = NewForm(600, 100, 120, 80);
  auto* button = new TColorBox(preview);
  button->SetBounds(10, 10, 50, 30);
  button->SetParent(preview);
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  preview->SetParent(outer);
  preview->SetBounds(20, 20, 120, 80);
  outer->Show();
  preview->Show();
  hb->Run();
  EXPECT_EQ(GetAncestor(preview->Handle(), GA_PARENT), outer->Handle());
  EXPECT_EQ(GetNativeWindow(preview->Handle()), 0u);
  const TPoint o = button->ClientOrigin();
  EXPECT_EQ(o, (TPoint{100 + 20 + 10, 100 + 20 + 10}));
  hb->Click(o.X + 5, o.Y + 5);
  hb->Run();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace velvora::platform::test
