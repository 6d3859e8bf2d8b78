#pragma once
// TinyDeck's About box: a centred read-only memo and the player's keys on a form skinned with the player's second
// skin data (the skin folder's skin.in1).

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
  engine::TspVelvora* spVelvora1;

 private:
  platform::TMemo* FKeys;
};

}  // namespace velvora::tinydeck
