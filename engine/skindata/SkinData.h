#pragma once
// TspSkinData holds one loaded skin: the five whole-window pictures, the list of further
// pictures that records address by index, the frame geometry, the records of form skin objects
// and control skins, named areas, the three single records and the colour table. It reads a
// skin from a definition file or a compressed container, writes both back, and tells every
// open form when its content changes (the window broadcasts) and every listener before and
// after (Listen): whatever borrows its pictures or records either looks them up when drawing
// or drops them on "before".

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/skindata/SkinColors.h"
#include "engine/skindata/SkinRecords.h"
#include "engine/skindata/SkinSingleRecords.h"
#include "engine/skindata/SkinTypes.h"
#include "platform/base/Component.h"
#include "platform/base/IniFile.h"
#include "platform/base/StringList.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CursorFile.h"

namespace velvora::engine {

using platform::TBitmap;
using platform::TComponent;
using platform::TCustomIniFile;
using platform::TNotifyEvent;
using platform::TOperation;
using platform::TStringList;

class TspCompressedStoredSkin;
class TspCompressedSkinList;
class TspResourceStrData;

enum TspSystemColorHook : uint8_t { spschWindow = 1, spschHighLight = 2 };
using TspSystemColorHooks = uint8_t;

// Before and after a change of the content; or one of the options that decide how forms show
// a skin changed (SkinnableForm, ShowLayeredBorders, AeroBlurEnabled), told just before its
// window broadcast.
enum class TspSkinChange { scBefore, scAfter, scSkinnableForm, scLayeredBorders, scAeroBlur };
using TspSkinDataListener = std::function<void(TspSkinChange change)>;
// The order in which listeners hear a change: every component that draws from the skin first,
// the skinned forms last (a form's "after" ends in the program's OnChangeSkinData, which then
// finds the form's controls, menus and hints re-skinned). Within a rank, in order of Listen.
// In BuildMode, as no broadcast goes out, no form is told.
enum class TspSkinListenerRank { slrComponent, slrForm };

// The handle of one listener: dropping it stops exactly that listener. Move-only.
class TspSkinDataListening {
 public:
  TspSkinDataListening() = default;
  TspSkinDataListening(TspSkinDataListening&&) noexcept = default;
  TspSkinDataListening& operator=(TspSkinDataListening&& other) noexcept {
    Stop();
    FEntry = std::move(other.FEntry);
    return *this;
  }
  ~TspSkinDataListening() { Stop(); }
  void Stop() {
    if (FEntry) FEntry->Listener = nullptr;
    FEntry.reset();
  }

  struct TEntry {
    TspSkinDataListener Listener;  // empty once stopped
    TspSkinListenerRank Rank = TspSkinListenerRank::slrComponent;
  };

 private:
  friend class TspSkinData;
  explicit TspSkinDataListening(std::shared_ptr<TEntry> entry) : FEntry(std::move(entry)) {}
  std::shared_ptr<TEntry> FEntry;
};

// What one loaded skin is: its pictures, records, geometry, colours and names. A skin is read
// whole into a scratch skin data and taken over by one assignment of this record, so nothing of
// it can be forgotten when the skin data adopts a new skin. Add every new piece of skin content
// here. Its fields are a record's fields: the skin data keeps one privately and hands it out
// read-only (TspSkinData::Content); whoever builds a skin in memory fills one and hands it over.
struct TspSkinContent {
  TspSkinColors SkinColors;
  TRect SizeGripArea;
  std::string StatusBarName;
  TRect ButtonsRect, CaptionRect;
  int32_t ButtonsOffset = 0;
  bool CapButtonsInLeft = false;
  bool AutoRenderingInActiveImage = false;
  TspInActiveEffect InActiveEffect = TspInActiveEffect::ieBrightness;
  int32_t StartCursorIndex = 1;
  int32_t CursorIndex = -1;
  TspDataSkinPopupWindow PopupWindow;
  TspDataSkinLayerFrame LayerFrame;
  TspDataSkinHintWindow HintWindow;

