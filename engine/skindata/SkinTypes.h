#pragma once
// Enumerations shared by skin records and the runtime objects built from them.

#include <cstdint>

#include "engine/graphics/GraphicsTypes.h"
#include "platform/base/Geometry.h"
#include "platform/graphics/TextTypes.h"
#include "platform/win/WinTypes.h"

namespace velvora::engine {

using platform::TColor;
using platform::TPoint;
using platform::TRect;

enum class TStdCommand { cmClose, cmMaximize, cmMinimize, cmSysMenu, cmDefault, cmRollUp, cmMinimizeToTray };
enum class TSwitchState { swsOn, swsOff };

// The engine's private window messages: the one table of their numbers. Those of the skin
// protocol count from the platform's WM_USER; the picture-capture ones lie above WM_APP, at the
// numbers controls answer to.
inline constexpr platform::UINT
    WM_BEFORECHANGESKINDATA = platform::WM_USER + 201,       // 1225
    WM_CHANGESKINDATA = platform::WM_USER + 202,             // 1226
    WM_AFTERCHANGESKINDATA = platform::WM_USER + 203,        // 1227
    WM_MENUCLOSED = platform::WM_USER + 204,                 // 1228
    WM_AFTERDISPATCH = platform::WM_USER + 205,              // 1229
    WM_CHANGERESSTRDATA = platform::WM_USER + 250,           // 1274
    WM_CHECKPARENTBG = platform::WM_USER + 260,              // 1284
    WM_CHANGEFORMSKINNABLE = platform::WM_USER + 270,        // 1294
    WM_SHOWLAYER = platform::WM_USER + 400,                  // 1424
    WM_HIDELAYER = platform::WM_USER + 401,                  // 1425
    WM_SHOWLAYEREDBORDERSCHANGED = platform::WM_USER + 403,  // 1427
    WM_AEROBLURCHANGED = platform::WM_USER + 404,            // 1428
    WM_AFTERPAINTCOPY = 45512, WM_NCPAINTCOPY = 45513, WM_PAINTCOPYEMPTY = 48202,
    WM_NCPAINTCOPYEX = 48203;
static_assert(WM_BEFORECHANGESKINDATA == 1225 && WM_AEROBLURCHANGED == 1428,
              "programs and skins know these numbers");

// LPARAM of every skin-change message.
constexpr intptr_t kSkinMessageParam = 1000;

}  // namespace velvora::engine
