#pragma once
// The list of open forms and synchronous delivery of a message to one of them. The window
// layer installs the real directory; until one is installed (and in tests), a directory of
// listeners stands in.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Component.h"

namespace velvora::platform {

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

struct OpenForm {
  uintptr_t handle = 0;    // the form's window handle
  std::string className;   // class name of the form, e.g. "TspFormLayerWindow"
  TComponent* form = nullptr;
};

class IFormDirectory {
 public:
  virtual ~IFormDirectory() = default;
  // All open forms of the application in the platform's form-list order.
  virtual std::vector<OpenForm> OpenForms() const = 0;
  virtual LRESULT SendMessage(uintptr_t handle, uint32_t msg, WPARAM wparam, LPARAM lparam) = 0;
};

// The installed directory, never null (an empty one when nothing is installed).
IFormDirectory& FormDirectory();
// Installs a directory; nullptr goes back to the empty one. Returns the previous one.
IFormDirectory* SetFormDirectory(IFormDirectory* directory);

}  // namespace velvora::platform
