#pragma once
// The native multi-line editor: the edit's model (Edit.h) over lines, with word wrap, the
// lines as a list (Lines), scroll bars (ScrollBars) and a frame (BorderStyle). The scroll state
// lives in the window's standard scroll bars for both directions also when ScrollBars does not
// show them (vertical: range 0 .. rows - 1, page = rows that fit, position = first visible
// row; horizontal without word wrap: range 0 .. the widest known row in pixels, page = the
// formatting rectangle's width), so a skinned host that hides them can drive the same state.
//
// Lines are the text between line breaks ("\n"; "\r\n" and "\r" are taken as one). Like the
// class library's memo, a text ending in a line break has no empty last line in Lines, and an
// empty text has none at all. Changing Lines goes through the edit's messages (EM_SETSEL and
// EM_REPLACESEL, WM_SETTEXT for Clear, Assign and SetText). A text set whole (WM_SETTEXT)
// sends no EN_CHANGE, so OnChange tells edits only; the line verbs are edits and do.

#include <string>
#include <vector>

#include "platform/controls/Edit.h"

namespace velvora::platform {

class TCustomMemo;

class TMemoStrings : public TObject {
 public:
  explicit TMemoStrings(TCustomMemo& owner) : FOwner(owner) {}
  int Count() const;
  std::string Strings(int index) const;  // throws on a bad index
  std::string operator[](int index) const { return Strings(index); }
  void Put(int index, const std::string& text);
  int Add(const std::string& text);
  void Insert(int index, const std::string& text);
  void Delete(int index);
  void Clear();
  void Assign(const std::vector<std::string>& lines);
  std::string Text() const;  // every line followed by a line break
  // The whole text at once (WM_SETTEXT), handed over without a copy where it needs no cleaning.
  void SetText(std::string text);

 private:
  TCustomMemo& FOwner;
};

class TCustomMemo : public TCustomEdit {
 public:
  explicit TCustomMemo(TComponent* owner);

  TMemoStrings& Lines() { return FLines; }
  const TMemoStrings& Lines() const { return FLines; }
  void SetLines(const std::vector<std::string>& lines) { FLines.Assign(lines); }
  void AddLine(const std::string& line) { FLines.Add(line); }

  // Long lines wrap at the formatting rectangle's width (then no horizontal scrolling).
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle value);
  // Enter types a line break (else it goes to the form: the default button).
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool value);
  // Tab types a tab (else it moves the focus).
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool value) { FWantTabs = value; }

 private:
  TMemoStrings FLines{*this};
};

class TMemo : public TCustomMemo {
 public:
  explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

}  // namespace velvora::platform
