#pragma once
// A picture of a skin without the windowing layers: the form at a chosen size with its frame,
// its objects in normal state and its shape, and under it a sheet with every control skin
// record drawn at a typical size and labelled with its name.

#include <string>
#include <vector>

#include "engine/skindata/SkinData.h"
#include "platform/base/Geometry.h"
#include "platform/graphics/Bitmap.h"

namespace velvora::tools {

struct TSkinPreviewTile {
  std::string Name;
  platform::TRect Rect;  // where the control's picture is, in the preview
};

struct TSkinPreview {
  platform::TBitmap Picture;  // 32-bit; outside the form's shape alpha is 0
  platform::TRect Form;       // the form, at (0, 0); empty for a skin without a main picture
  bool Resizable = false;     // false: the form was drawn at the picture's own size
  std::vector<TSkinPreviewTile> Tiles;
};

// The form is width x height (0 = the picture's size) when the skin can be resized.
TSkinPreview RenderSkinPreview(const engine::TspSkinData& sd, int width, int height);

// Where an object of skin rectangle r lies on a form of the new size, as the skinned form
// places it: corner zones move with their corner, rectangles spanning two zones stretch.
platform::TRect MapObjectRect(const engine::TspSkinData& sd, const platform::TRect& r, int width, int height);

}  // namespace velvora::tools
