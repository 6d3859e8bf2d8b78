/*
 * Implements three skin buttons sharing TspSkinButtonObject's press logic. SetDown is where the
 * down state changes: it redraws, handles morphing and, on going down, raises another down button
 * of the same group through the host's object list and ComeUpInGroup. A button with a menu item
 * goes down on the left press, opens the menu through the host and comes up again in
 * ObjectMenuClosed. TspSkinStdButtonObject adds a window command, restore pictures chosen from the
 * host window's state, the form icon in place of the system menu button, and a plain drawing for
 * frames without skin. TspSkinCaptionMenuButton draws only from alpha images stretched to the
 * host's menu button width, with the host's caption and image on top.
 */
#include "engine/form/objects/ButtonObject.h"

#include <algorithm>

#include "engine/graphics/PieceCopy.h"
#include "engine/graphics/SkinPieces.h"
#include "engine/graphics/SPUtils.h"
#include "engine/skindata/SkinData.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/MenuItem.h"
#include "platform/vcl/PopupMenu.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

// ---------------------------------------------------------------- TspSkinButtonObject

TspSkinButtonObject::TspSkinButtonObject(IspSkinObjectHost* host, TspDataSkinButton* d)
    : TspActiveSkinObject(host, d) {
  // Built without data, as the plain-frame standard button is, the button keeps its defaults.
  if (!d) return;
  FGroupIndex = d->GroupIndex;
  FDownRect = d->DownRect;
  FDisableSkinRect = d->DisableSkinRect;
  FAlphaNormalImage = d->AlphaNormalImage();
  FAlphaActiveImage = d->AlphaActiveImage();
  FAlphaDownImage = d->AlphaDownImage();
  FAlphaInActiveImage = d->AlphaInActiveImage();
  // Without an active picture there is nothing to show for down or disabled either.
  if (!FActivePicture) FDownRect = FDisableSkinRect = {};
}

bool TspSkinButtonObject::OpensMenu() const { return FMenuItem != nullptr; }

void TspSkinButtonObject::ButtonDraw(TCanvas& c, bool update) {
  if (!HasSkin()) return;
  // Priority: disabled picture, then the down picture, which an ungrouped button shows only under
  // the pointer while a grouped one shows it always, then the base drawing.
  if (!FEnabled && !FDisableSkinRect.IsEmpty())
    CopyToObject(c, FActivePicture, FDisableSkinRect);
  else if (FDown && !FDownRect.IsEmpty() && (FGroupIndex != -1 || FMouseIn))
    CopyToObject(c, FActivePicture, FDownRect);
  else
    TspActiveSkinObject::Draw(c, update);
}

void TspSkinButtonObject::Draw(TCanvas& c, bool update) { ButtonDraw(c, update); }

void TspSkinButtonObject::ReleaseGroup() {
  // The loop ends at the first other object, not sharing this IDName, that reports it came up from
  // this group.
  if (FGroupIndex == -1) return;
  for (const auto& o : FHost->ObjectList())
    if (o.get() != this && o->IDName() != FIDName && o->ComeUpInGroup(FGroupIndex)) return;
}

bool TspSkinButtonObject::ComeUpInGroup(int group) {
  // Only a down button of the asked group changes; true ends the caller's search.
  if (FGroupIndex != group || !FDown) return false;
  SetDown(false);
  return true;
}

bool TspSkinButtonObject::ObjectMenuClosed() {
  // Only a menu button still down reacts to its menu closing.
  if (!FMenuItem || !FDown) return false;
  SetDown(false);
  return true;
}

