#pragma once
// Skinned single-line edits on the native edit (platform/controls/Edit.h), which keeps doing the
// typing, caret, selection and clipboard work.
//
//  TspCustomEdit        the inner edit every skinned edit needs: a transparent mode (the
//                       control paints the text area's background, the native edit only its
//                       text), the read-only filter (every change is a message: the filter
//                       swallows WM_CUT/PASTE/CLEAR/UNDO and every character but Ctrl+C), Enter
//                       and Esc left to the form (default and cancel buttons), and the skinned
//                       context menu (Undo, Cut, Copy, Paste, Delete, Select All; enabled per
//                       state), freed with DeleteLater once the menu reports WM_AFTERDISPATCH.
//  TspSkinCustomEdit    the "edit" look (or "buttonedit" with its built-in button): the frame
//   (TspSkinEdit)       is the window's non-client area (WM_NCCALCSIZE), so the native edit
//                       sees only the text area; a built-in button at the right and two image
//                       buttons at the ends of the text. It answers the picture-capture
//                       messages WM_NCPAINTCOPY (12851) and WM_NCPAINTCOPYEX (16802).
//
// Single-line edits stay single-line: the text rectangle is set with EM_SETRECTNP, which the
// native edit takes without ES_MULTILINE, so a paste never brings a line break in.

#include <functional>
#include <memory>
#include <string>

#include "engine/controls/SkinControl.h"
#include "engine/menus/SkinMenus.h"
#include "platform/controls/Edit.h"
#include "platform/vcl/ImageList.h"

namespace velvora::engine {

// Answers of the picture-capture messages.
inline constexpr platform::LRESULT kNcPaintCopyAnswer = 12851;
inline constexpr platform::LPARAM kNcPaintCopyExParam = 16802;

using TspOnEditCancelMode = std::function<void(platform::TObject* sender, platform::TControl* from)>;

// The commands of the edits' context menu, in menu order (separators not counted).
enum class TspEditCommand { ecUndo, ecCut, ecCopy, ecPaste, ecDelete, ecSelectAll };

// What the skinned edits and the memo share: the context menu and the read-only filter.
// Whether the command may run on edit now (its item's enabled state).
bool EditCommandEnabled(const platform::TCustomEdit& edit, bool readOnly, TspEditCommand command);
// Opens a new context menu for edit at a screen point (a negative coordinate: the edit's
// centre) into menu, captioned from sd's resource strings; one still there goes first.
void PopupEditMenu(platform::TCustomEdit& edit, platform::TComponentRef<TspSkinPopupMenu>& menu,
                   TspSkinData* sd, bool readOnly, platform::TPoint screen);
// Frees the menu once no procedure of window is on the stack (DeleteLater).
void ReleaseEditMenu(platform::TComponentRef<TspSkinPopupMenu>& menu, platform::HWND window);
// A message the read-only filter swallows: every change but Ctrl+C.
bool ReadOnlyFiltered(const platform::TMessage& m);

class TspCustomEdit : public platform::TCustomMaskEdit {
 public:
  explicit TspCustomEdit(platform::TComponent* owner);
  ~TspCustomEdit() override;

  // The filter's read-only (the native edit stays writable underneath: the caret shows and
  // Ctrl+C copies).
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  bool EditTransparent() const { return FEditTransparent; }
  void SetEditTransparent(bool value);
  // Whether the context menu's command may run now (its item's enabled state).
  bool CommandEnabled(TspEditCommand command) const { return EditCommandEnabled(*this, FReadOnly, command); }
  // The context menu while it is alive (from a right click until the command ran or the
  // next right click), else null.
  TspSkinPopupMenu* ContextMenu() const { return FSysPopupMenu.Get(); }

  TspOnEditCancelMode OnEditCancelMode;

