/*
 * Declares the filter classes of the imaging graph, each a TLMFilter subclass that exposes its
 * inputs as getter/setter pairs over F-prefixed fields. Most single-step filters supply a shader
 * through CreateKernel and a Render step. Single-image filters share TLMImageInputFilter's slot 0.
 * Point filters and generators also name, through ProgramInputs, the inputs their program reads.
 * Rotation, GaussianBlur, Glow and Shadow own child filters through unique_ptr, leave Render empty
 * and override OutputImage and ValueChanged instead. The LM_FILTER_CLASS macro supplies each
 * class's name, category and property-list hook, and is undefined at the end so it does not leak
 * into files that include this header.
 */
#pragma once
// The registered filters. In the formulas s(p) samples the input (premultiplied RGBA, linear
// filtering, transparent outside), c = s(uv), W and H are the input texture's size; every image
// input starts as EmptyImage(), so an unconnected filter yields nothing.
//
// Numeric inputs with bounds keep their value within [Min, Max] (the F...Min / F...Max fields
// set by Defaults).

#include <memory>

#include "imaging/LMFilter.h"

namespace velvora::imaging {

// Stringises NAME into the class name, so Crop yields "TLMCropFilter". The macro ends with public:
// because a class body starts private: without it, the constructors and accessors written after
// the macro would be private and the filter could not be built. OwnProperties is only declared
// here, so each class using the macro must define it elsewhere.
#define LM_FILTER_CLASS(NAME, CATEGORY)                                     \
 public:                                                                   \
  static constexpr const char* kCategory = CATEGORY;                       \
  std::string ClassName() const override { return "TLM" #NAME "Filter"; } \
  std::string Category() const override { return kCategory; }             \
                                                                           \
 protected:                                                                \
  const std::vector<TLMProperty>& OwnProperties() const override;         \
                                                                           \
 public:

// Registers the 26 filters (done once, before the registry is first asked).
void RegisterStandardFilters();

// A filter with one image input, InputImage (slot 0).
class TLMImageInputFilter : public TLMFilter {
 public:
  // Does not return null as long as the setter maps null to EmptyImage(), so callers can use the
  // result without a null check.
  TLMImage* InputImage() const { return FInputImage; }
  // Null stands for EmptyImage(); a differing image marks the filter unrendered.
  void SetInputImage(TLMImage* image);

 protected:
  // Starting from EmptyImage() rather than null makes a freshly built filter behave as
  // unconnected, which the file comment says yields nothing.
  TLMImage* FInputImage = EmptyImage();
};

// Output extent InputRect; the input lies at its extent minus InputRect.Pos. Result: c.
class TLMCropFilter : public TLMImageInputFilter {
  LM_FILTER_CLASS(Crop, "GeometryAdjustment")
  TLMCropFilter() { Defaults(); }
  // 100 by 100 at the origin; the same rect also starts the Layer-free generators, so an unset
  // crop and an unset generator have matching extents.
  void Defaults() override { FInputRect = TLMRect(0, 0, 100, 100); }
  TLMRect InputRect() const { return FInputRect; }
  void SetInputRect(TLMRect r);  // marks unrendered when it differs

 protected:
  void Render() override;
  std::unique_ptr<TDXShader> CreateKernel() const override;

 private:
  // Sets the output extent; with Pos (10, 20) the input is drawn shifted by (-10, -20) in the
  // output.
  TLMRect FInputRect;
};

// InputTransform (pixel space, about the input's centre); the output extent grows so that
// nothing is cut off.
class TLMAffineTransformFilter : public TLMImageInputFilter {
  LM_FILTER_CLASS(AffineTransform, "GeometryAdjustment")
  TLMAffineTransformFilter() { Defaults(); }
  // A default TLMMatrix; the transform is about the input's centre, so a pure rotation keeps the
  // image centred while the extent grows.
  void Defaults() override { FInputTransform = TLMMatrix(); }
  TLMMatrix InputTransform() const { return FInputTransform; }
  void SetInputTransform(TLMMatrix m) { FInputTransform = m; }

 protected:
  void Render() override;
  std::unique_ptr<TDXShader> CreateKernel() const override;

 private:
  TLMMatrix FInputTransform;
};

// InputTransform in the frame of InputRect; output extent the input's.
class TLMAffineClampFilter : public TLMImageInputFilter {
  LM_FILTER_CLASS(AffineClamp, "GeometryAdjustment")
  TLMAffineClampFilter() { Defaults(); }
  // Both inputs are reset together, keeping the transform's frame and the rect consistent after a
  // reset.
  void Defaults() override {
    FInputTransform = TLMMatrix();
    FInputRect = TLMRect(0, 0, 100, 100);
  }
  TLMMatrix InputTransform() const { return FInputTransform; }
  void SetInputTransform(TLMMatrix m) { FInputTransform = m; }
  TLMRect InputRect() const { return FInputRect; }
  void SetInputRect(TLMRect r) { FInputRect = r; }

 protected:
  void Render() override;
  std::unique_ptr<TDXShader> CreateKernel() const override;

 private:
  TLMMatrix FInputTransform;
  TLMRect FInputRect;
};

// AffineTransform with the rotation matrix of InputAngle degrees (-180..180).
class TLMRotationFilter : public TLMImageInputFilter {
  LM_FILTER_CLASS(Rotation, "GeometryAdjustment")
  TLMRotationFilter();
  ~TLMRotationFilter() override;
  void Defaults() override;
  float InputAngle() const { return FInputAngle; }
  void SetInputAngle(float v);
  // Overridden so a change to InputAngle can reach the owned affine child, which holds the matrix
  // actually rendered.
  void ValueChanged() override;
  TLMImage* OutputImage() override;

 protected:
  void Render() override {}

 private:
  // Angle in degrees, kept within [-180, 180]; a request of 270 is held at 180.
  float FInputAngle = 0, FInputAngleMin = -180, FInputAngleMax = 180;
  // Owned child; it lives and dies with this filter, so its image must not be used after the
  // rotation filter is destroyed.
  std::unique_ptr<TLMAffineTransformFilter> FAffine;
};

// One pass of the separable Gaussian (internal; GaussianBlur and GaussianBlurClamp chain two).
class TLMGaussianPassFilter : public TLMImageInputFilter {
 public:
  static constexpr const char* kCategory = "Blur";
  // Does not use LM_FILTER_CLASS, so it writes its own ClassName and Category. It is internal and
  // not registered. FVertical picks the pass direction and its name, and FClamped keeps the pass
  // within the input's extent.
  TLMGaussianPassFilter(bool vertical, bool clamped) : FVertical(vertical), FClamped(clamped) {}
  std::string ClassName() const override {
    return FVertical ? "TLMGaussianVertPassFilter" : "TLMGaussianHorzPassFilter";
  }
  std::string Category() const override { return kCategory; }
  float InputRadius() const { return FInputRadius; }
  void SetInputRadius(float v);  // clamped 0..100, marks unrendered when it differs

 protected:
  const std::vector<TLMProperty>& OwnProperties() const override;
  void Render() override;
  std::unique_ptr<TDXShader> CreateKernel() const override;

 private:
  bool FVertical;
  bool FClamped;
  // Starts at 5, the same default as GaussianBlur, so a fresh pair of passes matches a fresh blur.
  float FInputRadius = 5;
};

// Horizontal then vertical pass; unclamped: the extent grows by ceil(3r) on every side.
class TLMGaussianBlurFilter : public TLMImageInputFilter {
  LM_FILTER_CLASS(GaussianBlur, "Blur")
  TLMGaussianBlurFilter() : TLMGaussianBlurFilter(false) {}
  ~TLMGaussianBlurFilter() override;
  // Resets the radius and, with it, the radius the two passes blur with.
  void Defaults() override;
  float InputRadius() const { return FInputRadius; }
  void SetInputRadius(float v);  // clamped 0..100, marks unrendered when it differs
  // Overridden so a change to InputRadius reaches FHorz and FVert, the filters whose output
  // OutputImage returns.
  void ValueChanged() override;
  TLMImage* OutputImage() override;

 protected:
  // Protected so that only the public default constructor (false) and GaussianBlurClamp (true)
  // choose the clamping.
  explicit TLMGaussianBlurFilter(bool clamped);
  void Render() override {}

 private:
  // Unclamped growth per side is ceil(3r): r = 5 gives 15, so a 100 by 100 input becomes 130 by
  // 130; r = 2.2 gives ceil(6.6) = 7, adding 14 to each dimension.
  float FInputRadius = 5, FInputRadiusMin = 0, FInputRadiusMax = 100;
  // Horizontal pass feeds the vertical pass; splitting the 2D Gaussian into two 1D passes is what
  // makes it separable.
  std::unique_ptr<TLMGaussianPassFilter> FHorz, FVert;
};

// Both passes clamped to the input's extent.
class TLMGaussianBlurClampFilter : public TLMGaussianBlurFilter {
 public:
  // Re-declared to hide the base's kCategory; it keeps the same "Blur" value. Category and
  // OwnProperties are inherited from GaussianBlur, so only ClassName differs.
  static constexpr const char* kCategory = "Blur";
  TLMGaussianBlurClampFilter() : TLMGaussianBlurFilter(true) {}
  std::string ClassName() const override { return "TLMGaussianBlurClampFilter"; }
};

// 16 samples along the axes, InputRadius apart (0..100).
class TLMBoxBlurFilter : public TLMImageInputFilter {
  // Unlike the Gaussian blur, this is a single program with one Render, not a chain of child
  // filters.
  LM_FILTER_CLASS(BoxBlur, "Blur")
  TLMBoxBlurFilter() { Defaults(); }
  void Defaults() override;
  float InputRadius() const { return FInputRadius; }
  void SetInputRadius(float v);

 protected:
  void Render() override;
  std::unique_ptr<TDXShader> CreateKernel() const override;

 private:
  // Default spacing 10 within [0, 100]; at 0 every sample falls on the same point.
  float FInputRadius = 10, FInputRadiusMin = 0, FInputRadiusMax = 100;
};

// Filters whose output extent is their input's and whose program works on c alone (plus the
// listed float/colour/matrix inputs).
class TLMPointFilter : public TLMImageInputFilter {
 protected:
  // Shared by every point filter: the output extent is the input's, so subclasses supply only a
  // kernel and the names in ProgramInputs.
  void Render() override;
  // Names of the inputs the program reads, after InputImage.
  virtual std::vector<std::string> ProgramInputs() const { return {}; }
};

// No inputs besides the image, so ProgramInputs stays empty and there is nothing for Defaults to
// reset.
class TLMColorInvertFilter : public TLMPointFilter {
  LM_FILTER_CLASS(ColorInvert, "ColorEffect")
  TLMColorInvertFilter() = default;

 protected:
  std::unique_ptr<TDXShader> CreateKernel() const override;
};

// Colour and intensity are passed to the program in the order ProgramInputs lists them.
class TLMColorMonochromeFilter : public TLMPointFilter {
  LM_FILTER_CLASS(ColorMonochrome, "ColorEffect")
  TLMColorMonochromeFilter() { Defaults(); }
  void Defaults() override;
  TLMColorF InputColor() const { return FInputColor; }
  void SetInputColor(TLMColorF c) { FInputColor = c; }
  float InputIntensity() const { return FInputIntensity; }
  void SetInputIntensity(float v);

 protected:
  std::unique_ptr<TDXShader> CreateKernel() const override;
  std::vector<std::string> ProgramInputs() const override { return {"InputColor", "InputIntensity"}; }

 private:
  TLMColorF FInputColor;
  // Intensity starts at 1 and is kept within [0, 4].
  float FInputIntensity = 1, FInputIntensityMin = 0, FInputIntensityMax = 4;
};

class TLMColorPosterizeFilter : public TLMPointFilter {
  LM_FILTER_CLASS(ColorPosterize, "ColorEffect")
  TLMColorPosterizeFilter() { Defaults(); }
  void Defaults() override;
  float InputLevels() const { return FInputLevels; }
  void SetInputLevels(float v);

 protected:
  std::unique_ptr<TDXShader> CreateKernel() const override;
  std::vector<std::string> ProgramInputs() const override { return {"InputLevels"}; }

 private:
  // Levels start at 10 and are kept within [1, 100], so the program never sees fewer than one
  // level.
  float FInputLevels = 10, FInputLevelsMin = 1, FInputLevelsMax = 100;
};

// Reads only c; like ColorInvert it has no extra inputs.
class TLMMaskToAlphaFilter : public TLMPointFilter {
  LM_FILTER_CLASS(MaskToAlpha, "ColorEffect")
  TLMMaskToAlphaFilter() = default;

 protected:
  std::unique_ptr<TDXShader> CreateKernel() const override;
};

class TLMSepiaToneFilter : public TLMPointFilter {
  LM_FILTER_CLASS(SepiaTone, "ColorEffect")
  TLMSepiaToneFilter() { Defaults(); }
  void Defaults() override;
  float InputIntensity() const { return FInputIntensity; }
  void SetInputIntensity(float v);

 protected:
  std::unique_ptr<TDXShader> CreateKernel() const override;
  std::vector<std::string> ProgramInputs() const override { return {"InputIntensity"}; }

 private:
  // Intensity is kept within [0, 1], narrower than ColorMonochrome's [0, 4].
  float FInputIntensity = 1, FInputIntensityMin = 0, FInputIntensityMax = 1;
};

// c + (1 - c.a) * background, both sampled at the same relative position; InputImage's extent.
class TLMSourceOverCompositingFilter : public TLMImageInputFilter {
  // Two image inputs: the foreground stays in slot 0 through the base class, and the background is
  // a separate field.
  LM_FILTER_CLASS(SourceOverCompositing, "Composite")
  TLMSourceOverCompositingFilter() = default;
  TLMImage* InputBackgroundImage() const { return FInputBackgroundImage; }
  void SetInputBackgroundImage(TLMImage* image);

 protected:
  void Render() override;
  std::unique_ptr<TDXShader> CreateKernel() const override;

 private:
  // Starts as EmptyImage() like slot 0, so with no background connected the result is c.
  TLMImage* FInputBackgroundImage = EmptyImage();
};

// Glow and Shadow: compositions of blur, crop, monochrome and source-over.
class TLMGlowFilter : public TLMImageInputFilter {
  // Built from the owned FBlur, FCrop, FMono and FOver; its own Render is empty and the result
  // comes from OutputImage.
  LM_FILTER_CLASS(Glow, "Effects")
  TLMGlowFilter() : TLMGlowFilter(false) {}
  ~TLMGlowFilter() override;
  void Defaults() override;
  float InputRadius() const { return FInputRadius; }
  // These setters store the value as given; Glow declares no Min/Max fields.
  void SetInputRadius(float v) { FInputRadius = v; }
  TLMColorF InputColor() const { return FInputColor; }
  void SetInputColor(TLMColorF c) { FInputColor = c; }
  float InputIntensity() const { return FInputIntensity; }
  void SetInputIntensity(float v) { FInputIntensity = v; }
  // Overridden so changed inputs reach the owned child filters before OutputImage is read.
  void ValueChanged() override;
  TLMImage* OutputImage() override;

 protected:
  explicit TLMGlowFilter(bool clamped);
  void Render() override {}

 private:
  // Set once by the constructor; GlowClamp passes true and the public default passes false.
  bool FClamped;
  float FInputRadius = 5;
  TLMColorF FInputColor;
  // Intensity starts at 2.
  float FInputIntensity = 2;
  std::unique_ptr<TLMGaussianBlurFilter> FBlur;
  std::unique_ptr<TLMCropFilter> FCrop;
  std::unique_ptr<TLMColorMonochromeFilter> FMono;
  std::unique_ptr<TLMSourceOverCompositingFilter> FOver;
};

class TLMGlowClampFilter : public TLMGlowFilter {
 public:
  static constexpr const char* kCategory = "Effects";
  // Gets its clamped behaviour only through the constructor flag; Category and properties are
  // inherited from Glow.
  TLMGlowClampFilter() : TLMGlowFilter(true) {}
  std::string ClassName() const override { return "TLMGlowClampFilter"; }
};

class TLMShadowFilter : public TLMImageInputFilter {
  // Like Glow but with an offset and opacity, and two crops (FCrop and FShadowCrop) in its child
  // chain.
  LM_FILTER_CLASS(Shadow, "Effects")
  TLMShadowFilter() : TLMShadowFilter(false) {}
  ~TLMShadowFilter() override;
  void Defaults() override;
  float InputRadius() const { return FInputRadius; }
  void SetInputRadius(float v) { FInputRadius = v; }
  TLMColorF InputColor() const { return FInputColor; }
  void SetInputColor(TLMColorF c) { FInputColor = c; }
  TLMPoint InputOffset() const { return FInputOffset; }
  void SetInputOffset(TLMPoint p) { FInputOffset = p; }
  float InputOpacity() const { return FInputOpacity; }
  void SetInputOpacity(float v) { FInputOpacity = v; }
  void ValueChanged() override;
  TLMImage* OutputImage() override;

 protected:
  explicit TLMShadowFilter(bool clamped);
  void Render() override {}

 private:
  bool FClamped;
  // Radius starts at 3, smaller than Glow's 5; opacity starts at 0.5.
  float FInputRadius = 3;
  TLMColorF FInputColor;
  // Offset of the shadow; like the other Shadow inputs it is stored without bounds.
  TLMPoint FInputOffset;
  float FInputOpacity = 0.5f;
  std::unique_ptr<TLMGaussianBlurFilter> FBlur;
  std::unique_ptr<TLMCropFilter> FCrop, FShadowCrop;
  std::unique_ptr<TLMColorMonochromeFilter> FMono;
  std::unique_ptr<TLMSourceOverCompositingFilter> FOver;
};

class TLMShadowClampFilter : public TLMShadowFilter {
 public:
  static constexpr const char* kCategory = "Effects";
  // Same pattern as GlowClamp: only the constructor flag and the ClassName differ.
  TLMShadowClampFilter() : TLMShadowFilter(true) {}
  std::string ClassName() const override { return "TLMShadowClampFilter"; }
};

// Generators: output extent InputRect, no image input.
class TLMGeneratorFilter : public TLMFilter {
 public:
  TLMRect InputRect() const { return FInputRect; }
  void SetInputRect(TLMRect r) { FInputRect = r; }

 protected:
  // Shared by all generators; subclasses supply a kernel and the names their program reads.
  void Render() override;
  virtual std::vector<std::string> ProgramInputs() const { return {}; }
  // Initialised in place to 100 by 100 so that generators whose Defaults leave the rect alone
  // still get an extent.
  TLMRect FInputRect{0, 0, 100, 100};
};

class TLMCheckerboardGeneratorFilter : public TLMGeneratorFilter {
  LM_FILTER_CLASS(CheckerboardGenerator, "Generator")
  TLMCheckerboardGeneratorFilter() { Defaults(); }
  void Defaults() override;
  TLMColorF InputColor1() const { return FInputColor1; }
  void SetInputColor1(TLMColorF c) { FInputColor1 = c; }
  TLMColorF InputColor2() const { return FInputColor2; }
  void SetInputColor2(TLMColorF c) { FInputColor2 = c; }
  float InputWidth() const { return FInputWidth; }
  void SetInputWidth(float v);

 protected:
  std::unique_ptr<TDXShader> CreateKernel() const override;
  std::vector<std::string> ProgramInputs() const override {
    // OutputExtent is listed beside the inputs, so the program also receives the output's extent
    // along with the colours and width.
    return {"InputColor1", "InputColor2", "InputWidth", "OutputExtent"};
  }

 private:
  TLMColorF FInputColor1, FInputColor2;
  // Width starts at 10 and is kept within [1, 1000], so it is never zero.
  float FInputWidth = 10, FInputWidthMin = 1, FInputWidthMax = 1000;
};

class TLMColorGeneratorFilter : public TLMGeneratorFilter {
  LM_FILTER_CLASS(ColorGenerator, "Generator")
  TLMColorGeneratorFilter() { Defaults(); }
  // Resets InputColor; the rect keeps the value it was initialised with.
  void Defaults() override;
  TLMColorF InputColor() const { return FInputColor; }
  void SetInputColor(TLMColorF c) { FInputColor = c; }

 protected:
  std::unique_ptr<TDXShader> CreateKernel() const override;
  std::vector<std::string> ProgramInputs() const override { return {"InputColor"}; }

 private:
  TLMColorF FInputColor;
};

class TLMRandomGeneratorFilter : public TLMGeneratorFilter {
  LM_FILTER_CLASS(RandomGenerator, "Generator")
  TLMRandomGeneratorFilter() { Defaults(); }
  // Only the rect is reset; the class has no other inputs and its program reads none.
  void Defaults() override { FInputRect = TLMRect(0, 0, 100, 100); }

 protected:
  std::unique_ptr<TDXShader> CreateKernel() const override;
};

// Min and max colours go to the program in that order.
class TLMColorClampFilter : public TLMPointFilter {
  LM_FILTER_CLASS(ColorClamp, "ColorAdjustment")
  TLMColorClampFilter() { Defaults(); }
  void Defaults() override;
  TLMColorF InputMinColor() const { return FInputMinColor; }
  void SetInputMinColor(TLMColorF c) { FInputMinColor = c; }
  TLMColorF InputMaxColor() const { return FInputMaxColor; }
  void SetInputMaxColor(TLMColorF c) { FInputMaxColor = c; }

 protected:
  std::unique_ptr<TDXShader> CreateKernel() const override;
  std::vector<std::string> ProgramInputs() const override { return {"InputMinColor", "InputMaxColor"}; }

 private:
  TLMColorF FInputMinColor, FInputMaxColor;
};

class TLMGammaAdjustFilter : public TLMPointFilter {
  LM_FILTER_CLASS(GammaAdjust, "ColorAdjustment")
  TLMGammaAdjustFilter() { Defaults(); }
  // Resets the power to 0.75.
  void Defaults() override;
  float InputPower() const { return FInputPower; }
  void SetInputPower(float v);

 protected:
  std::unique_ptr<TDXShader> CreateKernel() const override;
  std::vector<std::string> ProgramInputs() const override { return {"InputPower"}; }

 private:
  // Power starts at 0.75 and is kept within [0.25, 4].
  float FInputPower = 0.75f, FInputPowerMin = 0.25f, FInputPowerMax = 4;
};

class TLMHueAdjustFilter : public TLMPointFilter {
  LM_FILTER_CLASS(HueAdjust, "ColorAdjustment")
  TLMHueAdjustFilter() { Defaults(); }
  void Defaults() override;
  float InputAngle() const { return FInputAngle; }
  void SetInputAngle(float v);

 protected:
  std::unique_ptr<TDXShader> CreateKernel() const override;
  std::vector<std::string> ProgramInputs() const override { return {"InputAngle"}; }

 private:
  // Angle starts at 0 and is kept within [-180, 180], matching Rotation's bounds.
  float FInputAngle = 0, FInputAngleMin = -180, FInputAngleMax = 180;
};

// The weight matrix is laid out like the neighbourhood: w(dx, dy) is row dy + 2, column
// dx + 2 (m11 = w(-1, -1), m13 = w(1, -1), m22 = w(0, 0), m33 = w(1, 1)).
class TLMConvolution3X3Filter : public TLMPointFilter {
  LM_FILTER_CLASS(Convolution3X3, "Stylize")
  TLMConvolution3X3Filter() { Defaults(); }
  void Defaults() override;
  TLMMatrix InputWeights() const { return FInputWeights; }
  void SetInputWeights(TLMMatrix m) { FInputWeights = m; }
  float InputBias() const { return FInputBias; }
  void SetInputBias(float v) { FInputBias = v; }

 protected:
  std::unique_ptr<TDXShader> CreateKernel() const override;
  std::vector<std::string> ProgramInputs() const override { return {"InputWeights", "InputBias"}; }

 private:
  // Following the layout above, w(0, -1) is row 1, column 2 (m12), and w(-1, 1) is row 3, column 1
  // (m31).
  TLMMatrix FInputWeights;
  // Bias is stored without bounds.
  float FInputBias = 0;
};

class TLMPixellateFilter : public TLMPointFilter {
  LM_FILTER_CLASS(Pixellate, "Stylize")
  TLMPixellateFilter() { Defaults(); }
  void Defaults() override;
  float InputScale() const { return FInputScale; }
  void SetInputScale(float v);

 protected:
  std::unique_ptr<TDXShader> CreateKernel() const override;
  std::vector<std::string> ProgramInputs() const override { return {"InputScale"}; }

 private:
  // Scale starts at 8 and is kept within [1, 100].
  float FInputScale = 8, FInputScaleMin = 1, FInputScaleMax = 100;
};

class TLMSharpenFilter : public TLMPointFilter {
  LM_FILTER_CLASS(Sharpen, "Sharpen")
  TLMSharpenFilter() { Defaults(); }
  void Defaults() override;
  float InputAmount() const { return FInputAmount; }
  void SetInputAmount(float v);

 protected:
  std::unique_ptr<TDXShader> CreateKernel() const override;
  std::vector<std::string> ProgramInputs() const override { return {"InputAmount"}; }

 private:
  // Amount starts at 1 and is kept within [0, 2].
  float FInputAmount = 1, FInputAmountMin = 0, FInputAmountMax = 2;
};

// The layers' compose step (not registered): the image placed on InputImageDest (filter space)
// within the output extent InputRect, over InputBackgroundColor; without an image
// (InputImageExists <= 0) only the background colour.
class TLMLayerComposeFilter : public TLMImageInputFilter {
  // Uses the macro for its name and properties, but is not among the registered filters.
  LM_FILTER_CLASS(LayerCompose, "Composite")
  TLMLayerComposeFilter() = default;
  TLMRect InputRect() const { return FInputRect; }
  void SetInputRect(TLMRect r) { FInputRect = r; }
  TLMRect InputImageDest() const { return FInputImageDest; }
  void SetInputImageDest(TLMRect r) { FInputImageDest = r; }
  TLMColorF InputBackgroundColor() const { return FInputBackgroundColor; }
  void SetInputBackgroundColor(TLMColorF c) { FInputBackgroundColor = c; }
  float InputImageExists() const { return FInputImageExists; }
  void SetInputImageExists(float v) { FInputImageExists = v; }

 protected:
  void Render() override;
  std::unique_ptr<TDXShader> CreateKernel() const override;

 private:
  // Output extent; InputImageDest places the image within it in the same filter space.
  TLMRect FInputRect;
  TLMRect FInputImageDest;
  TLMColorF FInputBackgroundColor;
  // Starts at 0, so a new compose filter draws only the background colour; setting it to 1 makes
  // the image drawn at InputImageDest.
  float FInputImageExists = 0;
};

#undef LM_FILTER_CLASS

}  // namespace velvora::imaging
