#pragma once
// The live objects a skinned form builds from its skin's object records: buttons, caption
// buttons, switches, track bars, gauges, frame gauges and regulators, animations, labels,
// bitmap-font labels and the caption. Each knows its rectangle on the window, draws itself
// from the skin pictures in its state and reports to its form, which raises the program's
// events. Pictures are borrowed from the skin data; the form owns the objects.
//
// Event handlers may rebuild the objects (a skin change) or free the form: object code that
// goes on after raising an event checks the form's object token first.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/graphics/TextEffects.h"
#include "engine/skindata/SkinObjectRecords.h"
#include "engine/skindata/SkinTypes.h"
#include "platform/base/Liveness.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/vcl/VclTypes.h"

namespace velvora::platform {
class TMenuItem;
}

namespace velvora::engine {

using platform::TBitmap;
using platform::TCanvas;
using platform::TMouseButton;
using platform::TMenuItem;

class TspVelvora;
class TspSkinData;

enum class TTrackKind { tkHorizontal, tkVertical };
using TspAliveToken = platform::TWatch;

class TspActiveSkinObject {
 public:
  TspActiveSkinObject(TspVelvora* parent, TspDataSkinObject* data);
  virtual ~TspActiveSkinObject() = default;
  TspActiveSkinObject(const TspActiveSkinObject&) = delete;
  TspActiveSkinObject& operator=(const TspActiveSkinObject&) = delete;

  // X, Y relative to ObjectRect's top-left.
  virtual bool InObjectMask(int x, int y);
  virtual void Redraw();
  virtual void ShowLayer();
  virtual void HideLayer();
  virtual bool MustParentUpdate() { return false; }
  // Draws the object onto a picture with per-pixel alpha (the top picture of a full layered
  // border, whose canvas c is): from its alpha images, keeping the picture's alpha around it.
  // Nothing in the base.
  virtual void DrawAlpha(TCanvas&, TBitmap&) {}
  // UpDate: the whole object must be painted (else a normal-state object that the background
  // picture already shows paints nothing).
  virtual void Draw(TCanvas& c, bool update);
  virtual void DblClick() {}
  // X, Y in ObjectRect's coordinate space.
  virtual void MouseDown(int x, int y, TMouseButton button);
  virtual void MouseUp(int x, int y, TMouseButton button);
  virtual void MouseMove(int x, int y);
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual bool CanMorphing();

  bool EnableMorphing() const;
  void DoMorphing();
  double MorphKf() const { return FMorphKf; }
  void SetMorphKf(double value);

  TspVelvora* Parent;
  double FMorphKf = 0;
  bool FMouseIn = false;
  const TBitmap* Picture = nullptr;
  const TBitmap* ActivePicture = nullptr;
  const TBitmap* ActiveMaskPicture = nullptr;
  TspSkinData* SD = nullptr;
  std::string IDName;
  std::string Hint;
  TRect SkinRect, ActiveSkinRect, InActiveSkinRect;
  bool Morphing = false;
  TMorphKind MorphKind = TMorphKind::mkDefault;
  TRect ObjectRect;
  bool Active = false;
  bool Enabled = true;
  int CursorIndex = -1;
  bool RollUp = false;
  bool Visible = true;
  bool SkinRectInAPicture = false;
  int GlowLayerPictureIndex = -1, GlowLayerMaskPictureIndex = -1;
  int GlowLayerOffsetX = 0, GlowLayerOffsetY = 0;
  int GlowLayerAlphaBlendValue = 255;

 protected:
  // The skin is loaded (drawing does nothing otherwise).
  bool HasSkin() const;
  bool FormActive() const;
  // Draws itself where it lives, through the form.
  void DrawSelf();
  TspAliveToken Token() const;
  // The normal picture: SkinRect of ActivePicture when it lies there, else of Picture.
  const TBitmap* NormalPicture() const;
  // Copies r of picture onto ObjectRect, stretching when the sizes differ.
  void CopyToObject(TCanvas& c, const TBitmap* picture, const TRect& r) const;
  // Blend of two ObjectRect-sized renderings at MorphKf, drawn at ObjectRect.TopLeft.
  void DrawMorph(TCanvas& c, const TBitmap& normal, const TBitmap& active) const;
  // r of picture stretched to the object's size.
  TBitmap ObjectSized(const TBitmap* picture, const TRect& r) const;
  // Raises the base mouse events; false when the objects are gone afterwards.
  bool RaiseEnter();
  bool RaiseLeave();
};

class TspUserObject : public TspActiveSkinObject {
 public:
  using TspActiveSkinObject::TspActiveSkinObject;
  void Draw(TCanvas& c, bool update) override;
};

class TspSkinButtonObject : public TspActiveSkinObject {
 public:
  TspSkinButtonObject(TspVelvora* parent, TspDataSkinButton* data);
  void ShowLayer() override;
  void HideLayer() override;
  void Draw(TCanvas& c, bool update) override;
  void MouseDown(int x, int y, TMouseButton button) override;
  void MouseUp(int x, int y, TMouseButton button) override;
  void MouseEnter() override;
  void MouseLeave() override;
  bool CanMorphing() override;
  virtual void SetDown(bool value);

