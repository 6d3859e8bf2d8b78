#include "programs/tinydeck/player.h"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <unistd.h>

#include "platform/vcl/Application.h"
#include "programs/tinydeck/AboutUnit.h"

namespace velvora::tinydeck {

using namespace velvora::platform;
using namespace velvora::engine;
namespace fs = std::filesystem;

namespace {

const char* const kPlayAnimate = "PlayAnimate";
std::string Chanel(int n) { return "Chanel" + std::to_string(n); }

// A disc of side `size` drawn on a 16-unit grid; with a bright bar through its centre at
// `angle` when `bar` is set, with grooves when `grooves` is. At 16 px one sample per pixel (the tray's hard-edged pictures),
// larger sides are smoothed with 4 x 4 samples per pixel.
uint32_t DiscSample(double x, double y, double angle, bool bar, bool grooves) {
  const double dx = x - 8, dy = y - 8, r = std::hypot(dx, dy);
  if (r > 7.5) return 0;
  const double across = std::fabs(dx * std::sin(angle) - dy * std::cos(angle));
  if (grooves && r >= 2.0 && std::fmod(r, 1.5) < 0.35) return 0xFF8A3410u;
  return bar && across < 1.6 ? 0xFFFFD070u : r < 2.0 ? 0xFF202020u : 0xFFC04818u;
}

TBitmap DiscPicture(double angle, bool bar, int size = 16, bool grooves = false) {
  TBitmap b(size, size, TPixelFormat::pf32bit);
  const int n = size == 16 ? 1 : 4;
  const double unit = 16.0 / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint32_t a = 0, r = 0, g = 0, bl = 0;
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          const uint32_t p = DiscSample((x + (i + 0.5) / n) * unit, (y + (j + 0.5) / n) * unit, angle, bar, grooves);
          const uint32_t pa = p >> 24;
          a += pa;
          r += ((p >> 16) & 0xFF) * pa;
          g += ((p >> 8) & 0xFF) * pa;
          bl += (p & 0xFF) * pa;
        }
      uint32_t px = 0;
      if (a) px = (a / (n * n)) << 24 | (r / a) << 16 | (g / a) << 8 | (bl / a);
      b.SetPixel(x, y, px);
    }
  return b;
}

}  // namespace

std::vector<TBitmap> MakeDeckIcons() {
  std::vector<TBitmap> icons;
  for (int f = 0; f < 4; ++f) icons.push_back(DiscPicture(f * std::numbers::pi / 4, true));
  return icons;
}

std::vector<TBitmap> ProgramIcons() {
  std::vector<TBitmap> icons;
  for (int size : kProgramIconSizes) icons.push_back(DiscPicture(0, false, size, size >= 32));
  return icons;
}

std::string ProgramFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path().string() : exe.parent_path().string();
}

