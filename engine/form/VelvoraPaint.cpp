// Painting of the skinned form: the frame composed as four strips at the window's size, the
// plain frame without a skin, the client background, the inactive look and the veil over the
// client area of an inactive form. Buffers live for one paint only.

#include <algorithm>

#include "engine/form/Velvora.h"
#include "engine/form/VelvoraLayeredBorder.h"
#include "engine/graphics/SPUtils.h"
#include "engine/graphics/speffbmp.h"
#include "platform/base/SysColors.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {

// Used like the other system colours through ColorToRGB: the first for the outermost line of the
// plain frame, the second for an unskinned MDI parent's client area.
constexpr TColor kCl3DDkShadow = 0xFF000015, kClAppWorkSpace = 0xFF00000C;

// A window DC or the caller's, released at the end of the paint when it is the window's.
class TFrameDC {
 public:
  // Takes the window DC only when no external DC is wanted; FOwn records this, so the destructor
  // releases only a DC that was taken here.
  TFrameDC(HWND h, HDC external, bool useExternal)
      : FHandle(h), FDC(useExternal ? external : GetWindowDC(h)), FOwn(!useExternal) {}
  ~TFrameDC() {
    // An external DC stays with the caller; only an owned, non-null DC is released.
    if (FOwn && FDC) ReleaseDC(FHandle, FDC);
  }
  // Copying is deleted so a DC can never be released twice.
  TFrameDC(const TFrameDC&) = delete;
  TFrameDC& operator=(const TFrameDC&) = delete;
  HDC DC() const { return FDC; }

 private:
  HWND FHandle;
  HDC FDC;
  bool FOwn;
};

void ApplyEffect(TBitmap& strip, TspInActiveEffect effect) {
  // A side that the skin gives no frame piece yields an empty strip, which is left alone.
  if (strip.Empty()) return;
  // The strip passes through the effect bitmap, and the result is written back into the same
  // strip.
  TspEffectBmp e(strip);
  e.ApplyInActiveEffect(effect);
  e.AssignTo(strip);
}

}  // namespace

// ---------------------------------------------------------------- skinned frame

