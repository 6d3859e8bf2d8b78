/*
 * Implements the standard filters and their registration. A single-pass filter's Render builds a
 * descriptor from its input's extent and hands it, with its input names, to RenderKernel. Each
 * CreateKernel builds a program from a shared pixel header, a block of vec4 registers P[] and a
 * body, and DefineVariable maps each input name to a byte offset in that block: offset / 16 is the
 * register, and the remainder / 4 is the component. Compositions (Rotation, Gaussian blur, Glow,
 * Shadow) own inner filters, rewire them on every OutputImage call, forward ValueChanged to them,
 * and hand out the last inner image through Adopt.
 */
#include "imaging/LMFilters.h"

#include <algorithm>
#include <cmath>

namespace velvora::imaging {

namespace {

// Short names for the program stages that DefineBuffer and DefineVariable take.
constexpr auto ptPixel = TLMProgramType::ptPixel;
constexpr auto ptVertex = TLMProgramType::ptVertex;

// Clamps v into lo..hi: Bound(200, -180, 180) is 180. With lo above hi the result is hi.
float Bound(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// A program of the plain vertex program and a pixel program made of the common header, a
// parameter block of `registers` 16-byte registers (P[0]..) and the body.
std::unique_ptr<TDXShader> PixelProgram(int registers, const std::string& body) {
  std::string source = kPixelProgramHeader;
  // The block is declared only for programs with parameters: 2 registers declare vec4 P[2] and a
  // 32-byte pixel buffer.
  if (registers > 0)
    source += "layout(std140) uniform PixelParams { vec4 P[" + std::to_string(registers) + "]; };\n";
  source += body;
  auto shader = std::make_unique<TDXShader>(kPlainVertexProgram, source);
  if (registers > 0) shader->DefineBuffer(ptPixel, registers * 16);
  return shader;
}

// The InputImage property that each image-input filter lists first; setting it by name goes
// through SetInputImage.
TLMProperty ImageProperty() {
  return MakeObjectProperty<TLMImageInputFilter, TLMImage>("InputImage", &TLMImageInputFilter::InputImage,
                                                           &TLMImageInputFilter::SetInputImage);
}

// Opaque white and opaque black.
const TLMColorF kWhite{1, 1, 1, 1};
const TLMColorF kBlack{0, 0, 0, 1};

}  // namespace

void TLMImageInputFilter::SetInputImage(TLMImage* image) {
  // Null becomes EmptyImage, so the stored input is not null after this call.
  if (!image) image = EmptyImage();
  // Setting the same image again marks nothing, which keeps the cache of compositions that rewire
  // their inner filters on every OutputImage call.
  if (image == FInputImage) return;
  FInputImage = image;
  ValueChanged();
}

// --- Crop --------------------------------------------------------------------------------------

const std::vector<TLMProperty>& TLMCropFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      ImageProperty(), MakeProperty("InputRect", &TLMCropFilter::InputRect, &TLMCropFilter::SetInputRect)};
  return p;
}

void TLMCropFilter::SetInputRect(TLMRect r) {
  // An equal rectangle marks nothing.
  if (r == FInputRect) return;
  FInputRect = r;
  ValueChanged();
}

void TLMCropFilter::Render() {
  // Example: an input at (0, 0, 100, 100) cropped to (20, 10, 50, 50) sits at (-20, -10) in the
  // output, so RenderKernel samples u 0.2..0.7 and v 0.1..0.6. A crop reaching past the input asks
  // for coordinates outside 0..1.
  const TLMRect in = Ready(FInputImage)->Extent();
  TLMRenderDescriptor d;
  d.Extent = FInputRect;
  d.InputRect = TLMRect(in.X() - FInputRect.X(), in.Y() - FInputRect.Y(), in.Width(), in.Height());
  RenderKernel(Kernel(), d, {"InputImage"});
}

std::unique_ptr<TDXShader> TLMCropFilter::CreateKernel() const {
  // Copies the input as sampled, with no parameter block.
  return PixelProgram(0, "void main() { result = texture(InputImage, uv); }\n");
}

// --- affine ------------------------------------------------------------------------------------

namespace {

const char* const kAffineVertexProgram = R"(#version 300 es
in vec2 POSITION;
in vec2 TEXCOORD;
out vec2 uv;
layout(std140) uniform VertexParams { vec4 V[4]; };
void main() {
  vec3 p = vec3(POSITION.x, -POSITION.y, 1.0);
  gl_Position = vec4(dot(p, V[1].xyz), dot(p, V[2].xyz), 0.0, 1.0);
  uv = TEXCOORD;
}
)";

std::unique_ptr<TDXShader> AffineProgram() {
  std::string pixel = kPixelProgramHeader;
  pixel += "void main() { result = texture(InputImage, uv); }\n";
  auto shader = std::make_unique<TDXShader>(kAffineVertexProgram, pixel);
  // 60 bytes cover both variables: InputAngle at bytes 0..3, and the 44-byte Affine from 16 to 59,
  // that is V[1], V[2] and V[3].xyz.
  shader->DefineBuffer(ptVertex, 60);
  shader->DefineVariable(ptVertex, "InputAngle", 4, 0);
  shader->DefineVariable(ptVertex, "Affine", 44, 16);
  return shader;
}

// T(2 * inflate.X / W, -2 * inflate.Y / H) * S(W, H) * transform * S(1 / W, 1 / H).
TLMMatrix AffineMatrix(const TLMMatrix& transform, TLMPoint inflate, float W, float H) {
  // The scale by W, H and back makes a transform given in pixels act on normalised coordinates.
  // The translation shifts by the inflation in clip units, two per full width or height, with y
  // negated to match the vertex program's flip.
  TLMMatrix m = MatrixTranslate(2 * inflate.X / W, -2 * inflate.Y / H);
  m = MatrixMultiply(m, MatrixScale(W, H));
  m = MatrixMultiply(m, transform);
  return MatrixMultiply(m, MatrixScale(1 / W, 1 / H));
}

}  // namespace

const std::vector<TLMProperty>& TLMAffineTransformFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      ImageProperty(), MakeProperty("InputTransform", &TLMAffineTransformFilter::InputTransform,
                                    &TLMAffineTransformFilter::SetInputTransform)};
  return p;
}

