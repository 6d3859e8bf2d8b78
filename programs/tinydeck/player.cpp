/*
 * Runs TinyDeck's skinned main form. The constructor builds the skin data, menu, tray icon, timer
 * and player, and routes the skin engine's object events to handlers that open files, play, seek
 * and set the volume. Timer1 being enabled is the playing flag: StartPlaying and StopPlaying
 * switch it together with the animation. Each tick either refreshes the bar and meters from the
 * open file or, with no file, runs a demo that fills the meters at random and walks the play bar.
 * The play list is set by OpenFiles or RestoreSettings and advanced by PlayEnded through
 * OpenTrack.
 */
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
// Builds the meter object names Chanel1..Chanel11 used by ShowPlayState, ResetMeters and the demo.
std::string Chanel(int n) { return "Chanel" + std::to_string(n); }
// Each arrow key or Left/Right button seeks ten seconds. A wheel notch or an Up/Down key changes
// the volume by 5 of 100.
constexpr int kSeekStepMs = 10000;
constexpr int kVolumeStep = 5;

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  // Without HOME, the current folder stands in.
  return home && *home ? home : fs::current_path().string();
}

// XDG_MUSIC_DIR="$HOME/Music" from user-dirs.dirs: the value with $HOME put in, or empty.
std::string MusicDirFromUserDirs(const std::string& home) {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  // An empty XDG_CONFIG_HOME counts as unset.
  const fs::path file = (configHome && *configHome ? fs::path(configHome) : fs::path(home) / ".config") / "user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  const std::string key = "XDG_MUSIC_DIR=";
  while (std::getline(in, line)) {
    // Only the first XDG_MUSIC_DIR line is used: the loop returns on it, whatever its value.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
    value = value.substr(1, value.size() - 2);
    // "$HOME/Music" with home /home/u gives /home/u/Music. A value that is still not absolute
    // after this gives empty.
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
  // Outside radius 7.5, the sample is fully transparent.
  if (r > 7.5) return 0;
  const double across = std::fabs(dx * sine - dy * cosine);
  // Grooves are rings where the radius modulo 1.5 is below 0.35, outside the hub of radius 2.
  if (grooves && r >= 2.0 && std::fmod(r, 1.5) < 0.35) return 0xFF8A3410u;
  return bar && across < 1.6 ? 0xFFFFD070u : r < 2.0 ? 0xFF202020u : 0xFFC04818u;
}

TBitmap DiscPicture(double angle, bool bar, int size = 16, bool grooves = false) {
  TBitmap b(size, size, TPixelFormat::pf32bit);
  // A 16-pixel picture takes one sample per pixel; other sizes take 4 by 4. unit maps pixels back
  // to the 16-unit grid, for example 1/3 unit per pixel at 48.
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
          // Colours are weighted by alpha, so transparent samples near the rim add nothing to the
          // colour and only lower the alpha.
          const uint32_t pa = p >> 24;
          a += pa;
          r += ((p >> 16) & 0xFF) * pa;
          g += ((p >> 8) & 0xFF) * pa;
          bl += (p & 0xFF) * pa;
        }
      uint32_t px = 0;
      // For example, with 16 samples of which 8 are opaque: alpha is 8*255/16 = 127, and the
      // colour is the average of the opaque samples.
      if (a) px = (a / (n * n)) << 24 | (r / a) << 16 | (g / a) << 8 | (bl / a);
      b.SetPixel(x, y, px);
    }
  return b;
}

}  // namespace

std::vector<TBitmap> MakeDeckIcons() {
  std::vector<TBitmap> icons;
  // Four frames with bars at 0, 45, 90 and 135 degrees; the form loads them into FImageList1 as
  // the tray animation.
  for (int f = 0; f < 4; ++f) icons.push_back(DiscPicture(f * std::numbers::pi / 4, true));
  return icons;
}

std::vector<TBitmap> ProgramIcons() {
  std::vector<TBitmap> icons;
  // These pictures have no bar; grooves appear only from 32 pixels up.
  for (int size : kProgramIconSizes) icons.push_back(DiscPicture(0, false, size, size >= 32));
  return icons;
}

std::string ProgramFolder() {
  std::error_code ec;
  // Falls back to the current folder when /proc/self/exe cannot be read.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path().string() : exe.parent_path().string();
}

