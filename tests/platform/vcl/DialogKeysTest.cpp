// Dialog keys in the class library: Tab and Shift+Tab in TabOrder over TabStop controls, the
// arrows among siblings, Enter and Esc for the default and cancel buttons (CM_DIALOGKEY),
// accelerators (CM_DIALOGCHAR), keys a control claims (WM_GETDLGCODE, CM_WANTSPECIALKEY), and
// CM_FOCUSCHANGED reaching every control.

#include <functional>

#include "tests/platform/vcl/VclTestSupport.h"

namespace velvora::platform::test {
namespace {

// A push button as the skinned button does it: Enter clicks the active button (the focused
// button, else the default one), Esc the cancel button, its accelerator focuses and clicks it.
class TTestButton : public TCustomControl {
 public:
  // The button keeps a reference to the fixture's clicks vector, so that vector must outlive it;
  // each Click appends the control's Name, which Build sets.
  TTestButton(TComponent* owner, const std::string& caption, std::vector<std::string>& clicks)
      : TCustomControl(owner), FClicks(clicks) {
    FCaption = caption;
    FTabStop = true;
    FWidth = 60;
    FHeight = 24;
  }
  // Default decides whether this button is active while a non-button has the focus; Cancel lets
  // Esc press it wherever the focus is.
  bool Default = false, Cancel = false;
  void Click() override { FClicks.push_back(Name()); }

 protected:
  void WndProc(TMessage& m) override {
    switch (m.Msg) {
      case WM_GETDLGCODE:
        // The button reports itself as a push button and says whether it is the default one, and
        // that answer follows FActive, so it changes as the focus moves.
        m.Result = DLGC_BUTTON | (FActive ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        return;
      case CM_DIALOGKEY:
        // Enter is taken only by the active button, and Esc only by the Cancel button. For
        // example, with edit1 focused, CM_FOCUSCHANGED left ok active through Default, so Enter
        // clicks ok and not cancel.
        if ((m.WParam == VK_RETURN && FActive) || (m.WParam == VK_ESCAPE && Cancel)) {
          // A button that cannot take the focus leaves Result untouched, but the message still
          // stops here and never reaches the base WndProc.
          if (CanFocus()) {
            Click();
            m.Result = 1;
          }
          return;
        }
        break;
      case CM_DIALOGCHAR:
        // The button takes the focus before clicking, so the CM_FOCUSCHANGED that this sends makes
        // it the active button before its click is recorded.
        if (IsAccel(static_cast<uint32_t>(m.WParam), FCaption) && CanFocus()) {
          SetFocus();
          Click();
          m.Result = 1;
        }
        // Characters that do not match also return here, so they never reach the base WndProc.
        return;
      case CM_FOCUSCHANGED: {
        // LParam carries the control that now has the focus.
        auto* now = reinterpret_cast<TWinControl*>(m.LParam);
        // When the focus moves to cancel, cancel becomes active and ok does not, even though ok is
        // the default. When it moves to edit2, which is not a button, ok is active again through
        // Default. This relies on every control getting CM_FOCUSCHANGED.
        FActive = dynamic_cast<TTestButton*>(now) ? now == this : Default;
        return;
      }
      default: break;
    }
    TCustomControl::WndProc(m);
  }

 private:
  std::vector<std::string>& FClicks;
  bool FActive = false;
};

// Takes characters and arrows (like an edit); records the keys and characters it gets.
class TTestEdit : public TCustomControl {
 public:
  // wants is the fixed WM_GETDLGCODE answer. Passing 0, as track does, claims no keys this way, so
  // only CM_WANTSPECIALKEY can keep a key.
  TTestEdit(TComponent* owner, std::vector<std::string>& keys, LRESULT wants = DLGC_WANTCHARS | DLGC_WANTARROWS)
      : TCustomControl(owner), FKeys(keys), FWants(wants) {
    FTabStop = true;
    FWidth = 80;
    FHeight = 20;
  }

 protected:
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_GETDLGCODE) {
      m.Result = FWants;
      return;
    }
    if (m.Msg == CM_WANTSPECIALKEY && FClaimArrows) {
      // This yields 1 for the four arrow keys, which lie in the contiguous range VK_LEFT to
      // VK_DOWN (37 to 40), and 0 for anything else, such as VK_TAB.
      m.Result = m.WParam >= VK_LEFT && m.WParam <= VK_DOWN;
      return;
    }
    TCustomControl::WndProc(m);
  }
  // Keys are recorded as decimal virtual-key numbers, so VK_RIGHT appears as "edit1 key 39" in the
  // expected lists.
  void KeyDown(uint16_t& key, TShiftState) override { FKeys.push_back(Name() + " key " + std::to_string(key)); }
  // Characters are recorded as decimal numbers, so 'c' appears as "char 99".
  void KeyPress(uint32_t& key) override { FKeys.push_back(Name() + " char " + std::to_string(key)); }

 public:
  bool FClaimArrows = false;