void TLMAffineTransformFilter::Render() {
  const TLMRect in = Ready(FInputImage)->Extent();
  TLMRenderDescriptor d;
  // An empty input would divide by a zero width or height below, so it renders with a default
  // descriptor instead.
  if (in.Empty()) {
    RenderKernel(Kernel(), d, {"InputImage"});
    return;
  }
  const float w = in.Width(), h = in.Height();
  // The transform taken into normalised space and applied to the corners of the ±1 square; their
  // bounds show how far the transformed image reaches past the input on each side.
  const TLMMatrix corners =
      MatrixMultiply(MatrixMultiply(MatrixScale(w, h), FInputTransform), MatrixScale(1 / w, 1 / h));
  std::vector<TLMPoint> points;
  for (TLMPoint p : {TLMPoint{-1, -1}, TLMPoint{1, -1}, TLMPoint{1, 1}, TLMPoint{-1, 1}})
    points.push_back(PointTransform(p, corners));
  const TLMRect b = RectBounds(points);
  // lt and rb turn the overhang past -1 and +1 into pixels. With the identity transform the bounds
  // are the square itself, both are (0, 0), and the extent stays the input's.
  const TLMPoint lt{(-b.X() - 1) * w / 2, (-b.Y() - 1) * h / 2};
  const TLMPoint rb{(b.Right() - 1) * w / 2, (b.Bottom() - 1) * h / 2};
  d.Extent = RectInflate(in, lt.X, lt.Y, rb.X, rb.Y);
  d.InputRect = TLMRect(0, 0, w, h);
  // The quad covers the input's own size with the whole texture and the vertex program moves it,
  // so no texture-coordinate mapping is wanted.
  d.MapInput = false;
  const TLMMatrix affine = AffineMatrix(FInputTransform, lt, d.Extent.Width(), d.Extent.Height());
  d.OnSetValues = [affine](TLMProgram& program, bool after) {
    // Affine is set once before the draw; nothing needs undoing after it.
    if (!after) program.SetValue("Affine", affine);
  };
  RenderKernel(Kernel(), d, {"InputImage"});
}

std::unique_ptr<TDXShader> TLMAffineTransformFilter::CreateKernel() const { return AffineProgram(); }

const std::vector<TLMProperty>& TLMAffineClampFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      ImageProperty(),
      MakeProperty("InputTransform", &TLMAffineClampFilter::InputTransform, &TLMAffineClampFilter::SetInputTransform),
      MakeProperty("InputRect", &TLMAffineClampFilter::InputRect, &TLMAffineClampFilter::SetInputRect)};
  return p;
}

void TLMAffineClampFilter::Render() {
  const TLMRect in = Ready(FInputImage)->Extent();
  TLMRenderDescriptor d;
  // The output keeps the input's extent, and the transform is scaled by the size of FInputRect;
  // when that rectangle is empty, no Affine value is set for this draw.
  d.Extent = in;
  d.InputRect = TLMRect(0, 0, in.Width(), in.Height());
  d.MapInput = false;
  if (!FInputRect.Empty()) {
    const TLMMatrix affine =
        AffineMatrix(FInputTransform, {0, 0}, FInputRect.Width(), FInputRect.Height());
    d.OnSetValues = [affine](TLMProgram& program, bool after) {
      if (!after) program.SetValue("Affine", affine);
    };
  }
  RenderKernel(Kernel(), d, {"InputImage"});
}

std::unique_ptr<TDXShader> TLMAffineClampFilter::CreateKernel() const { return AffineProgram(); }

// A composition: the angle becomes a rotation matrix for an inner affine filter.
TLMRotationFilter::TLMRotationFilter() : FAffine(std::make_unique<TLMAffineTransformFilter>()) {
  Defaults();
}
TLMRotationFilter::~TLMRotationFilter() = default;

void TLMRotationFilter::Defaults() {
  FInputAngle = 0;
  FInputAngleMin = -180;
  FInputAngleMax = 180;
}

const std::vector<TLMProperty>& TLMRotationFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      ImageProperty(), MakeProperty("InputAngle", &TLMRotationFilter::InputAngle, &TLMRotationFilter::SetInputAngle)};
  return p;
}

// Clamped to the bounds Defaults sets, -180..180.
void TLMRotationFilter::SetInputAngle(float v) { FInputAngle = Bound(v, FInputAngleMin, FInputAngleMax); }

// Forwards the mark, so the inner filter renders anew as well.
void TLMRotationFilter::ValueChanged() {
  TLMImageInputFilter::ValueChanged();
  FAffine->ValueChanged();
}

TLMImage* TLMRotationFilter::OutputImage() {
  // Rewired on each call, and SetInputImage ignores an unchanged image. Adopt then makes this
  // composition the filter of the inner output, so Ready on that image comes back here.
  FAffine->SetInputImage(FInputImage);
  FAffine->SetInputTransform(MatrixRotation(FInputAngle));
  return Adopt(FAffine->OutputImage());
}

// --- Gaussian ------------------------------------------------------------------------------------

const std::vector<TLMProperty>& TLMGaussianPassFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      ImageProperty(), MakeProperty("InputRadius", &TLMGaussianPassFilter::InputRadius,
                                    &TLMGaussianPassFilter::SetInputRadius)};
  return p;
}

void TLMGaussianPassFilter::SetInputRadius(float v) {
  // Clamped to 0..100; a value unchanged after clamping marks nothing.
  v = Bound(v, 0, 100);
  if (v == FInputRadius) return;
  FInputRadius = v;
  ValueChanged();
}

void TLMGaussianPassFilter::Render() {
  const TLMRect in = Ready(FInputImage)->Extent();
  const TLMGaussianKernel kernel = GaussianKernel(FInputRadius);
  // Unclamped passes grow the output by ceil(3r) on both sides of their own axis so the blur tail
  // fits; clamped passes keep the input's extent. Example: a horizontal pass over a 100 × 50 input
  // at the origin with radius 5 gives an extent from x = -15, 130 wide, with the input placed 15
  // pixels in.
  const float grow = FClamped ? 0.0f : float(GaussianGrowth(FInputRadius));
  TLMRenderDescriptor d;
  if (FVertical) {
    d.Extent = RectInflate(in, 0, grow, 0, grow);
    d.InputRect = TLMRect(0, grow, in.Width(), in.Height());
  } else {
    d.Extent = RectInflate(in, grow, 0, grow, 0);
    d.InputRect = TLMRect(grow, 0, in.Width(), in.Height());
  }
  // The kernel is copied into the callback, and weight k is written at index k of Weights.
  d.OnSetValues = [kernel](TLMProgram& program, bool after) {
    if (after) return;
    program.SetInt("KernelSize", kernel.KernelSize);
    program.SetValue("Quality", kernel.Quality);
    for (size_t k = 0; k < kernel.Weights.size(); ++k) program.SetValue("Weights", kernel.Weights[k], int(k));
  };
  RenderKernel(Kernel(), d, {"InputImage"});
}