void TspSkinButtonObject::SetDown(bool value) {
  FDown = value;
  const bool menu = OpensMenu();
  const bool morph = EnableMorphing();
  // A menu button without a down picture shows going down as the fully morphed active look
  // (FMorphKf 1), and is redrawn when it comes up.
  if (menu && FDown && FDownRect.IsEmpty()) {
    FMouseIn = FActive = true;
    if (morph) FMorphKf = 1;
    DrawSelf();
  }
  if (menu && !FDown && FDownRect.IsEmpty()) {
    DrawSelf();
    if (morph) Redraw();
  }
  // Without a down picture nothing more is drawn here, but going down still raises the rest of the
  // group.
  if (FDownRect.IsEmpty()) {
    if (FDown) ReleaseGroup();
    return;
  }
  if (FDown) {
    if (morph) FMorphKf = 1;
    DrawSelf();
    ReleaseGroup();
  } else {
    // Grouped and menu buttons lose the active look on coming up; a plain ungrouped button keeps
    // whatever FActive holds.
    if (FGroupIndex != -1 || menu) FActive = false;
    if (morph) DrawSelf();
    Redraw();
  }
}

bool TspSkinButtonObject::OpenMenu() {
  if (!FMenuItem || FMenuItem->Count() == 0) return true;
  // Both glow kinds are hidden before the popup; the menu glow comes back only if the pointer is
  // over the button. Nothing to open counts as success.
  for (bool menuGlow : {false, true})
    if (IspGlowLayer* glow = FHost->GlowFor(menuGlow)) glow->HideGlow();
  if (FMouseIn) ShowLayer();
  return FHost->PopupObjectMenu(this, FMenuItem, FHost->ObjectScreenRect(FObjectRect), FPopupUp);
}

void TspSkinButtonObject::MouseDown(int x, int y, TMouseButton button) {
  if (!FEnabled) return;
  if (button == mbLeft && !FDown) {
    SetDown(true);
    // False means the objects are gone, so this object is not touched again.
    if (!OpenMenu()) return;
  }
  TspActiveSkinObject::MouseDown(x, y, button);
}

void TspSkinButtonObject::MouseUp(int x, int y, TMouseButton button) {
  if (!FEnabled) return;
  // Only plain ungrouped buttons come up on release: menu buttons come up when the menu closes,
  // grouped ones when another of the group goes down.
  if (button == mbLeft && !OpensMenu() && FDown && FGroupIndex == -1) SetDown(false);
  TspActiveSkinObject::MouseUp(x, y, button);
}

void TspSkinButtonObject::MouseEnter() {
  FMouseIn = FActive = true;
  // The hover look is drawn unless the button is held on its down picture; a held ungrouped button
  // is redrawn because ButtonDraw shows its down picture only under the pointer.
  if (FDownRect.IsEmpty() || !FDown) {
    if (!FActiveSkinRect.IsEmpty()) Redraw();
    if (OpensMenu()) ShowLayer();
  } else if (FGroupIndex == -1) {
    DrawSelf();
  }
  if (!RaiseEnter()) return;
  if (!OpensMenu()) ShowLayer();
}

void TspSkinButtonObject::MouseLeave() {
  FMouseIn = false;
  const bool menu = OpensMenu();
  // Down without a down picture, a menu button only drops FActive and keeps its drawn look while
  // the menu is open.
  if (menu && FDown && FDownRect.IsEmpty()) {
    FActive = false;
  } else if (!FDown || FDownRect.IsEmpty() || (!menu && FGroupIndex == -1)) {
    FActive = false;
    if (EnableMorphing() && FDown) FMorphKf = 1;
    // Redrawn only when there is a look to remove: an active picture, or the down picture an
    // ungrouped button shows only while hovered.
    if (!FActiveSkinRect.IsEmpty() || (!FDownRect.IsEmpty() && FGroupIndex == -1)) Redraw();
    if (menu) HideLayer();
  }
  if (!RaiseLeave()) return;
  if (!menu) HideLayer();
}

bool TspSkinButtonObject::CanMorphing() {
  // A menu button held down does not morph.
  if (OpensMenu() && FDown) return false;
  return TspActiveSkinObject::CanMorphing();
}

