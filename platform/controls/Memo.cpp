/*
 * Presents the memo's text as a list of lines. Reads come from the owner's Text, LineCount and
 * Line. Line edits go through Replace, which selects a character range and replaces the selection,
 * so each Put, Add, Insert and Delete reaches the control as an edit. Clear, Assign and SetText
 * instead replace the whole text through the owner's SetText. TCustomMemo owns one TMemoStrings
 * over itself and recreates its window when wrap, scroll bars or Enter handling change.
 */
#include "platform/controls/Memo.h"

#include "platform/base/Exception.h"

namespace velvora::platform {

namespace {
// Selecting from..to and replacing the selection covers all three verbs: from == to inserts, and
// empty text deletes.
void Replace(TCustomEdit& edit, size_t from, size_t to, const std::string& text) {
  edit.Perform(EM_SETSEL, static_cast<WPARAM>(from), static_cast<LPARAM>(to));
  edit.Perform(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}
}  // namespace

int TMemoStrings::Count() const {
  const std::string& text = FOwner.Text();
  if (text.empty()) return 0;
  // A text ending in a break has one line fewer than LineCount counts, so a, break, b, break holds
  // two lines.
  return FOwner.LineCount() - (text.back() == '\n' ? 1 : 0);
}

std::string TMemoStrings::Strings(int index) const {
  if (index < 0 || index >= Count())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return std::string(FOwner.Line(index));
}

void TMemoStrings::Put(int index, const std::string& text) {
  if (index < 0 || index >= Count())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  Replace(FOwner, FOwner.LineStart(index), FOwner.LineEnd(index), text);
}

int TMemoStrings::Add(const std::string& text) {
  const int index = Count();
  const std::string& all = FOwner.Text();
  const size_t end = all.size();
  // A break is added in front only when the text does not already end in one: "a" plus Add("b")
  // gives two lines and returns 1.
  if (all.empty() || all.back() == '\n')
    Replace(FOwner, end, end, text);
  else
    Replace(FOwner, end, end, "\n" + text);
  return index;
}

void TMemoStrings::Insert(int index, const std::string& text) {
  if (index < 0 || index > Count())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  if (index == Count()) {
    Add(text);
    return;
  }
  const size_t at = FOwner.LineStart(index);
  Replace(FOwner, at, at, text + "\n");
}

void TMemoStrings::Delete(int index) {
  if (index < 0 || index >= Count())
    throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  size_t from = FOwner.LineStart(index), to = FOwner.LineEnd(index);
  if (to < FOwner.Text().size())
    ++to;  // with its line break
  else if (from > 0)
    --from;  // the last line takes the break before it
  Replace(FOwner, from, to, {});
}

void TMemoStrings::Clear() { FOwner.SetText({}); }

void TMemoStrings::Assign(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) text += '\n';
    text += lines[i];
  }
  FOwner.SetText(std::move(text));
}

void TMemoStrings::SetText(std::string text) { FOwner.SetText(std::move(text)); }

std::string TMemoStrings::Text() const {
  std::string out;
  for (int i = 0; i < Count(); ++i) {
    out += FOwner.Line(i);
    out += '\n';
  }
  return out;
}

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner) {
  FWidth = 185;
  FHeight = 89;
  FWordWrap = true;
  SetAutoSelect(false);
  SetMultiLine(true);
}

void TCustomMemo::SetWordWrap(bool value) {
  if (value == FWordWrap) return;
  FWordWrap = value;
  RecreateWnd();
  LayoutChanged();
}

void TCustomMemo::SetScrollBars(TScrollStyle value) {
  if (value == FScrollBars) return;
  FScrollBars = value;
  RecreateWnd();
  LayoutChanged();
}

void TCustomMemo::SetWantReturns(bool value) {
  if (value == FWantReturns) return;
  FWantReturns = value;
  RecreateWnd();
}

}  // namespace velvora::platform