std::unique_ptr<TDXShader> TLMGaussianPassFilter::CreateKernel() const {
  // KernelSize is read back from its bits with floatBitsToInt, and Quality as a float. The centre
  // tap is weighted once, and each other tap k on both sides.
  std::string body = R"(
void main() {
  int size = floatBitsToInt(P[0].x);
  float q = P[0].y;
  vec2 texel = vec2(textureSize(InputImage, 0));
)";
  // Taps are q texels apart, so a sigma of r / q samples spans r texels; radius 60 gives q = 3 and
  // taps at 3, 6, 9 … texels.
  body += FVertical ? "  vec2 step = vec2(0.0, q / texel.y);\n" : "  vec2 step = vec2(q / texel.x, 0.0);\n";
  // k stops before KernelSize, which GaussianKernel keeps at 100 or less, inside the constant loop
  // bound.
  body += R"(  vec4 sum = P[1].x * texture(InputImage, uv);
  for (int k = 1; k < 100; ++k) {
    if (k >= size) break;
    vec2 d = float(k) * step;
    sum += P[1 + k].x * (texture(InputImage, uv - d) + texture(InputImage, uv + d));
  }
  result = sum;
}
)";
  // 101 registers: P[0] holds size and quality, and P[1..100] hold one weight each.
  auto shader = PixelProgram(101, body);
  shader->DefineVariable(ptPixel, "KernelSize", 4, 0);
  shader->DefineVariable(ptPixel, "Quality", 4, 4);
  // Weights start at byte 16, one per 16-byte register; 1588 = 99 × 16 + 4 reaches P[100].x.
  shader->DefineVariable(ptPixel, "Weights", 1588, 16);
  return shader;
}

// Two passes, horizontal then vertical, both given the same clamped flag.
TLMGaussianBlurFilter::TLMGaussianBlurFilter(bool clamped)
    : FHorz(std::make_unique<TLMGaussianPassFilter>(false, clamped)),
      FVert(std::make_unique<TLMGaussianPassFilter>(true, clamped)) {
  Defaults();
}
TLMGaussianBlurFilter::~TLMGaussianBlurFilter() = default;

// Radius 5, bounded to 0..100 like the passes.
void TLMGaussianBlurFilter::Defaults() {
  FInputRadius = 5;
  FInputRadiusMin = 0;
  FInputRadiusMax = 100;
}

const std::vector<TLMProperty>& TLMGaussianBlurFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      ImageProperty(), MakeProperty("InputRadius", &TLMGaussianBlurFilter::InputRadius,
                                    &TLMGaussianBlurFilter::SetInputRadius)};
  return p;
}

// Unlike the point-filter setters, this one marks when the clamped value changes.
void TLMGaussianBlurFilter::SetInputRadius(float v) {
  v = Bound(v, FInputRadiusMin, FInputRadiusMax);
  if (v == FInputRadius) return;
  FInputRadius = v;
  ValueChanged();
}

// Marks both passes along with the composition.
void TLMGaussianBlurFilter::ValueChanged() {
  TLMImageInputFilter::ValueChanged();
  FHorz->ValueChanged();
  FVert->ValueChanged();
}

TLMImage* TLMGaussianBlurFilter::OutputImage() {
  // The vertical pass reads the horizontal pass's output, so readying the result renders the
  // horizontal pass first; each pass grows only its own axis.
  FHorz->SetInputImage(FInputImage);
  FHorz->SetInputRadius(FInputRadius);
  FVert->SetInputImage(FHorz->OutputImage());
  FVert->SetInputRadius(FInputRadius);
  return Adopt(FVert->OutputImage());
}

// --- BoxBlur -------------------------------------------------------------------------------------

void TLMBoxBlurFilter::Defaults() {
  FInputRadius = 10;
  FInputRadiusMin = 0;
  FInputRadiusMax = 100;
}

const std::vector<TLMProperty>& TLMBoxBlurFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      ImageProperty(), MakeProperty("InputRadius", &TLMBoxBlurFilter::InputRadius, &TLMBoxBlurFilter::SetInputRadius)};
  return p;
}

// Clamped to the bounds, 0..100, without marking.
void TLMBoxBlurFilter::SetInputRadius(float v) { FInputRadius = Bound(v, FInputRadiusMin, FInputRadiusMax); }

void TLMBoxBlurFilter::Render() {
  const TLMRect in = Ready(FInputImage)->Extent();
  TLMRenderDescriptor d;
  d.Extent = in;
  // The extent is unchanged; the box blur does not grow the image.
  d.InputRect = TLMRect(0, 0, in.Width(), in.Height());
  // InputRadius is passed by name, so RenderKernel writes the current radius into the program at
  // each draw.
  RenderKernel(Kernel(), d, {"InputImage", "InputRadius"});
}

std::unique_ptr<TDXShader> TLMBoxBlurFilter::CreateKernel() const {
  // Sixteen taps at 0..3 radius-texels in each of four directions, averaged; the four taps at i =
  // 0 all read the centre, so the centre carries 4/16 of the weight.
  auto shader = PixelProgram(1, R"(
void main() {
  vec2 texel = vec2(textureSize(InputImage, 0));
  vec2 dx = vec2(P[0].x / texel.x, 0.0);
  vec2 dy = vec2(0.0, P[0].x / texel.y);
  vec4 sum = vec4(0.0);
  for (int i = 0; i < 4; ++i) {
    float f = float(i);
    sum += texture(InputImage, uv + f * dx) + texture(InputImage, uv - f * dx) +
           texture(InputImage, uv + f * dy) + texture(InputImage, uv - f * dy);
  }
  result = sum / 16.0;
}
)");
  // InputRadius is P[0].x.
  shader->DefineVariable(ptPixel, "InputRadius", 4, 0);
  return shader;
}