  bool FDown = false;
  bool FPopupUp = false;
  const TspAlphaImage* FAlphaNormalImage = nullptr;
  const TspAlphaImage* FAlphaActiveImage = nullptr;
  const TspAlphaImage* FAlphaDownImage = nullptr;
  const TspAlphaImage* FAlphaInActiveImage = nullptr;
  TRect DownRect, DisableSkinRect;
  int GroupIndex = -1;
  TMenuItem* MenuItem = nullptr;
  int AlphaMaskPictureIndex = -1, AlphaMaskActivePictureIndex = -1,
      AlphaMaskInActivePictureIndex = -1;

 protected:
  void ButtonDraw(TCanvas& c, bool update);
  void ReleaseGroup();
  // Opens MenuItem's menu under the button; false when the objects are gone afterwards.
  bool OpenMenu();
  bool OpensMenu() const;
};

class TspSkinStdButtonObject : public TspSkinButtonObject {
 public:
  // data may be null: a default caption button without a skin.
  TspSkinStdButtonObject(TspVelvora* parent, TspDataSkinStdButton* data);
  bool InObjectMask(int x, int y) override;
  void ShowLayer() override;
  void HideLayer() override;
  void Draw(TCanvas& c, bool update) override;
  void DrawAlpha(TCanvas& c, TBitmap& picture) override;
  void DblClick() override;
  void MouseDown(int x, int y, TMouseButton button) override;
  void MouseUp(int x, int y, TMouseButton button) override;
  void MouseEnter() override;
  void MouseLeave() override;
  bool CanMorphing() override;
  void DefaultDraw(TCanvas& c);

  bool FSkinSupport = false;
  const TspAlphaImage* FAlphaRestoreNormalImage = nullptr;
  const TspAlphaImage* FAlphaRestoreActiveImage = nullptr;
  const TspAlphaImage* FAlphaRestoreDownImage = nullptr;
  const TspAlphaImage* FAlphaInActiveRestoreImage = nullptr;
  TStdCommand Command = TStdCommand::cmDefault;
  TRect RestoreRect, RestoreActiveRect, RestoreDownRect, RestoreInActiveRect;
  std::string RestoreHint, FTempHint;

 protected:
  bool IconCase() const;
  bool RestoreState() const;
  // False when the objects are gone afterwards.
  bool ExecuteCommand();
};

class TspSkinCaptionMenuButton : public TspSkinButtonObject {
 public:
  TspSkinCaptionMenuButton(TspVelvora* parent, TspDataSkinCaptionMenuButton* data);
  bool MustParentUpdate() override { return true; }
  // The mask stretched to the button's width (see CreateMaskBuffer).
  bool InObjectMask(int x, int y) override;
  // Always from the alpha images: the state's picture stretched to the width between its fixed
  // ends, the form's MenuButtonCaption centred in ClRect, blended at ObjectRect.
  void Draw(TCanvas& c, bool update) override;
  void DrawAlpha(TCanvas& c, TBitmap& picture) override;
  // Opens the form's MenuButtonPopupMenu on a click.
  void MouseEnter() override;
  // The mask, MenuButtonWidth wide: its LeftOffset and RightOffset columns kept, the middle
  // stretched.
  void CreateMaskBuffer();

  std::string FontName;
  int FontHeight = 13;
  platform::TFontStyles FontStyle = 0;
  TColor FontColor = 0, ActiveFontColor = 0, DownFontColor = 0, InActiveFontColor = 0;
  int LeftOffset = 0, RightOffset = 0, TopPosition = 0;
  TRect ClRect;
  TBitmap FActiveMaskBuffer;
};

class TspSkinSwitchObject : public TspActiveSkinObject {
 public:
  using TspActiveSkinObject::TspActiveSkinObject;
  void MouseDown(int x, int y, TMouseButton button) override;
  void MouseEnter() override;
  void MouseLeave() override;
  // SetState reports the change; SimpleSetState does not draw and does not report.
  void SetState(TSwitchState value);
  void SimpleSetState(TSwitchState value);

