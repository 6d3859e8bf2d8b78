// Every registered filter against a CPU model of its formula: the model samples like the device
// (linear filtering, transparent outside) and stores every pass in 8 bits like the render
// targets, so the rendered output must match within 1 per channel.

#include <gtest/gtest.h>

#include <set>

#include "tests/imaging/ImagingTestUtil.h"

namespace velvora::imaging::test {
namespace {

// Returns a + k·b per channel; with k = 1 - alpha it composites, with a kernel weight it
// accumulates a blur sum.
TVec4 Add(TVec4 a, TVec4 b, float k = 1) {
  for (int i = 0; i < 4; ++i) a[i] += k * b[i];
  return a;
}
TVec4 Scale(TVec4 a, float k) {
  for (float& v : a) v *= k;
  return a;
}
float Sat(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Fractional part via floor, so it stays in [0, 1) for negative input too: Frac(-0.25) is 0.75.
float Frac(float v) { return v - std::floor(v); }

// One Gaussian pass of radius r over a picture lying at extent `in`; returns the pass's output
// and its extent.
TPic GaussPass(const TPic& p, TLMRect& extent, float r, bool vertical, bool clamped) {
  // The kernel gives the tap weights, the number of taps and Quality, the distance in texels
  // between taps.
  const TLMGaussianKernel k = GaussianKernel(r);
  // How far the blur spreads past each edge; a clamped blur keeps its extent, so it grows by
  // nothing.
  const float g = clamped ? 0.0f : float(GaussianGrowth(r));
  // A horizontal pass widens only left and right, a vertical pass only top and bottom, so after
  // both the extent has grown by g on every side.
  const TLMRect out = vertical ? RectInflate(extent, 0, g, 0, g) : RectInflate(extent, g, 0, g, 0);
  // Tap spacing in normalised coordinates of this pass's input: a Quality of 2 on the 24-wide
  // picture is 2/24 per tap.
  const float step = vertical ? k.Quality / float(p.H) : k.Quality / float(p.W);
  // The output is as large as the grown extent, and the input is placed g pixels in along the
  // blurred axis so its texels keep their positions.
  TPic result = Draw(int(std::nearbyint(out.Width())), int(std::nearbyint(out.Height())),
                     vertical ? 0 : g, vertical ? g : 0, float(p.W), float(p.H), [&](float u, float v) {
                       // The centre tap takes Weights[0]; each further weight is shared by the
                       // pair of taps i steps before and after the centre.
                       TVec4 s = Scale(p.Sample(u, v), k.Weights[0]);
                       for (int i = 1; i < k.KernelSize; ++i) {
                         const float d = float(i) * step;
                         const TVec4 a = vertical ? p.Sample(u, v - d) : p.Sample(u - d, v);
                         const TVec4 b = vertical ? p.Sample(u, v + d) : p.Sample(u + d, v);
                         s = Add(s, Add(a, b), k.Weights[i]);
                       }
                       return s;
                     });
  // The caller's extent follows the pass; the vertical pass and the case's expected extent both
  // depend on it.
  extent = out;
  return result;
}

// Horizontal then vertical, with the intermediate picture stored in 8 bits just as the device
// stores its first pass.
TPic Gauss(const TPic& p, TLMRect& extent, float r, bool clamped) {
  TPic h = GaussPass(p, extent, r, false, clamped);
  return GaussPass(h, extent, r, true, clamped);
}

// Resamples p, which lies at extent, into the window rect; the offset places p relative to the
// window's corner, and parts of the window beyond p come out transparent.
TPic Crop(const TPic& p, const TLMRect& extent, const TLMRect& rect) {
  return Draw(int(std::nearbyint(rect.Width())), int(std::nearbyint(rect.Height())),
              extent.X() - rect.X(), extent.Y() - rect.Y(), float(p.W), float(p.H),
              [&](float u, float v) { return p.Sample(u, v); });
}

// Rec. 709 luminance times colour and intensity in the colour channels; alpha passes through
// untouched.
TPic Mono(const TPic& p, TLMColorF color, float intensity) {
  return Point(p, [&](const TPic& in, float u, float v) {
    const TVec4 c = in.Sample(u, v);
    const float L = 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
    return TVec4{L * intensity * color.R, L * intensity * color.G, L * intensity * color.B, c[3]};
  });
}

// Premultiplied source-over: the top plus the back scaled by what the top's alpha leaves, e.g. a
// top alpha of 0.25 keeps 0.75 of the back; both are sampled at the same normalised coordinates,
// so they must share an extent.
TPic Over(const TPic& top, const TPic& back) {
  return Point(top, [&](const TPic& in, float u, float v) {
    const TVec4 c = in.Sample(u, v);
    return Add(c, back.Sample(u, v), 1 - c[3]);
  });
}

// The affine filters' draw: the quad (0, 0, w, h) through `affine` onto a W x H target.
TPic Affine(const TPic& p, const TLMMatrix& affine, int W, int H) {
  // Pixels are mapped backward: each target pixel finds its source point through the inverse.
  const TLMMatrix inverse = MatrixInverse(affine);
  TPic out(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // Pixel centre in clip space, x from -1 at the left to 1 at the right and y from 1 at the
      // top to -1 at the bottom.
      const TLMPoint o{(float(x) + 0.5f) / float(W) * 2 - 1, 1 - (float(y) + 0.5f) / float(H) * 2};
      const TLMPoint q = PointTransform(o, inverse);
      // Back to the source's uv, rescaled by W/p.W and H/p.H because the quad is laid out in
      // target pixels while the picture is p.W by p.H.
      const float u = (q.X + 1) / 2 * float(W) / float(p.W), v = (-q.Y + 1) / 2 * float(H) / float(p.H);
      // Points that fall outside the picture leave the pixel as the new picture was made.
      if (u < 0 || v < 0 || u > 1 || v > 1) continue;
      TVec4 c = p.Sample(u, v);
      // Rounded to 8 bits, as the device's render target stores it.
      for (float& ch : c) ch = Quantize(ch);
      out.At(x, y) = c;
    }
  return out;
}

// Builds the clip-space matrix the affine filters use: the pixel-space transform t wrapped between
// scales by (W, H) and (1/W, 1/H), combined with a shift of the inflation into clip units,
// 2·inflate/size, with y negated because clip y points up.
TLMMatrix AffineOf(const TLMMatrix& t, TLMPoint inflate, float W, float H) {
  TLMMatrix m = MatrixTranslate(2 * inflate.X / W, -2 * inflate.Y / H);
  m = MatrixMultiply(m, MatrixScale(W, H));
  m = MatrixMultiply(m, t);
  return MatrixMultiply(m, MatrixScale(1 / W, 1 / H));
}

// One row of the test: the filter to build, the parameters set on it, the CPU model to compare
// against and how close the two must be.
struct TCase {
  using TSetup = std::function<void(TLMFilter&, TLMImage* input, TLMImage* background)>;
  using TReference = std::function<TPic(const TPic& in, const TPic& bg, TLMRect& extent)>;
  TCase(const char* name, const char* label, TSetup setup, TReference reference, int tolerance = 1,
        std::function<TPic(const TPic&)> prepare = {})
      : Name(name), Label(label), Setup(std::move(setup)), Reference(std::move(reference)),
        Tolerance(tolerance), Prepare(std::move(prepare)) {}
  const char* Name;   // registered filter name
  const char* Label;  // what the case shows
  TSetup Setup;
  // The model's output and the output extent, for the test picture at (0, 0).
  TReference Reference;
  // Steps of 8 bits allowed; more than 1 only where a rounding step of an inner pass is
  // multiplied by the formula (Glow's intensity 2 doubles its blur's last bit).
  int Tolerance;
  // The picture the case runs on, made from the test picture (default: as it is).
  std::function<TPic(const TPic&)> Prepare;
};

// Posterizing steps at multiples of 1/levels; linear filtering at a texel centre may land a
// hair below the texel's value, so the case keeps its input 3/255 clear below those steps.
TPic AwayFromSteps(const TPic& p, float levels) {
  TPic out = p;
  for (TVec4& c : out.Px)
    for (int i = 0; i < 3; ++i) {
      const float t = c[i] * levels;
      // A channel within 3/255 of a step moves 3/255 down, e.g. with 4 levels 0.5 (t = 2) becomes
      // about 0.488 and posterizes to 0.25 without ambiguity; zero is left alone since floor
      // already maps it to 0.
      if (c[i] > 0 && std::fabs(t - std::nearbyint(t)) < 3 / 255.0f * levels) c[i] = std::max(0.0f, c[i] - 3 / 255.0f);
    }
  return out;
}

// Shared by the set-up and the model of ColorMonochrome so both use one colour.
const TLMColorF kTint{1, 0.5f, 0.25f, 1};

std::vector<TCase> Cases() {
  // Every input-taking case hands over its picture this way, as an object value under InputImage.
  auto image = [](TLMFilter& f, TLMImage* in) { f.SetValue("InputImage", TLMValue(static_cast<TObject*>(in))); };
  return {
      {"Crop", "a window half outside the picture: the rest is transparent",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         // The window starts 3 rows above the picture, so its top rows have nothing to sample.
         f.SetValue("InputRect", TLMRect(5, -3, 16, 10));
       },
       [](const TPic& in, const TPic&, TLMRect& e) {
         const TLMRect r(5, -3, 16, 10);
         TPic out = Crop(in, e, r);
         e = r;
         return out;
       }},
      {"AffineTransform", "90 degrees: the extent turns, nothing is cut",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         f.SetValue("InputTransform", MatrixRotation(90));
       },
       [](const TPic& in, const TPic&, TLMRect& e) {
         // Bounds of the turned corners: +-h/w across, +-w/h down.
         const float w = float(in.W), h = float(in.H);
         // This equals ((h - w)/2, (w - h)/2): for the 24 x 20 picture (-2, 2), so the extent
         // narrows by 2 on each side and deepens by 2 on each side, turning 24 x 20 into 20 x 24.
         const TLMPoint lt{(h / w - 1) * w / 2, (w / h - 1) * h / 2};
         e = RectInflate(e, lt.X, lt.Y, lt.X, lt.Y);
         // The inflation enters the matrix so the turned picture lands inside the new extent.
         return Affine(in, AffineOf(MatrixRotation(90), lt, e.Width(), e.Height()), int(e.Width()), int(e.Height()));
       }},
      {"AffineClamp", "half size in the picture's own frame, extent kept",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         f.SetValue("InputTransform", MatrixScale(0.5f, 0.5f));
         // Passing the input's own extent as InputRect keeps the output at 24 x 20, so the model
         // leaves e alone.
         f.SetValue("InputRect", in->Extent());
       },
       [](const TPic& in, const TPic&, TLMRect&) {
         return Affine(in, AffineOf(MatrixScale(0.5f, 0.5f), {0, 0}, float(in.W), float(in.H)), in.W, in.H);
       }},
      {"Rotation", "-90 degrees through the inner affine filter",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         f.SetValue("InputAngle", -90.0f);
       },
       [](const TPic& in, const TPic&, TLMRect& e) {
         const float w = float(in.W), h = float(in.H);
         // A turn by -90 degrees has the same bounds as +90, so the same inflation applies.
         const TLMPoint lt{(h / w - 1) * w / 2, (w / h - 1) * h / 2};
         e = RectInflate(e, lt.X, lt.Y, lt.X, lt.Y);
         return Affine(in, AffineOf(MatrixRotation(-90), lt, e.Width(), e.Height()), int(e.Width()), int(e.Height()));
       }},
      {"GaussianBlur", "radius 3: step 1, extent grows by 9",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         f.SetValue("InputRadius", 3.0f);
       },
       [](const TPic& in, const TPic&, TLMRect& e) { return Gauss(in, e, 3, false); }},
      {"GaussianBlur", "radius 20: step 2",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         f.SetValue("InputRadius", 20.0f);
       },
       [](const TPic& in, const TPic&, TLMRect& e) { return Gauss(in, e, 20, false); }},
      {"GaussianBlur", "radius 0: a copy",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         f.SetValue("InputRadius", 0.0f);
       },
       [](const TPic& in, const TPic&, TLMRect&) { return in; }},
      {"GaussianBlurClamp", "radius 50: step 3, extent kept",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         f.SetValue("InputRadius", 50.0f);
       },
       [](const TPic& in, const TPic&, TLMRect& e) { return Gauss(in, e, 50, true); }},
      {"BoxBlur", "radius 2: 16 samples on the axes",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         f.SetValue("InputRadius", 2.0f);
       },
       [](const TPic& in, const TPic&, TLMRect&) {
         return Point(in, [](const TPic& p, float u, float v) {
           TVec4 s{};
           // Four taps per direction at 0, 2, 4 and 6 texels along both axes, so the centre enters
           // four times; all 16 samples weigh 1/16.
           for (int i = 0; i < 4; ++i) {
             const float dx = float(i) * 2 / float(p.W), dy = float(i) * 2 / float(p.H);
             s = Add(s, Add(Add(p.Sample(u + dx, v), p.Sample(u - dx, v)), Add(p.Sample(u, v + dy), p.Sample(u, v - dy))));
           }
           return Scale(s, 1.0f / 16);
         });
       }},
      {"ColorInvert", "a - rgb",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) { image(f, in); },
       [](const TPic& in, const TPic&, TLMRect&) {
         return Point(in, [](const TPic& p, float u, float v) {
           const TVec4 c = p.Sample(u, v);
           // On premultiplied colour a channel inverts to alpha minus itself, so a transparent
           // pixel stays all zero.
           return TVec4{c[3] - c[0], c[3] - c[1], c[3] - c[2], c[3]};
         });
       }},
      {"ColorMonochrome", "luminance times colour and intensity 1.5",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         f.SetValue("InputColor", kTint);
         f.SetValue("InputIntensity", 1.5f);
       },
       [](const TPic& in, const TPic&, TLMRect&) { return Mono(in, kTint, 1.5f); }},
      {"ColorPosterize", "4 levels",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         f.SetValue("InputLevels", 4.0f);
       },
       [](const TPic& in, const TPic&, TLMRect&) {
         return Point(in, [](const TPic& p, float u, float v) {
           const TVec4 c = p.Sample(u, v);
           // Each colour channel drops to the step at or below it, e.g. 0.6 becomes floor(2.4)/4 =
           // 0.5; alpha is kept.
           return TVec4{std::floor(c[0] * 4) / 4, std::floor(c[1] * 4) / 4, std::floor(c[2] * 4) / 4, c[3]};
         });
       },
       1, [](const TPic& p) { return AwayFromSteps(p, 4); }},
      {"MaskToAlpha", "red everywhere",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) { image(f, in); },
       [](const TPic& in, const TPic&, TLMRect&) {
         return Point(in, [](const TPic& p, float u, float v) {
           // The red channel becomes every channel, alpha included.
           const float r = p.Sample(u, v)[0];
           return TVec4{r, r, r, r};
         });
       }},
      {"SepiaTone", "intensity 0.8 scales all four channels",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         f.SetValue("InputIntensity", 0.8f);
       },
       [](const TPic& in, const TPic&, TLMRect&) {
         return Point(in, [](const TPic& p, float u, float v) {
           const TVec4 c = p.Sample(u, v);
           // Each sepia row is clamped to 1 before the intensity scales it, and alpha is scaled
           // alike, e.g. alpha 1 becomes 0.8.
           const TVec4 s{Sat(0.393f * c[0] + 0.769f * c[1] + 0.189f * c[2]),
                         Sat(0.349f * c[0] + 0.686f * c[1] + 0.168f * c[2]),
                         Sat(0.272f * c[0] + 0.534f * c[1] + 0.131f * c[2]), c[3]};
           return Scale(s, 0.8f);
         });
       }},
      {"SourceOverCompositing", "the picture over a checker background",
       [=](TLMFilter& f, TLMImage* in, TLMImage* bg) {
         image(f, in);
         // The device gets the checker as an image while the model gets the same checker as a
         // TPic.
         f.SetValue("InputBackgroundImage", TLMValue(static_cast<TObject*>(bg)));
       },
       [](const TPic& in, const TPic& bg, TLMRect&) { return Over(in, bg); }},
      {"Glow", "defaults: radius 5, red, intensity 2, over the padded picture",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) { image(f, in); },
       [](const TPic& in, const TPic&, TLMRect& e) {
         // The blur grows e, the picture is padded into the grown extent, then laid over the blur
         // tinted red at intensity 2.
         const TLMRect inExtent = e;
         const TPic blur = Gauss(in, e, 5, false);
         // Cropping from the old extent puts the unblurred picture back in its place inside the
         // larger window, transparent around it.
         const TPic padded = Crop(in, inExtent, e);
         return Over(padded, Mono(blur, TLMColorF{1, 0, 0, 1}, 2));
       },
       2},
      {"GlowClamp", "radius 4, green, inside the picture",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         f.SetValue("InputRadius", 4.0f);
         f.SetValue("InputColor", TLMColorF{0, 1, 0, 1});
       },
       [](const TPic& in, const TPic&, TLMRect& e) {
         TLMRect be = e;
         // The blur works on a copy of the extent, so e stays the picture's extent and the picture
         // needs no padding.
         const TPic blur = Gauss(in, be, 4, true);
         return Over(in, Mono(blur, TLMColorF{0, 1, 0, 1}, 2));
       },
       2},
      {"Shadow", "defaults: radius 3, black at 0.5, moved 3 down",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) { image(f, in); },
       [](const TPic& in, const TPic&, TLMRect& e) {
         const TLMRect inExtent = e;
         TLMRect be = e;
         const TPic blur = Gauss(in, be, 3, false);
         // The output covers the blur and the blur moved 3 down, so it reaches 3 rows further down
         // than the blur alone.
         const TLMRect area = RectUnion(be, RectOffset(be, 0, 3));
         const TPic top = Crop(in, inExtent, area);
         // Reading the tinted blur through a window shifted 3 up draws each shadow pixel 3 rows
         // below where the blur had it.
         const TPic shadow = Crop(Mono(blur, TLMColorF{0, 0, 0, 1}, 0.5f), be, RectOffset(area, 0, -3));
         e = area;
         return Over(top, shadow);
       }},
      {"ShadowClamp", "offset set as a point value; the clamped shadow does not move",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         f.SetValue("InputOffset", TLMPoint{4, 2});
       },
       [](const TPic& in, const TPic&, TLMRect& e) {
         TLMRect be = e;
         // Clamped, the shadow keeps the picture's extent and does not move, so the model
         // composites without any shift.
         const TPic blur = Gauss(in, be, 3, true);
         return Over(in, Mono(blur, TLMColorF{0, 0, 0, 1}, 0.5f));
       }},
      {"CheckerboardGenerator", "squares of 3 over a 20 x 14 rectangle",
       [](TLMFilter& f, TLMImage*, TLMImage*) {
         // A generator takes no input; its output extent is the rectangle given.
         f.SetValue("InputRect", TLMRect(2, 1, 20, 14));
         f.SetValue("InputWidth", 3.0f);
         f.SetValue("InputColor2", TLMColorF{0, 0, 0.5f, 0.5f});
       },
       [](const TPic&, const TPic&, TLMRect& e) {
         e = TLMRect(2, 1, 20, 14);
         return Draw(20, 14, 0, 0, 20, 14, [](float u, float v) {
           // Squares count from the rectangle's own corner, not from the origin; even sums take
           // white, the first colour the case leaves unset, and odd sums InputColor2.
           const float k = std::floor(u * 20 / 3) + std::floor(v * 14 / 3);
           return std::fmod(k, 2.0f) == 0 ? TVec4{1, 1, 1, 1} : TVec4{0, 0, 0.5f, 0.5f};
         });
       }},
      {"ColorGenerator", "one colour",
       [](TLMFilter& f, TLMImage*, TLMImage*) {
         f.SetValue("InputRect", TLMRect(0, 0, 7, 5));
         f.SetValue("InputColor", TLMColorF{0.2f, 0.4f, 0.1f, 0.6f});
       },
       [](const TPic&, const TPic&, TLMRect& e) {
         e = TLMRect(0, 0, 7, 5);
         // The colour is written as given, with its 0.6 alpha.
         return Draw(7, 5, 0, 0, 7, 5, [](float, float) { return TVec4{0.2f, 0.4f, 0.1f, 0.6f}; });
       }},
      {"ColorClamp", "every channel between its bounds",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         f.SetValue("InputMinColor", TLMColorF{0.2f, 0.1f, 0, 0});
         f.SetValue("InputMaxColor", TLMColorF{0.8f, 0.9f, 0.7f, 0.9f});
       },
       [](const TPic& in, const TPic&, TLMRect&) {
         return Point(in, [](const TPic& p, float u, float v) {
           const TVec4 c = p.Sample(u, v), lo{0.2f, 0.1f, 0, 0}, hi{0.8f, 0.9f, 0.7f, 0.9f};
           TVec4 o;
           // Alpha is clamped too, to at most 0.9.
           for (int i = 0; i < 4; ++i) o[i] = std::min(std::max(c[i], lo[i]), hi[i]);
           return o;
         });
       }},
      {"GammaAdjust", "power 2",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         f.SetValue("InputPower", 2.0f);
       },
       [](const TPic& in, const TPic&, TLMRect&) {
         return Point(in, [](const TPic& p, float u, float v) {
           const TVec4 c = p.Sample(u, v);
           // Only colour channels are squared, e.g. 0.5 becomes 0.25.
           return TVec4{std::pow(c[0], 2.0f), std::pow(c[1], 2.0f), std::pow(c[2], 2.0f), c[3]};
         });
       }},
      {"HueAdjust", "a quarter turn",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         f.SetValue("InputAngle", 90.0f);
       },
       [](const TPic& in, const TPic&, TLMRect&) {
         return Point(in, [](const TPic& p, float u, float v) {
           const TVec4 c = p.Sample(u, v);
           // P and Q sort the channels so Q[0] is the largest, carrying the hue offset of
           // whichever channel that was.
           const TVec4 P = c[1] < c[2] ? TVec4{c[2], c[1], -1, 2.0f / 3} : TVec4{c[1], c[2], 0, -1.0f / 3};
           const TVec4 Q = c[0] < P[0] ? TVec4{P[0], P[1], P[3], c[0]} : TVec4{c[0], P[1], P[2], P[0]};
           // Chroma is the largest channel minus the smaller of the other two, and lightness sits
           // halfway down it.
           const float C = Q[0] - std::min(Q[3], Q[1]);
           // The tiny term keeps grey (C = 0) from dividing by zero; every output channel then
           // equals L, so grey passes unchanged.
           const float H = std::fabs((Q[3] - Q[1]) / (6 * C + 1e-10f) + Q[2]);
           const float L = Q[0] - C / 2;
           // For pure red (1, 0, 0): H is 0, C is 1 and L is 0.5, so h is 0.25 and the channels
           // rebuild to (0.5, 1, 0).
           const float h = Frac(H + 90.0f / 360);
           return TVec4{(Sat(std::fabs(6 * h - 3) - 1) - 0.5f) * C + L, (Sat(2 - std::fabs(6 * h - 2)) - 0.5f) * C + L,
                        (Sat(2 - std::fabs(6 * h - 4)) - 0.5f) * C + L, c[3]};
         });
       }},
      {"Convolution3X3", "an edge kernel with bias 0.5: w(dx, dy) is row dy, column dx",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         TLMMatrix m;
         // Matrix rows are dy from -1 to 1 and columns dx, matching the model's w table.
         m.m11 = -1, m.m12 = 0, m.m13 = 0.5f;
         m.m21 = 0, m.m22 = 1, m.m23 = 0;
         m.m31 = -0.25f, m.m32 = 0, m.m33 = 0.75f;
         f.SetValue("InputWeights", m);
         f.SetValue("InputBias", 0.5f);
       },
       [](const TPic& in, const TPic&, TLMRect&) {
         const float w[3][3] = {{-1, 0, 0.5f}, {0, 1, 0}, {-0.25f, 0, 0.75f}};  // [dy + 1][dx + 1]
         return Point(in, [&](const TPic& p, float u, float v) {
           // The bias starts every channel, alpha included, at 0.5 before the nine weighted taps;
           // the sum is then clamped to [0, 1].
           TVec4 s{0.5f, 0.5f, 0.5f, 0.5f};
           for (int dy = -1; dy <= 1; ++dy)
             for (int dx = -1; dx <= 1; ++dx)
               s = Add(s, p.Sample(u + float(dx) / float(p.W), v + float(dy) / float(p.H)), w[dy + 1][dx + 1]);
           for (float& ch : s) ch = Sat(ch);
           return s;
         });
       }},
      {"Pixellate", "cells of 4, sampled at their centres",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         f.SetValue("InputScale", 4.0f);
       },
       [](const TPic& in, const TPic&, TLMRect&) {
         return Point(in, [](const TPic& p, float u, float v) {
           // A pixel at x 5.5 lies in cell 1 (texels 4 to 7) and reads x 6, where linear filtering
           // blends texels 5 and 6.
           const float x = std::floor(u * float(p.W) / 4) * 4 + 2, y = std::floor(v * float(p.H) / 4) * 4 + 2;
           return p.Sample(x / float(p.W), y / float(p.H));
         });
       }},
      {"Sharpen", "amount 1.5 along the diagonal",
       [=](TLMFilter& f, TLMImage* in, TLMImage*) {
         image(f, in);
         f.SetValue("InputAmount", 1.5f);
       },
       [](const TPic& in, const TPic&, TLMRect&) {
         return Point(in, [](const TPic& p, float u, float v) {
           const TVec4 c = p.Sample(u, v);
           const float dx = 1.0f / float(p.W), dy = 1.0f / float(p.H);
           const TVec4 a = p.Sample(u - dx, v - dy), b = p.Sample(u + dx, v + dy);
           TVec4 o{};
           // Colour is pushed by the difference between the upper-left and lower-right neighbours;
           // alpha comes from the centre.
           for (int i = 0; i < 3; ++i) o[i] = c[i] + 1.5f * (a[i] - b[i]);
           o[3] = c[3];
           return o;
         });
       }},
  };
}