  TBitmap Picture, InActivePicture, Mask, RollUpPicture, RollUpMask;
  std::vector<std::unique_ptr<TBitmap>> ActivePictures;
  std::string PictureName, InActivePictureName, MaskName, RollUpPictureName, RollUpMaskName;
  TStringList ActivePicturesNames;
  TStringList CursorsNames;
  std::vector<std::unique_ptr<TspDataSkinObject>> ObjectList;
  std::vector<TspDataSkinArea> AreaList;
  std::vector<std::unique_ptr<TspDataSkinControl>> CtrlList;

  TPoint LTPoint, RTPoint, LBPoint, RBPoint;
  int32_t BGPictureIndex = -1, MDIBGPictureIndex = -1;
  TRect MainMenuRect, IconRect;
  bool MainMenuPopupUp = false;
  TRect MaskRectArea;
  TPoint HitTestLTPoint, HitTestRTPoint, HitTestLBPoint, HitTestRBPoint;
  TRect ClRect;
  int32_t BorderW = 0;
  int32_t FormMinWidth = 0, FormMinHeight = 0;
  bool MDITabsTransparent = false, MainMenuBarTransparent = false;
  bool TopStretch = false, LeftStretch = false, RightStretch = false, BottomStretch = false;
  bool StretchEffect = false;
  TspStretchType StretchType = TspStretchType::spstFull;
  bool MDIBGStretchEffect = false;
  TspStretchType MDIBGStretchType = TspStretchType::spstFull;
  TPoint RollUpLeftPoint, RollUpRightPoint;
  std::string SkinName, SkinAuthor, AuthorURL, AuthorEmail, SkinComments;
};

class TspSkinData : public TComponent {
 public:
  explicit TspSkinData(TComponent* owner);
  ~TspSkinData() override;

  // --- loading and saving ---
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName);
  void SaveToCustomIniFile(TCustomIniFile& f);
  // SaveToFile, then every picture as a BMP file under its name in the definition's folder.
  void StoreToDisk(const std::string& fileName);
  void LoadFromCompressedFile(const std::string& fileName);
  void SaveToCompressedFile(const std::string& fileName);
  void LoadCompressedStoredSkin(TspCompressedStoredSkin* storedSkin);
  void ClearSkin();
  void ClearAll();
  void ClearObjects();

  // --- lookups; exact, case-sensitive, first match, -1 when absent ---
  int GetIndex(const std::string& name) const;
  int GetControlIndex(const std::string& name) const;
  // The first object or control record of that name when it is an R, else null (a record of
  // another kind under the name does not count). Read-only, as the content is.
  template <class R>
  const R* FindObject(const std::string& name) const {
    const int i = GetIndex(name);
    return i < 0 ? nullptr : dynamic_cast<const R*>(FContent.ObjectList[static_cast<size_t>(i)].get());
  }
  template <class R>
  const R* FindControl(const std::string& name) const {
    const int i = GetControlIndex(name);
    return i < 0 ? nullptr : dynamic_cast<const R*>(FContent.CtrlList[static_cast<size_t>(i)].get());
  }
  int GetAreaIndex(const std::string& name) const;

  void AddBitMap(const std::string& fileName);
  void DeleteBitMap(int index);
  void AddSkinArea(const std::string& name, const TRect& rect, bool useAnchors, bool anchorLeft,
                   bool anchorTop, bool anchorRight, bool anchorBottom);
  void SendSkinDataMessage(uint32_t msg);
  // Calls listener with scBefore before the content changes (pictures and records are still
  // there) and scAfter once the new content is in place, before the WM_CHANGESKINDATA
  // broadcast, for as long as the handle is kept. Components hold a TspSkinLink rather than
  // listening themselves.
  [[nodiscard]] TspSkinDataListening Listen(
      TspSkinDataListener listener, TspSkinListenerRank rank = TspSkinListenerRank::slrComponent);
  void GlobalChangeFont(const std::string& fontName, int heightCorrection);

