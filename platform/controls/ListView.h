#pragma once
// The native list view. Items (caption, sub-items with their images, image, check mark,
// selection and focus, a data pointer) and columns (caption, width, alignment, image) live in
// the control, not in its window, so they survive RecreateWnd; every change to them passes
// through the window procedure as an LVM_* message, where a skinned host can watch or filter
// it, and the list tells its parent with WM_NOTIFY (LVN_INSERTITEM, LVN_DELETEITEM,
// LVN_ITEMCHANGING which may refuse, LVN_ITEMCHANGED, LVN_BEGINLABELEDIT, LVN_ENDLABELEDIT,
// LVN_COLUMNCLICK, NM_CLICK, NM_DBLCLK, NM_CUSTOMDRAW). The notifications come back to the
// list as CN_NOTIFY, which raises the events (OnInsert, OnDeletion, OnChanging, OnChange,
// OnSelectItem, OnEditing, OnEdited, OnColumnClick, the custom-draw events).
// An item has one lParam (LVIF_PARAM, TListItem::Data): LVM_GETITEM answers it and every
// notification (NMLISTVIEW::lParam, NMCUSTOMDRAW::lItemlParam, the label-edit ones) carries
// it; the events find the TListItem by the notification's index. Changing only the lParam is
// told as well (LVN_ITEMCHANGING / LVN_ITEMCHANGED with LVIF_PARAM). Sub-items have a text
// and an image, no state (it reads 0) and no lParam (LVM_SETITEM with LVIF_PARAM fails).
// State images: with check boxes image 1 (unchecked) or 2 (checked); without, 0 unless given.
// LVM_INSERTITEM of a sub-item fails; selection and focus given with it are applied as
// changes of the new item (LVN_ITEMCHANGING / CHANGED) before LVN_INSERTITEM, a focused one
// taking the focus. Deleting the focused item unfocuses it before its LVN_DELETEITEM and then
// focuses the next one (the one before when it was the last). Destroying the list sends
// LVN_DELETEALLITEMS (and LVN_DELETEITEM each when answered 0), so programs free item data.
//
// Layouts (ViewStyle):
// - vsReport: one row per item, RowHeight high, below the column header (a THeaderControl
//   child of class "SysHeader32", placed by HDM_LAYOUT and SetWindowPos, so a handler of its
//   WM_WINDOWPOSCHANGING may change its place). Cells follow the columns; column 0 holds the
//   check box, the small image and the caption. The list scrolls vertically by rows (the
//   scroll position is the top index) and sideways by pixels; the header moves with it.
// - vsList: items run top to bottom in columns ListColumnWidth wide; the list scrolls
//   sideways by whole columns (WM_HSCROLL line steps are one column).
// - vsSmallIcon, vsIcon: items flow left to right in cells and wrap at the client's width;
//   the list scrolls vertically by pixels. Icon cells hold the large image above a caption
//   of up to two lines.
// The scroll state lives in the core's standard bars (SB_VERT / SB_HORZ) in 32-bit positions,
// also when a skinned host hides them (HideStandardScrollBars) and drives them itself.
//
// Selection: single, or with MultiSelect extended (Shift extends from the selection mark,
// Ctrl toggles or moves the focus alone). The mark (LVM_GETSELECTIONMARK / SETSELECTIONMARK)
// follows clicks and keys, and moves to an item the program focuses. LVM_SETITEMSTATE on
// all items (-1) asks every item with LVN_ITEMCHANGING, also one that has the state already;
// selecting all in single selection is refused (FALSE). A press selects where it hits the item's icon or label
// (anywhere on the row with RowSelect); with Checkboxes a press on the box or Space toggles the
// check. Typing selects the next item whose caption starts with the typed text (case-
// insensitive, restarting after a second without typing).
//
// Editing: F2, or a second press on the caption of the only selected item (after the double-
// click time), edits the caption in place unless ReadOnly; EditCaption does it from code.
// LVN_BEGINLABELEDIT may refuse; Enter or losing the focus accepts (LVN_ENDLABELEDIT with the
// text), Escape and CancelEdit drop it (LVN_ENDLABELEDIT without text); the caption takes the
// text (control characters dropped) after OnEdited had its say. The editor is a child control
// made once by CreateLabelEditor and kept hidden between edits; the list places, shows and
// focuses it and otherwise speaks to it only with WM_SETTEXT, WM_GETTEXT and EM_SETSEL,
// watching Enter, Escape and the focus loss with a subclass, so any single-line edit can take
// the part.
//
// Drawing: NM_CUSTOMDRAW goes out before the whole paint (CDDS_PREPAINT), then, when asked
// for (CDRF_NOTIFYITEMDRAW), before each item (CDDS_ITEMPREPAINT) and, in report view when
// asked for (CDRF_NOTIFYSUBITEMDRAW), before each cell (CDDS_ITEMPREPAINT | CDDS_SUBITEM);
// CDRF_SKIPDEFAULT leaves the item or cell to the handler, CDRF_NOTIFYPOSTPAINT asks for the
// post-paint stage. Painting happens only in WM_PAINT (into the canvas in WParam when there is
// one) and WM_ERASEBKGND.
//
// Hit tests: LVM_HITTEST answers the item and leaves iSubItem as it was; outside the client it
// reports LVHT_ABOVE / BELOW / TOLEFT / TORIGHT. LVM_SUBITEMHITTEST finds the cell of any column,
// RowSelect or not. A sub-item's icon rectangle starts at its column's left edge.
// LVM_GETNEXTITEM with LVNI_ABOVE / BELOW / TOLEFT / TORIGHT goes that way on the screen's
// layout (list and icon layouts stay within the column or the row). LVM_FINDITEM finds by
// lParam (LVFI_PARAM), or by caption (LVFI_STRING, exact without regard to case; LVFI_PARTIAL,
// a prefix), after the start item, round again with LVFI_WRAP.
//
// Strings travel as UTF-8 (invalid bytes become U+FFFD): LVITEM::pszText and LVCOLUMN::pszText
// are NUL-terminated `const char*` going in; LVM_GETITEMTEXT fills the std::string in
// LVITEM::pszTextOut. LVN_GETDISPINFO (owner data) hands the program an LVITEM whose
// pszTextOut it fills (or whose pszText it points at a text of its own) and whose iImage it
// sets.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/ControlUtils.h"
#include "platform/controls/Header.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/ImageList.h"