 private:
  std::vector<std::string>& FKeys;
  LRESULT FWants;
};

// A label whose accelerator focuses another control.
class TTestLabel : public TGraphicControl {
 public:
  // A graphic control has no window of its own, so the label can never hold the focus; its
  // accelerator only passes the focus on to FocusControl.
  TTestLabel(TComponent* owner, const std::string& caption) : TGraphicControl(owner) { FCaption = caption; }
  TWinControl* FocusControl = nullptr;

 protected:
  void WndProc(TMessage& m) override {
    // The character is taken only when a FocusControl is set and can take the focus; otherwise it
    // goes to the base handling. The label clicks nothing itself.
    if (m.Msg == CM_DIALOGCHAR && FocusControl && IsAccel(static_cast<uint32_t>(m.WParam), FCaption) &&
        FocusControl->CanFocus()) {
      FocusControl->SetFocus();
      m.Result = 1;
      return;
    }
    TGraphicControl::WndProc(m);
  }
};

class DialogKeysTest : public VclTest {
 public:
  using VclTest::hb;
  // Build makes a fresh form and controls on every call, and the caller must delete form
  // afterwards.
  void Build() {
    form = NewForm(100, 100, 400, 200);
    int x = 10;
    // place puts each control 80 px right of the one before it: edit1 at x 10, ok at 90, cancel at
    // 170, track at 250 and edit2 at 330. Left-to-right position therefore matches creation order.
    auto place = [&](auto* c, const char* name) {
      c->SetName(name);
      c->SetBounds(x, 10, c->Width(), c->Height());
      c->SetParent(form);
      x += 80;
      return c;
    };
    edit1 = place(new TTestEdit(form, keys), "edit1");
    ok = place(new TTestButton(form, "&OK", clicks), "ok");
    cancel = place(new TTestButton(form, "&Cancel", clicks), "cancel");
    track = place(new TTestEdit(form, keys, 0), "track");  // claims arrows by CM_WANTSPECIALKEY
    track->FClaimArrows = true;
    // Tab skips track, but the arrow keys can still land on it.
    track->SetTabStop(false);
    edit2 = place(new TTestEdit(form, keys), "edit2");
    // TabOrder 1 puts edit2 right after edit1 even though it was created last, so Tab from edit1
    // skips ok and cancel.
    edit2->SetTabOrder(1);  // tab order: edit1, edit2, ok, cancel, (track: no tab stop)
    // The label is not placed through place, so it has no Name and takes no slot in x.
    label = new TTestLabel(form, "&Name");
    label->SetParent(form);
    label->FocusControl = edit2;
    // FActive is recomputed only by CM_FOCUSCHANGED, which each case triggers when it focuses its
    // start control.
    ok->Default = true;
    cancel->Cancel = true;
    form->Show();
    hb->Run();
  }
  // The character goes with the key-down and is 0 for keys with none, such as the arrows; Run
  // pumps the queued events so their effects are visible before the checks.
  void Key(UINT vk, uint32_t ch = 0) {
    hb->KeyDown(vk, ch);
    hb->KeyUp(vk);
    hb->Run();
  }
  // Focus gives an empty name when the focused window maps to no control.
  std::string Focus() const {
    TWinControl* c = FindControl(GetFocus());
    return c ? c->Name() : "";
  }