std::string MusicFolder() {
  const std::string home = HomeFolder();
  std::error_code ec;
  const char* env = std::getenv("XDG_MUSIC_DIR");
  // The order is: the environment variable, then user-dirs.dirs, then home. A candidate counts
  // only if it names an existing folder.
  for (const std::string& dir : {std::string(env ? env : ""), MusicDirFromUserDirs(home)})
    if (!dir.empty() && fs::is_directory(dir, ec)) return dir;
  return home;
}

std::string DisplayName(const media::TStreamInfo& info) {
  const std::string title = info.Title.empty() ? fs::path(info.FileName).filename().string() : info.Title;
  // For example, artist "A" with no title and file /m/x.mp3 gives "A - x.mp3".
  return info.Artist.empty() ? title : info.Artist + " - " + title;
}

TForm1::TForm1(TComponent* owner, std::string programDir)
    : TForm(owner), FProgramDir(programDir.empty() ? ProgramFolder() : std::move(programDir)) {
  SetName("Form1");
  SetCaption("TinyDeck");
  SetBorderStyle(bsNone);
  SetClientSize(220, 100);
  SetPosition(poDesktopCenter);

  FspSkinData1 = new TspSkinData(this);
  // FspSkinData2 gets skin.in1 from beside each skin file in LoadSkins; both skin data objects
  // share these options.
  FspSkinData2 = new TspSkinData(this);
  for (TspSkinData* sd : {FspSkinData1, FspSkinData2}) {
    sd->SetShowLayeredBorders(true);
    sd->SetSkinnableForm(true);
    sd->SetEnableSkinEffects(true);
    sd->SetShowButtonGlowFrames(true);
    sd->SetShowCaptionButtonGlowFrames(true);
    sd->SetAnimationForAllWindows(false);
    sd->SetChangeSystemColors(false);
  }

  FTimer1 = new TTimer(this);
  FTimer1->SetEnabled(false);
  FTimer1->SetInterval(200);
  // Ticks come every 200 ms, so the demo's play bar walks from 0 to 100 in 20 s.
  FTimer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };

  FPopupMenu1 = new TPopupMenu(this);
  FPopupMenu1->SetAutoPopup(false);
  // Each item is owned by the popup menu; a null click leaves separator items such as "-" without
  // a handler.
  auto item = [this](const char* name, const char* caption, std::function<void(TObject*)> click) {
    auto* i = new TMenuItem(FPopupMenu1);
    i->SetName(name);
    i->SetCaption(caption);
    if (click) i->OnClick = std::move(click);
    FPopupMenu1->Items().Add(i);
    return i;
  };
  FOpen1 = item("Open1", "Open...", [this](TObject*) { OpenSoundFiles(); });
  FLoadskin1 = item("Loadskin1", "Load skin...", [this](TObject* s) { Loadskin1Click(s); });
  FN1 = item("N1", "About...", [this](TObject* s) { N1Click(s); });
  FN2 = item("N2", "-", nullptr);
  FStop1 = item("Stop1", "Play", [this](TObject* s) { Stop1Click(s); });
  FStop2 = item("Stop2", "Stop", [this](TObject* s) { Stop2Click(s); });
  FExit1 = item("Exit1", "-", nullptr);
  FMinimizeToTrauy1 = item("MinimizeToTrauy1", "Minimize To Tray", [this](TObject* s) { MinimizeToTrauy1Click(s); });
  FClose1 = item("Close1", "Close", [this](TObject* s) { Close1Click(s); });

  FOD = new TOpenDialog(this);
  FOD->Title = "Load skin";
  FOD->DefaultExt = "*.ini";
  FOD->Filter = {{"*.ini", "*.ini"}};

  FImageList1 = new TImageList(this);
  FImageList1->SetSize(16, 16);
  // The tray frames go in MakeDeckIcons' order, so icon index 0 is the bar at 0 degrees.
  for (const TBitmap& icon : MakeDeckIcons()) FImageList1->Add(icon);

  FspTrayIcon1 = new TspTrayIcon(this);
  // Shows only while the form sits in the tray (the skinned form turns it on and off).
  FspTrayIcon1->SetIconVisible(false);
  FspTrayIcon1->SetIconList(FImageList1);
  FspTrayIcon1->SetIconIndex(0);
  // The resting icon has no bar, unlike the cycled frames.
  FspTrayIcon1->SetIcon(DiscPicture(0, false));
  FspTrayIcon1->SetAnimateTimerInterval(200);
  FspTrayIcon1->SetHint("TinyDeck");

  FspSkinHint1 = new TspSkinHint(this);
  FspSkinHint1->SetSkinData(FspSkinData1);
  FspSkinHint1->SetActive(true);

  FVEL = new TspVelvora(this);
  FVEL->SetSupportNCArea(false);
  FVEL->SetSizeable(false);
  FVEL->SetDraggAble(true);
  FVEL->SetNCDraggAble(true);
  FVEL->SetMagnetic(true);
  FVEL->SetMagneticSize(10);
  SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
  FVEL->SetBorderIconRollUp(true);
  FVEL->SetBorderIconMinimizeToTray(true);
  FVEL->SetShowObjectHint(true);
  FVEL->SetUseSkinCursors(true);
  FVEL->SetUseDefaultObjectHint(true);
  FVEL->SetAlphaBlend(false);
  FVEL->SetSkinData(FspSkinData1);
  // No menu of its own: the tray icon gets the form's skinned tray menu (Restore, Close).
  FVEL->SetTrayIcon(FspTrayIcon1);
  FVEL->OnChangeSkinData = [this](TObject* s) { VELChangeSkinData(s); };
  FVEL->OnMouseUpEvent = [this](const std::string& n, int x, int y, const TRect& r, TMouseButton b) {
    VELMouseUpEvent(n, x, y, r, b);
  };
  FVEL->OnMouseDownEvent = [this](const std::string& n, int x, int y, const TRect& r, TMouseButton b) {
    VELMouseDownEvent(n, x, y, r, b);
  };
  FVEL->OnSwitchChangeStateEvent = [this](const std::string& n, TSwitchState s) { VELSwitchChangeStateEvent(n, s); };
  FVEL->OnTrackBarChangeValueEvent = [this](const std::string& n, int v) { VELTrackBarChangeValueEvent(n, v); };
  FVEL->OnFrameRegulatorChangeValueEvent = [this](const std::string& n, int v) {
    VELFrameRegulatorChangeValueEvent(n, v);
  };
  FVEL->OnMinimizeToTray = [this](TObject* s) { VELMinimizeToTray(s); };
  FVEL->OnRestoreFromTray = [this](TObject* s) { VELRestoreFromTray(s); };

  // The program menu doubles as the system menu (Alt+Space, the skin's system-menu button,
  // a right click on the face outside the objects). It carries its own Minimize To Tray and
  // Close: the form adds none of its window commands to it.
  FVEL->SetSystemMenu(FPopupMenu1);
  FVEL->SetUseDefaultSysMenu(false);
  OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
    // Only a right click that no skin object took, and only while no menu is open.
    if (b != TMouseButton::Right || FVEL->ActiveObject() >= 0 || FVEL->InMenu()) return;
    FVEL->ShowSystemMenu(ClientToScreen({x, y}));
  };

  ChooseSkinFile = [this](std::string& f) { return DefaultChooseSkinFile(f); };
  ChooseSoundFiles = [this](std::vector<std::string>& f) { return DefaultChooseSoundFiles(f); };
  FSoundFolder = MusicFolder();
  media::TAudioEngineSetup setup;
  setup.Poster = &FPoster;
  // The engine posts its events through FPoster. UseAudioEngine also replaces any earlier player
  // and empties the list.
  UseAudioEngine(std::move(setup));
  SetKeyPreview(true);
  OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) { FormKeyDown(key, shift); };
  OnCreate = [this](TObject* s) { FormCreate(s); };
}

