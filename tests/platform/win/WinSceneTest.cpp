// Painting through the core: a shaped top-level window with lightweight children and a layered
// popup, driven by scripted input under the virtual clock, checked on the screen snapshot.

#include <filesystem>

#include "platform/base/SysColors.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/PenBrush.h"
#include "platform/graphics/PixelOps.h"
#include "tests/platform/win/WinTestSupport.h"
#include "tests/support/TestOutput.h"

namespace velvora::platform::test {
namespace {

using TPainter = std::function<void(HWND, TCanvas&)>;

// Paints on WM_PAINT, into its own back buffer or into a canvas handed over (WM_PRINTCLIENT).
void SetPainter(HWND h, TPainter paint) {
  SetWindowProc(h, [paint](HWND hwnd, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_PAINT) {
      if (wp) {
        paint(hwnd, *reinterpret_cast<TCanvas*>(wp));
        return 0;
      }
      PAINTSTRUCT ps;
      if (HDC dc = BeginPaint(hwnd, ps)) paint(hwnd, *dc);
      EndPaint(hwnd, ps);
      return 0;
    }
    if (m == WM_ERASEBKGND) return 1;  // painting covers everything
    return DefWindowProc(hwnd, m, wp, lp);
  });
}

void Fill(TCanvas& c, const TRect& r, TColor color) {
  c.Brush().SetColor(color);
  c.FillRect(r);
}

constexpr TColor kBody = 0xC8C8C8, kBand = 0x703010, kBandLater = 0x206020, kButton = 0x00E0FF,
                 kPressed = 0x30B030, kMark = 0x2020E0;
constexpr uint32_t kPopup = 0xFFFF8020u;  // 0xAARRGGBB

uint32_t Px(TColor c) { return ColorToPixel(c); }

TEST_F(WinTest, ShapedWindowWithChildAndPopupLooksRight) {
  hb->SetMonitors({{{0, 0, 560, 440}, {0, 0, 560, 420}, true}});
  THeadlessConfig defaults;
  const uint32_t desktop = defaults.desktop;

  // The form: 320 x 240 at (60, 60), corners cut off and a square hole, a band at the top that
  // drags the window.
  HWND form = TopLevel(60, 60, 320, 240, WS_POPUP);
  TColor band = kBand;
  SetPainter(form, [&](HWND, TCanvas& c) {
    Fill(c, {0, 0, 320, 240}, kBody);
    Fill(c, {0, 0, 320, 24}, band);
    c.SetBkMode(TRANSPARENT);
    c.Font().SetColor(0xFFFFFF);
    c.TextOut(8, 5, "Velvora");
  });
  const TRect corners[] = {{0, 0, 320, 240}};
  TRegion shape = ExtCreateRegion(corners);
  for (TRect cut : {TRect{0, 0, 6, 6}, TRect{314, 0, 320, 6}, TRect{0, 234, 6, 240},
                    TRect{314, 234, 320, 240}, TRect{250, 150, 290, 190}})
    shape = shape.Subtract(TRegion(cut));
  SetWindowRgn(form, &shape, true);
  SetWindowSubclass(
      form,
      [](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (m == WM_NCHITTEST) {
          TPoint p = PointFromLParam(lp);
          ScreenToClient(h, p);
          return p.Y < 24 ? HTCAPTION : HTCLIENT;
        }
        return DefSubclassProc(h, m, wp, lp);
      },
      1);

  // A lightweight child that changes colour when pressed, and a grandchild that sticks out of
  // it (clipped by its parent).
  HWND button = Child(form, 30, 60, 140, 60);
  bool pressed = false;
  SetPainter(button, [&](HWND, TCanvas& c) {
    Fill(c, {0, 0, 140, 60}, pressed ? kPressed : kButton);
    c.Brush().SetColor(0);
    c.FrameRect({0, 0, 140, 60});
  });
  SetWindowSubclass(
      button,
      [&](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (m == WM_LBUTTONDOWN) {
          pressed = true;
          InvalidateRect(h, nullptr, true);
        }
        return DefSubclassProc(h, m, wp, lp);
      },
      1);
  HWND mark = Child(button, 120, 10, 30, 30);
  SetPainter(mark, [](HWND, TCanvas& c) { Fill(c, {0, 0, 30, 30}, kMark); });

  // A popup owned by the form: a per-pixel alpha picture (alpha rising left to right), dragged
  // by its body.
  HWND popup = TopLevel(330, 280, 200, 120, WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, form);
  TBitmap picture(200, 120, TPixelFormat::pf32bit);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 200; ++x) {
      const bool edge = x < 2 || y < 2 || x >= 198 || y >= 118;
      const uint32_t alpha = edge ? 255u : 55u + static_cast<uint32_t>(x);
      picture.SetPixel(x, y, (kPopup & 0xFFFFFFu) | alpha << 24);
    }
  BLENDFUNCTION blend;
  blend.AlphaFormat = AC_SRC_ALPHA;
  ASSERT_TRUE(UpdateLayeredWindow(popup, nullptr, nullptr, &picture, nullptr, blend, ULW_ALPHA));
  SetWindowSubclass(
      popup,
      [](HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (m == WM_NCHITTEST) return HTCAPTION;
        return DefSubclassProc(h, m, wp, lp);
      },
      1);

