/*
 * Implements the skin-drawn item of a form's main-menu bar, and the form's side of that bar. Each
 * item takes its look from one skin record and checks the record's rectangles against its picture.
 * It measures its width from the caption and renders itself by stretching the picture's middle
 * between its fixed ends, with the caption centred on top. A press asks the form to open the
 * item's sub-items or run its command, and entering an item while another is pressed hands the
 * open menu over. The TspVelvora methods below forward to FMainMenuBar or keep the form's object
 * list and tracker in step as items come and go.
 */
#include "engine/form/VelvoraMainMenu.h"

#include <algorithm>
#include <cctype>

#include "engine/form/Velvora.h"
#include "engine/form/VelvoraLinks.h"
#include "engine/graphics/SPUtils.h"
#include "engine/graphics/SkinPieces.h"
#include "engine/graphics/speffbmp.h"
#include "engine/skindata/SkinData.h"
#include "platform/vcl/MainMenu.h"
#include "platform/vcl/MenuItem.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {

// The rectangle when it lies inside the picture; otherwise the empty rectangle.
TRect InPicture(const TRect& r, const TBitmap* picture) {
  return PieceInPicture(picture, r) ? r : TRect{};
}

// Only ASCII code points are upper-cased, so 'f' (0x66) becomes 'F' while any code point from 0x80
// up is returned unchanged; accelerators therefore match without regard to case only for ASCII.
uint32_t Upper(uint32_t c) {
  return c < 0x80 ? static_cast<uint32_t>(std::toupper(static_cast<int>(c))) : c;
}

}  // namespace

// ---------------------------------------------------------------- the item

TspSkinMainMenuItem::TspSkinMainMenuItem(TspVelvora* parent, const TspDataSkinMainMenuItem* d,
                                         TMenuItem* item)
    : TspActiveSkinObject(parent, d), FForm(parent) {
  FMenuItem = item;
  if (item) {
    FIDName = item->Name();
    FEnabled = item->Enabled();
    // A menu item without a hint leaves FHint as the base object set it.
    if (!item->Hint().empty()) FHint = item->Hint();
  }
  // OldEnabled starts at the present state, so a SetFits(true) that comes before any hiding leaves
  // the item as it is.
  OldEnabled = FEnabled;
  FVisible = true;
  // Without a record nothing below runs: the fonts, colours and rectangles keep their defaults.
  if (!d) return;
  // Every state of an item is cut from its active picture; a rectangle outside it is none.
  FSkinRect = InPicture(d->SkinRect, FActivePicture);
  FActiveSkinRect = InPicture(d->ActiveSkinRect, FActivePicture);
  DownRect = InPicture(d->DownRect, FActivePicture);
  // The pressed look falls back to the active look, then to the normal one; e.g. with neither
  // DownRect nor ActiveSkinRect inside the picture, a pressed item draws from FSkinRect.
  if (DownRect.IsEmpty()) DownRect = !FActiveSkinRect.IsEmpty() ? FActiveSkinRect : FSkinRect;
  // With no active look there is nothing to fade towards, so morphing is turned off for this item.
  if (FActiveSkinRect.IsEmpty()) FMorphing = false;
  // The text area lies in the item's picture (a skin may give any numbers).
  TextRct = d->TextRct;
  // Each edge is clamped into the item's picture size: with an 80 x 22 picture, {-5, 2, 200, 20}
  // becomes {0, 2, 80, 20}.
  TextRct = {std::clamp(TextRct.Left, 0, FSkinRect.Width()), std::clamp(TextRct.Top, 0, FSkinRect.Height()),
             std::clamp(TextRct.Right, 0, FSkinRect.Width()), std::clamp(TextRct.Bottom, 0, FSkinRect.Height())};
  // A text area that clamps to nothing takes the whole picture instead.
  if (TextRct.IsEmpty()) TextRct = {0, 0, FSkinRect.Width(), FSkinRect.Height()};
  // Negative fixed-end widths from the skin read as 0.
  LO = std::max(0, d->ItemLO);
  RO = std::max(0, d->ItemRO);
  FontName = d->FontName;
  FontHeight = d->FontHeight;
  FontStyle = d->FontStyle;
  FontColor = d->FontColor;
  ActiveFontColor = d->ActiveFontColor;
  DownFontColor = d->DownFontColor;
  UnEnabledFontColor = d->UnEnabledFontColor;
  // The item has no place until the bar lays it out; Draw draws nothing while FObjectRect is
  // empty.
  FObjectRect = {};
}