 protected:
  void CreateParams(platform::TCreateParams& params) override;
  void WndProc(platform::TMessage& m) override;
  void KeyPress(uint32_t& key) override;
  // Transparent: what lies behind the edit (the control it sits on).
  void EraseBackground(platform::TCanvas& canvas) override;
  // The skin data whose resource strings caption the context menu and which skins it.
  virtual TspSkinData* MenuSkinData() const { return nullptr; }
  // The text colour the transparent mode answers with.
  virtual TColor EditFontColor() { return Font().Color(); }

 private:
  bool FReadOnly = false;
  bool FEditTransparent = false;
  platform::TComponentRef<TspSkinPopupMenu> FSysPopupMenu;
};

// The edit record's parts, cut to sane coordinates, with their fallbacks (active look and
// pressed button fall back to the normal ones).
class TspEditSkin {
 public:
  TspEditSkin() = default;
  TspEditSkin(const TspDataSkinEditControl& r, const platform::TBitmap* picture);

  bool HasRecord() const { return FHasRecord; }
  const platform::TBitmap* Picture() const { return FPicture; }
  TRect SkinRect() const { return FSkinRect; }
  TRect ActiveSkinRect() const { return FActiveSkinRect; }
  TRect ClRect() const { return FClRect; }
  int LOffset() const { return FLOffset; }
  int ROffset() const { return FROffset; }
  TRect ButtonRect() const { return FButtonRect; }
  TRect ActiveButtonRect() const { return FActiveButtonRect; }
  TRect DownButtonRect() const { return FDownButtonRect; }
  TRect UnEnabledButtonRect() const { return FUnEnabledButtonRect; }
  bool StretchEffect() const { return FStretchEffect; }
  const std::string& FontName() const { return FFontName; }
  int FontHeight() const { return FFontHeight; }
  platform::TFontStyles FontStyle() const { return FFontStyle; }
  TColor FontColor() const { return FFontColor; }
  TColor ActiveFontColor() const { return FActiveFontColor; }
  TColor DisabledFontColor() const { return FDisabledFontColor; }
  // The record can be drawn: a picture holding both looks.
  bool Usable() const;

 private:
  bool FHasRecord = false;
  const platform::TBitmap* FPicture = nullptr;
  TRect FSkinRect, FActiveSkinRect, FClRect;
  int FLOffset = 0, FROffset = 0;
  TRect FButtonRect, FActiveButtonRect, FDownButtonRect, FUnEnabledButtonRect;
  bool FStretchEffect = false;
  std::string FFontName = "Tahoma";
  int FFontHeight = 13;
  platform::TFontStyles FFontStyle = 0;
  TColor FFontColor = 0, FActiveFontColor = 0, FDisabledFontColor = 0;
};

class TspSkinCustomEdit : public TspCustomEdit, public IspSkinControl {
 public:
  explicit TspSkinCustomEdit(platform::TComponent* owner);
  ~TspSkinCustomEdit() override;

  TspSkinData* SkinData() const override { return FSD.SkinData(); }
  void SetSkinData(TspSkinData* value);
  const std::string& SkinDataName() const { return FSkinDataName; }
  void SetSkinDataName(const std::string& value);
  void BeforeChangeSkinData() override;
  void ChangeSkinData() override;

  bool ButtonMode() const { return FButtonMode; }
  void SetButtonMode(bool value);
  TColor DefaultColor() const { return FDefaultColor; }
  void SetDefaultColor(TColor value);
  bool UseSkinFont() const { return FUseSkinFont; }
  void SetUseSkinFont(bool value);
  const platform::TFont& DefaultFont() const { return FDefaultFont; }
  void SetDefaultFont(const platform::TFont& value);
  // The size without a skin record where above 0 (the height only with UseSkinFont; else the
  // font's height).
  int DefaultWidth() const { return FDefaultWidth; }
  void SetDefaultWidth(int value);
  int DefaultHeight() const { return FDefaultHeight; }
  void SetDefaultHeight(int value);
  bool AlphaBlend() const { return FAlphaBlend; }
  void SetAlphaBlend(bool value);
  int AlphaBlendValue() const { return FAlphaBlendValue; }
  void SetAlphaBlendValue(int value);
  platform::TImageList* Images() const { return FImages.Get(); }
  void SetImages(platform::TImageList* value);
  int ButtonImageIndex() const { return FButtonImageIndex; }
  void SetButtonImageIndex(int value);
  int LeftImageIndex() const { return FLeftImageIndex; }
  void SetLeftImageIndex(int value);
  int RightImageIndex() const { return FRightImageIndex; }
  void SetRightImageIndex(int value);
  // The image buttons' hot and pressed images (-1: the normal one).
  void SetImageStates(int leftHot, int leftDown, int rightHot, int rightDown);