// FPlayer is owned here and is created by UseAudioEngine.
TForm1::~TForm1() { delete FPlayer; }

void TForm1::LoadSkins(const std::string& path) {
  FspSkinData1->LoadFromFile(path);
  // FCurrentSkin changes only after both loads return, so a throw keeps the old name.
  FspSkinData2->LoadFromFile((fs::path(path).parent_path() / "skin.in1").string());
  FCurrentSkin = path;
}

void TForm1::FormCreate(TObject*) {
  LoadSkins((fs::path(FProgramDir) / "skins" / "default" / "skin.ini").string());
  FStereoMode = false;
  FPlayPosition = 0;
  // "Load skin..." starts among the program's skins, then where the last one chosen was.
  FOD->InitialDir = (fs::path(FProgramDir) / "skins").string();
}

void TForm1::UseAudioEngine(media::TAudioEngineSetup setup) {
  delete FPlayer;
  // The play list and track are reset, since nothing is open in the new player.
  FPlayer = new media::TBASSPlayer(this, std::move(setup));
  FPlayer->OnPlayEnd = [this](TObject*) { PlayEnded(); };
  FPlayer->OnError = [this](const std::string& message) { ShowProblem(message); };
  FPlayList.clear();
  FTrack = -1;
}

void TForm1::ShowProblem(const std::string& text) {
  FLastProblem = text;
  FspSkinHint1->ActivateHint(ClientToScreen({0, ClientHeight()}), text);
}

