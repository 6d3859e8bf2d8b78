/*
 * Chooses the window backend from VELVORA_PLATFORM. Without it, x11 is used when that backend is
 * built and DISPLAY is non-empty, otherwise headless.
 */
#include "platform/backends/default/DefaultBackend.h"

#include <cstdlib>
#include <string>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/base/Exception.h"
#ifdef VELVORA_HAVE_X11
#include "platform/backends/x11/X11Backend.h"
#endif

namespace velvora::platform {

std::unique_ptr<IWindowBackend> CreateDefaultBackend() {
  const char* choice = std::getenv("VELVORA_PLATFORM");
  std::string name = choice ? choice : "";
#ifdef VELVORA_HAVE_X11
  const char* display = std::getenv("DISPLAY");
  if (name.empty() && display && *display) name = "x11";
  if (name == "x11") {
    if (auto x11 = TX11Backend::Open()) return x11;
    // Reached when x11 was asked for or inferred but could not open. The message quotes DISPLAY,
    // which is empty when unset.
    throw Exception("Cannot open the X display \"" + std::string(display ? display : "") + "\"");
  }
#endif
  if (name.empty() || name == "headless") return std::make_unique<THeadlessBackend>();
  // Any other name throws, including "x11" in a build without X11 support.
  throw Exception("Window backend \"" + name + "\" is not available");
}

}  // namespace velvora::platform