void TspVelvora::PaintNCSkin(HDC ADC, bool AUseExternalDC) {
  const TspFormLayout& L = FLayout;
  // Nothing is drawn for a destroyed window, a stopped paint, a form without a skin, or a skin
  // with no client rectangle to build the strips around.
  if (!FWindowLife.Alive() || FStopPainting || !Skinned() || FSD->Content().ClRect.IsEmpty()) return;
  // A request to draw into an external DC with a null DC draws nothing; it does not fall back to
  // the window DC.
  if (AUseExternalDC && !ADC) return;
  // A zero size means the window size has not been read yet, and the minimum-size test below needs
  // it.
  if (L.FormWidth == 0 || L.FormHeight == 0) TakeWindowSize();
  // A form smaller than the skin's minimum cannot hold the fixed corner pieces, so the frame is
  // left unpainted.
  if (L.FormWidth < GetMinWidth() || L.FormHeight < GetMinHeight()) return;
  // The new corner points and client rectangle must exist before the objects are arranged, because
  // the strips and the object positions both come from them.
  CalcSkinRects();
  ArrangeObjects();
  const TspSkinData& s = *FSD;
  const bool active = FormActive();
  // The inactive picture is used only on an inactive form whose skin has one; otherwise the active
  // picture serves both states.
  const TBitmap& source =
      active || s.Content().InActivePicture.Empty() ? s.Content().Picture : s.Content().InActivePicture;
  if (source.Empty()) return;

  TBitmap left, top, right, bottom;
  // g holds the points in the skin picture and ng the same points fitted to the window; the pieces
  // between them are stretched into four strips that together cover FormWidth by FormHeight.
  const TspSkinGeometry g{s.Content().LTPoint, s.Content().RTPoint, s.Content().LBPoint, s.Content().RBPoint, s.Content().ClRect};
  const TspSkinGeometry ng{L.NewLTPoint, L.NewRTPoint, L.NewLBPoint, L.NewRBPoint, L.NewClRect};
  CreateSkinBorderImages(g, ng, left, top, right, bottom, source,
                         {0, 0, source.Width(), source.Height()}, L.FormWidth, L.FormHeight,
                         s.Content().LeftStretch, s.Content().TopStretch, s.Content().RightStretch, s.Content().BottomStretch);
  // Objects draw themselves before the strips reach the screen: one blit per strip.
  {
    // The watch turns false if a Draw call rebuilds or frees the objects; the loop then stops at
    // once.
    auto objects = FTracker.Watch();
    for (size_t i = 0; i < FObjects.size(); ++i) {
      TspActiveSkinObject& o = *FObjects[i];
      // Objects hidden, or not shown in the current roll-up state, are skipped.
      if (!IsObjectInRollUpState(o) || !o.Visible()) continue;
      // An object reaching below the client top goes on the bottom strip, shifted into its
      // coordinates: Top 480 with NewClRect.Bottom 470 draws at 10.
      if (o.ObjectRect().Bottom > L.NewClRect.Top) {
        if (bottom.Empty()) continue;
        const TRect keep = o.ObjectRect();
        o.SetObjectRect({keep.Left, keep.Top - L.NewClRect.Bottom, keep.Right,
                         keep.Bottom - L.NewClRect.Bottom});
        {
          TCanvas c(bottom);
          o.Draw(c, false);
        }
        // After a rebuild o no longer exists, so its rectangle is not restored.
        if (!objects) return;
        // The window-coordinate rectangle comes back for hit testing and later paints.
        o.SetObjectRect(keep);
      } else {
        // The top strip's origin is the window's, so these objects draw unshifted.
        if (top.Empty()) continue;
        TCanvas c(top);
        o.Draw(c, false);
        if (!objects) return;
      }
    }
  }
  // The effect runs after the objects are drawn onto the strips, so the objects take the inactive
  // look too.
  if (!active && s.Content().AutoRenderingInActiveImage) {
    for (TBitmap* strip : {&top, &left, &right, &bottom}) ApplyEffect(*strip, s.Content().InActiveEffect);
  }
  // The window DC is released when frame leaves scope, after RestoreDC.
  TFrameDC frame(FHandle, ADC, AUseExternalDC);
  TCanvas* dc = frame.DC();
  if (!dc) return;
  // The saved state keeps the clip change below from outliving this paint.
  const int saved = dc->SaveDC();
  // The frame never draws over the client area.
  if (L.NewClRect.Height() > 0 && L.NewClRect.Width() > 0)
    dc->ExcludeClipRect(L.NewClRect.Left, L.NewClRect.Top, L.NewClRect.Right, L.NewClRect.Bottom);
  // The side strips start under the top strip; the right and bottom strips sit against the far
  // edges, so a 16-pixel right strip on an 800-wide form goes at x 784.
  if (!top.Empty()) dc->Draw(0, 0, top);
  if (!left.Empty()) dc->Draw(0, top.Height(), left);
  if (!right.Empty()) dc->Draw(L.FormWidth - right.Width(), top.Height(), right);
  if (!bottom.Empty()) dc->Draw(0, L.FormHeight - bottom.Height(), bottom);
  dc->RestoreDC(saved);
}

// ---------------------------------------------------------------- plain frame