// --- point filters -------------------------------------------------------------------------------

void TLMPointFilter::Render() {
  // Extent and placement follow the input; ProgramInputs supplies the other names the program
  // reads.
  const TLMRect in = Ready(FInputImage)->Extent();
  TLMRenderDescriptor d;
  d.Extent = in;
  d.InputRect = TLMRect(0, 0, in.Width(), in.Height());
  std::vector<std::string> inputs = {"InputImage"};
  for (auto& name : ProgramInputs()) inputs.push_back(name);
  RenderKernel(Kernel(), d, inputs);
}

const std::vector<TLMProperty>& TLMColorInvertFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {ImageProperty()};
  return p;
}
std::unique_ptr<TDXShader> TLMColorInvertFilter::CreateKernel() const {
  // Inverts colour within alpha: (0.1, 0.2, 0.3, 0.5) becomes (0.4, 0.3, 0.2, 0.5).
  return PixelProgram(0, R"(
void main() {
  vec4 c = texture(InputImage, uv);
  result = vec4(c.a - c.rgb, c.a);
}
)");
}

void TLMColorMonochromeFilter::Defaults() {
  // White at intensity 1, bounded to 0..4.
  FInputColor = kWhite;
  FInputIntensity = 1;
  FInputIntensityMin = 0;
  FInputIntensityMax = 4;
}
const std::vector<TLMProperty>& TLMColorMonochromeFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      ImageProperty(),
      MakeProperty("InputColor", &TLMColorMonochromeFilter::InputColor, &TLMColorMonochromeFilter::SetInputColor),
      MakeProperty("InputIntensity", &TLMColorMonochromeFilter::InputIntensity,
                   &TLMColorMonochromeFilter::SetInputIntensity)};
  return p;
}
void TLMColorMonochromeFilter::SetInputIntensity(float v) {
  // Clamped without marking.
  FInputIntensity = Bound(v, FInputIntensityMin, FInputIntensityMax);
}
std::unique_ptr<TDXShader> TLMColorMonochromeFilter::CreateKernel() const {
  // Luma times InputIntensity (P[1].x) times the colour's rgb (P[0]); alpha is kept.
  auto shader = PixelProgram(2, R"(
void main() {
  vec4 c = texture(InputImage, uv);
  float L = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
  result = vec4(L * P[1].x * P[0].rgb, c.a);
}
)");
  shader->DefineVariable(ptPixel, "InputColor", 16, 0);
  // InputIntensity at byte 16 is P[1].x.
  shader->DefineVariable(ptPixel, "InputIntensity", 4, 16);
  return shader;
}

void TLMColorPosterizeFilter::Defaults() {
  FInputLevels = 10;
  FInputLevelsMin = 1;
  FInputLevelsMax = 100;
}
const std::vector<TLMProperty>& TLMColorPosterizeFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      ImageProperty(), MakeProperty("InputLevels", &TLMColorPosterizeFilter::InputLevels,
                                    &TLMColorPosterizeFilter::SetInputLevels)};
  return p;
}
// Clamped to 1..100 levels without marking.
void TLMColorPosterizeFilter::SetInputLevels(float v) { FInputLevels = Bound(v, FInputLevelsMin, FInputLevelsMax); }
std::unique_ptr<TDXShader> TLMColorPosterizeFilter::CreateKernel() const {
  // Example: 4 levels turn 0.6 into floor(2.4) / 4 = 0.5, while 1.0 stays 1.0.
  auto shader = PixelProgram(1, R"(
void main() {
  vec4 c = texture(InputImage, uv);
  result = vec4(floor(c.rgb * P[0].x) / P[0].x, c.a);
}
)");
  shader->DefineVariable(ptPixel, "InputLevels", 4, 0);
  return shader;
}

const std::vector<TLMProperty>& TLMMaskToAlphaFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {ImageProperty()};
  return p;
}
std::unique_ptr<TDXShader> TLMMaskToAlphaFilter::CreateKernel() const {
  // Red becomes all four components, alpha included.
  return PixelProgram(0, "void main() { result = vec4(texture(InputImage, uv).r); }\n");
}

void TLMSepiaToneFilter::Defaults() {
  FInputIntensity = 1;
  FInputIntensityMin = 0;
  FInputIntensityMax = 1;
}
const std::vector<TLMProperty>& TLMSepiaToneFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      ImageProperty(), MakeProperty("InputIntensity", &TLMSepiaToneFilter::InputIntensity,
                                    &TLMSepiaToneFilter::SetInputIntensity)};
  return p;
}
// Clamped to 0..1 without marking.
void TLMSepiaToneFilter::SetInputIntensity(float v) {
  FInputIntensity = Bound(v, FInputIntensityMin, FInputIntensityMax);
}
std::unique_ptr<TDXShader> TLMSepiaToneFilter::CreateKernel() const {
  // The sepia mix is saturated with sat, then the whole colour, alpha included, is scaled by
  // InputIntensity.
  auto shader = PixelProgram(1, R"(
void main() {
  vec4 c = texture(InputImage, uv);
  vec3 s = sat(vec3(0.393 * c.r + 0.769 * c.g + 0.189 * c.b,
                    0.349 * c.r + 0.686 * c.g + 0.168 * c.b,
                    0.272 * c.r + 0.534 * c.g + 0.131 * c.b));
  result = vec4(s, c.a) * P[0].x;
}
)");
  shader->DefineVariable(ptPixel, "InputIntensity", 4, 0);
  return shader;
}

// --- SourceOverCompositing -----------------------------------------------------------------------

const std::vector<TLMProperty>& TLMSourceOverCompositingFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      ImageProperty(),
      MakeObjectProperty<TLMSourceOverCompositingFilter, TLMImage>(
          "InputBackgroundImage", &TLMSourceOverCompositingFilter::InputBackgroundImage,
          &TLMSourceOverCompositingFilter::SetInputBackgroundImage)};
  return p;
}

void TLMSourceOverCompositingFilter::SetInputBackgroundImage(TLMImage* image) {
  // Same rules as SetInputImage: null becomes EmptyImage, and an unchanged image marks nothing.
  if (!image) image = EmptyImage();
  if (image == FInputBackgroundImage) return;
  FInputBackgroundImage = image;
  ValueChanged();
}

