#pragma once
// The cursor file reader: an icon directory of type 2 whose entries carry a hot spot, each image
// either a PNG or a headerless device-independent bitmap of doubled height (colour rows, then a
// 1-bit AND mask). Cursor files come from skins and are hostile until read: every offset and size
// is checked against the bytes, sides are limited to kMaxCursorSide, and a file that breaks any
// rule raises EInvalidGraphic (nothing is half-read).
//
// Of several images the one closest to 32 x 32 is taken (first of equals). The picture is pf32bit
// with straight alpha: a 32-bit image's own alpha when it has any, otherwise opaque where the AND
// mask is clear and transparent where it is set (pixels meant to invert the screen are shown
// transparent). The hot spot is kept inside the picture.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/Geometry.h"
#include "platform/graphics/Bitmap.h"

namespace velvora::platform {

inline constexpr int kMaxCursorSide = 256;
inline constexpr int64_t kMaxCursorFileBytes = int64_t(1) << 20;

struct TCursorPicture {
  TBitmap Picture;
  TPoint HotSpot;
};

// Decodes the cursor file in data[0, size). Raises EInvalidGraphic.
TCursorPicture DecodeCursor(const uint8_t* data, size_t size);
// Reads a cursor file. Raises EFOpenError when it cannot be opened, EInvalidGraphic naming the
// file when it is not a cursor this reader takes (or is larger than kMaxCursorFileBytes).
TCursorPicture LoadCursorFile(const std::string& path);

// The application's cursor table, for layers below the window layer (the skin data): the class
// library installs an installer that puts a picture cursor at a cursor number, replacing the one
// there. Without an installer yet (a skin loaded before the first form) the pictures wait, the
// last one per number, and go in when the installer is set; InstallApplicationCursor then
// returns false. SetCursorInstaller answers the installer it replaced.
using TCursorInstaller = std::function<void(int number, const TCursorPicture& cursor)>;
TCursorInstaller SetCursorInstaller(TCursorInstaller installer);
bool InstallApplicationCursor(int number, const TCursorPicture& cursor);

}  // namespace velvora::platform