void TspSkinButtonObject::ShowLayer() {
  if (!OpensMenu()) {
    TspActiveSkinObject::ShowLayer();
    return;
  }
  ShowGlow(true);
}

void TspSkinButtonObject::HideLayer() {
  // GlowFor is asked for the same kind ShowLayer used: the menu glow when a menu is linked.
  if (IspGlowLayer* glow = FHost->GlowFor(OpensMenu())) glow->HideGlow();
}

// ---------------------------------------------------------------- TspSkinStdButtonObject

TspSkinStdButtonObject::TspSkinStdButtonObject(IspSkinObjectHost* host, TspDataSkinStdButton* d)
    : TspSkinButtonObject(host, d) {
  if (!d) return;
  // Only buttons built from skin data draw from the skin; the plain-frame constructor leaves this
  // false so Draw uses DefaultDraw.
  FSkinSupport = true;
  FCommand = d->Command;
  FRestoreRect = d->RestoreRect;
  FRestoreActiveRect = d->RestoreActiveRect;
  FRestoreDownRect = d->RestoreDownRect;
  FRestoreInActiveRect = d->RestoreInActiveRect;
  FCommandHints = {FHint, d->RestoreHint};
  FAlphaRestoreNormalImage = d->AlphaRestoreNormalImage();
  FAlphaRestoreActiveImage = d->AlphaRestoreActiveImage();
  FAlphaRestoreDownImage = d->AlphaRestoreDownImage();
  FAlphaInActiveRestoreImage = d->AlphaInActiveRestoreImage();
}

TspSkinStdButtonObject::TspSkinStdButtonObject(IspSkinObjectHost* host, const std::string& name,
                                               TStdCommand command)
    : TspSkinButtonObject(host, nullptr) {
  // Non-empty one-pixel rectangles, so the branches that test IsEmpty treat this button as having
  // active, inactive and down looks.
  FSkinRect = FActiveSkinRect = FInActiveSkinRect = FDownRect = {0, 0, 1, 1};
  FObjectRect = FSkinRect;
  FIDName = name;
  FCommand = command;
}

void TspSkinStdButtonObject::SetCommandHints(const std::string& hint, const std::string& restoreHint) {
  if (FCommand == TStdCommand::cmDefault) return;
  FHint = hint;
  FCommandHints = {hint, restoreHint};
}

bool TspSkinStdButtonObject::IconCase() const {
  // With the form icon shown, the system-menu button draws the icon, hits over its whole mask, and
  // skips hover, layers and morphing.
  return FCommand == TStdCommand::cmSysMenu && FHost->ShowsFormIcon() && FSkinRectInAPicture;
}

bool TspSkinStdButtonObject::RestoreState() const {
  switch (FCommand) {
    case TStdCommand::cmMaximize: return FHost->IsMaximized();
    case TStdCommand::cmMinimize:
      return FHost->IsMinimized() && !FHost->IsMainForm();
    case TStdCommand::cmRollUp: return FHost->RollUpState();
    default: return false;
  }
}

bool TspSkinStdButtonObject::InObjectMask(int x, int y) {
  return IconCase() || TspActiveSkinObject::InObjectMask(x, y);
}

