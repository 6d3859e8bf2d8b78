#pragma once
// Drawing that every skinned control shares: what lies behind a control (GetParentImage), the
// dotted focus frame, the glyph-and-caption layout of buttons, the client area filled from a
// tile of the skin, and the plain looks of the default (unskinned) controls.

#include <functional>
#include <memory>
#include <string>

#include "engine/graphics/SPUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/vcl/Control.h"
#include "platform/vcl/Timer.h"

namespace velvora::platform {
class TImageList;
}

namespace velvora::engine {

enum class TspButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// Paints what lies behind control into canvas (sized like the control, its origin at the
// control's top-left): the parent's background and client, then every visible windowless
// sibling in front of it in z-order up to the control itself. Nothing without a parent.
void GetParentImage(platform::TControl* control, platform::TCanvas& canvas);

// A dotted frame one pixel inside r (its right and bottom one smaller) in the font colour:
// pixels alternate clockwise from the top-left, the phase carrying on round the corners; the
// first pixel is left out when the frame's width or height is odd.
void DrawSkinFocusRect(platform::TCanvas& c, const TRect& r);

// Places a GW x GH glyph and a TW x TH text in r (margin -1: the pair centred). Spacing counts
// as 0 without a glyph.
struct TspButtonPlacement {
  TPoint Glyph, Text;
  friend bool operator==(const TspButtonPlacement&, const TspButtonPlacement&) = default;
};
TspButtonPlacement CalcButtonLayout(TspButtonLayout layout, const TRect& r, int gw, int gh, int tw,
                                    int th, int margin, int spacing);

// What a button shows inside r: a frame of a glyph strip (or an image of a list) and a
// word-wrapped caption, laid out by CalcButtonLayout, with an optional colour marker.
struct TspButtonContent {
  int Margin = -1, Spacing = 1;
  TspButtonLayout Layout = TspButtonLayout::blGlyphLeft;
  bool PressedOffset = false;
  bool DrawMarker = false;
  TColor MarkerColor = 0;
  std::string Caption;
};
void DrawGlyphAndText(platform::TCanvas& c, const TRect& r, const TspButtonContent& content,
                      const platform::TBitmap* glyph, int glyphNum, int numGlyphs);
void DrawImageAndText(platform::TCanvas& c, const TRect& r, const TspButtonContent& content,
                      const platform::TImageList* images, int imageIndex, bool enabled);

// Fills area of c from tile: stretched over it (spstFull), stretched across and repeated along
// (spstHorz: to the area's height, repeated left to right; spstVert the other way), or, without
// stretch, repeated in rows and columns from the area's top-left. An empty area or tile draws
// nothing.
void TileClientArea(platform::TCanvas& c, const TRect& area, const platform::TBitmap& tile,
                    bool stretch, TspStretchType stretchType);

// A stopped timer that calls tick: controls start and stop it, never free it in its own tick.
std::unique_ptr<platform::TTimer> MakeIdleTimer(std::function<void()> tick);

// --- Geometry from skins
// Skin coordinates cut to +-2^24 (no picture or window comes near), so that sums and products
// of two of them cannot overflow.
int SaneCoord(int v);
TPoint SanePoint(TPoint p);
TRect SaneRect(const TRect& r);

// --- Keys and the wheel
// The four arrow keys (what a control that steps by them claims through CM_WANTSPECIALKEY).
bool IsArrowKey(platform::WPARAM key);
// The step an arrow key asks of a value control: Left -1 and Right +1; Up +1 and Down -1 when
// up raises the value (track bars), the other way round when it lowers it (scroll bars); 0 for
// other keys.
int ArrowKeyStep(unsigned key, bool upRaises);
// The signed wheel turn in a WM_MOUSEWHEEL's WParam.
int WheelDelta(platform::WPARAM wParam);

// --- Values in a range (track bars, scroll bars, gauges, sliders)
// (value - lo) / (hi - lo) cut to 0..1; 0 for an empty or upside-down range.
double RangeFactor(double value, double lo, double hi);
// value inside lo..hi; lo when the range is upside down.
int ClampToRange(int value, int lo, int hi);
// Rounded half to even, as the controls' value arithmetic rounds.
int RoundEven(double v);

// A value kept inside its range, as track bars, gauges and sliders keep theirs: moving an end
// pulls the value in (an upside-down range holds its minimum).
class TspRangeValue {
 public:
  TspRangeValue(int min, int max, int value)
      : FMin(min), FMax(max), FValue(ClampToRange(value, min, max)) {}
  int Min() const { return FMin; }
  int Max() const { return FMax; }
  int Value() const { return FValue; }
  // RangeFactor of the value.
  double Factor() const { return RangeFactor(FValue, FMin, FMax); }
  // The value at factor k (0..1) of the range.
  int ValueAt(double k) const { return FMin + RoundEven((double(FMax) - FMin) * k); }
  void SetRange(int min, int max);
  // Clamped; false when that is the value held.
  bool SetValue(int value);

 private:
  int FMin, FMax, FValue;
};

// Where a thumb of the given length lies on a track from start to end at factor k: its travel
// (Offset1 to Offset2, where its centre can go) and its offset in it (BOffset).
struct TspThumbTravel {
  int Offset1 = 0, Offset2 = 0, BOffset = 0;
};
TspThumbTravel PlaceThumb(int start, int end, int length, double k);
// The factor (0..1) of an offset along a travel; 0 where the thumb cannot travel.
double TravelFactor(const TspThumbTravel& t, double offset);

// The messages a focusable value control (track bar, scroll bar) answers alike: it claims the
// arrow keys when it can take the focus and, while focused, turns the wheel into wheel(delta);
// a change of the focus repaints. True when m has been answered.
bool ValueControlMessage(platform::TWinControl& c, platform::TMessage& m, bool canFocus,
                         const std::function<void(int delta)>& wheel);
// c (a system colour taken as what it stands for) with its brightness lowered by percent.
TColor DarkerColor(TColor c, int percent);

// The plain push-button face: a one-pixel frame and a fill, pressed, hot or normal.
enum class TspDefaultFace { dfNormal, dfHot, dfPressed };
// normalFrame: the frame's colour in the normal face.
void DrawDefaultButtonFace(platform::TCanvas& c, const TRect& r, TspDefaultFace face,
                           TColor normalFrame = platform::clBtnShadow);

}  // namespace velvora::engine