namespace velvora::platform {

// --- Messages
inline constexpr UINT LVM_FIRST = 0x1000;
inline constexpr UINT
  LVM_GETIMAGELIST = LVM_FIRST + 2, LVM_SETIMAGELIST = LVM_FIRST + 3,
  LVM_GETITEMCOUNT = LVM_FIRST + 4, LVM_GETITEM = LVM_FIRST + 5, LVM_SETITEM = LVM_FIRST + 6,
  LVM_INSERTITEM = LVM_FIRST + 7, LVM_DELETEITEM = LVM_FIRST + 8,
  LVM_DELETEALLITEMS = LVM_FIRST + 9, LVM_GETNEXTITEM = LVM_FIRST + 12,
  LVM_FINDITEM = LVM_FIRST + 13,
  LVM_GETITEMRECT = LVM_FIRST + 14, LVM_HITTEST = LVM_FIRST + 18,
  LVM_ENSUREVISIBLE = LVM_FIRST + 19, LVM_SCROLL = LVM_FIRST + 20, LVM_EDITLABEL = LVM_FIRST + 23,
  LVM_GETEDITCONTROL = LVM_FIRST + 24, LVM_GETCOLUMN = LVM_FIRST + 25,
  LVM_SETCOLUMN = LVM_FIRST + 26, LVM_INSERTCOLUMN = LVM_FIRST + 27,
  LVM_DELETECOLUMN = LVM_FIRST + 28, LVM_GETCOLUMNWIDTH = LVM_FIRST + 29,
  LVM_SETCOLUMNWIDTH = LVM_FIRST + 30, LVM_GETHEADER = LVM_FIRST + 31,
  LVM_GETVIEWRECT = LVM_FIRST + 34, LVM_GETTOPINDEX = LVM_FIRST + 39,
  LVM_GETCOUNTPERPAGE = LVM_FIRST + 40, LVM_GETORIGIN = LVM_FIRST + 41,
  LVM_SETITEMSTATE = LVM_FIRST + 43, LVM_GETITEMSTATE = LVM_FIRST + 44,
  LVM_GETITEMTEXT = LVM_FIRST + 45, LVM_SETITEMTEXT = LVM_FIRST + 46,
  LVM_SETITEMCOUNT = LVM_FIRST + 47, LVM_SORTITEMS = LVM_FIRST + 48,
  LVM_GETSELECTEDCOUNT = LVM_FIRST + 50, LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54,
  LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55, LVM_GETSUBITEMRECT = LVM_FIRST + 56,
  LVM_SUBITEMHITTEST = LVM_FIRST + 57, LVM_GETSELECTIONMARK = LVM_FIRST + 66,
  LVM_SETSELECTIONMARK = LVM_FIRST + 67, LVM_CANCELEDITLABEL = LVM_FIRST + 179;
// Styles (the view style is the low two bits) and extended styles.
inline constexpr DWORD
  LVS_ICON = 0x0, LVS_REPORT = 0x1, LVS_SMALLICON = 0x2, LVS_LIST = 0x3, LVS_TYPEMASK = 0x3,
  LVS_SINGLESEL = 0x4, LVS_SHOWSELALWAYS = 0x8, LVS_SORTASCENDING = 0x10,
  LVS_SORTDESCENDING = 0x20, LVS_EDITLABELS = 0x200, LVS_OWNERDATA = 0x1000,
  LVS_NOCOLUMNHEADER = 0x4000;
inline constexpr DWORD LVS_EX_GRIDLINES = 0x1, LVS_EX_CHECKBOXES = 0x4,
                       LVS_EX_FULLROWSELECT = 0x20;
inline constexpr UINT LVIF_TEXT = 0x1, LVIF_IMAGE = 0x2, LVIF_PARAM = 0x4, LVIF_STATE = 0x8;
inline constexpr UINT LVIS_FOCUSED = 0x1, LVIS_SELECTED = 0x2, LVIS_STATEIMAGEMASK = 0xF000;
inline constexpr UINT IndexToStateImageMask(int i) { return static_cast<UINT>(i) << 12; }
inline constexpr UINT LVNI_ALL = 0x0, LVNI_FOCUSED = 0x1, LVNI_SELECTED = 0x2,
                      LVNI_ABOVE = 0x100, LVNI_BELOW = 0x200, LVNI_TOLEFT = 0x400,
                      LVNI_TORIGHT = 0x800;
inline constexpr int LVIR_BOUNDS = 0, LVIR_ICON = 1, LVIR_LABEL = 2, LVIR_SELECTBOUNDS = 3;
inline constexpr int LVSIL_NORMAL = 0, LVSIL_SMALL = 1, LVSIL_STATE = 2;
inline constexpr UINT LVHT_NOWHERE = 0x1, LVHT_ONITEMICON = 0x2, LVHT_ONITEMLABEL = 0x4,
                      LVHT_ONITEMSTATEICON = 0x8,
                      LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON,
                      // Outside the client (LVHT_ABOVE shares its bit with the state icon).
                      LVHT_ABOVE = 0x8, LVHT_BELOW = 0x10, LVHT_TORIGHT = 0x20, LVHT_TOLEFT = 0x40;
inline constexpr UINT LVFI_PARAM = 0x1, LVFI_STRING = 0x2, LVFI_PARTIAL = 0x8, LVFI_WRAP = 0x20;
inline constexpr UINT LVCF_FMT = 0x1, LVCF_WIDTH = 0x2, LVCF_TEXT = 0x4, LVCF_IMAGE = 0x10;
inline constexpr int LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2;
// Notifications (WM_NOTIFY codes).
inline constexpr UINT NM_CLICK = static_cast<UINT>(-2), NM_DBLCLK = static_cast<UINT>(-3),
                      NM_CUSTOMDRAW = static_cast<UINT>(-12);
inline constexpr UINT LVN_FIRST = static_cast<UINT>(-100);
inline constexpr UINT
  LVN_ITEMCHANGING = LVN_FIRST - 0, LVN_ITEMCHANGED = LVN_FIRST - 1,
  LVN_INSERTITEM = LVN_FIRST - 2, LVN_DELETEITEM = LVN_FIRST - 3,
  LVN_DELETEALLITEMS = LVN_FIRST - 4, LVN_BEGINLABELEDIT = LVN_FIRST - 5,
  LVN_ENDLABELEDIT = LVN_FIRST - 6, LVN_COLUMNCLICK = LVN_FIRST - 8,
  LVN_ODCACHEHINT = LVN_FIRST - 13, LVN_GETDISPINFO = LVN_FIRST - 50;
// Custom draw.
inline constexpr DWORD CDDS_PREPAINT = 0x1, CDDS_POSTPAINT = 0x2, CDDS_PREERASE = 0x3,
                       CDDS_POSTERASE = 0x4, CDDS_ITEM = 0x10000, CDDS_SUBITEM = 0x20000,
                       CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT,
                       CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
inline constexpr LRESULT CDRF_DODEFAULT = 0x0, CDRF_SKIPDEFAULT = 0x4,
                         CDRF_NOTIFYPOSTPAINT = 0x10, CDRF_NOTIFYITEMDRAW = 0x20,
                         CDRF_NOTIFYSUBITEMDRAW = 0x20;
inline constexpr UINT CDIS_SELECTED = 0x1, CDIS_GRAYED = 0x2, CDIS_DISABLED = 0x4,
                      CDIS_CHECKED = 0x8, CDIS_FOCUS = 0x10, CDIS_DEFAULT = 0x20, CDIS_HOT = 0x40;

struct LVITEM {
  UINT mask = 0;
  int iItem = 0;
  int iSubItem = 0;  // 0 the caption, k the sub-item k - 1
  UINT state = 0, stateMask = 0;
  const char* pszText = nullptr;       // in
  std::string* pszTextOut = nullptr;   // out (LVM_GETITEM, LVM_GETITEMTEXT)
  int iImage = -1;
  LPARAM lParam = 0;
};
struct LVCOLUMN {
  UINT mask = 0;
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  const char* pszText = nullptr;
  std::string* pszTextOut = nullptr;
  int iImage = -1;
};
struct LVHITTESTINFO {
  TPoint pt;
  UINT flags = 0;
  int iItem = -1;
  int iSubItem = 0;
};
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0, uOldState = 0, uChanged = 0;
  TPoint ptAction;
  LPARAM lParam = 0;
};
struct NMLVDISPINFO {
  NMHDR hdr;
  LVITEM item;
};
struct NMLVCACHEHINT {
  NMHDR hdr;
  int iFrom = 0, iTo = 0;
};
struct LVFINDINFO {
  UINT flags = 0;
  const char* psz = nullptr;
  LPARAM lParam = 0;
};
// LVM_SORTITEMS: <0 when the first item's lParam goes before the second's.
using PFNLVCOMPARE = int (*)(LPARAM a, LPARAM b, LPARAM sortParam);
struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage = 0;
  HDC hdc = nullptr;
  TRect rc;
  DWORD_PTR dwItemSpec = 0;
  UINT uItemState = 0;
  LPARAM lItemlParam = 0;
};
struct NMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  TColor clrText = clNone, clrTextBk = clNone;
  int iSubItem = 0;
};