void TspSkinStdButtonObject::Draw(TCanvas& c, bool update) {
  if (!FSkinSupport) {
    DefaultDraw(c);
    return;
  }
  if (!HasSkin()) return;
  if (IconCase()) {
    c.Draw(FObjectRect.Left, FObjectRect.Top, FHost->FormIcon());
    // No morph stays pending over the icon.
    FMorphKf = 0;
    return;
  }
  const bool restore = RestoreState();
  // Disabled, or inactive with an inactive picture outside the restore state: ButtonDraw covers
  // it.
  if (!FEnabled || (!FormActive() && !FInActiveSkinRect.IsEmpty() && !restore)) {
    ButtonDraw(c, update);
    return;
  }
  // Restore looks in order: inactive, pressed under the pointer, mid-morph between the normal and
  // active restore pictures (FMorphKf strictly between 0 and 1), active, normal.
  if (restore && !FRestoreRect.IsEmpty() && FActivePicture) {
    if (!FormActive() && !FRestoreInActiveRect.IsEmpty())
      CopyToObject(c, FActivePicture, FRestoreInActiveRect);
    else if (FDown && FMouseIn && !FRestoreDownRect.IsEmpty())
      CopyToObject(c, FActivePicture, FRestoreDownRect);
    else if (EnableMorphing() && FMorphKf > 0 && FMorphKf < 1 && !FRestoreActiveRect.IsEmpty())
      DrawMorph(c, ObjectSized(FActivePicture, FRestoreRect),
                ObjectSized(FActivePicture, FRestoreActiveRect));
    else if (FActive && !FRestoreActiveRect.IsEmpty())
      CopyToObject(c, FActivePicture, FRestoreActiveRect);
    else
      CopyToObject(c, FActivePicture, FRestoreRect);
    return;
  }
  // The system-menu button shows its down picture even without the pointer, since it stays down
  // while its menu is open.
  if (FCommand == TStdCommand::cmSysMenu && FDown && !FDownRect.IsEmpty())
    CopyToObject(c, FActivePicture, FDownRect);
  else
    ButtonDraw(c, update);
}

void TspSkinStdButtonObject::DrawAlpha(TCanvas& c, TBitmap&) {
  if (!FSkinSupport || !HasSkin() || FObjectRect.IsEmpty()) return;
  if (IconCase()) {
    c.Draw(FObjectRect.Left, FObjectRect.Top, FHost->FormIcon());
    return;
  }
  const bool restore = RestoreState();
  // A state with no restore image falls back to its normal image.
  auto pick = [restore](const TspAlphaImage* restoreImage, const TspAlphaImage* image) {
    return restore && restoreImage ? restoreImage : image;
  };
  const TspAlphaImage* image = nullptr;
  if (FormActive() || FInActiveSkinRect.IsEmpty()) {
    // The down image shows under the pointer, or regardless of it for the system menu and grouped
    // buttons.
    const bool down = FDown && !FDownRect.IsEmpty() &&
                      (FMouseIn || FCommand == TStdCommand::cmSysMenu || FGroupIndex != -1);
    if (down)
      image = pick(FAlphaRestoreDownImage, FAlphaDownImage);
    else if (FActive && !FActiveSkinRect.IsEmpty())
      image = pick(FAlphaRestoreActiveImage, FAlphaActiveImage);
    else
      image = pick(FAlphaRestoreNormalImage, FAlphaNormalImage);
  } else {
    image = pick(FAlphaInActiveRestoreImage, FAlphaInActiveImage);
  }
  if (!image || image->Empty()) return;
  c.AlphaBlend(FObjectRect.Left, FObjectRect.Top, image->Width(), image->Height(), image->Picture(),
               0, 0, image->Width(), image->Height(), {255, true});
}

