#pragma once
// The column header: a strip of sections (caption, width, alignment, image) in a window of
// class "SysHeader32". The list view makes one as its child in report view; a host may replace
// its procedure (SetWindowProc) and call the previous one for what it does not draw itself.
//
// Messages (HDM_*): the sections are set and read through the procedure (HDM_INSERTITEM,
// HDM_DELETEITEM, HDM_SETITEM, HDM_GETITEM with an HDITEM, HDM_GETITEMCOUNT, HDM_GETITEMRECT),
// HDM_HITTEST tells what lies under a point (HHT_ONHEADER, HHT_ONDIVIDER within 4 pixels of a
// section's right edge, HHT_NOWHERE right of the last section), HDM_LAYOUT proposes the
// header's place at the top of a rectangle and takes its height off that rectangle.
//
// Mouse: a press on a divider tracks it: HDN_BEGINTRACK (a non-zero answer refuses), then
// HDN_TRACK for every move; with HDS_FULLDRAG (FullDrag, the default) the width changes live
// (HDN_ITEMCHANGING, which may refuse, then HDN_ITEMCHANGED); without it a line shows where the
// divider goes and the width changes once on release. The release sends HDN_ENDTRACK. A press
// and release on one section is HDN_ITEMCLICK (sections look pressed with HDS_BUTTONS). A
// double click on a divider is HDN_DIVIDERDBLCLICK. Notifications go to the parent as
// WM_NOTIFY with an NMHEADER.
//
// Painting happens only in WM_PAINT and WM_ERASEBKGND, into the canvas in WParam when given.

#include <string>
#include <vector>

#include "platform/controls/ControlUtils.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/ImageList.h"

namespace velvora::platform {

// --- Messages, styles, notifications
inline constexpr UINT HDM_FIRST = 0x1200;
inline constexpr UINT
  HDM_GETITEMCOUNT = HDM_FIRST + 0, HDM_INSERTITEM = HDM_FIRST + 1, HDM_DELETEITEM = HDM_FIRST + 2,
  HDM_GETITEM = HDM_FIRST + 3, HDM_SETITEM = HDM_FIRST + 4, HDM_LAYOUT = HDM_FIRST + 5,
  HDM_HITTEST = HDM_FIRST + 6, HDM_GETITEMRECT = HDM_FIRST + 7, HDM_SETIMAGELIST = HDM_FIRST + 8,
  HDM_GETIMAGELIST = HDM_FIRST + 9;
inline constexpr DWORD HDS_HORZ = 0x0, HDS_BUTTONS = 0x2, HDS_FULLDRAG = 0x80;
inline constexpr UINT HDI_WIDTH = 0x1, HDI_TEXT = 0x2, HDI_FORMAT = 0x4, HDI_LPARAM = 0x8,
                      HDI_IMAGE = 0x20;
inline constexpr int HDF_LEFT = 0, HDF_RIGHT = 1, HDF_CENTER = 2, HDF_JUSTIFYMASK = 3,
                     HDF_IMAGE = 0x0800, HDF_STRING = 0x4000;
inline constexpr UINT HHT_NOWHERE = 0x1, HHT_ONHEADER = 0x2, HHT_ONDIVIDER = 0x4,
                      HHT_ONDIVOPEN = 0x8, HHT_ABOVE = 0x100, HHT_BELOW = 0x200,
                      HHT_TORIGHT = 0x400, HHT_TOLEFT = 0x800;
inline constexpr UINT HDN_FIRST = static_cast<UINT>(-300);
inline constexpr UINT HDN_ITEMCHANGING = HDN_FIRST - 0, HDN_ITEMCHANGED = HDN_FIRST - 1,
                      HDN_ITEMCLICK = HDN_FIRST - 2, HDN_DIVIDERDBLCLICK = HDN_FIRST - 5,
                      HDN_BEGINTRACK = HDN_FIRST - 6, HDN_ENDTRACK = HDN_FIRST - 7,
                      HDN_TRACK = HDN_FIRST - 8;

// A section as the HDM_* messages pass it; mask names the fields that count. Text is UTF-8.
struct HDITEM {
  UINT mask = 0;
  int cxy = 0;  // width
  std::string pszText;
  int fmt = HDF_LEFT | HDF_STRING;
  LPARAM lParam = 0;
  int iImage = -1;
};
struct HDHITTESTINFO {
  TPoint pt;  // header client coordinates
  UINT flags = 0;
  int iItem = -1;
};
// HDM_LAYOUT: prc comes in as the area the header sits at the top of and goes out without it;
// pwpos receives the header's place (for SetWindowPos).
struct HDLAYOUT {
  TRect* prc = nullptr;
  WINDOWPOS* pwpos = nullptr;
};
struct NMHEADER {
  NMHDR hdr;
  int iItem = -1;
  int iButton = 0;  // 0 left
  HDITEM* pitem = nullptr;
};

class THeaderControl : public TCustomControl {
 public:
  explicit THeaderControl(TComponent* owner);
  ~THeaderControl() override;

  // Through the messages above.
  int SectionCount();
  TRect SectionRect(int index);
  int SectionWidth(int index);
  bool FullDrag() const { return FFullDrag; }
  void SetFullDrag(bool value);
  // The height the header asks for with the current font (HDM_LAYOUT uses it).
  int PreferredHeight();
  // While a divider is dragged without FullDrag: the x of the line that shows where it goes
  // (header client coordinates), else -1.
  int TrackLine() const { return FTracking && !FFullDrag ? FTrackX : -1; }
  bool Tracking() const { return FTracking; }

 protected:
  void CreateParams(TCreateParams& params) override;
  std::string WindowClassName() const override { return "SysHeader32"; }
  void WndProc(TMessage& message) override;
  void EraseBackground(TCanvas& canvas) override;
  void Paint() override;
  virtual void DrawSection(TCanvas& canvas, int index, const TRect& rect, bool pressed);

 private:
  struct TSection {
    std::string Text;
    int Width = 50;
    int Format = HDF_LEFT | HDF_STRING;
    LPARAM Data = 0;
    int Image = -1;
  };
  LRESULT HeaderMessage(TMessage& m, bool& handled);
  TRect RectOf(int index) const;
  HDHITTESTINFO HitTest(TPoint p) const;
  // Sends an HDN_* notification about section index; returns the parent's answer.
  LRESULT Notify(UINT code, int index, HDITEM* item);
  bool ChangeWidth(int index, int width);  // HDN_ITEMCHANGING / ITEMCHANGED; false: refused
  void EndTrack(bool apply);

  std::vector<TSection> FSections;
  TComponentRef<TImageList> FImages;
  bool FFullDrag = true;
  bool FTracking = false;
  int FTrackItem = -1;
  int FTrackOffset = 0;  // pointer x minus the divider's x at the press
  int FTrackX = -1;
  int FPressed = -1;     // section pressed (HDS_BUTTONS look), -1 none
  bool FPressedInside = false;
  int FFontHeight = 0;
};

}  // namespace velvora::platform
