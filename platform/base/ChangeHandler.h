#pragma once
// The change event a value-like object (a font, a string list) raises. It belongs to the
// object's holder, not to its value: copying or assigning the object keeps the target's
// handler and never copies the source's, and two objects compare equal whatever their
// handlers are. Without this, `canvas.Font() = control.Font()` would make the canvas's font
// call back into the control.

#include <functional>
#include <utility>

#include "platform/base/Component.h"

namespace velvora::platform {

class TChangeHandler {
 public:
  TChangeHandler() = default;
  TChangeHandler(const TChangeHandler&) {}
  TChangeHandler& operator=(const TChangeHandler&) { return *this; }
  TChangeHandler& operator=(TNotifyEvent handler) {
    FHandler = std::move(handler);
    return *this;
  }
  explicit operator bool() const { return static_cast<bool>(FHandler); }
  // Calls a copy: the handler may replace itself or free the sender's holder.
  void operator()(TObject* sender) const {
    if (!FHandler) return;
    TNotifyEvent handler = FHandler;
    handler(sender);
  }
  friend bool operator==(const TChangeHandler&, const TChangeHandler&) { return true; }

 private:
  TNotifyEvent FHandler;
};

}  // namespace velvora::platform
