#pragma once
// Text input through the X input method: dead keys, compose sequences and input methods (when
// one runs) turn key presses into text; the input method's pre-edit follows the caret.
// Internal to the x11 backend (Xlib types in the interface).

#include <X11/Xlib.h>

#include <map>
#include <string>

namespace velvora::platform::x11 {

class TTextInput {
 public:
  // Opens the input method of the current locale; without one, keys are looked up plainly.
  explicit TTextInput(Display* dpy);
  ~TTextInput();
  TTextInput(const TTextInput&) = delete;
  TTextInput& operator=(const TTextInput&) = delete;

  bool Available() const { return FIm != nullptr; }
  void Attach(Window window);  // an input context for a new top-level window
  void Detach(Window window);
  // Gives the input method its look at an event first: true when it took it (a dead key
  // waiting for its letter, a key of a compose sequence or of a pre-edit).
  bool Filter(XEvent& event);
  // What a key press types: code points (none, one, or several from an input method commit)
  // and the key's keysym.
  std::u32string Lookup(XKeyEvent& event, KeySym& keysym);
  // Where the pre-edit and candidate window go (window coordinates of the caret).
  void SetSpot(Window window, int x, int y);

 private:
  XIM FIm = nullptr;
  std::map<Window, XIC> FContexts;
};

}  // namespace velvora::platform::x11
