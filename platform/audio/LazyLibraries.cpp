#include "platform/audio/LazyLibraries.h"

#include <dlfcn.h>

#include <array>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/version_major.h>
#include <libavformat/version_major.h>
#include <libavutil/version.h>
#include <libswresample/version_major.h>
}

namespace velvora::platform::lazylib {

namespace {

#define VELVORA_NUMBER_TEXT(n) #n
#define VELVORA_SONAME(lib, major) "lib" #lib ".so." VELVORA_NUMBER_TEXT(major)

// The libraries of a group, in the order they are loaded (each after what it needs); the
// versions are those of the headers the sources were compiled with.
std::vector<const char*> Names(TGroup group) {
  switch (group) {
    case TGroup::FFmpeg:
      return {VELVORA_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),
              VELVORA_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR),
              VELVORA_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
              VELVORA_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR)};
    case TGroup::Pulse: return {"libpulse.so.0", "libpulse-simple.so.0"};
  }
  return {};
}

struct TLoaded {
  std::once_flag once;
  std::vector<void*> handles;  // kept for the process's life
  std::string missing;         // the library that failed to load, if one did
};

TLoaded& Load(TGroup group) {
  static std::array<TLoaded, 2> groups;
  TLoaded& g = groups[size_t(group)];
  std::call_once(g.once, [&g, group] {
    for (const char* name : Names(group)) {
      void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (!handle) {
        g.missing = name;
        return;
      }
      g.handles.push_back(handle);
    }
  });
  return g;
}

}  // namespace

bool Available(TGroup group) { return Load(group).missing.empty(); }

void* Symbol(TGroup group, const char* name) {
  TLoaded& g = Load(group);
  if (!g.missing.empty()) throw EAudioLibrary("cannot load " + g.missing);
  for (auto it = g.handles.rbegin(); it != g.handles.rend(); ++it)
    if (void* f = dlsym(*it, name)) return f;
  throw EAudioLibrary(std::string("no function ") + name + " in " + Names(group).back());
}

}  // namespace velvora::platform::lazylib
