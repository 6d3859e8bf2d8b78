/*
 * Shows a popup grid of image and colour cells, with full-width button and header rows among them,
 * for a TspSkinImagesMenu. Each opening builds a new TspSkinImagesMenuPopupWindow, which lays the
 * items out, places itself against a rectangle and paints from the skin's records or in a plain
 * look. While it is open, the window holds the pointer capture and sends pointer messages, in
 * screen coordinates, to PointerMessage. An application message filter sends keys to KeyDown.
 * Close undoes this in a fixed order and runs handlers that may destroy the menu, so callers check
 * a lifetime watch after each handler.
 */
#include "engine/menus/SkinImagesMenu.h"

#include <algorithm>
#include <climits>

#include "engine/graphics/SPUtils.h"
#include "engine/graphics/SkinPieces.h"
#include "engine/menus/SkinHint.h"
#include "engine/skindata/SkinControlRecords.h"
#include "engine/skindata/SkinObjectRecords.h"
#include "engine/skindata/SkinSingleRecords.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Screen.h"
#include "platform/win/WinApi.h"

namespace velvora::engine {

using namespace platform;

namespace {

// The plain look's lit cell: the selection colours of the plain menus.
constexpr TColor kPlainHotFill = 0x00F3D4C1;   // RGB 193, 212, 243
constexpr TColor kPlainHotFrame = 0x00B76B3B;  // RGB 59, 107, 183

// A window closed from inside its own procedure is hidden now and freed once that is over.
void Discard(std::unique_ptr<TspSkinImagesMenuPopupWindow> w) {
  if (!w) return;
  // The handle is read before HideWindow, because HideWindow destroys it and HandleAllocated is
  // false after that.
  const HWND wnd = w->HandleAllocated() ? w->WindowHandle() : nullptr;
  w->HideWindow();
  DeleteLater(std::move(w), wnd);
}

// The nine-part picture of src (corners a quarter of its height, ends lo/ro) stretched onto r.
void StretchPiece(TCanvas& c, const TBitmap& pic, const TRect& src, int lo, int ro, const TRect& r) {
  const int sw = src.Width(), sh = src.Height();
  const int q = sh / 4;
  // Example: for a 40x20 src with lo = ro = 8, q = 5 and inner is {8, 5, 32, 15}, so the fixed
  // parts take 16x10 and r must be at least that large.
  const TRect inner{std::clamp(lo, 0, sw), q, std::clamp(sw - ro, 0, sw), sh - q};
  // With no stretchable middle, or a target smaller than the fixed corners and ends, the whole
  // piece is copied onto r in one call.
  if (inner.IsEmpty() || r.Width() < sw - inner.Width() || r.Height() < sh - inner.Height()) {
    c.CopyRect(r, pic, src);
    return;
  }
  TBitmap b(r.Width(), r.Height(), TPixelFormat::pf24bit);
  CreateStretchImage(b, pic, src, inner, true);
  c.Draw(r.Left, r.Top, b);
}

}  // namespace

// ---------------------------------------------------------------- an item

void TspImagesMenuItem::Changed(bool shape) { FMenu->ItemChanged(shape); }

// ---------------------------------------------------------------- the window

TspSkinImagesMenuPopupWindow::TspSkinImagesMenuPopupWindow(TspSkinImagesMenu* menu)
    : TCustomControl(nullptr), FMenu(menu) {
  // The picture and the record pointer come from the skin in use at construction, so the window
  // must not outlive a skin change; SetSkinData closes the menu for that reason.
  TspSkinData* sd = menu->SkinData();
  if (sd && !sd->Empty() && sd->Content().PopupWindow.WindowPictureIndex != -1) {
    FWindowPicture = sd->ActivePicture(sd->Content().PopupWindow.WindowPictureIndex);
    // A frame whose items area lies outside its picture is no frame.
    if (FWindowPicture && !FWindowPicture->Empty() && PieceInPicture(FWindowPicture, sd->Content().PopupWindow.ItemsRect))
      FPW = &sd->Content().PopupWindow;
    else
      FWindowPicture = nullptr;
  }
  SetVisible(false);
}

TspSkinImagesMenuPopupWindow::~TspSkinImagesMenuPopupWindow() = default;

void TspSkinImagesMenuPopupWindow::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  p.Style = WS_POPUP;
  // A tool window that never activates keeps the focus in the form the menu came from and gets no
  // taskbar button.
  p.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  p.WndParent = nullptr;
  p.WindowClassStyle = CS_SAVEBITS | CS_DROPSHADOW;
}

