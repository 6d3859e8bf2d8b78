#pragma once
// TinyDeck's About box: a centred read-only memo, the player's keys and an OK button on a form
// skinned with the player's second skin data (the skin folder's skin.in1), whose colours the
// memos take.

#include "engine/controls/SkinButton.h"
#include "engine/form/Velvora.h"
#include "platform/controls/Memo.h"
#include "platform/vcl/Form.h"

namespace velvora::tinydeck {

class TForm1;

class TAboutForm : public platform::TForm {
 public:
  TAboutForm(platform::TComponent* owner, TForm1* mainForm);

  platform::TMemo* Memo1;
  // The player's keys, listed under the credits.
  platform::TMemo* KeysMemo() const { return FKeys; }
  engine::TspSkinButton* OkButton() const { return FOk; }
  engine::TspVelvora* spVelvora1;

 private:
  // The memos in the skin's window colours.
  void TakeSkinColors();
  platform::TMemo* FKeys;
  engine::TspSkinButton* FOk;
};

}  // namespace velvora::tinydeck
