#include "programs/tinydeck/player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
constexpr int kSeekStepMs = 10000;
constexpr int kVolumeStep = 5;

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : fs::current_path().string();
}

// XDG_MUSIC_DIR="$HOME/Music" from user-dirs.dirs: the value with $HOME put in, or empty.
std::string MusicDirFromUserDirs(const std::string& home) {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const fs::path file = (configHome && *configHome ? fs::path(configHome) : fs::path(home) / ".config") / "user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  const std::string key = "XDG_MUSIC_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
    value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    return value.empty() || value.front() != '/' ? std::string() : value;
  }
  return {};
}

// A disc of side `size` drawn on a 16-unit grid; with a bright bar through its centre at
// `angle` when `bar` is set, with grooves when `grooves` is. At 16 px one sample per pixel (the tray's hard-edged pictures),
// larger sides are smoothed with 4 x 4 samples per pixel.
// The bar's direction comes as its sine and cosine, worked out once per picture; the samples
// lie on a grid of small binary fractions, so the distance is exact up to its square root.
uint32_t DiscSample(double x, double y, double sine, double cosine, bool bar, bool grooves) {
  const double dx = x - 8, dy = y - 8, r = std::sqrt(dx * dx + dy * dy);
  if (r > 7.5) return 0;
  const double across = std::fabs(dx * sine - dy * cosine);
  if (grooves && r >= 2.0 && std::fmod(r, 1.5) < 0.35) return 0xFF8A3410u;
  return bar && across < 1.6 ? 0xFFFFD070u : r < 2.0 ? 0xFF202020u : 0xFFC04818u;
}

TBitmap DiscPicture(double angle, bool bar, int size = 16, bool grooves = false) {
  TBitmap b(size, size, TPixelFormat::pf32bit);
  const int n = size == 16 ? 1 : 4;
  const double unit = 16.0 / size;
  const double sine = std::sin(angle), cosine = std::cos(angle);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint32_t a = 0, r = 0, g = 0, bl = 0;
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          const uint32_t p = DiscSample((x + (i + 0.5) / n) * unit, (y + (j + 0.5) / n) * unit, sine, cosine, bar,
                                      grooves);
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

std::string MusicFolder() {
  const std::string home = HomeFolder();
  std::error_code ec;
  const char* env = std::getenv("XDG_MUSIC_DIR");
  for (const std::string& dir : {std::string(env ? env : ""), MusicDirFromUserDirs(home)})
    if (!dir.empty() && fs::is_directory(dir, ec)) return dir;
  return home;
}

std::string DisplayName(const media::TStreamInfo& info) {
  const std::string title = info.Title.empty() ? fs::path(info.FileName).filename().string() : info.Title;
  return info.Artist.empty() ? title : info.Artist + " - " + title;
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
  Open1 = item("Open1", "Open...", [this](TObject*) { OpenSoundFiles(); });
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
  ChooseSoundFiles = [this](std::vector<std::string>& f) { return DefaultChooseSoundFiles(f); };
  FSoundFolder = MusicFolder();
  media::TAudioEngineSetup setup;
  setup.Poster = &FPoster;
  UseAudioEngine(std::move(setup));
  SetKeyPreview(true);
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) { FormKeyDown(key, shift); };
  OnCreate = [this](TObject* s) { FormCreate(s); };
}

TForm1::~TForm1() { delete FPlayer; }

void TForm1::LoadSkins(const std::string& path) {
  spSkinData1->LoadFromFile(path);
  spSkinData2->LoadFromFile((fs::path(path).parent_path() / "skin.in1").string());
  FCurrentSkin = path;
}

void TForm1::FormCreate(TObject*) {
  LoadSkins((fs::path(FProgramDir) / "skins" / "default" / "skin.ini").string());
  StereoMode = false;
  PlayPosition = 0;
  // "Load skin..." starts among the program's skins, then where the last one chosen was.
  OD->InitialDir = (fs::path(FProgramDir) / "skins").string();
}

void TForm1::UseAudioEngine(media::TAudioEngineSetup setup) {
  delete FPlayer;
  FPlayer = new media::TBASSPlayer(this, std::move(setup));
  FPlayer->OnPlayEnd = [this](TObject*) { PlayEnded(); };
  FPlayer->OnError = [this](const std::string& message) { ShowProblem(message); };
  FPlayList.clear();
  FTrack = -1;
}

void TForm1::ShowProblem(const std::string& text) {
  FLastProblem = text;
  spSkinHint1->ActivateHint(ClientToScreen({0, ClientHeight()}), text);
}

