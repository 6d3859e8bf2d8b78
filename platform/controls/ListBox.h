#pragma once
// The native list box. Items (UTF-8 text plus an object pointer each) live in the control, not
// in its window, so they survive RecreateWnd; every change to them passes through the window
// procedure as LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT (and
// LB_SETITEMDATA for objects), where a skinned host can watch or filter it.
//
// Selection: single (ItemIndex), multiple (a click or Space toggles) or, with ExtendedSelect,
// extended (Shift extends from the anchor, Ctrl toggles). User changes notify the parent with
// LBN_SELCHANGE (coming back as CN_COMMAND, which raises OnClick): from the keyboard at once,
// from the pointer when the button comes up (or the press ends otherwise: the list losing the
// focus lets the pointer go); double clicks LBN_DBLCLK (OnDblClick). Typing searches the
// items by the typed prefix (case-insensitive; the prefix restarts after a second without
// typing).
// The caret (the focused item) is 0 in a new or emptied list, and a multiple-selection list
// answers it to LB_GETCURSEL. LB_SETSEL, clicks and arrow keys move anchor and caret;
// LB_SETCURSEL moves the caret and leaves the anchor. LB_SELITEMRANGE takes its two ends
// either way round (LB_SELITEMRANGEEX reversed deselects).
// A sorted list orders its items by the user's collation (TTextCollator).
// Window styles a program may set: LBS_NOSEL (items show, nothing selects them: the selecting
// messages answer LB_ERR, clicks and keys move the caret only) and LBS_NODATA with owner
// drawing (LB_SETCOUNT gives the number of items, which have no text and no data; the text
// messages answer LB_ERR).
//
// Rows are ItemHeight high: owner-drawn rows as set, standard rows one line of the font unless
// a program sent LB_SETITEMHEIGHT (a new font measures them again). With Columns > 0 the items flow top to bottom in columns of width
// ClientWidth / Columns and the list scrolls sideways (WM_HSCROLL, whole columns), otherwise
// it scrolls vertically (WM_VSCROLL, whole rows). The scroll state (SB_VERT, or SB_HORZ with
// columns) is kept for outside scroll bars in 32-bit positions: range 0 .. rows (or columns)
// - 1, page = what fits, position = first visible row (or column).
//
// lbOwnerDrawFixed hands every visible item to CN_DRAWITEM (DRAWITEMSTRUCT with the item's
// ODS_SELECTED / ODS_FOCUS / ODS_DISABLED state and the canvas); the default handler calls
// DrawItem, which raises OnDrawItem or draws the plain item. Painting happens only in
// WM_PAINT (into the canvas in WParam when there is one) and WM_ERASEBKGND.

#include <functional>
#include <string>
#include <vector>

#include "platform/controls/ControlMessages.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicControl.h"

namespace velvora::platform {

class TCustomListBox;

enum class TListBoxStyle { lbStandard, lbOwnerDrawFixed };

using TOwnerDrawState = uint32_t;
inline constexpr TOwnerDrawState odSelected = 1, odGrayed = 2, odDisabled = 4, odChecked = 8,
                                 odFocused = 16;
using TDrawItemEvent = std::function<void(TObject* sender, int index, const TRect& rect,
                                          TOwnerDrawState state)>;

// The items of a list box, as strings with objects. Every change is a message to the list.
class TListBoxStrings : public TObject {
 public:
  explicit TListBoxStrings(TCustomListBox& owner) : FOwner(owner) {}
  int Count() const;
  const std::string& operator[](int index) const { return Strings(index); }
  const std::string& Strings(int index) const;  // throws on a bad index
  void Put(int index, const std::string& text);  // delete and insert, keeping the object
  TObject* Objects(int index) const;
  void SetObjects(int index, TObject* object);
  int Add(const std::string& text) { return AddObject(text, nullptr); }
  int AddObject(const std::string& text, TObject* object);
  void Insert(int index, const std::string& text) { InsertObject(index, text, nullptr); }
  // Not allowed on a sorted list (throws).
  void InsertObject(int index, const std::string& text, TObject* object);
  void Delete(int index);
  void Clear();
  int IndexOf(const std::string& text) const;  // exact, case-insensitive
  // Between these, the list neither repaints nor updates its scroll state.
  void BeginUpdate();
  void EndUpdate();
  void Assign(const std::vector<std::string>& lines);

 private:
  TCustomListBox& FOwner;
};

class TCustomListBox : public TCustomControl {
 public:
  explicit TCustomListBox(TComponent* owner);
  ~TCustomListBox() override;

  TListBoxStrings& Items() { return FStrings; }
  const TListBoxStrings& Items() const { return FStrings; }
  int Count() const { return static_cast<int>(FItems.size()); }

  // Single selection: the selected item (-1: none). Multiple: the focused item (the caret);
  // setting it selects that item alone. -1 in an empty list, where LB_GETCURSEL of a
  // multiple-selection list answers the caret 0.
  int ItemIndex() const;
  void SetItemIndex(int index);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool value);
  bool ExtendedSelect() const { return FExtendedSelect; }
  void SetExtendedSelect(bool value);
  bool Selected(int index) const;
  void SetSelected(int index, bool value);
  int SelCount() const;  // -1 without MultiSelect, as the list answers
  void ClearSelection();
  void SelectAll();
  bool Sorted() const { return FSorted; }
  void SetSorted(bool value);

