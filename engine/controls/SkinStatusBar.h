#pragma once
// TspSkinStatusBar: a panel on the "statusbar" record along the bottom of its form, with an
// optional size grip at its right end. The grip answers the hit test as the bottom-right
// sizing edge, and a press on it sizes the form (the core's size loop on the form's window,
// so the form's size limits hold), never the bar. A skinned form hides the grip while it is
// maximized (TspVelvora::SetStatusBar).

#include "engine/controls/SkinPanel.h"

namespace velvora::engine {

class TspSkinStatusBar : public TspSkinPanel {
 public:
  explicit TspSkinStatusBar(platform::TComponent* owner);

  bool SizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool value);
  // The grip shows (and sizes) only while this is on: the form turns it off while maximized.
  bool ShowGrip() const { return FShowGrip; }
  void SetShowGrip(bool value);
  // The grip at the current size; empty without SizeGrip or while it is hidden.
  TRect GripRect() const;

 protected:
  void WndProc(platform::TMessage& m) override;
  void CreateControlSkinImage(platform::TBitmap& b) override;
  void CreateControlDefaultImage(platform::TBitmap& b) override;

 private:
  void DrawGrip(platform::TCanvas& c, bool skinned);
  bool FSizeGrip = false, FShowGrip = true;
};

}  // namespace velvora::engine