void TspSkinStdButtonObject::DefaultDraw(TCanvas& c) {
  // Draws into an off-screen bitmap of the object's size and copies it once; pressed, hot and
  // normal fill differently.
  const int w = FObjectRect.Width(), h = FObjectRect.Height();
  if (w <= 0 || h <= 0) return;
  TBitmap b(w, h);
  TCanvas bc(b);
  if (FDown && FMouseIn) {
    bc.Brush().SetColor(14990498);
    bc.FillRect({0, 0, w, h});
    bc.Brush().SetColor(12020539);
    bc.FrameRect({0, 0, w, h});
  } else if (FActive) {
    bc.Brush().SetColor(15979713);
    bc.FillRect({0, 0, w, h});
    bc.Brush().SetColor(12020539);
    bc.FrameRect({0, 0, w, h});
  } else {
    bc.Brush().SetColor(ColorToRGB(clBtnFace));
    bc.FillRect({0, 0, w, h});
  }
  const TColor color = ColorToRGB(FEnabled ? clBtnText : clBtnShadow);
  // Glyph origin 5 px left of and 4 px above the centre: a 20x18 button draws at (5, 5).
  const int x = w / 2 - 5, y = h / 2 - 4;
  switch (FCommand) {
    case TStdCommand::cmClose: DrawCloseImage(bc, x, y, color); break;
    case TStdCommand::cmMaximize:
      FHost->IsMaximized() ? DrawRestoreImage(bc, x, y, color) : DrawMaximizeImage(bc, x, y, color);
      break;
    case TStdCommand::cmMinimize:
      FHost->IsMinimized() ? DrawRestoreImage(bc, x, y, color) : DrawMinimizeImage(bc, x, y, color);
      break;
    case TStdCommand::cmSysMenu: DrawSysMenuImage(bc, x, y, color); break;
    case TStdCommand::cmRollUp:
      FHost->RollUpState() ? DrawRollDownImage(bc, x, y, color) : DrawRollUpImage(bc, x, y, color);
      break;
    case TStdCommand::cmMinimizeToTray: DrawMTImage(bc, x, y, color); break;
    case TStdCommand::cmDefault: break;
  }
  c.Draw(FObjectRect.Left, FObjectRect.Top, b);
}

bool TspSkinStdButtonObject::CanMorphing() {
  return !IconCase() && TspSkinButtonObject::CanMorphing();
}

void TspSkinStdButtonObject::ShowLayer() {
  if (IconCase()) return;
  // No hover layer on an inactive form that has an inactive picture, matching what Draw shows
  // then.
  if (FSkinSupport && !FormActive() && !FInActiveSkinRect.IsEmpty()) return;
  TspSkinButtonObject::ShowLayer();
}

void TspSkinStdButtonObject::HideLayer() {
  if (!IconCase()) TspSkinButtonObject::HideLayer();
}

void TspSkinStdButtonObject::MouseEnter() {
  // Refreshed on each entry, as the window's state may have changed.
  if (FCommand != TStdCommand::cmDefault) FHint = FCommandHints.For(FCommand, RestoreState());
  if (!IconCase()) TspSkinButtonObject::MouseEnter();
}

void TspSkinStdButtonObject::MouseLeave() {
  if (!IconCase()) TspSkinButtonObject::MouseLeave();
}

void TspSkinStdButtonObject::MouseDown(int x, int y, TMouseButton button) {
  // Only a fresh left press of an enabled button acts.
  if (!FEnabled || button != mbLeft || FDown) return;
  // The system menu opens on the press, like a menu button: the button stays down while it
  // is open and comes up when it closes.
  TMenuItem* systemMenu = FCommand == TStdCommand::cmSysMenu ? FHost->SystemMenuItems() : nullptr;
  const bool sysMenu = systemMenu != nullptr;
  // The host's system menu is linked at the press, so OpenMenu and the base class's menu paths
  // apply to it from here on.
  if (sysMenu) FMenuItem = systemMenu;
  if (!IconCase()) SetDown(true);
  if (sysMenu && !OpenMenu()) return;
  TspActiveSkinObject::MouseDown(x, y, button);
}

bool TspSkinStdButtonObject::ExecuteCommand() {
  // The system menu opened on the press already.
  if (FCommand == TStdCommand::cmSysMenu) return true;
  return FHost->ExecuteCommand(FCommand);
}

void TspSkinStdButtonObject::MouseUp(int x, int y, TMouseButton button) {
  // Active holds only while the pointer is still over the button: a release elsewhere runs
  // nothing.
  const bool run = FActive && button == mbLeft;
  auto t = Token();
  // For every command but Close the command runs first and the button comes up after; Close lets
  // the button come up first and runs only if the token shows the object alive.
  if (FCommand != TStdCommand::cmClose) {
    if (run && !ExecuteCommand()) return;
    if (!IconCase()) TspSkinButtonObject::MouseUp(x, y, button);
  } else {
    TspSkinButtonObject::MouseUp(x, y, button);
    if (t && run) ExecuteCommand();
  }
}

