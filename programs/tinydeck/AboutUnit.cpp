#include "programs/tinydeck/AboutUnit.h"

#include "programs/tinydeck/player.h"

namespace velvora::tinydeck {

using namespace velvora::platform;
using namespace velvora::engine;

TAboutForm::TAboutForm(TComponent* owner, TForm1* mainForm) : TForm(owner) {
  SetName("AboutForm");
  SetCaption("About");
  SetBorderStyle(bsSingle);
  SetBorderIcons(0);
  SetClientSize(263, 191);
  SetPosition(poDesktopCenter);

  // Credits at the top, the keys under them, OK in the corner: no part of the box left empty.
  Memo1 = new TMemo(this);
  Memo1->SetParent(this);
  Memo1->SetBounds(0, 0, 263, 76);
  Memo1->SetAlign(alTop);
  Memo1->SetReadOnly(true);
  Memo1->SetAlignment(TAlignment::taCenter);
  TFont font;
  font.SetName("Arial");
  font.SetSize(10);
  font.SetStyle(fsBold);
  Memo1->SetFont(font);
  Memo1->SetLines({"TinyDeck Demo", "Skinned by the Velvora engine", "velvora.invalid", "support@velvora.invalid"});

  // The player's keys, below the credits.
  FKeys = new TMemo(this);
  FKeys->SetParent(this);
  FKeys->SetBounds(0, 76, 263, 77);
  FKeys->SetReadOnly(true);
  FKeys->SetLines({"Space  play / pause      S  stop", "Left / Right  seek 10 s",
                  "Up / Down  volume      Ctrl+O  open", "Menu key, Shift+F10  menu"});

  FOk = new TspSkinButton(this);
  FOk->SetParent(this);
  FOk->SetBounds(263 - 84, 191 - 32, 76, 26);
  FOk->SetCaption("OK");
  FOk->SetDefault(true);
  FOk->SetSkinData(mainForm ? mainForm->spSkinData2() : nullptr);
  FOk->OnClick = [this](TObject*) { Close(); };

  // Escape closes the box, whichever of its memos has the focus.
  SetKeyPreview(true);
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
    if (key != VK_ESCAPE) return;
    key = 0;
    Close();
  };

  // Settings first: the skin data builds the caption buttons for them.
  spVelvora1 = new TspVelvora(this);
  spVelvora1->SetSupportNCArea(true);
  spVelvora1->SetSizeable(true);
  spVelvora1->SetDraggAble(false);
  spVelvora1->SetMagnetic(true);
  spVelvora1->SetMagneticSize(10);
  spVelvora1->SetBorderIconRollUp(false);
  spVelvora1->SetBorderIconMinimizeToTray(false);
  spVelvora1->SetSkinData(mainForm ? mainForm->spSkinData2() : nullptr);
  spVelvora1->OnChangeSkinData = [this](TObject*) { TakeSkinColors(); };
  TakeSkinColors();
}

void TAboutForm::TakeSkinColors() {
  const TspSkinData* sd = spVelvora1->SkinData();
  if (!sd || sd->Empty()) return;
  const auto& colors = sd->Content().SkinColors;
  for (TMemo* memo : {Memo1, FKeys}) {
    memo->SetColor(colors.cWindow);
    TFont font = memo->Font();
    font.SetColor(colors.cWindowText);
    memo->SetFont(font);
  }
}

}  // namespace velvora::tinydeck