void TLMSourceOverCompositingFilter::Render() {
  // Extent and placement follow the foreground only; the background is readied and then sampled at
  // the same uv whatever its extent.
  const TLMRect in = Ready(FInputImage)->Extent();
  Ready(FInputBackgroundImage);
  TLMRenderDescriptor d;
  d.Extent = in;
  d.InputRect = TLMRect(0, 0, in.Width(), in.Height());
  RenderKernel(Kernel(), d, {"InputImage", "InputBackgroundImage"});
}

std::unique_ptr<TDXShader> TLMSourceOverCompositingFilter::CreateKernel() const {
  // Source-over: the foreground plus the background times the foreground's remaining transparency.
  return PixelProgram(0, R"(
void main() {
  vec4 c = texture(InputImage, uv);
  result = c + (1.0 - c.a) * texture(InputBackgroundImage, uv);
}
)");
}

// --- Glow and Shadow -----------------------------------------------------------------------------

TLMGlowFilter::TLMGlowFilter(bool clamped)
    : FClamped(clamped),
      FBlur(clamped ? std::make_unique<TLMGaussianBlurClampFilter>() : std::make_unique<TLMGaussianBlurFilter>()),
      FCrop(std::make_unique<TLMCropFilter>()),
      FMono(std::make_unique<TLMColorMonochromeFilter>()),
      FOver(std::make_unique<TLMSourceOverCompositingFilter>()) {
  Defaults();
}
TLMGlowFilter::~TLMGlowFilter() = default;

void TLMGlowFilter::Defaults() {
  // A red glow, radius 5, intensity 2; the monochrome filter clamps the intensity to 0..4.
  FInputRadius = 5;
  FInputColor = TLMColorF{1, 0, 0, 1};
  FInputIntensity = 2;
}

const std::vector<TLMProperty>& TLMGlowFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      ImageProperty(), MakeProperty("InputRadius", &TLMGlowFilter::InputRadius, &TLMGlowFilter::SetInputRadius),
      MakeProperty("InputColor", &TLMGlowFilter::InputColor, &TLMGlowFilter::SetInputColor),
      MakeProperty("InputIntensity", &TLMGlowFilter::InputIntensity, &TLMGlowFilter::SetInputIntensity)};
  return p;
}

// Marks all four inner filters along with the composition.
void TLMGlowFilter::ValueChanged() {
  TLMImageInputFilter::ValueChanged();
  FBlur->ValueChanged();
  FCrop->ValueChanged();
  FMono->ValueChanged();
  FOver->ValueChanged();
}

TLMImage* TLMGlowFilter::OutputImage() {
  FBlur->SetInputImage(FInputImage);
  FBlur->SetInputRadius(FInputRadius);
  // The blur renders first so that its extent is known for the crop below.
  TLMImage* blurred = FBlur->OutputImage();
  FMono->SetInputImage(blurred);
  FMono->SetInputColor(FInputColor);
  // The intensity scales the tint's luma, so values above 1 make the glow brighter than the
  // blurred input.
  FMono->SetInputIntensity(FInputIntensity);
  if (FClamped) {
    // In the clamped form the input goes over the tint uncropped.
    FOver->SetInputImage(FInputImage);
  } else {
    // The input padded with transparency to the blurred extent.
    FCrop->SetInputImage(FInputImage);
    // Example: radius 5 blurs a 100 × 100 input at the origin to (-15, -15, 130, 130). Cropping
    // the input to that gives both layers one extent, so source-over's shared uv lines them up.
    FCrop->SetInputRect(blurred->Extent());
    FOver->SetInputImage(FCrop->OutputImage());
  }
  // The tint is the background, so the glow shows only where the input is not opaque.
  FOver->SetInputBackgroundImage(FMono->OutputImage());
  return Adopt(FOver->OutputImage());
}

// Like Glow, with a second crop that moves the tinted blur by InputOffset.
TLMShadowFilter::TLMShadowFilter(bool clamped)
    : FClamped(clamped),
      FBlur(clamped ? std::make_unique<TLMGaussianBlurClampFilter>() : std::make_unique<TLMGaussianBlurFilter>()),
      FCrop(std::make_unique<TLMCropFilter>()),
      FShadowCrop(std::make_unique<TLMCropFilter>()),
      FMono(std::make_unique<TLMColorMonochromeFilter>()),
      FOver(std::make_unique<TLMSourceOverCompositingFilter>()) {
  Defaults();
}
TLMShadowFilter::~TLMShadowFilter() = default;

void TLMShadowFilter::Defaults() {
  // A black shadow, radius 3, three pixels down, with opacity 0.5 used as the monochrome
  // intensity.
  FInputRadius = 3;
  FInputColor = kBlack;
  FInputOffset = {0, 3};
  FInputOpacity = 0.5f;
}

const std::vector<TLMProperty>& TLMShadowFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      ImageProperty(), MakeProperty("InputRadius", &TLMShadowFilter::InputRadius, &TLMShadowFilter::SetInputRadius),
      MakeProperty("InputColor", &TLMShadowFilter::InputColor, &TLMShadowFilter::SetInputColor),
      MakeProperty("InputOffset", &TLMShadowFilter::InputOffset, &TLMShadowFilter::SetInputOffset),
      MakeProperty("InputOpacity", &TLMShadowFilter::InputOpacity, &TLMShadowFilter::SetInputOpacity)};
  return p;
}

// Marks all five inner filters along with the composition.
void TLMShadowFilter::ValueChanged() {
  TLMImageInputFilter::ValueChanged();
  FBlur->ValueChanged();
  FCrop->ValueChanged();
  FShadowCrop->ValueChanged();
  FMono->ValueChanged();
  FOver->ValueChanged();
}

