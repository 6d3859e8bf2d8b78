// The native memo with a 10 MB text, on the headless core:
// - opening it (the program hands the string it read over to Lines.Text, which sends
//   WM_SETTEXT: the text checked and split into lines) and moving the caret to its end
//   (EM_SETSEL, EM_SCROLLCARET: the last page scrolled into view, the caret's row measured, the
//   scroll state set) against Pango laying out the lines that are visible then. The string is
//   made before the clock runs, as the file's reading would; the memo's previous text is freed
//   inside the time.
// - the same followed by painting the last page through the core, against laying out and
//   drawing the visible lines' texts straight onto a canvas.
// - opening it from a plain `const char*` (WM_SETTEXT copies the text) against the least any
//   editor does with a text it is given that way: one copy and a search for its line breaks
//   (how far the checks and the line index are from that floor).
// - the skinned memo (Linen, a skinned vertical bar following its scroll state) opening the
//   same text to its end and painting, against the native memo doing the same in the same run
//   (the skinned one should stay within 1.2 times).
// It also times a 50 MB paste into a single-line edit without a limit (printed, no pair).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
// The skinned memo.
#include <filesystem>
#include <unistd.h>

#include "engine/controls/SkinMemo.h"
#include "engine/controls/SkinScrollBar.h"
#include "engine/skindata/SkinData.h"
#include "skins/generator/Skins.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/base/SysColors.h"
#include "platform/controls/Memo.h"
#include "platform/graphics/TextEngine.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/win/WinApi.h"

using namespace velvora::platform;

namespace {

// About 10 MB of lines of 40 to 100 characters, some of them accented.
const std::string& Text() {
  static const std::string text = [] {
    std::string s;
    s.reserve(10u << 20);
    const char* words[] = {"alpha", "beta", "gamma", "d\xC3\xA9lta", "epsilon", "zeta", "\xC3\xA9t\xC3\xA9", "theta"};
    unsigned seed = 7;
    while (s.size() < (10u << 20)) {
      const size_t length = 40 + (seed % 61);
      const size_t start = s.size();
      while (s.size() - start < length) {
        seed = seed * 1103515245u + 12345u;
        s += words[(seed >> 16) % 8];
        s += ' ';
      }
      s += '\n';
    }
    s += "the last line";
    return s;
  }();
  return text;
}

struct World {
  TForm* form = nullptr;
  TMemo* memo = nullptr;
  World() {
    InstallWindowBackend(std::make_unique<THeadlessBackend>());
    form = new TForm(&Application());
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 640, 480);
    memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetWordWrap(false);
    memo->SetScrollBars(TScrollStyle::ssBoth);
    memo->SetBounds(0, 0, 600, 440);
    form->Show();
    ProcessMessages();
  }
  ~World() {
    Application().DestroyForms();
    ResetWindowCore();
  }
  // The text handed over; the copy that stands for the program's own string is made while
  // the clock is stopped.
  void OpenToEnd(benchmark::State& state) {
    state.PauseTiming();
    std::string text = Text();
    state.ResumeTiming();
    memo->Lines().SetText(std::move(text));
    CaretToEnd();
  }
  void OpenToEndByMessage() {
    memo->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Text().c_str()));
    CaretToEnd();
  }
  void CaretToEnd() {
    const size_t end = memo->Text().size();
    memo->Perform(EM_SETSEL, end, static_cast<LPARAM>(end));
    memo->Perform(EM_SCROLLCARET, 0, 0);
  }
};

// The lines the memo shows at the end of the text.
std::vector<std::string> VisibleLastLines(int rows) {
  const std::string& text = Text();
  std::vector<std::string> lines;
  size_t end = text.size();
  while (static_cast<int>(lines.size()) < rows && end > 0) {
    const size_t nl = text.rfind('\n', end - 1);
    const size_t start = nl == std::string::npos ? 0 : nl + 1;
    lines.insert(lines.begin(), text.substr(start, end - start));
    if (nl == std::string::npos) break;
    end = nl;
  }
  return lines;
}

void BM_MemoOpenToEnd(benchmark::State& state) {
  World world;
  for (auto _ : state) {
    world.OpenToEnd(state);
    benchmark::DoNotOptimize(world.memo->TopRow());
  }
}
BENCHMARK(BM_MemoOpenToEnd)->Unit(benchmark::kMillisecond);

void BM_MemoOpenToEndByMessage(benchmark::State& state) {
  World world;
  for (auto _ : state) {
    world.OpenToEndByMessage();
    benchmark::DoNotOptimize(world.memo->TopRow());
  }
}
BENCHMARK(BM_MemoOpenToEndByMessage)->Unit(benchmark::kMillisecond);

void BM_PangoVisibleLines(benchmark::State& state) {
  World world;  // the same font and size
  const std::vector<std::string> lines = VisibleLastLines(world.memo->RowsPerPage() + 1);
  for (auto _ : state) {
    int width = 0;
    for (const std::string& line : lines) width = std::max(width, text::Width(world.memo->Font(), {line, {}, {}}));
    benchmark::DoNotOptimize(width);
  }
}
BENCHMARK(BM_PangoVisibleLines)->Unit(benchmark::kMillisecond);