TEST(FilterArithmetic, EachFilterMatchesItsFormulaWithinOnePerChannel) {
  REQUIRE_GPU();
  // One 24 x 20 picture serves every case.
  const TPic picture = MakeTestPicture(24, 20);
  TPic checker(24, 20);
  // Opaque 4-texel squares as the SourceOverCompositing background.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 24; ++x)
      checker.At(x, y) = ((x / 4 + y / 4) % 2) ? TVec4{0.2f, 0.6f, 0.2f, 1} : TVec4{0.4f, 0.4f, 0.8f, 1};
  // Passing the checker through Point stores it in 8 bits, the same values the device image holds.
  checker = Point(checker, [](const TPic& p, float u, float v) { return p.Sample(u, v); });
  auto background = ImageOf(checker);
  std::set<std::string> covered;
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(std::string(c.Name) + ": " + c.Label);
    // Only Posterize nudges its input; every other case uses the picture as made.
    const TPic source = c.Prepare ? c.Prepare(picture) : picture;
    auto input = ImageOf(source);
    auto filter = TLMFilter::CreateWithName(c.Name);
    c.Setup(*filter, input.get(), background.get());
    // The model starts from the picture's extent at the origin and moves it where the filter
    // would.
    TLMRect extent(0, 0, float(picture.W), float(picture.H));
    const TPic expected = c.Reference(source, checker, extent);
    TLMImage* output = filter->OutputImage();
    const TPic actual = ReadImage(*output);
    // Extents must agree to 1e-3 as well as pixels, so a wrong growth or shift fails even when
    // colours match.
    EXPECT_NEAR(output->Extent().X(), extent.X(), 1e-3);
    EXPECT_NEAR(output->Extent().Y(), extent.Y(), 1e-3);
    EXPECT_NEAR(output->Extent().Width(), extent.Width(), 1e-3);
    EXPECT_NEAR(output->Extent().Height(), extent.Height(), 1e-3);
    std::string where;
    // MaxDiff returns the largest difference in 8-bit steps and where it lies; the sizes are
    // printed since differing shapes also show up here.
    EXPECT_LE(MaxDiff(actual, expected, &where), c.Tolerance) << "at " << where << " (" << actual.W << "x"
                                                   << actual.H << " vs " << expected.W << "x" << expected.H << ")";
    // A set, so filters with several cases count once.
    covered.insert(c.Name);
  }
  // RandomGenerator is checked on its own below; every other registered filter has a case.
  covered.insert("RandomGenerator");
  // A registered filter without a case here makes the counts differ.
  EXPECT_EQ(covered.size(), TLMFilter::FilterNames().size());
}

