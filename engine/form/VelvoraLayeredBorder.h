#pragma once
// The layered border of a skinned form: up to four borderless top-level windows with per-pixel
// alpha carrying the skin's layer frame (a shadow, a soft edge) around the form, kept just
// behind it in the stacking order and moved, sized, shown and hidden with it. Also the veil
// laid over the client area of an inactive form.

#include <array>
#include <memory>

#include "engine/form/Velvora.h"
#include "engine/graphics/speffbmp.h"
#include "platform/vcl/GraphicControl.h"

namespace velvora::engine {

// The veil: a child covering the client area that shows a picture of it.
class TspClientInActivePanel : public platform::TCustomControl {
 public:
  explicit TspClientInActivePanel(platform::TComponent* owner);
  void ShowPanel(TForm* AForm, TspClientInActiveEffect AEffect);
  void HidePanel();
  std::unique_ptr<TBitmap> Buffer;  // null while hidden

 protected:
  std::string WindowClassName() const override { return "TspClientInActivePanel"; }
  void Paint() override;
  void WndProc(platform::TMessage& message) override;
};

enum class TspFormLayerBorderType { spflLeft, spflTop, spflRight, spflBottom };
enum class TspFormLayerBorderHit {
  spflhNone, spflhLeft, spflhTop, spflhRight, spflhBottom, spflhTopLeft, spflhTopRight,
  spflhBottomLeft, spflhBottomRight, spflCaption, spflObject
};

class TspFormLayerBorder;

class TspFormLayerWindow : public platform::TCustomControl {
 public:
  TspFormLayerWindow(TspFormLayerBorder* border, TspFormLayerBorderType type, bool clickThrough,
                     bool stayOnTop);
  TspFormLayerBorderType BorderType;

 protected:
  std::string WindowClassName() const override { return "TspFormLayerWindow"; }
  void CreateParams(platform::TCreateParams& params) override;
  void WndProc(platform::TMessage& message) override;

 private:
  TspFormLayerBorder* FLayerBorder;
  bool FClickThrough, FStayOnTop;
};

class TspFormLayerBorder : public platform::TComponent {
 public:
  explicit TspFormLayerBorder(TspVelvora* AOwner);
  ~TspFormLayerBorder() override;

  void InitFrame(TspSkinData* ASkinData, TForm* AForm);
  // X, Y, AWidth, AHeight: the outer rectangle of the whole frame, screen coordinates.
  void Show(int X, int Y, int AWidth, int AHeight);
  void SetBounds(int X, int Y, int AWidth, int AHeight);
  void Update(int X, int Y, int AWidth, int AHeight);
  void ShowWithForm();
  void SetBoundsWithForm();
  void SetBoundsWithForm2(int AW, int AH);
  void SetBoundsWithForm3(int ALeft, int ATop, int AW, int AH);
  void UpdateBorder();
  void MoveWithForm();
  void MoveWithForm2(int ALeft, int ATop);
  void SetAlphaBlend();
  void SetAlphaBlend2();
  void Hide();
  void CheckFormAlpha(int AFormAlpha, bool AUpdate);
  void SetActive(bool AValue, bool AUpdate);
  // Puts the windows right behind the form.
  void Restack();
  // What a point (screen coordinates) on one of the windows means.
  TspFormLayerBorderHit BorderHitTest(TspFormLayerBorderType type, TPoint P) const;
  // The window's hit-test answer for it: the sizing codes (the pointer shows the sizing
  // cursors), HTTRANSPARENT where the border does not react.
  LRESULT HitTestCode(TspFormLayerBorderType type, TPoint P) const;
  // A press on a sizing part of a border window at screen point P: closes the form's open
  // menu, activates the form and sizes it by that edge or corner in the core's size loop
  // (which holds the pointer on the form until the button is released).
  void BeginSizing(TspFormLayerBorderType type, TPoint P);
  // The frame's outer rectangle for form bounds (L, T, W, H).
  TRect OuterRect(int L, int T, int W, int H) const;

  bool Visible() const { return FVisible; }
  bool FullBorder() const { return false; }  // the caption stays on the form's own frame
  const TspDataSkinLayerFrame* Data() const { return FData; }
  bool Active() const { return FActive; }
  TspFormLayerWindow* Window(TspFormLayerBorderType t) const { return FWindows[size_t(t)]; }
  const TspBitmap* Image(TspFormLayerBorderType t) const { return FImages[size_t(t)].get(); }
  int CurrentAlphaBlendValue() const { return FCurrentAlphaBlendValue; }
  int CurrentInActiveAlphaBlendValue() const { return FCurrentInActiveAlphaBlendValue; }
  int LeftSize = 0, TopSize = 0, RightSize = 0, BottomSize = 0;
  int HitLeftSize = 0, HitTopSize = 0, HitRightSize = 0, HitBottomSize = 0;
  int HitTopLeftX = 0, HitTopLeftY = 0, HitTopRightX = 0, HitTopRightY = 0;
  int HitBottomLeftX = 0, HitBottomLeftY = 0, HitBottomRightX = 0, HitBottomRightY = 0;

 private:
  LRESULT FormMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
  const TspBitmap* Source() const;
  void BuildBorderImages(int AW, int AH);
  void FreeWindows();
  void Push(TspFormLayerWindow* w, const TspBitmap* image);
  void Place(int X, int Y, int AWidth, int AHeight, bool show);
  bool FormBounds(TRect& r) const;

  TspVelvora* VEL;
  HWND FFormHandle = nullptr;
  TForm* FForm = nullptr;
  TspSkinData* FSD = nullptr;
  const TspDataSkinLayerFrame* FData = nullptr;
  bool FVisible = false;
  bool FActive = true;
  int FWidth = 0, FHeight = 0;
  int FCurrentAlphaBlendValue = -1, FCurrentInActiveAlphaBlendValue = -1;
  std::array<std::unique_ptr<TspBitmap>, 4> FImages;
  std::array<TspFormLayerWindow*, 4> FWindows{};  // owned (component owner)
  platform::TLiveness FLife;
};

}  // namespace velvora::engine
