/*
 * Keeps a list view's items, sub-items and columns in the control itself and routes every change
 * through the window procedure as an LVM_ message. ListMessage turns each message into a storage
 * step (InsertItem, DeleteItem, SetItemText, ChangeState, InsertColumn) that tells the parent
 * through LVN_ notifications; coming back as CN_NOTIFY, HandleNotify raises the On... events. The
 * item, sub-item and column wrappers only build an LVITEM or LVCOLUMN and Perform it, so a
 * program's calls and raw messages take the same path. Geometry is worked out per view style from
 * FScrollX and FScrollY and shared by layout, hit testing, painting and navigation. Labels are
 * edited in one reused, subclassed editor. Because any notification handler may destroy the list,
 * each caller takes an FLife watch and stops once the list is gone.
 */
#include "platform/controls/ListView.h"

#include <algorithm>

#include "platform/base/Exception.h"
#include "platform/base/SysColors.h"
#include "platform/base/TextCodec.h"
#include "platform/controls/Edit.h"
#include "platform/controls/ListBox.h"  // CompareTextFolded, StartsWithFolded, TTextCollator
#include "platform/win/WinApi.h"

namespace velvora::platform {

namespace {

// TypeAhead subtracts DWORD tick counts, so the elapsed time still comes out right when
// GetTickCount wraps around.
constexpr DWORD kTypeAheadMs = 1000;  // typing pause after which the search restarts
// Armed on the button release and started with the double-click time. A double click kills it, so
// only a slow second press on the caption reaches BeginEdit.
constexpr UINT_PTR kEditTimer = 1;    // a second press on the caption starts editing
// Subclass id of the label editor: SetWindowSubclass and both RemoveWindowSubclass calls must pass
// the same id.
constexpr UINT_PTR kEditorSubclass = 0x4C56;
// Also the size of the built-in check images, and RowHeight keeps rows at least this plus one
// pixel high when check boxes show.
constexpr int kStateBox = 16;       // width of the check box column
constexpr UINT kVkF2 = 0x71;
// Used by ScrollMessage for SB_LINEUP/SB_LINEDOWN on the horizontal bar in report view, which Left
// and Right keys send there too.
constexpr int kHScrollLine = 8;     // pixels per sideways line step in report view

// UTF-8 text with invalid bytes replaced; plain ASCII is taken as it is.
std::string CleanText(const char* text) { return ValidUtf8(text); }

// The text carries the bad index, e.g. "List index out of bounds (7)".
Exception BadIndex(int index) { return Exception("List index out of bounds (" + std::to_string(index) + ")"); }

// Builds the list's own state pictures when check boxes are turned on with no state list: image 0
// an empty box, image 1 a ticked box, each 16 by 16. The list is created with the given owner
// component.
TImageList* MakeCheckImages(TComponent* owner) {
  auto* list = new TImageList(owner);
  list->SetSize(kStateBox, kStateBox);
  // The loop order fixes the image numbers: checked == 0 is added first, so it becomes image 0,
  // which DrawStateBox relies on.
  for (int checked = 0; checked < 2; ++checked) {
    TBitmap b(kStateBox, kStateBox, TPixelFormat::pf32bit);
    TCanvas c(b);
    // The whole cell is fuchsia first; AddMasked below turns that colour transparent, so only the
    // box and tick show on any row colour.
    c.Brush().SetColor(clFuchsia);
    c.FillRect({0, 0, kStateBox, kStateBox});
    // Box from 1 to 14 leaves a one-pixel transparent margin inside the 16-pixel cell; the fill is
    // the window colour and the frame the shadow colour.
    const TRect box{1, 1, 14, 14};
    c.Brush().SetColor(ColorToRGB(clWindow));
    c.FillRect(box);
    c.Brush().SetColor(ColorToRGB(clBtnShadow));
    c.FrameRect(box);
    if (checked) {
      // A tick: three pixels thick, from the left middle down and up to the right.
      c.Pen().SetColor(ColorToRGB(clWindowText));
      // Each pass draws the same two strokes one pixel lower: d = 0 runs (4,6)-(6,8)-(11,3), d = 2
      // runs (4,8)-(6,10)-(11,5).
      for (int d = 0; d < 3; ++d) {
        c.MoveTo(4, 6 + d);
        c.LineTo(6, 8 + d);
        c.LineTo(11, 3 + d);
      }
    }
    // Pixels of clFuchsia become the mask, i.e. transparent when drawn.
    list->AddMasked(b, clFuchsia);
  }
  return list;
}

}  // namespace

// --- Sub-items, items, columns: verbs that become messages

int TListSubItems::Count() const { return FItem.SubItemCount(); }

// Reads the stored text directly, with no message. Sub-item k shows in column k + 1, since column
// 0 is the caption.
const std::string& TListSubItems::operator[](int index) const {
  if (index < 0 || index >= Count()) throw BadIndex(index);
  return FItem.FSub->Texts[size_t(index)];
}

// Appends by setting the text one past the last sub-item; SetItemText grows the sub-item vectors
// to reach it.
int TListSubItems::Add(const std::string& text) {
  const int at = Count();
  Set(at, text);
  return at;
}

// index == Count() is allowed and appends. iSubItem is index + 1 because sub-item 0 is the
// caption; the text goes through LVM_SETITEMTEXT, so LVN_ITEMCHANGING can refuse it.
void TListSubItems::Set(int index, const std::string& text) {
  if (index < 0 || index > Count()) throw BadIndex(index);
  LVITEM item;
  item.iSubItem = index + 1;
  item.pszText = text.c_str();
  FItem.FOwner->Perform(LVM_SETITEMTEXT, static_cast<WPARAM>(FItem.FIndex), reinterpret_cast<LPARAM>(&item));
}

// Changes the storage directly: no LVN_ITEMCHANGING or LVN_ITEMCHANGED is sent, only a repaint.
// Later sub-items move one column left, and texts and images are erased together to keep them the
// same length.
void TListSubItems::Delete(int index) {
  if (index < 0 || index >= Count()) throw BadIndex(index);
  FItem.FSub->Texts.erase(FItem.FSub->Texts.begin() + index);
  FItem.FSub->Images.erase(FItem.FSub->Images.begin() + index);
  FItem.FOwner->InvalidateItem(FItem.FIndex);
}

// Drops the whole sub-item record of the item, again without notifications.
void TListSubItems::Clear() {
  FItem.FSub.reset();
  FItem.FOwner->InvalidateItem(FItem.FIndex);
}

int TListSubItems::Images(int index) const {
  if (index < 0 || index >= Count()) throw BadIndex(index);
  return FItem.FSub->Images[size_t(index)];
}

// Sent as LVM_SETITEM with LVIF_IMAGE. ListMessage stores the image only for an existing sub-item,
// which the index check here guarantees.
void TListSubItems::SetImages(int index, int image) {
  if (index < 0 || index >= Count()) throw BadIndex(index);
  LVITEM item;
  item.mask = LVIF_IMAGE;
  item.iItem = FItem.FIndex;
  item.iSubItem = index + 1;
  item.iImage = image;
  FItem.FOwner->Perform(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
}

// Through LVM_SETITEMTEXT, so a refusing LVN_ITEMCHANGING handler or an owner-data list leaves the
// caption as it was.
void TListItem::SetCaption(const std::string& text) {
  LVITEM item;
  item.pszText = text.c_str();
  FOwner->Perform(LVM_SETITEMTEXT, static_cast<WPARAM>(FIndex), reinterpret_cast<LPARAM>(&item));
}

// Through LVM_SETITEM, which tells LVN_ITEMCHANGING/LVN_ITEMCHANGED with LVIF_IMAGE.
void TListItem::SetImageIndex(int image) {
  LVITEM item;
  item.mask = LVIF_IMAGE;
  item.iItem = FIndex;
  item.iImage = image;
  FOwner->Perform(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
}

namespace {
// Only the bits in mask change; index -1 makes LVM_SETITEMSTATE apply the state to every item
// through SetStateAll.
void SetItemState(TCustomListView* list, int index, UINT state, UINT mask) {
  LVITEM item;
  item.state = state;
  item.stateMask = mask;
  list->Perform(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}
}  // namespace

// State image 2 is checked and 1 unchecked; StateOf and ChangeState read the image number from
// bits 12 and up.
void TListItem::SetChecked(bool value) {
  SetItemState(FOwner, FIndex, IndexToStateImageMask(value ? 2 : 1), LVIS_STATEIMAGEMASK);
}
// These go through ChangeState, so a single-selection list drops its other selection and the old
// focus is taken away first.
void TListItem::SetSelected(bool value) { SetItemState(FOwner, FIndex, value ? LVIS_SELECTED : 0, LVIS_SELECTED); }
void TListItem::SetFocused(bool value) { SetItemState(FOwner, FIndex, value ? LVIS_FOCUSED : 0, LVIS_FOCUSED); }

// LVM_GETITEMRECT expects the code in Left of the rectangle, as the native message does;
// ListMessage clamps it to LVIR_BOUNDS..LVIR_SELECTBOUNDS. A failed query yields an empty
// rectangle.
TRect TListItem::DisplayRect(TDisplayCode code) const {
  TRect r;
  r.Left = static_cast<int>(code);
  if (!FOwner->Perform(LVM_GETITEMRECT, static_cast<WPARAM>(FIndex), reinterpret_cast<LPARAM>(&r))) return {};
  return r;
}

// partialOK: an item partly in view counts as visible and no scrolling happens.
void TListItem::MakeVisible(bool partialOK) {
  FOwner->Perform(LVM_ENSUREVISIBLE, static_cast<WPARAM>(FIndex), partialOK);
}

// True when LVM_EDITLABEL answered the editor's window, i.e. BeginEdit ran and OnEditing did not
// refuse.
bool TListItem::EditCaption() { return FOwner->Perform(LVM_EDITLABEL, static_cast<WPARAM>(FIndex), 0) != 0; }

// Only the item being edited can cancel; the edit ends without accepting, so LVN_ENDLABELEDIT
// carries a null text.
void TListItem::CancelEdit() {
  if (FOwner->FEditIndex == FIndex) FOwner->Perform(LVM_CANCELEDITLABEL, 0, 0);
}

// The record is freed by the item pool, so this object must not be used after the call.
void TListItem::Delete() { FOwner->Perform(LVM_DELETEITEM, static_cast<WPARAM>(FIndex), 0); }

int TListItems::Count() const { return FOwner.Count(); }

TListItem* TListItems::Item(int index) const {
  if (index < 0 || index >= Count()) throw BadIndex(index);
  return FOwner.FItems[size_t(index)];
}

TListItem* TListItems::Add() { return Insert(Count(), {}); }
TListItem* TListItems::Add(const std::string& caption) { return Insert(Count(), caption); }

// Index checked here, but a sorted list may place the item elsewhere: the record is looked up by
// the index LVM_INSERTITEM answers. -1 (an owner-data list, or a list destroyed by a handler)
// gives nullptr.
TListItem* TListItems::Insert(int index, const std::string& caption) {
  if (index < 0 || index > Count()) throw BadIndex(index);
  LVITEM item;
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = caption.c_str();
  const auto at = static_cast<int>(FOwner.Perform(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
  return at >= 0 && at < Count() ? FOwner.FItems[size_t(at)] : nullptr;
}

// LVM_DELETEITEM answers FALSE for an index outside the items, which turns into the exception.
void TListItems::Delete(int index) {
  if (!FOwner.Perform(LVM_DELETEITEM, static_cast<WPARAM>(index), 0)) throw BadIndex(index);
}

// LVM_DELETEALLITEMS: the program hears LVN_DELETEALLITEMS (and LVN_DELETEITEM per item when
// asked) before the records go.
void TListItems::Clear() { FOwner.Perform(LVM_DELETEALLITEMS, 0, 0); }
void TListItems::BeginUpdate() { FOwner.BeginUpdate(); }
void TListItems::EndUpdate() { FOwner.EndUpdate(); }

void TListColumn::SetCaption(const std::string& text) {
  LVCOLUMN c;
  c.mask = LVCF_TEXT;
  c.pszText = text.c_str();
  FOwner->Perform(LVM_SETCOLUMN, static_cast<WPARAM>(FIndex), reinterpret_cast<LPARAM>(&c));
}

// Outside report view LVM_GETCOLUMNWIDTH answers the list view's column width, so the column's own
// stored width is answered instead.
int TListColumn::Width() const {
  if (FOwner->ViewStyle() != TViewStyle::vsReport) return FWidth;
  return static_cast<int>(FOwner->Perform(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(FIndex), 0));
}

// In report view the width goes through LVM_SETCOLUMNWIDTH, where -1 and -2 size the column to its
// texts; MAKELPARAM keeps them, as the message reads the low word as signed.
void TListColumn::SetWidth(int width) {
  if (FOwner->ViewStyle() != TViewStyle::vsReport) {
    FWidth = std::max(0, width);  // the list's column width is a different thing there
    FOwner->SyncHeaderColumn(FIndex, false);
    return;
  }
  FOwner->Perform(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(FIndex), MAKELPARAM(width, 0));
}

// Anything other than right or centre maps to LVCFMT_LEFT.
void TListColumn::SetAlignment(TAlignment value) {
  LVCOLUMN c;
  c.mask = LVCF_FMT;
  c.fmt = value == TAlignment::taRightJustify ? LVCFMT_RIGHT : value == TAlignment::taCenter ? LVCFMT_CENTER : LVCFMT_LEFT;
  FOwner->Perform(LVM_SETCOLUMN, static_cast<WPARAM>(FIndex), reinterpret_cast<LPARAM>(&c));
}

void TListColumn::SetImageIndex(int image) {
  LVCOLUMN c;
  c.mask = LVCF_IMAGE;
  c.iImage = image;
  FOwner->Perform(LVM_SETCOLUMN, static_cast<WPARAM>(FIndex), reinterpret_cast<LPARAM>(&c));
}

int TListColumns::Count() const { return static_cast<int>(FOwner.FColumns.size()); }

TListColumn* TListColumns::Item(int index) const {
  if (index < 0 || index >= Count()) throw BadIndex(index);
  return FOwner.FColumns[size_t(index)].get();
}

// New columns go at the end, 50 pixels wide with an empty caption; a negative answer from
// LVM_INSERTCOLUMN gives nullptr.
TListColumn* TListColumns::Add() {
  LVCOLUMN c;
  c.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_FMT;
  c.cx = 50;
  c.pszText = "";
  const auto at = static_cast<int>(FOwner.Perform(LVM_INSERTCOLUMN, static_cast<WPARAM>(Count()), reinterpret_cast<LPARAM>(&c)));
  return at >= 0 ? FOwner.FColumns[size_t(at)].get() : nullptr;
}

void TListColumns::Delete(int index) {
  if (!FOwner.Perform(LVM_DELETECOLUMN, static_cast<WPARAM>(index), 0)) throw BadIndex(index);
}

// Deleted from the last one down, so every index stays valid while the later columns shift.
void TListColumns::Clear() {
  for (int i = Count() - 1; i >= 0; --i) Delete(i);
}

// --- The list view

// Item records come from blocks, not one heap block each: adding and clearing long lists
// costs two allocations per item fewer. Records keep their address until freed.
struct TCustomListView::TItemPool {
  // Raw storage with TListItem's size and alignment; New constructs an item in it with placement
  // new and Free runs the destructor, so slots themselves are never constructed.
  struct alignas(TListItem) TSlot {
    unsigned char bytes[sizeof(TListItem)];
  };
  // Slots per block: 2500 items take three blocks, the third with 452 slots used.
  static constexpr size_t kBlock = 1024;
  std::vector<std::unique_ptr<TSlot[]>> blocks;
  // Slots whose item was destroyed; New takes the most recently freed one first.
  std::vector<TListItem*> freed;
  size_t block = 0;      // the block new slots come from
  // kBlock means the current block is full, so the first New allocates a block.
  size_t used = kBlock;  // slots taken from it
  // Items constructed and not yet freed; reaching 0 lets all blocks go.
  size_t live = 0;

  // A freed slot is reused first; otherwise the next slot of the current block. A full block moves
  // on to the next block FreeAll kept or, past the last one, allocates a new block.
  TListItem* New() {
    void* at;
    if (!freed.empty()) {
      at = freed.back();
      freed.pop_back();
    } else {
      if (used == kBlock) {
        // Allocation happens when there is no block or the cursor is on the last block; otherwise
        // a kept block after the cursor is reused in order.
        if (blocks.empty() || block + 1 >= blocks.size()) {
          blocks.push_back(std::unique_ptr<TSlot[]>(new TSlot[kBlock]));
          block = blocks.size() - 1;
        } else {
          ++block;  // a block FreeAll kept
        }
        used = 0;
      }
      at = &blocks[block][used++];
    }
    ++live;
    return new (at) TListItem();
  }
  // The destructor runs before the count drops; when the last live item goes, Release drops every
  // block and the free list, so an emptied list holds no item storage.
  void Free(TListItem* item) {
    item->~TListItem();
    --live;
    if (live == 0) {  // the last one: the blocks go
      Release();
      return;
    }
    freed.push_back(item);
  }
  // Every live item at once: no free list is built only to be dropped. `keep`: the blocks
  // stay for the items that come next (Trim lets the unused ones go).
  void FreeAll(const std::vector<TListItem*>& items, bool keep) {
    if (items.size() != live) {
      for (TListItem* item : items) Free(item);
      return;
    }
    for (TListItem* item : items) item->~TListItem();
    live = 0;
    freed.clear();
    freed.shrink_to_fit();
    if (!keep) {
      Release();
      return;
    }
    block = 0;
    // With no blocks, used = kBlock makes the next New allocate one.
    used = blocks.empty() ? kBlock : 0;
  }
  // Frees the blocks FreeAll kept that no new item took (all of them when no item lives).
  void Trim() {
    // After a refill the slots in use lie in blocks 0..block, so later blocks hold no live item
    // and can be cut off.
    if (live == 0)
      Release();
    else if (block + 1 < blocks.size())
      blocks.resize(block + 1);  // slots are taken in order: the later blocks are untouched
  }
  // Frees the blocks when no item lives in them.
  void Release() {
    // Never frees blocks holding live items.
    if (live != 0) return;
    blocks.clear();
    freed.clear();
    freed.shrink_to_fit();
    block = 0;
    used = kBlock;
  }
  // Counts whole blocks and the free list's capacity; ItemStorageBytes adds this.
  size_t Bytes() const { return blocks.size() * kBlock * sizeof(TSlot) + freed.capacity() * sizeof(TListItem*); }
};

// Initial size 250 by 150 and the window colour; csOpaque says Paint covers the client itself.
TCustomListView::TCustomListView(TComponent* owner) : TCustomControl(owner), FPool(std::make_unique<TItemPool>()) {
  FWidth = 250;
  FHeight = 150;
  FColor = clWindow;
  FTabStop = true;
  FControlStyle = csCaptureMouse | csDoubleClicks | csOpaque;
}

// Order matters: the deletion notifications go out while the window still exists and before FLife
// is killed; the editor's subclass comes off before the item records are freed.
TCustomListView::~TCustomListView() {
  // The program hears of its items going, as with LVM_DELETEALLITEMS, so it can free their
  // data; nothing may free the list from these handlers.
  if (!FItems.empty() && HandleAllocated()) NotifyDeleteAll();
  FLife.Kill();
  // The editor (a child) outlives this part of the list: it must not call back into it.
  if (FEditor && FEditor->HandleAllocated()) RemoveWindowSubclass(FEditor->WindowHandle(), kEditorSubclass);
  FEditIndex = -1;
  // keep = false: the pool releases all its blocks.
  FPool->FreeAll(FItems, false);
  FItems.clear();
}

// The view bits come from an array indexed by the TViewStyle value, so its order (icon, small
// icon, list, report) must match the enum. Both scroll bars are always asked for; UpdateScrollInfo
// sets their ranges.
void TCustomListView::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  static constexpr DWORD kViewBits[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
  p.Style |= WS_VSCROLL | WS_HSCROLL | kViewBits[static_cast<int>(FViewStyle)] | LVS_SHOWSELALWAYS;
  if (!FMultiSelect) p.Style |= LVS_SINGLESEL;
  if (!FReadOnly) p.Style |= LVS_EDITLABELS;
  if (!FShowColumnHeaders) p.Style |= LVS_NOCOLUMNHEADER;
  if (FOwnerData) p.Style |= LVS_OWNERDATA;
  if (FBorderStyle != bsNone) p.ExStyle |= WS_EX_CLIENTEDGE;
}

// The header is created once per list and parented to it; on later window creations only its
// window is made again and its sections are refilled from FColumns when it has none.
void TCustomListView::CreateWnd() {
  TCustomControl::CreateWnd();
  if (!HandleAllocated()) return;
  // The header: made once, its window again with every window of the list. Its creation
  // reaches this window as WM_PARENTNOTIFY.
  if (!FHeader) {
    auto* header = new THeaderControl(this);
    header->SetVisible(false);
    header->SetFullDrag(FFullDrag);
    header->SetParent(this);
    FHeader = header;
  }
  FHeader->HandleNeeded();
  if (FHeader->SectionCount() == 0)
    for (int i = 0; i < static_cast<int>(FColumns.size()); ++i) SyncHeaderColumn(i, true);
  Layout();
}

// Any edit ends without accepting before the window goes, so LVN_ENDLABELEDIT still reaches the
// parent.
void TCustomListView::DestroyWnd() {
  if (IsEditing()) EndEdit(false);
  TCustomControl::DestroyWnd();
}

HWND TCustomListView::HeaderHandle() const { return FHeader ? FHeader->WindowHandle() : nullptr; }

// --- Properties

void TCustomListView::SetViewStyle(TViewStyle value) {
  if (value == FViewStyle) return;
  if (IsEditing()) EndEdit(true);
  FViewStyle = value;
  FScrollX = FScrollY = 0;
  if (HandleAllocated()) {
    static constexpr DWORD kViewBits[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};
    LONG_PTR style = GetWindowLongPtr(FHandle, GWL_STYLE) & ~static_cast<LONG_PTR>(LVS_TYPEMASK);
    SetWindowLongPtr(FHandle, GWL_STYLE, style | kViewBits[static_cast<int>(value)]);
  }
  Layout();
  if (FFocusIndex >= 0) EnsureVisible(FFocusIndex, false);
  Invalidate();
}

// A list turning single-select keeps one selected item before the window is recreated with
// LVS_SINGLESEL. Selected() is the first selected item, never null here since more than one item
// is selected.
void TCustomListView::SetMultiSelect(bool value) {
  if (value == FMultiSelect) return;
  FMultiSelect = value;
  if (!value && FSelCount > 1) {
    // One selected item stays: the focused one when it is selected, else the first.
    const int keep = FFocusIndex >= 0 && FItems[size_t(FFocusIndex)]->FSelected ? FFocusIndex : Selected()->FIndex;
    SelectOnly(keep);
  }
  RecreateWnd();
}

// Stored directly; hit testing, item rectangles and painting read FRowSelect, and
// LVM_SETEXTENDEDLISTVIEWSTYLE sets the same flag.
void TCustomListView::SetRowSelect(bool value) {
  if (value == FRowSelect) return;
  FRowSelect = value;
  Invalidate();
}

// Only the LVS_EDITLABELS bit changes in place; clicks, the edit timer and F2 check FReadOnly
// themselves.
void TCustomListView::SetReadOnly(bool value) {
  if (value == FReadOnly) return;
  FReadOnly = value;
  if (HandleAllocated()) {
    LONG_PTR style = GetWindowLongPtr(FHandle, GWL_STYLE);
    style = value ? (style & ~static_cast<LONG_PTR>(LVS_EDITLABELS)) : (style | LVS_EDITLABELS);
    SetWindowLongPtr(FHandle, GWL_STYLE, style);
  }
}

// Through LVM_SETEXTENDEDLISTVIEWSTYLE with the bit as mask, so the other extended bits stay.
void TCustomListView::SetCheckboxes(bool value) {
  Perform(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, value ? LVS_EX_CHECKBOXES : 0);
}

void TCustomListView::SetGridLines(bool value) {
  Perform(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, value ? LVS_EX_GRIDLINES : 0);
}

// The header shows or hides through Layout, which calls PlaceHeader.
void TCustomListView::SetShowColumnHeaders(bool value) {
  if (value == FShowColumnHeaders) return;
  FShowColumnHeaders = value;
  if (HandleAllocated()) {
    LONG_PTR style = GetWindowLongPtr(FHandle, GWL_STYLE);
    style = value ? (style & ~static_cast<LONG_PTR>(LVS_NOCOLUMNHEADER)) : (style | LVS_NOCOLUMNHEADER);
    SetWindowLongPtr(FHandle, GWL_STYLE, style);
  }
  Layout();
  Invalidate();
}

// Items are deleted (with their notifications) while the list still has its old mode; then the
// window is recreated with or without LVS_OWNERDATA.
void TCustomListView::SetOwnerData(bool value) {
  if (value == FOwnerData) return;
  Perform(LVM_DELETEALLITEMS, 0, 0);
  FOwnerData = value;
  RecreateWnd();
}

// LVM_SORTITEMS carries sortParam in WParam and the function in LParam; ListMessage swaps them
// back for SortItems, which refuses a null function and owner-data lists.
bool TCustomListView::CustomSort(PFNLVCOMPARE compare, LPARAM sortParam) {
  return Perform(LVM_SORTITEMS, static_cast<WPARAM>(sortParam), reinterpret_cast<LPARAM>(compare)) != 0;
}

void TCustomListView::SetHideSelection(bool value) {
  if (value == FHideSelection) return;
  FHideSelection = value;
  Invalidate();
}

void TCustomListView::SetFullDrag(bool value) {
  FFullDrag = value;
  if (FHeader) FHeader->SetFullDrag(value);
}

// Every value other than bsNone becomes bsSingle, so the window is recreated only when the edge
// really changes.
void TCustomListView::SetBorderStyle(TFormBorderStyle value) {
  value = value == bsNone ? bsNone : bsSingle;
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  RecreateWnd();
}

// Each setter goes through LVM_SETIMAGELIST, which re-lays out rows for the new image sizes.
void TCustomListView::SetLargeImages(TImageList* images) {
  Perform(LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
}
void TCustomListView::SetSmallImages(TImageList* images) {
  Perform(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
}
void TCustomListView::SetStateImages(TImageList* images) {
  Perform(LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(images));
}

// An estimate: the pointer vector's capacity, the pool's blocks, and for each item with sub-items
// its record, a presumed 16-byte heap header and the vectors' capacities; the strings' own heap
// blocks are not counted.
size_t TCustomListView::ItemStorageBytes() const {
  // The item records with their allocation headers and the list of pointers to them.
  constexpr size_t kAllocHeader = 16;
  size_t bytes = FItems.capacity() * sizeof(FItems[0]) + FPool->Bytes();
  for (const auto& item : FItems)
    if (item->FSub)
      bytes += sizeof(TListItem::TSubItems) + kAllocHeader +
               item->FSub->Texts.capacity() * sizeof(std::string) + item->FSub->Images.capacity() * sizeof(int);
  return bytes;
}

// --- Selection and other item verbs

TListItem* TCustomListView::Selected() const {
  // LVM_GETNEXTITEM from -1 with LVNI_SELECTED answers the first selected item. Perform is not
  // const, hence the const_cast.
  const int i = static_cast<int>(const_cast<TCustomListView*>(this)->Perform(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  return i >= 0 ? FItems[size_t(i)] : nullptr;
}

// Clears every selection first (each change can be refused), then selects and focuses the given
// item; nullptr only clears.
void TCustomListView::SetSelected(TListItem* item) {
  SetItemState(this, -1, 0, LVIS_SELECTED);
  if (item) {
    item->SetSelected(true);
    item->SetFocused(true);
  }
}

TListItem* TCustomListView::ItemFocused() const {
  const int i = static_cast<int>(const_cast<TCustomListView*>(this)->Perform(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  return i >= 0 ? FItems[size_t(i)] : nullptr;
}

// nullptr takes the focus from the focused item, leaving no item focused.
void TCustomListView::SetItemFocused(TListItem* item) {
  if (item)
    item->SetFocused(true);
  else if (FFocusIndex >= 0)
    FItems[size_t(FFocusIndex)]->SetFocused(false);
}

int TCustomListView::SelCount() { return static_cast<int>(Perform(LVM_GETSELECTEDCOUNT, 0, 0)); }
void TCustomListView::ClearSelection() { SetItemState(this, -1, 0, LVIS_SELECTED); }
// Only MultiSelect lists select all; SetStateAll refuses selecting all otherwise as well.
void TCustomListView::SelectAll() {
  if (FMultiSelect) SetItemState(this, -1, LVIS_SELECTED, LVIS_SELECTED);
}
// LVM_GETTOPINDEX answers 0 in the icon views.
int TCustomListView::TopIndex() { return static_cast<int>(Perform(LVM_GETTOPINDEX, 0, 0)); }
TListItem* TCustomListView::TopItem() {
  const int i = TopIndex();
  return i >= 0 && i < Count() ? FItems[size_t(i)] : nullptr;
}
int TCustomListView::VisibleRowCount() { return static_cast<int>(Perform(LVM_GETCOUNTPERPAGE, 0, 0)); }
void TCustomListView::Scroll(int dx, int dy) { Perform(LVM_SCROLL, static_cast<WPARAM>(dx), dy); }
// Editing needs both an edited item and an editor; EndEdit clears FEditIndex first.
bool TCustomListView::IsEditing() const { return FEditIndex >= 0 && FEditor; }

// Uses the plain hit test, so in report view without RowSelect a point beside the caption answers
// no item.
TListItem* TCustomListView::GetItemAt(int x, int y) {
  LVHITTESTINFO info;
  info.pt = {x, y};
  const auto i = static_cast<int>(Perform(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  return i >= 0 && i < Count() ? FItems[size_t(i)] : nullptr;
}

// The search starts at the clamped start (inclusive) or the item after it; wrap runs n steps round
// the list, otherwise it stops at the end. With 5 items and start 3 not inclusive, first is 4:
// without wrap only item 4 is tried, with wrap 4, 0, 1, 2, 3.
TListItem* TCustomListView::FindCaption(int start, const std::string& text, bool partial, bool inclusive,
                                        bool wrap) const {
  const int n = Count();
  if (n == 0) return nullptr;
  int first = std::clamp(start, 0, n - 1) + (inclusive ? 0 : 1);
  const int steps = wrap ? n : n - std::min(first, n);
  for (int k = 0; k < steps; ++k) {
    const int i = (first + k) % n;
    // Through ItemText, so an owner-data list is asked for each caption with LVN_GETDISPINFO.
    const std::string caption = const_cast<TCustomListView*>(this)->ItemText(i, 0);
    if (partial ? StartsWithFolded(caption, text) : CompareTextFolded(caption, text) == 0)
      return FItems[size_t(i)];
  }
  return nullptr;
}

void TCustomListView::BeginUpdate() { ++FUpdateCount; }

// An unmatched EndUpdate is ignored; only the outermost one trims pool storage, releases a pointer
// vector at more than twice the item count, re-lays out and repaints.
void TCustomListView::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount > 0) return;
  // Storage a reset kept for items that did not come goes.
  FPool->Trim();
  if (FItems.capacity() / 2 > FItems.size()) FItems.shrink_to_fit();
  Layout();
  Invalidate();
}

// --- Notifications

bool TCustomListView::NotifyItem(UINT code, int index, UINT newState, UINT oldState, UINT changed,
                                 LRESULT* result) {
  if (!HandleAllocated()) {
    if (result) *result = 0;
    return true;
  }
  NMLISTVIEW nm;
  nm.hdr.code = code;
  nm.iItem = index;
  nm.uNewState = newState;
  nm.uOldState = oldState;
  nm.uChanged = changed;
  if (index >= 0 && index < Count()) nm.lParam = reinterpret_cast<LPARAM>(FItems[size_t(index)]->FData);
  auto alive = FLife.LocalWatch();
  const LRESULT r = SendNotify(this, nm.hdr);
  if (result) *result = r;
  return alive.Alive();
}

// Reached for notifications this list sent to its parent and got back as CN_NOTIFY; the answer
// defaults to 0 and each case raises its event.
void TCustomListView::HandleNotify(TMessage& m) {
  auto* hdr = reinterpret_cast<NMHDR*>(m.LParam);
  if (!hdr) return;
  NotifyReflected(hdr);
  m.Result = 0;
  // The notifications carry the program's lParam; the item comes from its index.
  auto itemOf = [this](int index) { return index >= 0 && index < Count() ? FItems[size_t(index)] : nullptr; };
  switch (hdr->code) {
    case LVN_INSERTITEM: {
      auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
      if (OnInsert) OnInsert(this, itemOf(nm->iItem));
      return;
    }
    case LVN_DELETEITEM: {
      auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
      if (OnDeletion) OnDeletion(this, itemOf(nm->iItem));
      return;
    }
    // With OnDeletion the list answers 0, so NotifyDeleteAll tells each item by LVN_DELETEITEM and
    // the handler sees every one.
    case LVN_DELETEALLITEMS: m.Result = OnDeletion ? 0 : 1; return;  // 0: one LVN_DELETEITEM each
    case LVN_ITEMCHANGING:
    case LVN_ITEMCHANGED: {
      auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
      // Text wins over image, and everything else, including a data (LVIF_PARAM) change, is
      // reported as a state change.
      const TItemChange change = nm->uChanged & LVIF_TEXT    ? TItemChange::ctText
                                 : nm->uChanged & LVIF_IMAGE ? TItemChange::ctImage
                                                             : TItemChange::ctState;
      TListItem* item = itemOf(nm->iItem);
      if (hdr->code == LVN_ITEMCHANGING) {
        bool allow = true;
        if (OnChanging) OnChanging(this, item, change, allow);
        // A nonzero answer makes ChangeState, SetItemText or the image and data changes leave the
        // item as it was.
        m.Result = allow ? 0 : 1;
        return;
      }
      auto alive = FLife.LocalWatch();
      if (OnChange) OnChange(this, item, change);
      if (!alive) return;
      // OnSelectItem fires only when the selected bit actually flipped, after OnChange and only if
      // the list survived it.
      if ((nm->uChanged & LVIF_STATE) && ((nm->uNewState ^ nm->uOldState) & LVIS_SELECTED) && OnSelectItem)
        OnSelectItem(this, item, (nm->uNewState & LVIS_SELECTED) != 0);
      return;
    }
    case LVN_BEGINLABELEDIT: {
      auto* di = reinterpret_cast<NMLVDISPINFO*>(hdr);
      bool allow = true;
      if (OnEditing && di->item.iItem >= 0 && di->item.iItem < Count())
        OnEditing(this, FItems[size_t(di->item.iItem)], allow);
      // Nonzero makes BeginEdit give up without showing the editor.
      m.Result = allow ? 0 : 1;
      return;
    }
    case LVN_ENDLABELEDIT: {
      auto* di = reinterpret_cast<NMLVDISPINFO*>(hdr);
      // A null text means the edit was cancelled: OnEdited is not raised.
      if (!di->item.pszText || di->item.iItem < 0 || di->item.iItem >= Count()) return;
      TListItem* item = FItems[size_t(di->item.iItem)];
      std::string text = ValidUtf8(di->item.pszText);
      auto alive = FLife.LocalWatch();
      if (OnEdited) OnEdited(this, item, text);
      if (!alive) return;
      // The item may have gone in the handler: look it up again.
      for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)] == item) {
          // The caption is set through LVM_SETITEMTEXT only when it differs, so it goes through
          // LVN_ITEMCHANGING and LVN_ITEMCHANGED like any other change.
          if (item->FCaption != text) item->SetCaption(text);
          break;
        }
      return;
    }
    case LVN_COLUMNCLICK: {
      auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
      if (OnColumnClick) OnColumnClick(this, nm->iSubItem);
      return;
    }
    case NM_CLICK: Click(); return;
    case NM_DBLCLK: DblClick(); return;
    // Whole-paint, item and sub-item stages are told apart by CDDS_ITEM and CDDS_SUBITEM; each
    // stage asks for the next level only when a handler for it is assigned, and every assigned
    // handler also gets its post-paint call.
    case NM_CUSTOMDRAW: {
      auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
      const DWORD stage = cd->nmcd.dwDrawStage;
      // Only CDDS_POSTPAINT counts as post-paint; every other stage is handed to the handlers as
      // pre-paint.
      const TCustomDrawStage when = (stage & 0xF) == CDDS_POSTPAINT ? cdPostPaint : cdPrePaint;
      bool defaultDraw = true;
      TListItem* item = stage & CDDS_ITEM ? itemOf(static_cast<int>(cd->nmcd.dwItemSpec)) : nullptr;
      TCustomDrawState state = 0;
      const UINT s = cd->nmcd.uItemState;
      if (s & CDIS_SELECTED) state |= cdsSelected;
      if (s & CDIS_FOCUS) state |= cdsFocused;
      if (s & CDIS_DISABLED) state |= cdsDisabled;
      if (s & CDIS_CHECKED) state |= cdsChecked;
      if (s & CDIS_HOT) state |= cdsHot;
      LRESULT result = CDRF_DODEFAULT;
      if (!(stage & CDDS_ITEM)) {
        if (OnAdvancedCustomDraw) {
          OnAdvancedCustomDraw(this, cd->nmcd.rc, when, defaultDraw);
          result |= CDRF_NOTIFYPOSTPAINT;
        }
        if (OnAdvancedCustomDrawItem || OnAdvancedCustomDrawSubItem) result |= CDRF_NOTIFYITEMDRAW;
      } else if (!(stage & CDDS_SUBITEM)) {
        if (OnAdvancedCustomDrawItem) {
          OnAdvancedCustomDrawItem(this, item, state, when, defaultDraw);
          result |= CDRF_NOTIFYPOSTPAINT;
        }
        if (OnAdvancedCustomDrawSubItem) result |= CDRF_NOTIFYSUBITEMDRAW;
      } else if (OnAdvancedCustomDrawSubItem) {
        OnAdvancedCustomDrawSubItem(this, item, cd->iSubItem, state, when, defaultDraw);
        result |= CDRF_NOTIFYPOSTPAINT;
      }
      // A handler clearing defaultDraw skips the default drawing only in the pre-paint stage; in
      // post-paint it has no effect.
      if (!defaultDraw && when == cdPrePaint) result |= CDRF_SKIPDEFAULT;
      m.Result = result;
      return;
    }
    default: return;
  }
}

// Answers true for the header notifications the list handles itself, so WndProc does not pass them
// on.
bool TCustomListView::HeaderNotify(const NMHDR* hdr, LRESULT& result) {
  result = 0;
  const auto* nm = reinterpret_cast<const NMHEADER*>(hdr);
  switch (hdr->code) {
    case HDN_ITEMCHANGED:
      // A dragged column width is copied into the column, so report geometry (ColumnLeft,
      // TotalColumnWidth) follows the header.
      if (nm->pitem && (nm->pitem->mask & HDI_WIDTH) && nm->iItem >= 0 && nm->iItem < static_cast<int>(FColumns.size())) {
        FColumns[size_t(nm->iItem)]->FWidth = std::max(0, nm->pitem->cxy);
        Layout();
        Invalidate();
      }
      return true;
    case HDN_ITEMCLICK: {
      // A click on a section reaches the parent as LVN_COLUMNCLICK with the column in iSubItem and
      // no item.
      NMLISTVIEW lv;
      lv.hdr.code = LVN_COLUMNCLICK;
      lv.iSubItem = nm->iItem;
      lv.iItem = -1;
      SendNotify(this, lv.hdr);
      return true;
    }
    case HDN_BEGINTRACK:
      // Dragging a divider moves the cells, so a running edit is accepted first.
      if (IsEditing()) EndEdit(true);
      return true;
    default: return false;
  }
}

// --- Storage, reached only through the messages

int TCustomListView::InsertItem(const LVITEM& in) {
  // Out-of-range positions are clamped: iItem 99 in a list of 5 goes to 5 (the end), -3 to 0.
  int index = std::clamp(in.iItem, 0, Count());
  const DWORD sort = HandleAllocated() ? static_cast<DWORD>(GetWindowLongPtr(FHandle, GWL_STYLE)) & (LVS_SORTASCENDING | LVS_SORTDESCENDING) : 0;
  // Sorting applies only when the item brings a caption; an item without one goes to the clamped
  // position even in a sorted list.
  if (sort && (in.mask & LVIF_TEXT) && in.pszText) {
    // A sorted list puts the item where its caption belongs, after the equal ones.
    const TTextCollator collate;
    const std::string key = FoldText(CleanText(in.pszText));
    const bool down = (sort & LVS_SORTDESCENDING) != 0;
    // upper_bound on folded captions puts the new item after every equal one, and descending order
    // reverses the test. Each comparison folds the existing item's caption again.
    auto it = std::upper_bound(FItems.begin(), FItems.end(), key, [&](const std::string& k, const TListItem* item) {
      const int r = collate.Compare(k, FoldText(item->FCaption));
      return down ? r > 0 : r < 0;
    });
    index = static_cast<int>(it - FItems.begin());
  }
  TListItem* item = FPool->New();
  item->FOwner = this;
  item->FIndex = index;
  if ((in.mask & LVIF_TEXT) && in.pszText) item->FCaption = CleanText(in.pszText);
  if (in.mask & LVIF_IMAGE) item->FImageIndex = in.iImage;
  if (in.mask & LVIF_PARAM) item->FData = reinterpret_cast<void*>(in.lParam);
  // Checked only when the asked state image is number 2.
  if (in.mask & LVIF_STATE) item->FChecked = ((in.state & in.stateMask & LVIS_STATEIMAGEMASK) >> 12) == 2;
  if (index == Count()) {
    FItems.push_back(item);
  } else {
    FItems.insert(FItems.begin() + index, item);
    // Later records are renumbered; the focus, anchor and edit indexes at or after the new
    // position move one on, e.g. focus 3 with an insert at 3 becomes 4.
    for (size_t i = size_t(index) + 1; i < FItems.size(); ++i) FItems[i]->FIndex = static_cast<int>(i);
    if (FFocusIndex >= index) ++FFocusIndex;
    if (FAnchorIndex >= index) ++FAnchorIndex;
    if (FEditIndex >= index) ++FEditIndex;
  }
  // Under BeginUpdate the layout and repaint wait for EndUpdate.
  if (FUpdateCount == 0) {
    Layout();
    Invalidate();
  }
  // Selection and focus asked for come as changes of the new item, before its insertion is
  // told; a focused one takes the focus from the item that had it.
  const UINT want = (in.mask & LVIF_STATE) ? in.state & in.stateMask & (LVIS_SELECTED | LVIS_FOCUSED) : 0;
  auto alive = FLife.LocalWatch();
  if (want) {
    // The state change can run handlers that delete items, so the new record must still be at its
    // index before the insertion is told.
    ChangeState(index, want, want);
    if (!alive) return -1;
    if (index >= Count() || FItems[size_t(index)] != item) return -1;
  }
  ProgramFocused(index, want, want);
  // -1 when a handler destroyed the list; otherwise the index the item ended at.
  if (!NotifyItem(LVN_INSERTITEM, index)) return -1;
  return index;
}

// Editing this item ends without accepting first; since that notification can delete items, the
// index is checked again.
void TCustomListView::DeleteItem(int index) {
  if (FEditIndex == index) EndEdit(false);
  if (index >= Count()) return;
  auto alive = FLife.LocalWatch();
  TListItem* gone = FItems[size_t(index)];
  // A focused item gives up the focus before it is told about: the next item takes it after.
  const bool hadFocus = gone->FFocused;
  // Focus is taken silently, with no LVN_ITEMCHANGED, and given to a neighbour after the deletion.
  if (hadFocus) {
    gone->FFocused = false;
    FFocusIndex = -1;
  }
  if (!NotifyItem(LVN_DELETEITEM, index)) return;
  // The deletion handler may have removed or moved the item itself; then there is nothing left to
  // free here.
  if (index >= Count() || FItems[size_t(index)] != gone) return;
  if (gone->FSelected) --FSelCount;
  FPool->Free(FItems[size_t(index)]);
  FItems.erase(FItems.begin() + index);
  for (size_t i = size_t(index); i < FItems.size(); ++i) FItems[i]->FIndex = static_cast<int>(i);
  // Indexes at the deleted item become -1 and later ones move down one.
  auto shift = [index](int& v) {
    if (v == index)
      v = -1;
    else if (v > index)
      --v;
  };
  shift(FFocusIndex);
  shift(FAnchorIndex);
  shift(FEditIndex);
  if (FEditArmIndex == index) FEditArmed = false;
  if (FUpdateCount == 0) {
    Layout();
    Invalidate();
  }
  // The item now at the same place takes the focus, or the last item when the deleted one was
  // last: deleting focused item 4 of 5 focuses the new item 3.
  if (hadFocus && FFocusIndex < 0 && Count() > 0) ChangeState(std::min(index, Count() - 1), LVIS_FOCUSED, LVIS_FOCUSED);
}

// Answers false when the list was destroyed during the notifications.
bool TCustomListView::NotifyDeleteAll() {
  // One LVN_DELETEALLITEMS; a zero answer asks for LVN_DELETEITEM of every item as well.
  LRESULT each = 0;
  if (!NotifyItem(LVN_DELETEALLITEMS, -1, 0, 0, 0, &each)) return false;
  if (each == 0) {
    // From the last item down, so lower indexes stay valid while each item is freed right after
    // its notice; the i < Count() test covers items a handler already removed.
    for (int i = Count() - 1; i >= 0; --i) {
      if (!NotifyItem(LVN_DELETEITEM, i)) return false;
      if (i < Count()) {
        if (FItems[size_t(i)]->FSelected) --FSelCount;
        FPool->Free(FItems[size_t(i)]);
        FItems.erase(FItems.begin() + i);
      }
    }
  }
  return true;
}

// Items the per-item path did not free go at once through FreeAll; the selection, focus, anchor,
// edit and scroll state all restart.
void TCustomListView::DeleteAll() {
  if (IsEditing()) EndEdit(false);
  if (!NotifyDeleteAll()) return;
  // Cleared inside BeginUpdate/EndUpdate (a list filled again), the storage stays for the
  // new items; EndUpdate lets it go if none came.
  FPool->FreeAll(FItems, FUpdateCount > 0);
  FItems.clear();
  // Inside an update the vector keeps its capacity for the refill; EndUpdate shrinks it later if
  // few items came.
  if (FUpdateCount == 0) FItems.shrink_to_fit();
  FSelCount = 0;
  FFocusIndex = FAnchorIndex = FEditIndex = -1;
  FEditArmed = false;
  FScrollX = FScrollY = 0;
  Layout();
  Invalidate();
}

// Owner-data lists keep no texts. Answers false when LVN_ITEMCHANGING refused or the item is gone.
// A sub-item past the end grows texts and images (images -1): subItem 3 on an item with one
// sub-item leaves sub-item 2 empty and sets sub-item 3.
bool TCustomListView::SetItemText(int index, int subItem, std::string text) {
  if (FOwnerData) return false;  // the program keeps the texts
  TListItem& item = *FItems[size_t(index)];
  auto alive = FLife.LocalWatch();
  LRESULT refuse = 0;
  if (!NotifyItem(LVN_ITEMCHANGING, index, 0, 0, LVIF_TEXT, &refuse) || refuse) return false;
  if (index >= Count() || FItems[size_t(index)] != &item) return false;
  if (subItem == 0) {
    item.FCaption = std::move(text);
  } else {
    if (!item.FSub) item.FSub = std::make_unique<TListItem::TSubItems>();
    auto& sub = *item.FSub;
    if (static_cast<int>(sub.Texts.size()) < subItem) {
      sub.Texts.resize(size_t(subItem));
      sub.Images.resize(size_t(subItem), -1);
    }
    sub.Texts[size_t(subItem - 1)] = std::move(text);
  }
  // Only the row repaints; no layout depends on the text.
  InvalidateItem(index);
  return NotifyItem(LVN_ITEMCHANGED, index, 0, 0, LVIF_TEXT);
}

// Out-of-range indexes and negative sub-items answer an empty text.
std::string TCustomListView::ItemText(int index, int subItem) {
  if (index < 0 || index >= Count() || subItem < 0) return {};
  if (FOwnerData) {
    NMLVDISPINFO di;
    std::string text;
    di.item.pszTextOut = &text;
    // The parent answers through LVN_GETDISPINFO; no window means no answer and an empty text.
    if (!AskDispInfo(di, index, subItem, LVIF_TEXT)) return {};
    // The answer is in pszTextOut, or pszText points at it.
    if (di.item.pszText) return ValidUtf8(di.item.pszText);
    return ValidUtf8(text);
  }
  const TListItem& it = *FItems[size_t(index)];
  if (subItem == 0) return it.FCaption;
  return subItem <= it.SubItemCount() ? it.FSub->Texts[size_t(subItem - 1)] : std::string();
}

// Sends nothing and answers false without a window; otherwise the answer is whatever the handler
// filled in.
bool TCustomListView::AskDispInfo(NMLVDISPINFO& info, int index, int subItem, UINT mask) {
  info.hdr.code = LVN_GETDISPINFO;
  info.item.mask = mask;
  info.item.iItem = index;
  info.item.iSubItem = subItem;
  if (!HandleAllocated()) return false;
  SendNotify(this, info.hdr);
  return true;
}

// -1 means no image, also for a sub-item that does not exist.
int TCustomListView::ItemImage(int index, int subItem) {
  if (index < 0 || index >= Count() || subItem < 0) return -1;
  if (FOwnerData) {
    NMLVDISPINFO di;
    if (!AskDispInfo(di, index, subItem, LVIF_IMAGE)) return -1;
    return di.item.iImage;
  }
  const TListItem& it = *FItems[size_t(index)];
  if (subItem == 0) return it.FImageIndex;
  return subItem <= it.SubItemCount() ? it.FSub->Images[size_t(subItem - 1)] : -1;
}

// An edit on an item about to go ends first. Shrinking frees the records past the new count and
// drops the focus and anchor there, without notifications: 10 to 4 frees records 4..9. Growing
// adds blank records numbered in order.
void TCustomListView::SetVirtualCount(int count) {
  if (IsEditing() && FEditIndex >= count) EndEdit(false);
  const int old = Count();
  if (count < old) {
    for (int i = count; i < old; ++i) {
      if (FItems[size_t(i)]->FSelected) --FSelCount;
      FPool->Free(FItems[size_t(i)]);
    }
    FItems.resize(size_t(count));
    if (FFocusIndex >= count) FFocusIndex = -1;
    if (FAnchorIndex >= count) FAnchorIndex = -1;
  } else {
    FItems.reserve(size_t(count));
    for (int i = old; i < count; ++i) {
      TListItem* item = FPool->New();
      item->FOwner = this;
      item->FIndex = i;
      FItems.push_back(item);
    }
  }
  if (count == 0) FScrollX = FScrollY = 0;
  Layout();
  Invalidate();
}

int TCustomListView::SortItems(PFNLVCOMPARE compare, LPARAM sortParam) {
  if (!compare || FOwnerData) return FALSE;
  // An edit is accepted first, because its item may move.
  if (IsEditing()) EndEdit(true);
  // The compare function sees the items' lParams; items keep their state, the focus and the
  // selection mark go with their items.
  std::stable_sort(FItems.begin(), FItems.end(), [&](const TListItem* a, const TListItem* b) {
    return compare(reinterpret_cast<LPARAM>(a->FData), reinterpret_cast<LPARAM>(b->FData), sortParam) < 0;
  });
  int focus = -1, mark = -1;
  for (size_t i = 0; i < FItems.size(); ++i) {
    // The anchor is found by its old index, read before the record is renumbered on the next line;
    // the focus is found by the item's own flag.
    if (FItems[i]->FIndex == FAnchorIndex) mark = static_cast<int>(i);
    FItems[i]->FIndex = static_cast<int>(i);
    if (FItems[i]->FFocused) focus = static_cast<int>(i);
  }
  FFocusIndex = focus;
  FAnchorIndex = mark;
  Invalidate();
  return TRUE;
}

// Builds the native state bits from the item's flags.
UINT TCustomListView::StateOf(int index) const {
  const TListItem& item = *FItems[size_t(index)];
  UINT s = 0;
  if (item.FSelected) s |= LVIS_SELECTED;
  if (item.FFocused) s |= LVIS_FOCUSED;
  // With check boxes every item shows one (image 1 unchecked, 2 checked); without them an
  // item has no state image unless one was given.
  if (FCheckboxes || item.FChecked) s |= IndexToStateImageMask(item.FChecked ? 2 : 1);
  return s;
}

// Returns true only when the state changed. askUnchanged still sends LVN_ITEMCHANGING for an item
// whose state would not change, which SetStateAll uses when selecting all.
bool TCustomListView::ChangeState(int index, UINT state, UINT mask, bool askUnchanged) {
  if (index < 0 || index >= Count()) return false;
  // A single-selection list deselects every other item first, each with its own notifications; a
  // refusal stops the whole change.
  if (!FMultiSelect && (mask & LVIS_SELECTED) && (state & LVIS_SELECTED)) {
    // One selection: the others go first.
    for (int i = 0; i < Count() && FSelCount > 0; ++i)
      if (i != index && FItems[size_t(i)]->FSelected && !ChangeState(i, 0, LVIS_SELECTED)) return false;
    if (index >= Count()) return false;
  }
  // Giving the focus takes it from the focused item first, so at most one item ever has it.
  if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED) && FFocusIndex >= 0 && FFocusIndex != index) {
    if (!ChangeState(FFocusIndex, 0, LVIS_FOCUSED)) return false;
    if (index >= Count()) return false;
  }
  const UINT old = StateOf(index);
  // Bits outside mask keep their old value: old SELECTED|FOCUSED with state 0 and mask SELECTED
  // gives FOCUSED.
  UINT want = (old & ~mask) | (state & mask);
  // With check boxes an item always has a box: state image 0 keeps the one it has.
  if (FCheckboxes && (mask & LVIS_STATEIMAGEMASK) && (state & LVIS_STATEIMAGEMASK) == 0)
    want = (want & ~LVIS_STATEIMAGEMASK) | (old & LVIS_STATEIMAGEMASK);
  if (want == old) {
    if (askUnchanged) NotifyItem(LVN_ITEMCHANGING, index, want, old, LVIF_STATE);
    return false;
  }
  TListItem* item = FItems[size_t(index)];
  LRESULT refuse = 0;
  if (!NotifyItem(LVN_ITEMCHANGING, index, want, old, LVIF_STATE, &refuse) || refuse) return false;
  // A handler may have deleted or moved the item, so it must still be the record at this index.
  if (index >= Count() || FItems[size_t(index)] != item) return false;
  const bool selected = (want & LVIS_SELECTED) != 0;
  // FSelCount counts selected items and changes only with a real flip.
  if (selected != item->FSelected) FSelCount += selected ? 1 : -1;
  item->FSelected = selected;
  item->FFocused = (want & LVIS_FOCUSED) != 0;
  if (item->FFocused)
    FFocusIndex = index;
  else if (FFocusIndex == index)
    FFocusIndex = -1;
  item->FChecked = ((want & LVIS_STATEIMAGEMASK) >> 12) == 2;
  InvalidateItem(index);
  // Sent after the item is updated, so handlers read the new state.
  NotifyItem(LVN_ITEMCHANGED, index, want, old, LVIF_STATE);
  return true;
}

bool TCustomListView::SetStateAll(UINT state, UINT mask) {
  // Without MultiSelect only one item can have the selection: selecting all is refused.
  if (!FMultiSelect && (state & mask & LVIS_SELECTED)) return false;
  // Only one item can have the focus.
  if (state & LVIS_FOCUSED) mask &= ~LVIS_FOCUSED;
  if (mask == 0) return true;
  auto alive = FLife.LocalWatch();
  // Clearing the selection when nothing is selected ends at once, with no notifications.
  if ((mask & ~LVIS_SELECTED) == 0 && !(state & LVIS_SELECTED) && FSelCount == 0) return true;
  // Selecting all asks every item (LVN_ITEMCHANGING), also one selected already; clearing
  // the selection stops at the last selected item.
  const bool askAll = (state & mask & LVIS_SELECTED) != 0;
  for (int i = 0; i < Count(); ++i) {
    // A pure deselect stops as soon as the last selected item was cleared.
    if ((mask == LVIS_SELECTED) && !(state & LVIS_SELECTED) && FSelCount == 0) break;
    ChangeState(i, state, mask, askAll);
    if (!alive) return false;
  }
  return true;
}

// Only when the change really left the item focused does it become the anchor; a refused change
// keeps the old anchor.
void TCustomListView::ProgramFocused(int index, UINT state, UINT mask) {
  // The item the program focuses is where Shift+keys extend from.
  if ((state & mask & LVIS_FOCUSED) && index >= 0 && index < Count() && FItems[size_t(index)]->FFocused)
    FAnchorIndex = index;
}

// The position is clamped, every column renumbered, and the header gets a new section at the same
// place; negative widths become 0.
int TCustomListView::InsertColumn(int index, const LVCOLUMN& in) {
  index = std::clamp(index, 0, static_cast<int>(FColumns.size()));
  auto column = std::make_unique<TListColumn>();
  column->FOwner = this;
  if ((in.mask & LVCF_TEXT) && in.pszText) column->FCaption = ValidUtf8(in.pszText);
  if (in.mask & LVCF_WIDTH) column->FWidth = std::max(0, in.cx);
  if (in.mask & LVCF_FMT)
    column->FAlignment = in.fmt == LVCFMT_RIGHT ? TAlignment::taRightJustify : in.fmt == LVCFMT_CENTER ? TAlignment::taCenter : TAlignment::taLeftJustify;
  if (in.mask & LVCF_IMAGE) column->FImageIndex = in.iImage;
  FColumns.insert(FColumns.begin() + index, std::move(column));
  for (size_t i = 0; i < FColumns.size(); ++i) FColumns[i]->FIndex = static_cast<int>(i);
  SyncHeaderColumn(index, true);
  Layout();
  Invalidate();
  return index;
}

// All later columns move down one index, and the header section at the same place is removed.
void TCustomListView::DeleteColumn(int index) {
  FColumns.erase(FColumns.begin() + index);
  for (size_t i = 0; i < FColumns.size(); ++i) FColumns[i]->FIndex = static_cast<int>(i);
  if (FHeader && FHeader->HandleAllocated()) FHeader->Perform(HDM_DELETEITEM, static_cast<WPARAM>(index), 0);
  Layout();
  Invalidate();
}

// Copies caption, width, format and image of the column into its header section; insert adds a
// section, otherwise the existing one is updated.
void TCustomListView::SyncHeaderColumn(int index, bool insert) {
  if (!FHeader || !FHeader->HandleAllocated() || index < 0 || index >= static_cast<int>(FColumns.size())) return;
  const TListColumn& c = *FColumns[size_t(index)];
  HDITEM item;
  item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | HDI_IMAGE;
  item.pszText = c.FCaption;
  item.cxy = c.FWidth;
  item.fmt = HDF_STRING | (c.FAlignment == TAlignment::taRightJustify ? HDF_RIGHT : c.FAlignment == TAlignment::taCenter ? HDF_CENTER : HDF_LEFT);
  item.iImage = c.FImageIndex;
  FHeader->Perform(insert ? HDM_INSERTITEM : HDM_SETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

// --- Layout

int TCustomListView::FontHeight() const {
  // Measured once on "Wg", which reaches both above and below the line, with a minimum of 1;
  // CM_FONTCHANGED and LVM_SETIMAGELIST set it back to 0.
  if (FFontHeight == 0) {
    FFontHeight =
        std::max(1, MeasureCanvas(const_cast<TCustomListView*>(this)->Font()).TextHeight("Wg"));
  }
  return FFontHeight;
}

TSize TCustomListView::SmallImageSize() const {
  return FSmallImages ? TSize{FSmallImages->Width(), FSmallImages->Height()} : TSize{0, 0};
}

TSize TCustomListView::LargeImageSize() const {
  // Without a large image list icon cells still reserve 32 by 32.
  return FLargeImages ? TSize{FLargeImages->Width(), FLargeImages->Height()} : TSize{32, 32};
}

// Check boxes use the built-in 16-pixel pictures; otherwise a program's state list sets the width,
// and 0 means no state column.
int TCustomListView::StateBoxWidth() const {
  if (FCheckboxes) return kStateBox;
  return FStateImages ? FStateImages->Width() : 0;
}

// The tallest of text plus 3 and the images plus 1: a 13-pixel font gives 16, 16-pixel small
// images raise it to 17.
int TCustomListView::RowHeight() const {
  int h = FontHeight() + 3;
  h = std::max(h, SmallImageSize().cy + 1);
  if (FCheckboxes) h = std::max(h, kStateBox + 1);
  if (FStateImages) h = std::max(h, FStateImages->Height() + 1);
  return h;
}

// 0 unless report view shows its headers and the header window is visible; the height is that of
// its window.
int TCustomListView::HeaderHeight() const {
  if (FViewStyle != TViewStyle::vsReport || !FShowColumnHeaders || !FHeader || !FHeader->HandleAllocated() ||
      !(GetWindowLongPtr(FHeader->WindowHandle(), GWL_STYLE) & WS_VISIBLE))
    return 0;
  TRect r;
  GetWindowRect(FHeader->WindowHandle(), r);
  return r.Height();
}

TRect TCustomListView::ItemArea() const {
  TRect r = ClientRect();
  // Top is capped at Bottom, so the item area's height is never negative.
  r.Top = std::min(r.Bottom, r.Top + HeaderHeight());
  return r;
}

int TCustomListView::TotalColumnWidth() const {
  int w = 0;
  for (const auto& c : FColumns) w += c->FWidth;
  return w;
}

// Sum of the widths before the column; a column past the last one gets the total width.
int TCustomListView::ColumnLeft(int column) const {
  int x = 0;
  for (int i = 0; i < column && i < static_cast<int>(FColumns.size()); ++i) x += FColumns[size_t(i)]->FWidth;
  return x;
}

// At least 76 wide, height for the icon, two text lines and margins: 32 by 32 icons with a
// 16-pixel font give 76 by 76.
TSize TCustomListView::IconCell() const {
  const TSize icon = LargeImageSize();
  return {std::max(icon.cx + 16, 76), icon.cy + 8 + 2 * FontHeight() + 4};
}

// Small-icon cells and list columns are FListColumnWidth wide, at least 16 for the cell.
TSize TCustomListView::SmallIconCell() const { return {std::max(16, FListColumnWidth), RowHeight()}; }

int TCustomListView::RowsPerColumn() const { return std::max(1, ItemArea().Height() / RowHeight()); }

// Whole cells that fit, at least 1: a 250-pixel client with 76-pixel cells holds 3.
int TCustomListView::CellsPerRow() const {
  const int w = FViewStyle == TViewStyle::vsIcon ? IconCell().cx : SmallIconCell().cx;
  return std::max(1, ClientRect().Width() / w);
}

// Rows of cells rounded up: 10 items at 3 per row take 4 rows.
int TCustomListView::ContentHeight() const {
  const int h = FViewStyle == TViewStyle::vsIcon ? IconCell().cy : SmallIconCell().cy;
  const int per = CellsPerRow();
  return ((Count() + per - 1) / per) * h;
}

// Report view counts whole rows, list view whole columns of rows, and the icon views answer every
// item.
int TCustomListView::CountPerPage() const {
  const TRect area = ItemArea();
  switch (FViewStyle) {
    case TViewStyle::vsReport: return std::max(0, area.Height() / RowHeight());
    case TViewStyle::vsList: return RowsPerColumn() * std::max(1, area.Width() / std::max(1, FListColumnWidth));
    default: return Count();
  }
}

// Report rows span every column and scroll both ways: row height 17, area top 20 and FScrollY 34
// put index 5 at y = 71. List view fills columns top to bottom (6 rows: index 13 is column 2, row
// 1); icon views fill rows left to right.
TRect TCustomListView::ItemBounds(int index) const {
  const TRect area = ItemArea();
  switch (FViewStyle) {
    case TViewStyle::vsReport: {
      const int h = RowHeight();
      const int y = area.Top + index * h - FScrollY;
      return {-FScrollX, y, TotalColumnWidth() - FScrollX, y + h};
    }
    case TViewStyle::vsList: {
      const int rows = RowsPerColumn(), h = RowHeight();
      const int x = (index / rows) * FListColumnWidth - FScrollX;
      const int y = area.Top + (index % rows) * h;
      return {x, y, x + FListColumnWidth, y + h};
    }
    default: {
      const TSize cell = FViewStyle == TViewStyle::vsIcon ? IconCell() : SmallIconCell();
      const int per = CellsPerRow();
      const int x = (index % per) * cell.cx - FScrollX;
      const int y = area.Top + (index / per) * cell.cy - FScrollY;
      return {x, y, x + cell.cx, y + cell.cy};
    }
  }
}

TRect TCustomListView::StateBoxRect(int index) const {
  const TRect b = ItemBounds(index);
  const int w = StateBoxWidth();
  // No state column: an empty rectangle at the item's corner, which hit testing never matches.
  if (w == 0) return {b.Left, b.Top, b.Left, b.Top};
  // In icon view the box sits at the lower left just outside the icon; elsewhere it is centred
  // vertically, 2 pixels into the row.
  if (FViewStyle == TViewStyle::vsIcon) {
    const TRect icon = ItemRect(index, LVIR_ICON);
    return {icon.Left - w, icon.Bottom - w, icon.Left, icon.Bottom};
  }
  const int top = b.Top + (b.Height() - w) / 2;
  return {b.Left + 2, top, b.Left + 2 + w, top + w};
}

// LVIR_BOUNDS is the whole cell. In icon view the image is centred at the top with the label
// below; otherwise the state box, the small image and the label follow from the left, the label
// ending where column 1 starts in report view. LVIR_SELECTBOUNDS is the row with RowSelect, else
// icon plus label.
TRect TCustomListView::ItemRect(int index, int code) const {
  const TRect b = ItemBounds(index);
  if (code == LVIR_BOUNDS) return b;
  TRect icon, label;
  if (FViewStyle == TViewStyle::vsIcon) {
    const TSize is = LargeImageSize();
    const int x = b.Left + (b.Width() - is.cx) / 2;
    icon = {x, b.Top + 2, x + is.cx, b.Top + 2 + is.cy};
    label = {b.Left + 2, icon.Bottom + 2, b.Right - 2, b.Bottom - 2};
  } else {
    const int stateW = StateBoxWidth();
    const int left = b.Left + 2 + stateW;
    const TSize is = SmallImageSize();
    icon = {left, b.Top, left + is.cx, b.Bottom};
    const int right = FViewStyle == TViewStyle::vsReport
                          ? (FColumns.empty() ? icon.Right : ColumnLeft(1) - FScrollX)
                          : b.Right;
    label = {icon.Right, b.Top, std::max(icon.Right, right), b.Bottom};
  }
  switch (code) {
    case LVIR_ICON: return icon;
    case LVIR_LABEL: return label;
    default:  // LVIR_SELECTBOUNDS
      if (FViewStyle == TViewStyle::vsReport && FRowSelect) return b;
      if (FViewStyle == TViewStyle::vsIcon) return {std::min(icon.Left, label.Left), icon.Top, std::max(icon.Right, label.Right), label.Bottom};
      return {icon.Left, b.Top, label.Right, b.Bottom};
  }
}

// Column 0 is the item's own rectangle. Other columns are their cell in the row, width 0 past the
// last column; LVIR_ICON gives the left part as wide as a small image.
TRect TCustomListView::SubItemRect(int index, int column, int code) const {
  if (column <= 0) return ItemRect(index, code == LVIR_BOUNDS ? LVIR_BOUNDS : code);
  const TRect b = ItemBounds(index);
  const int x = ColumnLeft(column) - FScrollX;
  const int w = column < static_cast<int>(FColumns.size()) ? FColumns[size_t(column)]->FWidth : 0;
  TRect cell{x, b.Top, x + w, b.Bottom};
  if (code == LVIR_ICON) {
    const TSize is = SmallImageSize();
    return {x, b.Top, x + is.cx, b.Bottom};
  }
  return cell;
}

// Points outside the client answer only where they lie (above, below, left, right). Inside, the
// cell under the point gives the index and the part is tested in order: state box, icon, label,
// rest of the row. cells makes the rest of a report row count as the item, as LVM_SUBITEMHITTEST
// wants.
LVHITTESTINFO TCustomListView::HitTest(TPoint p, bool cells) const {
  LVHITTESTINFO info;
  info.pt = p;
  info.flags = LVHT_NOWHERE;
  const TRect client = ClientRect();
  if (!client.Contains(p)) {
    info.flags = (p.Y < client.Top ? LVHT_ABOVE : p.Y >= client.Bottom ? LVHT_BELOW : 0) |
                 (p.X < client.Left ? LVHT_TOLEFT : p.X >= client.Right ? LVHT_TORIGHT : 0);
    return info;
  }
  const TRect area = ItemArea();
  if (!area.Contains(p) || Count() == 0) return info;
  int index = -1;
  switch (FViewStyle) {
    case TViewStyle::vsReport: index = (p.Y - area.Top + FScrollY) / RowHeight(); break;
    case TViewStyle::vsList: {
      const int rows = RowsPerColumn(), row = (p.Y - area.Top) / RowHeight();
      // A partly shown row below the last whole one hits no item.
      if (row < rows) index = ((p.X + FScrollX) / FListColumnWidth) * rows + row;
      break;
    }
    default: {
      const TSize cell = FViewStyle == TViewStyle::vsIcon ? IconCell() : SmallIconCell();
      const int col = (p.X + FScrollX) / cell.cx;
      // The strip right of the last whole cell hits no item.
      if (col < CellsPerRow()) index = ((p.Y - area.Top + FScrollY) / cell.cy) * CellsPerRow() + col;
      break;
    }
  }
  if (index < 0 || index >= Count()) return info;
  if (StateBoxWidth() > 0 && StateBoxRect(index).Contains(p)) {
    info.flags = LVHT_ONITEMSTATEICON;
  } else if (ItemRect(index, LVIR_ICON).Contains(p) && ItemRect(index, LVIR_ICON).Width() > 0) {
    info.flags = LVHT_ONITEMICON;
  } else if (ItemRect(index, LVIR_LABEL).Contains(p)) {
    info.flags = LVHT_ONITEMLABEL;
  } else if (FViewStyle == TViewStyle::vsReport && ItemBounds(index).Contains(p)) {
    // Beside the caption: on the row, but only RowSelect (or a cell test) takes it as the item.
    info.flags = FRowSelect || cells ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
    // Without RowSelect the item is not reported, but the column under the point still is.
    if (!FRowSelect && !cells) {
      info.iItem = -1;
      for (int c = 1; c < static_cast<int>(FColumns.size()); ++c)
        if (SubItemRect(index, c, LVIR_BOUNDS).Contains(p)) info.iSubItem = c;
      return info;
    }
  } else {
    return info;
  }
  info.iItem = index;
  for (int c = 1; c < static_cast<int>(FColumns.size()); ++c)
    if (SubItemRect(index, c, LVIR_BOUNDS).Contains(p)) info.iSubItem = c;
  return info;
}

// Report view snaps FScrollY down to whole rows, and its largest top row leaves a full page: 20
// items, a 100-pixel area and 17-pixel rows give 5 visible rows, top at most 15. List view scrolls
// whole columns, icon views pixels, and FScrollX beyond the columns' width is pulled back.
void TCustomListView::ClampScroll() {
  const TRect area = ItemArea();
  switch (FViewStyle) {
    case TViewStyle::vsReport: {
      const int h = RowHeight();
      const int maxTop = std::max(0, Count() - std::max(1, area.Height() / h));
      FScrollY = std::clamp(FScrollY / h, 0, maxTop) * h;
      FScrollX = std::clamp(FScrollX, 0, std::max(0, TotalColumnWidth() - area.Width()));
      break;
    }
    case TViewStyle::vsList: {
      const int rows = RowsPerColumn();
      const int columns = (Count() + rows - 1) / rows;
      const int visible = std::max(1, area.Width() / std::max(1, FListColumnWidth));
      FScrollX = std::clamp(FScrollX / FListColumnWidth, 0, std::max(0, columns - visible)) * FListColumnWidth;
      FScrollY = 0;
      break;
    }
    default:
      FScrollX = 0;
      FScrollY = std::clamp(FScrollY, 0, std::max(0, ContentHeight() - area.Height()));
      break;
  }
}

// HDM_LAYOUT gets a rectangle starting at -FScrollX, so the header's window starts left of the
// client and its sections line up with the scrolled columns.
void TCustomListView::PlaceHeader() {
  if (!FHeader || !FHeader->HandleAllocated()) return;
  const bool show = FViewStyle == TViewStyle::vsReport && FShowColumnHeaders;
  if (!show) {
    if (FHeader->Visible()) FHeader->SetVisible(false);
    return;
  }
  // The header scrolls with the columns: its window starts left of the client.
  const TRect client = ClientRect();
  TRect r{-FScrollX, 0, client.Right, client.Bottom};
  WINDOWPOS pos;
  HDLAYOUT layout{&r, &pos};
  FHeader->Perform(HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
  SetWindowPos(FHeader->WindowHandle(), nullptr, pos.x, pos.y, pos.cx, pos.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  if (!FHeader->Visible()) FHeader->SetVisible(true);
}

// Nothing under BeginUpdate or without a window. The header is placed first, since its height
// decides the item area used in clamping, and again after, because clamping and scroll bars
// appearing can move it; showing it can run other code, hence the watches.
void TCustomListView::Layout() {
  if (FUpdateCount > 0 || !HandleAllocated()) return;
  auto alive = FLife.LocalWatch();
  PlaceHeader();
  if (!alive) return;
  ClampScroll();
  UpdateScrollInfo();
  if (!alive) return;
  PlaceHeader();
}

// Report view counts rows vertically and pixels sideways, list view columns sideways, icon views
// pixels vertically; the unused bar gets page 1.
void TCustomListView::UpdateScrollInfo() {
  if (!HandleAllocated() || FUpdateCount > 0) return;
  // A bar appearing or going changes the client: settle in at most three passes.
  for (int pass = 0; pass < 3; ++pass) {
    const TRect before = ClientRect();
    ClampScroll();
    const TRect area = ItemArea();
    SCROLLINFO v, h;
    v.fMask = h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    switch (FViewStyle) {
      case TViewStyle::vsReport: {
        const int rowH = RowHeight();
        v.nMax = std::max(0, Count() - 1);
        v.nPage = static_cast<UINT>(std::max(1, area.Height() / rowH));
        v.nPos = FScrollY / rowH;
        h.nMax = std::max(0, TotalColumnWidth() - 1);
        h.nPage = static_cast<UINT>(std::max(1, area.Width()));
        h.nPos = FScrollX;
        break;
      }
      case TViewStyle::vsList: {
        const int rows = RowsPerColumn();
        h.nMax = std::max(0, (Count() + rows - 1) / rows - 1);
        h.nPage = static_cast<UINT>(std::max(1, area.Width() / std::max(1, FListColumnWidth)));
        h.nPos = FScrollX / FListColumnWidth;
        v.nPage = 1;
        break;
      }
      default:
        v.nMax = std::max(0, ContentHeight() - 1);
        v.nPage = static_cast<UINT>(std::max(1, area.Height()));
        v.nPos = FScrollY;
        h.nPage = 1;
        break;
    }
    SetScrollInfo(FHandle, SB_VERT, v, true);
    SetScrollInfo(FHandle, SB_HORZ, h, true);
    // A bar appearing or going changes the client size and so the page; a second pass recomputes
    // with the new size.
    if (!HandleAllocated() || ClientRect() == before) break;
    PlaceHeader();
  }
}

// Nothing repaints when clamping leaves both offsets unchanged. A running edit is accepted first,
// since its cell moves; the header moves only for a sideways change.
void TCustomListView::ScrollBy(int dx, int dy) {
  const int oldX = FScrollX, oldY = FScrollY;
  // Outside values (LVM_SCROLL) may be anything: no overflow on the way to the clamp.
  auto add = [](int v, int64_t d) { return static_cast<int>(std::clamp<int64_t>(v + d, -(INT32_MAX / 2), INT32_MAX / 2)); };
  FScrollX = add(FScrollX, dx);
  FScrollY = add(FScrollY, dy);
  ClampScroll();
  if (FScrollX == oldX && FScrollY == oldY) return;
  if (IsEditing()) EndEdit(true);
  UpdateScrollInfo();
  if (FScrollX != oldX) PlaceHeader();
  const TRect area = ItemArea();
  InvalidateRect(FHandle, &area, true);
}

// Positions are counted in units: rows (RowHeight) for report vertical, pixels for report sideways
// and icon views, whole columns for list view. Report rows 17 high, position 2 and a 5-row page:
// SB_PAGEDOWN targets 7 and scrolls 85 pixels.
void TCustomListView::ScrollMessage(int bar, int code, WPARAM wParam) {
  const TRect area = ItemArea();
  int line = 1, page = 1, pos = 0, unit = 1;
  const bool vert = bar == SB_VERT;
  switch (FViewStyle) {
    case TViewStyle::vsReport:
      if (vert) {
        unit = RowHeight();
        page = std::max(1, area.Height() / unit);
        pos = FScrollY / unit;
      } else {
        line = kHScrollLine;
        page = std::max(1, area.Width());
        pos = FScrollX;
      }
      break;
    case TViewStyle::vsList:
      // List view has no vertical scrolling and the icon views none sideways.
      if (vert) return;
      unit = FListColumnWidth;
      page = std::max(1, area.Width() / unit);
      pos = FScrollX / unit;
      break;
    default:
      if (!vert) return;
      // A line step in icon views is half a cell (or row) high.
      line = std::max(1, (FViewStyle == TViewStyle::vsIcon ? IconCell().cy : RowHeight()) / 2);
      page = std::max(1, area.Height());
      pos = FScrollY;
      break;
  }
  int target = pos;
  switch (code) {
    case SB_LINEUP: target -= line; break;
    case SB_LINEDOWN: target += line; break;
    case SB_PAGEUP: target -= page; break;
    case SB_PAGEDOWN: target += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = ScrollPosFromWParam(wParam); break;
    case SB_TOP: target = 0; break;
    // The largest position whose pixel value stays within int; ClampScroll brings it back to the
    // real end.
    case SB_BOTTOM: target = INT32_MAX / std::max(1, unit) - 1; break;
    default: return;
  }
  const int64_t delta = (static_cast<int64_t>(target) - pos) * unit;
  const int d = static_cast<int>(std::clamp<int64_t>(delta, -INT32_MAX / 2, INT32_MAX / 2));
  if (vert)
    ScrollBy(0, d);
  else
    ScrollBy(d, 0);
}

// partialOK accepts any overlap with the item area. Icon views scroll only vertically, list view
// only sideways by whole columns.
void TCustomListView::EnsureVisible(int index, bool partialOK) {
  if (index < 0 || index >= Count() || !HandleAllocated()) return;
  const TRect area = ItemArea();
  const TRect b = ItemBounds(index);
  auto fits = [&](int lo, int hi, int alo, int ahi) { return partialOK ? hi > alo && lo < ahi : lo >= alo && hi <= ahi; };
  switch (FViewStyle) {
    case TViewStyle::vsReport:
    case TViewStyle::vsSmallIcon:
    case TViewStyle::vsIcon:
      if (!fits(b.Top, b.Bottom, area.Top, area.Bottom)) {
        if (b.Top < area.Top)
          ScrollBy(0, b.Top - area.Top);
        else {
          int d = b.Bottom - area.Bottom;
          // Rounded up to whole rows so ClampScroll's downward snap still shows the item:
          // overshooting by 10 with 17-pixel rows scrolls 17.
          if (FViewStyle == TViewStyle::vsReport) d = (d + RowHeight() - 1) / RowHeight() * RowHeight();
          ScrollBy(0, d);
        }
      }
      break;
    case TViewStyle::vsList:
      if (!fits(b.Left, b.Right, area.Left, area.Right)) {
        if (b.Left < area.Left)
          ScrollBy(b.Left - area.Left, 0);
        else
          ScrollBy((b.Right - area.Right + FListColumnWidth - 1) / FListColumnWidth * FListColumnWidth, 0);
      }
      break;
  }
}

// Nothing under BeginUpdate; a report row repaints out to the client's right edge, where a
// selected row's highlight can reach.
void TCustomListView::InvalidateItem(int index) {
  if (FUpdateCount > 0 || !HandleAllocated() || index < 0 || index >= Count()) return;
  TRect r = ItemBounds(index);
  if (FViewStyle == TViewStyle::vsReport) r.Right = std::max(r.Right, ClientRect().Right);
  InvalidateRect(FHandle, &r, true);
}

// Layout and repaint come before the base class raises its resize handling.
void TCustomListView::Resize() {
  Layout();
  Invalidate();
  TCustomControl::Resize();
}

// --- Messages

LRESULT TCustomListView::ListMessage(TMessage& m, bool& handled) {
  handled = true;
  const int n = Count();
  const auto index = static_cast<int>(static_cast<intptr_t>(m.WParam));
  // valid checks against the item count taken when the message arrived.
  auto valid = [n](int i) { return i >= 0 && i < n; };
  auto* item = reinterpret_cast<LVITEM*>(m.LParam);
  switch (m.Msg) {
    case LVM_GETITEMCOUNT: return n;
    // Items can only be inserted as column 0, and not into an owner-data list (-1).
    case LVM_INSERTITEM: return item && item->iSubItem == 0 && !FOwnerData ? InsertItem(*item) : -1;
    case LVM_SETITEMCOUNT: {
      // At most 100 million items; a normal list only reserves room, at most 1 << 20 pointers, and
      // adds no items.
      const auto count = static_cast<int>(std::min<WPARAM>(m.WParam, 100'000'000));
      if (!FOwnerData) {  // a hint for what is coming (a modest one is taken)
        FItems.reserve(size_t(std::min(count, 1 << 20)));
        return TRUE;
      }
      SetVirtualCount(count);
      return TRUE;
    }
    case LVM_DELETEITEM:
      if (!valid(index)) return FALSE;
      DeleteItem(index);
      return TRUE;
    case LVM_DELETEALLITEMS: DeleteAll(); return TRUE;
    case LVM_SETITEMTEXT:
      // iSubItem above 1000 is refused, which bounds how far SetItemText grows an item's sub-item
      // vectors.
      if (!valid(index) || !item || item->iSubItem < 0 || item->iSubItem > 1000) return FALSE;
      return SetItemText(index, item->iSubItem, ValidUtf8(item->pszText ? item->pszText : ""));
    case LVM_GETITEMTEXT: {
      if (!valid(index) || !item) return 0;
      const std::string text = ItemText(index, item->iSubItem);
      // The text goes into the std::string pszTextOut points at; the answer is its length in
      // bytes.
      if (item->pszTextOut) *item->pszTextOut = text;
      return static_cast<LRESULT>(text.size());
    }
    case LVM_SETITEM: {
      // A sub-item has a text and an image, no state and no lParam of its own.
      if (!item || !valid(item->iItem) || item->iSubItem < 0) return FALSE;
      if (item->iSubItem > 0 && (item->mask & LVIF_PARAM)) return FALSE;
      const int i = item->iItem;
      auto alive = FLife.LocalWatch();
      if (item->mask & LVIF_TEXT) {
        // A refused text change does not stop the other fields; only a destroyed list ends the
        // message.
        if (!SetItemText(i, item->iSubItem, ValidUtf8(item->pszText ? item->pszText : "")) && !alive) return FALSE;
        if (!valid(i)) return FALSE;
      }
      if (item->mask & LVIF_IMAGE) {
        LRESULT refuse = 0;
        // The image change is told like a text change; a sub-item that does not exist takes no
        // image but the change is still reported.
        if (!NotifyItem(LVN_ITEMCHANGING, i, 0, 0, LVIF_IMAGE, &refuse)) return FALSE;
        if (!refuse && i < Count()) {
          TListItem& it = *FItems[size_t(i)];
          if (item->iSubItem == 0) {
            it.FImageIndex = item->iImage;
          } else if (item->iSubItem > 0 && item->iSubItem <= it.SubItemCount()) {
            it.FSub->Images[size_t(item->iSubItem - 1)] = item->iImage;
          }
          InvalidateItem(i);
          if (!NotifyItem(LVN_ITEMCHANGED, i, 0, 0, LVIF_IMAGE)) return FALSE;
        }
      }
      // The data pointer changes, with its notifications, only when it differs from the stored
      // one.
      if ((item->mask & LVIF_PARAM) && valid(i) && FItems[size_t(i)]->FData != reinterpret_cast<void*>(item->lParam)) {
        TListItem* it = FItems[size_t(i)];
        LRESULT refuse = 0;
        if (!NotifyItem(LVN_ITEMCHANGING, i, 0, 0, LVIF_PARAM, &refuse)) return FALSE;
        if (!refuse && valid(i) && FItems[size_t(i)] == it) {
          it->FData = reinterpret_cast<void*>(item->lParam);
          if (!NotifyItem(LVN_ITEMCHANGED, i, 0, 0, LVIF_PARAM)) return FALSE;
        }
      }
      // States belong to items, not sub-items; a focus given here also sets the anchor through
      // ProgramFocused.
      if ((item->mask & LVIF_STATE) && item->iSubItem == 0 && valid(i)) {
        ChangeState(i, item->state, item->stateMask);
        if (!alive) return FALSE;
        ProgramFocused(i, item->state, item->stateMask);
      }
      return TRUE;
    }
    case LVM_GETITEM: {
      if (!item || !valid(item->iItem)) return FALSE;
      const TListItem& it = *FItems[size_t(item->iItem)];
      if ((item->mask & LVIF_TEXT) && item->pszTextOut) *item->pszTextOut = ItemText(item->iItem, item->iSubItem);
      if (item->mask & LVIF_IMAGE) item->iImage = ItemImage(item->iItem, item->iSubItem);
      if (item->mask & LVIF_PARAM) item->lParam = reinterpret_cast<LPARAM>(it.FData);
      // Only the bits in stateMask answer; sub-items have no state.
      if (item->mask & LVIF_STATE) item->state = item->iSubItem == 0 ? StateOf(item->iItem) & item->stateMask : 0;
      return TRUE;
    }
    case LVM_SETITEMSTATE: {
      if (!item) return FALSE;
      // -1 applies the state to every item; otherwise the answer is TRUE even when a handler
      // refused the change.
      if (index == -1) return SetStateAll(item->state, item->stateMask);
      if (!valid(index)) return FALSE;
      auto alive = FLife.LocalWatch();
      ChangeState(index, item->state, item->stateMask);
      if (alive) ProgramFocused(index, item->state, item->stateMask);
      return TRUE;
    }
    // The selection mark is the anchor Shift extends from; an out-of-range new mark clears it, and
    // the old one is answered.
    case LVM_GETSELECTIONMARK: return FAnchorIndex;
    case LVM_SETSELECTIONMARK: {
      const int old = FAnchorIndex;
      const auto mark = static_cast<int>(m.LParam);
      FAnchorIndex = mark >= 0 && mark < n ? mark : -1;
      return old;
    }
    case LVM_GETITEMSTATE: return valid(index) ? static_cast<LRESULT>(StateOf(index) & static_cast<UINT>(m.LParam)) : 0;
    case LVM_GETNEXTITEM: {
      const UINT flags = static_cast<UINT>(m.LParam);
      // Directional flags need a valid start and answer the nearest item that way in the current
      // layout having every asked state bit.
      if (flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT)) {
        // The nearest item that way on the screen's layout with the state asked for.
        if (!valid(index)) return -1;
        const UINT want = flags & (LVNI_FOCUSED | LVNI_SELECTED);
        for (int i = StepIndex(index, flags); i >= 0; i = StepIndex(i, flags))
          if ((StateOf(i) & want) == want) return i;
        return -1;
      }
      // Focus alone: the one focused item when it lies after the start, else -1.
      if ((flags & LVNI_FOCUSED) && !(flags & LVNI_SELECTED)) return FFocusIndex > index ? FFocusIndex : -1;
      // Otherwise items after the start are scanned: with LVNI_ALL the next one, with state flags
      // the next having them. From -1, LVNI_SELECTED answers the first selected item.
      for (int i = std::max(0, index + 1); i < n; ++i) {
        const TListItem& it = *FItems[size_t(i)];
        if ((flags & LVNI_SELECTED) && !it.FSelected) continue;
        if ((flags & LVNI_FOCUSED) && !it.FFocused) continue;
        if (flags == LVNI_ALL || it.FSelected || it.FFocused) return i;
        if ((flags & LVNI_SELECTED) && FSelCount == 0) break;
      }
      return -1;
    }
    case LVM_GETSELECTEDCOUNT: return FSelCount;
    case LVM_FINDITEM: {
      const auto* find = reinterpret_cast<const LVFINDINFO*>(m.LParam);
      if (!find || n == 0) return -1;
      // After the start item (-1: from the first), round to it again with LVFI_WRAP.
      const int first = index < 0 || index >= n ? 0 : index + 1;
      const int steps = (find->flags & LVFI_WRAP) || index < 0 || index >= n ? n : n - first;
      const std::string text = find->psz ? ValidUtf8(find->psz) : std::string();
      for (int k = 0; k < steps; ++k) {
        const int i = (first + k) % n;
        const TListItem& it = *FItems[size_t(i)];
        // LVFI_PARAM takes precedence over the text flags; with none of these flags nothing
        // matches.
        if (find->flags & LVFI_PARAM) {
          if (reinterpret_cast<LPARAM>(it.FData) == find->lParam) return i;
        } else if (find->flags & (LVFI_STRING | LVFI_PARTIAL)) {
          const std::string caption = ItemText(i, 0);
          if ((find->flags & LVFI_PARTIAL) ? StartsWithFolded(caption, text) : CompareTextFolded(caption, text) == 0) return i;
        }
      }
      return -1;
    }
    case LVM_SORTITEMS: return SortItems(reinterpret_cast<PFNLVCOMPARE>(m.LParam), static_cast<LPARAM>(m.WParam));
    case LVM_GETITEMRECT: {
      auto* r = reinterpret_cast<TRect*>(m.LParam);
      if (!valid(index) || !r) return FALSE;
      // The LVIR_ code comes in Left and is clamped into range before the rectangle is
      // overwritten.
      const int code = std::clamp(r->Left, LVIR_BOUNDS, LVIR_SELECTBOUNDS);
      *r = ItemRect(index, code);
      return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
      auto* r = reinterpret_cast<TRect*>(m.LParam);
      if (!valid(index) || !r || FViewStyle != TViewStyle::vsReport) return FALSE;
      *r = SubItemRect(index, r->Top, r->Left);
      return TRUE;
    }
    case LVM_HITTEST: {  // answers the item; iSubItem stays as the caller left it
      auto* info = reinterpret_cast<LVHITTESTINFO*>(m.LParam);
      if (!info) return -1;
      // LVM_HITTEST keeps the caller's iSubItem; LVM_SUBITEMHITTEST below fills it.
      const int subItem = info->iSubItem;
      *info = HitTest(info->pt, false);
      info->iSubItem = subItem;
      return info->iItem;
    }
    case LVM_SUBITEMHITTEST: {  // the cell of any column, also without RowSelect
      auto* info = reinterpret_cast<LVHITTESTINFO*>(m.LParam);
      if (!info) return -1;
      *info = HitTest(info->pt, true);
      return info->iItem;
    }
    // Answers whether the index exists, whether or not scrolling was needed.
    case LVM_ENSUREVISIBLE: EnsureVisible(index, m.LParam != 0); return valid(index);
    case LVM_SCROLL: {
      // Report view scrolls whole rows (dy rounded to the nearest row), list view whole
      // columns (dx counts columns); icon layouts scroll by pixels.
      int64_t dx = static_cast<int32_t>(m.WParam), dy = static_cast<int32_t>(m.LParam);
      if (FViewStyle == TViewStyle::vsReport) {
        const int64_t h = RowHeight();
        // Rounded to the nearest whole row, both ways: with 17-pixel rows dy 25 scrolls 17, dy 8
        // nothing, dy -9 scrolls -17.
        dy = (dy >= 0 ? (dy + h / 2) / h : -((-dy + h / 2) / h)) * h;
      } else if (FViewStyle == TViewStyle::vsList) {
        dx *= FListColumnWidth;
        dy = 0;
      }
      auto clampPixels = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(INT32_MAX / 2), INT32_MAX / 2)); };
      ScrollBy(clampPixels(dx), clampPixels(dy));
      return TRUE;
    }
    case LVM_GETTOPINDEX:
      // Report view answers the first visible row, list view the first item of the first visible
      // column, the icon views 0.
      if (FViewStyle == TViewStyle::vsReport) return n ? FScrollY / RowHeight() : 0;
      if (FViewStyle == TViewStyle::vsList) return n ? (FScrollX / FListColumnWidth) * RowsPerColumn() : 0;
      return 0;
    case LVM_GETCOUNTPERPAGE: return CountPerPage();
    case LVM_GETORIGIN: {
      if (auto* p = reinterpret_cast<TPoint*>(m.LParam)) *p = {FScrollX, FScrollY};
      // Answers TRUE only in the icon views, where the origin is meaningful; the point gets the
      // offsets in every view.
      return FViewStyle == TViewStyle::vsIcon || FViewStyle == TViewStyle::vsSmallIcon;
    }
    case LVM_GETVIEWRECT: {
      auto* r = reinterpret_cast<TRect*>(m.LParam);
      if (!r) return FALSE;
      const TRect area = ItemArea();
      switch (FViewStyle) {
        // The whole content's extent: all rows by all columns in report view, all columns by one
        // column height in list view, the cell rows in the icon views.
        case TViewStyle::vsReport: *r = {0, 0, TotalColumnWidth(), n * RowHeight()}; break;
        case TViewStyle::vsList: *r = {0, 0, ((n + RowsPerColumn() - 1) / RowsPerColumn()) * FListColumnWidth, area.Height()}; break;
        default: *r = {0, 0, area.Width(), ContentHeight()}; break;
      }
      return TRUE;
    }
    case LVM_GETIMAGELIST:
      switch (index) {
        case LVSIL_NORMAL: return reinterpret_cast<LRESULT>(FLargeImages.Get());
        case LVSIL_SMALL: return reinterpret_cast<LRESULT>(FSmallImages.Get());
        case LVSIL_STATE: return reinterpret_cast<LRESULT>(FStateImages.Get());
        default: return 0;
      }
    case LVM_SETIMAGELIST: {
      auto* images = reinterpret_cast<TImageList*>(m.LParam);
      TImageList* old = nullptr;
      switch (index) {
        case LVSIL_NORMAL: old = FLargeImages.Get(); FLargeImages = images; break;
        case LVSIL_SMALL:
          old = FSmallImages.Get();
          FSmallImages = images;
          // The header shows column images from the small list as well.
          if (FHeader) FHeader->Perform(HDM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
          break;
        case LVSIL_STATE: old = FStateImages.Get(); FStateImages = images; break;
        default: return 0;
      }
      // Row height and cell sizes depend on the image sizes, so everything is measured and laid
      // out again; the old list is answered.
      FFontHeight = 0;
      Layout();
      Invalidate();
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      // WParam 0 means every bit may change. Only check boxes, grid lines and full-row select are
      // kept; the answer is the bits before. Mask CHECKBOXES with LParam 0 clears check boxes and
      // keeps the rest.
      const DWORD mask = m.WParam ? static_cast<DWORD>(m.WParam) : 0xFFFFFFFFu;
      const DWORD old = (FCheckboxes ? LVS_EX_CHECKBOXES : 0) | (FGridLines ? LVS_EX_GRIDLINES : 0) |
                        (FRowSelect ? LVS_EX_FULLROWSELECT : 0);
      const DWORD now = (old & ~mask) | (static_cast<DWORD>(m.LParam) & mask);
      FGridLines = now & LVS_EX_GRIDLINES;
      FRowSelect = now & LVS_EX_FULLROWSELECT;
      const bool checks = now & LVS_EX_CHECKBOXES;
      if (checks != FCheckboxes) {
        FCheckboxes = checks;
        // The list's own state pictures: image 0 unchecked, 1 checked.
        if (checks && !FStateImages) FStateImages = MakeCheckImages(this);
      }
      Layout();
      Invalidate();
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
      return (FCheckboxes ? LVS_EX_CHECKBOXES : 0) | (FGridLines ? LVS_EX_GRIDLINES : 0) | (FRowSelect ? LVS_EX_FULLROWSELECT : 0);
    case LVM_INSERTCOLUMN: {
      auto* column = reinterpret_cast<LVCOLUMN*>(m.LParam);
      return column ? InsertColumn(index, *column) : -1;
    }
    case LVM_DELETECOLUMN:
      if (index < 0 || index >= static_cast<int>(FColumns.size())) return FALSE;
      DeleteColumn(index);
      return TRUE;
    case LVM_SETCOLUMN:
    case LVM_GETCOLUMN: {
      auto* column = reinterpret_cast<LVCOLUMN*>(m.LParam);
      // Both messages share the index and pointer checks; getting copies the asked fields out,
      // setting stores them and updates the header section.
      if (index < 0 || index >= static_cast<int>(FColumns.size()) || !column) return FALSE;
      TListColumn& c = *FColumns[size_t(index)];
      if (m.Msg == LVM_GETCOLUMN) {
        if ((column->mask & LVCF_TEXT) && column->pszTextOut) *column->pszTextOut = c.FCaption;
        if (column->mask & LVCF_WIDTH) column->cx = c.FWidth;
        if (column->mask & LVCF_FMT)
          column->fmt = c.FAlignment == TAlignment::taRightJustify ? LVCFMT_RIGHT : c.FAlignment == TAlignment::taCenter ? LVCFMT_CENTER : LVCFMT_LEFT;
        if (column->mask & LVCF_IMAGE) column->iImage = c.FImageIndex;
        return TRUE;
      }
      if ((column->mask & LVCF_TEXT) && column->pszText) c.FCaption = ValidUtf8(column->pszText);
      if (column->mask & LVCF_WIDTH) c.FWidth = std::max(0, column->cx);
      if (column->mask & LVCF_FMT)
        c.FAlignment = column->fmt == LVCFMT_RIGHT ? TAlignment::taRightJustify : column->fmt == LVCFMT_CENTER ? TAlignment::taCenter : TAlignment::taLeftJustify;
      if (column->mask & LVCF_IMAGE) c.FImageIndex = column->iImage;
      SyncHeaderColumn(index, false);
      Layout();
      Invalidate();
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
      // List view answers its own column width whatever index is given.
      if (FViewStyle == TViewStyle::vsList) return FListColumnWidth;
      if (index < 0 || index >= static_cast<int>(FColumns.size())) return 0;
      return FColumns[size_t(index)]->FWidth;
    case LVM_SETCOLUMNWIDTH: {
      // The low word read as signed 16 bits, so -1 and -2 survive MAKELPARAM.
      int width = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(m.LParam)));
      if (FViewStyle == TViewStyle::vsList) {
        if (width <= 0) return FALSE;
        FListColumnWidth = width;
        Layout();
        Invalidate();
        return TRUE;
      }
      if (index < 0 || index >= static_cast<int>(FColumns.size())) return FALSE;
      if (width < 0) {
        // -1: as wide as the widest text of the column; -2: also the header's caption.
        TBitmap bitmap(1, 1, TPixelFormat::pf32bit);
        TCanvas canvas(bitmap);
        canvas.Font() = Font();
        // -2 starts from the header caption plus 12 pixels.
        int widest = width == -2 ? canvas.TextWidth(FColumns[size_t(index)]->FCaption) + 12 : 0;
        for (const auto& it : FItems) {
          const std::string t = ItemText(it->FIndex, index);
          widest = std::max(widest, canvas.TextWidth(t) + (index == 0 ? 8 + StateBoxWidth() + SmallImageSize().cx : 8));
        }
        width = widest;
      }
      FColumns[size_t(index)]->FWidth = width;
      SyncHeaderColumn(index, false);
      Layout();
      Invalidate();
      return TRUE;
    }
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(HeaderHandle());
    case LVM_EDITLABEL:
      // -1 ends a running edit without accepting and answers 0.
      if (index == -1) {
        if (IsEditing()) EndEdit(false);
        return 0;
      }
      if (!valid(index) || !BeginEdit(index)) return 0;
      // Answers the editor's window, or 0 when the index is bad or BeginEdit was refused.
      return reinterpret_cast<LRESULT>(FEditor ? FEditor->WindowHandle() : nullptr);
    case LVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(IsEditing() ? FEditor->WindowHandle() : nullptr);
    case LVM_CANCELEDITLABEL:
      if (IsEditing()) EndEdit(false);
      return TRUE;
    default: handled = false; return 0;
  }
}

void TCustomListView::WndProc(TMessage& m) {
  // Messages in the LVM_ range that ListMessage does not answer go on to the default processing
  // below.
  if (m.Msg >= LVM_FIRST && m.Msg <= LVM_CANCELEDITLABEL) {
    bool handled = false;
    const LRESULT r = ListMessage(m, handled);
    if (handled) {
      m.Result = r;
      return;
    }
  }
  // Notifications sent to the parent come back here and are answered by HandleNotify alone.
  if (m.Msg == CN_NOTIFY) {  // once per item change: nothing else to set up
    HandleNotify(m);
    return;
  }
  auto alive = FLife.LocalWatch();
  switch (m.Msg) {
    // Arrow keys and characters reach this control instead of the dialog's own navigation.
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_VSCROLL:
    case WM_HSCROLL:
      // LParam 0 means the list's own bars; messages from a separate scroll bar control go to the
      // base procedure.
      if (m.LParam == 0) {
        ScrollMessage(m.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(m.WParam), m.WParam);
        return;
      }
      break;
    case WM_MOUSEWHEEL: {
      const int delta = static_cast<int16_t>(HIWORD(m.WParam));
      // Each 120 of wheel delta is a notch, with the sign turned so turning forward scrolls up; a
      // smaller turn still counts as one notch. Delta 240 scrolls report view 6 rows up, delta -60
      // three rows down.
      const int notches = -delta / 120 == 0 ? (delta < 0 ? 1 : -1) : -delta / 120;
      switch (FViewStyle) {
        case TViewStyle::vsReport: ScrollBy(0, notches * 3 * RowHeight()); break;
        case TViewStyle::vsList: ScrollBy(notches * FListColumnWidth, 0); break;
        default: ScrollBy(0, notches * 3 * RowHeight()); break;
      }
      return;
    }
    case WM_NOTIFY: {
      const auto* hdr = reinterpret_cast<const NMHDR*>(m.LParam);
      // Only notifications from this list's header are answered here; HeaderNotify false lets the
      // rest go on.
      if (hdr && FHeader && hdr->hwndFrom == FHeader->WindowHandle()) {
        LRESULT result = 0;
        if (HeaderNotify(hdr, result)) {
          if (!alive) return;
          NotifyReflected(hdr);  // answered here; the header need not hear it again
          m.Result = result;
          return;
        }
      }
      break;
    }
    // FEditHandle is compared because the editor's window is already on its way out and cannot be
    // asked for its handle.
    case WM_PARENTNOTIFY:
      // The editor's window going (the list's own is being recreated or destroyed) drops the
      // edit before the editor loses the focus.
      if (LOWORD(m.WParam) == WM_DESTROY && IsEditing() && LParamToHandle(m.LParam) == FEditHandle) {
        EndEdit(false);
        if (!alive) return;
      }
      break;
    // The cached text height is measured again and the header takes the list's font.
    case CM_FONTCHANGED:
      FFontHeight = 0;
      if (FHeader) FHeader->Font() = Font();
      Layout();
      Invalidate();
      break;
    // The focus rectangle and, with HideSelection, the selection look depend on the focus, so they
    // repaint after the base handling.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomControl::WndProc(m);
      if (!alive) return;
      if (FFocusIndex >= 0) InvalidateItem(FFocusIndex);
      if (FSelCount > 0) Invalidate();
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Read before the press moves the focus, for the rule applied after the click.
      const bool wasFocused = Focused();
      // A press elsewhere accepts a running edit before the focus moves.
      if (IsEditing()) {
        EndEdit(true);
        if (!alive) return;
      }
      FocusOnPress(this);
      if (!alive) return;
      ClickAt(PointFromLParam(m.LParam), KeysToShiftState(m.WParam), m.Msg == WM_LBUTTONDBLCLK);
      if (!alive) return;
      if (!wasFocused) FEditArmed = false;  // a press that brings the focus never edits
      break;
    }
    // The base handling comes first; then a press armed on the caption starts the edit timer, and
    // NM_CLICK goes to the parent, coming back as Click().
    case WM_LBUTTONUP: {
      TCustomControl::WndProc(m);
      if (!alive) return;
      if (FEditArmed && HandleAllocated()) SetTimer(FHandle, kEditTimer, GetDoubleClickTime());
      NMHDR hdr;
      hdr.code = NM_CLICK;
      SendNotify(this, hdr);
      return;
    }
    case WM_TIMER:
      if (m.WParam == kEditTimer) {
        KillTimer(FHandle, kEditTimer);
        // The edit starts only if nothing disarmed it meanwhile (a double click, another press, a
        // deletion) and the item still exists.
        if (FEditArmed && FEditArmIndex >= 0 && FEditArmIndex < Count() && !FReadOnly) {
          FEditArmed = false;
          BeginEdit(FEditArmIndex);
        }
        FEditArmed = false;
        return;
      }
      break;
    case WM_SIZE:
      TCustomControl::WndProc(m);
      if (alive) {
        Layout();
        Invalidate();
      }
      return;
    default: break;
  }
  TCustomControl::WndProc(m);
}

// Key and character messages end here after the control's own processing and drive navigation and
// type-ahead.
void TCustomListView::DefaultHandler(TMessage& m) {
  switch (m.Msg) {
    case WM_KEYDOWN: KeyNavigate(static_cast<uint16_t>(m.WParam), KeyboardShiftState()); return;
    case WM_CHAR: TypeAhead(static_cast<uint32_t>(m.WParam)); return;
    default: TCustomControl::DefaultHandler(m);
  }
}

// --- User actions

bool TCustomListView::SelectOnly(int index) {
  auto alive = FLife.LocalWatch();
  bool changed = false;
  for (int i = 0; i < Count() && FSelCount > 0; ++i) {
    if (i == index || !FItems[size_t(i)]->FSelected) continue;
    changed |= ChangeState(i, 0, LVIS_SELECTED);
    if (!alive) return changed;
    if (FSelCount == (index >= 0 && index < Count() && FItems[size_t(index)]->FSelected ? 1 : 0)) break;
  }
  if (index >= 0 && index < Count()) changed |= ChangeState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  return changed;
}

// Ends may come in either order. keepOthers leaves items outside the range as they are; without it
// selected items outside are deselected. Items already in the right state are skipped.
bool TCustomListView::SelectRange(int from, int to, bool keepOthers) {
  if (from > to) std::swap(from, to);
  auto alive = FLife.LocalWatch();
  bool changed = false;
  for (int i = 0; i < Count(); ++i) {
    const bool inside = i >= from && i <= to;
    if (!inside && (keepOthers || !FItems[size_t(i)]->FSelected)) continue;
    if (inside == FItems[size_t(i)]->FSelected) continue;
    changed |= ChangeState(i, inside ? LVIS_SELECTED : 0, LVIS_SELECTED);
    if (!alive) return changed;
  }
  return changed;
}

// The index is clamped to the items. Single selection always selects only the target. Shift
// selects from the anchor (the focus, or the target, when none is set), Ctrl with Shift keeping
// other items; Ctrl alone moves the focus only; a plain move makes the target the anchor and the
// only selection.
void TCustomListView::MoveFocus(int index, TShiftState shift) {
  if (Count() == 0) return;
  index = std::clamp(index, 0, Count() - 1);
  auto alive = FLife.LocalWatch();
  if (!FMultiSelect) {
    SelectOnly(index);
  } else if (shift & ssShift) {
    if (FAnchorIndex < 0) FAnchorIndex = FFocusIndex >= 0 ? FFocusIndex : index;
    SelectRange(FAnchorIndex, index, (shift & ssCtrl) != 0);
    if (!alive) return;
    ChangeState(index, LVIS_FOCUSED, LVIS_FOCUSED);
  } else if (shift & ssCtrl) {
    ChangeState(index, LVIS_FOCUSED, LVIS_FOCUSED);  // the focus moves alone
  } else {
    FAnchorIndex = index;
    SelectOnly(index);
  }
  if (!alive) return;
  EnsureVisible(index, false);
}

// A press on no item drops the selection unless Shift or Ctrl is held. A press on the state box
// toggles the check without touching the selection. A double click only tells NM_DBLCLK and
// cancels a pending edit.
void TCustomListView::ClickAt(TPoint p, TShiftState shift, bool doubleClick) {
  auto alive = FLife.LocalWatch();
  const LVHITTESTINFO hit = HitTest(p);
  const int index = hit.iItem;
  if (index < 0) {
    FEditArmed = false;
    // A press beside every item drops the selection (not while extending it).
    if (!(shift & (ssShift | ssCtrl))) SetStateAll(0, LVIS_SELECTED);
    return;
  }
  if (hit.flags & LVHT_ONITEMSTATEICON) {
    const bool checked = FItems[size_t(index)]->FChecked;
    ChangeState(index, IndexToStateImageMask(checked ? 1 : 2), LVIS_STATEIMAGEMASK);
    return;
  }
  if (doubleClick) {
    FEditArmed = false;
    if (HandleAllocated()) KillTimer(FHandle, kEditTimer);
    NMHDR hdr;
    hdr.code = NM_DBLCLK;
    SendNotify(this, hdr);
    return;
  }
  const TListItem& item = *FItems[size_t(index)];
  // A second press on the caption of the only selected item edits it, unless a double click
  // follows within the double-click time.
  const bool onlySelected = item.FSelected && item.FFocused && FSelCount == 1;
  FEditArmed = !FReadOnly && onlySelected && (hit.flags & LVHT_ONITEMLABEL) &&
               !(shift & (ssShift | ssCtrl));
  FEditArmIndex = index;
  // Ctrl-click in a multi-select list toggles the item's selection, focuses it and makes it the
  // anchor.
  if (FMultiSelect && (shift & ssCtrl) && !(shift & ssShift)) {
    FAnchorIndex = index;
    ChangeState(index, (item.FSelected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    if (!alive) return;
    EnsureVisible(index, true);
    return;
  }
  // Single selection ignores the modifier keys.
  MoveFocus(index, FMultiSelect ? (shift & (ssShift | ssCtrl)) : 0);
}

// The item one place that way on screen, -1 at an edge. Report rows go only up and down. List view
// moves up and down within a column, sideways by a column's rows; with 5 rows, above 7 is 6 but
// above 5 is -1. Icon views move sideways within a row, up and down by a row.
int TCustomListView::StepIndex(int from, UINT direction) const {
  const int n = Count();
  // One place back or on, staying within a group of `group` places (a column, a row).
  auto within = [&](bool back, int group) {
    const int to = from + (back ? -1 : 1);
    return to >= 0 && to < n && to / group == from / group ? to : -1;
  };
  int step = 0;
  switch (FViewStyle) {
    case TViewStyle::vsReport:
      step = direction & LVNI_ABOVE ? -1 : direction & LVNI_BELOW ? 1 : 0;
      break;
    case TViewStyle::vsList: {
      const int rows = RowsPerColumn();
      if (direction & (LVNI_ABOVE | LVNI_BELOW)) return within(direction & LVNI_ABOVE, rows);
      step = direction & LVNI_TOLEFT ? -rows : direction & LVNI_TORIGHT ? rows : 0;
      break;
    }
    default: {
      const int per = CellsPerRow();
      if (direction & (LVNI_TOLEFT | LVNI_TORIGHT)) return within(direction & LVNI_TOLEFT, per);
      step = direction & LVNI_ABOVE ? -per : direction & LVNI_BELOW ? per : 0;
      break;
    }
  }
  const int to = from + step;
  return step != 0 && to >= 0 && to < n ? to : -1;
}

// The item an arrow key leads to; past either end the key leaves the focus where it is. In icon
// views with 3 per row, Down from 1 gives 4, while Down from 8 of 9 items stays at 8. Report view
// moves only with Up and Down.
int TCustomListView::NeighbourIndex(int from, uint16_t key) const {
  const int n = Count();
  int step = 0;
  switch (FViewStyle) {
    case TViewStyle::vsReport:
      step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0;
      break;
    case TViewStyle::vsList: {
      const int rows = RowsPerColumn();
      step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_LEFT ? -rows : key == VK_RIGHT ? rows : 0;
      break;
    }
    default: {
      const int per = CellsPerRow();
      step = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : key == VK_UP ? -per : key == VK_DOWN ? per : 0;
      break;
    }
  }
  const int to = from + step;
  return to < 0 || to >= n ? from : to;  // past either end the focus stays
}

// F2 edits the focused item unless read-only. Space focuses item 0 when nothing has the focus,
// toggles the check with check boxes, or with Ctrl toggles the selection in a multi-select list.
void TCustomListView::KeyNavigate(uint16_t key, TShiftState shift) {
  auto alive = FLife.LocalWatch();
  const int n = Count();
  if (n == 0) return;
  const int focus = FFocusIndex;
  switch (key) {
    case kVkF2:
      if (!FReadOnly && focus >= 0) BeginEdit(focus);
      return;
    case VK_SPACE:
      if (focus < 0) {
        MoveFocus(0, 0);
      } else if (FCheckboxes) {
        const bool checked = FItems[size_t(focus)]->FChecked;
        ChangeState(focus, IndexToStateImageMask(checked ? 1 : 2), LVIS_STATEIMAGEMASK);
      } else if (FMultiSelect && (shift & ssCtrl)) {
        FAnchorIndex = focus;
        ChangeState(focus, FItems[size_t(focus)]->FSelected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
      }
      return;
    case VK_HOME: MoveFocus(0, shift); return;
    case VK_END: MoveFocus(n - 1, shift); return;
    case VK_PRIOR:
    case VK_NEXT: {
      int page;
      switch (FViewStyle) {
        // A page keeps one row of context in report view, one column in list view and one cell row
        // in icon views.
        case TViewStyle::vsReport: page = std::max(1, CountPerPage() - 1); break;
        case TViewStyle::vsList: page = std::max(1, CountPerPage() - RowsPerColumn()); break;
        default: {
          const TSize cell = FViewStyle == TViewStyle::vsIcon ? IconCell() : SmallIconCell();
          page = CellsPerRow() * std::max(1, ItemArea().Height() / cell.cy - 1);
          break;
        }
      }
      const int from = focus < 0 ? 0 : focus;
      MoveFocus(key == VK_NEXT ? std::min(n - 1, from + page) : std::max(0, from - page), shift);
      return;
    }
    case VK_LEFT:
    case VK_RIGHT:
      // Report view scrolls sideways with Left and Right instead of moving the focus.
      if (FViewStyle == TViewStyle::vsReport) {
        ScrollMessage(SB_HORZ, key == VK_LEFT ? SB_LINEUP : SB_LINEDOWN, 0);
        return;
      }
      [[fallthrough]];
    case VK_UP:
    case VK_DOWN:
      if (focus < 0) {
        MoveFocus(0, shift);
        return;
      }
      MoveFocus(NeighbourIndex(focus, key), shift);
      return;
    default: return;
  }
}

// Control characters and DEL are ignored, and so is an empty list. After a pause the prefix
// restarts; a leading space is left to KeyNavigate's Space handling.
void TCustomListView::TypeAhead(uint32_t ch) {
  if (ch < 0x20 || ch == 0x7F || Count() == 0) return;
  const DWORD now = GetTickCount();
  if (FSearch.empty() || now - FSearchTime > kTypeAheadMs) FSearch.clear();
  if (ch == ' ' && FSearch.empty()) return;  // Space checks or toggles instead
  FSearchTime = now;
  AppendUtf8(FSearch, ch);
  // A first letter looks past the focused item; a longer prefix may still match it.
  size_t probe = 0;
  // Decoding one code point from the start tells whether the prefix is a single character, also
  // for a multi-byte letter.
  DecodeUtf8(FSearch, probe);
  const bool first = probe == FSearch.size();
  const int from = FFocusIndex < 0 ? 0 : FFocusIndex;
  // A first character searches after the focused item so pressing it again moves on; a longer
  // prefix may stay on it. Focus on "apple" of apple, avocado, banana: "a" finds avocado, then "p"
  // within a second makes "ap", which wraps back to apple.
  TListItem* found = FindCaption(FFocusIndex < 0 ? 0 : from, FSearch, true, !first || FFocusIndex < 0, true);
  if (found) MoveFocus(found->FIndex, 0);
}

// --- Editing

TWinControl* TCustomListView::CreateLabelEditor() {
  auto* editor = new TEdit(this);
  editor->SetTabStop(false);
  return editor;
}

// A running edit is accepted first. The item is scrolled into view before the editor is placed
// over its label, and LVN_BEGINLABELEDIT may refuse. In icon view the editor is one text line
// high; elsewhere it is at least 60 pixels wide.
bool TCustomListView::BeginEdit(int index) {
  if (index < 0 || index >= Count() || !HandleAllocated()) return false;
  auto alive = FLife.LocalWatch();
  if (IsEditing()) {
    EndEdit(true);
    if (!alive || index >= Count()) return false;
  }
  EnsureVisible(index, false);
  TListItem* item = FItems[size_t(index)];
  NMLVDISPINFO di;
  di.hdr.code = LVN_BEGINLABELEDIT;
  di.item.iItem = index;
  di.item.mask = LVIF_TEXT;
  const std::string caption = ItemText(index, 0);
  di.item.pszText = caption.c_str();
  di.item.lParam = reinterpret_cast<LPARAM>(item->FData);
  if (SendNotify(this, di.hdr) != 0 || !alive) return false;
  // The notification may have deleted or moved the item, so it must still be the record at this
  // index.
  if (index >= Count() || FItems[size_t(index)] != item) return false;
  // One editor per list, made on the first edit and kept hidden in between.
  TWinControl* editor = FEditor.Get();
  if (!editor) {
    editor = CreateLabelEditor();
    if (!editor) return false;
    editor->SetVisible(false);
    FEditor = editor;
  }
  editor->Font() = Font();
  TRect r = ItemRect(index, LVIR_LABEL);
  if (FViewStyle == TViewStyle::vsIcon)
    r.Bottom = r.Top + FontHeight() + 6;
  else
    r = {r.Left, r.Top, std::max(r.Right, r.Left + 60), r.Bottom};
  editor->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  if (editor->Parent() != this) editor->SetParent(this);
  editor->SetVisible(true);
  // Set before the editor gets its text and focus, so IsEditing already holds while its messages
  // run.
  FEditIndex = index;
  const HWND h = editor->Handle();
  FEditHandle = h;
  SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption.c_str()));
  // The whole caption starts out selected.
  SendMessage(h, EM_SETSEL, 0, -1);
  // The subclass sends the editor's messages to EditorProc, where Enter, Escape and the loss of
  // focus end the edit.
  SetWindowSubclass(h, [this](HWND hwnd, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
    return EditorProc(hwnd, msg, w, l);
  }, kEditorSubclass);
  editor->SetFocus();
  // false when a handler destroyed the list or the edit ended while the editor took the focus.
  return alive.Alive() && IsEditing();
}

LRESULT TCustomListView::EditorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // All keys are wanted so Enter and Escape reach the editor inside a dialog.
    case WM_GETDLGCODE: return DefSubclassProc(hwnd, msg, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
        // Enter accepts and Escape cancels.
        EndEdit(wParam == VK_RETURN);
        return 0;
      }
      break;
    case WM_CHAR:
      // The matching characters are swallowed so they do not reach the edit's text.
      if (wParam == '\r' || wParam == 0x1B) return 0;
      break;
    case WM_KILLFOCUS: {
      const LRESULT r = DefSubclassProc(hwnd, msg, wParam, lParam);
      // The focus leaving accepts the edit, unless EndEdit is already running and moved the focus
      // itself.
      if (!FEnding) EndEdit(true);
      return r;
    }
    default: break;
  }
  return DefSubclassProc(hwnd, msg, wParam, lParam);
}

// FEnding keeps the editor's WM_KILLFOCUS from ending the edit a second time. FEditIndex is
// cleared before anything is told, so IsEditing is already false for the handlers; the subclass
// comes off before the editor is hidden.
void TCustomListView::EndEdit(bool accept) {
  if (!IsEditing() || FEnding) return;
  FEnding = true;
  auto alive = FLife.LocalWatch();
  TWinControl* editor = FEditor.Get();
  const HWND h = IsWindow(FEditHandle) ? FEditHandle : nullptr;  // its control may have let go of it
  const int index = FEditIndex;
  std::string text = h ? GetWindowText(h) : std::string();
  FEditIndex = -1;
  const bool hadFocus = h && GetFocus() == h;
  if (h) RemoveWindowSubclass(h, kEditorSubclass);
  // Hidden, not freed: the editor may be inside its own procedure now, and the next edit
  // takes it again.
  editor->SetVisible(false);
  if (!alive) return;
  // The focus returns to the list only if the editor had it.
  if (hadFocus && CanFocus()) SetFocus();
  if (!alive) return;
  if (index >= 0 && index < Count()) {
    // Control characters pasted into another editor do not reach the caption.
    std::string clean;
    size_t i = 0;
    const std::string valid = ValidUtf8(text);
    while (i < valid.size()) {
      const uint32_t c = DecodeUtf8(valid, i);
      // Characters below 0x20 and DEL are dropped: "a" tab "b" becomes "ab".
      if (c >= 0x20 && c != 0x7F) AppendUtf8(clean, c);
    }
    NMLVDISPINFO di;
    di.hdr.code = LVN_ENDLABELEDIT;
    di.item.iItem = index;
    di.item.mask = LVIF_TEXT;
    // A cancelled edit tells LVN_ENDLABELEDIT with a null text, so HandleNotify changes nothing.
    di.item.pszText = accept ? clean.c_str() : nullptr;
    di.item.lParam = reinterpret_cast<LPARAM>(FItems[size_t(index)]->FData);
    SendNotify(this, di.hdr);
    if (!alive) return;
    InvalidateItem(index);
  }
  FEnding = false;
}

// --- Painting

TCustomDrawState TCustomListView::DrawState(int index) const {
  const TListItem& item = *FItems[size_t(index)];
  TCustomDrawState s = 0;
  if (item.FSelected) s |= cdsSelected;
  if (item.FFocused && Focused()) s |= cdsFocused;
  if (item.FChecked) s |= cdsChecked;
  if (!Enabled()) s |= cdsDisabled;
  return s;
}

// The canvas goes out as the hdc; the item, its data and state are filled in only for an existing
// index. The parent's answer is the CDRF_ flags.
LRESULT TCustomListView::CustomDraw(TCanvas& canvas, DWORD stage, int index, int subItem, const TRect& rect) {
  NMLVCUSTOMDRAW cd;
  cd.nmcd.hdr.code = NM_CUSTOMDRAW;
  cd.nmcd.dwDrawStage = stage;
  cd.nmcd.hdc = &canvas;
  cd.nmcd.rc = rect;
  cd.iSubItem = subItem;
  if (index >= 0 && index < Count()) {
    cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(index);
    cd.nmcd.lItemlParam = reinterpret_cast<LPARAM>(FItems[size_t(index)]->FData);
    const TCustomDrawState s = DrawState(index);
    cd.nmcd.uItemState = (s & cdsSelected ? CDIS_SELECTED : 0) | (s & cdsFocused ? CDIS_FOCUS : 0) |
                         (s & cdsChecked ? CDIS_CHECKED : 0) | (s & cdsDisabled ? CDIS_DISABLED : 0);
  }
  return SendNotify(this, cd.nmcd.hdr);
}

// Fills the client with the list colour.
void TCustomListView::EraseBackground(TCanvas& canvas) {
  canvas.Brush().SetColor(ColorToRGB(FColor));
  canvas.FillRect(ClientRect());
}

void TCustomListView::DrawStateBox(TCanvas& c, const TRect& box, bool checked) {
  TImageList* images = FStateImages.Get();
  if (!images) return;
  // With check boxes image 1 is checked and 0 unchecked, the built-in list's order; without them
  // the program's state list always draws its image 0. The image is centred vertically in the box.
  const int image = FCheckboxes ? (checked ? 1 : 0) : 0;
  if (image < images->Count())
    images->Draw(c, box.Left, box.Top + (box.Height() - images->Height()) / 2, image, Enabled());
}

// Draws with the font and brush PaintItem prepared. The background is filled only when the item is
// highlighted or the brush is not the list colour (a custom-draw handler changed it), since Paint
// already filled the area. Then state box, image, caption and focus rectangle follow.
void TCustomListView::DrawItemDefault(TCanvas& c, int index) {
  const TListItem& item = *FItems[size_t(index)];
  const std::string caption = ItemText(index, 0);
  const int imageIndex = ItemImage(index, 0);
  const TRect bounds = ItemBounds(index);
  const TRect label = ItemRect(index, LVIR_LABEL);
  const TRect icon = ItemRect(index, LVIR_ICON);
  const bool report = FViewStyle == TViewStyle::vsReport;
  const bool highlight = item.FSelected && (Focused() || !FHideSelection);
  const TColor back = c.Brush().Color();
  // The caption's background: the whole row with RowSelect, else the text.
  TRect text = label;
  // Icon captions are measured as up to two centred lines and the box is centred under the icon,
  // capped at the label's width.
  if (FViewStyle == TViewStyle::vsIcon) {
    TRect measure{label.Left, label.Top, label.Right, label.Top + 2 * FontHeight()};
    c.DrawText(caption, measure, DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    const int w = std::min(label.Width(), measure.Width() + 4);
    const int x = label.Left + (label.Width() - w) / 2;
    text = {x, label.Top, x + w, label.Top + std::min(2 * FontHeight(), measure.Height()) + 2};
  } else if (!report) {
    // In small-icon and list views the box covers the text plus 6 pixels, capped at the label's
    // end.
    text.Right = std::min(label.Right, label.Left + c.TextWidth(caption) + 6);
  }
  const TRect fill = report && FRowSelect ? bounds : text;
  if (highlight || back != ColorToRGB(Color())) c.FillRect(fill);
  if (StateBoxWidth() > 0) DrawStateBox(c, StateBoxRect(index), item.FChecked);
  TImageList* images = FViewStyle == TViewStyle::vsIcon ? FLargeImages.Get() : FSmallImages.Get();
  if (images && imageIndex >= 0 && imageIndex < images->Count())
    images->Draw(c, icon.Left, icon.Top + (icon.Height() - images->Height()) / 2, imageIndex, Enabled());
  if (!caption.empty()) {
    c.SetBkMode(TRANSPARENT);
    if (FViewStyle == TViewStyle::vsIcon) {
      TRect r = text;
      c.DrawText(caption, r, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
    } else {
      // Report captions use the first column's width and alignment.
      TRect r{text.Left + 2, text.Top, (report ? label.Right : text.Right) - 2, text.Bottom};
      unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
      if (report && !FColumns.empty()) {
        const TAlignment a = FColumns[0]->FAlignment;
        if (a == TAlignment::taRightJustify) flags |= DT_RIGHT;
        if (a == TAlignment::taCenter) flags |= DT_CENTER;
      }
      if (r.Width() > 0) c.DrawText(caption, r, flags);
    }
  }
  if (item.FFocused && Focused()) c.DrawFocusRect(fill);
}

// A non-owner-data item draws nothing in columns beyond its sub-items. The text keeps 6 pixels
// from each edge, or starts after a small image placed 2 pixels in.
void TCustomListView::DrawSubItemDefault(TCanvas& c, int index, int column, const TRect& cell) {
  const TListItem& item = *FItems[size_t(index)];
  if (!FOwnerData && column - 1 >= item.SubItemCount()) return;
  TRect r{cell.Left + 6, cell.Top, cell.Right - 6, cell.Bottom};
  const int image = ItemImage(index, column);
  if (FSmallImages && image >= 0 && image < FSmallImages->Count()) {
    FSmallImages->Draw(c, cell.Left + 2, cell.Top + (cell.Height() - FSmallImages->Height()) / 2, image, Enabled());
    r.Left = cell.Left + 4 + FSmallImages->Width();
  }
  const std::string text = ItemText(index, column);
  if (text.empty() || r.Width() <= 0) return;
  unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
  const TAlignment a = FColumns[size_t(column)]->FAlignment;
  if (a == TAlignment::taRightJustify) flags |= DT_RIGHT;
  if (a == TAlignment::taCenter) flags |= DT_CENTER;
  c.SetBkMode(TRANSPARENT);
  c.DrawText(text, r, flags);
}

// prepare sets the font and brush for the selected or normal look. Custom draw for the item is
// asked only when the whole-paint stage requested it, and every call is followed by checks that
// the list and item still exist.
void TCustomListView::PaintItem(TCanvas& c, int index, LRESULT want) {
  auto alive = FLife.LocalWatch();
  const TListItem& item = *FItems[size_t(index)];
  const bool highlight = item.FSelected && (Focused() || !FHideSelection);
  const TColor text = ColorToRGB(!Enabled() ? clGrayText : Font().Color());
  auto prepare = [&](bool selectedLook) {
    c.Font() = Font();
    c.Font().SetColor(selectedLook ? ColorToRGB(clHighlightText) : text);
    c.Brush().SetColor(ColorToRGB(selectedLook ? clHighlight : Color()));
  };
  prepare(highlight);
  const TRect bounds = ItemBounds(index);
  LRESULT itemWant = CDRF_DODEFAULT;
  if (want & CDRF_NOTIFYITEMDRAW) {
    itemWant = CustomDraw(c, CDDS_ITEMPREPAINT, index, 0, bounds);
    if (!alive || index >= Count()) return;
  }
  if (!(itemWant & CDRF_SKIPDEFAULT)) {
    const bool report = FViewStyle == TViewStyle::vsReport;
    if (report && (itemWant & CDRF_NOTIFYSUBITEMDRAW)) {
      for (int col = 0; col < static_cast<int>(FColumns.size()); ++col) {
        // The first cell ends where column 1 starts; the later cells look selected only with
        // RowSelect.
        const TRect cell = col == 0 ? TRect{bounds.Left, bounds.Top, ColumnLeft(1) - FScrollX, bounds.Bottom}
                                    : SubItemRect(index, col, LVIR_BOUNDS);
        if (col > 0) prepare(highlight && FRowSelect);
        const LRESULT r = CustomDraw(c, CDDS_ITEMPREPAINT | CDDS_SUBITEM, index, col, cell);
        if (!alive || index >= Count()) return;
        if (!(r & CDRF_SKIPDEFAULT)) {
          if (col == 0)
            DrawItemDefault(c, index);
          else {
            // A cell is filled only when a handler changed the brush or the row is highlighted;
            // otherwise Paint's background shows.
            if (c.Brush().Color() != ColorToRGB(Color()) || (highlight && FRowSelect)) c.FillRect(cell);
            DrawSubItemDefault(c, index, col, cell);
          }
        }
        if (r & CDRF_NOTIFYPOSTPAINT) {
          CustomDraw(c, CDDS_ITEMPOSTPAINT | CDDS_SUBITEM, index, col, cell);
          if (!alive || index >= Count()) return;
        }
      }
    } else {
      DrawItemDefault(c, index);
      if (report) {
        const bool rowLook = highlight && FRowSelect;
        for (int col = 1; col < static_cast<int>(FColumns.size()); ++col) {
          const TRect cell = SubItemRect(index, col, LVIR_BOUNDS);
          // Cells scrolled wholly out of the client are skipped.
          if (cell.Right <= 0 || cell.Left >= ClientRect().Right) continue;
          prepare(rowLook);
          DrawSubItemDefault(c, index, col, cell);
        }
      }
    }
  }
  if (itemWant & CDRF_NOTIFYPOSTPAINT) CustomDraw(c, CDDS_ITEMPOSTPAINT, index, 0, bounds);
}

// The area is filled first, then the whole-paint custom-draw stage decides whether the items are
// drawn. Only the rows or cells around the visible range are tried, and each is skipped when it
// misses the clip rectangle.
void TCustomListView::Paint() {
  TCanvas& c = Canvas();
  auto alive = FLife.LocalWatch();
  c.Font() = Font();
  const TRect client = ClientRect();
  const TRect area = ItemArea();
  const TRect clip = c.ClipRect();
  // Invalidation does not always ask for WM_ERASEBKGND: what lies between items is filled here,
  // before a custom-draw handler paints.
  c.Brush().SetColor(ColorToRGB(Color()));
  c.FillRect(area);
  const LRESULT want = CustomDraw(c, CDDS_PREPAINT, -1, 0, client);
  if (!alive) return;
  if (!(want & CDRF_SKIPDEFAULT) && Count() > 0) {
    const int saved = c.SaveDC();
    c.IntersectClipRect(area.Left, area.Top, area.Right, area.Bottom);
    int first = 0, last = Count() - 1;
    switch (FViewStyle) {
      case TViewStyle::vsReport: {
        const int h = RowHeight();
        first = FScrollY / h;
        // One more row for a partly shown one at the bottom.
        last = std::min(last, first + area.Height() / h + 1);
        break;
      }
      case TViewStyle::vsList: {
        const int rows = RowsPerColumn();
        first = (FScrollX / FListColumnWidth) * rows;
        // Two more columns for partly shown ones; the icon views likewise add two cell rows.
        last = std::min(last, first + (area.Width() / FListColumnWidth + 2) * rows - 1);
        break;
      }
      default: {
        const TSize cell = FViewStyle == TViewStyle::vsIcon ? IconCell() : SmallIconCell();
        const int per = CellsPerRow();
        first = (FScrollY / cell.cy) * per;
        last = std::min(last, first + (area.Height() / cell.cy + 2) * per - 1);
        break;
      }
    }
    if (FOwnerData && first <= last) {
      // The program may fetch the rows about to be drawn in one go.
      NMLVCACHEHINT hint;
      hint.hdr.code = LVN_ODCACHEHINT;
      hint.iFrom = first;
      hint.iTo = std::min(last, Count() - 1);
      SendNotify(this, hint.hdr);
      if (!alive) return;
    }
    for (int i = first; i <= last && i < Count(); ++i) {
      const TRect b = ItemBounds(i);
      TRect r = b;
      if (FViewStyle == TViewStyle::vsReport) r.Right = std::max(r.Right, client.Right);
      if (r.Bottom <= clip.Top || r.Top >= clip.Bottom || r.Right <= clip.Left || r.Left >= clip.Right) continue;
      PaintItem(c, i, want);
      if (!alive) return;
    }
    if (FGridLines && FViewStyle == TViewStyle::vsReport && !FColumns.empty()) {
      c.Brush().SetColor(ColorToRGB(clBtnFace));
      const int h = RowHeight();
      // A one-pixel line at the right edge of each column, moving with the sideways scroll.
      for (int x = -FScrollX, k = 0; k < static_cast<int>(FColumns.size()); ++k) {
        x += FColumns[size_t(k)]->FWidth;
        c.FillRect({x - 1, area.Top, x, area.Bottom});
      }
      // A line at the bottom of each row; FScrollY is a whole number of rows in report view, so
      // with 17-pixel rows the first line lies 16 pixels below the area's top.
      for (int y = area.Top - FScrollY % h + h - 1; y < area.Bottom; y += h) c.FillRect({area.Left, y, area.Right, y + 1});
    }
    c.RestoreDC(saved);
  }
  if (want & CDRF_NOTIFYPOSTPAINT) CustomDraw(c, CDDS_POSTPAINT, -1, 0, client);
}

}  // namespace velvora::platform
