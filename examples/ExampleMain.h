#pragma once
// How the skinned examples start: they find our skins (the build's, or a folder given as the
// first argument), make their main form on it and run it -- scripted, with snapshots, on the
// headless backend, or for a person on a real display.

#include <cstdio>
#include <filesystem>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"

namespace velvora::examples {

// `scripted` drives the shown form on the headless backend and answers the exit status.
template <class TMainForm>
int RunExample(const char* name, int argc, char** argv,
               int (*scripted)(platform::THeadlessBackend&, TMainForm*)) {
  using namespace velvora::platform;
  const std::filesystem::path skins = argc > 1 ? argv[1] : VELVORA_SKINS_DIR;
  if (!std::filesystem::exists(skins / "linen/skin.ini")) {
    std::fprintf(stderr, "%s: no Linen skin under %s (build the 'skins' target)\n", name,
                 skins.string().c_str());
    return 2;
  }
  Application().Initialize();
  Application().SetTitle(name);
  auto* form = new TMainForm(&Application(), skins);
  Application().SetMainForm(form);
  int code = 0;
  if (auto* hb = dynamic_cast<THeadlessBackend*>(&WindowBackend())) {
    code = scripted(*hb, form);
  } else {
    form->Show();
    Application().Run();
  }
  Application().DestroyForms();
  return code;
}

}  // namespace velvora::examples