TForm1::TForm1(TComponent* owner, std::string programDir)
    : TForm(owner), FProgramDir(programDir.empty() ? ProgramFolder() : std::move(programDir)) {
  SetName("Form1");
  SetCaption("TinyDeck");
  SetBorderStyle(bsNone);
  SetClientSize(220, 100);
  SetPosition(poDesktopCenter);

  spSkinData1 = new TspSkinData(this);
  spSkinData2 = new TspSkinData(this);
  for (TspSkinData* sd : {spSkinData1, spSkinData2}) {
    sd->SetShowLayeredBorders(true);
    sd->SetSkinnableForm(true);
    sd->SetEnableSkinEffects(true);
    sd->SetShowButtonGlowFrames(true);
    sd->SetShowCaptionButtonGlowFrames(true);
    sd->SetAnimationForAllWindows(false);
    sd->SetChangeSystemColors(false);
  }

  Timer1 = new TTimer(this);
  Timer1->SetEnabled(false);
  Timer1->SetInterval(200);
  Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };

  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->SetAutoPopup(false);
  auto item = [this](const char* name, const char* caption, std::function<void(TObject*)> click) {
    auto* i = new TMenuItem(PopupMenu1);
    i->SetName(name);
    i->SetCaption(caption);
    if (click) i->OnClick = std::move(click);
    PopupMenu1->Items().Add(i);
    return i;
  };
  Loadskin1 = item("Loadskin1", "Load skin...", [this](TObject* s) { Loadskin1Click(s); });
  N1 = item("N1", "About...", [this](TObject* s) { N1Click(s); });
  N2 = item("N2", "-", nullptr);
  Stop1 = item("Stop1", "Play", [this](TObject* s) { Stop1Click(s); });
  Stop2 = item("Stop2", "Stop", [this](TObject* s) { Stop2Click(s); });
  Exit1 = item("Exit1", "-", nullptr);
  MinimizeToTrauy1 = item("MinimizeToTrauy1", "Minimize To Tray", [this](TObject* s) { MinimizeToTrauy1Click(s); });
  Close1 = item("Close1", "Close", [this](TObject* s) { Close1Click(s); });

  OD = new TOpenDialog(this);
  OD->Title = "Load skin";
  OD->DefaultExt = "*.ini";
  OD->Filter = {{"*.ini", "*.ini"}};

  ImageList1 = new TImageList(this);
  ImageList1->SetSize(16, 16);
  for (const TBitmap& icon : MakeDeckIcons()) ImageList1->Add(icon);

  spTrayIcon1 = new TspTrayIcon(this);
  // Shows only while the form sits in the tray (the skinned form turns it on and off).
  spTrayIcon1->SetIconVisible(false);
  spTrayIcon1->SetIconList(ImageList1);
  spTrayIcon1->SetIconIndex(0);
  spTrayIcon1->SetIcon(DiscPicture(0, false));
  spTrayIcon1->SetAnimateTimerInterval(200);
  spTrayIcon1->SetHint("TinyDeck");

  spSkinHint1 = new TspSkinHint(this);
  spSkinHint1->SetSkinData(spSkinData1);
  spSkinHint1->SetActive(true);

  VEL = new TspVelvora(this);
  VEL->SetSupportNCArea(false);
  VEL->SetSizeable(false);
  VEL->SetDraggAble(true);
  VEL->SetNCDraggAble(true);
  VEL->SetMagnetic(true);
  VEL->SetMagneticSize(10);
  SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
  VEL->SetBorderIconRollUp(true);
  VEL->SetBorderIconMinimizeToTray(true);
  VEL->SetShowObjectHint(true);
  VEL->SetUseSkinCursors(true);
  VEL->SetUseDefaultObjectHint(true);
  VEL->SetAlphaBlend(false);
  VEL->SetSkinData(spSkinData1);
  // No menu of its own: the tray icon gets the form's skinned tray menu (Restore, Close).
  VEL->SetTrayIcon(spTrayIcon1);
  VEL->OnChangeSkinData = [this](TObject* s) { VELChangeSkinData(s); };
  VEL->OnMouseUpEvent = [this](const std::string& n, int x, int y, const TRect& r, TMouseButton b) {
    VELMouseUpEvent(n, x, y, r, b);
  };
  VEL->OnMouseDownEvent = [this](const std::string& n, int x, int y, const TRect& r, TMouseButton b) {
    VELMouseDownEvent(n, x, y, r, b);
  };
  VEL->OnSwitchChangeStateEvent = [this](const std::string& n, TSwitchState s) { VELSwitchChangeStateEvent(n, s); };
  VEL->OnTrackBarChangeValueEvent = [this](const std::string& n, int v) { VELTrackBarChangeValueEvent(n, v); };
  VEL->OnFrameRegulatorChangeValueEvent = [this](const std::string& n, int v) {
    VELFrameRegulatorChangeValueEvent(n, v);
  };
  VEL->OnMinimizeToTray = [this](TObject* s) { VELMinimizeToTray(s); };
  VEL->OnRestoreFromTray = [this](TObject* s) { VELRestoreFromTray(s); };

  // The program menu doubles as the system menu (Alt+Space, the skin's system-menu button,
  // a right click on the face outside the objects). It carries its own Minimize To Tray and
  // Close: the form adds none of its window commands to it.
  VEL->SetSystemMenu(PopupMenu1);
  VEL->SetUseDefaultSysMenu(false);
  OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
    if (b != TMouseButton::Right || VEL->ActiveObject() >= 0 || VEL->InMenu()) return;
    VEL->ShowSystemMenu(ClientToScreen({x, y}));
  };

  ChooseSkinFile = [this](std::string& f) { return DefaultChooseSkinFile(f); };
  OnCreate = [this](TObject* s) { FormCreate(s); };
}

void TForm1::LoadSkins(const std::string& path) {
  spSkinData1->LoadFromFile(path);
  spSkinData2->LoadFromFile((fs::path(path).parent_path() / "skin.in1").string());
  FCurrentSkin = path;
}

void TForm1::FormCreate(TObject*) {
  LoadSkins((fs::path(FProgramDir) / "skins" / "default" / "skin.ini").string());
  StereoMode = false;
  PlayPosition = 0;
  OD->InitialDir = FProgramDir;
}

void TForm1::StartPlaying() {
  Timer1->SetEnabled(true);
  VEL->AnimateStart(kPlayAnimate);
}

void TForm1::ResetMeters() {
  for (int n = 1; n <= 11; ++n) VEL->GaugeSetValue(Chanel(n), 0);
}

void TForm1::StopPlaying() {
  Timer1->SetEnabled(false);
  VEL->AnimateStop(kPlayAnimate);
  ResetMeters();
}

void TForm1::VELMouseDownEvent(const std::string& IDName, int, int, const TRect&, TMouseButton) {
  if (IDName == "PlayButton" || IDName == "ru_PlayButton")
    StartPlaying();
  else if (IDName == "StopButton" || IDName == "PauseButton" || IDName == "ru_PauseButton" ||
           IDName == "ru_StopButton")
    StopPlaying();
}

