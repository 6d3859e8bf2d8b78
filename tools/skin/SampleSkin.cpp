/*
 * Writes a small skin folder to disk: generated pictures in several pixel formats, 1-bit masks, an
 * alpha glow and a JPEG, plus a skin.ini made from the kDefinition text. WriteSkin saves each
 * picture under the file name the definition's [PICTURES] section lists, then writes the
 * definition and returns the path of skin.ini. WriteSampleSkin uses the text as it is.
 * WriteCatalogueSkin keeps the text up to [SKINOBJECTS] and appends CatalogueRecords() in place of
 * the rest.
 */
#include "tools/skin/SampleSkin.h"

#include <filesystem>

#include "platform/base/StringList.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/JpegWriter.h"

namespace velvora::tools {

using platform::TBitmap;
using platform::TPixelFormat;

namespace {
// Every pixel gets its own colour, so that a wrong offset anywhere shows.
TBitmap Gradient(int w, int h, TPixelFormat format) {
  // Pixels are set in 32-bit, and the bitmap is converted to the requested format at the end. With
  // w 160, x 80 gives red 80*255/159 = 128. max(1, w-1) keeps a one-pixel-wide bitmap from
  // dividing by zero.
  TBitmap b(w, h, TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, 0xFF000000u | uint32_t(x * 255 / std::max(1, w - 1)) << 16 |
                           uint32_t(y * 255 / std::max(1, h - 1)) << 8 | uint32_t((x ^ y) & 0xFF));
  b.SetPixelFormat(format);
  return b;
}

// A window outline: black (inside the window) with white rounded-off corners (outside).
TBitmap Mask(int w, int h, int corner) {
  TBitmap b(w, h, TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // dx and dy measure how far a pixel lies beyond the square inset by corner, and are 0 along
      // the straight edges. With corner 12, pixel (0, 0) has dx = dy = 12, and 288 > 144 makes it
      // white.
      const int dx = std::max({corner - x, x - (w - 1 - corner), 0});
      const int dy = std::max({corner - y, y - (h - 1 - corner), 0});
      b.SetPixel(x, y, dx * dx + dy * dy > corner * corner ? 0xFFFFFFFFu : 0xFF000000u);
    }
  // The conversion to 1 bit comes after drawing, so the mask holds just the two colours.
  b.SetPixelFormat(TPixelFormat::pf1bit);
  return b;
}

TBitmap Bands(int w, int h, TPixelFormat format) {
  static const uint32_t colours[] = {0xFF202840, 0xFF3050A0, 0xFF60A0E0, 0xFFE0E8F0,
                                     0xFFA03030, 0xFF30A050, 0xFFE0C040, 0xFF808080};
  TBitmap b(w, h, TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, colours[(x / 4 + y / 4) % 8]);
  b.SetPixelFormat(format);
  return b;
}

TBitmap Glow(int w, int h) {
  TBitmap b(w, h, TPixelFormat::pf32bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // d is the doubled Manhattan distance from the centre, and alpha falls linearly to 0 at the
      // corners. With w = h = 24, the centre gives 255, while (0, 0) gives d 48 and alpha 0.
      const int d = std::abs(2 * x - w) + std::abs(2 * y - h);
      const uint32_t a = uint32_t(std::max(0, 255 - d * 255 / (w + h)));
      b.SetPixel(x, y, a << 24 | 0x40A0FF);
    }
  return b;
}

// The numbered [PICTURES] entries 0 to 2 name buttons.bmp, glow.bmp and photo.jpg. Every file name
// listed in this text matches one that WriteSkin writes.
const char kDefinition[] =
    "[VERSION]\n"
    "ver=2\n"
    "skinname=Velvora Sample\n"
    "skinauthor=Velvora developers\n"
    "authoremail=\n"
    "authorurl=\n"
    "skincomments=A small skin that shows what a skin folder holds\n"
    "\n"
    "[PICTURES]\n"
    "picture=picture.bmp\n"
    "inactivepicture=inactive.bmp\n"
    "mask=mask.bmp\n"
    "rolluppicture=rollup.bmp\n"
    "rollupmask=rollupmask.bmp\n"
    "activepicturescount=3\n"
    "0=buttons.bmp\n"
    "1=glow.bmp\n"
    "2=photo.jpg\n"
    "\n"
    "[CURSORS]\n"
    "startcursorindex=1\n"
    "cursorscount=0\n"
    "\n"
    "[FORMINFO]\n"
    "lefttoppoint=20,24\n"
    "righttoppoint=140,24\n"
    "leftbottompoint=20,90\n"
    "rightbottompoint=140,90\n"
    "clientrect=8,24,152,104\n"
    "bgpictureindex=2\n"
    "buttonsrect=120,4,156,20\n"
    "captionrect=24,4,116,20\n"
    "maskrectarea=0,0,0,0\n"
    "hittestlefttoppoint=0,5\n"
    "topstretch=1\n"
    "stretchtype=sthorz\n"
    "borderwidth=4\n"
    "formminwidth=120\n"
    "formminheight=80\n"
    "inactiveeffect=iedarkness\n"
    "statusbarname=status\n"
    "\n"
    "[POPUPWINDOW]\n"
    "windowpictureindex=0\n"
    "lefttoppoint=4,4\n"
    "itemsrect=4,4,60,28\n"
    "scrollmarkercolor=16711680\n"
    "\n"
    "[HINTWINDOW]\n"
    "windowpictureindex=0\n"
    "clientrect=3,3,61,29\n"
    "fontname=Liberation Sans\n"
    "fontheight=12\n"
    "fontstyle=fsbold\n"
    "\n"
    "[LAYERFRAME]\n"
    "pictureindex=-1\n"
    "\n"
    "[SKINAREAS]\n"
    "count=2\n"
    "0=client:8,24,152,104;1,1,1,1,1\n"
    "1=grip:140,100,160,120;1,0,0,1,1\n"
    "\n"
    "[SKINCOLORS]\n"
    "cbtnface=14737632\n"
    "cbtntext=2105376\n"
    "cwindow=16777215\n"
    "cwindowtext=0\n"
    "chighlight=10506272\n"
    "chighlighttext=16777215\n"
    "cbtnhighlight=16777215\n"
    "cbtnshadow=8421504\n"
    "c3dlight=12632256\n"
    "c3ddkshadow=4210752\n"
    "\n"
    "[SKINOBJECTS]\n"
    "count=2\n"
    "0=PowerSwitch:switch\n"
    "1=Display:userobject\n"
    "\n"
    "[PowerSwitch]\n"
    "hint=Power\n"
    "activepictureindex=0\n"
    "skinrect=10,108,26,116\n"
    "activeskinrect=0,0,16,8\n"
    "morphing=1\n"
    "morphkind=mkleftslide\n"
    "glowlayerpictureindex=1\n"
    "glowlayeralphablendvalue=200\n"
    "\n"
    "[Display]\n"
    "rollup=0\n"
    "skinrect=30,40,130,80\n"
    "cursorindex=2\n"
    "\n"
    "[SKINCONTROLS]\n"
    "count=2\n"
    "0=meter:framegauge\n"
    "1=lamp:switch\n"
    "\n"
    "[meter]\n"
    "pictureindex=0\n"
    "skinrect=0,8,64,16\n"
    "framescount=4\n"
    "framesplacement=fpvertical\n"
    "\n"
    "[lamp]\n"
    "pictureindex=0\n"
    "skinrect=16,0,32,8\n"
    "framescount=2\n";
}  // namespace

namespace {
std::string WriteSkin(const std::string& folder, const std::string& definition) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  auto path = [&](const char* name) { return (fs::path(folder) / name).string(); };
  // The picture and its mask share 160×120, and the rollup pair shares 160×24, so each mask
  // matches its picture's size.
  Gradient(160, 120, TPixelFormat::pf24bit).SaveToFile(path("picture.bmp"));
  Bands(160, 120, TPixelFormat::pf8bit).SaveToFile(path("inactive.bmp"));
  Mask(160, 120, 12).SaveToFile(path("mask.bmp"));
  Bands(160, 24, TPixelFormat::pf4bit).SaveToFile(path("rollup.bmp"));
  Mask(160, 24, 8).SaveToFile(path("rollupmask.bmp"));
  Gradient(64, 32, TPixelFormat::pf24bit).SaveToFile(path("buttons.bmp"));
  Glow(24, 24).SaveToFile(path("glow.bmp"));
  platform::SaveJpegToFile(Gradient(48, 32, TPixelFormat::pf24bit), path("photo.jpg"));
  platform::TStringList lines;
  lines.SetText(definition);
  lines.SaveToFile(path("skin.ini"));
  // The returned path names the definition file inside the folder.
  return path("skin.ini");
}
}  // namespace

std::string WriteSampleSkin(const std::string& folder) { return WriteSkin(folder, kDefinition); }

std::string WriteCatalogueSkin(const std::string& folder) {
  const std::string sample = kDefinition;
  // Everything from [SKINOBJECTS] on is replaced by CatalogueRecords(), including the object and
  // control sections and their own sections. The earlier sections stay as they are.
  return WriteSkin(folder, sample.substr(0, sample.find("[SKINOBJECTS]")) + CatalogueRecords());
}

}  // namespace velvora::tools
