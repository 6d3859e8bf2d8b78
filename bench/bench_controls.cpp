// The native list box with 100,000 items, on the headless core:
// - adding them (Items().Add through LB_ADDSTRING, in one BeginUpdate/EndUpdate) against
//   pushing the same strings into a std::vector<std::string>;
// - scrolling one page and repainting through the core (WM_VSCROLL, then WM_ERASEBKGND and
//   WM_PAINT into the window's back buffer) against filling a canvas of the list's client size
//   and drawing the visible rows' texts straight onto it.
// It also prints the bytes each item takes beyond its text.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/base/SysColors.h"
#include "platform/controls/ListBox.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"

using namespace velvora::platform;

namespace {

constexpr int kItems = 100000;

const std::vector<std::string>& Strings() {
  static const std::vector<std::string> strings = [] {
    std::vector<std::string> s;
    s.reserve(kItems);
    for (int i = 0; i < kItems; ++i) s.push_back("Track " + std::to_string(i) + " - some title");
    return s;
  }();
  return strings;
}

struct World {
  TForm* form = nullptr;
  TListBox* list = nullptr;
  World() {
    InstallWindowBackend(std::make_unique<THeadlessBackend>());
    form = new TForm(&Application());
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 400, 600);
    list = new TListBox(form);
    list->SetParent(form);
    list->SetBorderStyle(bsNone);
    list->SetBounds(0, 0, 300, 560);
    form->Show();
    ProcessMessages();
  }
  ~World() {
    Application().DestroyForms();
    ResetWindowCore();
  }
};

void BM_ListBoxAdd(benchmark::State& state) {
  World world;
  const auto& strings = Strings();
  for (auto _ : state) {
    TListBoxStrings& items = world.list->Items();
    items.BeginUpdate();
    items.Clear();
    for (const std::string& s : strings) items.Add(s);
    items.EndUpdate();
    benchmark::DoNotOptimize(world.list->Count());
  }
  static bool printed = false;
  if (!printed) {
    printed = true;
    std::printf("list box: %zu bytes per item beyond its text\n",
                world.list->ItemStorageBytes() / static_cast<size_t>(world.list->Count()));
  }
}
BENCHMARK(BM_ListBoxAdd)->Unit(benchmark::kMillisecond);

void BM_VectorPush(benchmark::State& state) {
  const auto& strings = Strings();
  for (auto _ : state) {
    std::vector<std::string> v;
    for (const std::string& s : strings) v.push_back(s);
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_VectorPush)->Unit(benchmark::kMillisecond);

void BM_ListBoxPageRepaint(benchmark::State& state) {
  World world;
  TListBox* list = world.list;
  list->Items().Assign(Strings());
  HWND h = list->Handle();
  UpdateWindow(h);
  bool down = true;
  for (auto _ : state) {
    list->Perform(WM_VSCROLL, down ? SB_PAGEDOWN : SB_PAGEUP, 0);
    UpdateWindow(h);
    if (list->TopIndex() > kItems / 2) down = false;
    if (list->TopIndex() == 0) down = true;
  }
}
BENCHMARK(BM_ListBoxPageRepaint)->Unit(benchmark::kMicrosecond);

void BM_CanvasRows(benchmark::State& state) {
  World world;  // the same font set-up and item height
  TListBox* list = world.list;
  const auto& strings = Strings();
  const int h = list->ItemHeight();
  const int rows = list->ClientHeight() / h + 1;
  TBitmap bitmap(list->ClientWidth(), list->ClientHeight(), TPixelFormat::pf32bit);
  TCanvas canvas(bitmap);
  canvas.Font() = list->Font();
  canvas.SetBkMode(TRANSPARENT);
  int top = 0;
  for (auto _ : state) {
    canvas.Brush().SetColor(ColorToRGB(clWindow));
    canvas.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
    for (int r = 0; r < rows && top + r < kItems; ++r)
      canvas.TextOut(2, r * h, strings[static_cast<size_t>(top + r)]);
    top = (top + rows) % (kItems / 2);
  }
}
BENCHMARK(BM_CanvasRows)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return velvora::bench::RunWithRatios(argc, argv,
                                       {{"BM_ListBoxAdd", "BM_VectorPush"},
                                        {"BM_ListBoxPageRepaint", "BM_CanvasRows"}});
}