class TCustomListView;
class TListItems;
class TListItem;

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TDisplayCode { drBounds, drIcon, drLabel, drSelectBounds };
enum class TItemChange { ctText, ctImage, ctState };
enum TCustomDrawStage { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
using TCustomDrawState = uint32_t;
inline constexpr TCustomDrawState cdsSelected = 1, cdsGrayed = 2, cdsDisabled = 4,
                                  cdsChecked = 8, cdsFocused = 16, cdsDefault = 32, cdsHot = 64;

using TLVNotifyEvent = std::function<void(TObject* sender, TListItem* item)>;
using TLVChangeEvent = std::function<void(TObject* sender, TListItem* item, TItemChange change)>;
using TLVChangingEvent =
    std::function<void(TObject* sender, TListItem* item, TItemChange change, bool& allowChange)>;
using TLVSelectItemEvent = std::function<void(TObject* sender, TListItem* item, bool selected)>;
using TLVEditingEvent = std::function<void(TObject* sender, TListItem* item, bool& allowEdit)>;
using TLVEditedEvent = std::function<void(TObject* sender, TListItem* item, std::string& text)>;
using TLVColumnClickEvent = std::function<void(TObject* sender, int column)>;
using TLVAdvancedCustomDrawEvent = std::function<void(TCustomListView* sender, const TRect& rect,
                                                      TCustomDrawStage stage, bool& defaultDraw)>;
using TLVAdvancedCustomDrawItemEvent =
    std::function<void(TCustomListView* sender, TListItem* item, TCustomDrawState state,
                       TCustomDrawStage stage, bool& defaultDraw)>;
using TLVAdvancedCustomDrawSubItemEvent =
    std::function<void(TCustomListView* sender, TListItem* item, int subItem,
                       TCustomDrawState state, TCustomDrawStage stage, bool& defaultDraw)>;

// The sub-items of one item: texts with an image each. Changes go to the list as
// LVM_SETITEMTEXT / LVM_SETITEM.
class TListSubItems {
 public:
  int Count() const;
  const std::string& operator[](int index) const;  // throws on a bad index
  int Add(const std::string& text);
  void Set(int index, const std::string& text);
  void Delete(int index);
  void Clear();
  int Images(int index) const;  // -1 none
  void SetImages(int index, int image);