bool TForm1::OpenTrack(int index) {
  // FTrack moves only when the file opens. The output settings are applied again to the newly
  // opened stream.
  if (index < 0 || index >= static_cast<int>(FPlayList.size()) || !FPlayer->Open(FPlayList[index])) return false;
  FTrack = index;
  ApplyOutputSettings();
  FVEL->BitLabelSetText("FileName", DisplayName(FPlayer->StreamInfo()));
  return true;
}

bool TForm1::OpenFiles(const std::vector<std::string>& files) {
  // Empty input changes nothing and returns false, which lets main start the demo on --play.
  if (files.empty()) return false;
  const bool wasPlaying = FTimer1->Enabled();
  FPlayer->Close();
  FPlayList = files;
  FTrack = -1;
  // The first file that opens becomes the track; files before it stay in the list and are skipped.
  // For example, [bad, good, x] opens index 1.
  for (int i = 0; i < static_cast<int>(FPlayList.size()); ++i)
    if (OpenTrack(i)) {
      FSoundFolder = fs::path(FPlayList[i]).parent_path().string();
      // A running timer and animation are reset before starting on the new file.
      if (wasPlaying) StopPlaying();
      StartPlaying();
      FVEL->ButtonSetDown("PlayButton", true);
      return true;
    }
  // When no file opened, the list is emptied; the old player was already closed above.
  FPlayList.clear();
  return false;
}

void TForm1::OpenSoundFiles() {
  std::vector<std::string> files;
  if (ChooseSoundFiles && ChooseSoundFiles(files)) OpenFiles(files);
}

void TForm1::TakeHandedOverFiles(const std::vector<std::string>& files) {
  OpenFiles(files);
  // Restores the form whichever way it was hidden, then raises and focuses it.
  if (FVEL->InTray())
    FVEL->RestoreFromTray();
  else if (FVEL->WindowState() == wsMinimized)
    FVEL->SetWindowState(wsNormal);
  if (!Visible()) Show();
  BringToFront();
  SetForegroundWindow(Handle());
}

void TForm1::CreateParams(TCreateParams& params) {
  TForm::CreateParams(params);
  // Lets files be dropped on the form; they arrive as WM_DROPFILES below.
  params.ExStyle |= WS_EX_ACCEPTFILES;
}

void TForm1::WndProc(TMessage& message) {
  // For the wheel, one notch (120) gives +5 volume and -120 gives -5; a delta smaller than a notch
  // rounds to 0 by integer division.
  switch (message.Msg) {
    case WM_DROPFILES: OpenFiles(DropFilesOf(message.WParam).Files); break;
    // The wheel anywhere but on a slider or the knob (which take it themselves): the volume.
    case WM_MOUSEWHEEL: ChangeVolume(static_cast<int16_t>(HIWORD(message.WParam)) / 120 * kVolumeStep); break;
    default: TForm::WndProc(message);
  }
}

void TForm1::ApplyOutputSettings() {
  // Maps the volume bar's 0..100 to the player's 0..255: 50 gives 127.
  FPlayer->SetVolume(FVEL->TrackBarGetValue("VolumeBar") * 255 / 100);
  // Balance 0..100 becomes -100..100, with 50 as the centre; the second argument is true in mono
  // mode.
  if (TPlaybackChannel* channel = FPlayer->OutputChannel())
    channel->SetMix((FVEL->TrackBarGetValue("BalanceBar") - 50) * 2, !FStereoMode);
}