// Space around a row's picture and after its caption.
constexpr int kRowPad = 5;

TRect TspSkinImagesMenuPopupWindow::ItemsOrigin() const {
  // Layout reads only Left and Top: they are the offset of the first cell, which is 5 pixels in
  // the plain look.
  if (FPW) return FPW->ItemsRect;
  return {5, 5, 5, 5};
}

void TspSkinImagesMenuPopupWindow::Layout(int& w, int& h) {
  const TImageList* images = FMenu->Images();
  const int iw = images && images->Width() > 0 ? images->Width() : 16;
  const int ih = images && images->Height() > 0 ? images->Height() : 16;
  const int cols = FMenu->ColumnsCount();
  // rowStep is one pixel more than cellH, so grid rows have a one-pixel gap between them and cells
  // in a row have none.
  const int cellW = iw + 10, cellH = ih + 10, rowStep = ih + 11;
  int headerH = cellH;
  if (TspSkinData* sd = FMenu->SkinData(); sd && !sd->Empty()) {
    // Only a record whose picture holds its rectangle gives the height.
    if (const auto* rec = sd->FindControl<TspDataSkinLabelControl>("menuheader");
        rec && PieceInPicture(sd->ActivePicture(rec->PictureIndex), rec->SkinRect))
      headerH = rec->SkinRect.Height();
  }
  const TRect origin = ItemsOrigin();
  const int x0 = origin.Left, y0 = origin.Top;
  // Rows of their own are as wide as the grid, or as their caption (after its picture) needs.
  int rowW = cols * cellW;
  for (int i = 0; i < FMenu->ItemCount(); ++i) {
    const TspImagesMenuItem& item = FMenu->Item(i);
    if (!item.Button() && !item.Header()) continue;
    TFont font;
    if (item.Button()) {
      // Button rows are measured with the font they use when not lit.
      ApplyButtonFont(font, false);
    } else {
      font = FMenu->DefaultFont();
      font.SetStyle(fsBold);
    }
    const bool picture =
        item.Button() && images && item.ImageIndex() >= 0 && item.ImageIndex() < images->Count();
    const int text = MeasureCanvas(font).TextWidth(item.Caption());
    rowW = std::max(rowW, picture ? kRowPad + iw + kRowPad + text + kRowPad : text);
  }
  // Cells fill columns from left to right and wrap after cols; a button or header row ends a
  // partly filled grid row first.
  int y = y0, col = 0;
  for (int i = 0; i < FMenu->ItemCount(); ++i) {
    TspImagesMenuItem& item = FMenu->Item(i);
    if (item.Button() || item.Header()) {
      // A whole row of its own.
      if (col > 0) {
        y += rowStep;
        col = 0;
      }
      const int rh = item.Header() ? headerH : cellH;
      item.FItemRect = {x0, y, x0 + rowW, y + rh};
      // Each full row is followed by the same one-pixel gap as grid rows.
      y += rh + 1;
      continue;
    }
    item.FItemRect = {x0 + col * cellW, y, x0 + (col + 1) * cellW, y + cellH};
    if (++col == cols) {
      col = 0;
      y += rowStep;
    }
  }
  if (col > 0) y += rowStep;
  // The last gap is dropped. Example: with 16x16 images, 4 columns and 5 cells, the rows start at
  // y0 and y0+27, y ends at y0+54 and contentH is 53; the plain window is 5+104+5 = 114 wide and
  // 5+53+5 = 63 high.
  const int contentH = std::max(0, y - y0 - 1);
  if (FPW) {
    const int pw = FWindowPicture->Width(), ph = FWindowPicture->Height();
    // The skin keeps the picture's margin to the right of and below ItemsRect, added after the
    // content.
    w = origin.Left + rowW + (pw - FPW->ItemsRect.Right);
    h = origin.Top + contentH + (ph - FPW->ItemsRect.Bottom);
    // Room for the picture's fixed corners.
    w = std::max(w, std::clamp(FPW->LTPoint.X, 0, pw) + std::clamp(pw - FPW->RTPoint.X, 0, pw));
    h = std::max(h, std::clamp(FPW->LTPoint.Y, 0, ph) + std::clamp(ph - FPW->LBPoint.Y, 0, ph));
  } else {
    w = x0 + rowW + 5;
    h = y0 + contentH + 5;
  }
}

