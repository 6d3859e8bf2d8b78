// shapes: a form cut to a mask, dragged by its body, with a lightweight button that reacts to
// hover and press, a popup menu on right click and a glow window that fades in around it.
// Under the headless backend it plays a short script, writes a snapshot and exits.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/base/SysColors.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GraphicControl.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Timer.h"
#include "platform/win/WinApi.h"

using namespace velvora::platform;

namespace {

// kW and kH are the form's size; kGlow is both the margin the glow window adds on each side and
// the farthest distance, in pixels, at which glow still shows.
constexpr int kW = 320, kH = 220, kGlow = 14;

// The mask: a rounded body with a round hole; black is inside.
TBitmap MakeMask() {
  TBitmap mask(kW, kH, TPixelFormat::pf24bit);
  // The mask starts all white, which means outside. The body is painted black over it, and the
  // hole is painted white again.
  mask.Fill(0xFFFFFFFFu);
  TCanvas c(mask);
  c.Brush().SetColor(clBlack);
  c.Pen().SetColor(clBlack);
  c.RoundRect(0, 0, kW, kH, 60, 60);
  c.Brush().SetColor(clWhite);
  c.Pen().SetColor(clWhite);
  // With a 320 by 220 form, the hole spans 230..290 by 130..190, which lies wholly inside the
  // rounded body.
  c.Ellipse(kW - 90, kH - 90, kW - 30, kH - 30);
  return mask;
}

// Scans each row for runs of black pixels and emits one rectangle, one pixel tall, per run. For
// example, black at x = 3..5 on row y gives {3, y, 6, y+1}.
TRegion RegionFromMask(const TBitmap& mask) {
  std::vector<TRect> rects;
  for (int y = 0; y < mask.Height(); ++y) {
    int start = -1;
    // x runs one past the last column, where inside is forced false, so a run that touches the
    // right edge is still closed and emitted.
    for (int x = 0; x <= mask.Width(); ++x) {
      // Only the low 24 colour bits are compared, so the top byte never affects whether a pixel
      // counts as inside.
      const bool inside = x < mask.Width() && (mask.Pixel(x, y) & 0xFFFFFFu) == 0;
      if (inside && start < 0) start = x;
      if (!inside && start >= 0) {
        rects.push_back({start, y, x, y + 1});
        start = -1;
      }
    }
  }
  return ExtCreateRegion(rects);
}

// A soft frame of light around the form's outline, straight alpha.
TBitmap MakeGlow(const TBitmap& mask) {
  // The picture is larger by kGlow on every side, so glow pixel (x, y) lies over mask pixel (x -
  // kGlow, y - kGlow).
  const int w = kW + 2 * kGlow, h = kH + 2 * kGlow;
  TBitmap glow(w, h, TPixelFormat::pf32bit);
  glow.Fill(0);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = glow.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      const int ix = x - kGlow, iy = y - kGlow;
      if (ix >= 0 && iy >= 0 && ix < kW && iy < kH && (mask.Pixel(ix, iy) & 0xFFFFFFu) == 0)
        continue;  // under the form (or seen through its hole): no glow
      // Distance to the nearest inside pixel, sampled coarsely.
      int best = kGlow + 1;
      // Offsets are sampled on a grid of step 2 within ±kGlow. Because the pixel itself is never
      // inside, the nearest sample found is at least 2 away.
      for (int dy = -kGlow; dy <= kGlow && best > 0; dy += 2)
        for (int dx = -kGlow; dx <= kGlow; dx += 2) {
          const int mx = x - kGlow + dx, my = y - kGlow + dy;
          if (mx < 0 || my < 0 || mx >= kW || my >= kH) continue;
          if ((mask.Pixel(mx, my) & 0xFFFFFFu) != 0) continue;
          best = std::min(best, static_cast<int>(std::lround(std::sqrt(dx * dx + dy * dy))));
        }
      // Pixels with no inside sample within kGlow stay transparent. This includes grid corners
      // such as offset (14, 14), about 19.8 away, so the frame's outer edge follows the outline's
      // shape.
      if (best > kGlow) continue;
      // Opacity falls linearly with distance. best = 2 gives 200 * 12 / 14 = 171, and best = 14
      // gives 0.
      const uint32_t a = static_cast<uint32_t>(200 * (kGlow - best) / kGlow);
      row[x] = a << 24 | 0x40C0FFu;
    }
  }
  return glow;
}

