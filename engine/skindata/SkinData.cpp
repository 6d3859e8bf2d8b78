#include "engine/skindata/SkinData.h"

#include <algorithm>
#include <filesystem>

#include "engine/skindata/CompressedSkin.h"
#include "engine/skindata/PackedSkin.h"
#include "engine/skindata/ResourceStrings.h"
#include "engine/skindata/SkinIniValues.h"
#include "engine/skindata/SkinRecordTypes.h"
#include "platform/base/Exception.h"
#include "platform/base/FormDirectory.h"
#include "platform/base/SysColors.h"

namespace velvora::engine {

using platform::TMemIniFile;
using platform::TMemoryStream;

namespace {
const char kVersion[] = "VERSION";
const char kPictures[] = "PICTURES";
const char kCursors[] = "CURSORS";
const char kFormInfo[] = "FORMINFO";
const char kAreas[] = "SKINAREAS";
const char kObjects[] = "SKINOBJECTS";
const char kControls[] = "SKINCONTROLS";

// The one skin data component whose colours stand in for some system colours.
TspSkinData* gColorOwner = nullptr;

std::string FolderOf(const std::string& fileName) {
  return std::filesystem::path(fileName).parent_path().string();
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

// Where a picture of the skin may be written: inside the definition's folder only.
std::string WritablePictureFile(const std::string& folder, const std::string& name) {
  const std::filesystem::path rel(name);
  bool escapes = rel.is_absolute() || rel.empty();
  for (const auto& part : rel)
    if (part == "..") escapes = true;
  if (escapes) throw platform::EFCreateError(name, "Picture names must stay inside the skin's folder");
  return InFolder(folder, name);
}

// IDName and type word of an entry IDName:type; both empty without a ":".
std::pair<std::string, std::string> SplitObjectEntry(const std::string& entry) {
  const size_t colon = entry.find(':');
  if (colon == std::string::npos) return {};
  return {entry.substr(0, colon), entry.substr(colon + 1)};
}

TRect Union(const TRect& a, const TRect& b) {
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

void FillPoint(TPoint& p, const TPoint& from) {
  if (p.X == 0 || p.Y == 0) p = from;
}
}  // namespace

bool IsJpegFileName(const std::string& name) {
  return name.find(".jpg") != std::string::npos || name.find(".jpeg") != std::string::npos;
}

void LoadSkinPicture(const std::string& path, TBitmap& bitmap) {
  try {
    ReadSkinPicture(path, bitmap);
  } catch (const platform::EFOpenError&) {
    throw;  // names the file already
  } catch (const platform::Exception& e) {
    // The decoders' messages do not say which picture: the skin's author needs to know.
    throw platform::EInvalidGraphic("Cannot read the picture \"" + path + "\": " + e.Message());
  }
}

void ReadSkinPicture(const std::string& path, TBitmap& bitmap) {
  // The name picks JPEG, but a file that says it is a BMP is read as one: a skin stored back to
  // disk keeps its JPEG names for pictures written in BMP format.
  bool jpeg = IsJpegFileName(std::filesystem::path(path).filename().string());
  if (jpeg) {
    platform::TFileStream in(path, platform::fmOpenRead);
    char magic[2] = {};
    jpeg = !(in.Read(magic, 2) == 2 && magic[0] == 'B' && magic[1] == 'M');
  }
  if (jpeg)
    platform::LoadJpegToBitmap(path, bitmap);
  else
    bitmap.LoadFromFile(path);
}

bool IsSkinIniFile(const TCustomIniFile& f) {
  for (const char* s : {kVersion, kPictures, kFormInfo, kObjects, kControls})
    if (!f.SectionExists(s)) return false;
  return true;
}

TspSkinData::TspSkinData(TComponent* owner) : TComponent(owner) {}

TspSkinData::~TspSkinData() {
  ReleaseSystemColors();
  Empty = true;
}

TBitmap* TspSkinData::ActivePicture(int index) const {
  if (index < 0 || index >= static_cast<int>(FActivePictures.size())) return nullptr;
  return FActivePictures[static_cast<size_t>(index)].get();
}

// --- clearing ---

void TspSkinData::ClearObjects() {
  AreaList.clear();
  ObjectList.clear();
  CtrlList.clear();
  FActivePictures.clear();
  PopupWindow.WindowPictureIndex = -1;
  HintWindow.WindowPictureIndex = -1;
  LayerFrame.PictureIndex = -1;
  LayerFrame.InActivePictureIndex = -1;
  LayerFrame.InitAlphaImages(*this);
  FCursorsNames.Clear();
  FActivePicturesNames.Clear();
  SkinColors.SetColorsToDefault();
}

void TspSkinData::ClearAll() {
  ClearObjects();
  for (TBitmap* b : {&FPicture, &FInActivePicture, &FMask, &FRollUpPicture, &FRollUpMask}) b->Clear();
  FPictureName.clear();
  FInActivePictureName.clear();
  FMaskName.clear();
  FRollUpPictureName.clear();
  FRollUpMaskName.clear();
  Empty = true;
}

void TspSkinData::ClearSkin() {
  TellListeners(TspSkinChange::scBefore);
  ReleaseSystemColors();
  ClearAll();
  SendSkinDataMessage(WM_BEFORECHANGESKINDATA);
  SendSkinDataMessage(WM_CHANGESKINDATA);
  SendSkinDataMessage(WM_AFTERCHANGESKINDATA);
  TellListeners(TspSkinChange::scAfter);
}

// --- listeners ---

TspSkinDataListening TspSkinData::Listen(TspSkinDataListener listener) {
  auto entry = std::make_shared<TspSkinDataListening::TEntry>();
  entry->Listener = std::move(listener);
  FListeners.erase(std::remove_if(FListeners.begin(), FListeners.end(),
                                  [](const auto& e) { return !e->Listener; }),
                   FListeners.end());
  FListeners.push_back(entry);
  return TspSkinDataListening(std::move(entry));
}

void TspSkinData::TellListeners(TspSkinChange change) {
  // Over a copy: a listener may stop itself or others, or add one.
  const auto listeners = FListeners;
  for (const auto& e : listeners)
    if (e->Listener) {
      TspSkinDataListener call = e->Listener;  // it may stop itself while running
      call(change);
    }
}

// --- loading ---

void TspSkinData::BeginLoad() {
  TellListeners(TspSkinChange::scBefore);
  Empty = true;
  ChangeSkinDataProcess = true;
  SendSkinDataMessage(WM_BEFORECHANGESKINDATA);
  ClearAll();
}

void TspSkinData::FinishLoad() {
  Empty = false;
  if (OnLoadData) OnLoadData(this);
  SetChangeSystemColors(FChangeSystemColors);
  SendSkinDataMessage(WM_CHANGESKINDATA);
  ChangeSkinDataProcess = false;
  SendSkinDataMessage(WM_AFTERCHANGESKINDATA);
  TellListeners(TspSkinChange::scAfter);
}

// A new skin is read completely into a scratch skin data first (no broadcasts, no listeners):
// a load that fails leaves this skin as it was, loaded and in use. Only a complete skin is
// taken over, between the "before" and "after" of one change.
void TspSkinData::Adopt(TspSkinData& next) {
  BeginLoad();
  static_cast<TspSkinContent&>(*this) = std::move(static_cast<TspSkinContent&>(next));
  // The alpha images are built from the pictures: build them again from ours.
  LayerFrame.InitAlphaImages(*this);
  for (auto& record : ObjectList) record->InitAlphaImages(*this);
  FinishLoad();
}


void TspSkinData::ReadVersionAndPictureNames(const TCustomIniFile& f) {
  SkinName = f.ReadString(kVersion, "skinname", "");
  SkinAuthor = f.ReadString(kVersion, "skinauthor", "");
  AuthorEmail = f.ReadString(kVersion, "authoremail", "");
  AuthorURL = f.ReadString(kVersion, "authorurl", "");
  SkinComments = f.ReadString(kVersion, "skincomments", "");
  FPictureName = f.ReadString(kPictures, "picture", "");
  FInActivePictureName = f.ReadString(kPictures, "inactivepicture", "");
  FMaskName = f.ReadString(kPictures, "mask", "");
  FRollUpPictureName = f.ReadString(kPictures, "rolluppicture", "");
  FRollUpMaskName = f.ReadString(kPictures, "rollupmask", "");
}

void TspSkinData::ReadSkinSections(const TCustomIniFile& f) {
  LoadFormInfo(f);
  PopupWindow.LoadFromFile(f);
  LayerFrame.LoadFromFile(f);
  LayerFrame.InitAlphaImages(*this);
  HintWindow.LoadFromFile(f);
  SkinColors.LoadFromFile(f);
  LoadAreas(f);
  LoadObjects(f);
  LoadControls(f);
}

void TspSkinData::LoadFromFile(const std::string& fileName) {
  TMemIniFile f(fileName);
  if (!IsSkinIniFile(f)) return;
  TspSkinData next(nullptr);
  next.BuildMode = true;
  std::vector<platform::TCursorPicture> cursors;
  next.ReadDefinition(f, FolderOf(fileName), BuildMode ? nullptr : &cursors);
  // Every file was read: the cursors go in before the broadcast, so forms rebuilding their
  // objects find them.
  for (size_t k = 0; k < cursors.size(); ++k)
    if (!cursors[k].Picture.Empty())
      platform::InstallApplicationCursor(next.StartCursorIndex + static_cast<int>(k), cursors[k]);
  Adopt(next);
}

void TspSkinData::ReadDefinition(const TCustomIniFile& f, const std::string& folder,
                                 std::vector<platform::TCursorPicture>* cursors) {
  {
    ReadVersionAndPictureNames(f);
    const std::pair<const std::string*, TBitmap*> pictures[] = {
        {&FPictureName, &FPicture},
        {&FInActivePictureName, &FInActivePicture},
        {&FMaskName, &FMask},
        {&FRollUpPictureName, &FRollUpPicture},
        {&FRollUpMaskName, &FRollUpMask}};
    for (const auto& [name, bitmap] : pictures)
      if (!name->empty()) LoadSkinPicture(InFolder(folder, *name), *bitmap);
    TStringList names;
    ReadIndexedStrings(f, kPictures, "activepictures", names);
    for (const std::string& name : names) {
      // An entry the list lacks or leaves empty keeps its place with an empty picture.
      if (name.empty())
        FActivePictures.push_back(std::make_unique<TBitmap>());
      else
        AddBitMap(InFolder(folder, name));
    }
    // AddBitMap keeps only the file name part; the list keeps the names as written.
    FActivePicturesNames = names;
    LoadCursors(f);
    if (cursors)
      for (const std::string& name : FCursorsNames)
        // An empty entry keeps its number free.
        cursors->push_back(name.empty() ? platform::TCursorPicture{}
                                        : platform::LoadCursorFile(InFolder(folder, name)));
    ReadSkinSections(f);
  }
}

void TspSkinData::LoadCursors(const TCustomIniFile& f) {
  StartCursorIndex = std::max(1, f.ReadInteger(kCursors, "startcursorindex", 1));
  ReadIndexedStrings(f, kCursors, "cursors", FCursorsNames);
}

void TspSkinData::LoadCompressedStoredSkin(TspCompressedStoredSkin* storedSkin) {
  if (!storedSkin || storedSkin->Empty()) return;
  TMemoryStream s;
  storedSkin->DeCompressToStream(s);
  TPackedSkin packed;
  // A newer format we cannot read: the skin in use stays.
  if (!ReadPackedSkin(s, packed)) return;
  TspSkinData next(nullptr);
  next.BuildMode = true;
  TBitmap* targets[] = {&next.FPicture, &next.FInActivePicture, &next.FMask, &next.FRollUpPicture,
                        &next.FRollUpMask};
  for (size_t i = 0; i < packed.Pictures.size(); ++i) *targets[i] = std::move(packed.Pictures[i]);
  next.FActivePictures = std::move(packed.ActivePictures);
  TMemIniFile f;
  f.SetStrings(packed.Lines);
  next.ReadVersionAndPictureNames(f);
  ReadIndexedStrings(f, kPictures, "activepictures", next.FActivePicturesNames);
  next.ReadSkinSections(f);
  Adopt(next);
}

void TspSkinData::LoadFromCompressedFile(const std::string& fileName) {
  TspCompressedStoredSkin stored(nullptr);
  stored.LoadFromCompressFile(fileName);
  if (!stored.Empty()) LoadCompressedStoredSkin(&stored);
}

void TspSkinData::SaveToCompressedFile(const std::string& fileName) {
  TspCompressedStoredSkin stored(nullptr);
  stored.LoadFromSkinData(*this);
  stored.SaveToCompressFile(fileName);
}

// --- FORMINFO ---

void TspSkinData::LoadFormInfo(const TCustomIniFile& f) {
  const char* s = kFormInfo;
  LTPoint = ReadPoint(f, s, "lefttoppoint");
  RTPoint = ReadPoint(f, s, "righttoppoint");
  LBPoint = ReadPoint(f, s, "leftbottompoint");
  RBPoint = ReadPoint(f, s, "rightbottompoint");
  ClRect = ReadRect(f, s, "clientrect");
  BGPictureIndex = f.ReadInteger(s, "bgpictureindex", -1);
  MDIBGPictureIndex = f.ReadInteger(s, "mdibgpictureindex", -1);
  LeftStretch = ReadBoolean(f, s, "leftstretch");
  RightStretch = ReadBoolean(f, s, "rightstretch");
  TopStretch = ReadBoolean(f, s, "topstretch");
  BottomStretch = ReadBoolean(f, s, "bottomstretch");
  StretchEffect = ReadBoolean(f, s, "stretcheffect");
  StretchType = ReadStretchType(f, s, "stretchtype");
  MDIBGStretchEffect = ReadBoolean(f, s, "mdibgstretcheffect");
  MDIBGStretchType = ReadStretchType(f, s, "mdibgstretchtype");
  ButtonsRect = ReadRect(f, s, "buttonsrect");
  CaptionRect = ReadRect(f, s, "captionrect");
  ButtonsOffset = f.ReadInteger(s, "buttonsoffset", 0);
  CapButtonsInLeft = ReadBoolean(f, s, "buttonsinleft");
  MaskRectArea = ReadRect(f, s, "maskrectarea");
  HitTestLTPoint = ReadPoint(f, s, "hittestlefttoppoint");
  HitTestRTPoint = ReadPoint(f, s, "hittestrighttoppoint");
  HitTestLBPoint = ReadPoint(f, s, "hittestleftbottompoint");
  HitTestRBPoint = ReadPoint(f, s, "hittestrightbottompoint");
  RollUpLeftPoint = ReadPoint(f, s, "rollupleftpoint");
  RollUpRightPoint = ReadPoint(f, s, "rolluprightpoint");
  if (!FMaskName.empty()) {
    MaskRectArea = MaskRectArea.IsEmpty() ? ClRect : Union(MaskRectArea, ClRect);
    FillPoint(HitTestLTPoint, LTPoint);
    FillPoint(HitTestRTPoint, RTPoint);
    FillPoint(HitTestLBPoint, LBPoint);
    FillPoint(HitTestRBPoint, RBPoint);
  }
  MainMenuRect = ReadRect(f, s, "mainmenurect");
  IconRect = ReadRect(f, s, "iconrect");
  MainMenuPopupUp = ReadBoolean(f, s, "mainmenupopupup");
  BorderW = f.ReadInteger(s, "borderwidth", 0);
  FormMinWidth = f.ReadInteger(s, "formminwidth", 0);
  FormMinHeight = f.ReadInteger(s, "formminheight", 0);
  MDITabsTransparent = ReadBoolean(f, s, "mditabstransparent");
  MainMenuBarTransparent = ReadBoolean(f, s, "mainmenubartransparent");
  CursorIndex = f.ReadInteger(s, "cursorindex", -1);
  AutoRenderingInActiveImage = ReadBoolean(f, s, "autorenderinginactiveimage");
  InActiveEffect = ReadInActiveEffect(f, s, "inactiveeffect");
  if (RBPoint.X != LTPoint.X && RBPoint.Y != LTPoint.Y) {
    LTPoint.X = std::max(LTPoint.X, ClRect.Left);
    LBPoint.X = std::max(LBPoint.X, ClRect.Left);
    LTPoint.Y = std::max(LTPoint.Y, ClRect.Top);
    RTPoint.Y = std::max(RTPoint.Y, ClRect.Top);
    RTPoint.X = std::min(RTPoint.X, ClRect.Right);
    RBPoint.X = std::min(RBPoint.X, ClRect.Right);
    LBPoint.Y = std::min(LBPoint.Y, ClRect.Bottom);
    RBPoint.Y = std::min(RBPoint.Y, ClRect.Bottom);
  }
  SizeGripArea = ReadRect(f, s, "sizegriparea");
  StatusBarName = f.ReadString(s, "statusbarname", "");
}

void TspSkinData::SaveFormInfo(TCustomIniFile& f) const {
  const char* s = kFormInfo;
  WritePoint(f, s, "lefttoppoint", LTPoint);
  WritePoint(f, s, "righttoppoint", RTPoint);
  WritePoint(f, s, "leftbottompoint", LBPoint);
  WritePoint(f, s, "rightbottompoint", RBPoint);
  WriteRect(f, s, "clientrect", ClRect);
  f.WriteInteger(s, "bgpictureindex", BGPictureIndex);
  f.WriteInteger(s, "mdibgpictureindex", MDIBGPictureIndex);
  WriteRect(f, s, "maskrectarea", MaskRectArea);
  WriteBoolean(f, s, "leftstretch", LeftStretch);
  WriteBoolean(f, s, "rightstretch", RightStretch);
  WriteBoolean(f, s, "topstretch", TopStretch);
  WriteBoolean(f, s, "bottomstretch", BottomStretch);
  WriteBoolean(f, s, "stretcheffect", StretchEffect);
  WriteStretchType(f, s, "stretchtype", StretchType);
  WriteBoolean(f, s, "mdibgstretcheffect", MDIBGStretchEffect);
  WriteStretchType(f, s, "mdibgstretchtype", MDIBGStretchType);
  WriteRect(f, s, "buttonsrect", ButtonsRect);
  WriteRect(f, s, "captionrect", CaptionRect);
  f.WriteInteger(s, "buttonsoffset", ButtonsOffset);
  WriteBoolean(f, s, "buttonsinleft", CapButtonsInLeft);
  WritePoint(f, s, "hittestlefttoppoint", HitTestLTPoint);
  WritePoint(f, s, "hittestrighttoppoint", HitTestRTPoint);
  WritePoint(f, s, "hittestleftbottompoint", HitTestLBPoint);
  WritePoint(f, s, "hittestrightbottompoint", HitTestRBPoint);
  WritePoint(f, s, "rollupleftpoint", RollUpLeftPoint);
  WritePoint(f, s, "rolluprightpoint", RollUpRightPoint);
  WriteRect(f, s, "mainmenurect", MainMenuRect);
  WriteRect(f, s, "iconrect", IconRect);
  WriteBoolean(f, s, "mainmenupopupup", MainMenuPopupUp);
  f.WriteInteger(s, "borderwidth", BorderW);
  f.WriteInteger(s, "cursorindex", CursorIndex);
  WriteBoolean(f, s, "autorenderinginactiveimage", AutoRenderingInActiveImage);
  WriteInActiveEffect(f, s, "inactiveeffect", InActiveEffect);
  f.WriteInteger(s, "formminwidth", FormMinWidth);
  f.WriteInteger(s, "formminheight", FormMinHeight);
  WriteRect(f, s, "sizegriparea", SizeGripArea);
  f.WriteString(s, "statusbarname", StatusBarName);
  WriteBoolean(f, s, "mditabstransparent", MDITabsTransparent);
  WriteBoolean(f, s, "mainmenubartransparent", MainMenuBarTransparent);
}

// --- areas, objects, controls ---

void TspSkinData::LoadAreas(const TCustomIniFile& f) {
  const int32_t count = ReadBoundedCount(f, kAreas, "count");
  for (int32_t i = 0; i < count; ++i)
    AreaList.push_back(ParseAreaEntry(f.ReadString(kAreas, std::to_string(i), "")));
}

void TspSkinData::SaveAreas(TCustomIniFile& f) const {
  f.EraseSection(kAreas);
  f.WriteInteger(kAreas, "count", static_cast<int32_t>(AreaList.size()));
  for (size_t i = 0; i < AreaList.size(); ++i)
    f.WriteString(kAreas, std::to_string(i), FormatAreaEntry(AreaList[i]));
}

void TspSkinData::LoadObjects(const TCustomIniFile& f) {
  const int32_t count = ReadBoundedCount(f, kObjects, "count");
  for (int32_t i = 0; i < count; ++i) {
    const auto [name, type] = SplitObjectEntry(f.ReadString(kObjects, std::to_string(i), ""));
    auto record = CreateSkinObjectRecord(type, name);
    if (!record) continue;
    record->LoadFromFile(f);
    record->InitAlphaImages(*this);
    ObjectList.push_back(std::move(record));
  }
}

void TspSkinData::SaveObjects(TCustomIniFile& f) const {
  f.EraseSection(kObjects);
  f.WriteInteger(kObjects, "count", static_cast<int32_t>(ObjectList.size()));
  for (size_t i = 0; i < ObjectList.size(); ++i) {
    const auto& r = *ObjectList[i];
    f.WriteString(kObjects, std::to_string(i), r.IDName + ":" + r.TypeWord());
    r.SaveToFile(f);
  }
}

void TspSkinData::LoadControls(const TCustomIniFile& f) {
  const int32_t count = ReadBoundedCount(f, kControls, "count");
  for (int32_t i = 0; i < count; ++i) {
    const auto [name, type] = SplitObjectEntry(f.ReadString(kControls, std::to_string(i), ""));
    auto record = CreateSkinControlRecord(type, name);
    if (!record) continue;
    record->LoadFromFile(f);
    CtrlList.push_back(std::move(record));
  }
}

void TspSkinData::SaveControls(TCustomIniFile& f) const {
  f.EraseSection(kControls);
  f.WriteInteger(kControls, "count", static_cast<int32_t>(CtrlList.size()));
  for (size_t i = 0; i < CtrlList.size(); ++i) {
    const auto& r = *CtrlList[i];
    f.WriteString(kControls, std::to_string(i), r.IDName + ":" + r.TypeWord());
    r.SaveToFile(f);
  }
}

// --- saving ---

void TspSkinData::SaveToCustomIniFile(TCustomIniFile& f) {
  f.EraseSection(kVersion);
  f.WriteInteger(kVersion, "ver", 2);
  f.WriteString(kVersion, "skinname", SkinName);
  f.WriteString(kVersion, "skinauthor", SkinAuthor);
  f.WriteString(kVersion, "authoremail", AuthorEmail);
  f.WriteString(kVersion, "authorurl", AuthorURL);
  f.WriteString(kVersion, "skincomments", SkinComments);
  f.EraseSection(kPictures);
  f.WriteString(kPictures, "picture", FPictureName);
  f.WriteString(kPictures, "inactivepicture", FInActivePictureName);
  f.WriteString(kPictures, "mask", FMaskName);
  f.WriteString(kPictures, "rolluppicture", FRollUpPictureName);
  f.WriteString(kPictures, "rollupmask", FRollUpMaskName);
  WriteIndexedStrings(f, kPictures, "activepictures", FActivePicturesNames);
  f.EraseSection(kCursors);
  f.WriteInteger(kCursors, "startcursorindex", StartCursorIndex);
  WriteIndexedStrings(f, kCursors, "cursors", FCursorsNames);
  f.EraseSection(kFormInfo);
  SaveFormInfo(f);
  PopupWindow.SaveToFile(f);
  LayerFrame.SaveToFile(f);
  HintWindow.SaveToFile(f);
  SaveAreas(f);
  f.EraseSection("SKINCOLORS");
  SkinColors.SaveToFile(f);
  SaveObjects(f);
  SaveControls(f);
}

void TspSkinData::SaveToFile(const std::string& fileName) {
  TMemIniFile f(fileName);
  SaveToCustomIniFile(f);
  f.UpdateFile();
}

void TspSkinData::StoreToDisk(const std::string& fileName) {
  const std::string folder = FolderOf(fileName);
  // Check every target before writing anything.
  const std::pair<const std::string*, const TBitmap*> pictures[] = {
      {&FPictureName, &FPicture},
      {&FInActivePictureName, &FInActivePicture},
      {&FMaskName, &FMask},
      {&FRollUpPictureName, &FRollUpPicture},
      {&FRollUpMaskName, &FRollUpMask}};
  for (const auto& [name, bitmap] : pictures)
    if (!bitmap->Empty()) WritablePictureFile(folder, *name);
  const size_t listed = std::min<size_t>(FActivePictures.size(), static_cast<size_t>(FActivePicturesNames.Count()));
  for (size_t i = 0; i < listed; ++i) WritablePictureFile(folder, FActivePicturesNames[static_cast<int>(i)]);

  SaveToFile(fileName);
  for (const auto& [name, bitmap] : pictures)
    if (!bitmap->Empty()) bitmap->SaveToFile(WritablePictureFile(folder, *name));
  for (size_t i = 0; i < listed; ++i)
    FActivePictures[i]->SaveToFile(WritablePictureFile(folder, FActivePicturesNames[static_cast<int>(i)]));
}

// --- lookups and list changes ---

int TspSkinData::GetIndex(const std::string& name) const {
  for (size_t i = 0; i < ObjectList.size(); ++i)
    if (ObjectList[i]->IDName == name) return static_cast<int>(i);
  return -1;
}

int TspSkinData::GetControlIndex(const std::string& name) const {
  for (size_t i = 0; i < CtrlList.size(); ++i)
    if (CtrlList[i]->IDName == name) return static_cast<int>(i);
  return -1;
}

int TspSkinData::GetAreaIndex(const std::string& name) const {
  for (size_t i = 0; i < AreaList.size(); ++i)
    if (AreaList[i].IDName == name) return static_cast<int>(i);
  return -1;
}

void TspSkinData::AddBitMap(const std::string& fileName) {
  auto b = std::make_unique<TBitmap>();
  LoadSkinPicture(fileName, *b);
  FActivePicturesNames.Add(std::filesystem::path(fileName).filename().string());
  FActivePictures.push_back(std::move(b));
}

void TspSkinData::DeleteBitMap(int index) {
  if (index < 0 || index >= static_cast<int>(FActivePictures.size())) return;
  FActivePictures.erase(FActivePictures.begin() + index);
  FActivePicturesNames.Delete(index);
}

void TspSkinData::AddSkinArea(const std::string& name, const TRect& rect, bool useAnchors,
                              bool anchorLeft, bool anchorTop, bool anchorRight, bool anchorBottom) {
  AreaList.push_back(TspDataSkinArea{name, rect, useAnchors, anchorLeft, anchorTop, anchorRight, anchorBottom});
}

void TspSkinData::GlobalChangeFont(const std::string& fontName, int heightCorrection) {
  HintWindow.FontName = fontName;
  HintWindow.FontHeight = CorrectFontHeight(HintWindow.FontHeight, heightCorrection);
  for (auto& r : ObjectList) r->GlobalChangeFont(fontName, heightCorrection);
  for (auto& r : CtrlList) r->GlobalChangeFont(fontName, heightCorrection);
}

// --- broadcast ---

void TspSkinData::SendSkinDataMessage(uint32_t msg) {
  if (BuildMode) return;
  platform::IFormDirectory& directory = platform::FormDirectory();
  const auto wparam = reinterpret_cast<platform::WPARAM>(this);
  const std::vector<platform::OpenForm> forms = directory.OpenForms();
  const platform::OpenForm* ownerForm = nullptr;
  if (!FShowLayeredBorders && Owner()) {
    for (const auto& form : forms)
      if (form.form == Owner()) ownerForm = &form;
    if (ownerForm) directory.SendMessage(ownerForm->handle, msg, wparam, kSkinMessageParam);
  }
  std::vector<uintptr_t> targets;
  for (const auto& form : forms) {
    if (&form == ownerForm || form.className == "TspFormLayerWindow") continue;
    targets.push_back(form.handle);
  }
  if (FShowLayeredBorders && LayerFrame.PictureIndex != -1) std::reverse(targets.begin(), targets.end());
  for (uintptr_t handle : targets) directory.SendMessage(handle, msg, wparam, kSkinMessageParam);
}

// --- properties ---

void TspSkinData::SetCompressedStoredSkin(TspCompressedStoredSkin* value) {
  FCompressedStoredSkin = value;
  if (!IsDesigning() && value) LoadCompressedStoredSkin(value);
}

void TspSkinData::SetSkinList(TspCompressedSkinList* value) {
  FCompressedSkinList = value;
  if (!IsDesigning() && value && FCompressedSkinIndex >= 0 && FCompressedSkinIndex < value->Count())
    LoadCompressedStoredSkin(&value->Items(FCompressedSkinIndex).Skin());
}

void TspSkinData::SetSkinIndex(int value) {
  if (value == FCompressedSkinIndex) return;
  if (!FCompressedSkinList) {
    FCompressedSkinIndex = value;
    return;
  }
  if (value < 0 || value >= FCompressedSkinList->Count()) return;
  FCompressedSkinIndex = value;
  if (!IsDesigning()) LoadCompressedStoredSkin(&FCompressedSkinList->Items(value).Skin());
}

void TspSkinData::SetResourceStrData(TspResourceStrData* value) {
  FResourceStrData = value;
  if (!IsDesigning()) SendSkinDataMessage(WM_CHANGERESSTRDATA);
}

void TspSkinData::SetSkinnableForm(bool value) {
  if (value == FSkinnableForm) return;
  FSkinnableForm = value;
  if (CanNotify()) SendSkinDataMessage(WM_CHANGEFORMSKINNABLE);
}

void TspSkinData::SetShowLayeredBorders(bool value) {
  if (value == FShowLayeredBorders) return;
  FShowLayeredBorders = value;
  if (CanNotify()) SendSkinDataMessage(WM_SHOWLAYEREDBORDERSCHANGED);
}

void TspSkinData::SetAeroBlurEnabled(bool value) {
  if (value == FAeroBlurEnabled) return;
  FAeroBlurEnabled = value;
  if (CanNotify()) SendSkinDataMessage(WM_AEROBLURCHANGED);
}

// --- system colours ---

void TspSkinData::InstallSystemColors() {
  platform::SetSysColorSubstitution([](int index) -> std::optional<TColor> {
    const TspSkinData* owner = gColorOwner;
    // While the owner reloads, the real colours answer.
    if (!owner || owner->Empty) return std::nullopt;
    const TspSkinColors& c = owner->SkinColors;
    if (owner->FSystemColorHooks & spschWindow) {
      if (index == platform::COLOR_WINDOW) return c.FcWindow;
      if (index == platform::COLOR_WINDOWTEXT) return c.FcWindowText;
    }
    if (owner->FSystemColorHooks & spschHighLight) {
      if (index == platform::COLOR_HIGHLIGHT) return c.FcHighLight;
      if (index == platform::COLOR_HIGHLIGHTTEXT) return c.FcHighLightText;
    }
    return std::nullopt;
  });
}

void TspSkinData::ReleaseSystemColors() {
  if (gColorOwner != this) return;
  platform::SetSysColorSubstitution(nullptr);
  gColorOwner = nullptr;
}

void TspSkinData::SetChangeSystemColors(bool value) {
  FChangeSystemColors = value;
  if (value) {
    if (!gColorOwner && !IsDesigning() && !Empty) {
      gColorOwner = this;
      InstallSystemColors();
    } else if (gColorOwner == this && !platform::SysColorSubstitutionInstalled()) {
      InstallSystemColors();
    }
  } else {
    ReleaseSystemColors();
  }
}

}  // namespace velvora::engine
