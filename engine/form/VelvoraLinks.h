#pragma once
// What the skinned form uses beside its objects: the two glow layers (layer managers), object
// hints shown by the skinned hint component, and the skin menu with the menu mode. TspVelvora
// creates these for itself; programs and tests may still point GlowLayer, MenuGlowLayer,
// SkinHint and MenuPopup elsewhere.

#include <memory>

#include "engine/form/Velvora.h"
#include "engine/graphics/LayerManager.h"
#include "engine/menus/SkinHint.h"
#include "engine/menus/SkinMenus.h"

namespace velvora::engine {

// A glow layer shown by a layer manager. The manager is a component of the skinned form, which
// outlives this link.
class TspGlowLayerLink final : public IspGlowLayer {
 public:
  explicit TspGlowLayerLink(TspLayerManager* manager) : FManager(manager) {}
  void ShowGlow(int x, int y, const TBitmap& picture, const TBitmap* mask, int alpha) override;
  void HideGlow() override;
  TspLayerManager* Manager() const { return FManager; }

 private:
  TspLayerManager* FManager;
};

// Object hints through the first active TspSkinHint of the form, else of the application's
// main form; looked up at each call, so hint components may come and go.
class TspObjectHintLink final : public IspObjectHint {
 public:
  explicit TspObjectHintLink(TForm* form) : FForm(form) {}
  void ShowObjectHint(const std::string& text, TPoint screen) override;
  void HideObjectHint() override;
  TspSkinHint* Find() const;

 private:
  TForm* FForm;
};

// The parts TspVelvora owns for these links.
struct TspVelvoraLinks {
  std::unique_ptr<TspGlowLayerLink> Glow, MenuGlow;
  std::unique_ptr<TspObjectHintLink> Hint;
  platform::TComponentRef<TspSkinMenu> Menu;  // owned by the form component; made on first use
  platform::TMessageFilter MenuMode;          // the menu mode's key filter while it lasts
};

}  // namespace velvora::engine