bool TForm1::OpenTrack(int index) {
  if (index < 0 || index >= static_cast<int>(FPlayList.size()) || !FPlayer->Open(FPlayList[index])) return false;
  FTrack = index;
  ApplyOutputSettings();
  VEL->BitLabelSetText("FileName", DisplayName(FPlayer->StreamInfo()));
  return true;
}

bool TForm1::OpenFiles(const std::vector<std::string>& files) {
  if (files.empty()) return false;
  const bool wasPlaying = Timer1->Enabled();
  FPlayer->Close();
  FPlayList = files;
  FTrack = -1;
  for (int i = 0; i < static_cast<int>(FPlayList.size()); ++i)
    if (OpenTrack(i)) {
      FSoundFolder = fs::path(FPlayList[i]).parent_path().string();
      if (wasPlaying) StopPlaying();
      StartPlaying();
      VEL->ButtonSetDown("PlayButton", true);
      return true;
    }
  FPlayList.clear();
  return false;
}

void TForm1::OpenSoundFiles() {
  std::vector<std::string> files;
  if (ChooseSoundFiles && ChooseSoundFiles(files)) OpenFiles(files);
}

void TForm1::TakeHandedOverFiles(const std::vector<std::string>& files) {
  OpenFiles(files);
  if (VEL->InTray())
    VEL->RestoreFromTray();
  else if (VEL->WindowState() == wsMinimized)
    VEL->SetWindowState(wsNormal);
  if (!Visible()) Show();
  BringToFront();
  SetForegroundWindow(Handle());
}

void TForm1::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  params.ExStyle |= WS_EX_ACCEPTFILES;
}

void TForm1::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_DROPFILES: OpenFiles(DropFilesOf(message.WParam).Files); break;
    // The wheel anywhere but on a slider or the knob (which take it themselves): the volume.
    case WM_MOUSEWHEEL: ChangeVolume(static_cast<int16_t>(HIWORD(message.WParam)) / 120 * kVolumeStep); break;
    default: TForm::WndProc(message);
  }
}

void TForm1::ApplyOutputSettings() {
  FPlayer->SetVolume(VEL->TrackBarGetValue("VolumeBar") * 255 / 100);
  if (TPlaybackChannel* channel = FPlayer->OutputChannel())
    channel->SetMix((VEL->TrackBarGetValue("BalanceBar") - 50) * 2, !StereoMode);
}

void TForm1::PlayEnded() {
  // The next file that opens; at the end of the list the first again when repeating.
  const int count = static_cast<int>(FPlayList.size());
  const bool repeat = VEL->SwitchGetState("RepeatSwitch") != TSwitchState::swsOff;
  for (int i = FTrack + 1; i < count + (repeat ? FTrack + 1 : 0); ++i)
    if (OpenTrack(i % count)) {
      FPlayer->Play();
      ShowPlayState();
      return;
    }
  StopPlaying();
  VEL->ButtonSetDown("StopButton", true);
  VEL->ButtonSetDown("ru_StopButton", true);
}

TDeckSettings TForm1::CurrentSettings() const {
  TDeckSettings s;
  s.PlayList = FPlayList;
  s.Track = FTrack;
  s.PositionMs = HasFile() ? FPlayer->GetPositionMs() : 0;
  s.Volume = VEL->TrackBarGetValue("VolumeBar");
  s.Skin = FCurrentSkin;
  return s;
}

void TForm1::RestoreSettings(const TDeckSettings& settings) {
  if (!settings.Skin.empty() && settings.Skin != FCurrentSkin) {
    try {
      LoadSkins(settings.Skin);
    } catch (const std::exception& e) {
      ShowProblem(e.what());
    }
  }
  VEL->TrackBarSetValue("VolumeBar", settings.Volume);
  if (settings.PlayList.empty()) return;
  FPlayer->Close();
  FPlayList = settings.PlayList;
  FTrack = -1;
  if (!OpenTrack(settings.Track)) return;
  FPlayer->SetPositionMs(settings.PositionMs);
  ShowPlayState();
}

void TForm1::SeekBy(int deltaMs) {
  if (!HasFile()) {
    VEL->TrackBarSetValue("PlayBar", VEL->TrackBarGetValue("PlayBar") + (deltaMs > 0 ? 10 : -10));
    return;
  }
  FPlayer->SetPositionMs(std::clamp(FPlayer->GetPositionMs() + deltaMs, 0, FPlayer->GetLengthMs()));
  ShowPlayState();
}

