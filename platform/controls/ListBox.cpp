/*
 * Holds the list box's text matching and item store. Fold, CompareFolded and FoldText compare text
 * case-insensitively by code point, while TTextCollator orders folded keys with the user's
 * collation locale. TListBoxStrings reaches its owner mostly through LB_* messages. TCustomListBox
 * keeps FItems together with the indexes FSelIndex, FCaretIndex, FAnchorIndex and FTopIndex, and
 * ListMessage serves every LB_* message from them. WndProc feeds mouse, key and timer input into
 * the selection verbs (MoveCaret, SelectByPointer), which tell the parent of changes as WM_COMMAND
 * LBN_SELCHANGE. FUpdateCount defers ItemsChanged until the last EndUpdate.
 */
#include "platform/controls/ListBox.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <locale.h>

#include "platform/base/Exception.h"
#include "platform/base/SysColors.h"
#include "platform/base/TextCodec.h"
#include "platform/controls/ControlUtils.h"
#include "platform/win/WinApi.h"

namespace velvora::platform {

namespace {

// TypeAhead starts a new search when more than this many milliseconds pass between characters.
constexpr DWORD kTypeAheadMs = 1000;
// Timer id of the drag scroll; ClickAt starts it with period kDragScrollMs, and each WM_TIMER with
// this id selects one more row.
constexpr UINT_PTR kDragScrollTimer = 1;
constexpr UINT kDragScrollMs = 60;  // typing pause after which the search prefix restarts

// Maps capitals to small letters for ASCII, Latin-1 (except 0xD7), Latin Extended-A, Greek (except
// 0x3A2) and Cyrillic. In 0x100 to 0x17F, even code points gain 1, except from 0x138 to 0x148
// where odd ones do. Examples: 0x100 becomes 0x101, 0x139 becomes 0x13A, 0x401 becomes 0x451.
uint32_t Fold(uint32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;               // Latin-1
  if (c >= 0x100 && c <= 0x17F && !(c >= 0x138 && c <= 0x148 ? c % 2 == 0 : c % 2)) return c + 1;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;              // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 32;                            // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// Compares the folded code points of a and b; with prefixOnly, a running out first counts as
// equal when it is the prefix.
int CompareFolded(std::string_view a, std::string_view b, bool prefixOnly) {
  // Two ASCII bytes compare directly; otherwise both sides are decoded, each DecodeUtf8 advancing
  // its own index. Examples: "Apple" against the prefix "ap" gives 0; "ab" against "abc" gives -1.
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const unsigned char ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
    uint32_t x, y;
    if (ca < 0x80 && cb < 0x80) {
      x = Fold(ca), y = Fold(cb);
      ++i, ++j;
    } else {
      x = Fold(DecodeUtf8(a, i));
      y = Fold(DecodeUtf8(b, j));
    }
    if (x != y) return x < y ? -1 : 1;
  }
  if (prefixOnly) return j == b.size() ? 0 : -1;  // b is the prefix
  if (i == a.size()) return j == b.size() ? 0 : -1;
  return 1;
}

}  // namespace

// Case-insensitive three-way comparison by folded code point, with no locale.
int CompareTextFolded(std::string_view a, std::string_view b) { return CompareFolded(a, b, false); }

namespace {

// The user's LC_COLLATE locale (LC_ALL, LC_COLLATE, LANG as the C library reads them, from
// LOCPATH when set), loaded again only when those variables change. Window thread only.
locale_t UserCollation() {
  static std::string key;
  static locale_t loc = static_cast<locale_t>(0);
  static bool loaded = false;
  std::string now;
  // Each variable's value, or nothing, is followed by a newline, so a change to any one of them
  // changes the key and reloads the locale.
  for (const char* name : {"LOCPATH", "LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(name);
    now += value ? value : "";
    now += '\n';
  }
  if (!loaded || now != key) {
    if (loc != static_cast<locale_t>(0)) freelocale(loc);
    // The empty name takes the locale from the environment; if that fails, "C" is tried, and if
    // both fail loc stays 0 and callers fall back to strcmp.
    loc = newlocale(LC_COLLATE_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) loc = newlocale(LC_COLLATE_MASK, "C", static_cast<locale_t>(0));
    key = std::move(now);
    loaded = true;
  }
  return loc;
}

}  // namespace

std::string FoldText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += static_cast<char>(Fold(c));
      ++i;
    } else {
      const uint32_t cp = Fold(DecodeUtf8(text, i));
      // A decoded 0 is not appended.
      if (cp != 0) AppendUtf8(out, cp);
    }
  }
  // A NUL inside would end the text for the C library's collation.
  out.erase(std::remove(out.begin(), out.end(), '\0'), out.end());
  return out;
}

// The locale is fixed when the collator is made.
TTextCollator::TTextCollator() : FLocale(UserCollation()) {}

// Arguments must already be folded. The locale decides first; when it calls two keys equal, a byte
// comparison breaks the tie, so only identical keys compare as 0, which keeps sorting
// deterministic.
int TTextCollator::Compare(const std::string& foldedA, const std::string& foldedB) const {
  const int r = FLocale != static_cast<locale_t>(0) ? strcoll_l(foldedA.c_str(), foldedB.c_str(), static_cast<locale_t>(FLocale))
                                                   : std::strcmp(foldedA.c_str(), foldedB.c_str());
  if (r != 0) return r < 0 ? -1 : 1;
  const int bytes = foldedA.compare(foldedB);  // equal to the locale: the code points decide
  return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

// Folds both texts on every call, so comparing many pairs repeats the folding.
int TTextCollator::operator()(std::string_view a, std::string_view b) const { return Compare(FoldText(a), FoldText(b)); }
bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  return CompareFolded(text, prefix, true) == 0;
}

// --- Items

int TListBoxStrings::Count() const { return FOwner.Count(); }

// Reads the item store directly and throws on a bad index, while the other accessors go through
// messages.
const std::string& TListBoxStrings::Strings(int index) const {
  if (index < 0 || index >= Count())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return FOwner.FItems[static_cast<size_t>(index)].Text;
}