void TForm1::PlayEnded() {
  // The next file that opens; at the end of the list the first again when repeating.
  const int count = static_cast<int>(FPlayList.size());
  const bool repeat = FVEL->SwitchGetState("RepeatSwitch") != TSwitchState::swsOff;
  // With 5 files on track 3, no repeat tries only 4, while repeat tries 4, 0, 1, 2 and then 3
  // itself. Files that fail to open are skipped.
  for (int i = FTrack + 1; i < count + (repeat ? FTrack + 1 : 0); ++i)
    if (OpenTrack(i % count)) {
      FPlayer->Play();
      ShowPlayState();
      return;
    }
  // With nothing left to play, the face shows stop.
  StopPlaying();
  FVEL->ButtonSetDown("StopButton", true);
  FVEL->ButtonSetDown("ru_StopButton", true);
}

TDeckSettings TForm1::CurrentSettings() const {
  TDeckSettings s;
  s.PlayList = FPlayList;
  s.Track = FTrack;
  // The position is kept only with an open file, and ParseDeckSettings drops it again when the
  // track is -1.
  s.PositionMs = HasFile() ? FPlayer->GetPositionMs() : 0;
  s.Volume = FVEL->TrackBarGetValue("VolumeBar");
  s.Skin = FCurrentSkin;
  return s;
}

void TForm1::RestoreSettings(const TDeckSettings& settings) {
  // A skin that fails to load leaves the current one in use and shows the error as a hint.
  if (!settings.Skin.empty() && settings.Skin != FCurrentSkin) {
    try {
      LoadSkins(settings.Skin);
    } catch (const std::exception& e) {
      ShowProblem(e.what());
    }
  }
  FVEL->TrackBarSetValue("VolumeBar", settings.Volume);
  // An empty list keeps whatever is loaded. Otherwise the stored track opens paused at the stored
  // position; a track of -1 keeps the list with nothing open.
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
    // The demo bar moves 10 of its 100 steps either way.
    FVEL->TrackBarSetValue("PlayBar", FVEL->TrackBarGetValue("PlayBar") + (deltaMs > 0 ? 10 : -10));
    return;
  }
  // Clamped to 0..length, so seeking past the end stops at the end.
  FPlayer->SetPositionMs(std::clamp(FPlayer->GetPositionMs() + deltaMs, 0, FPlayer->GetLengthMs()));
  ShowPlayState();
}

void TForm1::PlayOrPause() {
  if (FTimer1->Enabled()) {
    StopPlaying();
    FVEL->ButtonSetDown("PauseButton", true);
  } else {
    StartPlaying();
    FVEL->ButtonSetDown("PlayButton", true);
  }
}

void TForm1::ChangeVolume(int delta) {
  FVEL->TrackBarSetValue("VolumeBar", std::clamp(FVEL->TrackBarGetValue("VolumeBar") + delta, 0, 100));
}

void TForm1::ShowPlayState() {
  if (!HasFile()) return;
  const int length = FPlayer->GetLengthMs(), position = FPlayer->GetPositionMs();
  // Computed in 64 bits so position*100 stays in range on long files: 90 s of 180 s gives 50, and
  // a zero length shows 0.
  FVEL->TrackBarSetValue("PlayBar", length > 0 ? static_cast<int>(int64_t{position} * 100 / length) : 0);
  std::string secs = std::to_string(position / 1000);
  // At least two digits: 7 s shows "07", and 125 s shows "125".
  if (secs.size() == 1) secs = "0" + secs;
  FVEL->BitLabelSetText("Secs", secs);
  FVEL->BitLabelSetText("ru_Secs", secs);
  // The eleven meters spread the output's peaks from the left side to the right.
  TChannelLevel level;
  if (TPlaybackChannel* channel = FPlayer->OutputChannel()) level = channel->OutputLevel();
  for (int n = 1; n <= 11; ++n) {
    // Meter 1 shows the left peak, meter 11 the right, and meter 6 their average; a level of 32768
    // fills a meter to 100.
    const int peak = (level.Left * (11 - n) + level.Right * (n - 1)) / 10;
    FVEL->GaugeSetValue(Chanel(n), peak * 100 / 32768);
  }
}

void TForm1::StartPlaying() {
  // Without a file, only the timer and animation start, which is the demo. A file that fails to
  // play leaves both off.
  if (HasFile() && FPlayer->Mode() != media::plmPlaying && !FPlayer->Play()) return;
  FTimer1->SetEnabled(true);
  FVEL->AnimateStart(kPlayAnimate);
}

void TForm1::ResetMeters() {
  for (int n = 1; n <= 11; ++n) FVEL->GaugeSetValue(Chanel(n), 0);
}