  TSwitchState FState = TSwitchState::swsOff;
};

class TspSkinTrackBarObject : public TspActiveSkinObject {
 public:
  TspSkinTrackBarObject(TspVelvora* parent, TspDataSkinTrackBar* data);
  void Draw(TCanvas& c, bool update) override;
  void MouseDown(int x, int y, TMouseButton button) override;
  void MouseUp(int x, int y, TMouseButton button) override;
  void MouseMove(int x, int y) override;
  // Both report the change; SetValue with the current value does nothing.
  void SetValue(int value);
  void SimplySetValue(int value);
  int Value() const { return FValue; }

  TPoint FButtonPos, FOldButtonPos;
  int FValue = 0;
  bool MoveActive = false;
  TPoint FOldMPoint;
  TTrackKind TrackKind = TTrackKind::tkHorizontal;
  TRect ButtonRect, ActiveButtonRect;
  TPoint BeginPoint, EndPoint;
  int MinValue = 0, MaxValue = 0;
  bool MouseDownChangeValue = false;
  bool ButtonTransparent = false;
  TColor ButtonTransparentColor = 0;

 protected:
  TPoint CalcButtonPos(int value) const;
  int CalcValue(TPoint pos) const;
  // False when the objects are gone afterwards.
  bool MoveButton(TPoint pos);
};

class TspSkinGaugeObject : public TspActiveSkinObject {
 public:
  TspSkinGaugeObject(TspVelvora* parent, TspDataSkinGauge* data);
  void Draw(TCanvas& c, bool update) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void SetValue(int value);
  void SimplySetValue(int value);
  int Value() const { return FValue; }

  TPoint FProgressPos, FOldProgressPos;
  int FValue = 0, MinValue = 0, MaxValue = 0;
  TGaugeKind Kind = TGaugeKind::gkHorizontal;

 protected:
  TPoint CalcProgressPos() const;
};

class TspSkinFrameObject : public TspActiveSkinObject {
 public:
  TspSkinFrameObject(TspVelvora* parent, TspDataSkinObject* data, int countFrames,
                     TFramesPlacement placement);
  void Draw(TCanvas& c, bool update) override;
  void SetFrame(int value);

  int FFrame = 1;
  int FrameW = 0, FrameH = 0, CountFrames = 0;
  TFramesPlacement FramesPlacement = TFramesPlacement::fpHorizontal;

 protected:
  // The frame showing value within min..max.
  int FrameOfValue(int value, int minValue, int maxValue) const;
};

class TspSkinFrameGaugeObject : public TspSkinFrameObject {
 public:
  TspSkinFrameGaugeObject(TspVelvora* parent, TspDataSkinFrameGaugeObject* data);
  void Draw(TCanvas& c, bool update) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void SetValue(int value);
  void SimplySetValue(int value);

  int FValue = 0, MinValue = 0, MaxValue = 0;
};

class TspSkinFrameRegulatorObject : public TspSkinFrameObject {
 public:
  TspSkinFrameRegulatorObject(TspVelvora* parent, TspDataSkinFrameRegulatorObject* data);
  void Draw(TCanvas& c, bool update) override;
  void MouseDown(int x, int y, TMouseButton button) override;
  void MouseUp(int x, int y, TMouseButton button) override;
  void MouseMove(int x, int y) override;
  void SetValue(int value);
  void SimplySetValue(int value);
  // Angle in degrees of a point relative to the knob; none at the exact centre.
  int CalcAngle(int x, int y, bool& defined) const;

  int FPixInc = 1, FValInc = 1;
  bool FDown = false;
  int StartV = 0, CurV = 0, TempValue = 0, OldCurV = 0;
  int FValue = 0, MinValue = 0, MaxValue = 0;
  TRegulatorKind Kind = TRegulatorKind::rkRound;

 private:
  // False when the objects are gone afterwards.
  bool Step();
};

class TspSkinAnimateObject : public TspActiveSkinObject {
 public:
  TspSkinAnimateObject(TspVelvora* parent, TspDataSkinAnimate* data);
  void ShowLayer() override;
  void HideLayer() override;
  void Draw(TCanvas& c, bool update) override;
  void DblClick() override;
  void MouseDown(int x, int y, TMouseButton button) override;
  void MouseUp(int x, int y, TMouseButton button) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void Start();
  void Stop();
  // One 25 ms tick of the animation timer; true when a frame stepped.
  bool ChangeFrame();
  void SetFrame(int value);
  // Its menu closed: back from the tracking look to the active one, ready to run backwards.
  // False when it was not tracking a menu (nothing changed).
  bool MenuClosed();
  bool MenuTracking() const { return FMenuTracking; }

