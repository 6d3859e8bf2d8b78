// The native list box and list view (report layout) with 100,000 items, on the headless core:
// - adding them (Items().Add through LB_ADDSTRING, in one BeginUpdate/EndUpdate) against
//   pushing the same strings into a std::vector<std::string>;
// - scrolling one page and repainting through the core (WM_VSCROLL, then WM_ERASEBKGND and
//   WM_PAINT into the window's back buffer) against filling a canvas of the list's client size
//   and drawing the visible rows' texts straight onto it.
// It also prints the bytes each item takes beyond its text.
// The list view's pair: Items().Add through LVM_INSERTITEM (with its LVN_INSERTITEM to the
// form) against the vector; a page of rows scrolled and repainted against the same canvas
// drawing.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/base/SysColors.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/ListView.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"

using namespace velvora::platform;

namespace {

// Items per list. The page-repaint loops also turn back once the top row passes half of this
// count.
constexpr int kItems = 100000;

// Built on first call, in a benchmark's setup, and shared. Every side adds and draws the same
// strings, and none times making them.
const std::vector<std::string>& Strings() {
  static const std::vector<std::string> strings = [] {
    std::vector<std::string> s;
    s.reserve(kItems);
    for (int i = 0; i < kItems; ++i) s.push_back("Track " + std::to_string(i) + " - some title");
    return s;
  }();
  return strings;
}

// Each benchmark builds its own World: a borderless form holding a borderless 300x560 list box on
// the headless backend. ProcessMessages after Show lets the creation and first paint messages run
// before anything is timed. The destructor destroys the forms and resets the window core, so the
// next World starts from nothing.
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
    // Clearing first keeps each iteration adding into an empty list; otherwise the count would
    // grow by kItems per iteration.
    items.Clear();
    for (const std::string& s : strings) items.Add(s);
    items.EndUpdate();
    benchmark::DoNotOptimize(world.list->Count());
  }
  // The library may call a benchmark function more than once while it picks an iteration count, so
  // the per-item size is printed only the first time.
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
    // A new vector is made each iteration with no reserve, so the reference pays its own
    // allocation and regrowth.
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
  // Paints the filled list once, so the first iteration does not carry the first full paint.
  UpdateWindow(h);
  bool down = true;
  for (auto _ : state) {
    // Perform handles the scroll at once. UpdateWindow then runs the pending WM_ERASEBKGND and
    // WM_PAINT.
    list->Perform(WM_VSCROLL, down ? SB_PAGEDOWN : SB_PAGEUP, 0);
    UpdateWindow(h);
    // Walks down until the top row passes 50,000, then back up to row 0, so every iteration really
    // moves a page. At the list's end, SB_PAGEDOWN would change nothing and paint nothing.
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
  // One extra row covers the partly visible one at the bottom: a 560-pixel client with 16-pixel
  // rows would give 35 + 1 = 36.
  const int rows = list->ClientHeight() / h + 1;
  TBitmap bitmap(list->ClientWidth(), list->ClientHeight(), TPixelFormat::pf32bit);
  TCanvas canvas(bitmap);
  // Uses the same font as the list, so the texts measure and draw at the same size.
  canvas.Font() = list->Font();
  // The fill below already paints the background, so TextOut draws only glyphs.
  canvas.SetBkMode(TRANSPARENT);
  int top = 0;
  for (auto _ : state) {
    canvas.Brush().SetColor(ColorToRGB(clWindow));
    canvas.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
    for (int r = 0; r < rows && top + r < kItems; ++r)
      canvas.TextOut(2, r * h, strings[static_cast<size_t>(top + r)]);
    // Advances a page and wraps at kItems / 2, covering the same top half of the list the repaint
    // walks. With 36 rows the tops run 0, 36, 72 and on.
    top = (top + rows) % (kItems / 2);
  }
}
BENCHMARK(BM_CanvasRows)->Unit(benchmark::kMicrosecond);

// The list box World again, but with a list view in report layout, one 300-pixel column and no
// header, so its client area holds only rows.
struct ListViewWorld {
  TForm* form = nullptr;
  TListView* list = nullptr;
  ListViewWorld() {
    InstallWindowBackend(std::make_unique<THeadlessBackend>());
    form = new TForm(&Application());
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 400, 600);
    list = new TListView(form);
    list->SetParent(form);
    list->SetBorderStyle(bsNone);
    list->SetViewStyle(TViewStyle::vsReport);
    list->SetShowColumnHeaders(false);
    list->Columns().Add()->SetWidth(300);
    list->SetBounds(0, 0, 300, 560);
    form->Show();
    ProcessMessages();
  }
  ~ListViewWorld() {
    Application().DestroyForms();
    ResetWindowCore();
  }
  // Used by BM_ListViewAdd in its timed loop and by BM_ListViewPageRepaint as untimed setup.
  void Fill() {
    TListItems& items = list->Items();
    items.BeginUpdate();
    items.Clear();
    for (const std::string& s : Strings()) items.Add(s);
    items.EndUpdate();
  }
};

void BM_ListViewAdd(benchmark::State& state) {
  ListViewWorld world;
  for (auto _ : state) {
    world.Fill();
    benchmark::DoNotOptimize(world.list->Count());
  }
  static bool printed = false;
  if (!printed) {
    printed = true;
    std::printf("list view: %zu bytes per item beyond its text\n",
                world.list->ItemStorageBytes() / static_cast<size_t>(world.list->Count()));
  }
}
BENCHMARK(BM_ListViewAdd)->Unit(benchmark::kMillisecond);

void BM_ListViewPageRepaint(benchmark::State& state) {
  ListViewWorld world;
  TListView* list = world.list;
  world.Fill();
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
BENCHMARK(BM_ListViewPageRepaint)->Unit(benchmark::kMicrosecond);

void BM_ListViewCanvasRows(benchmark::State& state) {
  ListViewWorld world;  // the same font and row height
  TListView* list = world.list;
  const auto& strings = Strings();
  const int h = list->RowHeight();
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
BENCHMARK(BM_ListViewCanvasRows)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // BM_VectorPush is the reference for both list controls' adds.
  return velvora::bench::RunWithRatios(argc, argv,
                                       {{"BM_ListBoxAdd", "BM_VectorPush"},
                                        {"BM_ListBoxPageRepaint", "BM_CanvasRows"},
                                        {"BM_ListViewAdd", "BM_VectorPush"},
                                        {"BM_ListViewPageRepaint", "BM_ListViewCanvasRows"}});
}
