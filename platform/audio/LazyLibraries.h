#pragma once
// FFmpeg and PulseAudio are loaded when first used instead of when a program starts: with what
// they pull in they are over a hundred shared libraries, whose loading takes several times as
// long as the rest of a player's start-up, while a program that plays nothing yet needs none
// of them. The audio sources call them through VELVORA_FFMPEG(fn)(...) and
// VELVORA_PULSE(fn)(...): the function is looked up once per call site (its type taken from the
// library's own declaration) and called.

#include <string>

#include "platform/base/Exception.h"

namespace velvora::platform::lazylib {

enum class TGroup { FFmpeg, Pulse };

class EAudioLibrary : public Exception {
 public:
  using Exception::Exception;
};

// Whether the group's libraries load; the first call (from any thread) loads them. Entry points
// ask this first and fail the ordinary way (no decoder, no sound server) when they do not.
bool Available(TGroup group);

// The address of the function `name` in the group's libraries (loaded as by Available); throws
// EAudioLibrary when it cannot be had.
void* Symbol(TGroup group, const char* name);

}  // namespace velvora::platform::lazylib

#define VELVORA_LAZY_CALL(group, fn)                                                         \
  ([]() -> decltype(&::fn) {                                                                 \
    static const auto resolved = reinterpret_cast<decltype(&::fn)>(                          \
        ::velvora::platform::lazylib::Symbol(::velvora::platform::lazylib::TGroup::group, #fn)); \
    return resolved;                                                                         \
  }())
#define VELVORA_FFMPEG(fn) VELVORA_LAZY_CALL(FFmpeg, fn)
#define VELVORA_PULSE(fn) VELVORA_LAZY_CALL(Pulse, fn)