  int FFrame = 1, FInc = 25, TimerInterval = 25;
  TMenuItem* MenuItem = nullptr;
  bool FDown = false, FPopupUp = false;
  int CountFrames = 1;
  bool Cycle = false, ButtonStyle = false, Increment = true;
  TStdCommand Command = TStdCommand::cmDefault;

 private:
  bool FMenuTracking = false;

 public:
  TRect DownSkinRect, RestoreRect, RestoreActiveRect, RestoreInActiveRect, RestoreDownRect;
  std::string RestoreHint, FTempHint;

 private:
  bool RestoreState() const;
  bool ExecuteCommand();
  void StartOrDraw();
};

class TspSkinBitLabelObject : public TspActiveSkinObject {
 public:
  TspSkinBitLabelObject(TspVelvora* parent, TspDataSkinBitLabel* data);
  void Draw(TCanvas& c, bool update) override;
  void SetTextValue(const std::string& value, bool update);

  std::string FTextValue;
  int SymbolWidth = 0, SymbolHeight = 0;
  const platform::TStringList* Symbols = nullptr;
  bool Transparent = false;
  TColor TransparentColor = 0;
};

class TspSkinLabelObject : public TspActiveSkinObject {
 public:
  TspSkinLabelObject(TspVelvora* parent, TspDataSkinLabel* data);
  void Draw(TCanvas& c, bool update) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void SetTextValue(const std::string& value, bool update);

  std::string FTextValue, FontName;
  platform::TFontStyles FontStyle = 0;
  int FontHeight = 13;
  TColor FontColor = 0, ActiveFontColor = 0;
  platform::TAlignment Alignment = platform::TAlignment::taCenter;

 private:
  void Render(TBitmap& b, bool active);
};

class TspSkinCaptionObject : public TspActiveSkinObject {
 public:
  TspSkinCaptionObject(TspVelvora* parent, TspDataSkinCaption* data);
  void Draw(TCanvas& c, bool update) override;
  void MouseDown(int x, int y, TMouseButton button) override;
  void MouseUp(int x, int y, TMouseButton button) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void SetTextValue(const std::string& value);
  void SimpleSetTextValue(const std::string& value) { FTextValue = value; }
  // The text (with its light, shadow, glow or reflection) over the frame picture's caption
  // band at ObjectRect; the background is the picture's own.
  void DrawAlpha(TCanvas& c, TBitmap& picture) override;
  bool EnableAnimation() const;
  // One tick of the animation timer; true while the animation goes on.
  bool AnimationTick();
  // The form's active state changed: the animation starts over (from frame 1 when active,
  // from the last frame when inactive with InActiveAnimation, else at rest).
  void RestartAnimation(bool active);

  std::string FTextValue, FontName;
  platform::TFontStyles FontStyle = 0;
  int FontHeight = 13;
  TColor FontColor = 0, ActiveFontColor = 0, ShadowColor = 0, ActiveShadowColor = 0;
  bool Shadow = false;
  platform::TAlignment Alignment = platform::TAlignment::taCenter;
  TRect TextRct;
  bool DefaultCaption = false;
  TColor LightColor = 0, ActiveLightColor = 0;
  bool Light = false;
  bool StretchEffect = false;
  int FIncTime = 25;
  TRect AnimateSkinRect;
  int FrameCount = 0, AnimateInterval = 25, CurrentFrame = 0;
  bool InActiveAnimation = false;
  // Text effects: a reflection below the text, else a soft system glow, else a drawn glow of
  // GlowSize in the state's colour (each while active, or inactive when asked for).
  bool VistaGlowEffect = false, VistaGlowInActiveEffect = false;
  bool GlowEffect = false, GlowInActiveEffect = false;
  int GlowSize = 3, GlowOffset = 0;
  TColor GlowColor = 0, GlowActiveColor = 0;
  bool ReflectionEffect = false;
  TColor ReflectionColor = 0, ReflectionActiveColor = 0;
  int ReflectionOffset = 0;

 private:
  // The text's colour and effects in the current state.
  TspTextLook TextLook() const;
  // The caption's text, its light and shadow copies and effects into b (ObjectRect's size).
  void PaintText(TBitmap& b, TCanvas& bc);
};

// The window command of a caption button: a standard button's, or an animation's that stands
// for one; nullopt for every other object.
std::optional<TStdCommand> ObjectCommand(const TspActiveSkinObject* o);
// The caption buttons that show, in their fixed order from the right: close, maximize,
// minimize, roll-up, to tray (the first of each in the object list).
std::vector<TspActiveSkinObject*> OrderedCaptionButtons(
    const std::vector<std::unique_ptr<TspActiveSkinObject>>& objects);

}  // namespace velvora::engine
