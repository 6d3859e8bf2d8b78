#pragma once
// The packed skin stream, before compression: version, the five whole-window pictures (a flag
// byte, then a BMP when the flag is 0), the count and BMPs of the picture list, and the
// definition text to the end of the stream.

#include <array>
#include <memory>
#include <vector>

#include "platform/base/Stream.h"
#include "platform/base/StringList.h"
#include "platform/graphics/Bitmap.h"

namespace velvora::engine {

using platform::TBitmap;
using platform::TStream;
using platform::TStringList;

struct TPackedSkin {
  int32_t Version = 2;
  // picture, inactive picture, mask, roll-up picture, roll-up mask; empty when absent.
  std::array<TBitmap, 5> Pictures;
  std::vector<std::unique_ptr<TBitmap>> ActivePictures;
  TStringList Lines;
};

// Reads a packed stream from its start. Returns false, having read only the version, when the
// version is 4 or more (a format this reader does not know).
bool ReadPackedSkin(TStream& s, TPackedSkin& skin);

// Writes version 2 with the given pictures (null or empty: absent) and definition lines.
void WritePackedSkin(TStream& s, const std::array<const TBitmap*, 5>& pictures,
                     const std::vector<const TBitmap*>& activePictures, const TStringList& lines);

}  // namespace velvora::engine