TLMImage* TLMShadowFilter::OutputImage() {
  FBlur->SetInputImage(FInputImage);
  FBlur->SetInputRadius(FInputRadius);
  TLMImage* blurred = FBlur->OutputImage();
  FMono->SetInputImage(blurred);
  FMono->SetInputColor(FInputColor);
  // Opacity scales the tinted blur's luma through the monochrome intensity.
  FMono->SetInputIntensity(FInputOpacity);
  TLMImage* shadow = FMono->OutputImage();
  if (FClamped) {
    // Moved by -InputOffset; source-over samples both at the same relative position, so the
    // move does not show.
    shadow->SetExtent(RectOffset(shadow->Extent(), -FInputOffset.X, -FInputOffset.Y));
    FOver->SetInputImage(FInputImage);
    FOver->SetInputBackgroundImage(shadow);
    return Adopt(FOver->OutputImage());
  }
  // The output covers the blur and its offset copy. Example: radius 3 blurs a 100 × 100 input at
  // the origin to (-9, -9, 118, 118), and offset (0, 3) gives area (-9, -9, 118, 121).
  const TLMRect e = blurred->Extent();
  const TLMRect area = RectUnion(e, RectOffset(e, FInputOffset.X, FInputOffset.Y));
  FCrop->SetInputImage(FInputImage);
  FCrop->SetInputRect(area);
  FShadowCrop->SetInputImage(shadow);
  // Cropping the shadow at the area moved by -offset places it at +offset in the output: with
  // offset (0, 3), the shadow sits 3 pixels lower than the input.
  FShadowCrop->SetInputRect(RectOffset(area, -FInputOffset.X, -FInputOffset.Y));
  FOver->SetInputImage(FCrop->OutputImage());
  FOver->SetInputBackgroundImage(FShadowCrop->OutputImage());
  return Adopt(FOver->OutputImage());
}

// --- generators ----------------------------------------------------------------------------------

void TLMGeneratorFilter::Render() {
  // Generators have no image input: extent and placement come from InputRect alone.
  TLMRenderDescriptor d;
  d.Extent = FInputRect;
  d.InputRect = TLMRect(0, 0, FInputRect.Width(), FInputRect.Height());
  RenderKernel(Kernel(), d, ProgramInputs());
}

void TLMCheckerboardGeneratorFilter::Defaults() {
  // 100 × 100 at the origin, white and black squares 10 pixels wide.
  FInputRect = TLMRect(0, 0, 100, 100);
  FInputColor1 = kWhite;
  FInputColor2 = kBlack;
  FInputWidth = 10;
  FInputWidthMin = 1;
  FInputWidthMax = 1000;
}
const std::vector<TLMProperty>& TLMCheckerboardGeneratorFilter::OwnProperties() const {
  using C = TLMCheckerboardGeneratorFilter;
  static const std::vector<TLMProperty> p = {
      MakeProperty("InputRect", &TLMGeneratorFilter::InputRect, &TLMGeneratorFilter::SetInputRect),
      MakeProperty("InputColor1", &C::InputColor1, &C::SetInputColor1),
      MakeProperty("InputColor2", &C::InputColor2, &C::SetInputColor2),
      MakeProperty("InputWidth", &C::InputWidth, &C::SetInputWidth)};
  return p;
}
// Clamped to 1..1000 without marking.
void TLMCheckerboardGeneratorFilter::SetInputWidth(float v) { FInputWidth = Bound(v, FInputWidthMin, FInputWidthMax); }
std::unique_ptr<TDXShader> TLMCheckerboardGeneratorFilter::CreateKernel() const {
  // uv times the extent's width and height gives output pixels, and the square's parity picks the
  // colour. Example: width 10 on a 100-pixel extent, uv (0.25, 0.05) is pixel (25, 5), k = 2 + 0,
  // so the colour is InputColor1.
  auto shader = PixelProgram(4, R"(
void main() {
  vec2 xy = uv * P[3].zw;
  float k = floor(xy.x / P[2].x) + floor(xy.y / P[2].x);
  result = mod(k, 2.0) == 0.0 ? P[0] : P[1];
}
)");
  shader->DefineVariable(ptPixel, "InputColor1", 16, 0);
  shader->DefineVariable(ptPixel, "InputColor2", 16, 16);
  shader->DefineVariable(ptPixel, "InputWidth", 4, 32);
  // OutputExtent at byte 48 is P[3], which RenderKernel fills as (x, y, width, height).
  shader->DefineVariable(ptPixel, "OutputExtent", 16, 48);
  return shader;
}

void TLMColorGeneratorFilter::Defaults() {
  FInputRect = TLMRect(0, 0, 100, 100);
  FInputColor = kWhite;
}
const std::vector<TLMProperty>& TLMColorGeneratorFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      MakeProperty("InputRect", &TLMGeneratorFilter::InputRect, &TLMGeneratorFilter::SetInputRect),
      MakeProperty("InputColor", &TLMColorGeneratorFilter::InputColor, &TLMColorGeneratorFilter::SetInputColor)};
  return p;
}
std::unique_ptr<TDXShader> TLMColorGeneratorFilter::CreateKernel() const {
  // Fills the extent with InputColor from P[0].
  auto shader = PixelProgram(1, "void main() { result = P[0]; }\n");
  shader->DefineVariable(ptPixel, "InputColor", 16, 0);
  return shader;
}

const std::vector<TLMProperty>& TLMRandomGeneratorFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      MakeProperty("InputRect", &TLMGeneratorFilter::InputRect, &TLMGeneratorFilter::SetInputRect)};
  return p;
}
std::unique_ptr<TDXShader> TLMRandomGeneratorFilter::CreateKernel() const {
  // An opaque colour computed from uv alone, so the same size gives the same pattern at each
  // render.
  return PixelProgram(0, R"(
void main() {
  float d = sin(12.9898 * uv.x + 78.233 * uv.y);
  result = vec4(fract(43758.547 * d), fract(65445.855 * d), fract(12432.345 * d), 1.0);
}
)");
}

// --- colour adjustment ---------------------------------------------------------------------------

void TLMColorClampFilter::Defaults() {
  // Clamps between transparent black and opaque white, which leaves colours within 0..1 as they
  // are.
  FInputMinColor = TLMColorF{0, 0, 0, 0};
  FInputMaxColor = kWhite;
}
const std::vector<TLMProperty>& TLMColorClampFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      ImageProperty(),
      MakeProperty("InputMinColor", &TLMColorClampFilter::InputMinColor, &TLMColorClampFilter::SetInputMinColor),
      MakeProperty("InputMaxColor", &TLMColorClampFilter::InputMaxColor, &TLMColorClampFilter::SetInputMaxColor)};
  return p;
}
std::unique_ptr<TDXShader> TLMColorClampFilter::CreateKernel() const {
  // Clamped componentwise, alpha included.
  auto shader = PixelProgram(2, "void main() { result = min(max(texture(InputImage, uv), P[0]), P[1]); }\n");
  shader->DefineVariable(ptPixel, "InputMinColor", 16, 0);
  shader->DefineVariable(ptPixel, "InputMaxColor", 16, 16);
  return shader;
}