// Only visible sub-items count, so an item whose children are all hidden runs as a command; a menu
// item already freed by the program counts as having none.
bool TspSkinMainMenuItem::HasSubItems() const {
  const TMenuItem* m = FMenuItem.Get();
  if (!m) return false;
  for (int i = 0; i < m->Count(); ++i)
    if (m->Items(i)->Visible()) return true;
  return false;
}

// The hotkey is read from the live caption at each call, so a renamed item answers to its new key;
// 0 when the menu item is gone.
uint32_t TspSkinMainMenuItem::Accelerator() const {
  const TMenuItem* m = FMenuItem.Get();
  return m ? Upper(GetHotkey(m->Caption())) : 0;
}

// The picture's text area is swapped for the caption's measured width plus 2: a 60-pixel picture
// with a 40-pixel text area and a 50-pixel caption gives 60 - 40 + 50 + 2 = 72. The caption is
// measured in the record's font with its hotkey marker removed. The result is at least 1, and 0
// when the item has no picture.
int TspSkinMainMenuItem::ItemWidth() const {
  if (FSkinRect.IsEmpty()) return 0;
  TFont font;
  font.SetName(FontName);
  font.SetHeight(FontHeight);
  font.SetStyle(FontStyle);
  TCanvas& c = MeasureCanvas(font);
  const std::string text = FMenuItem ? StripHotkey(FMenuItem->Caption()) : std::string();
  return std::max(1, FSkinRect.Width() - TextRct.Width() + c.TextWidth(text) + 2);
}

// Only a change of fit acts: a second "does not fit" would otherwise store the forced false in
// OldEnabled, and the item would come back disabled.
void TspSkinMainMenuItem::SetFits(bool fits) {
  if (!fits && Visible()) {
    OldEnabled = Enabled();
    SetEnabled(false);
    SetVisible(false);
  } else if (fits && !Visible()) {
    SetVisible(true);
    SetEnabled(OldEnabled);
  }
}

// Pressed beats hovered, and hovered beats the normal colour; the disabled colour follows the menu
// item's own Enabled, read at each draw.
TColor TspSkinMainMenuItem::TextColour() const {
  if (FDown) return DownFontColor;
  if (FActive) return ActiveFontColor;
  return FMenuItem && FMenuItem->Enabled() ? FontColor : UnEnabledFontColor;
}