class TShapesForm : public TForm {
 public:
  explicit TShapesForm(TComponent* owner) : TForm(owner) {
    SetBorderStyle(bsNone);
    SetBounds(200, 150, kW, kH);
    SetCaption("shapes");
    SetColor(0x5A3A20);
    const TBitmap mask = MakeMask();
    const TRegion shape = RegionFromMask(mask);
    // Clips the window to the shape made from the mask, including the hole.
    SetWindowRgn(Handle(), &shape, true);

    // A paint box stands in for the button; the hot and pressed flags set by these handlers decide
    // how PaintButton draws it.
    button = new TPaintBox(this);
    button->SetBounds(40, 70, 140, 44);
    button->SetParent(this);
    button->OnPaint = [this](TObject*) { PaintButton(); };
    button->OnMouseEnter = [this](TObject*) { hot = true; button->Invalidate(); };
    button->OnMouseLeave = [this](TObject*) { hot = false; button->Invalidate(); };
    button->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
      pressed = true;
      button->Invalidate();
    };
    button->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) {
      pressed = false;
      button->Invalidate();
    };
    // The scripted run passes only if this reaches exactly 1.
    button->OnClick = [this](TObject*) { ++clicks; };

    menu = new TPopupMenu(this);
    // Each item is owned by the form and appended to the popup menu in the order of the calls
    // below.
    auto add = [this](const std::string& caption, TNotifyEvent click) {
      auto* item = new TMenuItem(this);
      item->SetCaption(caption);
      item->OnClick = std::move(click);
      menu->Items().Add(item);
      return item;
    };
    add("&Glow again", [this](TObject*) { StartGlow(); });
    add("-", nullptr);
    add("&Close", [this](TObject*) { Close(); });

    // The body drags the window; the button and the right button stay client input.
    SetWindowSubclass(
        Handle(),
        [this](HWND h, UINT m, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) -> LRESULT {
          if (m == WM_NCHITTEST) {
            // The default answer is asked first, so borders and other non-client parts keep their
            // meaning.
            const LRESULT hit = DefSubclassProc(h, m, w, l);
            if (hit != HTCLIENT) return hit;
            const TPoint p = ScreenToClient(PointFromLParam(l));
            const bool rightDown = (GetKeyState(VK_RBUTTON) & 0x8000) != 0;
            // Client points over a child control, or taken while the right button is held, stay
            // client input; the rest of the body answers HTCAPTION, so pressing it moves the
            // window.
            return ControlAtPos(p) || rightDown ? HTCLIENT : HTCAPTION;
          }
          // Keeps the glow window kGlow up and to the left of the form's window rectangle while
          // the form moves.
          if (m == WM_MOVE && glow && IsWindow(glow)) {
            TRect r;
            GetWindowRect(h, r);
            SetWindowPos(glow, nullptr, r.Left - kGlow, r.Top - kGlow, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
          }
          // A right click on the body arrives as a non-client message because the body reports
          // HTCAPTION. Its lParam holds screen coordinates, which Popup takes directly; returning
          // 0 skips the default handling.
          if (m == WM_NCRBUTTONUP) {
            const TPoint p = PointFromLParam(l);
            menu->Popup(p.X, p.Y);
            return 0;
          }
          return DefSubclassProc(h, m, w, l);
        },
        1);
    SetPopupMenu(menu);

    glowPicture = MakeGlow(mask);
    glowTimer = new TTimer(this);
    glowTimer->SetEnabled(false);
    // At 26 per step, the fade reaches 255 on the tenth step, about 250 ms after it starts.
    glowTimer->SetInterval(25);
    glowTimer->OnTimer = [this](TObject*) { GlowStep(); };
    OnShow = [this](TObject*) { StartGlow(); };
    OnPaint = [this](TObject*) { PaintBody(); };
  }
  // The glow window is created without a parent, so the form destroys it here itself.
  ~TShapesForm() override {
    if (glow && IsWindow(glow)) DestroyWindow(glow);
  }

  TPaintBox* button = nullptr;
  TPopupMenu* menu = nullptr;
  int clicks = 0;
  // These public fields are read by RunScripted when it reports and checks the outcome.
  HWND glow = nullptr;
  int glowAlpha = 0;

 private:
  void PaintBody() {
    TCanvas& c = Canvas();
    c.SetBkMode(TRANSPARENT);
    c.Font().SetColor(clWhite);
    c.Font().SetHeight(-16);
    c.Font().SetStyle(fsBold);
    c.TextOut(40, 30, "Velvora shapes");
    c.Font().SetStyle(0);
    c.Font().SetHeight(-11);
    c.TextOut(40, 130, "drag me by the body");
    c.TextOut(40, 146, "right click for the menu");
  }

  void PaintButton() {
    TCanvas& c = button->Canvas();
    // Pressed takes precedence over hover, so a press shows green even while the pointer is over
    // the button.
    const TColor face = pressed ? 0x30A030 : hot ? 0x40D0FF : 0x2080E0;
    c.Brush().SetColor(face);
    c.Pen().SetColor(clWhite);
    c.RoundRect(0, 0, button->Width(), button->Height(), 16, 16);
    c.SetBkMode(TRANSPARENT);
    c.Font().SetColor(clWhite);
    TRect r = button->ClientRect();
    c.DrawText(pressed ? "pressed" : hot ? "hover" : "lightweight", r,
               DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }

  void StartGlow() {
    // Without layered windows there is no glow, and the timer is never started.
    if (!WindowCapabilityAvailable(TWindowCapability::LayeredWindows)) return;
    if (!glow || !IsWindow(glow)) {
      WNDCLASS wc;
      // The class is registered only on the first creation; later calls reuse it.
      if (!GetClassInfo("ShapesGlow", wc)) {
        wc = WNDCLASS{};
        wc.lpszClassName = "ShapesGlow";
        RegisterClass(wc);
      }
      // The window ignores mouse input, stays out of activation and is created at zero size.
      // GlowStep sizes and places it.
      glow = CreateWindowEx(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                            "ShapesGlow", "", WS_POPUP, 0, 0, 0, 0, nullptr);
    }
    // Starting from 0 lets "Glow again" replay the whole fade; the first step below already sets
    // 26.
    glowAlpha = 0;
    GlowStep();
    // Keeps the glow beneath the form, so only the frame around it shows.
    SetWindowPos(glow, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(glow, SW_SHOWNOACTIVATE);
    glowTimer->SetEnabled(true);
  }

  // One 25 ms step of the fade: the glow follows the form and grows more opaque.
  void GlowStep() {
    if (!glow || !IsWindow(glow)) return;
    glowAlpha = std::min(255, glowAlpha + 26);
    // The position is read from the form on each step, so the glow follows the form during the
    // fade too.
    const TPoint pos{Left() - kGlow, Top() - kGlow};
    const TSize size{glowPicture.Width(), glowPicture.Height()};
    const TPoint src{0, 0};
    BLENDFUNCTION blend;
    // Each pixel's own alpha is combined with this constant opacity, which grows from step to
    // step.
    blend.SourceConstantAlpha = static_cast<uint8_t>(glowAlpha);
    blend.AlphaFormat = AC_SRC_ALPHA;
    UpdateLayeredWindow(glow, &pos, &size, &glowPicture, &src, blend, ULW_ALPHA);
    // Stopping at full opacity ends the fade; StartGlow restarts it.
    if (glowAlpha >= 255) glowTimer->SetEnabled(false);
  }

  bool hot = false, pressed = false;
  TBitmap glowPicture;
  TTimer* glowTimer = nullptr;
};

// The headless run: hover and press the button, open the menu, let the glow fade in, then
// write what the screen shows.
int RunScripted(THeadlessBackend& hb, TShapesForm* form) {
  hb.SetMonitors({{{0, 0, 720, 520}, {0, 0, 720, 500}, true}});
  form->Show();
  hb.Run();
  const TPoint o = form->ClientOrigin();
  // This is client point 60, 90, inside the button at 40..180 by 70..114.
  hb.MouseMove(o.X + 60, o.Y + 90);  // hover the button
  hb.QueueAdvance(300);              // the glow fades in meanwhile
  hb.MouseDown();
  hb.MouseUp();
  // Client point 20, 180 lies inside the rounded corner (about 14 px from its centre at 30, 190)
  // and outside the button, so it hits the body.
  hb.MouseMove(o.X + 20, o.Y + 180);  // the body: drag the form by 30, 20
  hb.MouseDown();
  hb.MouseMove(o.X + 50, o.Y + 200);
  hb.MouseUp();
  hb.Run();
  const TPoint moved = form->ClientOrigin();
  hb.MouseMove(moved.X + 90, moved.Y + 90);  // back over the button: hover look
  // Client point 250, 40 is body, clear of the button and the hole, so the right click opens the
  // menu.
  hb.Click(moved.X + 250, moved.Y + 40, TMouseButton::Right);
  hb.QueueAdvance(50);
  hb.Run();
  TBitmap shot = hb.SnapshotScreen();
  const std::string file = (std::filesystem::temp_directory_path() / "shapes.png").string();
  SavePngToFile(shot, file);
  std::printf("shapes: clicks %d, form at %d,%d, glow opacity %d, menu %s\n", form->clicks,
              form->Left(), form->Top(), form->glowAlpha, form->menu->IsOpen() ? "open" : "closed");
  std::printf("snapshot: %s\n", file.c_str());
  // The run succeeds only if there was exactly one button click and the menu is still open.
  return form->clicks == 1 && form->menu->IsOpen() ? 0 : 1;
}

}  // namespace

int main() {
  Application().Initialize();
  Application().SetTitle("shapes");
  TShapesForm* form = nullptr;
  Application().CreateForm(form);
  int code = 0;
  // With the headless backend the script decides the exit code; otherwise the normal message loop
  // runs and the code stays 0.
  if (auto* hb = dynamic_cast<THeadlessBackend*>(&WindowBackend()))
    code = RunScripted(*hb, form);
  else
    Application().Run();
  Application().DestroyForms();
  return code;
}