void TLMGammaAdjustFilter::Defaults() {
  // Power 0.75, bounded to 0.25..4.
  FInputPower = 0.75f;
  FInputPowerMin = 0.25f;
  FInputPowerMax = 4;
}
const std::vector<TLMProperty>& TLMGammaAdjustFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      ImageProperty(), MakeProperty("InputPower", &TLMGammaAdjustFilter::InputPower, &TLMGammaAdjustFilter::SetInputPower)};
  return p;
}
void TLMGammaAdjustFilter::SetInputPower(float v) { FInputPower = Bound(v, FInputPowerMin, FInputPowerMax); }
std::unique_ptr<TDXShader> TLMGammaAdjustFilter::CreateKernel() const {
  // Raises rgb to the power and keeps alpha: 0.5 at power 0.75 becomes about 0.59.
  auto shader = PixelProgram(1, R"(
void main() {
  vec4 c = texture(InputImage, uv);
  result = vec4(pow(c.rgb, vec3(P[0].x)), c.a);
}
)");
  shader->DefineVariable(ptPixel, "InputPower", 4, 0);
  return shader;
}

void TLMHueAdjustFilter::Defaults() {
  FInputAngle = 0;
  FInputAngleMin = -180;
  FInputAngleMax = 180;
}
const std::vector<TLMProperty>& TLMHueAdjustFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      ImageProperty(), MakeProperty("InputAngle", &TLMHueAdjustFilter::InputAngle, &TLMHueAdjustFilter::SetInputAngle)};
  return p;
}
void TLMHueAdjustFilter::SetInputAngle(float v) { FInputAngle = Bound(v, FInputAngleMin, FInputAngleMax); }
std::unique_ptr<TDXShader> TLMHueAdjustFilter::CreateKernel() const {
  // Converts to hue, chroma C and lightness L, adds InputAngle / 360 to the hue, and rebuilds rgb
  // with the same C and L. The 1e-10 keeps grey pixels, where C is 0, from dividing by zero. An
  // angle of 180 turns the hue half way round.
  auto shader = PixelProgram(1, R"(
void main() {
  vec4 c = texture(InputImage, uv);
  vec4 p = c.g < c.b ? vec4(c.b, c.g, -1.0, 2.0 / 3.0) : vec4(c.g, c.b, 0.0, -1.0 / 3.0);
  vec4 q = c.r < p.x ? vec4(p.x, p.y, p.w, c.r) : vec4(c.r, p.y, p.z, p.x);
  float C = q.x - min(q.w, q.y);
  float H = abs((q.w - q.y) / (6.0 * C + 1e-10) + q.z);
  float L = q.x - C / 2.0;
  float h = fract(H + P[0].x / 360.0);
  vec3 rgb = vec3(sat(abs(6.0 * h - 3.0) - 1.0), sat(2.0 - abs(6.0 * h - 2.0)),
                  sat(2.0 - abs(6.0 * h - 4.0)));
  result = vec4((rgb - 0.5) * C + L, c.a);
}
)");
  shader->DefineVariable(ptPixel, "InputAngle", 4, 0);
  return shader;
}

// --- stylize and sharpen -------------------------------------------------------------------------

void TLMConvolution3X3Filter::Defaults() {
  FInputWeights = TLMMatrix();
  FInputBias = 0;
}
const std::vector<TLMProperty>& TLMConvolution3X3Filter::OwnProperties() const {
  using C = TLMConvolution3X3Filter;
  static const std::vector<TLMProperty> p = {
      ImageProperty(), MakeProperty("InputWeights", &C::InputWeights, &C::SetInputWeights),
      MakeProperty("InputBias", &C::InputBias, &C::SetInputBias)};
  return p;
}
std::unique_ptr<TDXShader> TLMConvolution3X3Filter::CreateKernel() const {
  // Register dx + 1 holds column dx + 1 of the matrix, so w(dx, dy) is P[dx + 1][dy + 1].
  auto shader = PixelProgram(3, R"(
void main() {
  vec2 texel = vec2(textureSize(InputImage, 0));
  vec4 sum = vec4(P[2].w);
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      sum += P[dx + 1][dy + 1] * texture(InputImage, uv + vec2(float(dx) / texel.x, float(dy) / texel.y));
  result = clamp(sum, 0.0, 1.0);
}
)");
  // The 44-byte weights fill P[0], P[1] and P[2].xyz. The bias at byte 44 is P[2].w, the value
  // each sum starts from, and results are clamped to 0..1.
  shader->DefineVariable(ptPixel, "InputWeights", 44, 0);
  shader->DefineVariable(ptPixel, "InputBias", 4, 44);
  return shader;
}

void TLMPixellateFilter::Defaults() {
  // Blocks of 8 pixels, bounded to 1..100.
  FInputScale = 8;
  FInputScaleMin = 1;
  FInputScaleMax = 100;
}
const std::vector<TLMProperty>& TLMPixellateFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      ImageProperty(), MakeProperty("InputScale", &TLMPixellateFilter::InputScale, &TLMPixellateFilter::SetInputScale)};
  return p;
}
void TLMPixellateFilter::SetInputScale(float v) { FInputScale = Bound(v, FInputScaleMin, FInputScaleMax); }
std::unique_ptr<TDXShader> TLMPixellateFilter::CreateKernel() const {
  // Each pixel reads its block's centre: with S = 8, a position of 13.5 pixels reads at floor(13.5
  // / 8) × 8 + 4 = 12.
  auto shader = PixelProgram(1, R"(
void main() {
  vec2 texel = vec2(textureSize(InputImage, 0));
  float S = P[0].x;
  vec2 centre = floor(uv * texel / S) * S + S / 2.0;
  result = texture(InputImage, centre / texel);
}
)");
  shader->DefineVariable(ptPixel, "InputScale", 4, 0);
  return shader;
}

