#pragma once
// Messages, styles, notifications and structures of the native controls: list box (LB_*,
// LBN_*, LBS_*), tab control (TCM_*, TCN_*, TCS_*) and owner drawing (WM_DRAWITEM). Numbers are
// the standard ones the engine is written against.
//
// Strings travel as UTF-8: LB_ADDSTRING, LB_INSERTSTRING, LB_FINDSTRING, LB_FINDSTRINGEXACT and
// LB_SELECTSTRING take a NUL-terminated `const char*` in lParam. LB_GETTEXT takes a
// `std::string*` in lParam and fills it (there is no caller buffer to overrun); LB_GETTEXTLEN
// answers the length in bytes.

#include "platform/vcl/VclTypes.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinTypes.h"

namespace velvora::platform {

// --- Owner drawing (WM_DRAWITEM and DRAWITEMSTRUCT come with the window core)
inline constexpr UINT ODT_LISTBOX = 2, ODT_TAB = 101;
inline constexpr UINT ODA_DRAWENTIRE = 0x1, ODA_SELECT = 0x2, ODA_FOCUS = 0x4;
inline constexpr UINT ODS_SELECTED = 0x1, ODS_GRAYED = 0x2, ODS_DISABLED = 0x4,
                      ODS_CHECKED = 0x8, ODS_FOCUS = 0x10;

// --- List box
inline constexpr UINT
  LB_ADDSTRING = 0x0180, LB_INSERTSTRING = 0x0181, LB_DELETESTRING = 0x0182,
  LB_SELITEMRANGEEX = 0x0183, LB_RESETCONTENT = 0x0184, LB_SETSEL = 0x0185,
  LB_SETCURSEL = 0x0186, LB_GETSEL = 0x0187, LB_GETCURSEL = 0x0188, LB_GETTEXT = 0x0189,
  LB_GETTEXTLEN = 0x018A, LB_GETCOUNT = 0x018B, LB_SELECTSTRING = 0x018C,
  LB_GETTOPINDEX = 0x018E, LB_FINDSTRING = 0x018F, LB_GETSELCOUNT = 0x0190,
  LB_GETSELITEMS = 0x0191, LB_SETCOLUMNWIDTH = 0x0195, LB_SETTOPINDEX = 0x0197,
  LB_GETITEMRECT = 0x0198, LB_GETITEMDATA = 0x0199, LB_SETITEMDATA = 0x019A,
  LB_SELITEMRANGE = 0x019B, LB_SETANCHORINDEX = 0x019C, LB_GETANCHORINDEX = 0x019D,
  LB_SETCARETINDEX = 0x019E, LB_GETCARETINDEX = 0x019F, LB_SETITEMHEIGHT = 0x01A0,
  LB_GETITEMHEIGHT = 0x01A1, LB_FINDSTRINGEXACT = 0x01A2, LB_SETCOUNT = 0x01A7,
  LB_INITSTORAGE = 0x01A8, LB_ITEMFROMPOINT = 0x01A9;
inline constexpr LRESULT LB_OKAY = 0, LB_ERR = -1;
// Notifications: HIWORD of WM_COMMAND's wParam, sent to the parent (reflected as CN_COMMAND).
inline constexpr int LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SELCANCEL = 3, LBN_SETFOCUS = 4,
                     LBN_KILLFOCUS = 5;
inline constexpr DWORD
  LBS_NOTIFY = 0x0001, LBS_SORT = 0x0002, LBS_MULTIPLESEL = 0x0008,
  LBS_OWNERDRAWFIXED = 0x0010, LBS_HASSTRINGS = 0x0040, LBS_NOINTEGRALHEIGHT = 0x0100,
  LBS_MULTICOLUMN = 0x0200, LBS_EXTENDEDSEL = 0x0800, LBS_NODATA = 0x2000, LBS_NOSEL = 0x4000;

// --- Tab control
inline constexpr UINT TCM_FIRST = 0x1300;
inline constexpr UINT
  TCM_GETITEMCOUNT = TCM_FIRST + 4, TCM_GETITEMRECT = TCM_FIRST + 10,
  TCM_GETCURSEL = TCM_FIRST + 11, TCM_SETCURSEL = TCM_FIRST + 12, TCM_HITTEST = TCM_FIRST + 13,
  TCM_ADJUSTRECT = TCM_FIRST + 40, TCM_SETITEMSIZE = TCM_FIRST + 41,
  TCM_GETROWCOUNT = TCM_FIRST + 44, TCM_SETMINTABWIDTH = TCM_FIRST + 49;
inline constexpr UINT TCN_FIRST = static_cast<UINT>(-550);
inline constexpr UINT TCN_KEYDOWN = TCN_FIRST, TCN_SELCHANGE = TCN_FIRST - 1,
                      TCN_SELCHANGING = TCN_FIRST - 2;
inline constexpr DWORD
  TCS_BOTTOM = 0x0002, TCS_RIGHT = 0x0002, TCS_FLATBUTTONS = 0x0008, TCS_HOTTRACK = 0x0040,
  TCS_VERTICAL = 0x0080, TCS_BUTTONS = 0x0100, TCS_MULTILINE = 0x0200,
  TCS_FIXEDWIDTH = 0x0400, TCS_RAGGEDRIGHT = 0x0800, TCS_OWNERDRAWFIXED = 0x2000;
inline constexpr UINT TCHT_NOWHERE = 0x1, TCHT_ONITEMICON = 0x2, TCHT_ONITEMLABEL = 0x4,
                      TCHT_ONITEM = TCHT_ONITEMICON | TCHT_ONITEMLABEL;
struct TCHITTESTINFO {
  TPoint pt;
  UINT flags = 0;
};

}  // namespace velvora::platform