  std::vector<std::string> clicks, keys;
  TForm* form = nullptr;
  TTestEdit *edit1 = nullptr, *edit2 = nullptr, *track = nullptr;
  TTestButton *ok = nullptr, *cancel = nullptr;
  TTestLabel* label = nullptr;
};

TEST_F(DialogKeysTest, KeysMoveTheFocusOrPressButtonsUnlessTheControlClaimsThem) {
  struct TCase {
    const char* what;
    const char* start;  // focused control
    std::function<void(DialogKeysTest&)> keys;
    const char* focus;  // afterwards
    std::vector<std::string> clicks;
    std::vector<std::string> seen;  // keys and characters the controls got
  };
  const std::vector<TCase> cases = {
      {"Tab follows TabOrder, not creation", "edit1", [](DialogKeysTest& t) { t.Key(VK_TAB, '\t'); },
       "edit2", {}, {}},
      {"Shift+Tab goes back, wraps, skips non-tab-stops", "edit1",
       [](DialogKeysTest& t) {
         // Holding Shift across the Tab turns it into Shift+Tab. Going back from edit1 wraps to
         // the last tab stop, which is cancel, because track is not a tab stop.
         t.hb->KeyDown(VK_SHIFT);
         t.Key(VK_TAB, '\t');
         t.hb->KeyUp(VK_SHIFT);
         t.hb->Run();
       },
       "cancel", {}, {"edit1 key 16"}},  // Shift itself is a plain key for the edit
      {"Enter presses the default button", "edit1", [](DialogKeysTest& t) { t.Key(VK_RETURN, '\r'); },
       "edit1", {"ok"}, {}},
      {"Esc presses the cancel button", "edit2", [](DialogKeysTest& t) { t.Key(VK_ESCAPE, 0x1B); },
       "edit2", {"cancel"}, {}},
      {"Enter on a focused button presses that one", "cancel",
       [](DialogKeysTest& t) { t.Key(VK_RETURN, '\r'); }, "cancel", {"cancel"}, {}},
      {"an edit asks for the arrows", "edit1", [](DialogKeysTest& t) { t.Key(VK_RIGHT); }, "edit1",
       {}, {"edit1 key 39"}},
      {"a button lets the arrows move among its siblings", "ok",
       [](DialogKeysTest& t) { t.Key(VK_DOWN); }, "cancel", {}, {}},
      {"the arrows reach non-tab-stops too", "cancel", [](DialogKeysTest& t) { t.Key(VK_RIGHT); },
       "track", {}, {}},
      {"a control claims the arrows by CM_WANTSPECIALKEY", "track",
       [](DialogKeysTest& t) { t.Key(VK_LEFT); }, "track", {}, {"track key 37"}},
      {"a button's accelerator from a control without characters", "ok",
       [](DialogKeysTest& t) { t.Key('C', 'c'); }, "cancel", {"cancel"}, {}},
      {"an edit keeps its characters", "edit1", [](DialogKeysTest& t) { t.Key('C', 'c'); }, "edit1",
       {}, {"edit1 key 67", "edit1 char 99"}},
      {"Alt+accelerator works from an edit", "edit1",
       [](DialogKeysTest& t) {
         // Alt is held across the C, so the accelerator fires even though the focused edit wants
         // characters. The edit still sees the key-downs for Alt (18) and C (67), but no
         // character.
         t.hb->KeyDown(VK_MENU);
         t.Key('C', 'c');
         t.hb->KeyUp(VK_MENU);
         t.hb->Run();
       },
       "cancel", {"cancel"}, {"edit1 key 18", "edit1 key 67"}},  // the key-downs still arrive
      {"a label's accelerator focuses its control", "ok", [](DialogKeysTest& t) { t.Key('N', 'n'); },
       "edit2", {}, {}},
  };
  // Every case builds its own form, so the focus, FActive and the recorded vectors never carry
  // over from the previous case.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Build();
    // The start control is found by name. Every start name belongs to a windowed control, and the
    // nameless label never matches.
    for (TControl* ctl : form->ControlList())
      if (ctl->Name() == c.start) dynamic_cast<TWinControl*>(ctl)->SetFocus();
    // The vectors are cleared after the start focus is set, so only the keys sent by the case are
    // compared.
    clicks.clear();
    keys.clear();
    c.keys(*this);
    EXPECT_EQ(Focus(), c.focus);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(keys, c.seen);
    // Deleting the form frees the controls it owns, and the next Build replaces the pointers.
    delete form;
  }
}

TEST_F(DialogKeysTest, EveryControlHearsWhereTheFocusWent) {
  Build();
  std::vector<std::string> heard;
  // Each control's WindowProc is wrapped to record "name>target" for CM_FOCUSCHANGED and then call
  // the previous handler, so behaviour stays the same.
  for (TControl* c : form->ControlList()) {
    TWndMethod previous = c->WindowProc;
    c->WindowProc = [previous, c, &heard](TMessage& m) {
      if (m.Msg == CM_FOCUSCHANGED)
        heard.push_back(c->Name() + ">" + reinterpret_cast<TWinControl*>(m.LParam)->Name());
      previous(m);
    };
  }
  // The label is named here because Build leaves it without a name.
  label->SetName("label");
  edit2->SetFocus();
  // The expected list follows creation order and not tab order: edit2 comes fifth despite TabOrder
  // 1. It also includes the focused control itself and the windowless label.
  EXPECT_EQ(heard, (std::vector<std::string>{"edit1>edit2", "ok>edit2", "cancel>edit2", "track>edit2",
                                             "edit2>edit2", "label>edit2"}));
}

TEST(AccelTest, TheAmpersandMarksTheAccelerator) {
  struct TCase {
    uint32_t ch;
    const char* caption;
    bool accel;
  };
  // "&&" is a literal ampersand, and a trailing "&" marks nothing. Letters match in either case,
  // and the character is compared as a code point against the marked letter of the UTF-8 caption.
  const TCase cases[] = {
      {'y', "&Yes", true},     {'Y', "&yes", true},   {'n', "&Yes", false},
      {'o', "No && &Ok", true}, {'&', "A && B", false}, {'e', "Yes&", false},
      {0xFC, "Gr&\xC3\xBC\xC3\x9F" "e", true},  // ü, matched as Ü too
      {0xDC, "Gr&\xC3\xBC\xC3\x9F" "e", true},
  };
  for (const TCase& c : cases) EXPECT_EQ(IsAccel(c.ch, c.caption), c.accel) << c.caption << " " << c.ch;
}

}  // namespace
}  // namespace velvora::platform::test
