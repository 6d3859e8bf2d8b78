/*
 * Wraps a native memo and draws its frame and background itself. GetSkinData finds a memo record
 * and accepts only a nine-part one whose skin rectangle lies inside the picture; otherwise the
 * plain look applies. The ctl-colour messages paint Background() under the text and switch the
 * edit to transparent text. Background() keeps a bitmap cached by size, active state and record.
 * SetTextArea sends EM_SETRECTNP to keep the text inside the frame. The native bars are hidden but
 * keep the scroll state: UpDateScrollRange copies it to the external skinned bars, and BarChanged
 * sends their position back as scroll messages. FUpdatingBars keeps the two from feeding each
 * other.
 */
#include "engine/controls/SkinMemo.h"

#include <algorithm>

#include "engine/controls/SkinCtrls.h"
#include "engine/graphics/SkinPieces.h"
#include "engine/skindata/SkinTypes.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

// The listener calls BeforeChangeSkinData and ChangeSkinData around skin changes, and both when
// the skin data goes away. Each bar reference calls UpDateScrollRange when it fires.
TspSkinMemo::TspSkinMemo(TComponent* owner)
    : TMemo(owner),
      FSD([this] { BeforeChangeSkinData(); }, [this] { ChangeSkinData(); }, TspSkinListenerRank::slrComponent,
          // The skin data gone: the plain look.
          [this] {
            BeforeChangeSkinData();
            ChangeSkinData();
          }),
      FVScrollBar([this] { UpDateScrollRange(); }),
      FHScrollBar([this] { UpDateScrollRange(); }) {
  FDefaultFont.SetName("Tahoma");
  FDefaultFont.SetHeight(13);
  FDefaultFont.SetColor(clBlack);
  Font() = FDefaultFont;
  // The frame is the memo's own drawing: no native edge, no native bars showing.
  SetBorderStyle(bsNone);
  // Both native bars are kept on so the window holds scroll state in each direction. CreateWnd
  // hides them.
  SetScrollBars(TScrollStyle::ssBoth);
}

// Makes alive watches in calls still running read false.
TspSkinMemo::~TspSkinMemo() { FLife.Kill(); }

void TspSkinMemo::SetSkinData(TspSkinData* value) {
  FSD = value;
  // Refreshes for no skin data or for non-empty data. Data that exists but is empty is left until
  // it fills.
  if (!value || !value->Empty()) ChangeSkinData();
}

void TspSkinMemo::SetSkinDataName(const std::string& value) {
  FSkinDataName = value;
  ChangeSkinData();
}

void TspSkinMemo::BeforeChangeSkinData() {
  // While set, GetSkinData finds no record, for instance from a paint that comes between the two
  // calls. ChangeSkinData clears it.
  FRecordDropped = true;
  FRecord = nullptr;
  FGeo = {};
  FBackValid = false;
}

void TspSkinMemo::GetSkinData() {
  const TspSkinData* sd = FSD.SkinData();
  FRecord = !sd || sd->Empty() || FRecordDropped ? nullptr : sd->FindControl<TspDataSkinMemoControl>(FSkinDataName);
  FGeo = FRecord ? TspControlSkinGeometry(*FRecord, sd->ActivePicture(FRecord->PictureIndex), nullptr)
                 : TspControlSkinGeometry();
  FActiveSkinRect = FRecord ? SaneRect(FRecord->ActiveSkinRect) : TRect{};
  // Only resize mode 1 is accepted, and the skin rectangle must lie inside the picture.
  if (FGeo.HasRecord() && (FGeo.ResizeMode() != 1 || !PieceInPicture(FGeo.Picture(), FGeo.SkinRect()))) {
    // Only a nine-part record frames a memo of any size.
    FRecord = nullptr;
    FGeo = {};
  }
  // A missing or out-of-picture active rectangle falls back to the normal one.
  if (FRecord && !PieceInPicture(FGeo.Picture(), FActiveSkinRect)) FActiveSkinRect = FGeo.SkinRect();
}