void TForm1::PlayOrPause() {
  if (Timer1->Enabled()) {
    StopPlaying();
    VEL->ButtonSetDown("PauseButton", true);
  } else {
    StartPlaying();
    VEL->ButtonSetDown("PlayButton", true);
  }
}

void TForm1::ChangeVolume(int delta) {
  VEL->TrackBarSetValue("VolumeBar", std::clamp(VEL->TrackBarGetValue("VolumeBar") + delta, 0, 100));
}

void TForm1::ShowPlayState() {
  if (!HasFile()) return;
  const int length = FPlayer->GetLengthMs(), position = FPlayer->GetPositionMs();
  VEL->TrackBarSetValue("PlayBar", length > 0 ? static_cast<int>(int64_t{position} * 100 / length) : 0);
  std::string secs = std::to_string(position / 1000);
  if (secs.size() == 1) secs = "0" + secs;
  VEL->BitLabelSetText("Secs", secs);
  VEL->BitLabelSetText("ru_Secs", secs);
  // The eleven meters spread the output's peaks from the left side to the right.
  TChannelLevel level;
  if (TPlaybackChannel* channel = FPlayer->OutputChannel()) level = channel->OutputLevel();
  for (int n = 1; n <= 11; ++n) {
    const int peak = (level.Left * (11 - n) + level.Right * (n - 1)) / 10;
    VEL->GaugeSetValue(Chanel(n), peak * 100 / 32768);
  }
}

void TForm1::StartPlaying() {
  if (HasFile() && FPlayer->Mode() != media::plmPlaying && !FPlayer->Play()) return;
  Timer1->SetEnabled(true);
  VEL->AnimateStart(kPlayAnimate);
}

void TForm1::ResetMeters() {
  for (int n = 1; n <= 11; ++n) VEL->GaugeSetValue(Chanel(n), 0);
}

void TForm1::StopPlaying() {
  if (HasFile()) FPlayer->Pause(true);
  Timer1->SetEnabled(false);
  VEL->AnimateStop(kPlayAnimate);
  ResetMeters();
}

void TForm1::VELMouseDownEvent(const std::string& IDName, int X, int Y, const TRect& ObjectRect, TMouseButton) {
  if (IDName == "frameregulator") {
    SetKnobFromRing(X - ObjectRect.Left, Y - ObjectRect.Top, ObjectRect.Width(), ObjectRect.Height());
    return;
  }
  if (IDName == "PlayButton" || IDName == "ru_PlayButton")
    StartPlaying();
  else if (IDName == "StopButton" || IDName == "PauseButton" || IDName == "ru_PauseButton" ||
           IDName == "ru_StopButton") {
    if (IDName == "StopButton" || IDName == "ru_StopButton")
      StopToStart();
    else
      StopPlaying();
  }
}

void TForm1::SetKnobFromRing(int x, int y, int width, int height) {
  // Our knobs light their ring of ticks over 270 degrees, from 135 left of the top (0) round to
  // 135 right of it (100); the gap at the bottom means nothing, and the knob inside the ring
  // turns by dragging.
  const double dx = x - width / 2.0, dy = y - height / 2.0, radius = std::min(width, height) / 2.0;
  const double distance = std::hypot(dx, dy);
  const double angle = std::atan2(dx, -dy) * 180 / std::numbers::pi;
  if (distance < radius - 10 || distance > radius || std::abs(angle) > 145) return;
  const double degrees = std::clamp(angle, -135.0, 135.0);
  VEL->FrameRegulatorSetValue("frameregulator", static_cast<int>(std::lround((degrees + 135) * 100 / 270)));
}

void TForm1::StopToStart() {
  StopPlaying();
  // Stop goes back to the start of the file; Pause keeps the place.
  if (!HasFile()) return;
  FPlayer->SetPositionMs(0);
  ShowPlayState();
}

void TForm1::FormKeyDown(uint16_t& key, TShiftState shift) {
  const bool ctrl = shift & ssCtrl, shifted = shift & ssShift;
  if (VEL->InMenu()) return;
  if (key == VK_APPS || (key == VK_F10 && shifted)) {
    VEL->ShowSystemMenu(ClientToScreen({0, 0}));
  } else if (ctrl && key == 'O') {
    OpenSoundFiles();
  } else if (ctrl || shifted) {
    return;
  } else if (key == VK_SPACE) {
    PlayOrPause();
  } else if (key == 'S') {
    StopToStart();
    VEL->ButtonSetDown("StopButton", true);
  } else if (key == VK_LEFT || key == VK_RIGHT) {
    SeekBy(key == VK_LEFT ? -kSeekStepMs : kSeekStepMs);
  } else if (key == VK_UP || key == VK_DOWN) {
    ChangeVolume(key == VK_UP ? kVolumeStep : -kVolumeStep);
  } else {
    return;
  }
  key = 0;
}