void TspVelvora::PaintNCDefault(HDC ADC, bool AUseExternalDC) {
  const TspFormLayout& L = FLayout;
  if (!FWindowLife.Alive() || FStopPainting) return;
  // While skin data is being changed no frame is drawn, so a half-loaded skin is never shown.
  if (FSD && FSD->ChangeSkinDataProcess()) return;
  if (AUseExternalDC && !ADC) return;
  // Unlike the skinned path, the size is read on every paint.
  TakeWindowSize();
  // The plain frame is 3 pixels on each side, so a form under 6 pixels has no room for it.
  if (L.FormWidth < 6 || L.FormHeight < 6) return;
  // The plain caption still needs its buttons, so default objects are created when the list is
  // empty.
  if (FObjects.empty()) {
    CreateDefaultObjects();
    CheckObjects();
  }
  CalcDefRects();
  const int capH = DefaultCaptionHeight();
  // The caption spans the width inside the frame: a 400-wide form gives 394.
  const int bw = L.FormWidth - 6;
  TBitmap caption(bw, capH, TPixelFormat::pf24bit);
  caption.Fill(ColorToPixel(ColorToRGB(clBtnFace)));
  const bool active = FormActive();
  {
    TCanvas c(caption);
    const TFont& font = active ? FDefCaptionFont : FDefInActiveCaptionFont;
    c.Font().Assign(font);
    // a and b are the text margins in caption-bitmap coordinates, clamped so that a caption
    // rectangle reaching into the frame gives no negative margin.
    const int a = std::max(0, L.NewDefCaptionRect.Left - 3);
    const int b = std::max(0, bw - L.NewDefCaptionRect.Right);
    if (OnCaptionPaint) {
      // The handler may free the form; when the watch turns false, no member is touched again.
      auto alive = FLife.Watch();
      OnCaptionPaint(c, TRect{a, 0, bw - b - 3, capH}, active);
      if (!alive) return;
    } else {
      std::string text = GetWindowText(FHandle);
      const int room = bw - a - b;
      if (!text.empty() && room > 0) {
        TRect measure{0, 0, room, capH};
        // DT_CALCRECT only measures the text. The width is capped at room, and the text is
        // centred: a 20, room 300, tw 100 gives x 118.
        c.DrawText(text, measure, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | DT_CALCRECT);
        const int tw = std::min(measure.Width(), room), th = c.TextHeight("Wg");
        const int x = a + room / 2 - (tw + 5) / 2, y = capH / 2 - th / 2;
        TRect r{x, y, x + tw, y + th};
        // Button face is filled 2 pixels beyond the text before the transparent draw.
        TRect fill{r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2};
        c.Brush().SetColor(ColorToRGB(clBtnFace));
        c.FillRect(fill);
        c.SetBkMode(TRANSPARENT);
        c.DrawText(text, r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
      }
    }
    auto objects = FTracker.Watch();
    for (size_t i = 0; i < FObjects.size(); ++i) {
      TspActiveSkinObject& o = *FObjects[i];
      if (!o.Visible()) continue;
      const TRect keep = o.ObjectRect();
      // Object rectangles are in window coordinates while the caption starts at (3,3), so each
      // object is shifted by 3 while it draws and then restored.
      o.SetObjectRect({keep.Left - 3, keep.Top - 3, keep.Right - 3, keep.Bottom - 3});
      o.Draw(c, true);
      if (!objects) return;
      o.SetObjectRect(keep);
    }
  }
  TFrameDC frame(FHandle, ADC, AUseExternalDC);
  TCanvas* dc = frame.DC();
  if (!dc) return;
  const int saved = dc->SaveDC();
  // Everything below the caption and inside the frame is clipped out, so the client area is never
  // drawn over.
  dc->ExcludeClipRect(3, capH + 3, L.FormWidth - 3, L.FormHeight - 3);
  dc->Draw(3, 3, caption);
  // Three nested one-pixel rectangles make up the 3-pixel border: a dark outer line and two
  // button-face lines.
  const TColor colours[] = {kCl3DDkShadow, clBtnFace, clBtnFace};
  for (int i = 0; i < 3; ++i) {
    dc->Brush().SetColor(ColorToRGB(colours[i]));
    dc->FrameRect({i, i, L.FormWidth - i, L.FormHeight - i});
  }
  dc->RestoreDC(saved);
}

// ---------------------------------------------------------------- client background

void TspVelvora::DrawLogo(TCanvas& dc, int cw, int ch) {
  if (FLogoBitMap.Empty()) return;
  // The logo is centred in the client area and clamped at 0, so a 100-wide logo in a 60-wide
  // client starts at x 0 instead of -20.
  const int x = std::max(0, cw / 2 - FLogoBitMap.Width() / 2);
  const int y = std::max(0, ch / 2 - FLogoBitMap.Height() / 2);
  if (FLogoBitMapTransparent) {
    // The colour of the bottom-left pixel is the see-through colour, as for every skin piece.
    const TColor key = PixelToColor(FLogoBitMap.Pixel(0, FLogoBitMap.Height() - 1));
    dc.TransparentBlt(x, y, FLogoBitMap.Width(), FLogoBitMap.Height(), FLogoBitMap, 0, 0,
                      FLogoBitMap.Width(), FLogoBitMap.Height(), key);
  } else {
    dc.Draw(x, y, FLogoBitMap);
  }
}

void TspVelvora::SetLogoBitMap(const TBitmap& value) {
  FLogoBitMap = value;
  // Changing the logo erases and repaints the whole window when it exists.
  if (FWindowLife.Alive()) InvalidateRect(FHandle, nullptr, true);
}

void TspVelvora::SetLogoBitMapTransparent(bool value) {
  // An unchanged value does nothing, and a repaint is needed only when there is a logo to show.
  if (value == FLogoBitMapTransparent) return;
  FLogoBitMapTransparent = value;
  if (FWindowLife.Alive() && !FLogoBitMap.Empty()) InvalidateRect(FHandle, nullptr, true);
}

void TspVelvora::SetUseRibbon(bool value) {
  if (value == FUseRibbon) return;
  FUseRibbon = value;
  if (FWindowLife.Alive()) InvalidateRect(FHandle, nullptr, true);
}

void TspVelvora::SetDefCaptionFont(const TFont& value) {
  // Only the plain caption uses these fonts, so the frame is repainted only when no skin is
  // applied.
  FDefCaptionFont.Assign(value);
  if (!Skinned()) UpDateFormNC();
}

void TspVelvora::SetDefInActiveCaptionFont(const TFont& value) {
  FDefInActiveCaptionFont.Assign(value);
  if (!Skinned()) UpDateFormNC();
}

void TspVelvora::PaintBackground(TCanvas& dc, const TBitmap* piece, bool stretch,
                                 TspStretchType type) {
  const TspFormLayout& L = FLayout;
  TRect client;
  GetClientRect(FHandle, client);
  const int cw = client.Width(), ch = client.Height();
  // Without a usable piece, the client area gets button face and the logo.
  if (!piece || piece->Empty()) {
    dc.Brush().SetColor(ColorToRGB(clBtnFace));
    dc.FillRect(client);
    DrawLogo(dc, cw, ch);
    return;
  }
  const int pw = piece->Width(), ph = piece->Height();
  // For a zero-size client, only the logo call remains.
  if (cw > 0 && ch > 0) {
    if (stretch) {
      switch (type) {
        case TspStretchType::spstFull: dc.StretchDraw({0, 0, cw, ch}, *piece); break;
        case TspStretchType::spstHorz: {
          // One column as tall as the window, repeated across it.
          TBitmap column(pw, std::max(1, L.FormHeight), TPixelFormat::pf24bit);
          {
            TCanvas c(column);
            c.StretchDraw({0, 0, pw, column.Height()}, *piece);
          }
          // The loop runs FormWidth / pw + 1 times so the last column reaches the edge: 500 / 64 =
          // 7, which gives 8 columns covering 512.
          for (int k = 0; k <= L.FormWidth / pw; ++k) dc.Draw(k * pw, 0, column);
          break;
        }
        case TspStretchType::spstVert: {
          // This is the vertical counterpart: one window-wide row, repeated down the form.
          TBitmap row(std::max(1, L.FormWidth), ph, TPixelFormat::pf24bit);
          {
            TCanvas c(row);
            c.StretchDraw({0, 0, row.Width(), ph}, *piece);
          }
          for (int k = 0; k <= L.FormHeight / ph; ++k) dc.Draw(0, k * ph, row);
          break;
        }
      }
    } else {
      // Plain tiling uses cw / pw + 1 by ch / ph + 1 tiles; the last row and column may reach past
      // the client edge.
      for (int k = 0; k <= cw / pw; ++k)
        for (int l = 0; l <= ch / ph; ++l) dc.Draw(k * pw, l * ph, *piece);
    }
  }
  DrawLogo(dc, cw, ch);
}

void TspVelvora::PaintBG(HDC DC) {
  if (!DC || !Skinned() || !FWindowLife.Alive()) return;
  if (FLayout.FormWidth == 0 || FLayout.FormHeight == 0) TakeWindowSize();
  const TspSkinData& s = *FSD;
  // The skin's client rectangle is clamped to the picture: {10,30,1000,500} on an 800×600 picture
  // becomes {10,30,800,500}.
  TRect cl = s.Content().ClRect;
  cl.Left = std::max(cl.Left, 0);
  cl.Top = std::max(cl.Top, 0);
  cl.Right = std::min(cl.Right, s.Content().Picture.Width());
  cl.Bottom = std::min(cl.Bottom, s.Content().Picture.Height());
  // An empty rectangle, or one lying wholly off the picture, falls back to the plain fill.
  if (s.Content().ClRect.IsEmpty() || cl.IsEmpty()) {
    PaintBackground(*DC, nullptr, false, s.Content().StretchType);
    return;
  }
  TBitmap piece(cl.Width(), cl.Height(), TPixelFormat::pf24bit);
  {
    TCanvas c(piece);
    c.CopyRect({0, 0, cl.Width(), cl.Height()}, s.Content().Picture, cl);
  }
  // The skin's stretch setting decides between stretching and tiling this cut piece.
  PaintBackground(*DC, &piece, s.Content().StretchEffect, s.Content().StretchType);
}

void TspVelvora::PaintBG2(HDC DC) {
  if (!DC || !Skinned() || !FWindowLife.Alive()) return;
  if (FLayout.FormWidth == 0 || FLayout.FormHeight == 0) TakeWindowSize();
  // The picture comes from BGPictureIndex; a null result reaches PaintBackground, which fills
  // plainly.
  PaintBackground(*DC, FSD->ActivePicture(FSD->Content().BGPictureIndex), FSD->Content().StretchEffect,
                  FSD->Content().StretchType);
}

void TspVelvora::PaintBG3(HDC DC) {
  if (!DC || !Skinned() || !FWindowLife.Alive()) return;
  if (FLayout.FormWidth == 0 || FLayout.FormHeight == 0) TakeWindowSize();
  // The MDI background picture has its own stretch settings, separate from the normal background.
  PaintBackground(*DC, FSD->ActivePicture(FSD->Content().MDIBGPictureIndex), FSD->Content().MDIBGStretchEffect,
                  FSD->Content().MDIBGStretchType);
}

void TspVelvora::PaintBGDefault(HDC DC) {
  if (!DC || !FWindowLife.Alive()) return;
  TRect client;
  GetClientRect(FHandle, client);
  DC->Brush().SetColor(ColorToRGB(clBtnFace));
  DC->FillRect(client);
  DrawLogo(*DC, client.Width(), client.Height());
}

void TspVelvora::PaintMDIBGDefault(HDC DC) {
  if (!DC || !FWindowLife.Alive()) return;
  TRect client;
  GetClientRect(FHandle, client);
  // An unskinned MDI parent's client area uses the application workspace colour, not button face.
  DC->Brush().SetColor(ColorToRGB(kClAppWorkSpace));
  DC->FillRect(client);
  DrawLogo(*DC, client.Width(), client.Height());
}

void TspVelvora::EraseBackground(HDC DC) {
  if (!DC || FStopPainting) return;
  // Without non-client support, the form's own Paint does the erasing.
  if (!FSupportNCArea) {
    Paint(*DC);
    return;
  }
  if (!Skinned()) {
    PaintBGDefault(DC);
    return;
  }
  // With a ribbon and an MDI picture, PaintBG3 is used; with no background picture index, the skin
  // picture's client area is used; otherwise the separate background picture is used.
  if (FUseRibbon && FSD->Content().MDIBGPictureIndex != -1)
    PaintBG3(DC);
  else if (FSD->Content().BGPictureIndex == -1)
    PaintBG(DC);
  else
    PaintBG2(DC);
}

void TspVelvora::UpDateFormNC() {
  if (!FWindowLife.Alive()) return;
  // A visible full layered border draws the whole frame itself; otherwise WM_NCPAINT with wParam 1
  // repaints the entire frame.
  if (FBorderLayer && FBorderLayer->Visible() && FBorderLayer->FullBorder())
    FBorderLayer->UpdateBorder();
  else
    SendMessage(FHandle, WM_NCPAINT, 1, 0);
}

// ---------------------------------------------------------------- messages

bool TspVelvora::PaintingForm() const {
  if (!FWindowLife.Alive() || !FSupportNCArea || !HasBorder()) return false;
  // Without skin data the plain frame is drawn; with skin data, only when the skin accepts this
  // form.
  return !FSD || FSD->SkinnableForm();
}

// True means the message was handled here and result holds its answer; false passes it on.
bool TspVelvora::HandlePaintMessage(UINT msg, WPARAM wParam, LRESULT& result) {
  switch (msg) {
    case WM_NCACTIVATE:
      // The caption's animation starts over with every change of the active state.
      if (FWindowLife.Alive() && Skinned())
        for (const auto& o : FObjects)
          if (o->IsCaption())
            static_cast<TspSkinCaptionObject*>(o.get())->RestartAnimation(wParam != 0);
      // Returning false lets the default activation handling run as well.
      return false;
    case WM_NCPAINT:
      if (!PaintingForm()) return false;
      result = 0;
      if (Skinned()) {
        if (UseLayeredBorder() && FullLayeredBorder()) {
          result = 1;  // the border windows show the frame
          return true;
        }
        // A null DC with false makes PaintNCSkin take the window DC itself.
        PaintNCSkin(nullptr, false);
      } else {
        PaintNCDefault(nullptr, false);
      }
      return true;
    case WM_NCPAINTCOPY:
    case WM_NCPAINTCOPYEX:
      // These messages carry the target DC in wParam, so the frame is drawn into it instead of
      // onto the window.
      if (!wParam || !PaintingForm()) return false;
      if (Skinned())
        PaintNCSkin(reinterpret_cast<HDC>(wParam), true);
      else if (!FStopPainting)
        PaintNCDefault(reinterpret_cast<HDC>(wParam), true);
      // Each of the two copy messages answers with its own fixed value.
      result = msg == WM_NCPAINTCOPY ? 12851 : 16802;
      return true;
    case WM_ERASEBKGND:
      if (!wParam || !FWindowLife.Alive()) return false;
      // Forms the skin does not cover keep the default erase.
      if (FSupportNCArea && FSD && !FSD->SkinnableForm()) return false;
      // An MDI parent reports the erase done without drawing, except while
      // ShowClientInActiveEffect captures the client area with FClientInActiveDraw set.
      if (FForm->FormStyle() == fsMDIForm && !FClientInActiveDraw) {
        result = 1;
        return true;
      }
      EraseBackground(reinterpret_cast<HDC>(wParam));
      result = 1;
      return true;
    default: return false;
  }
}

// ---------------------------------------------------------------- the veil

TspClientInActivePanel::TspClientInActivePanel(TComponent* owner) : TCustomControl(owner) {
  // The panel starts hidden; only ShowPanel makes it visible.
  FVisible = false;
}

void TspClientInActivePanel::Paint() {
  // Only the captured buffer is shown; once HidePanel resets it, Paint draws nothing.
  if (FBuffer) Canvas().Draw(0, 0, *FBuffer);
}

void TspClientInActivePanel::WndProc(TMessage& m) {
  // The erase is reported done without drawing, so only Paint's buffer ever covers the panel.
  if (m.Msg == WM_ERASEBKGND) {
    m.Result = 1;
    return;
  }
  TCustomControl::WndProc(m);
}

void TspClientInActivePanel::ShowPanel(TForm* AForm, TspClientInActiveEffect AEffect) {
  // Invisible forms and forms with an empty client area get no veil.
  if (!AForm || !AForm->Visible()) return;
  TRect client;
  if (!GetClientRect(AForm->WindowHandle(), client) || client.Width() <= 0 ||
      client.Height() <= 0)
    return;
  // Any earlier buffer is dropped before the new capture.
  HidePanel();
  SetParent(AForm);
  SetBounds(0, 0, client.Width(), client.Height());
  // What the client area shows now, painted afresh into our own buffer.
  auto buffer = std::make_unique<TBitmap>(client.Width(), client.Height(), TPixelFormat::pf32bit);
  buffer->Fill(ColorToPixel(ColorToRGB(clBtnFace)));
  {
    TCanvas c(*buffer);
    // The form's erase handler paints the background first, then the client area and child windows
    // are printed over it into the same buffer.
    SendMessage(AForm->WindowHandle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(&c), 0);
    PrintWindow(AForm->WindowHandle(), &c, PRF_CLIENT | PRF_CHILDREN);
  }
  if (AEffect == TspClientInActiveEffect::spieBlur) {
    TspBitmap b;
    b.Assign(*buffer);
    BlurBitmap(b, 3);
    b.AssignTo(*buffer);
  } else {
    // For the other effect, a picture of the background alone is drawn over the capture with the
    // blend value 170, veiling the controls under it.
    TBitmap veil(client.Width(), client.Height(), TPixelFormat::pf32bit);
    veil.Fill(ColorToPixel(ColorToRGB(clBtnFace)));
    {
      TCanvas c(veil);
      SendMessage(AForm->WindowHandle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(&c), 0);
    }
    TCanvas c(*buffer);
    c.Draw(0, 0, veil, 170);
  }
  buffer->SetPixelFormat(TPixelFormat::pf24bit);
  // The buffer is handed over before the panel is shown, so the first Paint finds it.
  FBuffer = std::move(buffer);
  SetVisible(true);
  Invalidate();
}

void TspClientInActivePanel::HidePanel() {
  SetVisible(false);
  // Hiding frees the buffer; ShowPanel builds a fresh one each time.
  FBuffer.reset();
}

void TspVelvora::ShowClientInActiveEffect() {
  // Any earlier veil is removed first, so at most one panel exists.
  HideClientInActiveEffect();
  if (!FWindowLife.Alive() || !FForm->Visible()) return;
  FInActivePanel = new TspClientInActivePanel(FForm);
  // The flag lets an MDI parent erase its client area during the capture instead of skipping it.
  FClientInActiveDraw = true;
  FInActivePanel->ShowPanel(FForm, FClientInActiveEffectType);
  FClientInActiveDraw = false;
}

void TspVelvora::HideClientInActiveEffect() {
  if (!FInActivePanel) return;
  TspClientInActivePanel* p = FInActivePanel;
  // The member is cleared before the panel is hidden and deleted, so anything reached during
  // HidePanel finds no panel to free again.
  FInActivePanel = nullptr;
  p->HidePanel();
  delete p;
}

}  // namespace velvora::engine