  // --- properties ---
  TspCompressedStoredSkin* CompressedStoredSkin() const { return FCompressedStoredSkin.Get(); }
  void SetCompressedStoredSkin(TspCompressedStoredSkin* value);
  TspCompressedSkinList* SkinList() const { return FCompressedSkinList.Get(); }
  void SetSkinList(TspCompressedSkinList* value);
  int SkinIndex() const { return FCompressedSkinIndex; }
  void SetSkinIndex(int value);
  TspResourceStrData* ResourceStrData() const { return FResourceStrData.Get(); }
  void SetResourceStrData(TspResourceStrData* value);
  bool SkinnableForm() const { return FSkinnableForm; }
  void SetSkinnableForm(bool value);
  bool ShowLayeredBorders() const { return FShowLayeredBorders; }
  void SetShowLayeredBorders(bool value);
  bool AeroBlurEnabled() const { return FAeroBlurEnabled; }
  void SetAeroBlurEnabled(bool value);
  bool ChangeSystemColors() const { return FChangeSystemColors; }
  void SetChangeSystemColors(bool value);
  TspSystemColorHooks SystemColorHooks() const { return FSystemColorHooks; }
  void SetSystemColorHooks(TspSystemColorHooks value) { FSystemColorHooks = value; }

  // --- the skin itself ---
  // Everything of the skin in use is read through Content(): pictures, records, geometry,
  // colours and names (`FSD->Content().ClRect`). Nothing outside writes it: the skin changes by
  // a load, by ReplaceContent (a whole skin built in memory) or by ChangeContent (an edit of the
  // skin in use), and each tells the listeners and the open forms before and after.
  const TspSkinContent& Content() const { return FContent; }
  // Takes over a whole skin built in memory, as a load takes over the skin it read; the skin
  // data is then not Empty.
  void ReplaceContent(TspSkinContent&& content);
  // Edits the skin in use in place, between the "before" and "after" of one change; Empty stays
  // as it was. The alpha images are built again from the pictures afterwards.
  void ChangeContent(const std::function<void(TspSkinContent&)>& change);
  // True until a skin is loaded or put in place, and again after ClearSkin.
  bool Empty() const { return FEmpty; }
  // True while a change is under way, from the "before" broadcast to the "after" one.
  bool ChangeSkinDataProcess() const { return FChangeSkinDataProcess; }

  // --- options, read where they are used ---
  // Pictures and records only: a load installs no cursors (the tools and the skin generator).
  bool BuildMode() const { return FBuildMode; }
  void SetBuildMode(bool value) { FBuildMode = value; }
  bool EnableSkinEffects() const { return FEnableSkinEffects; }
  void SetEnableSkinEffects(bool value) { FEnableSkinEffects = value; }
  bool ShowButtonGlowFrames() const { return FShowButtonGlowFrames; }
  void SetShowButtonGlowFrames(bool value) { FShowButtonGlowFrames = value; }
  bool ShowCaptionButtonGlowFrames() const { return FShowCaptionButtonGlowFrames; }
  void SetShowCaptionButtonGlowFrames(bool value) { FShowCaptionButtonGlowFrames = value; }
  bool AnimationForAllWindows() const { return FAnimationForAllWindows; }
  void SetAnimationForAllWindows(bool value) { FAnimationForAllWindows = value; }
  bool DlgTreeViewDrawSkin() const { return FDlgTreeViewDrawSkin; }
  void SetDlgTreeViewDrawSkin(bool value) { FDlgTreeViewDrawSkin = value; }
  const std::string& DlgTreeViewItemSkinDataName() const { return FDlgTreeViewItemSkinDataName; }
  void SetDlgTreeViewItemSkinDataName(const std::string& value) { FDlgTreeViewItemSkinDataName = value; }
  bool DlgListViewDrawSkin() const { return FDlgListViewDrawSkin; }
  void SetDlgListViewDrawSkin(bool value) { FDlgListViewDrawSkin = value; }
  const std::string& DlgListViewItemSkinDataName() const { return FDlgListViewItemSkinDataName; }
  void SetDlgListViewItemSkinDataName(const std::string& value) { FDlgListViewItemSkinDataName = value; }