void TForm1::VELMouseUpEvent(const std::string& IDName, int, int, const TRect&, TMouseButton) {
  if (IDName == "LoadButton") {
    std::vector<std::string> files;
    if (ChooseSoundFiles && ChooseSoundFiles(files)) {
      OpenFiles(files);
    } else if (!HasFile()) {
      VEL->BitLabelSetText("FileName", "techno-music.mp3");
    }
  } else if (IDName == "LeftButton") {
    SeekBy(-kSeekStepMs);
  } else if (IDName == "RightButton") {
    SeekBy(kSeekStepMs);
  }
}

void TForm1::Timer1Timer(TObject*) {
  if (HasFile()) {
    ShowPlayState();
    return;
  }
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
  if (HasFile()) {
    if (IDName == "VolumeBar" || IDName == "BalanceBar") ApplyOutputSettings();
    if (IDName != "PlayBar") return;
    // The bar moved by the user (not to where the file is): seek there.
    const int length = FPlayer->GetLengthMs();
    if (length > 0 && Value != static_cast<int>(int64_t{FPlayer->GetPositionMs()} * 100 / length)) {
      FPlayer->SetPositionMs(static_cast<int>(int64_t{Value} * length / 100));
      ShowPlayState();
    }
    return;
  }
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
  if (HasFile()) ApplyOutputSettings();
}

void TForm1::VELFrameRegulatorChangeValueEvent(const std::string&, int) {
  VEL->FrameGaugeSetValue("framegauge", VEL->FrameRegulatorGetValue("frameregulator"));
}

void TForm1::VELChangeSkinData(TObject*) {
  // The demo starts every skin at its middle values; a file in play keeps what the user set.
  const TFaceSettings face = HasFile() ? FKeptSettings : TFaceSettings{};
  VEL->FrameGaugeSetValue("framegauge", face.Tone);
  VEL->FrameRegulatorSetValue("frameregulator", face.Tone);
  VEL->TrackBarSetValue("PlayBar", PlayPosition);
  VEL->TrackBarSetValue("VolumeBar", face.Volume);
  VEL->TrackBarSetValue("BalanceBar", face.Balance);
  if (HasFile()) {
    VEL->SwitchSetState("RepeatSwitch", face.Repeat);
    ApplyOutputSettings();
    ShowPlayState();
    VEL->BitLabelSetText("FileName", DisplayName(FPlayer->StreamInfo()));
  }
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

bool TForm1::DefaultChooseSoundFiles(std::vector<std::string>& files) {
  TOpenDialog dialog(nullptr);
  dialog.Title = "Open";
  dialog.InitialDir = FSoundFolder;
  dialog.Filter = {{"Sound files", FPlayer->GetFileFilter()}, {"All files", "*"}};
  // The plain dialog picks one file; the command line takes a list.
  if (!dialog.Execute()) return false;
  files = {dialog.FileName};
  return true;
}

bool TForm1::DefaultChooseSkinFile(std::string& fileName) {
  if (!OD->Execute()) return false;
  fileName = OD->FileName;
  return true;
}

void TForm1::Loadskin1Click(TObject*) {
  std::string file;
  if (!ChooseSkinFile || !ChooseSkinFile(file)) return;
  OD->InitialDir = fs::path(file).parent_path().string();
  const bool playing = Timer1->Enabled();
  PlayPosition = VEL->TrackBarGetValue("PlayBar");
  FKeptSettings = {VEL->TrackBarGetValue("VolumeBar"), VEL->TrackBarGetValue("BalanceBar"),
                   VEL->FrameRegulatorGetValue("frameregulator"), VEL->SwitchGetState("RepeatSwitch")};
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
  // Made when first asked for, not at start-up (its memo measures fonts before the main window
  // could map).
  if (!AboutForm) Application().CreateForm(AboutForm, this);
  if (AboutForm) AboutForm->Show();
}

void TForm1::MinimizeToTrauy1Click(TObject*) { VEL->MinimizeToTray(); }

void TForm1::Close1Click(TObject*) { Close(); }

}  // namespace velvora::tinydeck