void TspSkinStdButtonObject::DropHotAndDown() {
  // A button whose menu is open stays down until the menu closes.
  if (FMenuItem) return;
  // Hover and press are cleared without a redraw, and morphing is reset.
  FDown = FMouseIn = FActive = false;
  SetMorphKf(0);
}

void TspSkinStdButtonObject::DblClick() {
  if (FCommand == TStdCommand::cmSysMenu) FHost->ExecuteCommand(TStdCommand::cmClose);
}

// ---------------------------------------------------------------- TspSkinCaptionMenuButton

TspSkinCaptionMenuButton::TspSkinCaptionMenuButton(IspSkinObjectHost* host,
                                                   TspDataSkinCaptionMenuButton* d)
    : TspSkinButtonObject(host, d) {
  // Starts hidden and without morphing.
  FMorphing = false;
  FVisible = false;
  if (!d) return;
  FFontName = d->FontName;
  FFontHeight = d->FontHeight;
  FFontStyle = d->FontStyle;
  FFontColor = d->FontColor;
  FActiveFontColor = d->ActiveFontColor;
  FDownFontColor = d->DownFontColor;
  FInActiveFontColor = d->InActiveFontColor;
  FLeftOffset = d->LeftOffset;
  FRightOffset = d->RightOffset;
  FTopPosition = d->TopPosition;
  FClRect = d->ClRect;
}

void TspSkinCaptionMenuButton::Draw(TCanvas& c, bool) {
  // Draw goes through DrawAlpha; its bitmap argument is not used there.
  TBitmap none;
  DrawAlpha(c, none);
}

void TspSkinCaptionMenuButton::CreateMaskBuffer() {
  const int w = FHost->MenuButtonContent().Width();
  // Rebuilt only when the host's content width differs from the buffer's, so the buffer width acts
  // as the cache key.
  if (!FActiveMaskPicture || w <= 0 || FActiveMaskBuffer.Width() == w) return;
  const TBitmap& m = *FActiveMaskPicture;
  const int h = m.Height(), mw = m.Width();
  // Offsets are clamped to the mask: 30 wide, LeftOffset 10 and RightOffset 25 give lo 10 and ro
  // 20, so the ends never overlap.
  const int lo = std::clamp(FLeftOffset, 0, mw), ro = std::clamp(FRightOffset, 0, mw - lo);
  FActiveMaskBuffer = TBitmap(w, h, TPixelFormat::pf32bit);
  // White first, so any pixel no copy covers counts as outside in InObjectMask.
  FActiveMaskBuffer.Fill(0xFFFFFFFFu);
  using piece::Copy;
  Copy(FActiveMaskBuffer, {0, 0, lo, h}, m, {0, 0, lo, h});
  Copy(FActiveMaskBuffer, {w - ro, 0, w, h}, m, {mw - ro, 0, mw, h});
  Copy(FActiveMaskBuffer, {lo, 0, w - ro, h}, m, {lo, 0, mw - ro, h});
}

bool TspSkinCaptionMenuButton::InObjectMask(int x, int y) {
  // With no skin or mask the whole rectangle hits.
  if (!HasSkin() || !FActiveMaskPicture) return true;
  CreateMaskBuffer();
  const TBitmap& m = FActiveMaskBuffer;
  if (x < 0 || y < 0 || x >= m.Width() || y >= m.Height()) return false;
  // Inside means the pixel's RGB is black; the top byte is ignored.
  return (m.Pixel(x, y) & 0xFFFFFFu) == 0;
}

