#pragma once
// The layered border of a skinned form: up to four borderless top-level windows with per-pixel
// alpha carrying the skin's layer frame (a shadow, a soft edge) around the form, kept just
// behind it in the stacking order and moved, sized, shown and hidden with it. Also the veil
// laid over the client area of an inactive form.
//
// Full border (the layer frame's FullBorder): the windows carry the whole frame. The top
// picture holds the caption and the caption buttons, drawn from their alpha images in the top
// picture's coordinates; the top window tracks the pointer over them (hover, press, release,
// hints), moves the form by its caption (the core's move loop: magnetic edges, maximizing when
// the frame is released above the work area, a maximized form coming down off the top) and
// answers double clicks on the caption. The form itself is then all client area.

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

 protected:
  std::string WindowClassName() const override { return "TspClientInActivePanel"; }
  void Paint() override;
  void WndProc(platform::TMessage& message) override;

 private:
  std::unique_ptr<TBitmap> FBuffer;  // the client area's picture; null while hidden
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
  // Full border: while the pointer is over the top window, it checks every 500 ms that it
  // still is.
  static constexpr platform::UINT_PTR kPointerTimer = 0x5E7C;
  // The border lets the window go: hidden, it no longer calls the border and is freed by the
  // core's deferred delete (its own procedure may be on the stack).
  void Detach();

 protected:
  std::string WindowClassName() const override { return "TspFormLayerWindow"; }
  void CreateParams(platform::TCreateParams& params) override;
  void WndProc(platform::TMessage& message) override;

 private:
  TspFormLayerBorderType FBorderType;
  TspFormLayerBorder* FLayerBorder;
  bool FClickThrough, FStayOnTop;
};

class TspFormLayerBorder : public platform::TComponent {
 public:
  // The form holds the border (it goes with the form); tracker: the form's pointer router,
  // which the top window's objects go through.
  TspFormLayerBorder(TspVelvora* AForm, TspObjectTracker& tracker);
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
  // Takes the form's skin again: hidden, rebuilt from its layer frame, shown with the form
  // when the form wants a border and is on screen.
  void Refresh();
  void CheckFormAlpha(int AFormAlpha, bool AUpdate);
  void SetActive(bool AValue, bool AUpdate);
  // Puts the windows right behind the form.
  void Restack();
  // What a point (screen coordinates) on one of the windows means for sizing (full border: the
  // objects under the pointer come first, see HitTestCode).
  TspFormLayerBorderHit BorderHitTest(TspFormLayerBorderType type, TPoint P) const;
  // The window's hit-test answer for it: the sizing codes (the pointer shows the sizing
  // cursors), HTTRANSPARENT where the border does not react. With a full border the top window
  // first tracks the objects at P and answers HTCLIENT over an object and over the rest of the
  // visible frame (the caption bar).
  LRESULT HitTestCode(TspFormLayerBorderType type, TPoint P);
  // A press on a sizing part of a border window at screen point P: closes the form's open
  // menu, activates the form and sizes it by that edge or corner in the core's size loop
  // (which holds the pointer on the form until the button is released).
  void BeginSizing(TspFormLayerBorderType type, TPoint P);
  // The frame's outer rectangle for form bounds (L, T, W, H).
  TRect OuterRect(int L, int T, int W, int H) const;

  bool Visible() const { return FVisible; }
  bool FullBorder() const { return FData && FData->FullBorder; }
  // Screen position of the top window's top-left corner; false while it does not exist.
  bool TopWindowOrigin(TPoint& origin) const;
  // Mouse messages of the top window in full-border mode (X, Y in its coordinates); true when
  // handled.
  bool TopWindowMouse(UINT msg, WPARAM wParam, TPoint local);
  // The top window's pointer check: the pointer left it (no button held on it): nothing is hot.
  void CheckPointer();
  const TspDataSkinLayerFrame* Data() const { return FData; }
  bool Active() const { return FActive; }
  TspFormLayerWindow* Window(TspFormLayerBorderType t) const { return FWindows[size_t(t)]; }
  const TspBitmap* Image(TspFormLayerBorderType t) const { return FImages[size_t(t)].get(); }
  int CurrentAlphaBlendValue() const { return FCurrentAlphaBlendValue; }
  int CurrentInActiveAlphaBlendValue() const { return FCurrentInActiveAlphaBlendValue; }

 private:
  LRESULT FormMessage(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);
  const TspBitmap* Source() const;
  // The form uses a layered border and is on screen.
  bool WantedWithForm() const;
  void BuildBorderImages(int AW, int AH);
  void FreeWindows();
  void Push(TspFormLayerWindow* w, const TspBitmap* image);
  void Place(int X, int Y, int AWidth, int AHeight, bool show);
  bool FormBounds(TRect& r) const;
  // Full border: the caption, its buttons and the caption menu button in the top picture, its
  // width d beyond the source picture's; then every live object draws its alpha image there.
  void ArrangeBorderObjects(int d);
  void DrawBorderObjects(TspBitmap& top);
  // Inside the visible frame of the top window (window coordinates).
  bool InTopFrame(TPoint local) const;

  TspVelvora* VEL;
  TspObjectTracker& FTracker;
  // How far the frame reaches out of the form on each side, and its sizing zones.
  int LeftSize = 0, TopSize = 0, RightSize = 0, BottomSize = 0;
  int HitLeftSize = 0, HitTopSize = 0, HitRightSize = 0, HitBottomSize = 0;
  int HitTopLeftX = 0, HitTopLeftY = 0, HitTopRightX = 0, HitTopRightY = 0;
  int HitBottomLeftX = 0, HitBottomLeftY = 0, HitBottomRightX = 0, HitBottomRightY = 0;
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
