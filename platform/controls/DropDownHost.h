#pragma once
// The window a combo box drops down: a top-level popup that never takes the activation (the
// combo keeps the focus and the keyboard), holding whatever control is put on it (a list box,
// usually aligned alClient). While it is open it holds the mouse: presses inside reach its
// controls, a press anywhere else closes it (and is used up). It also closes on Escape or
// Enter pressed in the anchor (Enter accepts), when the anchor loses the focus, when the
// application loses the activation, when another window takes the mouse, and when the anchor
// or its form moves or changes size. OnCloseUp tells how it closed.
//
// It watches the anchor and the anchor's top-level window by subclassing them
// (SetWindowSubclass) only while it is open.

#include <functional>

#include "platform/vcl/GraphicControl.h"

namespace velvora::platform {

// accepted: true when closed by Enter or CloseUp(true), false when cancelled.
using TCloseUpEvent = std::function<void(TObject* sender, bool accepted)>;

class TDropDownHost : public TCustomControl {
 public:
  explicit TDropDownHost(TComponent* owner);
  ~TDropDownHost() override;

  // Opens below anchor (or above it when there is not enough room below on its monitor's work
  // area and more above), width × height, clamped into the work area. Re-opening moves it.
  void DropDown(TWinControl* anchor, int width, int height);
  void CloseUp(bool accepted);
  bool DroppedDown() const { return FDropped; }
  TWinControl* Anchor() const { return FAnchor.Get(); }

  TCloseUpEvent OnCloseUp;
  TNotifyEvent OnDropDown;

 protected:
  void CreateParams(TCreateParams& params) override;
  std::string WindowClassName() const override { return "VelvoraDropDown"; }
  void WndProc(TMessage& message) override;
  void Paint() override;

 private:
  void Watch(bool on);
  void AnchorGone();
  bool MouseWhileOpen(TMessage& message);
  LRESULT AnchorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  TComponentRef<TWinControl> FAnchor{[this] { AnchorGone(); }};
  HWND FAnchorWindow = nullptr;  // watched windows (generation-checked handles)
  HWND FAnchorRoot = nullptr;
  bool FDropped = false;
  bool FClosing = false;
};

}  // namespace velvora::platform
