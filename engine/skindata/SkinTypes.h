#pragma once
// Enumerations shared by skin records and the runtime objects built from them.

#include <cstdint>

#include "engine/graphics/GraphicsTypes.h"
#include "platform/base/Geometry.h"
#include "platform/graphics/TextTypes.h"

namespace velvora::engine {

using platform::TColor;
using platform::TPoint;
using platform::TRect;

enum class TStdCommand { cmClose, cmMaximize, cmMinimize, cmSysMenu, cmDefault, cmRollUp, cmMinimizeToTray };
enum class TSwitchState { swsOn, swsOff };

// Private window messages of the engine.
enum : uint32_t {
  WM_USER = 1024,
  WM_BEFORECHANGESKINDATA = WM_USER + 201,  // 1225
  WM_CHANGESKINDATA = WM_USER + 202,        // 1226
  WM_AFTERCHANGESKINDATA = WM_USER + 203,   // 1227
  WM_MENUCLOSED = 1228,
  WM_AFTERDISPATCH = 1229,
  WM_CHANGERESSTRDATA = 1274,
  WM_CHECKPARENTBG = 1284,
  WM_CHANGEFORMSKINNABLE = 1294,
  WM_SHOWLAYER = 1424,
  WM_HIDELAYER = 1425,
  WM_SHOWLAYEREDBORDERSCHANGED = 1427,
  WM_AEROBLURCHANGED = 1428,
  WM_AFTERPAINTCOPY = 45512,
  WM_NCPAINTCOPY = 45513,
  WM_PAINTCOPYEMPTY = 48202,
  WM_NCPAINTCOPYEX = 48203,
};

// LPARAM of every skin-change message.
constexpr intptr_t kSkinMessageParam = 1000;

}  // namespace velvora::engine