void TspSkinCaptionMenuButton::DrawAlpha(TCanvas& c, TBitmap&) {
  // Width follows ObjectRect while height is the skin's; the state's picture is split into ends
  // and middle like the mask.
  const int w = FObjectRect.Width(), h = FSkinRect.Height();
  if (!HasSkin() || w <= 0 || h <= 0) return;
  CreateMaskBuffer();
  const TspAlphaImage* image;
  TColor colour;
  if (FDown) {
    image = FAlphaDownImage;
    colour = FDownFontColor;
  } else if (FActive) {
    image = FAlphaActiveImage;
    colour = FActiveFontColor;
  } else if (FormActive()) {
    image = FAlphaNormalImage;
    colour = FFontColor;
  } else {
    image = FAlphaInActiveImage;
    colour = FInActiveFontColor;
  }
  if (!image || image->Empty()) return;
  const TBitmap& s = image->Picture();
  const int sw = s.Width(), sh = s.Height();
  const int lo = std::clamp(FLeftOffset, 0, sw), ro = std::clamp(FRightOffset, 0, sw - lo);
  TBitmap b(w, h, TPixelFormat::pf32bit);
  // Zero-filled, so pixels no copy covers have zero alpha.
  b.Fill(0);
  using piece::Copy;
  Copy(b, {0, 0, lo, sh}, s, {0, 0, lo, sh});
  Copy(b, {w - ro, 0, w, sh}, s, {sw - ro, 0, sw, sh});
  Copy(b, {lo, 0, w - ro, sh}, s, {lo, 0, sw - ro, sh});
  // Image and caption side by side in the text area: centred as a pair, or from the margin.
  const TspMenuButtonContent content = FHost->MenuButtonContent();
  const std::string& text = content.Caption();
  TImageList* images = content.Images();
  const int index = content.ImageIndex();
  const bool withImage = images && index >= 0 && index < images->Count();
  if (!text.empty() || withImage) {
    TCanvas bc(b);
    bc.Font().SetName(FFontName);
    bc.Font().SetHeight(FFontHeight);
    bc.Font().SetStyle(FFontStyle);
    bc.Font().SetColor(colour);
    bc.SetBkMode(TRANSPARENT);
    // The text area is ClRect, or the whole skin cell, widened by the extra width: skin 60, button
    // 100, ClRect 8..52 becomes 8..92.
    TRect r = FClRect.IsEmpty() ? TRect{0, 0, FSkinRect.Width(), h} : FClRect;
    r.Right += w - FSkinRect.Width();
    const int iw = withImage ? images->Width() : 0;
    const int gap = withImage && !text.empty() ? content.Spacing() : 0;
    // Text is cut to the width left beside the image and gap.
    const std::string shown = CorrectTextByWidth(bc, text, std::max(r.Width() - iw - gap, 0));
    const int tw = shown.empty() ? 0 : bc.TextWidth(shown), th = bc.TextHeight(shown);
    const int margin = content.Margin();
    // A negative margin centres image plus text: r 8..92, image 16, gap 4, text 40 gives x = 8 +
    // (84 - 60) / 2 = 20.
    const int x = margin < 0 ? r.Left + (r.Width() - (iw + gap + tw)) / 2 : r.Left + margin;
    if (withImage) images->Draw(bc, x, r.Top + (r.Height() - images->Height()) / 2, index);
    if (!shown.empty()) bc.TextOut(x + iw + gap, r.Top + (r.Height() - th) / 2, shown);
  }
  c.AlphaBlend(FObjectRect.Left, FObjectRect.Top, w, h, b, 0, 0, w, h, {255, true});
}

void TspSkinCaptionMenuButton::MouseEnter() {
  TPopupMenu* menu = FHost->MenuButtonContent().PopupMenu();
  // Re-read from the host on each entry, so without a popup menu the button acts as a plain one.
  FMenuItem = menu ? &menu->Items() : nullptr;
  TspSkinButtonObject::MouseEnter();
}

}  // namespace velvora::engine
