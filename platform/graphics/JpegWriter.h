#pragma once
// Writes a picture as a baseline JPEG (8-bit RGB, alpha dropped).

#include <string>

#include "platform/graphics/Bitmap.h"

namespace velvora::platform {

void SaveJpegToFile(const TBitmap& bitmap, const std::string& file, int quality = 90);

}  // namespace velvora::platform