// LB_GETITEMDATA answers LB_ERR for an invalid index, which becomes an exception here.
TObject* TListBoxStrings::Objects(int index) const {
  const LRESULT data = FOwner.Perform(LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  if (data == LB_ERR) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return reinterpret_cast<TObject*>(data);
}

void TListBoxStrings::SetObjects(int index, TObject* object) {
  if (FOwner.Perform(LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(object)) == LB_ERR)
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

// LB_ADDSTRING puts the item at its sorted place in a sorted list; the object is attached only
// when it is not null.
int TListBoxStrings::AddObject(const std::string& text, TObject* object) {
  const auto index = static_cast<int>(FOwner.Perform(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
  if (index >= 0 && object) SetObjects(index, object);
  return index;
}

// Index Count() appends; a sorted list refuses positional inserts outright.
void TListBoxStrings::InsertObject(int index, const std::string& text, TObject* object) {
  if (FOwner.Sorted()) throw Exception("Operation not allowed on sorted list");
  if (index < 0 || index > Count())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  const auto at = static_cast<int>(
      FOwner.Perform(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str())));
  if (at >= 0 && object) SetObjects(at, object);
}

// Replacing text deletes the item and inserts the new one at the same index, or at its sorted
// place in a sorted list. The object, selected state and single-select item index are carried
// over, inside an update so ItemsChanged runs once.
void TListBoxStrings::Put(int index, const std::string& text) {
  TObject* object = Objects(index);
  const bool selected = FOwner.Selected(index);
  const int itemIndex = FOwner.ItemIndex();
  BeginUpdate();
  Delete(index);
  int at = index;
  if (FOwner.Sorted())
    at = AddObject(text, object);
  else
    InsertObject(index, text, object);
  if (selected) FOwner.SetSelected(at, true);
  if (itemIndex == index && !FOwner.MultiSelect()) FOwner.SetItemIndex(at);
  EndUpdate();
}

void TListBoxStrings::Delete(int index) {
  if (FOwner.Perform(LB_DELETESTRING, static_cast<WPARAM>(index), 0) == LB_ERR)
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

void TListBoxStrings::Clear() { FOwner.Perform(LB_RESETCONTENT, 0, 0); }

int TListBoxStrings::IndexOf(const std::string& text) const {
  return static_cast<int>(FOwner.Perform(LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(text.c_str())));
}

// Updates nest: each BeginUpdate needs an EndUpdate, and ItemsChanged runs only when the count
// returns to zero.
void TListBoxStrings::BeginUpdate() { ++FOwner.FUpdateCount; }

void TListBoxStrings::EndUpdate() {
  // An extra EndUpdate is ignored instead of making the count negative.
  if (FOwner.FUpdateCount == 0) return;
  if (--FOwner.FUpdateCount == 0) FOwner.ItemsChanged();
}

void TListBoxStrings::Assign(const std::vector<std::string>& lines) {
  BeginUpdate();
  Clear();
  // Storage is reserved after Clear, because LB_RESETCONTENT releases the old storage.
  FOwner.FItems.reserve(lines.size());
  for (const std::string& line : lines) Add(line);
  EndUpdate();
}

// --- The list box

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomControl(owner) {
  // Defaults are 121 by 97 on the window colour, with a tab stop.
  FWidth = 121;
  FHeight = 97;
  FColor = clWindow;
  FTabStop = true;
  FControlStyle = csCaptureMouse | csDoubleClicks | csOpaque;
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::CreateParams(TCreateParams& p) {
  TCustomControl::CreateParams(p);
  // Sorted, MultiSelect, ExtendedSelect, Columns, Style and BorderStyle feed these bits, which is
  // why their setters recreate the window.
  p.Style |= WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT;
  if (FSorted) p.Style |= LBS_SORT;
  if (FMultiSelect) p.Style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (FColumns > 0) p.Style |= LBS_MULTICOLUMN | WS_HSCROLL;
  if (FStyle == TListBoxStyle::lbOwnerDrawFixed) p.Style |= LBS_OWNERDRAWFIXED;
  if (FBorderStyle != bsNone) p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::SetBorderStyle(TFormBorderStyle value) {
  // Any border style other than bsNone becomes bsSingle.
  value = value == bsNone ? bsNone : bsSingle;
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  RecreateWnd();
  ItemsChanged();
}

void TCustomListBox::CreateWnd() {
  TCustomControl::CreateWnd();
  // Scroll ranges need a window, so they are set once it exists.
  UpdateScrollInfo();
}


// Counts reserved capacity, not just the items in use.
size_t TCustomListBox::ItemStorageBytes() const { return FItems.capacity() * sizeof(TItem); }

int TCustomListBox::ItemIndex() const {
  // After LB_RESETCONTENT FCaretIndex is 0, so an empty multi-select list would otherwise answer
  // 0.
  if (Count() == 0) return -1;  // no item to index, whatever the caret of an empty list says
  return static_cast<int>(const_cast<TCustomListBox*>(this)->Perform(LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(int index) {
  // Any index outside the items becomes -1, which clears.
  if (index < -1 || index >= Count()) index = -1;
  if (!IsMulti()) {
    Perform(LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    return;
  }
  // A multi-select list clears every selection, selects the one item, and moves the caret and
  // anchor to it.
  Perform(LB_SETSEL, FALSE, -1);
  if (index >= 0) Perform(LB_SETSEL, TRUE, index);
  Perform(LB_SETCARETINDEX, static_cast<WPARAM>(index), 0);
  FAnchorIndex = index;
}

void TCustomListBox::SetMultiSelect(bool value) {
  if (value == FMultiSelect) return;
  // The current item is read under the old mode and made current again under the new one after the
  // selection is cleared.
  const int keep = ItemIndex();
  FMultiSelect = value;
  for (TItem& item : FItems) item.Selected = false;
  FSelIndex = -1;
  if (keep >= 0) SetItemIndex(keep);
  RecreateWnd();
  Invalidate();
}

void TCustomListBox::SetExtendedSelect(bool value) {
  if (value == FExtendedSelect) return;
  FExtendedSelect = value;
  RecreateWnd();
}

bool TCustomListBox::Selected(int index) const {
  // LB_GETSEL answers LB_ERR (-1) for an invalid index, which reads as not selected.
  return const_cast<TCustomListBox*>(this)->Perform(LB_GETSEL, static_cast<WPARAM>(index), 0) > 0;
}

void TCustomListBox::SetSelected(int index, bool value) {
  if (IsMulti()) {
    Perform(LB_SETSEL, value, index);
  } else if (value) {
    SetItemIndex(index);
  } else if (ItemIndex() == index) {
    SetItemIndex(-1);
  }
}

int TCustomListBox::SelCount() const {
  // A single-select list answers LB_ERR (-1) here.
  return static_cast<int>(const_cast<TCustomListBox*>(this)->Perform(LB_GETSELCOUNT, 0, 0));
}

void TCustomListBox::ClearSelection() {
  if (IsMulti())
    Perform(LB_SETSEL, FALSE, -1);
  else
    SetItemIndex(-1);
}

void TCustomListBox::SelectAll() {
  // A single-select list has nothing to select all of.
  if (IsMulti()) Perform(LB_SETSEL, TRUE, -1);
}

void TCustomListBox::SetSorted(bool value) {
  if (value == FSorted) return;
  FSorted = value;
  if (value) {
    // Keep the selected item selected and the focused one focused across the sort.
    std::vector<size_t> order(FItems.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const TTextCollator collate;
    std::vector<std::string> keys(FItems.size());
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = FoldText(FItems[i].Text);
    // Keys are folded once up front; a stable sort keeps items with identical keys in their old
    // order. Turning Sorted off leaves the order as it is.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return collate.Compare(keys[a], keys[b]) < 0; });
    std::vector<TItem> sorted;
    sorted.reserve(FItems.size());
    int sel = -1, caretAt = -1, anchor = -1;
    for (size_t k = 0; k < order.size(); ++k) {
      // Each remembered index is mapped from the item's old position to its new one.
      if (static_cast<int>(order[k]) == FSelIndex) sel = static_cast<int>(k);
      if (static_cast<int>(order[k]) == FCaretIndex) caretAt = static_cast<int>(k);
      if (static_cast<int>(order[k]) == FAnchorIndex) anchor = static_cast<int>(k);
      sorted.push_back(std::move(FItems[order[k]]));
    }
    FItems = std::move(sorted);
    FSelIndex = sel;
    FCaretIndex = caretAt;
    FAnchorIndex = anchor;
  }
  RecreateWnd();
  Invalidate();
}

int TCustomListBox::ItemHeight() const {
  // An owner-drawn list, or a standard list given LB_SETITEMHEIGHT, uses FItemHeight; otherwise
  // rows are one line of the font.
  if (FStyle == TListBoxStyle::lbOwnerDrawFixed || FItemHeightSet) return FItemHeight;
  // Standard rows are one line of the font high (measured once per font).
  if (FFontItemHeight == 0) {
    FFontItemHeight =
        std::max(1, MeasureCanvas(const_cast<TCustomListBox*>(this)->Font()).TextHeight("Wg"));
  }
  return FFontItemHeight;
}

void TCustomListBox::SetItemHeight(int value) {
  // Values of 0 or less are ignored.
  if (value <= 0 || value == FItemHeight) return;
  // The property is the owner-drawn row height; a standard list keeps rows of its font
  // (LB_SETITEMHEIGHT sent by a program changes them).
  if (FStyle == TListBoxStyle::lbStandard) {
    FItemHeight = value;
    return;
  }
  // LB_SETITEMHEIGHT accepts only 1 through 255.
  Perform(LB_SETITEMHEIGHT, 0, value);
}

void TCustomListBox::SetColumns(int value) {
  // Negative counts mean a single column.
  value = std::max(0, value);
  if (value == FColumns) return;
  // Only a switch between single and multi-column changes the window style; SetTopIndex then
  // realigns the top to a column start.
  const bool modeChange = (value > 0) != (FColumns > 0);
  FColumns = value;
  if (modeChange) RecreateWnd();
  SetTopIndex(FTopIndex);
  UpdateScrollInfo();
  Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  // A height set by LB_SETITEMHEIGHT for the old style no longer counts.
  FItemHeightSet = false;  // standard rows follow the font again
  RecreateWnd();
  ItemsChanged();
}

// At least 1. Example: client height 93 with 16 pixel rows gives 5.
int TCustomListBox::RowsPerPage() const { return std::max(1, ClientHeight() / ItemHeight()); }

int TCustomListBox::ColumnWidth() const {
  // Each of the Columns columns gets an equal share of the client width, at least 1 pixel.
  return FColumns > 0 ? std::max(1, ClientWidth() / FColumns) : ClientWidth();
}

int TCustomListBox::MaxTopIndex() const {
  const int rows = RowsPerPage();
  if (FColumns > 0) {
    // Example: 23 items in 5 rows fill 5 columns; with 2 columns shown the top can go to (5 - 2) *
    // 5 = 15. One column of 5 rows gives 23 - 5 = 18.
    const int columns = (Count() + rows - 1) / rows;
    return std::max(0, columns - FColumns) * rows;
  }
  return std::max(0, Count() - rows);
}

// Negative tops become 0; LB_SETTOPINDEX does the rest of the range checking.
void TCustomListBox::SetTopIndex(int index) { Perform(LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, index)), 0); }

TRect TCustomListBox::ItemRect(int index) const {
  const int h = ItemHeight();
  if (FColumns > 0) {
    const int rows = RowsPerPage();
    const int w = ColumnWidth();
    const int rel = index - FTopIndex;
    // Rounds toward minus infinity so items before the top land in negative columns. Example: rows
    // 5, top 10, index 7 gives rel -3, column -1, row 2; index 23 gives column 2, row 3.
    const int col = rel >= 0 ? rel / rows : -((-rel + rows - 1) / rows);
    const int row = rel - col * rows;
    return {col * w, row * h, (col + 1) * w, (row + 1) * h};
  }
  const int y = (index - FTopIndex) * h;
  return {0, y, ClientWidth(), y + h};
}

int TCustomListBox::ItemAtPos(TPoint p, bool existing) const {
  const TRect client = ClientRect();
  const int h = ItemHeight();
  int index;
  // With existing false, any point not on an item answers Count(), the place just past the last
  // item.
  if (!client.Contains(p)) return existing ? -1 : Count();
  if (FColumns > 0) {
    const int rows = RowsPerPage();
    const int row = p.Y / h;
    // In columns, a partly shown row below the last full row holds no item; a single column does
    // count its partly shown last row.
    if (row >= rows) return existing ? -1 : Count();
    index = FTopIndex + (p.X / ColumnWidth()) * rows + row;
  } else {
    index = FTopIndex + p.Y / h;
  }
  if (index < Count()) return index;
  return existing ? -1 : Count();
}

int TCustomListBox::NearestShownItem(TPoint p) const {
  const int n = Count();
  if (n == 0) return -1;
  const int h = ItemHeight(), rows = RowsPerPage();
  // lastShown is the last item the visible page holds, clipped to the list. Points outside the
  // page are clamped into it, so a point below a single column of 5 rows with top 10 gives item
  // 14, or the last item if that comes first.
  const int lastShown = std::min(n - 1, FTopIndex + (FColumns > 0 ? FColumns * rows : rows) - 1);
  int row = std::clamp(p.Y < 0 ? 0 : p.Y / h, 0, rows - 1);
  int index = FTopIndex + row;
  if (FColumns > 0) {
    const int col = std::clamp(p.X < 0 ? 0 : p.X / ColumnWidth(), 0, FColumns - 1);
    index = FTopIndex + col * rows + row;
  }
  return std::clamp(index, std::min(FTopIndex, n - 1), lastShown);
}

void TCustomListBox::InvalidateItem(int index) {
  // Nothing is repainted during an update or without a window; ItemsChanged repaints everything
  // later.
  if (FUpdateCount > 0 || !HandleAllocated() || index < 0 || index >= Count()) return;
  const TRect r = ItemRect(index);
  InvalidateRect(FHandle, &r, false);
}

void TCustomListBox::ItemsChanged() {
  if (FUpdateCount > 0) return;
  // The top is pulled back when items or size shrink, and in columns it is aligned down to a
  // column start. Example: top 12 with 5 rows becomes 10.
  const int top = std::min(FTopIndex, MaxTopIndex());
  FTopIndex = FColumns > 0 ? top - top % RowsPerPage() : top;
  UpdateScrollInfo();
  Invalidate();
}

void TCustomListBox::UpdateScrollInfo() {
  if (!HandleAllocated() || FUpdateCount > 0) return;
  // Showing or hiding a standard bar changes the client area and with it the rows of a page
  // (a multi-column list loses a row to its horizontal bar): a second pass settles the range.
  for (int pass = 0; pass < 2; ++pass) {
    const int rows = RowsPerPage();
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The bar of the other direction has nothing to scroll.
    SCROLLINFO none;
    none.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    SetScrollInfo(FHandle, FColumns > 0 ? SB_VERT : SB_HORZ, none, true);
    if (FColumns > 0) {
      // In columns the range counts columns and the page is Columns. Example: 23 items in 5 rows
      // give nMax 4, page 2 and position FTopIndex / 5.
      const int columns = (Count() + rows - 1) / rows;
      si.nMax = std::max(0, columns - 1);
      si.nPage = static_cast<UINT>(FColumns);
      si.nPos = FTopIndex / rows;
      SetScrollInfo(FHandle, SB_HORZ, si, true);
    } else {
      si.nMax = std::max(0, Count() - 1);
      si.nPage = static_cast<UINT>(rows);
      si.nPos = FTopIndex;
      SetScrollInfo(FHandle, SB_VERT, si, true);
    }
    // Stops after the second pass, when the window is gone, or as soon as the bar change left the
    // rows of a page unchanged.
    if (!HandleAllocated() || RowsPerPage() == rows) break;
  }
}

void TCustomListBox::MakeVisible(int index) {
  if (index < 0 || index >= Count()) return;
  const int rows = RowsPerPage();
  if (FColumns > 0) {
    // In columns the list scrolls whole columns. Example: rows 5, 2 columns, top 0, index 17 is
    // column 3, so the top becomes (3 - 2 + 1) * 5 = 10, showing columns 2 and 3.
    const int col = index / rows, first = FTopIndex / rows;
    if (col < first)
      SetTopIndex(col * rows);
    else if (col >= first + FColumns)
      SetTopIndex((col - FColumns + 1) * rows);
    return;
  }
  // An item above the page becomes the first row, and one below it becomes the last.
  if (index < FTopIndex)
    SetTopIndex(index);
  else if (index >= FTopIndex + rows)
    SetTopIndex(index - rows + 1);
}

void TCustomListBox::ScrollMessage(int code, WPARAM wParam) {
  const int rows = RowsPerPage();
  // The multi-column scroll bar counts columns, so a thumb position is multiplied by the rows of a
  // column.
  const int step = FColumns > 0 ? rows : 1;  // one row, or one column
  const int page = FColumns > 0 ? FColumns * rows : rows;
  int top = FTopIndex;
  switch (code) {
    case SB_LINEUP: top -= step; break;
    case SB_LINEDOWN: top += step; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: top = ScrollPosFromWParam(wParam) * step; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = MaxTopIndex(); break;
    // Other codes, such as the end of a scroll, change nothing.
    default: return;
  }
  SetTopIndex(std::max(0, top));
}

// --- Selection verbs

bool TCustomListBox::SelectOnly(int index) {
  // Makes index the only selected item and reports whether anything changed; -1 clears every
  // selection. Only the items that changed are repainted.
  bool changed = false;
  if (!IsMulti()) {
    changed = FSelIndex != index;
    if (changed) {
      InvalidateItem(FSelIndex);
      FSelIndex = index;
      InvalidateItem(index);
    }
  } else {
    for (int i = 0; i < Count(); ++i) {
      const bool want = i == index;
      if (FItems[size_t(i)].Selected != want) {
        FItems[size_t(i)].Selected = want;
        InvalidateItem(i);
        changed = true;
      }
    }
  }
  return changed;
}

bool TCustomListBox::SelectRange(int from, int to, bool keepOthers) {
  // The range is inclusive and may be given either way round; keepOthers leaves items outside it
  // as they were instead of clearing them.
  if (from > to) std::swap(from, to);
  bool changed = false;
  for (int i = 0; i < Count(); ++i) {
    const bool inside = i >= from && i <= to;
    const bool want = inside || (keepOthers && FItems[size_t(i)].Selected);
    if (FItems[size_t(i)].Selected != want) {
      FItems[size_t(i)].Selected = want;
      InvalidateItem(i);
      changed = true;
    }
  }
  return changed;
}

void TCustomListBox::MoveCaret(int index, TShiftState shift) {
  if (Count() == 0) return;
  // Keyboard moves land on an existing item. In extended selection, Shift selects from the anchor
  // to the caret and Ctrl with Shift adds that range, while Ctrl alone moves only the caret.
  index = std::clamp(index, 0, Count() - 1);
  auto alive = FLife.LocalWatch();
  InvalidateItem(FCaretIndex);
  FCaretIndex = index;
  InvalidateItem(index);
  bool changed = false;
  if (HasStyle(LBS_NOSEL)) {
    FAnchorIndex = index;  // the caret moves, nothing selects
  } else if (!IsMulti()) {
    FAnchorIndex = index;
    changed = SelectOnly(index);
  } else if (IsExtended()) {
    if (shift & ssShift) {
      if (FAnchorIndex < 0) FAnchorIndex = index;
      changed = SelectRange(FAnchorIndex, index, (shift & ssCtrl) != 0);
    } else if (!(shift & ssCtrl)) {
      FAnchorIndex = index;
      changed = SelectOnly(index);
    }
  } else {
    // Space toggles items in this mode (KeyNavigate).
    FAnchorIndex = index;  // plain multiple selection: the caret moves alone, with the anchor
  }
  MakeVisible(index);
  // The parent hears LBN_SELCHANGE only when some item's selection changed.
  if (changed) NotifyParent(LBN_SELCHANGE);
}

void TCustomListBox::ClickAt(TPoint p, TShiftState shift, bool dragging) {
  if (Count() == 0) return;
  int index = ItemAtPos(p, true);
  if (index >= 0) {
    StopDragScroll();
  } else {
    // Dragging above or below a single column selects the item next to the rows and scrolls,
    // one row now and one every kDragScrollMs while the pointer stays out; elsewhere outside
    // the items nothing changes.
    if (!dragging || FColumns > 0 || (p.Y >= 0 && p.Y < ClientHeight())) return;
    FDragPoint = p;
    FDragShift = shift;
    if (FDragScrolling) return;  // the timer steps
    FDragScrolling = true;
    if (HandleAllocated()) SetTimer(FHandle, kDragScrollTimer, kDragScrollMs);
    // The row chosen lies just outside the page: one above the top, or the first row below the
    // full page. MakeVisible then scrolls it into view.
    index = p.Y < 0 ? std::max(0, FTopIndex - 1) : std::min(Count() - 1, FTopIndex + RowsPerPage());
  }
  SelectByPointer(index, shift, dragging);
}

void TCustomListBox::StopDragScroll() {
  if (!FDragScrolling) return;
  FDragScrolling = false;
  if (HandleAllocated()) KillTimer(FHandle, kDragScrollTimer);
}

// Selection by mouse. Unlike the keyboard path, a press in plain multiple selection toggles the
// item, Ctrl toggles in extended selection, and dragging extends from the anchor like Shift. A
// drag in plain multiple selection changes nothing.
void TCustomListBox::SelectByPointer(int index, TShiftState shift, bool dragging) {
  bool changed = false;
  InvalidateItem(FCaretIndex);
  FCaretIndex = index;
  InvalidateItem(index);
  if (HasStyle(LBS_NOSEL)) {
    // LBS_NOSEL moves the caret and scrolls, but selects nothing and notifies nothing.
    MakeVisible(index);
    return;
  }
  if (!IsMulti()) {
    FAnchorIndex = index;
    changed = SelectOnly(index);
  } else if (!IsExtended()) {
    if (!dragging) {
      FAnchorIndex = index;
      FItems[size_t(index)].Selected = !FItems[size_t(index)].Selected;
      InvalidateItem(index);
      changed = true;
    }
  } else if (dragging || (shift & ssShift)) {
    if (FAnchorIndex < 0) FAnchorIndex = index;
    changed = SelectRange(FAnchorIndex, index, (shift & ssCtrl) != 0);
  } else if (shift & ssCtrl) {
    FAnchorIndex = index;
    FItems[size_t(index)].Selected = !FItems[size_t(index)].Selected;
    InvalidateItem(index);
    changed = true;
  } else {
    FAnchorIndex = index;
    changed = SelectOnly(index);
  }
  MakeVisible(index);
  // A selection by the pointer is told when the button comes up (EndTracking).
  if (changed) {
    if (FTracking)
      FSelChangePending = true;
    else
      NotifyParent(LBN_SELCHANGE);
  }
}

void TCustomListBox::EndTracking() {
  // The drag timer stops with the press; a change held back during the press is told now, once.
  FTracking = false;
  StopDragScroll();
  if (!FSelChangePending) return;
  FSelChangePending = false;
  NotifyParent(LBN_SELCHANGE);
}

void TCustomListBox::KeyNavigate(uint16_t key, TShiftState shift) {
  if (Count() == 0) return;
  const int rows = RowsPerPage();
  // A single-selection list moves from its selected item (before the first when none is).
  const int caret = IsMulti() || HasStyle(LBS_NOSEL) ? FCaretIndex : FSelIndex;
  const int page = FColumns > 0 ? rows * FColumns : rows;
  // From no item (caret -1), VK_DOWN goes to 0 and VK_UP is special-cased to 0 as well.
  int target = caret;
  switch (key) {
    case VK_UP: target = caret < 0 ? 0 : caret - 1; break;
    case VK_DOWN: target = caret + 1; break;
    case VK_LEFT: target = FColumns > 0 ? caret - rows : caret - 1; break;
    case VK_RIGHT: target = FColumns > 0 ? caret + rows : caret + 1; break;
    // Paging moves one item less than a page, so one item stays in view. Example: 10 rows move 9.
    case VK_PRIOR: target = caret - (page > 1 ? page - 1 : 1); break;
    case VK_NEXT: target = caret + (page > 1 ? page - 1 : 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = Count() - 1; break;
    case VK_SPACE:
      // Space toggles only in plain multiple selection, or with Ctrl in extended selection, and
      // always notifies.
      if (IsMulti() && caret >= 0 && !HasStyle(LBS_NOSEL) && (!IsExtended() || (shift & ssCtrl))) {
        FItems[size_t(caret)].Selected = !FItems[size_t(caret)].Selected;
        FAnchorIndex = caret;
        InvalidateItem(caret);
        NotifyParent(LBN_SELCHANGE);
      }
      return;
    default: return;
  }
  MoveCaret(std::clamp(target, 0, Count() - 1), shift);
}

void TCustomListBox::TypeAhead(uint32_t ch) {
  // Control characters and DEL are not searched for.
  if (ch < 0x20 || ch == 0x7F || Count() == 0) return;
  if (ch == ' ' && IsMulti()) return;  // Space toggles instead
  const DWORD now = GetTickCount();
  // DWORD subtraction stays correct when the tick count wraps around.
  if (FSearch.empty() || now - FSearchTime > kTypeAheadMs) FSearch.clear();
  FSearchTime = now;
  AppendUtf8(FSearch, ch);
  const int caret = IsMulti() ? FCaretIndex : FSelIndex;
  // A first letter looks past the current item; a longer prefix may still match it.
  const size_t firstLength = FSearch.size();
  size_t probe = 0;
  DecodeUtf8(FSearch, probe);
  // FindString starts after its start index. A one-character search therefore begins past the
  // caret, while a longer one includes the caret. Example: Apple (0) and Apricot (1) with the
  // caret on 0: "a" goes to 1, then "ap" stays on 1.
  const int start = probe == firstLength ? caret : caret - 1;
  const int found = FindString(FSearch, start, false);
  if (found >= 0) MoveCaret(found, 0);
}

bool TCustomListBox::NotifyParent(int code) {
  // Answers whether the list still exists afterwards, and true when there was nothing to tell.
  if (!HandleAllocated()) return true;
  const HWND self = FHandle;
  HWND parent = GetParent(self);
  if (!parent) return true;
  const auto id = static_cast<int>(GetWindowLongPtr(self, GWLP_ID));
  auto alive = FLife.LocalWatch();
  // WM_COMMAND carries the control id and code in WParam and the list's window in LParam, as the
  // standard list box sends them.
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, code), HandleToLParam(self));
  return alive.Alive();
}

// --- Item storage, reached only through the list messages

int TCustomListBox::InsertItem(int index, std::string text) {
  // Only LB_ADDSTRING passes a negative index. In a sorted list it goes after every item with the
  // same or a smaller key (upper_bound); otherwise, and for any index past the end, the item is
  // appended. The fold of each existing item is recomputed per comparison.
  if (index < 0 || index > Count()) {
    if (FSorted && index < 0) {
      const TTextCollator collate;
      const std::string key = FoldText(text);
      auto it = std::upper_bound(FItems.begin(), FItems.end(), key, [&collate](const std::string& k, const TItem& item) {
        return collate.Compare(k, FoldText(item.Text)) < 0;
      });
      index = static_cast<int>(it - FItems.begin());
    } else {
      index = Count();
    }
  }
  // Appending moves no stored index.
  if (!FItems.empty() && index < Count()) {
    // Indexes at or after the new item move down.
    if (FSelIndex >= index) ++FSelIndex;
    if (FCaretIndex >= index) ++FCaretIndex;
    if (FAnchorIndex >= index) ++FAnchorIndex;
  }
  FItems.insert(FItems.begin() + index, TItem{std::move(text), 0, false});
  ItemsChanged();
  return index;
}

void TCustomListBox::DeleteItem(int index) {
  FItems.erase(FItems.begin() + index);
  // A selection or anchor on the deleted item becomes -1, and later ones move up.
  auto shift = [index](int& v) {
    if (v == index)
      v = -1;
    else if (v > index)
      --v;
  };
  shift(FSelIndex);
  // The caret keeps pointing at the item that took the deleted one's place, unless the last item
  // went, in which case it moves to the new last item. Example: 3 items, caret 2, delete 2 gives
  // caret 1.
  if (FCaretIndex > index || (FCaretIndex == index && FCaretIndex >= Count())) FCaretIndex = std::max(0, FCaretIndex - 1);
  shift(FAnchorIndex);
  ItemsChanged();
}

void TCustomListBox::ResetContent() {
  FItems.clear();
  // Releases the storage as well, which ItemStorageBytes reflects.
  FItems.shrink_to_fit();
  FSelIndex = FAnchorIndex = -1;
  FCaretIndex = 0;  // an empty list's caret, as a new one's
  FTopIndex = 0;
  ItemsChanged();
}

int TCustomListBox::FindString(std::string_view text, int start, bool exact) const {
  const int n = Count();
  if (n == 0) return -1;
  // The search begins after start and wraps around. Example: 5 items with start 3 check 4, 0, 1,
  // 2, 3; a start of -1 or out of range begins at 0.
  const int first = start < -1 || start >= n ? 0 : start + 1;
  for (int k = 0; k < n; ++k) {
    const int i = (first + k) % n;
    const std::string& item = FItems[size_t(i)].Text;
    if (exact ? CompareTextFolded(item, text) == 0 : StartsWithFolded(item, text)) return i;
  }
  return -1;
}

bool TCustomListBox::HasStyle(DWORD style) const {
  // Without a window no style counts, so LBS_NOSEL and LBS_NODATA apply only while one exists.
  return HandleAllocated() && (static_cast<DWORD>(GetWindowLongPtr(FHandle, GWL_STYLE)) & style) != 0;
}

LRESULT TCustomListBox::ListMessage(TMessage& m, bool& handled) {
  handled = true;
  const int n = Count();
  // LBS_NOSEL: the items show, nothing selects them.
  const bool noSel = HasStyle(LBS_NOSEL);
  if (noSel && (m.Msg == LB_SETCURSEL || m.Msg == LB_SETSEL || m.Msg == LB_SELITEMRANGE ||
                m.Msg == LB_SELITEMRANGEEX || m.Msg == LB_SELECTSTRING))
    return LB_ERR;
  // LBS_NODATA: the program draws the items; the list keeps only how many there are.
  const bool noData = HasStyle(LBS_NODATA);
  if (noData && (m.Msg == LB_GETTEXT || m.Msg == LB_GETTEXTLEN || m.Msg == LB_SETITEMDATA ||
                 m.Msg == LB_FINDSTRING || m.Msg == LB_FINDSTRINGEXACT))
    return LB_ERR;
  // The signed cast keeps -1 as -1.
  const auto index = static_cast<int>(static_cast<intptr_t>(m.WParam));
  auto validIndex = [n](int i) { return i >= 0 && i < n; };
  // A null LParam reads as empty text.
  auto text = [&m]() { return m.LParam ? std::string_view(reinterpret_cast<const char*>(m.LParam)) : std::string_view(); };
  switch (m.Msg) {
    case LB_ADDSTRING: return InsertItem(-1, noData ? std::string() : ValidUtf8(text()));
    case LB_INSERTSTRING: {
      // -1 appends; an explicit position is kept even in a sorted list.
      const int at = index < 0 ? n : index;
      if (at > n) return LB_ERR;
      return InsertItem(at, noData ? std::string() : ValidUtf8(text()));
    }
    case LB_DELETESTRING:
      if (!validIndex(index)) return LB_ERR;
      DeleteItem(index);
      // Answers the number of items left.
      return Count();
    case LB_RESETCONTENT: ResetContent(); return 0;
    case LB_SETCOUNT: {
      if (!noData) return LB_ERR;
      // A data-less list may hold at most 100,000,000 items; every index is clamped into the new
      // count.
      const auto count = static_cast<size_t>(std::min<WPARAM>(m.WParam, 100'000'000));
      FItems.resize(count);
      if (FSelIndex >= static_cast<int>(count)) FSelIndex = -1;
      if (FAnchorIndex >= static_cast<int>(count)) FAnchorIndex = -1;
      FCaretIndex = std::min(FCaretIndex, std::max(0, static_cast<int>(count) - 1));
      ItemsChanged();
      return LB_OKAY;
    }
    case LB_INITSTORAGE:
      // Answers the resulting capacity.
      FItems.reserve(FItems.size() + m.WParam);
      return static_cast<LRESULT>(FItems.capacity());
    case LB_GETCOUNT: return n;
    case LB_GETTEXT:
      if (!validIndex(index)) return LB_ERR;
      // Here LParam is a std::string that receives the text; the answer is its length in bytes.
      if (m.LParam) *reinterpret_cast<std::string*>(m.LParam) = FItems[size_t(index)].Text;
      return static_cast<LRESULT>(FItems[size_t(index)].Text.size());
    case LB_GETTEXTLEN:
      return validIndex(index) ? static_cast<LRESULT>(FItems[size_t(index)].Text.size()) : LB_ERR;
    case LB_GETITEMDATA:
      return validIndex(index) ? static_cast<LRESULT>(FItems[size_t(index)].Data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!validIndex(index)) return LB_ERR;
      FItems[size_t(index)].Data = static_cast<uintptr_t>(m.LParam);
      return TRUE;
    case LB_FINDSTRING: return FindString(text(), index, false);
    case LB_FINDSTRINGEXACT: return FindString(text(), index, true);
    case LB_SELECTSTRING: {
      const int found = FindString(text(), index, false);
      if (found < 0) return LB_ERR;
      // The search ran first, but a multi-select list still answers LB_ERR and selects nothing.
      if (IsMulti()) return LB_ERR;
      Perform(LB_SETCURSEL, static_cast<WPARAM>(found), 0);
      return found;
    }
    case LB_SETCURSEL:
      if (IsMulti()) return LB_ERR;
      if (!validIndex(index)) {
        if (index == -1) SelectOnly(-1);  // -1 clears, and answers LB_ERR as the standard list
        return LB_ERR;
      }
      SelectOnly(index);
      // The page scrolls to the item; the parent is not notified.
      FCaretIndex = index;  // the anchor stays where it was
      MakeVisible(index);
      return index;
    case LB_GETCURSEL:
      if (IsMulti()) return FCaretIndex;  // the caret, also with nothing selected
      return FSelIndex >= 0 ? FSelIndex : LB_ERR;
    case LB_SETSEL: {
      if (!IsMulti()) return LB_ERR;
      const auto at = static_cast<int>(m.LParam);
      // LParam -1 selects or clears every item, without moving the caret or anchor.
      if (at == -1) {
        for (int i = 0; i < n; ++i) FItems[size_t(i)].Selected = m.WParam != 0;
        Invalidate();
        return LB_OKAY;
      }
      if (!validIndex(at)) return LB_ERR;
      // A single item moves the caret and anchor to it.
      FItems[size_t(at)].Selected = m.WParam != 0;
      InvalidateItem(FCaretIndex);
      FAnchorIndex = FCaretIndex = at;
      InvalidateItem(at);
      return LB_OKAY;
    }
    case LB_GETSEL:
      if (!validIndex(index)) return LB_ERR;
      return IsMulti() ? FItems[size_t(index)].Selected : index == FSelIndex;
    case LB_GETSELCOUNT:
      if (!IsMulti()) return LB_ERR;
      return std::count_if(FItems.begin(), FItems.end(), [](const TItem& i) { return i.Selected; });
    case LB_GETSELITEMS: {
      if (!IsMulti()) return LB_ERR;
      auto* out = reinterpret_cast<int*>(m.LParam);
      int k = 0;
      // At most WParam indexes are written; with a null buffer the selected items are only
      // counted, up to that limit.
      for (int i = 0; i < n && k < static_cast<int>(m.WParam); ++i)
        if (FItems[size_t(i)].Selected) {
          if (out) out[k] = i;
          ++k;
        }
      return k;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
      if (!IsMulti()) return LB_ERR;
      int from, to;
      bool select = true;
      if (m.Msg == LB_SELITEMRANGE) {
        select = m.WParam != 0;
        // Both ends are 16 bits.
        from = LOWORD(static_cast<uintptr_t>(m.LParam)), to = HIWORD(static_cast<uintptr_t>(m.LParam));
        if (from > to) std::swap(from, to);  // either way round, the range between
      } else {
        from = index, to = static_cast<int>(m.LParam);
        if (from > to) std::swap(from, to), select = false;  // a reversed range deselects
      }
      // Ends are clamped to the items; the caret, anchor and parent are left alone.
      for (int i = std::max(0, from); i <= std::min(to, n - 1); ++i) FItems[size_t(i)].Selected = select;
      Invalidate();
      return LB_OKAY;
    }
    case LB_SETCARETINDEX:
      // -1 removes the caret.
      if (!validIndex(index)) return index == -1 ? (FCaretIndex = -1, LB_OKAY) : LB_ERR;
      InvalidateItem(FCaretIndex);
      FCaretIndex = index;
      InvalidateItem(index);
      MakeVisible(index);
      return LB_OKAY;
    case LB_GETCARETINDEX: return FCaretIndex;
    case LB_SETANCHORINDEX:
      if (!validIndex(index)) return LB_ERR;
      FAnchorIndex = index;
      return LB_OKAY;
    case LB_GETANCHORINDEX: return FAnchorIndex;
    case LB_SETTOPINDEX: {
      // On an empty list only 0 is accepted. The top is clamped to MaxTopIndex and, in columns,
      // aligned down. Example: 23 items, 5 rows, 2 columns, index 19 gives min(19, 15) = 15, which
      // stays 15.
      if (index < 0 || (n > 0 && index >= n) || (n == 0 && index > 0)) return LB_ERR;
      int top = std::min(index, MaxTopIndex());
      if (FColumns > 0) top -= top % RowsPerPage();
      if (top != FTopIndex) {
        FTopIndex = top;
        UpdateScrollInfo();
        Invalidate();
      }
      return LB_OKAY;
    }
    case LB_GETTOPINDEX: return FTopIndex;
    case LB_SETITEMHEIGHT:
      if (m.LParam <= 0 || m.LParam > 255) return LB_ERR;
      FItemHeight = static_cast<int>(m.LParam);
      // A standard list keeps this height until its font or style changes.
      FItemHeightSet = FStyle == TListBoxStyle::lbStandard;
      ItemsChanged();
      return LB_OKAY;
    case LB_GETITEMHEIGHT: return ItemHeight();
    case LB_SETCOLUMNWIDTH: return 0;  // the width follows Columns
    case LB_GETITEMRECT:
      if (!validIndex(index) || !m.LParam) return LB_ERR;
      *reinterpret_cast<TRect*>(m.LParam) = ItemRect(index);
      return 1;  // also for an item scrolled out of view
    case LB_ITEMFROMPOINT: {
      // As the standard list: LOWORD the nearest shown item, HIWORD 1 when the point is not
      // on one (16 bits: long lists ask ItemAtPos instead).
      const TPoint p = PointFromLParam(m.LParam);
      int at = ItemAtPos(p, true);
      const bool outside = at < 0;
      if (outside) at = NearestShownItem(p);
      return MAKELPARAM(std::max(0, at), outside ? 1 : 0);
    }
    default: handled = false; return 0;
  }
}

void TCustomListBox::WndProc(TMessage& m) {
  // LB_ITEMFROMPOINT is the highest LB_* code handled, so the range covers every list message.
  if (m.Msg >= LB_ADDSTRING && m.Msg <= LB_ITEMFROMPOINT) {
    bool handled = false;
    const LRESULT r = ListMessage(m, handled);
    if (handled) {
      m.Result = r;
      return;
    }
  }
  auto alive = FLife.LocalWatch();
  switch (m.Msg) {
    // The list keeps the arrow keys and typed characters instead of leaving them to dialog
    // navigation.
    case WM_GETDLGCODE: m.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case WM_VSCROLL:
      // Each bar scrolls only in the mode that shows it.
      if (FColumns == 0) ScrollMessage(LOWORD(m.WParam), m.WParam);
      return;
    case WM_HSCROLL:
      if (FColumns > 0) ScrollMessage(LOWORD(m.WParam), m.WParam);
      return;
    case WM_MOUSEWHEEL: {
      const int delta = static_cast<int16_t>(HIWORD(m.WParam));
      // Example: delta -120 gives 3, three rows down; delta 30 gives 0. In columns each notch
      // moves one column whatever its size.
      const int lines = -delta / 40;  // three rows per notch of 120
      if (FColumns > 0)
        SetTopIndex(FTopIndex + (delta < 0 ? 1 : -1) * RowsPerPage());
      else
        SetTopIndex(FTopIndex + lines);
      return;
    }
    case CN_COMMAND:
      // The list's own WM_COMMAND notifications come back here and become the Click and DblClick
      // events.
      if (HIWORD(m.WParam) == LBN_SELCHANGE) Click();
      else if (HIWORD(m.WParam) == LBN_DBLCLK) DblClick();
      return;
    case CN_DRAWITEM: {
      auto& dis = *reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
      TOwnerDrawState state = 0;
      if (dis.itemState & ODS_SELECTED) state |= odSelected;
      if (dis.itemState & ODS_FOCUS) state |= odFocused;
      if (dis.itemState & ODS_DISABLED) state |= odDisabled;
      TCanvas* saved = FCanvas;
      // Here hDC is the canvas to draw on. FCanvas is switched to it so Canvas() inside DrawItem
      // draws there, with the colours for a selected item preset.
      FCanvas = dis.hDC;
      TCanvas& c = *dis.hDC;
      c.Font() = Font();
      c.Brush().SetColor(ColorToRGB(Color()));
      if (state & odSelected) {
        c.Brush().SetColor(ColorToRGB(clHighlight));
        c.Font().SetColor(ColorToRGB(clHighlightText));
      }
      DrawItem(static_cast<int>(dis.itemID), dis.rcItem, state);
      if (!alive) return;
      if (state & odFocused) c.DrawFocusRect(dis.rcItem);
      FCanvas = saved;
      m.Result = TRUE;
      return;
    }
    case CM_FONTCHANGED:
      // Standard rows are measured again from the new font.
      FFontItemHeight = 0;
      FItemHeightSet = false;  // standard rows follow the new font
      ItemsChanged();
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomControl::WndProc(m);
      if (!alive) return;
      if (m.Msg == WM_KILLFOCUS && FTracking) {
        // Losing the focus with the button held ends the press: the pointer goes free and the
        // selection made so far is told.
        if (HandleAllocated() && GetCapture() == FHandle) ReleaseCapture();
        EndTracking();
        if (!alive) return;
      }
      // The focus rectangle's row is repainted, showing or hiding it.
      InvalidateItem(IsMulti() ? FCaretIndex : FSelIndex);
      NotifyParent(m.Msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The list acts first (focus, selection), then the mouse events see the new state.
      FocusOnPress(this);
      if (!alive) return;
      FTracking = true;
      ClickAt(PointFromLParam(m.LParam), KeysToShiftState(m.WParam), false);
      if (!alive) return;
      if (m.Msg == WM_LBUTTONDBLCLK && ItemAtPos(PointFromLParam(m.LParam), true) >= 0) {
        // A double click notifies only when it lands on an item.
        NotifyParent(LBN_DBLCLK);
        if (!alive) return;
      }
      break;
    }
    case WM_MOUSEMOVE:
      // A press drags the selection (not in plain multiple selection, where presses toggle).
      // The press may be forwarded by a host holding the mouse, so the button state decides.
      if (!(m.WParam & MK_LBUTTON) && FTracking) {
        EndTracking();
        if (!alive) return;
      }
      if (FTracking && (!IsMulti() || IsExtended())) {
        // Single selection drags without modifier keys; extended selection passes them through.
        ClickAt(PointFromLParam(m.LParam), IsMulti() ? KeysToShiftState(m.WParam) : 0, true);
        if (!alive) return;
      }
      break;
    case CM_CANCELMODE:
      if (FTracking) {
        EndTracking();
        if (!alive) return;
      }
      break;
    case WM_LBUTTONUP:
      EndTracking();
      if (!alive) return;
      break;
    case WM_TIMER:
      if (m.WParam == kDragScrollTimer) {
        // The timer stops itself once the press ended or the list was emptied.
        if (!FTracking || Count() == 0) {
          StopDragScroll();
          return;
        }
        // Uses the last pointer position from ClickAt; each tick, MakeVisible scrolls one more
        // row, so the selection keeps moving while the pointer stays out.
        const int index = FDragPoint.Y < 0 ? std::max(0, FTopIndex - 1)
                                            : std::min(Count() - 1, FTopIndex + RowsPerPage());
        SelectByPointer(index, FDragShift, true);
        return;
      }
      break;
    case WM_SIZE:
      TCustomControl::WndProc(m);
      // The base class handles the size first; then the top and scroll ranges are settled for the
      // new client area.
      if (alive) ItemsChanged();
      return;
    default: break;
  }
  TCustomControl::WndProc(m);
}

void TCustomListBox::DefaultHandler(TMessage& m) {
  switch (m.Msg) {
    case WM_KEYDOWN:
      // Keys and characters that reach the default handler drive navigation and type-ahead.
      KeyNavigate(static_cast<uint16_t>(m.WParam), KeyboardShiftState());
      return;
    case WM_CHAR: TypeAhead(static_cast<uint32_t>(m.WParam)); return;
    default: TCustomControl::DefaultHandler(m);
  }
}

void TCustomListBox::Resize() {
  // Top index and scroll ranges follow the new size before the base class's resize handling.
  ItemsChanged();
  TCustomControl::Resize();
}

void TCustomListBox::EraseBackground(TCanvas& canvas) {
  // Rows paint their own background; only what lies below or beside them is filled here.
  canvas.Brush().SetColor(ColorToRGB(FColor));
  const TRect client = ClientRect();
  const int h = ItemHeight();
  // A multi-column list fills its whole client area.
  if (FColumns > 0) {
    canvas.FillRect(client);
    return;
  }
  // Counts the shown rows including the partly shown last one, and fills below them. Example: 3
  // items from top 0 with 16 pixel rows fill from y 48 down.
  const int rows = std::max(0, std::min(Count() - FTopIndex, client.Height() / h + 1));
  const int top = rows * h;
  if (top < client.Bottom) canvas.FillRect({client.Left, top, client.Right, client.Bottom});
}

void TCustomListBox::PaintItem(TCanvas& c, int index) {
  const TRect r = ItemRect(index);
  const bool selected = IsMulti() ? FItems[size_t(index)].Selected : index == FSelIndex;
  const int caret = IsMulti() ? FCaretIndex : FSelIndex;
  const bool focused = Focused() && index == caret;
  // Owner-drawn rows go through CN_DRAWITEM sent to the list itself, clipped to the row, like a
  // parent's WM_DRAWITEM.
  if (FStyle == TListBoxStyle::lbOwnerDrawFixed) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_LISTBOX;
    dis.itemID = static_cast<UINT>(index);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (selected ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) | (Enabled() ? 0 : ODS_DISABLED);
    dis.hwndItem = FHandle;
    dis.hDC = &c;
    dis.rcItem = r;
    dis.itemData = FItems[size_t(index)].Data;
    const int saved = c.SaveDC();
    c.IntersectClipRect(r.Left, r.Top, r.Right, r.Bottom);
    Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    c.RestoreDC(saved);
    return;
  }
  c.Brush().SetColor(ColorToRGB(selected ? clHighlight : Color()));
  c.FillRect(r);
  c.Font().SetColor(ColorToRGB(!Enabled() ? clGrayText : selected ? clHighlightText : Font().Color()));
  // Standard rows draw their text 2 pixels in from the left, clipped to the row.
  c.TextRect(r, r.Left + 2, r.Top, FItems[size_t(index)].Text);
  if (focused) c.DrawFocusRect(r);
}

void TCustomListBox::DrawItem(int index, const TRect& rect, TOwnerDrawState state) {
  // An OnDrawItem handler does all the drawing; the default only fills and writes the text.
  if (OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  TCanvas& c = Canvas();
  c.FillRect(rect);
  if (index >= 0 && index < Count()) {
    if (state & odDisabled) c.Font().SetColor(ColorToRGB(clGrayText));
    c.SetBkMode(TRANSPARENT);
    c.TextOut(rect.Left + 2, rect.Top, FItems[size_t(index)].Text);
  }
}

void TCustomListBox::Paint() {
  TCanvas& c = Canvas();
  c.Font() = Font();
  c.SetBkMode(TRANSPARENT);
  const TRect client = ClientRect();
  const TRect clip = c.ClipRect();
  const int rows = RowsPerPage();
  // One more column than shown, and one more row in a single column, cover what is partly visible.
  const int columns = FColumns > 0 ? FColumns + 1 : 1;
  const int last = std::min(Count(), FTopIndex + (FColumns > 0 ? columns * rows : client.Height() / ItemHeight() + 1));
  auto alive = FLife.LocalWatch();
  for (int i = FTopIndex; i < last; ++i) {
    const TRect r = ItemRect(i);
    // Rows outside the clip rectangle are skipped.
    if (r.Bottom <= clip.Top || r.Top >= clip.Bottom || r.Right <= clip.Left || r.Left >= clip.Right) continue;
    PaintItem(c, i);
    if (!alive) return;
  }
}

}  // namespace velvora::platform
