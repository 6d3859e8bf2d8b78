#pragma once
// The one place that decides which window system the core talks to. The window core asks for its
// backend here when it starts, so the core never includes a backend and no layer includes one
// above it.

#include <memory>

#include "platform/backends/Backend.h"

namespace velvora::platform {

// VELVORA_PLATFORM=headless|x11 chooses; without it x11 is used when DISPLAY is set and the x11
// backend was built, else headless. Throws Exception naming the display or the backend when the
// chosen one cannot start.
std::unique_ptr<IWindowBackend> CreateDefaultBackend();

}  // namespace velvora::platform