  TNotifyEvent OnLoadData;

  // The picture at a record's index, or null when the index is outside the list.
  TBitmap* ActivePicture(int index) const;

 private:
  friend class TspCompressedStoredSkin;
  void BeginLoad();
  void ReadVersionAndPictureNames(const TCustomIniFile& f);
  void ReadSkinSections(const TCustomIniFile& f);
  void FinishLoad();
  // Reads the pictures and sections; with `cursors`, also reads every cursor file (in list
  // order) into it. A picture or cursor file that cannot be read raises, naming the file.
  void ReadDefinition(const TCustomIniFile& f, const std::string& folder,
                      std::vector<platform::TCursorPicture>* cursors);
  void Adopt(TspSkinData& next);
  void LoadFormInfo(const TCustomIniFile& f);
  void SaveFormInfo(TCustomIniFile& f) const;
  void LoadAreas(const TCustomIniFile& f);
  void SaveAreas(TCustomIniFile& f) const;
  void LoadObjects(const TCustomIniFile& f);
  void SaveObjects(TCustomIniFile& f) const;
  void LoadControls(const TCustomIniFile& f);
  void SaveControls(TCustomIniFile& f) const;
  void LoadCursors(const TCustomIniFile& f);
  void TellListeners(TspSkinChange change);
  void ReleaseSystemColors();
  void InstallSystemColors();
  bool CanNotify() const { return !IsDesigning() && !IsLoading(); }

  platform::TComponentRef<TspCompressedSkinList> FCompressedSkinList;
  int FCompressedSkinIndex = 0;
  bool FSkinnableForm = true;
  platform::TComponentRef<TspCompressedStoredSkin> FCompressedStoredSkin;
  platform::TComponentRef<TspResourceStrData> FResourceStrData;
  bool FShowLayeredBorders = true;
  bool FAeroBlurEnabled = true;
  bool FChangeSystemColors = false;
  TspSystemColorHooks FSystemColorHooks = spschHighLight;
  std::vector<std::shared_ptr<TspSkinDataListening::TEntry>> FListeners;
  TspSkinContent FContent;
  bool FEmpty = true;
  bool FChangeSkinDataProcess = false;
  bool FBuildMode = false;
  bool FEnableSkinEffects = true;
  bool FShowButtonGlowFrames = true;
  bool FShowCaptionButtonGlowFrames = true;
  bool FAnimationForAllWindows = false;
  bool FDlgTreeViewDrawSkin = true;
  std::string FDlgTreeViewItemSkinDataName = "listbox";
  bool FDlgListViewDrawSkin = true;
  std::string FDlgListViewItemSkinDataName = "listbox";
};

// A file name whose picture is decoded as JPEG (".jpg" or ".jpeg", case-sensitive).
bool IsJpegFileName(const std::string& name);
// The largest skin picture, a side (a 32-bit picture of that size takes 64 MB).
inline constexpr int kMaxSkinPictureSide = 4096;
// Reads a picture file: BMP, PNG or JPEG by its first bytes (JPEG by name when they say none
// of them); a side above kMaxSkinPictureSide is refused. An error names the file.
void LoadSkinPicture(const std::string& path, TBitmap& bitmap);
void ReadSkinPicture(const std::string& path, TBitmap& bitmap);
// A definition file's lines: valid UTF-8 (with or without a byte-order mark) as UTF-8, other
// bytes as Windows-1252 (older tools wrote that). A missing file gives no lines.
void ReadDefinitionLines(const std::string& file, platform::TStringList& lines);
// The five sections every skin definition has.
bool IsSkinIniFile(const TCustomIniFile& f);

}  // namespace velvora::engine