  ShowWindow(form, SW_SHOW);
  SetWindowPos(popup, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetTimer(form, 1, 100, [&](HWND h, UINT, UINT_PTR id, DWORD) {
    KillTimer(h, id);
    band = kBandLater;
    TRect r{0, 0, 320, 24};
    InvalidateRect(h, &r, false);
  });
  log.Watch(form, "form");
  log.Watch(button, "button");

  hb->Click(100, 130);             // on the child
  hb->Click(320, 220);             // in the hole: no window there
  hb->MouseMove(400, 330);         // drag the popup by (-40, +30)
  hb->MouseDown();
  hb->MouseMove(380, 345);
  hb->MouseMove(360, 360);
  hb->MouseUp();
  hb->MouseMove(200, 70);          // drag the form by its band by (+10, +10)
  hb->MouseDown();
  hb->MouseMove(210, 80);
  hb->MouseUp();
  hb->Advance(150);                // the band changes colour on the timer

  EXPECT_TRUE(pressed);
  EXPECT_EQ(log.Names({WM_LBUTTONDOWN}), (std::vector<std::string>{"button:LBUTTONDOWN"}));
  EXPECT_EQ(PointFromLParam(log.Of(WM_LBUTTONDOWN)[0].lParam), (TPoint{10, 10}));
  EXPECT_EQ(GetActiveWindow(), form);
  TRect r;
  GetWindowRect(popup, r);
  EXPECT_EQ(r, (TRect{290, 310, 490, 430}));
  GetWindowRect(form, r);
  EXPECT_EQ(r, (TRect{70, 70, 390, 310}));

  const TBitmap screen = hb->SnapshotScreen();
  const auto dir = velvora::test::TestOutputDir() / "velvora-win";
  std::filesystem::create_directories(dir);
  SavePngToFile(screen, (dir / "scene.png").string());
  std::cout << "[ snapshot ] " << (dir / "scene.png").string() << "\n";

  const TPoint o{70, 70};  // the form's top-left after the drag
  auto at = [&](int x, int y) { return screen.Pixel(x, y); };
  EXPECT_EQ(at(5, 5), desktop | 0xFF000000u);
  EXPECT_EQ(at(o.X + 1, o.Y + 1), desktop | 0xFF000000u);        // cut corner
  EXPECT_EQ(at(o.X + 270, o.Y + 170), desktop | 0xFF000000u);    // the hole
  EXPECT_EQ(at(o.X + 200, o.Y + 100), Px(kBody));
  EXPECT_EQ(at(o.X + 200, o.Y + 10), Px(kBandLater));
  EXPECT_EQ(at(o.X + 35, o.Y + 65), Px(kPressed));
  EXPECT_EQ(at(o.X + 30, o.Y + 60), Px(0));                       // the child's frame
  EXPECT_EQ(at(o.X + 30 + 125, o.Y + 60 + 20), Px(kMark));
  EXPECT_EQ(at(o.X + 30 + 145, o.Y + 60 + 20), Px(kBody));        // the grandchild is clipped
  // The popup: its opaque edge, and its body blended over the desktop and over the form.
  EXPECT_EQ(at(290, 310), kPopup);
  const uint32_t a100 = 55 + 100;
  EXPECT_EQ(at(290 + 100, 310 + 60),
            pixelops::BlendOpaque(kPopup, a100, desktop | 0xFF000000u));
  const uint32_t a50 = 55 + 50;
  EXPECT_EQ(at(340, 310), kPopup);  // top edge
  EXPECT_EQ(at(340, 305), Px(kBody));
  EXPECT_EQ(at(340, 312), pixelops::BlendOpaque(kPopup, a50, desktop | 0xFF000000u));

  // Printing the window tree into a canvas gives what the screen shows inside the shape.
  TBitmap printed(320, 240, TPixelFormat::pf32bit);
  printed.Fill(0xFF000000u);
  {
    TCanvas canvas(printed);
    ASSERT_TRUE(PrintWindow(form, &canvas, PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND));
  }
  const TBitmap own = hb->SnapshotWindow(GetNativeWindow(form));
  int compared = 0, differing = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      if ((own.Pixel(x, y) >> 24) != 255) continue;
      ++compared;
      if (own.Pixel(x, y) != printed.Pixel(x, y)) ++differing;
    }
  EXPECT_GT(compared, 70000);
  EXPECT_EQ(differing, 0);
}

