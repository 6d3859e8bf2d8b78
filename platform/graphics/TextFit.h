#pragma once
// A one-line text cut to a width the way DrawText cuts it with DT_END_ELLIPSIS or
// DT_PATH_ELLIPSIS, as a string: for callers that draw the text themselves (with effects).

#include <string>
#include <string_view>

#include "platform/graphics/Font.h"

namespace velvora::platform {

// text as it shows in width pixels in font: whole when it fits, else shortened with an ellipsis
// at its end, or (DT_PATH_ELLIPSIS in flags) before its last path part.
std::string FitTextToWidth(const TFont& font, std::string_view text, int width, unsigned flags);

}  // namespace velvora::platform
