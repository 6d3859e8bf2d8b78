#pragma once
// An animation of the skin: a strip of frames stepped by the form's animation timer, which may
// act as a button, open a menu or stand for a caption button's window command.

#include <string>

#include "engine/form/objects/ActiveSkinObject.h"

namespace velvora::engine {

class TspSkinAnimateObject : public TspActiveSkinObject {
 public:
  TspSkinAnimateObject(IspSkinObjectHost* host, TspDataSkinAnimate* data);
  std::optional<TStdCommand> WindowCommand() const override { return FCommand; }
  void ShowLayer() override;
  void HideLayer() override;
  void Draw(TCanvas& c, bool update) override;
  void DblClick() override;
  void MouseDown(int x, int y, TMouseButton button) override;
  void MouseUp(int x, int y, TMouseButton button) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void Start();
  void Stop();
  // One 25 ms tick of the animation timer, unless the object is at rest or held down; true
  // when it took the tick (stepped or counted towards its next frame).
  bool AnimationTick() override;
  void SetFrame(int value);
  int Frame() const { return FFrame; }
  // Its menu closed: back from the tracking look to the active one, running backwards on the
  // form's animation timer. False when it was not tracking a menu (nothing changed).
  bool ObjectMenuClosed() override;
  bool MenuTracking() const { return FMenuTracking; }
  bool Down() const { return FDown; }
  // Acts as a button (a menu can be linked to it).
  bool ButtonStyle() const { return FButtonStyle; }
  void SetCommandHints(const std::string& hint, const std::string& restoreHint) override;
  TMenuItem* MenuItem() const { return FMenuItem; }
  void SetMenu(TMenuItem* item, bool popupUp) {
    FMenuItem = item;
    FPopupUp = popupUp;
  }
  // Only an animation that acts as a button takes a menu.
  bool LinkMenu(TMenuItem* items, bool popupUp) override {
    if (!FButtonStyle) return false;
    SetMenu(items, popupUp);
    return true;
  }

 private:
  // One tick: true when a frame stepped.
  bool ChangeFrame();
  bool RestoreState() const;
  bool ExecuteCommand();
  void StartOrDraw();
  void Hover(bool in);

  int FFrame = 1, FInc = 25, FTimerInterval = 25;
  TMenuItem* FMenuItem = nullptr;
  bool FDown = false, FPopupUp = false;
  int FCountFrames = 1;
  bool FCycle = false, FButtonStyle = false, FIncrement = true;
  TStdCommand FCommand = TStdCommand::cmDefault;
  bool FMenuTracking = false;
  TRect FDownSkinRect, FRestoreRect, FRestoreActiveRect, FRestoreInActiveRect, FRestoreDownRect;
  TspCommandHints FCommandHints;
};

}  // namespace velvora::engine