 private:
  friend class TListItem;
  explicit TListSubItems(TListItem& item) : FItem(item) {}
  TListItem& FItem;
};

// One item. The list owns it; the pointer stays valid until the item is deleted.
class TListItem {
 public:
  TCustomListView* ListView() const { return FOwner; }
  int Index() const { return FIndex; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& text);
  TListSubItems SubItems() { return TListSubItems(*this); }
  int SubItemCount() const { return FSub ? static_cast<int>(FSub->Texts.size()) : 0; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int image);
  bool Checked() const { return FChecked; }
  void SetChecked(bool value);
  bool Selected() const { return FSelected; }
  void SetSelected(bool value);
  bool Focused() const { return FFocused; }
  void SetFocused(bool value);
  // The item's lParam (LVM_GETITEM answers it, notifications carry it). Set here it is
  // stored without notifications; LVM_SETITEM with LVIF_PARAM tells the change.
  void* Data() const { return FData; }
  void SetData(void* data) { FData = data; }
  // Client rectangle of a part of the item (also when scrolled out of view), through
  // LVM_GETITEMRECT so a host may correct it.
  TRect DisplayRect(TDisplayCode code) const;
  void MakeVisible(bool partialOK);
  bool EditCaption();
  void CancelEdit();
  void Delete();

