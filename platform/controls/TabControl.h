#pragma once
// Tab controls: TCustomTabControl lays out and draws a strip of tabs beside a page area;
// TTabControl takes its tabs from a string list; TPageControl shows one TTabSheet at a time,
// with a tab for every sheet whose TabVisible is on.
//
// Geometry passes through the window procedure so that a host subclassing it can correct it:
// TabRect asks TCM_GETITEMRECT, DisplayRect (where pages go) asks TCM_ADJUSTRECT, the tab under
// a point asks TCM_HITTEST, and TabWidth/TabHeight are set with TCM_SETITEMSIZE. Presses are
// hit-tested from the message's own coordinates.
//
// Layout. A tab is TabHeight high (0: the font's line + 6, at least the image + 4) and TabWidth
// wide (0: its caption + 12, plus the image + 3). Tabs run along the TabPosition side starting
// 2 pixels in, 2 pixels from the edge; item rectangles are those of unselected tabs (the
// selected one is drawn 2 pixels bigger). On one line, tabs that do not fit are scrolled by two
// arrows at the strip's end (ScrollArrowsRect; a press on one scrolls a tab). MultiLine wraps
// them into rows instead, and the row holding the selected tab moves next to the page. The page
// area is the rest of the client inset by 2 (the frame; buttons styles have none).
//
// A user's change of tab (press, arrow keys) asks the parent first with WM_NOTIFY
// TCN_SELCHANGING (reflected as CN_NOTIFY: OnChanging may veto by clearing allowChange), then
// selects and tells TCN_SELCHANGE (OnChange). Setting TabIndex in code raises neither. Left and
// Right (Up and Down) change tabs while the control has the focus.

#include <functional>
#include <string>
#include <vector>

#include "platform/base/StringList.h"
#include "platform/controls/ControlMessages.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/ImageList.h"

namespace velvora::platform {

class TCustomTabControl;

enum class TTabStyle { tsTabs, tsButtons, tsFlatButtons };
enum class TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
using TTabChangingEvent = std::function<void(TObject* sender, bool& allowChange)>;
using TDrawTabEvent =
    std::function<void(TCustomTabControl* control, int tabIndex, const TRect& rect, bool active)>;
using TTabGetImageEvent = std::function<void(TObject* sender, int tabIndex, int& imageIndex)>;

class TCustomTabControl : public TCustomControl {
 public:
  explicit TCustomTabControl(TComponent* owner);
  ~TCustomTabControl() override;