  // The control found its record under SkinDataName (as of the last look-up).
  bool HasSkinRecord() const { return FSkin.HasRecord(); }
  // Window coordinates of the text area and the built-in button (empty without ButtonMode).
  TRect EditRect() const { return FEditRect; }
  TRect ButtonRect() const { return FButtonRect; }
  // Client coordinates of the image buttons (empty when not placed).
  TRect LeftButtonRect() const { return FLeft.R; }
  TRect RightButtonRect() const { return FRight.R; }
  bool ButtonHot() const { return FButtonActive; }
  bool ButtonDown() const { return FButtonDown; }
  bool MouseIn() const { return FMouseIn; }
  // The whole frame (W x H) as it shows now, the text area left as the frame's picture has it.
  platform::TBitmap FramePicture();
  // The height the edit takes from its font (and image height) with or without the skin.
  int CalcEditHeight();
  // With a skin and UseSkinFont the height is the record's.
  void SetBounds(int left, int top, int width, int height) override;

  platform::TNotifyEvent OnButtonClick, OnLeftButtonClick, OnRightButtonClick, OnMouseEnter,
      OnMouseLeave;

 protected:
  void WndProc(platform::TMessage& m) override;
  void CreateWnd() override;
  void EraseBackground(platform::TCanvas& canvas) override;
  TspSkinData* MenuSkinData() const override { return FSD.SkinData(); }
  TColor EditFontColor() override;

 private:
  struct TImageButton {
    TRect R;  // client coordinates
    bool MouseIn = false, Down = false;
  };
  void GetSkinData();
  // The height without the record's: DefaultHeight where it applies, else CalcEditHeight.
  int PlainHeight();
  bool FillsParentHeight() const;
  // After a font change: the height the font now gives, where the skin does not fix it.
  void FollowFontHeight();
  void CalcRects(int w, int h);
  void CalcRects() { CalcRects(Width(), Height()); }
  void ApplyFont();
  void PaintFrame(platform::TCanvas& c, bool clipText);
  void RepaintFrame();
  void LayoutImageButtons();
  void DrawImage(platform::TCanvas& c, const TRect& r, int index, bool center);
  void MouseEnter();
  void MouseLeave();
  bool Active() const;  // hot or focused: the active look
  const TspDataSkinButtonControl* EditButtonRecord() const;

  TspSkinLink FSD;
  std::string FSkinDataName = "edit";
  TspEditSkin FSkin;
  bool FRecordDropped = false;
  bool FButtonMode = false;
  TColor FDefaultColor = platform::clWindow;
  bool FUseSkinFont = true;
  platform::TFont FDefaultFont;
  int FDefaultWidth = 0, FDefaultHeight = 0;
  bool FAlphaBlend = false;
  int FAlphaBlendValue = 200;
  platform::TComponentRef<platform::TImageList> FImages;
  int FButtonImageIndex = -1, FLeftImageIndex = -1, FRightImageIndex = -1;
  int FLeftImageHotIndex = -1, FLeftImageDownIndex = -1, FRightImageHotIndex = -1, FRightImageDownIndex = -1;
  TImageButton FLeft, FRight;
  TRect FEditRect, FButtonRect;
  bool FButtonDown = false, FButtonActive = false;
  bool FMouseIn = false;
};

class TspSkinEdit : public TspSkinCustomEdit {
 public:
  using TspSkinCustomEdit::TspSkinCustomEdit;
};

}  // namespace velvora::engine