void TspSkinMemo::ApplyFont() {
  TFont f = FDefaultFont;
  if (FRecord) {
    if (FUseSkinFont) {
      f.SetName(FRecord->FontName);
      // Record heights are pinned to -200..200.
      f.SetHeight(std::clamp(FRecord->FontHeight, -200, 200));
      f.SetStyle(FRecord->FontStyle);
    }
    if (FUseSkinFontColor) f.SetColor(Active() ? FRecord->ActiveFontColor : FRecord->FontColor);
  }
  if (!Enabled()) f.SetColor(FRecord ? FRecord->DisabledFontColor : clGrayText);
  // An unchanged font is not sent to the window again.
  if (f.Name() == Font().Name() && f.Height() == Font().Height() && f.Style() == Font().Style() &&
      f.Color() == Font().Color())
    return;
  Font() = f;
  if (HandleAllocated()) SendMessage(WindowHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(&Font()), 0);
}

void TspSkinMemo::ChangeSkinData() {
  FRecordDropped = false;
  GetSkinData();
  FBackValid = false;
  auto alive = FLife.LocalWatch();
  ApplyFont();
  // ApplyFont may send a message to the window, so this stops if the memo was destroyed meanwhile.
  if (!alive) return;
  SetTextArea();
  UpDateScrollRange();
  Invalidate();
}

