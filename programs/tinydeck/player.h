#pragma once
// TinyDeck's main form: a borderless window whose whole face is a player skin in client mode.
// With sound files loaded it plays them through the player component; with none it is the
// demo, where a 200 ms timer fakes playback on the skin's meters, play bar and display.

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/form/Velvora.h"
#include "engine/menus/SkinHint.h"
#include "engine/menus/spTrayIcon.h"
#include "engine/skindata/SkinData.h"
#include "platform/controls/OpenDialog.h"
#include "platform/graphics/Bitmap.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Timer.h"
#include "platform/win/WindowPoster.h"
#include "programs/tinydeck/DeckSettings.h"
#include "media/BASSPlayer.h"

namespace velvora::tinydeck {

class TAboutForm;

class TForm1 : public platform::TForm {
 public:
  // programDir: the folder holding skins/ (empty: the folder of the running program).
  TForm1(platform::TComponent* owner, std::string programDir = {});
  // The player goes first: its feeder posts through the form's poster.
  ~TForm1() override;

  // The form's components (it owns them) and the program state kept across skin changes.
  engine::TspVelvora* VEL() const { return FVEL; }
  engine::TspSkinData* spSkinData1() const { return FspSkinData1; }
  engine::TspSkinData* spSkinData2() const { return FspSkinData2; }
  platform::TTimer* Timer1() const { return FTimer1; }
  platform::TPopupMenu* PopupMenu1() const { return FPopupMenu1; }
  platform::TMenuItem* Open1() const { return FOpen1; }
  platform::TMenuItem* Loadskin1() const { return FLoadskin1; }
  platform::TMenuItem* N1() const { return FN1; }
  platform::TMenuItem* N2() const { return FN2; }
  platform::TMenuItem* Stop1() const { return FStop1; }
  platform::TMenuItem* Stop2() const { return FStop2; }
  platform::TMenuItem* Exit1() const { return FExit1; }
  platform::TMenuItem* MinimizeToTrauy1() const { return FMinimizeToTrauy1; }
  platform::TMenuItem* Close1() const { return FClose1; }
  platform::TOpenDialog* OD() const { return FOD; }
  engine::TspTrayIcon* spTrayIcon1() const { return FspTrayIcon1; }
  platform::TImageList* ImageList1() const { return FImageList1; }
  engine::TspSkinHint* spSkinHint1() const { return FspSkinHint1; }
  TAboutForm* AboutForm() const { return FAboutForm; }
  int PlayPosition() const { return FPlayPosition; }
  bool StereoMode() const { return FStereoMode; }
  // The About form to show (made at the first "About" when none is set).
  void SetAboutForm(TAboutForm* form) { FAboutForm = form; }

  // Chooses the skin file "Load skin..." loads; false when cancelled. The default asks the
  // open-file dialog; tests replace it.
  std::function<bool(std::string& fileName)> ChooseSkinFile;
  std::string InitialDir() const { return FProgramDir; }
  const std::string& CurrentSkin() const { return FCurrentSkin; }

  // Chooses the sound files Eject and "Open..." load; false when cancelled. The default asks
  // the open-file dialog (it starts in the music folder, then in the last folder used).
  std::function<bool(std::vector<std::string>& files)> ChooseSoundFiles;
  // The folder the next sound-file dialog starts in.
  const std::string& SoundFolder() const { return FSoundFolder; }

  // The play list: files that fail to open are named in a hint and skipped. Plays the first
  // one that opens; false when none does (the demo goes on then).
  bool OpenFiles(const std::vector<std::string>& files);
  void OpenSoundFiles();
  // Files another start of TinyDeck handed over: they become the play list (none: the list in
  // play stays) and the window comes back to the front, out of the tray or the task bar.
  void TakeHandedOverFiles(const std::vector<std::string>& files);
  // What plays the files. Replacing it closes the file in play; tests give a silent output on
  // their own clock.
  void UseAudioEngine(media::TAudioEngineSetup setup);
  bool HasFile() const { return FTrack >= 0; }
  const std::vector<std::string>& PlayList() const { return FPlayList; }
  int Track() const { return FTrack; }
  media::TBASSPlayer& Player() { return *FPlayer; }
  // The last file that failed to open, as the hint named it (empty when none failed).
  const std::string& LastProblem() const { return FLastProblem; }
  // Seeks the file in play by deltaMs (the demo moves its play bar by 10).
  void SeekBy(int deltaMs);
  void PlayOrPause();
  // Stops, and with a file goes back to its start.
  void StopToStart();
  void ChangeVolume(int delta);
  // A press at (x, y) of the knob's width x height rectangle: on its ring of ticks the knob
  // takes the value there.
  void SetKnobFromRing(int x, int y, int width, int height);
  // Reads the player's position and levels into the face (the timer does this while playing).
  void ShowPlayState();