// The generator's hash amplifies the last bits of sin() 43758-fold, and the device's sin is an
// approximation: the values agree in most pixels, the rest stay uniform noise.
TEST(FilterArithmetic, RandomGeneratorFollowsItsHash) {
  REQUIRE_GPU();
  auto filter = TLMFilter::CreateWithName("RandomGenerator");
  filter->SetValue("InputRect", TLMRect(0, 0, 32, 32));
  const TPic actual = ReadImage(*filter->OutputImage());
  const TPic expected = Draw(32, 32, 0, 0, 32, 32, [](float u, float v) {
    // The model evaluates the same hash on the CPU at each pixel's uv.
    const float d = std::sin(12.9898f * u + 78.233f * v);
    return TVec4{Frac(43758.547f * d), Frac(65445.855f * d), Frac(12432.345f * d), 1};
  });
  ASSERT_EQ(actual.W, 32);
  int close = 0;
  double mean = 0;
  for (size_t i = 0; i < actual.Px.size(); ++i) {
    EXPECT_EQ(actual.Px[i][3], 1.0f);
    // A red value within 2/255 of the model counts as agreeing.
    if (std::fabs(actual.Px[i][0] - expected.Px[i][0]) <= 2 / 255.0f) ++close;
    mean += actual.Px[i][0];
  }
  mean /= double(actual.Px.size());
  // More than half the pixels must agree, and the red mean must lie near 0.5 as uniform noise
  // would.
  EXPECT_GT(close, int(actual.Px.size()) / 2);
  EXPECT_NEAR(mean, 0.5, 0.1);
}

}  // namespace
}  // namespace velvora::imaging::test