  int TabCount() const { return static_cast<int>(FTabs.size()); }
  const std::string& TabCaption(int index) const;
  int TabIndex() const { return FTabIndex; }
  void SetTabIndex(int index);  // -1: none; no OnChanging / OnChange
  int TabWidth() const { return FTabWidth; }
  void SetTabWidth(int value);
  int TabHeight() const { return FTabHeight; }
  void SetTabHeight(int value);
  TTabStyle Style() const { return FStyle; }
  void SetStyle(TTabStyle value);
  TTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TTabPosition value);
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool value);
  bool OwnerDraw() const { return FOwnerDraw; }
  void SetOwnerDraw(bool value);
  TImageList* Images() const { return FImages.Get(); }
  void SetImages(TImageList* images);

  int RowCount();
  TRect TabRect(int index);  // through TCM_GETITEMRECT; empty for a bad index
  TRect DisplayRect();       // through TCM_ADJUSTRECT
  int IndexOfTabAt(int x, int y);  // through TCM_HITTEST; -1 outside every tab
  // Single line only: the arrows shown when tabs overflow (empty when they fit), the first
  // tab shown, and scrolling by whole tabs.
  TRect ScrollArrowsRect();
  int FirstVisibleTab() const { return FFirstVisible; }
  void ScrollTabs(int delta);

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  TDrawTabEvent OnDrawTab;
  TTabGetImageEvent OnGetImageIndex;

 protected:
  struct TTab {
    std::string Caption;
    int ImageIndex = -1;
  };
  // Replaces the tabs (keeps TabIndex when still valid).
  void SetTabList(std::vector<TTab> tabs, int tabIndex);
  virtual int GetImageIndex(int tabIndex);
  virtual bool CanChange();
  virtual void Change();
  // Draws one tab: OnDrawTab for an owner-drawn control, else the plain tab.
  virtual void DrawTab(int tabIndex, const TRect& rect, bool active);
  // The two scroll arrows (left/up, right/down halves of rect).
  virtual void DrawScrollArrows(const TRect& rect, bool canBack, bool canForward);
  // A user's change of tab: notifications with veto. False when refused or gone.
  bool SelectTabByUser(int index);

  void CreateParams(TCreateParams& params) override;
  void WndProc(TMessage& message) override;
  void Paint() override;
  void AlignControls(TRect& rect) override;
  void LayoutChanged();

 private:
  LRESULT TabMessage(TMessage& m, bool& handled);
  void Layout();
  int TabExtent(int index);  // length along the strip
  int RowHeight();
  TRect Place(int along, int across, int length, int depth) const;
  int StripDepth();
  TRect FrameRect();  // the page frame in client coordinates
  int HitTest(TPoint p);

  std::vector<TTab> FTabs;
  std::vector<TRect> FRects;
  int FTabIndex = -1;
  int FTabWidth = 0, FTabHeight = 0;
  TTabStyle FStyle = TTabStyle::tsTabs;
  TTabPosition FTabPosition = TTabPosition::tpTop;
  bool FMultiLine = false;
  bool FOwnerDraw = false;
  TComponentRef<TImageList> FImages{[this] { LayoutChanged(); }};
  bool FLayoutValid = false;
  int FRows = 1;
  int FFirstVisible = 0;
  bool FArrows = false;
  TRect FArrowsRect;
};

// A tab control whose tabs are the lines of Tabs.
class TTabControl : public TCustomTabControl {
 public:
  explicit TTabControl(TComponent* owner);
  TStringList& Tabs() { return FTabStrings; }

 private:
  TStringList FTabStrings;
};

class TPageControl;

class TTabSheet : public TCustomControl {
 public:
  explicit TTabSheet(TComponent* owner);
  ~TTabSheet() override;
  TPageControl* PageControl() const { return FPageControl; }
  void SetPageControl(TPageControl* control);
  int PageIndex() const;
  void SetPageIndex(int index);
  // The sheet's tab among the shown ones, -1 while TabVisible is off.
  int TabIndex() const;
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int value);

 protected:
  void WndProc(TMessage& message) override;

 private:
  friend class TPageControl;
  TPageControl* FPageControl = nullptr;
  bool FTabVisible = true;
  int FImageIndex = -1;
};

class TPageControl : public TCustomTabControl {
 public:
  explicit TPageControl(TComponent* owner);
  ~TPageControl() override;
  int PageCount() const { return static_cast<int>(FPages.size()); }
  TTabSheet* Pages(int index) const { return FPages.at(static_cast<size_t>(index)); }
  TTabSheet* ActivePage() const { return FActivePage; }
  void SetActivePage(TTabSheet* page);
  int ActivePageIndex() const;
  void SetActivePageIndex(int index);
  // The next (or previous) page after current, wrapping; only pages with a tab when
  // checkTabVisible. nullptr when there is none.
  TTabSheet* FindNextPage(TTabSheet* current, bool goForward, bool checkTabVisible) const;
  // Moves to the next page with a tab as a user would (OnChanging may refuse).
  void SelectNextPage(bool goForward);

 protected:
  int GetImageIndex(int tabIndex) override;
  void Change() override;
  void AlignControls(TRect& rect) override;
  // Ctrl+Tab / Ctrl+Shift+Tab (CM_DIALOGKEY) move to the next / previous page with a tab.
  void WndProc(TMessage& message) override;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* page);
  void RemovePage(TTabSheet* page);
  void MovePage(TTabSheet* page, int index);
  void UpdateTabs();
  TTabSheet* PageForTab(int tabIndex) const;

  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;
};

}  // namespace velvora::platform