  int TopIndex() const { return FTopIndex; }
  void SetTopIndex(int index);
  int ItemHeight() const;
  void SetItemHeight(int value);
  int Columns() const { return FColumns; }
  void SetColumns(int value);
  TListBoxStyle Style() const { return FStyle; }
  void SetStyle(TListBoxStyle value);
  // bsSingle (the default): a sunken client edge; bsNone: none (as skinned hosts want).
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle value);

  // The item at a client point; -1 where there is none when existing, else Count below the
  // last item.
  int ItemAtPos(TPoint pos, bool existing) const;
  // Client rectangle of an item (also when it is scrolled out of view).
  TRect ItemRect(int index) const;
  // Rows that fit (at least 1) and, with columns, the width of one.
  int RowsPerPage() const;
  int ColumnWidth() const;

  // Bytes the item records take (texts' own heap blocks not counted), for measurements.
  size_t ItemStorageBytes() const;

  TDrawItemEvent OnDrawItem;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  std::string WindowClassName() const override { return "ListBox"; }
  void WndProc(TMessage& message) override;
  void DefaultHandler(TMessage& message) override;
  void EraseBackground(TCanvas& canvas) override;
  void Paint() override;
  void Resize() override;
  // Draws one item: OnDrawItem when assigned, else the text on the (already filled) row.
  virtual void DrawItem(int index, const TRect& rect, TOwnerDrawState state);

 private:
  friend class TListBoxStrings;
  struct TItem {
    std::string Text;
    uintptr_t Data = 0;
    bool Selected = false;
  };

  LRESULT ListMessage(TMessage& m, bool& handled);
  int InsertItem(int index, std::string text);  // index -1: at the end or sorted place
  void DeleteItem(int index);
  void ResetContent();
  int FindString(std::string_view prefix, int start, bool exact) const;
  void PaintItem(TCanvas& canvas, int index);
  void ItemsChanged();
  void UpdateScrollInfo();
  void ScrollMessage(int code, WPARAM wParam);
  void MakeVisible(int index);
  int MaxTopIndex() const;
  bool IsMulti() const { return FMultiSelect; }
  bool IsExtended() const { return FMultiSelect && FExtendedSelect; }
  // User selection verbs; true when the selection changed.
  bool SelectOnly(int index);
  bool SelectRange(int from, int to, bool keepOthers);
  void MoveCaret(int index, TShiftState shift);
  void ClickAt(TPoint p, TShiftState shift, bool dragging);
  void SelectByPointer(int index, TShiftState shift, bool dragging);
  void StopDragScroll();
  void EndTracking();  // the press is over: LBN_SELCHANGE for what it selected
  void KeyNavigate(uint16_t key, TShiftState shift);
  void TypeAhead(uint32_t ch);
  bool NotifyParent(int code);  // false when the list was destroyed meanwhile
  void InvalidateItem(int index);
  int NearestShownItem(TPoint p) const;  // -1 in an empty list
  bool HasStyle(DWORD style) const;  // of the window's style bits (LBS_NOSEL, LBS_NODATA)

  TListBoxStrings FStrings{*this};
  std::vector<TItem> FItems;
  int FSelIndex = -1;    // single selection
  int FCaretIndex = 0;   // focused item (0 in a new or emptied list)
  int FAnchorIndex = -1;
  int FTopIndex = 0;
  int FItemHeight = 16;  // owner-draw row height; standard rows follow the font unless set
  bool FItemHeightSet = false;  // LB_SETITEMHEIGHT gave a standard list its row height
  mutable int FFontItemHeight = 0;  // 0: to be measured
  int FColumns = 0;
  bool FMultiSelect = false;
  bool FExtendedSelect = true;
  bool FSorted = false;
  TListBoxStyle FStyle = TListBoxStyle::lbStandard;
  TFormBorderStyle FBorderStyle = bsSingle;
  int FUpdateCount = 0;
  bool FTracking = false;  // a left press is selecting
  bool FSelChangePending = false;  // it changed the selection: told on the release
  bool FDragScrolling = false;  // the pointer is held above or below the rows
  TPoint FDragPoint;
  TShiftState FDragShift = 0;
  std::string FSearch;
  DWORD FSearchTime = 0;
};

class TListBox : public TCustomListBox {
 public:
  explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};

// Case-insensitive comparison of UTF-8 texts (simple case folding of Latin, Greek and
// Cyrillic letters), for matching (LB_FINDSTRINGEXACT, type-ahead): <0, 0, >0.
int CompareTextFolded(std::string_view a, std::string_view b);
// Whether text starts with prefix, without regard to case as above.
bool StartsWithFolded(std::string_view text, std::string_view prefix);
// The text with the case folding above (NULs dropped).
std::string FoldText(std::string_view text);

// The order of sorted lists: the user's collation (LC_ALL, LC_COLLATE, LANG), so accented
// letters sit where the user's language puts them ("í" beside "i"), without regard to case;
// texts the collation finds equal go by their folded code points. Take one per operation.
class TTextCollator {
 public:
  TTextCollator();
  int operator()(std::string_view a, std::string_view b) const;  // <0, 0, >0
  // Of texts already folded (FoldText), for sorting many.
  int Compare(const std::string& foldedA, const std::string& foldedB) const;

 private:
  void* FLocale;  // locale_t
};

}  // namespace velvora::platform