// The text area keeps its left edge and grows on the right by however much the object is wider
// than the picture: TextRct {10, 2, 50, 20} on a 60-wide picture placed 80 wide becomes {10, 2,
// 70, 20}.
TBitmap TspSkinMainMenuItem::Render(const TRect& source, TColor colour) const {
  const int w = FObjectRect.Width(), h = FObjectRect.Height();
  TBitmap b(w, h, TPixelFormat::pf24bit);
  TCanvas bc(b);
  if (FActivePicture && !source.IsEmpty()) {
    // The fixed ends of the picture at the item's ends, the middle repeated between them.
    TBitmap strip;
    // The fixed ends are capped at the source width, so a large LO or RO from the skin cannot ask
    // for more columns than the piece has.
    CreateHSkinImage(std::min(LO, source.Width()), std::min(RO, source.Width()), strip,
                     *FActivePicture, source, w, h, false);
    if (!strip.Empty()) bc.StretchDraw({0, 0, w, h}, strip);
  }
  // A menu item freed by the program leaves only the picture, without a caption.
  if (!FMenuItem) return b;
  TRect tr{TextRct.Left, TextRct.Top, TextRct.Right + (w - FSkinRect.Width()), TextRct.Bottom};
  // When the object is narrower than the picture, the adjusted area can come out empty; the
  // caption is then centred on the whole bitmap.
  if (tr.IsEmpty()) tr = {0, 0, w, h};
  bc.Font().SetName(FontName);
  bc.Font().SetHeight(FontHeight);
  bc.Font().SetStyle(FontStyle);
  bc.Font().SetColor(colour);
  bc.SetBkMode(TRANSPARENT);
  bc.DrawText(FMenuItem->Caption(), tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
  return b;
}

void TspSkinMainMenuItem::Draw(TCanvas& c, bool) {
  if (!HasSkin() || FObjectRect.IsEmpty() || FSkinRect.IsEmpty()) return;
  // During a fade both states are rendered, each with its own caption colour, and blended by the
  // base DrawMorph; a pressed item never fades.
  if (!FDown && EnableMorphing() && FMorphKf > 0 && FMorphKf < 1) {
    const TColor normal = FMenuItem && FMenuItem->Enabled() ? FontColor : UnEnabledFontColor;
    DrawMorph(c, Render(FSkinRect, normal), Render(FActiveSkinRect, ActiveFontColor));
    return;
  }
  // A hovered item uses the active look only when the skin has one; otherwise only its caption
  // colour changes.
  const TRect& source = FDown                                    ? DownRect
                        : FActive && !FActiveSkinRect.IsEmpty() ? FActiveSkinRect
                                                               : FSkinRect;
  c.Draw(FObjectRect.Left, FObjectRect.Top, Render(source, TextColour()));
}

// A pressed item's look is fixed, so it reports no fade to run until it comes up.
bool TspSkinMainMenuItem::CanMorphing() {
  if (FDown) return false;
  return TspActiveSkinObject::CanMorphing();
}

// Pressing forces the lit state and the full fraction, so the pressed look appears at once with no
// fade. Releasing falls back to whether the pointer is still over the item, and the fraction jumps
// to match.
void TspSkinMainMenuItem::SetDown(bool value) {
  FDown = value;
  if (value) {
    FActive = true;
    if (EnableMorphing()) FMorphKf = 1;
  } else {
    FActive = FMouseIn;
    if (EnableMorphing()) FMorphKf = FActive ? 1 : 0;
  }
  DrawSelf();
}

// A left press on an item not yet pressed asks the form either to open its sub-items or to run its
// command; a false answer ends the handling there. Opening or running may reach program code that
// rebuilds the menu, so the token taken first decides whether the base may still report the press.
void TspSkinMainMenuItem::MouseDown(int x, int y, TMouseButton button) {
  if (!FEnabled) return;
  auto t = Token();
  if (button == mbLeft && !FDown) {
    if (HasSubItems()) {
      if (!FForm->OpenMainMenuItem(this)) return;
    } else if (!FForm->RunMainMenuItem(this)) {
      return;
    }
  }
  if (!t) return;
  TspActiveSkinObject::MouseDown(x, y, button);
}

void TspSkinMainMenuItem::MouseEnter() {
  FMouseIn = true;
  TspSkinMainMenuItem* down = FForm->DownMainMenuItem();
  // While another item is pressed its menu is open; moving onto this item hands the open menu over
  // instead of only lighting it.
  if (down && down != this) {
    // Along the bar while a menu is open: this item's menu takes the other's place.
    FForm->SwitchMainMenuItem(this, false);
    return;
  }
  auto t = Token();
  // Any other item still lit but not pressed, such as one lit by the keyboard, is put out first.
  // Its MouseLeave raises the program's leave event, so the token is checked after each one.
  for (const auto& o : FForm->ObjectList()) {
    TspSkinMainMenuItem* other = AsMainMenuItem(o.get());
    if (other && other != this && other->FActive && !other->FDown) {
      other->MouseLeave();
      if (!t) return;
    }
  }
  FActive = true;
  Redraw();
  RaiseEnter();
}

void TspSkinMainMenuItem::MouseLeave() {
  FMouseIn = false;
  // A pressed item stays pressed while its menu is open; only its hover ends.
  if (!FDown) FActive = false;
  if (FDown && EnableMorphing()) FMorphKf = 0;
  Redraw();
  RaiseLeave();
}

// ---------------------------------------------------------------- the form's side

std::vector<TspSkinMainMenuItem*> TspVelvora::MainMenuItems() const { return FMainMenuBar.Items(); }
// These forward to FMainMenuBar; the items reach the bar's open, run, switch and keyboard logic
// only through them.
TspSkinMainMenuItem* TspVelvora::DownMainMenuItem() const { return FMainMenuBar.DownItem(); }
void TspVelvora::UpdateMainMenuItems() { FMainMenuBar.Update(); }
bool TspVelvora::OpenMainMenuItem(TspSkinMainMenuItem* item) { return FMainMenuBar.Open(item); }
bool TspVelvora::RunMainMenuItem(TspSkinMainMenuItem* item) { return FMainMenuBar.Run(item); }
void TspVelvora::SwitchMainMenuItem(TspSkinMainMenuItem* to, bool byKeyboard) {
  FMainMenuBar.Switch(to, byKeyboard);
}
void TspVelvora::ExitMainMenu() { FMainMenuBar.Exit(); }
bool TspVelvora::EnterMainMenuByKeyboard() { return FMainMenuBar.EnterByKeyboard(); }

// True while painting is stopped or the skin data is in the middle of a change.
bool TspVelvora::ChangingSkin() const {
  return FStopPainting || (FSD && FSD->ChangeSkinDataProcess());
}

// New items go after every object already in the list, so the main-menu items stay at its end.
void TspVelvora::AddMainMenuItem(std::unique_ptr<TspSkinMainMenuItem> item) {
  FObjects.push_back(std::move(item));
}

// If no item exists, first is the end and the tracker is reset from the list's size. The erase
// keeps the other objects in their order, so indexes below first keep pointing at the same
// objects.
void TspVelvora::RemoveMainMenuItems() {
  auto isItem = [](const auto& o) {
    return o->IsMainMenuItem();
  };
  const auto first = std::find_if(FObjects.begin(), FObjects.end(), isItem);
  // Whatever an item was doing stops with it: every object's token turns.
  FTracker.ResetFrom(static_cast<int>(first - FObjects.begin()));
  FObjects.erase(std::remove_if(FObjects.begin(), FObjects.end(), isItem), FObjects.end());
}

// The window size is taken first, the skin rectangles are worked out from it, and the objects are
// arranged within those. With a skinned non-client area the frame is repainted as well; otherwise
// only the client area is invalidated, without erasing.
void TspVelvora::RelayoutMainMenu() {
  TakeWindowSize();
  CalcSkinRects();
  ArrangeObjects();
  if (FSupportNCArea)
    RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
  else
    InvalidateRect(FHandle, nullptr, false);
}

// The tracker works by index in FObjects, so the item's position is looked up; an item not in the
// list captures nothing.
void TspVelvora::CaptureMainMenuItem(TspSkinMainMenuItem* item) {
  for (size_t i = 0; i < FObjects.size(); ++i)
    if (FObjects[i].get() == item) FTracker.CaptureFor(static_cast<int>(i));
}

// Null when the form has no links or no skin menu has been made.
TspSkinMenu* TspVelvora::OpenedSkinMenu() const { return FLinks ? FLinks->Menu.Get() : nullptr; }

}  // namespace velvora::engine