void TspSkinImagesMenuPopupWindow::Open(const TRect& r) {
  int w = 0, h = 0;
  Layout(w, h);
  // Below the rectangle; above it where the work area ends, left where it ends on the right,
  // never past its left or top edge.
  const TRect wa = FMenu->WorkArea();
  int x = r.Left, y = r.Bottom;
  // Example: for Popup(100, 700) and h = 63 with the work area ending at 720, 763 > 720, so y
  // becomes 637 and the grid shows above the point.
  if (y + h > wa.Bottom) y = r.Top - h;
  if (x + w > wa.Right) x = wa.Right - w;
  x = std::max(x, wa.Left);
  y = std::max(y, wa.Top);
  HWND wnd = Handle();
  // No handle: Open in the menu sees HandleAllocated false and drops the window.
  if (!wnd) return;
  SetBounds(x, y, w, h);
  const bool layered = FMenu->AlphaBlend() && WindowCapabilityAvailable(TWindowCapability::LayeredWindows);
  const bool fade = layered && FMenu->AlphaBlendAnimation();
  if (layered) {
    SetWindowLongPtr(wnd, GWL_EXSTYLE, GetWindowLongPtr(wnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    // A fade starts from fully transparent; without a fade the window shows at its final opacity
    // at once.
    FOpacity = fade ? 0 : FMenu->AlphaBlendValue();
    SetLayeredWindowAttributes(wnd, 0, FOpacity, LWA_ALPHA);
  }
  SetWindowPos(wnd, HWND_TOPMOST, x, y, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // With a target opacity of 0 there is nothing to fade, so no timer starts.
  if (fade && FOpacity < FMenu->AlphaBlendValue()) {
    FFading = true;
    SetTimer(wnd, kFadeTimer, kFadeInterval);
  }
  // The selected item starts lit only when it is shown and selectable; otherwise nothing is lit
  // until the pointer or a key lights a cell.
  FHot = FMenu->ShowSelectedItem() && FMenu->Selectable(FMenu->ItemIndex()) ? FMenu->ItemIndex() : -1;
}

void TspSkinImagesMenuPopupWindow::HideWindow() {
  if (!HandleAllocated()) return;
  HWND wnd = WindowHandle();
  KillTimer(wnd, kFadeTimer);
  FFading = false;
  SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  // Once the handle is gone, ItemsChanged, SetHot and the menu's pointer code skip this window,
  // because each of them checks HandleAllocated.
  DestroyHandle();
}

int TspSkinImagesMenuPopupWindow::ItemAt(TPoint p) const {
  // Only selectable items are hit, and the first one in item order wins.
  for (int i = 0; i < FMenu->ItemCount(); ++i)
    if (FMenu->Selectable(i) && FMenu->Item(i).ItemRect().Contains(p)) return i;
  return -1;
}

void TspSkinImagesMenuPopupWindow::ItemsChanged(bool layout) {
  if (!HandleAllocated()) return;
  if (layout) {
    int w = 0, h = 0;
    Layout(w, h);
    // The window stays at its top-left corner and takes its new size; it is not placed against the
    // work area again.
    SetBounds(Left(), Top(), w, h);
    if (!FMenu->Selectable(FHot)) FHot = -1;  // a lit cell that became a header
  }
  InvalidateRect(WindowHandle(), nullptr, false);
}

void TspSkinImagesMenuPopupWindow::SetHot(int index) {
  // An index that cannot be lit becomes -1, so SetHot(-1) clears the lit cell.
  if (!FMenu->Selectable(index)) index = -1;
  if (index == FHot) return;
  FHot = index;
  if (HandleAllocated()) InvalidateRect(WindowHandle(), nullptr, false);
}

void TspSkinImagesMenuPopupWindow::DrawFrame(TBitmap& b) {
  const int W = b.Width(), H = b.Height();
  if (FPW) {
    const TRect pic{0, 0, FWindowPicture->Width(), FWindowPicture->Height()};
    const TspSkinGeometry g{FPW->LTPoint, FPW->RTPoint, FPW->LBPoint, FPW->RBPoint, FPW->ItemsRect};
    // The skin's corner points and items rectangle are moved to the window's size before the
    // picture is built.
    const TspSkinGeometry ng = MoveSkinGeometry(g, pic, W, H);
    CreateSkinImage(g, ng, b, *FWindowPicture, pic, W, H, true, FPW->LeftStretch, FPW->TopStretch,
                    FPW->RightStretch, FPW->BottomStretch, FPW->StretchEffect, FPW->StretchType);
    b.SetPixelFormat(TPixelFormat::pf24bit);
    return;
  }
  TCanvas c(b);
  c.Brush().SetColor(ColorToRGB(clWindow));
  c.FillRect({0, 0, W, H});
  c.Brush().SetColor(ColorToRGB(clBtnShadow));
  c.FrameRect({0, 0, W, H});
}

bool TspSkinImagesMenuPopupWindow::DrawSkinCell(TCanvas& c, const TRect& r) {
  // The lit look of the skin's menu items.
  TspSkinData* sd = FMenu->SkinData();
  if (!sd || sd->Empty()) return false;
  // The record is looked up by its upper-case name first, then by its lower-case name.
  const auto* mi = sd->FindObject<TspDataSkinMenuItem>("MENUITEM");
  if (!mi) mi = sd->FindObject<TspDataSkinMenuItem>("menuitem");
  const TBitmap* pic = mi ? sd->ActivePicture(mi->ActivePictureIndex) : nullptr;
  if (!mi || !PieceInPicture(pic, mi->ActiveSkinRect)) return false;
  StretchPiece(c, *pic, mi->ActiveSkinRect, mi->ItemLO, mi->ItemRO, r);
  return true;
}

bool TspSkinImagesMenuPopupWindow::DrawHeader(TCanvas& c, const TspImagesMenuItem& item) {
  TspSkinData* sd = FMenu->SkinData();
  const TRect& r = item.ItemRect();
  const TspDataSkinLabelControl* rec = nullptr;
  if (sd && !sd->Empty()) {
    rec = sd->FindControl<TspDataSkinLabelControl>("menuheader");
    // The "label" record only draws the header; Layout takes the header height from "menuheader"
    // alone, otherwise it uses cellH.
    if (!rec) rec = sd->FindControl<TspDataSkinLabelControl>("label");
  }
  const TBitmap* pic = rec ? sd->ActivePicture(rec->PictureIndex) : nullptr;
  if (!rec || !PieceInPicture(pic, rec->SkinRect)) return false;
  c.CopyRect(r, *pic, rec->SkinRect);
  c.Font().SetName(rec->FontName);
  c.Font().SetHeight(rec->FontHeight);
  c.Font().SetStyle(rec->FontStyle);
  c.Font().SetColor(rec->FontColor);
  c.SetBkMode(TRANSPARENT);
  DrawCenteredText(c, item.Caption(), r, DT_CENTER | DT_NOPREFIX);
  return true;
}

void TspSkinImagesMenuPopupWindow::ApplyButtonFont(TFont& font, bool hot) const {
  font = FMenu->DefaultFont();
  if (FMenu->UseSkinFont())
    if (TspSkinData* sd = FMenu->SkinData(); sd && !sd->Empty()) {
      const auto* mi = sd->FindObject<TspDataSkinMenuItem>("MENUITEM");
      if (!mi) mi = sd->FindObject<TspDataSkinMenuItem>("menuitem");
      if (mi) {
        font.SetName(mi->FontName);
        font.SetHeight(mi->FontHeight);
        font.SetStyle(mi->FontStyle);
        font.SetColor(hot ? mi->ActiveFontColor : mi->FontColor);
      }
    }
  // Without a skin font, text takes the system window-text colour over the default font's colour.
  if (!FMenu->UseSkinFont() || !FMenu->SkinData() || FMenu->SkinData()->Empty())
    font.SetColor(ColorToRGB(clWindowText));
}

void TspSkinImagesMenuPopupWindow::DrawCell(TCanvas& c, const TspImagesMenuItem& item, int index) {
  const TRect& r = item.ItemRect();
  if (item.Header()) {
    if (DrawHeader(c, item)) return;
    c.Brush().SetColor(ColorToRGB(clBtnFace));
    c.FillRect(r);
    c.Font() = FMenu->DefaultFont();
    c.Font().SetStyle(fsBold);
    c.Font().SetColor(ColorToRGB(clBtnText));
    c.SetBkMode(TRANSPARENT);
    DrawCenteredText(c, item.Caption(), r, DT_CENTER | DT_NOPREFIX);
    return;
  }
  const bool hot = index == FHot;
  const bool selected = FMenu->ShowSelectedItem() && index == FMenu->ItemIndex();
  // A lit cell takes the skin's lit menu-item piece, otherwise the plain fill and frame; a
  // selected cell that is not lit gets a two-pixel frame only.
  if (hot && !DrawSkinCell(c, r)) {
    c.Brush().SetColor(kPlainHotFill);
    c.FillRect(r);
    c.Brush().SetColor(kPlainHotFrame);
    c.FrameRect(r);
  } else if (selected && !hot) {
    c.Brush().SetColor(kPlainHotFrame);
    c.FrameRect(r);
    c.FrameRect({r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1});
  }
  const TImageList* images = FMenu->Images();
  const int iw = images && images->Width() > 0 ? images->Width() : 16;
  const int ih = images && images->Height() > 0 ? images->Height() : 16;
  if (item.Button()) {
    // The caption in the row, the picture (if any) before it.
    ApplyButtonFont(c.Font(), hot);
    TRect tr = r;
    // The caption area starts after the picture only when the image index is inside the list;
    // otherwise the caption is centred across the whole row.
    if (images && item.ImageIndex() >= 0 && item.ImageIndex() < images->Count()) {
      images->Draw(c, r.Left + kRowPad, r.Top + (r.Height() - ih) / 2, item.ImageIndex());
      tr.Left += kRowPad + iw + kRowPad;
    }
    c.SetBkMode(TRANSPARENT);
    DrawCenteredText(c, item.Caption(), tr, DT_CENTER);
    return;
  }
  // A cell with a colour shows it as a framed swatch set 4 pixels inside the cell, and its image,
  // if any, is drawn over it.
  if (item.Color() != clNone) {
    const TRect swatch{r.Left + 4, r.Top + 4, r.Right - 4, r.Bottom - 4};
    c.Brush().SetColor(ColorToRGB(item.Color()));
    c.FillRect(swatch);
    c.Brush().SetColor(ColorToRGB(clBtnShadow));
    c.FrameRect(swatch);
  }
  if (images && item.ImageIndex() >= 0 && item.ImageIndex() < images->Count())
    images->Draw(c, r.Left + (r.Width() - iw) / 2, r.Top + (r.Height() - ih) / 2, item.ImageIndex());
}

TBitmap TspSkinImagesMenuPopupWindow::RenderBuffer() {
  // The buffer is at least 1x1, so a window that has no size yet still gives a valid bitmap.
  const int W = std::max(1, Width()), H = std::max(1, Height());
  TBitmap b(W, H, TPixelFormat::pf24bit);
  DrawFrame(b);
  TCanvas c(b);
  for (int i = 0; i < FMenu->ItemCount(); ++i) DrawCell(c, FMenu->Item(i), i);
  return b;
}

// Everything is drawn off screen and put on the screen in one call; WM_ERASEBKGND is answered
// without erasing.
void TspSkinImagesMenuPopupWindow::Paint() { Canvas().Draw(0, 0, RenderBuffer()); }

void TspSkinImagesMenuPopupWindow::WndProc(TMessage& m) {
  switch (m.Msg) {
    case WM_TIMER:
      if (m.WParam == kFadeTimer) {
        const int target = FMenu->AlphaBlendValue();
        // Each tick adds a fifteenth of the target, at least 1. Example: a target of 200 gives
        // steps of 13, so the opacity goes 13, 26, …, 195, then 200 on the 16th tick, and the
        // timer stops.
        FOpacity = static_cast<uint8_t>(std::min(target, FOpacity + std::max(1, target / 15)));
        SetLayeredWindowAttributes(WindowHandle(), 0, FOpacity, LWA_ALPHA);
        if (FOpacity >= target) {
          FFading = false;
          KillTimer(WindowHandle(), kFadeTimer);
        }
        return;
      }
      break;
    // Clicks do not activate the popup, so the focus stays where it was.
    case WM_MOUSEACTIVATE: m.Result = MA_NOACTIVATE; return;
    case WM_NCPAINT: return;
    case WM_ERASEBKGND: m.Result = 1; return;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      if (!HandleAllocated()) return;
      // Under capture these messages also arrive for points outside the window, so the menu gets
      // screen points and decides for itself whether the point is inside.
      TPoint p = PointFromLParam(m.LParam);
      platform::ClientToScreen(WindowHandle(), p);
      FMenu->PointerMessage(m.Msg, p);  // may close this window: nothing of it is used after
      return;
    }
    case WM_CAPTURECHANGED:
      // Someone else took the pointer: the menu closes.
      if (LParamToHandle(m.LParam) != WindowHandle() && HandleAllocated() &&
          IsWindowVisible(WindowHandle()))
        FMenu->Hide();
      return;
    case WM_ACTIVATEAPP:
      // When the application loses activation, the menu closes.
      if (!m.WParam && HandleAllocated() && IsWindowVisible(WindowHandle())) FMenu->Hide();
      return;
    default: break;
  }
  TCustomControl::WndProc(m);
}

// ---------------------------------------------------------------- the menu

TspSkinImagesMenu::TspSkinImagesMenu(TComponent* owner) : TComponent(owner) {
  FDefaultFont.SetName("Tahoma");
  FDefaultFont.SetHeight(13);
}

TspSkinImagesMenu::~TspSkinImagesMenu() {
  // Watches are killed first, so a handler running further up the stack sees the menu as gone and
  // returns.
  FLife.Kill();
  FKeyFilter.Remove();
  FSkinData = nullptr;
  // The window is discarded directly, not through Close, so OnMenuClose does not run and listeners
  // are not told.
  Discard(std::move(FPopupWindow));
}

TspImagesMenuItem& TspSkinImagesMenu::AddItem() {
  // Items are held by unique_ptr, so a reference to an item stays valid when the vector grows.
  FItems.push_back(std::make_unique<TspImagesMenuItem>(this));
  return *FItems.back();
}

void TspSkinImagesMenu::DeleteItem(int i) {
  if (i < 0 || i >= ItemCount()) return;
  Hide();  // the window shows the items
  FItems.erase(FItems.begin() + i);
  // Example: with item 5 selected, deleting item 2 makes it item 4; deleting item 5 clears the
  // selection.
  if (FItemIndex == i)
    FItemIndex = -1;
  else if (FItemIndex > i)
    --FItemIndex;
  TMenuChangeListening::Tell(FListeners, this);
}

void TspSkinImagesMenu::ClearItems() {
  Hide();
  FItems.clear();
  FItemIndex = -1;
  TMenuChangeListening::Tell(FListeners, this);
}

TspImagesMenuItem* TspSkinImagesMenu::GetSelectedItem() {
  return FItemIndex >= 0 && FItemIndex < ItemCount() ? FItems[static_cast<size_t>(FItemIndex)].get()
                                                     : nullptr;
}

void TspSkinImagesMenu::SetItemIndex(int value) {
  // Any index outside the items becomes -1; listeners are told even when the value did not change.
  FItemIndex = value >= 0 && value < ItemCount() ? value : -1;
  if (FPopupWindow && FPopupWindow->HandleAllocated())
    InvalidateRect(FPopupWindow->WindowHandle(), nullptr, false);
  TMenuChangeListening::Tell(FListeners, this);
}

void TspSkinImagesMenu::ItemChanged(bool layout) {
  if (FPopupWindow) FPopupWindow->ItemsChanged(layout);
  TMenuChangeListening::Tell(FListeners, this);
}

TMenuChangeListening TspSkinImagesMenu::ListenChanges(TNotifyEvent listener) {
  return TMenuChangeListening::Start(FListeners, std::move(listener));
}

void TspSkinImagesMenu::SetSkinData(TspSkinData* value) {
  if (FSkinData == value) return;
  // The open window holds picture and record pointers from the old skin, so it is closed before
  // the skin changes.
  Hide();
  FSkinData = value;
}

// The empty rectangle at the point makes the menu open below it, or above it where the work area
// ends.
void TspSkinImagesMenu::Popup(int x, int y) { Open({x, y, x, y}); }
void TspSkinImagesMenu::PopupFromRect(const TRect& r) { Open(r); }

void TspSkinImagesMenu::Open(const TRect& r) {
  // Close may run OnMenuClose and OnMenuPopup may run program code; either can destroy the menu,
  // so each one is followed by a check.
  auto alive = FLife.Watch();
  if (FPopupWindow) {
    Close();
    if (!alive) return;
  }
  if (OnMenuPopup) {
    OnMenuPopup(this);
    if (!alive) return;
  }
  // This runs after OnMenuPopup, so the handler can still fill an empty menu.
  if (FItems.empty()) return;
  // The work area of the active form's monitor, else the main form's, else the owner's.
  TForm* form = Screen().ActiveForm();
  if (!form || !form->HandleAllocated()) {
    TForm* main = Application().MainForm();
    form = main && main->HandleAllocated() && IsWindowVisible(main->WindowHandle()) ? main : nullptr;
  }
  if (!form) form = dynamic_cast<TForm*>(Owner());
  MONITORINFO mi;
  HMONITOR mon = form && form->HandleAllocated()
                     ? MonitorFromWindow(form->WindowHandle(), MONITOR_DEFAULTTONEAREST)
                     : MonitorFromPoint({r.Left, r.Top}, MONITOR_DEFAULTTONEAREST);
  FWorkArea = GetMonitorInfo(mon, mi)
                  ? mi.rcWork
                  : TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // Not armed: the release of the press that opened the menu must not choose anything.
  FArmed = false;
  FPopupWindow = std::make_unique<TspSkinImagesMenuPopupWindow>(this);
  FPopupWindow->Open(r);
  if (!FPopupWindow->HandleAllocated()) {
    FPopupWindow.reset();
    return;
  }
  // With the capture, every pointer message goes to the grid; a press outside it therefore reaches
  // PointerMessage and closes the menu.
  SetCapture(FPopupWindow->WindowHandle());
  // Keys go to the grid while it is open, whatever window has the focus.
  FKeyFilter = Application().AddMessageFilter([this](MSG& msg, bool& handled) {
    switch (msg.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        // Key presses are handled by the grid and marked as handled, so the focused control never
        // sees them; key releases and characters are swallowed the same way.
        handled = true;
        KeyDown(static_cast<unsigned>(msg.wParam));
        return;
      case WM_CHAR:
      case WM_SYSCHAR:
      case WM_KEYUP:
      case WM_SYSKEYUP: handled = true; return;
      default: return;
    }
  });
}

bool TspSkinImagesMenu::Close() {
  if (!FPopupWindow) return true;
  FKeyFilter.Remove();
  std::unique_ptr<TspSkinImagesMenuPopupWindow> w = std::move(FPopupWindow);
  // Gone from FPopupWindow first: the capture's loss, told to the window, finds nothing open.
  if (w->HandleAllocated() && GetCapture() == w->WindowHandle()) ReleaseCapture();
  Discard(std::move(w));
  auto alive = FLife.Watch();
  if (FSkinHint) FSkinHint->HideHint();
  if (!alive) return false;
  // The listeners are copied, so an OnMenuClose that starts or stops listening does not change who
  // is told now.
  const auto listeners = FListeners;
  if (OnMenuClose) OnMenuClose(this);
  TMenuChangeListening::Tell(listeners, this);
  // The result is true only if the menu still exists; Choose stops when it is false.
  return alive.Alive();
}

void TspSkinImagesMenu::Hide() { Close(); }

void TspSkinImagesMenu::Choose(int index) {
  if (!Selectable(index)) return;
  auto alive = FLife.Watch();
  if (!Close()) return;
  // The choice is compared with the old selection before it is stored, and only a real change
  // tells the listeners and calls OnChange.
  const bool changed = index != FItemIndex;
  FItemIndex = index;
  if (changed) {
    TMenuChangeListening::Tell(FListeners, this);
    if (!alive) return;
  }
  // The item's handler may change the items: a copy of it runs.
  if (TNotifyEvent click = Item(index).OnClick) {
    click(this);
    if (!alive) return;
  }
  if (OnItemClick) {
    OnItemClick(this);
    if (!alive) return;
  }
  if (changed && OnChange) OnChange(this);
}

void TspSkinImagesMenu::ShowHint(int index) {
  TspSkinHint* hint = FSkinHint;
  if (!hint) return;
  // The hint is hidden, not left over from the last cell, when hints are off or the cell has no
  // hint text.
  if (!FShowHints || !Selectable(index) || Item(index).Hint().empty()) {
    hint->HideHint();
    return;
  }
  // ActivateHint2 waits the hint pause and replaces any hint that is pending or shown, so moving
  // quickly across cells shows only the last cell's hint.
  hint->ActivateHint2(Item(index).Hint());
}

void TspSkinImagesMenu::PointerMessage(UINT msg, TPoint screen) {
  TspSkinImagesMenuPopupWindow* w = FPopupWindow.get();
  if (!w || !w->HandleAllocated()) return;
  TRect wr;
  GetWindowRect(w->WindowHandle(), wr);
  const bool inside = wr.Contains(screen);
  TPoint local = screen;
  ScreenToClient(w->WindowHandle(), local);
  // Points outside the window never hit a cell, even where the client mapping would land on one.
  const int at = inside ? w->ItemAt(local) : -1;
  switch (msg) {
    case WM_MOUSEMOVE:
      // Moving off the cells, or out of the window, keeps the lit cell and its hint.
      if (at != -1 && at != w->HotItem()) {
        auto alive = FLife.Watch();
        w->SetHot(at);
        ShowHint(at);
        if (!alive) return;
      }
      return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (!inside) {
        Hide();  // a press outside closes without a choice
        return;
      }
      // A press inside arms the next release, even one that lands on no cell.
      FArmed = true;
      if (at != -1) w->SetHot(at);
      return;
    case WM_LBUTTONUP:
      // The release of the press that opened the menu chooses nothing.
      if (inside && FArmed && at != -1) Choose(at);
      return;
    default: return;
  }
}

int TspSkinImagesMenu::Neighbour(int from, int dx, int dy) const {
  // With nothing lit (-1), any arrow key goes to the first selectable item.
  if (!Selectable(from)) {
    for (int i = 0; i < ItemCount(); ++i)
      if (Selectable(i)) return i;
    return -1;
  }
  if (dy == 0) {
    // Left and right walk the items in order, wrapping.
    const int n = ItemCount();
    for (int k = 1; k < n; ++k) {
      // Example: with 6 items, going left from item 0 gives ((0 - 1) % 6 + 6) % 6 = 5.
      const int i = ((from + dx * k) % n + n) % n;
      if (Selectable(i)) return i;
    }
    return -1;
  }
  // Up and down: the nearest cell of the next row in that direction that overlaps the
  // column, else the nearest one of that row.
  const TRect& f = Item(from).ItemRect();
  const int cx = (f.Left + f.Right) / 2;
  int best = -1, bestRow = INT_MAX, bestDist = INT_MAX;
  for (int i = 0; i < ItemCount(); ++i) {
    if (!Selectable(i) || i == from) continue;
    const TRect& r = Item(i).ItemRect();
    // Rows are compared by their Top values, so the nearest row in the key's direction wins; at
    // the first or last row nothing is found and the lit cell stays.
    const int rowDist = dy > 0 ? r.Top - f.Top : f.Top - r.Top;
    if (rowDist <= 0) continue;
    // The distance is 0 when the cell covers the centre of the current cell, otherwise the gap
    // from its nearer edge.
    const int dist = r.Left <= cx && cx < r.Right ? 0 : std::min(std::abs(r.Left - cx), std::abs(r.Right - 1 - cx));
    if (rowDist < bestRow || (rowDist == bestRow && dist < bestDist)) {
      best = i;
      bestRow = rowDist;
      bestDist = dist;
    }
  }
  return best;
}

void TspSkinImagesMenu::KeyDown(unsigned vk) {
  TspSkinImagesMenuPopupWindow* w = FPopupWindow.get();
  if (!w) return;
  int next = -1;
  switch (vk) {
    case VK_ESCAPE: Hide(); return;
    case VK_RETURN:
    case VK_SPACE:
      // Enter and Space choose the lit cell; with nothing lit they do nothing.
      if (w->HotItem() != -1) Choose(w->HotItem());
      return;
    case VK_LEFT: next = Neighbour(w->HotItem(), -1, 0); break;
    case VK_RIGHT: next = Neighbour(w->HotItem(), 1, 0); break;
    case VK_UP: next = Neighbour(w->HotItem(), 0, -1); break;
    case VK_DOWN: next = Neighbour(w->HotItem(), 0, 1); break;
    default: return;
  }
  if (next == -1) return;
  w->SetHot(next);
  ShowHint(next);
}

}  // namespace velvora::engine