void TspSkinMemo::SetTextArea() {
  if (!HandleAllocated()) return;
  const TRect c = ClientRect();
  TRect r;
  if (!FRecord) {
    // Without a record, the left inset is 3, plus 3 when the bitmap background is off. A 200-wide
    // client gives Left 6 and Right 196.
    r = {c.Left + 3 + (FBitMapBG ? 0 : 3), c.Top + 2, c.Right - 4, c.Bottom - 2};
  } else {
    const TRect sr = FGeo.SkinRect(), cl = FGeo.ClRect();
    // Insets come from the record's client rectangle inside its skin rectangle. Example: skin 100
    // wide, client right edge 92, control 300, so Right = 300 + 92 - 100 - 3 = 289.
    r = {c.Left + cl.Left + 1 + (FBitMapBG ? 0 : 2), c.Top + cl.Top + 1 + (FBitMapBG ? 0 : 1),
         c.Right + cl.Right - sr.Width() - 3, c.Bottom + cl.Bottom - sr.Height() - 2};
  }
  // A control smaller than its frame gets an empty rectangle, never an inverted one.
  r.Right = std::max(r.Right, r.Left);
  r.Bottom = std::max(r.Bottom, r.Top);
  // An unchanged rectangle is not sent again and the background cache is kept.
  if (r == FTextArea) return;
  FTextArea = r;
  FBackValid = false;
  SendMessage(WindowHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

void TspSkinMemo::CreateWnd() {
  TMemo::CreateWnd();
  // The scroll state stays in the standard bars; the skinned ones show it.
  HideStandardScrollBars(WindowHandle(), SB_VERT, true);
  HideStandardScrollBars(WindowHandle(), SB_HORZ, true);
  // Cleared so the new window always receives its text rectangle.
  FTextArea = {};
  SetTextArea();
  UpDateScrollRange();
}

void TspSkinMemo::Resize() {
  TMemo::Resize();
  SetTextArea();
  UpDateScrollRange();
}

void TspSkinMemo::SetVScrollBar(TspSkinScrollBar* value) {
  FVScrollBar = value;
  if (!value) return;
  // A new bar starts empty until the memo's scroll state is copied in.
  value->SetRange(0, 0, 0, 0);
  value->OnChange = [this](TObject*) { BarChanged(true); };
  UpDateScrollRange();
}

void TspSkinMemo::SetHScrollBar(TspSkinScrollBar* value) {
  FHScrollBar = value;
  if (!value) return;
  value->SetRange(0, 0, 0, 0);
  value->OnChange = [this](TObject*) { BarChanged(false); };
  UpDateScrollRange();
}

void TspSkinMemo::BarChanged(bool vertical) {
  // Ignores the changes that UpDateScrollRange itself makes to the bars.
  if (FUpdatingBars || !HandleAllocated()) return;
  TspSkinScrollBar* bar = vertical ? FVScrollBar.Get() : FHScrollBar.Get();
  if (!bar) return;
  auto alive = FLife.LocalWatch();
  // The bar's position is sent as a thumb-position scroll, and the bars are then resynchronised.
  SendMessage(WindowHandle(), vertical ? WM_VSCROLL : WM_HSCROLL, MakeScrollWParam(SB_THUMBPOSITION, bar->Position()), 0);
  if (alive) UpDateScrollRange();
}

void TspSkinMemo::UpDateScrollRange() {
  if (FUpdatingBars) return;
  FUpdatingBars = true;
  for (int v = 0; v < 2; ++v) {
    TspSkinScrollBar* bar = v == 0 ? FVScrollBar.Get() : FHScrollBar.Get();
    if (!bar) continue;
    SCROLLINFO si{};
    si.fMask = SIF_ALL;
    const bool got = HandleAllocated() && GetScrollInfo(WindowHandle(), v == 0 ? SB_VERT : SB_HORZ, si);
    // The vertical bar scrolls when the page is smaller than nMax + 1, the horizontal one when it
    // is smaller than nMax. With nMax 99, a page of 100 does not scroll vertically and a page of
    // 50 does.
    const bool scrolls = got && Enabled() && (v == 0 ? si.nPage < static_cast<UINT>(si.nMax + 1) : si.nPage < static_cast<UINT>(si.nMax));
    if (scrolls) {
      bar->SetRange(0, si.nMax, static_cast<int>(si.nPage), si.nPos);
      bar->SetEnabled(true);
    } else {
      bar->SetRange(0, 0, 0, 0);
      bar->SetEnabled(false);
    }
  }
  FUpdatingBars = false;
}

void TspSkinMemo::SetBitMapBG(bool value) {
  FBitMapBG = value;
  FBackValid = false;
  SetTextArea();
  Invalidate();
}

void TspSkinMemo::SetTransparent(bool value) {
  FTransparent = value;
  FBackValid = false;
  Invalidate();
}

void TspSkinMemo::SetWallpaper(const TBitmap& value) {
  FWallpaper = value;
  FBackValid = false;
  Invalidate();
}

void TspSkinMemo::SetWallpaperStretch(bool value) {
  FWallpaperStretch = value;
  FBackValid = false;
  Invalidate();
}

void TspSkinMemo::SetAlphaBlend(bool value) {
  FAlphaBlend = value;
  FBackValid = false;
  Invalidate();
}

void TspSkinMemo::SetAlphaBlendValue(int value) {
  FAlphaBlendValue = std::clamp(value, 0, 255);
  FBackValid = false;
  Invalidate();
}

void TspSkinMemo::SetUseSkinFont(bool value) {
  FUseSkinFont = value;
  ChangeSkinData();
}

void TspSkinMemo::SetUseSkinFontColor(bool value) {
  FUseSkinFontColor = value;
  ChangeSkinData();
}

void TspSkinMemo::SetDefaultFont(const TFont& value) {
  FDefaultFont = value;
  ChangeSkinData();
}

const TBitmap& TspSkinMemo::Background() {
  const int w = std::max(1, Width()), h = std::max(1, Height());
  const bool active = Active();
  // What lies behind changes without the memo hearing of it: blended looks are made each time.
  const bool keep = !FAlphaBlend && !(FTransparent && FWallpaper.Empty());
  // The cache is reused only for the same size, active state and record.
  if (keep && FBackValid && FBackKey == TRect{0, 0, w, h} && FBackActive == active && FBackRecord == FRecord)
    return FBack;
  FBack = TBitmap(w, h);
  FBackKey = {0, 0, w, h};
  FBackActive = active;
  FBackRecord = FRecord;
  FBackValid = keep;
  TCanvas c(FBack);
  const TRect all{0, 0, w, h};
  if (FTransparent && !FWallpaper.Empty()) {
    if (FWallpaperStretch) c.StretchDraw(all, FWallpaper);
    else TileClientArea(c, all, FWallpaper, false, TspStretchType::spstFull);
  } else if (FTransparent || !FBitMapBG) {
    // Transparent without a wallpaper shows the parent. Opaque without the bitmap background uses
    // Color() with a record and the window colour without one.
    if (FTransparent) GetParentImage(this, c);
    else {
      c.Brush().SetColor(FRecord ? Color() : clWindow);
      c.FillRect(all);
    }
  } else if (!FRecord) {
    c.Brush().SetColor(clWindow);
    c.FillRect(all);
  } else {
    const TRect look = active ? FActiveSkinRect : FGeo.SkinRect();
    const TRect cl = FGeo.ClRect();
    // The client part of the active or normal skin rectangle, clipped to the picture, is tiled
    // over the whole background.
    const TRect piece = ClipPiece({look.Left + cl.Left, look.Top + cl.Top, look.Left + cl.Right, look.Top + cl.Bottom},
                                  FGeo.Picture());
    const TBitmap tile = SizedPiece(FGeo.Picture(), piece, piece.Width(), piece.Height());
    TileClientArea(c, all, tile, FGeo.StretchEffect(), FGeo.StretchType());
  }
  // The border.
  if (!FRecord) {
    c.Brush().SetColor(clBtnShadow);
    c.FrameRect(all);
    c.Brush().SetColor(clBtnFace);
    c.FrameRect({1, 1, w - 1, h - 1});
  } else {
    const TRect look = active ? FActiveSkinRect : FGeo.SkinRect();
    TBitmap left, top, right, bottom;
    // The left and right edges are placed below the top edge, and the bottom edge is drawn last
    // over them.
    CreateSkinBorderImages(FGeo.Source(), FGeo.FitTo(w, h).Layout, left, top, right, bottom, *FGeo.Picture(), look, w,
                           h, FGeo.LeftStretch(), FGeo.TopStretch(), FGeo.RightStretch(), FGeo.BottomStretch());
    c.Draw(0, 0, top);
    c.Draw(0, top.Height(), left);
    c.Draw(w - right.Width(), top.Height(), right);
    c.Draw(0, h - bottom.Height(), bottom);
  }
  // The finished look is blended with the parent's image by 1 - value/255. At 255 the factor is 0.
  if (FAlphaBlend && !FTransparent) {
    TBitmap back(w, h);
    {
      TCanvas bc(back);
      GetParentImage(this, bc);
    }
    TBitmap mixed(w, h);
    {
      TCanvas mc(mixed);
      DrawMorph(mc, 0, 0, FBack, back, 1.0 - FAlphaBlendValue / 255.0, TMorphKind::mkDefault);
    }
    FBack = std::move(mixed);
  }
  return FBack;
}

void TspSkinMemo::EraseBackground(TCanvas& canvas) {
  // Looked up on every erase so a skin change made in between is seen.
  GetSkinData();  // the record is looked up whenever the memo paints
  canvas.Draw(0, 0, Background());
}

void TspSkinMemo::ShowContextMenu(TPoint screen) {
  PopupEditMenu(*this, FSysPopupMenu, FSD.SkinData(), FReadOnly, screen);
}

void TspSkinMemo::WndProc(TMessage& m) {
  // Filtered messages are dropped with a result of 0 on a read-only memo.
  if (FReadOnly && ReadOnlyFiltered(m)) {
    m.Result = 0;
    return;
  }
  auto alive = FLife.LocalWatch();
  switch (m.Msg) {
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC: {
      // The background is the memo's own (EraseBackground): no brush.
      auto* dc = reinterpret_cast<HDC>(m.WParam);
      if (dc) EraseBackground(*dc);  // under every paint, also of a few characters
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, Font().Color());
      // A null brush keeps the edit from filling over the background that was just drawn.
      m.Result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
      return;
    }
    case WM_CONTEXTMENU:
      // An assigned popup menu gets the default handling.
      if (PopupMenu()) break;
      ShowContextMenu(PointFromLParam(m.LParam));
      m.Result = 1;
      return;
    case WM_AFTERDISPATCH:
      // Releases the edit menu once message dispatch is done.
      ReleaseEditMenu(FSysPopupMenu, WindowHandle());
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE: {
      TMemo::WndProc(m);
      if (!alive) return;
      const bool in = m.Msg == CM_MOUSEENTER;
      // A repeated enter or leave is ignored.
      if (in == FMouseIn) return;
      // Active() is compared before and after FMouseIn changes. The font and the repaint follow
      // only a real change.
      const bool looked = Active();
      FMouseIn = in;
      if (looked != Active()) {
        ApplyFont();
        Invalidate();
      }
      // The handler is copied before the call, and the call runs only if the memo still exists.
      const TNotifyEvent e = in ? OnMouseEnter : OnMouseLeave;
      if (alive && e) e(this);
      return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED:
      TMemo::WndProc(m);
      if (!alive) return;
      ApplyFont();
      UpDateScrollRange();
      Invalidate();
      return;
    case WM_CHECKPARENTBG:
      // Only looks that show the parent need repainting when the parent's background changes.
      if (FAlphaBlend || FTransparent) Invalidate();
      return;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_MOUSEWHEEL:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_SETTEXT:
    case EM_REPLACESEL:
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case CN_COMMAND:
      // These messages can move the text or its scroll position, so the bars are resynchronised
      // afterwards.
      TMemo::WndProc(m);
      if (alive) UpDateScrollRange();
      return;
    default:
      break;
  }
  TMemo::WndProc(m);
}

}  // namespace velvora::engine