void BM_CopyAndFindLines(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    std::string copy(text.c_str());
    size_t lines = 1;
    for (const char* p = copy.data(); (p = static_cast<const char*>(std::memchr(p, '\n', copy.size() - static_cast<size_t>(p - copy.data()))));) {
      ++p;
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_CopyAndFindLines)->Unit(benchmark::kMillisecond);

void BM_MemoOpenToEndAndPaint(benchmark::State& state) {
  World world;
  const HWND h = world.memo->Handle();
  for (auto _ : state) {
    world.OpenToEnd(state);
    UpdateWindow(h);
  }
}
BENCHMARK(BM_MemoOpenToEndAndPaint)->Unit(benchmark::kMillisecond);

// The skinned memo with Linen and a skinned vertical bar, opened like the native one.
struct SkinnedWorld {
  TForm* form = nullptr;
  velvora::engine::TspSkinMemo* memo = nullptr;
  SkinnedWorld() {
    InstallWindowBackend(std::make_unique<THeadlessBackend>());
    static const std::filesystem::path dir = [] {
      const auto d = std::filesystem::temp_directory_path() / ("velvora-bench-memo-" + std::to_string(::getpid()));
      velvora::skins::GenerateWindowSkin(d.string(), 0);
      return d;
    }();
    form = new TForm(&Application());
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 640, 480);
    auto* sd = new velvora::engine::TspSkinData(form);
    sd->LoadFromFile((dir / "linen" / "skin.ini").string());
    memo = new velvora::engine::TspSkinMemo(form);
    memo->SetParent(form);
    memo->SetWordWrap(false);
    memo->SetBounds(0, 0, 584, 440);
    memo->SetSkinData(sd);
    auto* bar = new velvora::engine::TspSkinScrollBar(form);
    bar->SetParent(form);
    bar->SetKind(velvora::engine::TspScrollBarKind::sbVertical);
    bar->SetSkinDataName("vscrollbar");
    bar->SetBounds(584, 0, 16, 440);
    bar->SetSkinData(sd);
    memo->SetVScrollBar(bar);
    form->Show();
    ProcessMessages();
  }
  ~SkinnedWorld() {
    Application().DestroyForms();
    ResetWindowCore();
  }
};

void BM_SkinMemoOpenToEndAndPaint(benchmark::State& state) {
  SkinnedWorld world;
  const HWND h = world.memo->Handle();
  for (auto _ : state) {
    state.PauseTiming();
    std::string text = Text();
    state.ResumeTiming();
    world.memo->Lines().SetText(std::move(text));
    const size_t end = world.memo->Text().size();
    world.memo->Perform(EM_SETSEL, end, static_cast<LPARAM>(end));
    world.memo->Perform(EM_SCROLLCARET, 0, 0);
    UpdateWindow(h);
  }
}
BENCHMARK(BM_SkinMemoOpenToEndAndPaint)->Unit(benchmark::kMillisecond);

void BM_CanvasVisibleLines(benchmark::State& state) {
  World world;
  const std::vector<std::string> lines = VisibleLastLines(world.memo->RowsPerPage() + 1);
  TBitmap bitmap(world.memo->ClientWidth(), world.memo->ClientHeight(), TPixelFormat::pf32bit);
  TCanvas canvas(bitmap);
  canvas.Font() = world.memo->Font();
  canvas.SetBkMode(TRANSPARENT);
  const int h = text::Metrics(world.memo->Font()).Height;
  for (auto _ : state) {
    canvas.Brush().SetColor(ColorToRGB(clWindow));
    canvas.FillRect({0, 0, bitmap.Width(), bitmap.Height()});
    int y = 1;
    for (const std::string& line : lines) {
      benchmark::DoNotOptimize(text::Width(world.memo->Font(), {line, {}, {}}));
      canvas.TextOut(1, y, line);
      y += h;
    }
  }
}
BENCHMARK(BM_CanvasVisibleLines)->Unit(benchmark::kMillisecond);

// Not a pair: how long a 50 MB paste into a single-line edit keeps the window busy.
void PrintHugePaste() {
  InstallWindowBackend(std::make_unique<THeadlessBackend>());
  auto* form = new TForm(&Application());
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 300, 60);
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  edit->SetBounds(0, 0, 280, 24);
  form->Show();
  ProcessMessages();
  std::string big(50u << 20, 'x');
  for (size_t i = 0; i < big.size(); i += 97) big[i] = ' ';
  SetClipboardText(big);
  big.clear();
  const auto t0 = std::chrono::steady_clock::now();
  edit->PasteFromClipboard();
  UpdateWindow(edit->Handle());
  const auto t1 = std::chrono::steady_clock::now();
  std::printf("50 MB paste into a single-line edit and repaint: %.0f ms\n",
              std::chrono::duration<double, std::milli>(t1 - t0).count());
  Application().DestroyForms();
  ResetWindowCore();
}

// Not a pair: opening the 10 MB text in a memo with word wrap, which lays out every line.
void PrintWrappedOpen() {
  World world;
  world.memo->SetWordWrap(true);
  const auto t0 = std::chrono::steady_clock::now();
  world.OpenToEndByMessage();
  const auto t1 = std::chrono::steady_clock::now();
  std::printf("10 MB text opened in a word-wrapped memo, caret to the end: %.0f ms\n",
              std::chrono::duration<double, std::milli>(t1 - t0).count());
}

}  // namespace

int main(int argc, char** argv) {
  PrintHugePaste();
  PrintWrappedOpen();
  return velvora::bench::RunWithRatios(argc, argv,
                                       {{"BM_MemoOpenToEnd", "BM_PangoVisibleLines"},
                                        {"BM_MemoOpenToEndAndPaint", "BM_CanvasVisibleLines"},
                                        {"BM_MemoOpenToEndByMessage", "BM_CopyAndFindLines"},
                                        {"BM_SkinMemoOpenToEndAndPaint", "BM_MemoOpenToEndAndPaint"}});
}