  // What the next start takes up again, and taking it up: the play list with its file at its
  // place (not playing), the volume and the skin. A skin that fails to load keeps the default.
  TDeckSettings CurrentSettings() const;
  void RestoreSettings(const TDeckSettings& settings);

  void LoadSkins(const std::string& path);
  void StartPlaying();
  void StopPlaying();
  void Tick() { Timer1Timer(this); }
  // The seconds display for a play bar value: value * 35 / 100, halves to even, two digits.
  static std::string SecondsText(int value);

  // Handlers (bound in the constructor).
  void FormCreate(platform::TObject* sender);
  void VELMouseDownEvent(const std::string& IDName, int X, int Y, const platform::TRect& ObjectRect,
                         platform::TMouseButton Button);
  void VELMouseUpEvent(const std::string& IDName, int X, int Y, const platform::TRect& ObjectRect,
                       platform::TMouseButton Button);
  void Timer1Timer(platform::TObject* sender);
  void VELChangeSkinData(platform::TObject* sender);
  void VELTrackBarChangeValueEvent(const std::string& IDName, int Value);
  void VELSwitchChangeStateEvent(const std::string& IDName, engine::TSwitchState State);
  void VELFrameRegulatorChangeValueEvent(const std::string& IDName, int Value);
  void VELMinimizeToTray(platform::TObject* sender);
  void VELRestoreFromTray(platform::TObject* sender);
  void Loadskin1Click(platform::TObject* sender);
  void N1Click(platform::TObject* sender);
  void Stop1Click(platform::TObject*) { StartPlaying(); }
  void Stop2Click(platform::TObject*) { StopPlaying(); }
  void MinimizeToTrauy1Click(platform::TObject* sender);
  void Close1Click(platform::TObject* sender);

 protected:
  // The window takes files dropped on it from other programs: they load a play list.
  void CreateParams(platform::TCreateParams& params) override;
  void WndProc(platform::TMessage& message) override;

 private:
  engine::TspVelvora* FVEL = nullptr;
  engine::TspSkinData* FspSkinData1 = nullptr;
  engine::TspSkinData* FspSkinData2 = nullptr;
  platform::TTimer* FTimer1 = nullptr;
  platform::TPopupMenu* FPopupMenu1 = nullptr;
  platform::TMenuItem *FOpen1 = nullptr, *FLoadskin1 = nullptr, *FN1 = nullptr, *FN2 = nullptr, *FStop1 = nullptr,
                     *FStop2 = nullptr, *FExit1 = nullptr, *FMinimizeToTrauy1 = nullptr, *FClose1 = nullptr;
  platform::TOpenDialog* FOD = nullptr;
  engine::TspTrayIcon* FspTrayIcon1 = nullptr;
  platform::TImageList* FImageList1 = nullptr;
  engine::TspSkinHint* FspSkinHint1 = nullptr;
  TAboutForm* FAboutForm = nullptr;
  int FPlayPosition = 0;
  bool FStereoMode = false;
  void ResetMeters();
  bool DefaultChooseSkinFile(std::string& fileName);
  bool DefaultChooseSoundFiles(std::vector<std::string>& files);
  bool OpenTrack(int index);
  void PlayEnded();
  void ApplyOutputSettings();
  void ShowProblem(const std::string& text);
  void FormKeyDown(uint16_t& key, platform::TShiftState shift);
  // What the user set on the face, carried over a skin change while a file plays.
  struct TFaceSettings {
    int Volume = 50, Balance = 50, Tone = 10;
    engine::TSwitchState Repeat = engine::TSwitchState::swsOff;
  };
  TFaceSettings FKeptSettings;
  platform::TWindowPoster FPoster;
  media::TBASSPlayer* FPlayer = nullptr;
  std::vector<std::string> FPlayList;
  int FTrack = -1;
  std::string FSoundFolder;
  std::string FLastProblem;
  std::string FProgramDir;
  std::string FCurrentSkin;
  // Not seeded: the same sequence in every run.
  std::minstd_rand FRandom;
};

// Four 16 x 16 pictures of a turning disc, the icons the tray cycles through.
std::vector<platform::TBitmap> MakeDeckIcons();

// The program's icon (the disc, grooved from 32 px on) at each of kProgramIconSizes: task
// bars get it at run time, and the install puts it into the icon theme.
inline constexpr int kProgramIconSizes[] = {16, 32, 48, 64, 128};
std::vector<platform::TBitmap> ProgramIcons();

// The folder of the running program.
std::string ProgramFolder();

// The user's music folder: $XDG_MUSIC_DIR, else XDG_MUSIC_DIR of user-dirs.dirs, else home.
std::string MusicFolder();

// "Artist - Title" for a file's tags; the title alone (the file name when untagged) without
// an artist.
std::string DisplayName(const media::TStreamInfo& info);

}  // namespace velvora::tinydeck
