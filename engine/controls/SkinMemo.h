#pragma once
// TspSkinMemo: the native memo (platform/controls/Memo.h) drawing its own frame and background
// from a "memo" record (or a colour, or a wallpaper), optionally blended with what lies behind
// it, and driving two external skinned scroll bars. The memo keeps its scroll state in its
// standard bars, hidden (HideStandardScrollBars): the skinned bars show that state, re-read
// after every change, key, wheel turn and scroll, and move it with WM_VSCROLL / WM_HSCROLL
// (SB_THUMBPOSITION). The frame is drawn in the client area around the text rectangle
// (EM_SETRECTNP); the native memo paints only its text over the background.

#include <string>

#include "engine/controls/SkinControl.h"
#include "engine/controls/SkinEdit.h"
#include "engine/controls/SkinScrollBar.h"
#include "platform/controls/Memo.h"

namespace velvora::engine {

class TspSkinMemo : public platform::TMemo, public IspSkinControl {
 public:
  explicit TspSkinMemo(platform::TComponent* owner);
  ~TspSkinMemo() override;

  TspSkinData* SkinData() const override { return FSD.SkinData(); }
  void SetSkinData(TspSkinData* value);
  const std::string& SkinDataName() const { return FSkinDataName; }
  void SetSkinDataName(const std::string& value);
  void BeforeChangeSkinData() override;
  void ChangeSkinData() override;

  // External bars (not owned): linking one sets it to 0 and lets it scroll the memo.
  TspSkinScrollBar* VScrollBar() const { return FVScrollBar.Get(); }
  void SetVScrollBar(TspSkinScrollBar* value);
  TspSkinScrollBar* HScrollBar() const { return FHScrollBar.Get(); }
  void SetHScrollBar(TspSkinScrollBar* value);
  // The bars show the memo's scroll state now.
  void UpDateScrollRange();

  bool BitMapBG() const { return FBitMapBG; }
  void SetBitMapBG(bool value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  const platform::TBitmap& Wallpaper() const { return FWallpaper; }
  void SetWallpaper(const platform::TBitmap& value);
  bool WallpaperStretch() const { return FWallpaperStretch; }
  void SetWallpaperStretch(bool value);
  bool AlphaBlend() const { return FAlphaBlend; }
  void SetAlphaBlend(bool value);
  int AlphaBlendValue() const { return FAlphaBlendValue; }
  void SetAlphaBlendValue(int value);
  bool UseSkinFont() const { return FUseSkinFont; }
  void SetUseSkinFont(bool value);
  bool UseSkinFontColor() const { return FUseSkinFontColor; }
  void SetUseSkinFontColor(bool value);
  const platform::TFont& DefaultFont() const { return FDefaultFont; }
  void SetDefaultFont(const platform::TFont& value);
  // The memo's own read-only filter (Ctrl+C still copies).
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }

  bool HasSkinRecord() const { return FGeo.HasRecord(); }
  bool MouseIn() const { return FMouseIn; }
  // The formatting rectangle (client coordinates).
  TRect TextArea() const { return FTextArea; }

  platform::TNotifyEvent OnMouseEnter, OnMouseLeave;

 protected:
  void CreateWnd() override;
  void WndProc(platform::TMessage& m) override;
  void EraseBackground(platform::TCanvas& canvas) override;
  void Resize() override;

 private:
  void GetSkinData();
  void ApplyFont();
  void SetTextArea();
  bool Active() { return FMouseIn || Focused(); }
  const platform::TBitmap& Background();
  void BarChanged(bool vertical);
  void ShowContextMenu(platform::TPoint screen);

  TspSkinLink FSD;
  std::string FSkinDataName = "memo";
  bool FRecordDropped = false;
  TspControlSkinGeometry FGeo;
  const TspDataSkinMemoControl* FRecord = nullptr;  // as of the last look-up; none after "before"
  TRect FActiveSkinRect;
  platform::TComponentRef<TspSkinScrollBar> FVScrollBar, FHScrollBar;
  bool FBitMapBG = true, FTransparent = false;
  platform::TBitmap FWallpaper;
  bool FWallpaperStretch = false;
  bool FAlphaBlend = false;
  int FAlphaBlendValue = 200;
  bool FUseSkinFont = true, FUseSkinFontColor = true;
  platform::TFont FDefaultFont;
  bool FReadOnly = false;
  bool FMouseIn = false;
  TRect FTextArea;
  bool FUpdatingBars = false;
  // The last background made (size, look) and what it was made for.
  platform::TBitmap FBack;
  TRect FBackKey;
  bool FBackActive = false, FBackValid = false;
  const TspDataSkinMemoControl* FBackRecord = nullptr;
  platform::TComponentRef<TspSkinPopupMenu> FSysPopupMenu;
};

}  // namespace velvora::engine