TEST_F(WinTest, OnlyTheDamagedPartIsPaintedAgain) {
  HWND form = TopLevel(0, 0, 200, 100, WS_POPUP | WS_VISIBLE);
  std::vector<TRect> painted;
  SetWindowProc(form, [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_PAINT && !wp) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, ps);
      painted.push_back(ps.rcPaint);
      dc->Brush().SetColor(0x0000FF);
      dc->FillRect({0, 0, 200, 100});  // clipped to the update region
      EndPaint(h, ps);
      return 0;
    }
    return DefWindowProc(h, m, wp, lp);
  });
  hb->Run();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0], (TRect{0, 0, 200, 100}));
  // Draw something outside the paint cycle, then invalidate only a corner.
  HDC dc = GetDC(form);
  dc->Brush().SetColor(0x00FF00);
  dc->FillRect({0, 0, 200, 100});
  ReleaseDC(form, dc);
  TRect corner{150, 50, 200, 100};
  InvalidateRect(form, &corner, false);
  hb->Run();
  ASSERT_EQ(painted.size(), 2u);
  EXPECT_EQ(painted[1], corner);
  const TBitmap snap = hb->SnapshotWindow(GetNativeWindow(form));
  EXPECT_EQ(snap.Pixel(10, 10), Px(0x00FF00));
  EXPECT_EQ(snap.Pixel(160, 60), Px(0x0000FF));
}

TEST_F(WinTest, DefaultFrameAndConstantOpacityShowInTheSnapshot) {
  HWND w = TopLevel(10, 10, 200, 120, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_LAYERED);
  SetWindowText(w, "Frame");
  ASSERT_TRUE(SetLayeredWindowAttributes(w, 0, 128, LWA_ALPHA));
  hb->Run();
  const TBitmap snap = hb->SnapshotWindow(GetNativeWindow(w));
  EXPECT_EQ(snap.Pixel(100, 10) >> 24, 128u);  // caption, half transparent
  EXPECT_EQ(snap.Pixel(100, 10) & 0xFFFFFFu, Px(GetSysColor(COLOR_ACTIVECAPTION)) & 0xFFFFFFu);
  EXPECT_EQ(hb->Title(GetNativeWindow(w)), "Frame");
}

}  // namespace
}  // namespace velvora::platform::test