 private:
  friend class TCustomListView;
  friend class TListSubItems;
  struct TSubItems {
    std::vector<std::string> Texts;
    std::vector<int> Images;
  };
  TCustomListView* FOwner = nullptr;
  void* FData = nullptr;
  std::string FCaption;
  std::unique_ptr<TSubItems> FSub;
  int FIndex = 0;
  int FImageIndex = -1;
  bool FSelected = false;
  bool FFocused = false;
  bool FChecked = false;
};

class TListItems {
 public:
  int Count() const;
  TListItem* operator[](int index) const { return Item(index); }
  TListItem* Item(int index) const;  // throws on a bad index
  TListItem* Add();
  TListItem* Add(const std::string& caption);
  TListItem* Insert(int index, const std::string& caption = {});
  void Delete(int index);
  void Clear();
  // Between these the list neither repaints nor updates its scroll state.
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TCustomListView;
  explicit TListItems(TCustomListView& owner) : FOwner(owner) {}
  TCustomListView& FOwner;
};

class TListColumn {
 public:
  int Index() const { return FIndex; }
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& text);
  int Width() const;  // through LVM_GETCOLUMNWIDTH
  void SetWidth(int width);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int image);

 private:
  friend class TCustomListView;
  friend class TListColumns;
  TCustomListView* FOwner = nullptr;
  std::string FCaption;
  int FWidth = 50;
  TAlignment FAlignment = TAlignment::taLeftJustify;
  int FImageIndex = -1;
  int FIndex = 0;
};