void TForm1::StopPlaying() {
  if (HasFile()) FPlayer->Pause(true);
  FTimer1->SetEnabled(false);
  FVEL->AnimateStop(kPlayAnimate);
  ResetMeters();
}

void TForm1::VELMouseDownEvent(const std::string& IDName, int X, int Y, const TRect& ObjectRect, TMouseButton) {
  if (IDName == "frameregulator") {
    // Coordinates are made relative to the regulator's rectangle.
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
  // atan2(dx, -dy) measures from straight up, clockwise positive since screen y grows downward: a
  // point right of centre gives 90.
  const double angle = std::atan2(dx, -dy) * 180 / std::numbers::pi;
  // Only clicks inside the 10-pixel ring band and within 145 degrees count; the extra 10 degrees
  // snap to the ends. For example, 90 degrees gives (90+135)*100/270 = 83.
  if (distance < radius - 10 || distance > radius || std::abs(angle) > 145) return;
  const double degrees = std::clamp(angle, -135.0, 135.0);
  FVEL->FrameRegulatorSetValue("frameregulator", static_cast<int>(std::lround((degrees + 135) * 100 / 270)));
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
  // Keys pass to an open menu untouched.
  if (FVEL->InMenu()) return;
  if (key == VK_APPS || (key == VK_F10 && shifted)) {
    FVEL->ShowSystemMenu(ClientToScreen({0, 0}));
  } else if (ctrl && key == 'O') {
    OpenSoundFiles();
  } else if (ctrl || shifted) {
    return;
  } else if (key == VK_SPACE) {
    PlayOrPause();
  } else if (key == 'S') {
    StopToStart();
    FVEL->ButtonSetDown("StopButton", true);
  } else if (key == VK_LEFT || key == VK_RIGHT) {
    SeekBy(key == VK_LEFT ? -kSeekStepMs : kSeekStepMs);
  } else if (key == VK_UP || key == VK_DOWN) {
    ChangeVolume(key == VK_UP ? kVolumeStep : -kVolumeStep);
  } else {
    return;
  }
  // Only keys that were acted on are cleared; every other key is left as it came.
  key = 0;
}

void TForm1::VELMouseUpEvent(const std::string& IDName, int, int, const TRect&, TMouseButton) {
  if (IDName == "LoadButton") {
    std::vector<std::string> files;
    if (ChooseSoundFiles && ChooseSoundFiles(files)) {
      OpenFiles(files);
    } else if (!HasFile()) {
      // With no file, cancelling keeps the demo's look, with a made-up file name.
      FVEL->BitLabelSetText("FileName", "techno-music.mp3");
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
  // In the demo, each tick gives eleven random levels 0..99 and moves the play bar one step
  // further.
  for (int n = 1; n <= 11; ++n) FVEL->GaugeSetValue(Chanel(n), level(FRandom));
  FVEL->TrackBarSetValue("PlayBar", FVEL->TrackBarGetValue("PlayBar") + 1);
}

std::string TForm1::SecondsText(int value) {
  // Maps the demo bar's 0..100 to 0..35 seconds and rounds halves to even: 10 gives 3.5, shown as
  // "04"; 30 gives 10.5, shown as "10"; 100 gives "35".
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
    // A bar set from the file's own position equals this percentage and does not seek; any other
    // value does. For example, 25 on a 200 s file goes to 50 s.
    if (length > 0 && Value != static_cast<int>(int64_t{FPlayer->GetPositionMs()} * 100 / length)) {
      FPlayer->SetPositionMs(static_cast<int>(int64_t{Value} * length / 100));
      ShowPlayState();
    }
    return;
  }
  if (IDName != "PlayBar") return;
  // When the demo bar reaches its end, playing stops, along with the tray animation, unless repeat
  // is on, which restarts the bar from 0.
  if (Value == 100) {
    if (FVEL->SwitchGetState("RepeatSwitch") == TSwitchState::swsOff) {
      StopPlaying();
      FVEL->ButtonSetDown("StopButton", true);
      FVEL->ButtonSetDown("ru_StopButton", true);
      if (FspTrayIcon1->CycleIcons()) {
        FspTrayIcon1->SetCycleIcons(false);
        FspTrayIcon1->SetIconIndex(0);
      }
    } else {
      FVEL->TrackBarSetValue("PlayBar", 0);
    }
  }
  const std::string s = SecondsText(Value);
  FVEL->BitLabelSetText("Secs", s);
  FVEL->BitLabelSetText("ru_Secs", s);
}

void TForm1::VELSwitchChangeStateEvent(const std::string& IDName, TSwitchState State) {
  if (IDName != "MonoStereoSwitch") return;
  if (State == TSwitchState::swsOff) {
    FStereoMode = false;
    FVEL->BitLabelSetText("MonoStereoLabel", "mono");
  } else {
    FVEL->BitLabelSetText("MonoStereoLabel", "stereo");
    FStereoMode = true;
  }
  // Mono or stereo reaches the output only while a file is open.
  if (HasFile()) ApplyOutputSettings();
}

void TForm1::VELFrameRegulatorChangeValueEvent(const std::string&, int) {
  // The gauge follows the regulator's value.
  FVEL->FrameGaugeSetValue("framegauge", FVEL->FrameRegulatorGetValue("frameregulator"));
}

void TForm1::VELChangeSkinData(TObject*) {
  // The demo starts every skin at its middle values; a file in play keeps what the user set.
  const TFaceSettings face = HasFile() ? FKeptSettings : TFaceSettings{};
  FVEL->FrameGaugeSetValue("framegauge", face.Tone);
  FVEL->FrameRegulatorSetValue("frameregulator", face.Tone);
  FVEL->TrackBarSetValue("PlayBar", FPlayPosition);
  FVEL->TrackBarSetValue("VolumeBar", face.Volume);
  FVEL->TrackBarSetValue("BalanceBar", face.Balance);
  if (HasFile()) {
    FVEL->SwitchSetState("RepeatSwitch", face.Repeat);
    ApplyOutputSettings();
    ShowPlayState();
    FVEL->BitLabelSetText("FileName", DisplayName(FPlayer->StreamInfo()));
  }
  // The skin's MenuButton is linked to the popup menu again on every skin change.
  FVEL->LinkMenu("MenuButton", FPopupMenu1, true);
  if (!FStereoMode) {
    FVEL->BitLabelSetText("MonoStereoLabel", "mono");
  } else {
    FVEL->SwitchSetState("MonoStereoSwitch", TSwitchState::swsOn);
    FVEL->BitLabelSetText("MonoStereoLabel", "stereo");
  }
}

void TForm1::VELMinimizeToTray(TObject*) {
  // The tray picture moves only while something plays.
  if (FTimer1->Enabled()) FspTrayIcon1->SetCycleIcons(true);
}

void TForm1::VELRestoreFromTray(TObject*) { FspTrayIcon1->SetCycleIcons(false); }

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
  if (!FOD->Execute()) return false;
  fileName = FOD->FileName;
  return true;
}

void TForm1::Loadskin1Click(TObject*) {
  std::string file;
  if (!ChooseSkinFile || !ChooseSkinFile(file)) return;
  // The next dialog starts in the chosen skin's folder.
  FOD->InitialDir = fs::path(file).parent_path().string();
  const bool playing = FTimer1->Enabled();
  FPlayPosition = FVEL->TrackBarGetValue("PlayBar");
  FKeptSettings = {FVEL->TrackBarGetValue("VolumeBar"), FVEL->TrackBarGetValue("BalanceBar"),
                   FVEL->FrameRegulatorGetValue("frameregulator"), FVEL->SwitchGetState("RepeatSwitch")};
  // Ticks are held off while the skin loads. TResume's destructor restarts them on leaving this
  // method, whether LoadSkins returns or throws.
  FTimer1->SetEnabled(false);
  // A skin that fails to load leaves the old one in use and its error goes on to the message
  // loop, which shows it: playing goes on either way.
  struct TResume {
    TForm1* form;
    bool playing;
    ~TResume() {
      if (!playing) return;
      form->Timer1()->SetEnabled(true);
      form->VEL()->AnimateStart(kPlayAnimate);
      form->VEL()->ButtonSetDown("PlayButton", true);
    }
  } resume{this, playing};
  LoadSkins(file);
}

void TForm1::N1Click(TObject*) {
  // Made when first asked for, not at start-up (its memo measures fonts before the main window
  // could map).
  if (!FAboutForm) Application().CreateForm(FAboutForm, this);
  if (FAboutForm) FAboutForm->Show();
}

void TForm1::MinimizeToTrauy1Click(TObject*) { FVEL->MinimizeToTray(); }

void TForm1::Close1Click(TObject*) { Close(); }

}  // namespace velvora::tinydeck
