// A client-mode skinned form under a real server: the window takes the shape of the skin's
// mask, read back from the server.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "engine/form/Velvora.h"
#include "engine/graphics/SPUtils.h"
#include "platform/backends/x11/X11Backend.h"
#include "platform/vcl/Application.h"
#include "platform/win/WinApi.h"
#include "skins/generator/Skins.h"
#include "tests/x11/XServer.h"
// Last: Xlib's macros clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace velvora::platform::test {
namespace {

TEST(X11SkinnedForm, ClientModeFormHasTheMaskShape) {
  VELVORA_REQUIRE_X();
  auto backend = TX11Backend::Open(XServer().display);
  ASSERT_TRUE(backend);
  TX11Backend* xb = backend.get();
  InstallWindowBackend(std::move(backend));
  const auto dir = std::filesystem::temp_directory_path() / ("velvora-x11-form-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  skins::GeneratePlayerSkin(dir.string(), 0);

  auto* form = new TForm(&Application());
  form->SetBorderStyle(bsNone);
  form->SetBounds(60, 60, 50, 50);
  auto* v = new engine::TspVelvora(form);
  v->SetSupportNCArea(false);
  auto* sd = new engine::TspSkinData(form);
  sd->SetShowLayeredBorders(false);
  v->SetSkinData(sd);
  sd->LoadFromFile((dir / "TinyDeck/skins/default/skin.ini").string());
  form->Show();
  const TNativeId id = GetNativeWindow(form->WindowHandle());
  EXPECT_TRUE(PumpUntil([&] { return xb->IsMapped(id); }));
  PumpFor(50);
  xb->Sync();

  TXConnection x;
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(*x, static_cast<Window>(xb->XWindowOf(id)),
                                          ShapeBounding, &count, &ordering);
  std::vector<TRect> got;
  for (int i = 0; i < count; ++i)
    got.push_back({rects[i].x, rects[i].y, rects[i].x + rects[i].width, rects[i].y + rects[i].height});
  if (rects) XFree(rects);
  EXPECT_EQ(TRegion(got), engine::CreateRegionFromBitmap(sd->Content().Mask));
  EXPECT_GT(count, 1);  // the face has rounded corners: more than one rectangle

  Application().DestroyForms();
  ResetWindowCore();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velvora::platform::test
