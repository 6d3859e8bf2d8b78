#pragma once
// The skinned form's geometry at the window's current size: the skin's corner points,
// rectangles and mask strips moved to where they fall in the window (window coordinates;
// client coordinates in client mode). The form computes it on every size and skin change
// (CalcSkinRects, ArrangeObjects, SetFormRegion, CalcDefRects) and hands it out read-only.

#include "engine/skindata/SkinTypes.h"
#include "platform/graphics/Bitmap.h"

namespace velvora::engine {

using platform::TBitmap;

struct TspFormLayout {
  // The window size the geometry was computed for.
  int FormWidth = 0, FormHeight = 0;
  // The four inner corners that bound the fixed corner parts of the skin picture.
  TPoint NewLTPoint, NewRTPoint, NewLBPoint, NewRBPoint;
  TRect NewClRect, NewCaptionRect, NewButtonsRect;
  int NewButtonsOffset = 0;
  // Buttons placed from the left; the skin's button area lies in the picture's left half.
  bool NewButtonsInLeft = false, ButtonsInLeft = false;
  // The part of the window that is certainly opaque.
  TRect NewMaskRectArea;
  // Inner corners of the four sizing corners.
  TPoint NewHitTestLTPoint, NewHitTestRTPoint, NewHitTestLBPoint, NewHitTestRBPoint;
  // The caption of the frame drawn without a skin; the main-menu and icon areas.
  TRect NewDefCaptionRect, NewMainMenuRect, NewIconRect;
  // The size grip (empty when the skin has none).
  TRect SizeGripArea;
  // The four border strips of the mask stretched to the current size.
  TBitmap RMTop, RMBottom, RMLeft, RMRight;
};

}  // namespace velvora::engine