class TListColumns {
 public:
  int Count() const;
  TListColumn* operator[](int index) const { return Item(index); }
  TListColumn* Item(int index) const;  // throws on a bad index
  TListColumn* Add();
  void Delete(int index);
  void Clear();

 private:
  friend class TCustomListView;
  explicit TListColumns(TCustomListView& owner) : FOwner(owner) {}
  TCustomListView& FOwner;
};

class TCustomListView : public TCustomControl {
 public:
  explicit TCustomListView(TComponent* owner);
  ~TCustomListView() override;

  TListItems& Items() { return FItemsView; }
  TListColumns& Columns() { return FColumnsView; }
  int Count() const { return static_cast<int>(FItems.size()); }

  TViewStyle ViewStyle() const { return FViewStyle; }
  void SetViewStyle(TViewStyle value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool value);
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  bool Checkboxes() const { return FCheckboxes; }
  void SetCheckboxes(bool value);
  bool GridLines() const { return FGridLines; }
  void SetGridLines(bool value);
  bool ShowColumnHeaders() const { return FShowColumnHeaders; }
  void SetShowColumnHeaders(bool value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool value);
  // The program keeps the items (LVS_OWNERDATA): LVM_SETITEMCOUNT says how many, texts and
  // images are asked for with LVN_GETDISPINFO, LVN_ODCACHEHINT tells the rows about to be
  // drawn. The list keeps only selection and focus (a small record per item, so the count is
  // bounded by memory, not by the 100 million LVM_SETITEMCOUNT accepts); inserting and
  // setting texts fail. Changing it empties the list.
  bool OwnerData() const { return FOwnerData; }
  void SetOwnerData(bool value);
  // Sorting: LVS_SORTASCENDING / LVS_SORTDESCENDING (window style) put inserted items in the
  // order of their captions (the user's collation, as sorted list boxes); LVM_SORTITEMS and
  // CustomSort order by a compare function of the items' lParams.
  bool CustomSort(PFNLVCOMPARE compare, LPARAM sortParam);
  // Divider drags resize the column live (the header's FullDrag).
  bool FullDrag() const { return FFullDrag; }
  void SetFullDrag(bool value);
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle value);
  TImageList* LargeImages() const { return FLargeImages.Get(); }
  void SetLargeImages(TImageList* images);
  TImageList* SmallImages() const { return FSmallImages.Get(); }
  void SetSmallImages(TImageList* images);
  TImageList* StateImages() const { return FStateImages.Get(); }
  void SetStateImages(TImageList* images);

  TListItem* Selected() const;  // the first selected item
  void SetSelected(TListItem* item);  // selects item alone (nullptr: none)
  TListItem* ItemFocused() const;
  void SetItemFocused(TListItem* item);
  int SelCount();
  void ClearSelection();
  void SelectAll();
  int TopIndex();  // the first visible row's item (report and list)
  TListItem* TopItem();
  TListItem* GetItemAt(int x, int y);
  TListItem* FindCaption(int startIndex, const std::string& text, bool partial, bool inclusive,
                         bool wrap) const;
  int VisibleRowCount();  // LVM_GETCOUNTPERPAGE
  // Rows are this high in report, list and small-icon layouts.
  int RowHeight() const;
  int ListColumnWidth() const { return FListColumnWidth; }
  void Scroll(int dx, int dy);  // LVM_SCROLL
  bool IsEditing() const;
  TWinControl* EditControl() const { return IsEditing() ? FEditor.Get() : nullptr; }
  HWND HeaderHandle() const;
  THeaderControl* Header() const { return FHeader.Get(); }
  // Between these the list neither repaints nor updates its scroll state.
  void BeginUpdate();
  void EndUpdate();
  // Bytes the item records take (texts' own heap blocks not counted), for measurements.
  size_t ItemStorageBytes() const;

  TLVNotifyEvent OnInsert, OnDeletion;
  TLVChangeEvent OnChange;
  TLVChangingEvent OnChanging;
  TLVSelectItemEvent OnSelectItem;
  TLVEditingEvent OnEditing;
  TLVEditedEvent OnEdited;
  TLVColumnClickEvent OnColumnClick;
  TLVAdvancedCustomDrawEvent OnAdvancedCustomDraw;
  TLVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;
  TLVAdvancedCustomDrawSubItemEvent OnAdvancedCustomDrawSubItem;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  std::string WindowClassName() const override { return "SysListView32"; }
  void WndProc(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;
  void EraseBackground(TCanvas& canvas) override;
  void Paint() override;
  void Resize() override;
  // The in-place editor: a child window that takes WM_SETTEXT, WM_GETTEXT and EM_SETSEL.
  // The default is a minimal single-line editor.
  virtual TWinControl* CreateLabelEditor();
  // Plain drawing of an item's parts (after NM_CUSTOMDRAW left them to the list).
  virtual void DrawItemDefault(TCanvas& canvas, int index);
  virtual void DrawSubItemDefault(TCanvas& canvas, int index, int column, const TRect& cell);

 private:
  friend class TListItem;
  friend class TListSubItems;
  friend class TListItems;
  friend class TListColumn;
  friend class TListColumns;

  LRESULT ListMessage(TMessage& m, bool& handled);
  void HandleNotify(TMessage& m);  // CN_NOTIFY
  bool HeaderNotify(const NMHDR* header, LRESULT& result);
  // Storage verbs, reached only from the messages.
  int InsertItem(const LVITEM& item);
  void DeleteItem(int index);
  void DeleteAll();
  bool NotifyDeleteAll();  // false when the list went meanwhile
  bool SetItemText(int index, int subItem, std::string text);
  // Changes state bits of one item with LVN_ITEMCHANGING / LVN_ITEMCHANGED; false when
  // refused or unchanged.
  // askUnchanged: an item that has the state already is asked all the same.
  bool ChangeState(int index, UINT state, UINT mask, bool askUnchanged = false);
  bool SetStateAll(UINT state, UINT mask);
  void ProgramFocused(int index, UINT state, UINT mask);  // moves the selection mark
  UINT StateOf(int index) const;
  // An item's text and image, asked of the program (LVN_GETDISPINFO) in an owner-data list.
  std::string ItemText(int index, int subItem);
  int ItemImage(int index, int subItem);
  void SetVirtualCount(int count);  // LVM_SETITEMCOUNT of an owner-data list
  int SortItems(PFNLVCOMPARE compare, LPARAM sortParam);
  // Asks an owner-data list's program for fields of an item (LVN_GETDISPINFO); false while
  // the list has no window to ask from.
  bool AskDispInfo(NMLVDISPINFO& info, int index, int subItem, UINT mask);
  bool NotifyItem(UINT code, int index, UINT newState = 0, UINT oldState = 0, UINT changed = 0,
                  LRESULT* result = nullptr);
  int InsertColumn(int index, const LVCOLUMN& column);
  void DeleteColumn(int index);
  void SyncHeaderColumn(int index, bool insert);

  // Layout.
  int FontHeight() const;
  TSize SmallImageSize() const;
  TSize LargeImageSize() const;
  int StateBoxWidth() const;
  int HeaderHeight() const;
  TRect ItemArea() const;  // the client below the header
  int TotalColumnWidth() const;
  int ColumnLeft(int column) const;  // content coordinates
  TSize IconCell() const;
  TSize SmallIconCell() const;
  int RowsPerColumn() const;  // list layout
  int CellsPerRow() const;    // icon layouts
  TRect ItemBounds(int index) const;  // client coordinates
  TRect ItemRect(int index, int code) const;
  TRect SubItemRect(int index, int column, int code) const;
  TRect StateBoxRect(int index) const;
  // cells: a point on a row beside the caption is on the item (LVM_SUBITEMHITTEST).
  LVHITTESTINFO HitTest(TPoint p, bool cells = false) const;
  int ContentHeight() const;  // icon layouts, pixels
  void Layout();  // scroll ranges, header place
  void UpdateScrollInfo();
  void PlaceHeader();
  void ClampScroll();
  void ScrollBy(int dx, int dy);  // pixels, already quantised
  void ScrollMessage(int bar, int code, WPARAM wParam);
  void EnsureVisible(int index, bool partialOK);
  void InvalidateItem(int index);
  int CountPerPage() const;

  // User actions.
  void ClickAt(TPoint p, TShiftState shift, bool doubleClick);
  void MoveFocus(int index, TShiftState shift);
  bool SelectOnly(int index);
  bool SelectRange(int from, int to, bool keepOthers);
  void KeyNavigate(uint16_t key, TShiftState shift);
  void TypeAhead(uint32_t ch);
  int NeighbourIndex(int from, uint16_t key) const;
  int StepIndex(int from, UINT direction) const;  // LVNI_ABOVE ...; -1 past the edge

  // Editing.
  bool BeginEdit(int index);
  void EndEdit(bool accept);
  LRESULT EditorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  // Painting.
  LRESULT CustomDraw(TCanvas& canvas, DWORD stage, int index, int subItem, const TRect& rect);
  void PaintItem(TCanvas& canvas, int index, LRESULT want);
  void DrawStateBox(TCanvas& canvas, const TRect& box, bool checked);
  TCustomDrawState DrawState(int index) const;

  TListItems FItemsView{*this};
  TListColumns FColumnsView{*this};
  struct TItemPool;
  std::unique_ptr<TItemPool> FPool;
  std::vector<TListItem*> FItems;
  std::vector<std::unique_ptr<TListColumn>> FColumns;
  TComponentRef<THeaderControl> FHeader;
  TComponentRef<TWinControl> FEditor;
  TComponentRef<TImageList> FLargeImages, FSmallImages, FStateImages;
  TViewStyle FViewStyle = TViewStyle::vsIcon;
  bool FMultiSelect = false;
  bool FRowSelect = false;
  bool FReadOnly = false;
  bool FCheckboxes = false;
  bool FGridLines = false;
  bool FShowColumnHeaders = true;
  bool FHideSelection = true;
  bool FFullDrag = true;
  bool FOwnerData = false;
  TFormBorderStyle FBorderStyle = bsSingle;
  int FSelCount = 0;
  int FFocusIndex = -1;
  int FAnchorIndex = -1;
  int FListColumnWidth = 120;
  // Scroll offsets in pixels of the content (report: rows times RowHeight vertically; list:
  // whole columns sideways).
  int FScrollX = 0, FScrollY = 0;
  int FUpdateCount = 0;
  mutable int FFontHeight = 0;
  int FEditIndex = -1;
  HWND FEditHandle = nullptr;  // the editor's window while editing
  bool FEnding = false;
  bool FEditArmed = false;     // a second press on the caption may start editing
  int FEditArmIndex = -1;
  std::string FSearch;
  DWORD FSearchTime = 0;
};

class TListView : public TCustomListView {
 public:
  explicit TListView(TComponent* owner) : TCustomListView(owner) {}
};

}  // namespace velvora::platform