void TLMSharpenFilter::Defaults() {
  // Amount 1, bounded to 0..2.
  FInputAmount = 1;
  FInputAmountMin = 0;
  FInputAmountMax = 2;
}
const std::vector<TLMProperty>& TLMSharpenFilter::OwnProperties() const {
  static const std::vector<TLMProperty> p = {
      ImageProperty(), MakeProperty("InputAmount", &TLMSharpenFilter::InputAmount, &TLMSharpenFilter::SetInputAmount)};
  return p;
}
void TLMSharpenFilter::SetInputAmount(float v) { FInputAmount = Bound(v, FInputAmountMin, FInputAmountMax); }
std::unique_ptr<TDXShader> TLMSharpenFilter::CreateKernel() const {
  // Adds InputAmount times the difference between the neighbours one texel back and one forward
  // along the diagonal; alpha is kept.
  auto shader = PixelProgram(1, R"(
void main() {
  vec2 d = 1.0 / vec2(textureSize(InputImage, 0));
  vec4 c = texture(InputImage, uv);
  vec3 a = texture(InputImage, uv - d).rgb;
  vec3 b = texture(InputImage, uv + d).rgb;
  result = vec4(c.rgb + P[0].x * (a - b), c.a);
}
)");
  shader->DefineVariable(ptPixel, "InputAmount", 4, 0);
  return shader;
}

// --- layer compose -------------------------------------------------------------------------------

const std::vector<TLMProperty>& TLMLayerComposeFilter::OwnProperties() const {
  using C = TLMLayerComposeFilter;
  static const std::vector<TLMProperty> p = {
      ImageProperty(), MakeProperty("InputRect", &C::InputRect, &C::SetInputRect),
      MakeProperty("InputImageDest", &C::InputImageDest, &C::SetInputImageDest),
      MakeProperty("InputBackgroundColor", &C::InputBackgroundColor, &C::SetInputBackgroundColor),
      MakeProperty("InputImageExists", &C::InputImageExists, &C::SetInputImageExists)};
  return p;
}

void TLMLayerComposeFilter::Render() {
  // The image is readied so its filter renders first. The output extent is InputRect, and the
  // image is drawn into InputImageDest, given in the same space.
  Ready(FInputImage);
  TLMRenderDescriptor d;
  d.Extent = FInputRect;
  // Example: InputRect (10, 10, 200, 100) and dest (30, 20, 50, 50) place a 50 × 50 image 20
  // pixels right and 10 down in the output.
  d.InputRect = TLMRect(FInputImageDest.X() - FInputRect.X(), FInputImageDest.Y() - FInputRect.Y(),
                        FInputImageDest.Width(), FInputImageDest.Height());
  RenderKernel(Kernel(), d, {"InputImage", "InputImageExists", "InputBackgroundColor"});
}

std::unique_ptr<TDXShader> TLMLayerComposeFilter::CreateKernel() const {
  // InputImageExists above 0 draws the image and otherwise transparency, in either case over
  // InputBackgroundColor.
  auto shader = PixelProgram(3, R"(
void main() {
  vec4 c = P[0].x > 0.0 ? texture(InputImage, uv) : vec4(0.0);
  result = c + (1.0 - c.a) * P[2];
}
)");
  // InputImageExists is P[0].x, and InputBackgroundColor is P[2].
  shader->DefineVariable(ptPixel, "InputImageExists", 4, 0);
  shader->DefineVariable(ptPixel, "InputBackgroudRect", 16, 16);
  shader->DefineVariable(ptPixel, "InputBackgroundColor", 16, 32);
  return shader;
}

// --- registry ------------------------------------------------------------------------------------

void RegisterStandardFilters() {
  // Registry names are case-insensitive keys, and each category comes from the class's kCategory;
  // called once, by the registry's first query.
  TLMFilter::RegisterFilter<TLMCropFilter>("Crop");
  TLMFilter::RegisterFilter<TLMAffineTransformFilter>("AffineTransform");
  TLMFilter::RegisterFilter<TLMAffineClampFilter>("AffineClamp");
  TLMFilter::RegisterFilter<TLMRotationFilter>("Rotation");
  TLMFilter::RegisterFilter<TLMGaussianBlurFilter>("GaussianBlur");
  TLMFilter::RegisterFilter<TLMGaussianBlurClampFilter>("GaussianBlurClamp");
  TLMFilter::RegisterFilter<TLMBoxBlurFilter>("BoxBlur");
  TLMFilter::RegisterFilter<TLMColorInvertFilter>("ColorInvert");
  TLMFilter::RegisterFilter<TLMColorMonochromeFilter>("ColorMonochrome");
  TLMFilter::RegisterFilter<TLMColorPosterizeFilter>("ColorPosterize");
  TLMFilter::RegisterFilter<TLMMaskToAlphaFilter>("MaskToAlpha");
  TLMFilter::RegisterFilter<TLMSepiaToneFilter>("SepiaTone");
  TLMFilter::RegisterFilter<TLMSourceOverCompositingFilter>("SourceOverCompositing");
  TLMFilter::RegisterFilter<TLMGlowFilter>("Glow");
  TLMFilter::RegisterFilter<TLMGlowClampFilter>("GlowClamp");
  TLMFilter::RegisterFilter<TLMShadowFilter>("Shadow");
  TLMFilter::RegisterFilter<TLMShadowClampFilter>("ShadowClamp");
  TLMFilter::RegisterFilter<TLMCheckerboardGeneratorFilter>("CheckerboardGenerator");
  TLMFilter::RegisterFilter<TLMColorGeneratorFilter>("ColorGenerator");
  TLMFilter::RegisterFilter<TLMRandomGeneratorFilter>("RandomGenerator");
  TLMFilter::RegisterFilter<TLMColorClampFilter>("ColorClamp");
  TLMFilter::RegisterFilter<TLMGammaAdjustFilter>("GammaAdjust");
  TLMFilter::RegisterFilter<TLMHueAdjustFilter>("HueAdjust");
  TLMFilter::RegisterFilter<TLMConvolution3X3Filter>("Convolution3X3");
  TLMFilter::RegisterFilter<TLMPixellateFilter>("Pixellate");
  TLMFilter::RegisterFilter<TLMSharpenFilter>("Sharpen");
}

}  // namespace velvora::imaging
