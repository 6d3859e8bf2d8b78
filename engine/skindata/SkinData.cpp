/*
 * Holds one skin's content and moves it between a skin definition on disk (an INI-style text file
 * with picture and cursor files beside it), a compressed stored skin, and the open forms that draw
 * with it. Every load first reads into a scratch TspSkinData in build mode, which sends no window
 * messages and calls no form listeners. Adopt then swaps the finished content in between a single
 * "before" and "after" notification. Each notification goes first to listeners, component rank
 * before form rank, and then as a window message to every open form. Saving writes the same
 * sections back through TCustomIniFile. While a loaded skin owns the system colours, its window
 * and highlight colours stand in for the real ones.
 */
#include "engine/skindata/SkinData.h"

#include <algorithm>
#include <filesystem>

#include "engine/skindata/CompressedSkin.h"
#include "engine/skindata/PackedSkin.h"
#include "engine/skindata/ResourceStrings.h"
#include "engine/skindata/SkinIniValues.h"
#include "engine/skindata/SkinRecordKeys.h"
#include "engine/skindata/SkinRecordTypes.h"
#include "platform/base/Exception.h"
#include "platform/base/FormDirectory.h"
#include "platform/base/SysColors.h"
#include "platform/base/TextCodec.h"

namespace velvora::engine {

using platform::TMemIniFile;
using platform::TMemoryStream;

namespace {
// Section names of the definition file. IsSkinIniFile requires every one of them except CURSORS
// and SKINAREAS.
const char kVersion[] = "VERSION";
const char kPictures[] = "PICTURES";
const char kCursors[] = "CURSORS";
const char kFormInfo[] = "FORMINFO";
const char kAreas[] = "SKINAREAS";
const char kObjects[] = "SKINOBJECTS";
const char kControls[] = "SKINCONTROLS";

// The one skin data component whose colours stand in for some system colours.
TspSkinData* gColorOwner = nullptr;

// Gives the folder part of a path: "skins/blue/skin.ini" gives "skins/blue". A bare file name
// gives an empty string, so the names joined to it stay relative.
std::string FolderOf(const std::string& fileName) {
  return std::filesystem::path(fileName).parent_path().string();
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

// Where a picture of the skin may be written: inside the definition's folder only.
std::string WritablePictureFile(const std::string& folder, const std::string& name) {
  const std::filesystem::path rel(name);
  // An empty name is refused, and each path element is checked on its own, so "a/../b.bmp" throws
  // even though it would resolve inside the folder.
  bool escapes = rel.is_absolute() || rel.empty();
  for (const auto& part : rel)
    if (part == "..") escapes = true;
  if (escapes) throw platform::EFCreateError(name, "Picture names must stay inside the skin's folder");
  return InFolder(folder, name);
}

// IDName and type word of an entry IDName:type; both empty without a ":".
std::pair<std::string, std::string> SplitObjectEntry(const std::string& entry) {
  // Splits at the first colon, so "btn:a:b" gives the name "btn" and the type "a:b".
  const size_t colon = entry.find(':');
  if (colon == std::string::npos) return {};
  return {entry.substr(0, colon), entry.substr(colon + 1)};
}

// Gives the smallest rectangle that covers both: (0,0,10,10) and (5,5,20,8) give (0,0,20,10).
TRect Union(const TRect& a, const TRect& b) {
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

// A point with either coordinate zero counts as unset and takes both coordinates of from, so (0,7)
// becomes from in full.
void FillPoint(TPoint& p, const TPoint& from) {
  if (p.X == 0 || p.Y == 0) p = from;
}
}  // namespace

// Matches the text anywhere in the name and is case-sensitive, so "a.jpg.bmp" counts as JPEG and
// "A.JPG" does not.
bool IsJpegFileName(const std::string& name) {
  return name.find(".jpg") != std::string::npos || name.find(".jpeg") != std::string::npos;
}

// Open errors pass through unchanged. Any other platform exception comes back as EInvalidGraphic
// with the path in front, so the size error below reads "Cannot read the picture "x.bmp": is 9000
// x 10; ...".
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
  // The first bytes pick the reader; a file that says none of them is JPEG when so named (and
  // BMP otherwise, whose reader tells what is wrong). A skin stored back to disk keeps its JPEG
  // names for pictures written in BMP format.
  unsigned char magic[4] = {};
  {
    // The stream lives only in this block, so the file is closed before a decoder opens it again.
    // magic starts zeroed, so any byte the read leaves unfilled matches no signature.
    platform::TFileStream in(path, platform::fmOpenRead);
    in.Read(magic, 4);
  }
  const bool bmp = magic[0] == 'B' && magic[1] == 'M';
  const bool png = magic[0] == 0x89 && magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G';
  const bool jpeg = magic[0] == 0xFF && magic[1] == 0xD8;
  if (png)
    platform::LoadPngToBitmap(path, bitmap);
  else if (jpeg || (!bmp && IsJpegFileName(std::filesystem::path(path).filename().string())))
    platform::LoadJpegToBitmap(path, bitmap);
  else
    bitmap.LoadFromFile(path);
  // The size is checked after decoding. The bitmap is emptied before throwing, so a caller that
  // catches the error does not keep the oversized picture. The message starts with "is" because
  // LoadSkinPicture puts the file name in front of it.
  if (bitmap.Width() > kMaxSkinPictureSide || bitmap.Height() > kMaxSkinPictureSide) {
    const std::string size = std::to_string(bitmap.Width()) + " x " + std::to_string(bitmap.Height());
    bitmap = TBitmap();
    throw platform::EInvalidGraphic("is " + size + "; a skin picture may be at most " +
                                    std::to_string(kMaxSkinPictureSide) + " x " +
                                    std::to_string(kMaxSkinPictureSide));
  }
}

// Only the presence of the sections is checked, not their keys. LoadFromFile returns quietly when
// this fails, and the skin in use is left untouched.
bool IsSkinIniFile(const TCustomIniFile& f) {
  for (const char* s : {kVersion, kPictures, kFormInfo, kObjects, kControls})
    if (!f.SectionExists(s)) return false;
  return true;
}

TspSkinData::TspSkinData(TComponent* owner) : TComponent(owner) {}

// Gives up the system colours if this object owns them, so the installed substitution no longer
// reads this object.
TspSkinData::~TspSkinData() {
  ReleaseSystemColors();
  FEmpty = true;
}

// Returns nullptr for an index out of range. The bitmap stays owned by FContent and is valid until
// the list is cleared or the entry is deleted.
TBitmap* TspSkinData::ActivePicture(int index) const {
  if (index < 0 || index >= static_cast<int>(FContent.ActivePictures.size())) return nullptr;
  return FContent.ActivePictures[static_cast<size_t>(index)].get();
}

// --- clearing ---

void TspSkinData::ClearObjects() {
  // Drops the areas, records, active pictures and their names, and sets the popup, hint and layer
  // picture indices to -1 before the layer frame rebuilds its alpha images. The five main pictures
  // and their names stay; ClearAll drops those too.
  FContent.AreaList.clear();
  FContent.ObjectList.clear();
  FContent.CtrlList.clear();
  FContent.ActivePictures.clear();
  FContent.PopupWindow.WindowPictureIndex = -1;
  FContent.HintWindow.WindowPictureIndex = -1;
  FContent.LayerFrame.PictureIndex = -1;
  FContent.LayerFrame.InActivePictureIndex = -1;
  FContent.LayerFrame.InitAlphaImages(*this);
  FContent.CursorsNames.Clear();
  FContent.ActivePicturesNames.Clear();
  FContent.SkinColors.SetColorsToDefault();
}

void TspSkinData::ClearAll() {
  ClearObjects();
  for (TBitmap* b : {&FContent.Picture, &FContent.InActivePicture, &FContent.Mask, &FContent.RollUpPicture, &FContent.RollUpMask}) b->Clear();
  FContent.PictureName.clear();
  FContent.InActivePictureName.clear();
  FContent.MaskName.clear();
  FContent.RollUpPictureName.clear();
  FContent.RollUpMaskName.clear();
  FEmpty = true;
}

// Unlike BeginLoad, this clears the content before WM_BEFORECHANGESKINDATA goes out. The colours
// are released first, so the real system colours answer from here on.
void TspSkinData::ClearSkin() {
  TellListeners(TspSkinChange::scBefore);
  ReleaseSystemColors();
  ClearAll();
  SendSkinDataMessage(WM_BEFORECHANGESKINDATA);
  TellListeners(TspSkinChange::scAfter);
  SendSkinDataMessage(WM_CHANGESKINDATA);
  SendSkinDataMessage(WM_AFTERCHANGESKINDATA);
}

// --- listeners ---

TspSkinDataListening TspSkinData::Listen(TspSkinDataListener listener, TspSkinListenerRank rank) {
  // Entries whose Listener has been emptied are pruned each time a listener is added, so stopped
  // listeners do not pile up in FListeners.
  auto entry = std::make_shared<TspSkinDataListening::TEntry>();
  entry->Listener = std::move(listener);
  entry->Rank = rank;
  FListeners.erase(std::remove_if(FListeners.begin(), FListeners.end(),
                                  [](const auto& e) { return !e->Listener; }),
                   FListeners.end());
  FListeners.push_back(entry);
  return TspSkinDataListening(std::move(entry));
}

void TspSkinData::TellListeners(TspSkinChange change) {
  // Over a copy: a listener may stop itself or others, or add one.
  const auto listeners = FListeners;
  // Two passes: every component-rank listener hears a change before any form-rank listener. Within
  // a rank, listeners hear it in the order they were added.
  for (TspSkinListenerRank rank : {TspSkinListenerRank::slrComponent, TspSkinListenerRank::slrForm})
    for (const auto& e : listeners)
      // Forms hear what the broadcasts would tell them: nothing in BuildMode.
      if (e->Listener && e->Rank == rank && !(FBuildMode && rank == TspSkinListenerRank::slrForm)) {
        // The copy keeps the callable alive even if stopping empties e->Listener during the call.
        TspSkinDataListener call = e->Listener;  // it may stop itself while running
        call(change);
      }
}

// --- loading ---

void TspSkinData::BeginLoad() {
  // FEmpty set to true makes the colour substitution answer with the real colours while the skin
  // changes. FChangeSkinDataProcess stays true until FinishLoad.
  TellListeners(TspSkinChange::scBefore);
  FEmpty = true;
  FChangeSkinDataProcess = true;
  SendSkinDataMessage(WM_BEFORECHANGESKINDATA);
  ClearAll();
}

void TspSkinData::FinishLoad() {
  // FEmpty must be false before SetChangeSystemColors, which takes the colours only for a
  // non-empty skin. Calling it again with the stored flag gives a component that could not take
  // ownership while empty another try after each load.
  FEmpty = false;
  if (OnLoadData) OnLoadData(this);
  SetChangeSystemColors(FChangeSystemColors);
  TellListeners(TspSkinChange::scAfter);
  SendSkinDataMessage(WM_CHANGESKINDATA);
  // This is cleared before the "after" message, so handlers of that message see the change as
  // finished.
  FChangeSkinDataProcess = false;
  SendSkinDataMessage(WM_AFTERCHANGESKINDATA);
}

// A new skin is read completely into a scratch skin data first (no broadcasts, no listeners):
// a load that fails leaves this skin as it was, loaded and in use. Only a complete skin is
// taken over, between the "before" and "after" of one change.
void TspSkinData::Adopt(TspSkinData& next) {
  BeginLoad();
  FContent = std::move(next.FContent);
  // The alpha images are built from the pictures: build them again from ours.
  FContent.LayerFrame.InitAlphaImages(*this);
  // The object records built their alpha images against the scratch skin in LoadObjects, so they
  // are rebuilt against this one as well.
  for (auto& record : FContent.ObjectList) record->InitAlphaImages(*this);
  FinishLoad();
}

// Wraps the content in a scratch skin so it takes the same Adopt path as a load. No files are
// read, and no cursors are installed.
void TspSkinData::ReplaceContent(TspSkinContent&& content) {
  TspSkinData next(nullptr);
  next.FContent = std::move(content);
  Adopt(next);
}

// Edits the content in place: nothing is cleared, FEmpty is untouched and the system colours are
// not set again. The alpha images are rebuilt after the change, since change may have replaced
// pictures or records.
void TspSkinData::ChangeContent(const std::function<void(TspSkinContent&)>& change) {
  TellListeners(TspSkinChange::scBefore);
  FChangeSkinDataProcess = true;
  SendSkinDataMessage(WM_BEFORECHANGESKINDATA);
  change(FContent);
  FContent.LayerFrame.InitAlphaImages(*this);
  for (auto& record : FContent.ObjectList) record->InitAlphaImages(*this);
  TellListeners(TspSkinChange::scAfter);
  SendSkinDataMessage(WM_CHANGESKINDATA);
  FChangeSkinDataProcess = false;
  SendSkinDataMessage(WM_AFTERCHANGESKINDATA);
}


// Reads only the names. A missing key gives an empty string, which later means "no picture".
void TspSkinData::ReadVersionAndPictureNames(const TCustomIniFile& f) {
  FContent.SkinName = f.ReadString(kVersion, "skinname", "");
  FContent.SkinAuthor = f.ReadString(kVersion, "skinauthor", "");
  FContent.AuthorEmail = f.ReadString(kVersion, "authoremail", "");
  FContent.AuthorURL = f.ReadString(kVersion, "authorurl", "");
  FContent.SkinComments = f.ReadString(kVersion, "skincomments", "");
  FContent.PictureName = f.ReadString(kPictures, "picture", "");
  FContent.InActivePictureName = f.ReadString(kPictures, "inactivepicture", "");
  FContent.MaskName = f.ReadString(kPictures, "mask", "");
  FContent.RollUpPictureName = f.ReadString(kPictures, "rolluppicture", "");
  FContent.RollUpMaskName = f.ReadString(kPictures, "rollupmask", "");
}

void TspSkinData::ReadSkinSections(const TCustomIniFile& f) {
  LoadFormInfo(f);
  FContent.PopupWindow.LoadFromFile(f);
  FContent.LayerFrame.LoadFromFile(f);
  // The layer frame's alpha images are built right after it loads. Each object record builds its
  // own inside LoadObjects.
  FContent.LayerFrame.InitAlphaImages(*this);
  FContent.HintWindow.LoadFromFile(f);
  FContent.SkinColors.LoadFromFile(f);
  LoadAreas(f);
  LoadObjects(f);
  LoadControls(f);
}

// A missing path, or one that is not a regular file (an error is kept in ec and not thrown), gives
// empty lines. These then fail IsSkinIniFile, so LoadFromFile does nothing.
void ReadDefinitionLines(const std::string& file, platform::TStringList& lines) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) {
    const std::vector<uint8_t> bytes = platform::ReadFileBytes(file);
    lines.SetText(platform::DecodeTextUtf8First(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  } else {
    lines.Clear();
  }
}

void TspSkinData::LoadFromFile(const std::string& fileName) {
  TMemIniFile f;
  {
    TStringList lines;
    ReadDefinitionLines(fileName, lines);
    f.SetStrings(lines);
  }
  if (!IsSkinIniFile(f)) return;
  TspSkinData next(nullptr);
  // Build mode keeps the scratch skin from sending messages while it reads.
  next.FBuildMode = true;
  std::vector<platform::TCursorPicture> cursors;
  // Cursor files are read only when this object is not in build mode itself. Any exception from a
  // picture or cursor file leaves through here, before Adopt.
  next.ReadDefinition(f, FolderOf(fileName), FBuildMode ? nullptr : &cursors);
  // Every file was read: the cursors go in before the broadcast, so forms rebuilding their
  // objects find them.
  for (size_t k = 0; k < cursors.size(); ++k)
    if (!cursors[k].Picture.Empty())
      platform::InstallApplicationCursor(next.FContent.StartCursorIndex + static_cast<int>(k), cursors[k]);
  // Cursor k goes to number StartCursorIndex + k: a start of 1 and three names give 1, 2 and 3. An
  // empty entry installs nothing but still uses up its number.
  Adopt(next);
}

void TspSkinData::ReadDefinition(const TCustomIniFile& f, const std::string& folder,
                                 std::vector<platform::TCursorPicture>* cursors) {
  {
    ReadVersionAndPictureNames(f);
    // Pairs each picture name with the bitmap it fills, resolved against the definition's folder.
    // An empty name leaves that bitmap empty.
    const std::pair<const std::string*, TBitmap*> pictures[] = {
        {&FContent.PictureName, &FContent.Picture},
        {&FContent.InActivePictureName, &FContent.InActivePicture},
        {&FContent.MaskName, &FContent.Mask},
        {&FContent.RollUpPictureName, &FContent.RollUpPicture},
        {&FContent.RollUpMaskName, &FContent.RollUpMask}};
    for (const auto& [name, bitmap] : pictures)
      if (!name->empty()) LoadSkinPicture(InFolder(folder, *name), *bitmap);
    TStringList names;
    ReadIndexedStrings(f, kPictures, "activepictures", names);
    for (const std::string& name : names) {
      // An entry the list lacks or leaves empty keeps its place with an empty picture.
      if (name.empty())
        FContent.ActivePictures.push_back(std::make_unique<TBitmap>());
      else
        AddBitMap(InFolder(folder, name));
    }
    // AddBitMap keeps only the file name part; the list keeps the names as written.
    FContent.ActivePicturesNames = names;
    LoadCursors(f);
    // A null cursors pointer skips reading the cursor files, though their names are still kept in
    // CursorsNames.
    if (cursors)
      for (const std::string& name : FContent.CursorsNames)
        // An empty entry keeps its number free.
        cursors->push_back(name.empty() ? platform::TCursorPicture{}
                                        : platform::LoadCursorFile(InFolder(folder, name)));
    ReadSkinSections(f);
  }
}

void TspSkinData::LoadCursors(const TCustomIniFile& f) {
  // A value read as zero or negative becomes 1.
  FContent.StartCursorIndex = std::max(1, f.ReadInteger(kCursors, "startcursorindex", 1));
  ReadIndexedStrings(f, kCursors, "cursors", FContent.CursorsNames);
}

// A null or empty stored skin changes nothing. The pictures come from the packed data, not from
// files, and LoadCursors is not called, so CursorsNames stays empty after this load.
void TspSkinData::LoadCompressedStoredSkin(TspCompressedStoredSkin* storedSkin) {
  if (!storedSkin || storedSkin->Empty()) return;
  TMemoryStream s;
  storedSkin->DeCompressToStream(s);
  TPackedSkin packed;
  // A newer format we cannot read: the skin in use stays.
  if (!ReadPackedSkin(s, packed)) return;
  TspSkinData next(nullptr);
  next.FBuildMode = true;
  TBitmap* targets[] = {&next.FContent.Picture, &next.FContent.InActivePicture, &next.FContent.Mask, &next.FContent.RollUpPicture,
                        &next.FContent.RollUpMask};
  // The packed pictures fill the targets in this order: picture, inactive picture, mask, roll-up
  // picture, roll-up mask.
  for (size_t i = 0; i < packed.Pictures.size(); ++i) *targets[i] = std::move(packed.Pictures[i]);
  next.FContent.ActivePictures = std::move(packed.ActivePictures);
  TMemIniFile f;
  f.SetStrings(packed.Lines);
  next.ReadVersionAndPictureNames(f);
  // The names are read only so they can be saved again. The pictures themselves already came from
  // packed.ActivePictures.
  ReadIndexedStrings(f, kPictures, "activepictures", next.FContent.ActivePicturesNames);
  next.ReadSkinSections(f);
  Adopt(next);
}

// An empty result from the file leaves the skin in use as it is.
void TspSkinData::LoadFromCompressedFile(const std::string& fileName) {
  TspCompressedStoredSkin stored(nullptr);
  stored.LoadFromCompressFile(fileName);
  if (!stored.Empty()) LoadCompressedStoredSkin(&stored);
}

// Packs the current content through a temporary stored skin, then writes it to fileName.
void TspSkinData::SaveToCompressedFile(const std::string& fileName) {
  TspCompressedStoredSkin stored(nullptr);
  stored.LoadFromSkinData(*this);
  stored.SaveToCompressFile(fileName);
}

// --- FORMINFO ---

namespace {

// The FORMINFO keys with their fields, in file order: reading and writing are visitors over
// this one list.
void VisitFormInfoKeys(TspRecordKeyVisitor& v, TspSkinContent& c) {
  v.Point("lefttoppoint", c.LTPoint);
  v.Point("righttoppoint", c.RTPoint);
  v.Point("leftbottompoint", c.LBPoint);
  v.Point("rightbottompoint", c.RBPoint);
  v.Area("clientrect", c.ClRect);
  v.Picture("bgpictureindex", c.BGPictureIndex);
  v.Picture("mdibgpictureindex", c.MDIBGPictureIndex);
  v.Area("maskrectarea", c.MaskRectArea);
  v.Bool("leftstretch", c.LeftStretch);
  v.Bool("rightstretch", c.RightStretch);
  v.Bool("topstretch", c.TopStretch);
  v.Bool("bottomstretch", c.BottomStretch);
  v.Bool("stretcheffect", c.StretchEffect);
  v.StretchType("stretchtype", c.StretchType);
  v.Bool("mdibgstretcheffect", c.MDIBGStretchEffect);
  v.StretchType("mdibgstretchtype", c.MDIBGStretchType);
  v.Area("buttonsrect", c.ButtonsRect);
  v.Area("captionrect", c.CaptionRect);
  v.Int("buttonsoffset", c.ButtonsOffset, 0);
  v.Bool("buttonsinleft", c.CapButtonsInLeft);
  v.Point("hittestlefttoppoint", c.HitTestLTPoint);
  v.Point("hittestrighttoppoint", c.HitTestRTPoint);
  v.Point("hittestleftbottompoint", c.HitTestLBPoint);
  v.Point("hittestrightbottompoint", c.HitTestRBPoint);
  v.Point("rollupleftpoint", c.RollUpLeftPoint);
  v.Point("rolluprightpoint", c.RollUpRightPoint);
  v.Area("mainmenurect", c.MainMenuRect);
  v.Area("iconrect", c.IconRect);
  v.Bool("mainmenupopupup", c.MainMenuPopupUp);
  v.Int("borderwidth", c.BorderW, 0);
  v.Int("cursorindex", c.CursorIndex, -1);
  v.Bool("autorenderinginactiveimage", c.AutoRenderingInActiveImage);
  v.InActiveEffect("inactiveeffect", c.InActiveEffect);
  v.Int("formminwidth", c.FormMinWidth, 0);
  v.Int("formminheight", c.FormMinHeight, 0);
  v.Area("sizegriparea", c.SizeGripArea);
  v.Str("statusbarname", c.StatusBarName, "");
  v.Bool("mditabstransparent", c.MDITabsTransparent);
  v.Bool("mainmenubartransparent", c.MainMenuBarTransparent);
}

}  // namespace

// When a mask is named, MaskRectArea grows to cover the client rectangle. An empty area becomes
// ClRect, and (0,0,50,10) with ClRect (5,5,100,80) gives (0,0,100,80). Unset hit-test points take
// the matching corner points.
void TspSkinData::LoadFormInfo(const TCustomIniFile& f) {
  TspIniKeyReader reader(f, kFormInfo);
  VisitFormInfoKeys(reader, FContent);
  if (!FContent.MaskName.empty()) {
    FContent.MaskRectArea = FContent.MaskRectArea.IsEmpty() ? FContent.ClRect : Union(FContent.MaskRectArea, FContent.ClRect);
    FillPoint(FContent.HitTestLTPoint, FContent.LTPoint);
    FillPoint(FContent.HitTestRTPoint, FContent.RTPoint);
    FillPoint(FContent.HitTestLBPoint, FContent.LBPoint);
    FillPoint(FContent.HitTestRBPoint, FContent.RBPoint);
  }
  TspSkinContent& c = FContent;
  // Corners are clamped only when LTPoint and RBPoint differ on both axes. With ClRect
  // (10,20,200,150), an LTPoint of (5,30) becomes (10,30), and an RBPoint of (250,160) becomes
  // (200,150).
  if (c.RBPoint.X != c.LTPoint.X && c.RBPoint.Y != c.LTPoint.Y) {
    // The corner points move onto the client rectangle's edges where they lie outside it.
    for (TPoint* p : {&c.LTPoint, &c.LBPoint}) p->X = std::max(p->X, c.ClRect.Left);
    for (TPoint* p : {&c.LTPoint, &c.RTPoint}) p->Y = std::max(p->Y, c.ClRect.Top);
    for (TPoint* p : {&c.RTPoint, &c.RBPoint}) p->X = std::min(p->X, c.ClRect.Right);
    for (TPoint* p : {&c.LBPoint, &c.RBPoint}) p->Y = std::min(p->Y, c.ClRect.Bottom);
  }
}

void TspSkinData::SaveFormInfo(TCustomIniFile& f) const {
  TspIniKeyWriter writer(f, kFormInfo);
  VisitFormInfoKeys(writer, const_cast<TspSkinContent&>(FContent));  // the writer only reads
}

// --- areas, objects, controls ---

void TspSkinData::LoadAreas(const TCustomIniFile& f) {
  // Keys run "0" to count-1. A missing key passes an empty string to ParseAreaEntry.
  const int32_t count = ReadBoundedCount(f, kAreas, "count");
  for (int32_t i = 0; i < count; ++i)
    FContent.AreaList.push_back(ParseAreaEntry(f.ReadString(kAreas, std::to_string(i), "")));
}

void TspSkinData::SaveAreas(TCustomIniFile& f) const {
  // Erasing first keeps entries from a longer earlier list from surviving: an old count of 5 with
  // a new count of 3 would otherwise leave keys "3" and "4".
  f.EraseSection(kAreas);
  f.WriteInteger(kAreas, "count", static_cast<int32_t>(FContent.AreaList.size()));
  for (size_t i = 0; i < FContent.AreaList.size(); ++i)
    f.WriteString(kAreas, std::to_string(i), FormatAreaEntry(FContent.AreaList[i]));
}

// An entry whose type yields no record is skipped, so a record's list index can be lower than its
// key in the file.
void TspSkinData::LoadObjects(const TCustomIniFile& f) {
  const int32_t count = ReadBoundedCount(f, kObjects, "count");
  for (int32_t i = 0; i < count; ++i) {
    const auto [name, type] = SplitObjectEntry(f.ReadString(kObjects, std::to_string(i), ""));
    auto record = CreateSkinObjectRecord(type, name);
    if (!record) continue;
    record->LoadFromFile(f);
    record->InitAlphaImages(*this);
    FContent.ObjectList.push_back(std::move(record));
  }
}

// Writes each entry as IDName:TypeWord, the form SplitObjectEntry reads back. The keys are
// renumbered from 0 with no gaps.
void TspSkinData::SaveObjects(TCustomIniFile& f) const {
  f.EraseSection(kObjects);
  f.WriteInteger(kObjects, "count", static_cast<int32_t>(FContent.ObjectList.size()));
  for (size_t i = 0; i < FContent.ObjectList.size(); ++i) {
    const auto& r = *FContent.ObjectList[i];
    f.WriteString(kObjects, std::to_string(i), r.IDName + ":" + r.TypeWord());
    r.SaveToFile(f);
  }
}

// Works the same way as LoadObjects, except that control records build no alpha images.
void TspSkinData::LoadControls(const TCustomIniFile& f) {
  const int32_t count = ReadBoundedCount(f, kControls, "count");
  for (int32_t i = 0; i < count; ++i) {
    const auto [name, type] = SplitObjectEntry(f.ReadString(kControls, std::to_string(i), ""));
    auto record = CreateSkinControlRecord(type, name);
    if (!record) continue;
    record->LoadFromFile(f);
    FContent.CtrlList.push_back(std::move(record));
  }
}

void TspSkinData::SaveControls(TCustomIniFile& f) const {
  f.EraseSection(kControls);
  f.WriteInteger(kControls, "count", static_cast<int32_t>(FContent.CtrlList.size()));
  for (size_t i = 0; i < FContent.CtrlList.size(); ++i) {
    const auto& r = *FContent.CtrlList[i];
    f.WriteString(kControls, std::to_string(i), r.IDName + ":" + r.TypeWord());
    r.SaveToFile(f);
  }
}

// --- saving ---

void TspSkinData::SaveToCustomIniFile(TCustomIniFile& f) {
  // The sections written here are erased first. The popup, layer and hint sections are left to
  // their own SaveToFile.
  f.EraseSection(kVersion);
  f.WriteInteger(kVersion, "ver", 2);
  f.WriteString(kVersion, "skinname", FContent.SkinName);
  f.WriteString(kVersion, "skinauthor", FContent.SkinAuthor);
  f.WriteString(kVersion, "authoremail", FContent.AuthorEmail);
  f.WriteString(kVersion, "authorurl", FContent.AuthorURL);
  f.WriteString(kVersion, "skincomments", FContent.SkinComments);
  f.EraseSection(kPictures);
  f.WriteString(kPictures, "picture", FContent.PictureName);
  f.WriteString(kPictures, "inactivepicture", FContent.InActivePictureName);
  f.WriteString(kPictures, "mask", FContent.MaskName);
  f.WriteString(kPictures, "rolluppicture", FContent.RollUpPictureName);
  f.WriteString(kPictures, "rollupmask", FContent.RollUpMaskName);
  WriteIndexedStrings(f, kPictures, "activepictures", FContent.ActivePicturesNames);
  f.EraseSection(kCursors);
  f.WriteInteger(kCursors, "startcursorindex", FContent.StartCursorIndex);
  WriteIndexedStrings(f, kCursors, "cursors", FContent.CursorsNames);
  f.EraseSection(kFormInfo);
  SaveFormInfo(f);
  FContent.PopupWindow.SaveToFile(f);
  FContent.LayerFrame.SaveToFile(f);
  FContent.HintWindow.SaveToFile(f);
  SaveAreas(f);
  f.EraseSection("SKINCOLORS");
  FContent.SkinColors.SaveToFile(f);
  SaveObjects(f);
  SaveControls(f);
}

// Nothing reaches the disk until UpdateFile.
void TspSkinData::SaveToFile(const std::string& fileName) {
  TMemIniFile f(fileName);
  SaveToCustomIniFile(f);
  f.UpdateFile();
}

// Every target name is checked before anything is written, so a name that leaves the folder throws
// before the definition or any picture is stored.
void TspSkinData::StoreToDisk(const std::string& fileName) {
  const std::string folder = FolderOf(fileName);
  // Check every target before writing anything.
  const std::pair<const std::string*, const TBitmap*> pictures[] = {
      {&FContent.PictureName, &FContent.Picture},
      {&FContent.InActivePictureName, &FContent.InActivePicture},
      {&FContent.MaskName, &FContent.Mask},
      {&FContent.RollUpPictureName, &FContent.RollUpPicture},
      {&FContent.RollUpMaskName, &FContent.RollUpMask}};
  for (const auto& [name, bitmap] : pictures)
    if (!bitmap->Empty()) WritablePictureFile(folder, *name);
  // Only pictures that have a name are written: four pictures with three names write the first
  // three.
  const size_t listed = std::min<size_t>(FContent.ActivePictures.size(), static_cast<size_t>(FContent.ActivePicturesNames.Count()));
  for (size_t i = 0; i < listed; ++i) WritablePictureFile(folder, FContent.ActivePicturesNames[static_cast<int>(i)]);

  SaveToFile(fileName);
  for (const auto& [name, bitmap] : pictures)
    if (!bitmap->Empty()) bitmap->SaveToFile(WritablePictureFile(folder, *name));
  for (size_t i = 0; i < listed; ++i)
    FContent.ActivePictures[i]->SaveToFile(WritablePictureFile(folder, FContent.ActivePicturesNames[static_cast<int>(i)]));
}

// --- lookups and list changes ---

int TspSkinData::GetIndex(const std::string& name) const {
  for (size_t i = 0; i < FContent.ObjectList.size(); ++i)
    if (FContent.ObjectList[i]->IDName == name) return static_cast<int>(i);
  return -1;
}

int TspSkinData::GetControlIndex(const std::string& name) const {
  for (size_t i = 0; i < FContent.CtrlList.size(); ++i)
    if (FContent.CtrlList[i]->IDName == name) return static_cast<int>(i);
  return -1;
}

int TspSkinData::GetAreaIndex(const std::string& name) const {
  for (size_t i = 0; i < FContent.AreaList.size(); ++i)
    if (FContent.AreaList[i].IDName == name) return static_cast<int>(i);
  return -1;
}

// LoadSkinPicture throws before anything is appended, so pictures and names stay in step. Only the
// file name part of the path is kept.
void TspSkinData::AddBitMap(const std::string& fileName) {
  auto b = std::make_unique<TBitmap>();
  LoadSkinPicture(fileName, *b);
  FContent.ActivePicturesNames.Add(std::filesystem::path(fileName).filename().string());
  FContent.ActivePictures.push_back(std::move(b));
}

// An index out of range is ignored. Later pictures and their names shift down by one together.
void TspSkinData::DeleteBitMap(int index) {
  if (index < 0 || index >= static_cast<int>(FContent.ActivePictures.size())) return;
  FContent.ActivePictures.erase(FContent.ActivePictures.begin() + index);
  FContent.ActivePicturesNames.Delete(index);
}

// Names are not checked for duplicates, so GetAreaIndex finds the first area with a given name.
void TspSkinData::AddSkinArea(const std::string& name, const TRect& rect, bool useAnchors,
                              bool anchorLeft, bool anchorTop, bool anchorRight, bool anchorBottom) {
  FContent.AreaList.push_back(TspDataSkinArea{name, rect, useAnchors, anchorLeft, anchorTop, anchorRight, anchorBottom});
}

// No listener is called and no message is sent here.
void TspSkinData::GlobalChangeFont(const std::string& fontName, int heightCorrection) {
  FContent.HintWindow.FontName = fontName;
  FContent.HintWindow.FontHeight = CorrectFontHeight(FContent.HintWindow.FontHeight, heightCorrection);
  for (auto& r : FContent.ObjectList) r->GlobalChangeFont(fontName, heightCorrection);
  for (auto& r : FContent.CtrlList) r->GlobalChangeFont(fontName, heightCorrection);
}

// --- broadcast ---

void TspSkinData::SendSkinDataMessage(uint32_t msg) {
  // In build mode nothing is sent. The WPARAM carries this object, so receivers can tell which
  // skin data spoke.
  if (FBuildMode) return;
  platform::IFormDirectory& directory = platform::FormDirectory();
  const auto wparam = reinterpret_cast<platform::WPARAM>(this);
  const std::vector<platform::OpenForm> forms = directory.OpenForms();
  const platform::OpenForm* ownerForm = nullptr;
  // Without layered borders, the owner form hears first. With forms A, B and C and owner B, the
  // order is B, A, C. With layered borders and a layer picture, all forms hear in reverse: C, B,
  // A.
  if (!FShowLayeredBorders && Owner()) {
    for (const auto& form : forms)
      if (form.form == Owner()) ownerForm = &form;
    if (ownerForm) directory.SendMessage(ownerForm->handle, msg, wparam, kSkinMessageParam);
  }
  std::vector<uintptr_t> targets;
  for (const auto& form : forms) {
    if (&form == ownerForm) continue;
    targets.push_back(form.handle);
  }
  if (FShowLayeredBorders && FContent.LayerFrame.PictureIndex != -1) std::reverse(targets.begin(), targets.end());
  for (uintptr_t handle : targets) directory.SendMessage(handle, msg, wparam, kSkinMessageParam);
}

// --- properties ---

void TspSkinData::SetCompressedStoredSkin(TspCompressedStoredSkin* value) {
  // Outside design time the skin loads at once. A null value only clears the reference, and the
  // skin in use stays.
  FCompressedStoredSkin = value;
  if (!IsDesigning() && value) LoadCompressedStoredSkin(value);
}

void TspSkinData::SetSkinList(TspCompressedSkinList* value) {
  FCompressedSkinList = value;
  if (!IsDesigning() && value && FCompressedSkinIndex >= 0 && FCompressedSkinIndex < value->Count())
    LoadCompressedStoredSkin(&value->Items(FCompressedSkinIndex).Skin());
}

// Without a list, any value is stored and used when SetSkinList is called later. With a list, an
// index out of range is ignored. The same index returns early, so choosing it again does not
// reload.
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
  // The message goes out even when the value is unchanged. Listeners are not told.
  FResourceStrData = value;
  if (!IsDesigning()) SendSkinDataMessage(WM_CHANGERESSTRDATA);
}

// The value is always stored. Listeners and forms hear of it only when CanNotify allows.
void TspSkinData::SetSkinnableForm(bool value) {
  if (value == FSkinnableForm) return;
  FSkinnableForm = value;
  if (!CanNotify()) return;
  TellListeners(TspSkinChange::scSkinnableForm);
  SendSkinDataMessage(WM_CHANGEFORMSKINNABLE);
}

void TspSkinData::SetShowLayeredBorders(bool value) {
  if (value == FShowLayeredBorders) return;
  FShowLayeredBorders = value;
  if (!CanNotify()) return;
  TellListeners(TspSkinChange::scLayeredBorders);
  SendSkinDataMessage(WM_SHOWLAYEREDBORDERSCHANGED);
}

void TspSkinData::SetAeroBlurEnabled(bool value) {
  if (value == FAeroBlurEnabled) return;
  FAeroBlurEnabled = value;
  if (!CanNotify()) return;
  TellListeners(TspSkinChange::scAeroBlur);
  SendSkinDataMessage(WM_AEROBLURCHANGED);
}

// --- system colours ---

void TspSkinData::InstallSystemColors() {
  // The substitution reads gColorOwner and its hooks at each call, not this object when installed.
  // spschWindow covers window and window text, spschHighLight covers highlight and its text, and
  // every other index gets the real colour.
  platform::SetSysColorSubstitution([](int index) -> std::optional<TColor> {
    const TspSkinData* owner = gColorOwner;
    // While the owner reloads, the real colours answer.
    if (!owner || owner->FEmpty) return std::nullopt;
    const TspSkinColors& c = owner->FContent.SkinColors;
    if (owner->FSystemColorHooks & spschWindow) {
      if (index == platform::COLOR_WINDOW) return c.cWindow;
      if (index == platform::COLOR_WINDOWTEXT) return c.cWindowText;
    }
    if (owner->FSystemColorHooks & spschHighLight) {
      if (index == platform::COLOR_HIGHLIGHT) return c.cHighLight;
      if (index == platform::COLOR_HIGHLIGHTTEXT) return c.cHighLightText;
    }
    return std::nullopt;
  });
}

void TspSkinData::ReleaseSystemColors() {
  // Only the owner removes the substitution, so another component's colours stay in place.
  if (gColorOwner != this) return;
  platform::SetSysColorSubstitution(nullptr);
  gColorOwner = nullptr;
}

void TspSkinData::SetChangeSystemColors(bool value) {
  FChangeSystemColors = value;
  if (value) {
    // The first non-empty instance outside design time to ask becomes the owner; others only keep
    // the flag. The second branch installs the owner's substitution again when none is installed.
    if (!gColorOwner && !IsDesigning() && !FEmpty) {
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