void TForm1::VELMouseUpEvent(const std::string& IDName, int, int, const TRect&, TMouseButton) {
  if (IDName == "LoadButton")
    VEL->BitLabelSetText("FileName", "techno-music.mp3");
  else if (IDName == "LeftButton")
    VEL->TrackBarSetValue("PlayBar", VEL->TrackBarGetValue("PlayBar") - 10);
  else if (IDName == "RightButton")
    VEL->TrackBarSetValue("PlayBar", VEL->TrackBarGetValue("PlayBar") + 10);
}

void TForm1::Timer1Timer(TObject*) {
  std::uniform_int_distribution<int> level(0, 99);
  for (int n = 1; n <= 11; ++n) VEL->GaugeSetValue(Chanel(n), level(FRandom));
  VEL->TrackBarSetValue("PlayBar", VEL->TrackBarGetValue("PlayBar") + 1);
}

std::string TForm1::SecondsText(int value) {
  const long long scaled = static_cast<long long>(value) * 35;
  long long q = scaled / 100, r = scaled % 100;
  if (r < 0) {  // floor for negative values, so the halves rule below stays the same
    r += 100;
    --q;
  }
  if (r > 50 || (r == 50 && (q & 1))) ++q;
  std::string s = std::to_string(q);
  if (s.size() == 1) s = "0" + s;
  return s;
}

void TForm1::VELTrackBarChangeValueEvent(const std::string& IDName, int Value) {
  if (IDName != "PlayBar") return;
  if (Value == 100) {
    if (VEL->SwitchGetState("RepeatSwitch") == TSwitchState::swsOff) {
      StopPlaying();
      VEL->ButtonSetDown("StopButton", true);
      VEL->ButtonSetDown("ru_StopButton", true);
      if (spTrayIcon1->CycleIcons()) {
        spTrayIcon1->SetCycleIcons(false);
        spTrayIcon1->SetIconIndex(0);
      }
    } else {
      VEL->TrackBarSetValue("PlayBar", 0);
    }
  }
  const std::string s = SecondsText(Value);
  VEL->BitLabelSetText("Secs", s);
  VEL->BitLabelSetText("ru_Secs", s);
}

void TForm1::VELSwitchChangeStateEvent(const std::string& IDName, TSwitchState State) {
  if (IDName != "MonoStereoSwitch") return;
  if (State == TSwitchState::swsOff) {
    StereoMode = false;
    VEL->BitLabelSetText("MonoStereoLabel", "mono");
  } else {
    VEL->BitLabelSetText("MonoStereoLabel", "stereo");
    StereoMode = true;
  }
}

void TForm1::VELFrameRegulatorChangeValueEvent(const std::string&, int) {
  VEL->FrameGaugeSetValue("framegauge", VEL->FrameRegulatorGetValue("frameregulator"));
}

void TForm1::VELChangeSkinData(TObject*) {
  VEL->FrameGaugeSetValue("framegauge", 10);
  VEL->FrameRegulatorSetValue("frameregulator", 10);
  VEL->TrackBarSetValue("PlayBar", PlayPosition);
  VEL->TrackBarSetValue("VolumeBar", 50);
  VEL->TrackBarSetValue("BalanceBar", 50);
  VEL->LinkMenu("MenuButton", PopupMenu1, true);
  if (!StereoMode) {
    VEL->BitLabelSetText("MonoStereoLabel", "mono");
  } else {
    VEL->SwitchSetState("MonoStereoSwitch", TSwitchState::swsOn);
    VEL->BitLabelSetText("MonoStereoLabel", "stereo");
  }
}

void TForm1::VELMinimizeToTray(TObject*) {
  if (Timer1->Enabled()) spTrayIcon1->SetCycleIcons(true);
}

void TForm1::VELRestoreFromTray(TObject*) { spTrayIcon1->SetCycleIcons(false); }

bool TForm1::DefaultChooseSkinFile(std::string& fileName) {
  if (!OD->Execute()) return false;
  fileName = OD->FileName;
  return true;
}

void TForm1::Loadskin1Click(TObject*) {
  std::string file;
  if (!ChooseSkinFile || !ChooseSkinFile(file)) return;
  const bool playing = Timer1->Enabled();
  PlayPosition = VEL->TrackBarGetValue("PlayBar");
  Timer1->SetEnabled(false);
  // A skin that fails to load leaves the old one in use and its error goes on to the message
  // loop, which shows it: playing goes on either way.
  struct TResume {
    TForm1* form;
    bool playing;
    ~TResume() {
      if (!playing) return;
      form->Timer1->SetEnabled(true);
      form->VEL->AnimateStart(kPlayAnimate);
      form->VEL->ButtonSetDown("PlayButton", true);
    }
  } resume{this, playing};
  LoadSkins(file);
}

void TForm1::N1Click(TObject*) {
  if (AboutForm) AboutForm->Show();
}

void TForm1::MinimizeToTrauy1Click(TObject*) { VEL->MinimizeToTray(); }

void TForm1::Close1Click(TObject*) { Close(); }

}  // namespace velvora::tinydeck
