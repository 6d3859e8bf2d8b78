// Value types, images, contexts, the filter registry and the filters' caching and errors.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/JpegWriter.h"
#include "tests/imaging/ImagingTestUtil.h"

namespace velvora::imaging::test {
namespace {

// --- value types (no device needed) ---------------------------------------------------------

TEST(LMTypes, ColorToColorRoundsHalvesToEven) {
  // Each case pairs a float colour with the packed value ToColor must give, and Why is streamed
  // into the failure message. The first case shows the packing: alpha in the top byte, then red,
  // so 0xFFFF0000 is opaque red.
  struct {
    TLMColorF Color;
    uint32_t Expected;
    const char* Why;
  } cases[] = {
      {{1, 0, 0, 1}, 0xFFFF0000u, "full channels"},
      {{0.5f / 255, 1.5f / 255, 2.5f / 255, 127.5f / 255}, 0x80000202u,
       "0.5 -> 0, 1.5 -> 2, 2.5 -> 2, 127.5 -> 128: ties go to the even neighbour"},
      {{-0.2f, 1.7f, 0.1f, 0}, 0x0000FF1Au, "out of range channels clamp; 25.5 -> 26 is no tie in floats"},
  };
  // In the third case, green 1.7 clamps to 255 (0xFF) and red -0.2 clamps to 0. Blue 0.1f * 255
  // lands a little above 25.5 in float, so it rounds up to 26 (0x1A) even though 26 is not the
  // even neighbour.
  for (const auto& c : cases) EXPECT_EQ(c.Color.ToColor(), c.Expected) << c.Why;
}

// Rotation and inversion go through floating-point trigonometry and division, so those results are
// compared with a tolerance; only the scale-then-translate point is compared exactly.
TEST(LMTypes, MatrixMath) {
  // Row vectors: [x y 1] * M, so a rotation of 90 degrees takes (1, 0) to (0, 1).
  const TLMPoint turned = PointTransform({1, 0}, MatrixRotation(90));
  EXPECT_NEAR(turned.X, 0, 1e-6);
  EXPECT_NEAR(turned.Y, 1, 1e-6);
  // Translation sits in m31, m32; multiplication applies the left matrix first.
  const TLMMatrix m = MatrixMultiply(MatrixScale(2, 3), MatrixTranslate(5, -1));
  // Scale first, then translate: (1, 1) scales to (2, 3), then moves by (5, -1) to (7, 2).
  EXPECT_EQ(PointTransform({1, 1}, m), (TLMPoint{7, 2}));
  // The determinant comes from the linear part alone, 2 * 3 = 6; the translation in m31 and m32
  // does not change it.
  EXPECT_NEAR(MatrixDeterminant(m), 6, 1e-6);
  // The inverse of the product must undo both steps, taking (7, 2) back to (1, 1).
  const TLMPoint back = PointTransform({7, 2}, MatrixInverse(m));
  EXPECT_NEAR(back.X, 1, 1e-6);
  EXPECT_NEAR(back.Y, 1, 1e-6);
  // A zero x scale collapses the plane, so no inverse exists and MatrixInverse returns the
  // default-constructed matrix instead of throwing.
  EXPECT_EQ(MatrixInverse(MatrixScale(0, 1)), TLMMatrix()) << "singular: identity";

  // 3D: rotation about z by 90 degrees, then a perspective of distance 4 (w = 1 - z / 4).
  const TLMPoint3D p = Point3DTransform({1, 0, 0}, Matrix3DRotation({0, 0, 1}, 90));
  EXPECT_NEAR(p.X, 0, 1e-6);
  EXPECT_NEAR(p.Y, 1, 1e-6);
  // With w = 1 - z / 4, the point at z = 2 gets w = 0.5, and dividing by w doubles each
  // coordinate: x goes from 2 to 4 and z from 2 to 4.
  const TLMPoint3D q = Point3DTransform({2, 2, 2}, Matrix3DPerspective(4));
  EXPECT_NEAR(q.X, 4, 1e-6);
  EXPECT_NEAR(q.Z, 4, 1e-6);
  // A uniform scale of 2 on three axes gives determinant 2 * 2 * 2 = 8, and the translation does
  // not affect it; the round trip through the inverse must return (1, 1, 1).
  const TLMMatrix3D t = Matrix3DMultiply(Matrix3DScale(2, 2, 2), Matrix3DTranslation(1, 2, 3));
  EXPECT_NEAR(Matrix3DDeterminant(t), 8, 1e-5);
  const TLMPoint3D r = Point3DTransform(Point3DTransform({1, 1, 1}, t), Matrix3DInverse(t));
  EXPECT_NEAR(r.X, 1, 1e-5);
  EXPECT_NEAR(r.Z, 1, 1e-5);
}

TEST(LMTypes, Rectangles) {
  // Rectangles are left, top, width, height, so b spans x 5..15 and y -5..5.
  const TLMRect a(0, 0, 10, 10), b(5, -5, 10, 10);
  EXPECT_EQ(RectUnion(a, b), TLMRect(0, -5, 15, 15));
  // The overlap of x 0..10 with 5..15 and of y 0..10 with -5..5 is x 5..10, y 0..5, which is (5,
  // 0, 5, 5).
  EXPECT_EQ(RectIntersect(a, b), TLMRect(5, 0, 5, 5));
  EXPECT_TRUE(RectIntersect(a, TLMRect(20, 20, 1, 1)).Empty());
  // The default rectangle is empty, so the union returns b unchanged rather than stretching it to
  // reach the origin.
  EXPECT_EQ(RectUnion(TLMRect(), b), b) << "an empty rectangle adds nothing";
  // The four amounts widen left, top, right and bottom: left -1, top -2, width 10 + 1 + 3 = 14,
  // height 10 + 2 + 4 = 16.
  EXPECT_EQ(RectInflate(a, 1, 2, 3, 4), TLMRect(-1, -2, 14, 16));
  // The three points run over x -2..3 and y -1..4, so width and height are both 5.
  EXPECT_EQ(RectBounds({{3, 1}, {-2, 4}, {0, -1}}), TLMRect(-2, -1, 5, 5));
  EXPECT_TRUE(PointInRect({0, 0}, a));
  // Containment is half-open: x = 10 equals left + width and falls outside, while (0, 0) on the
  // top-left corner counts as inside.
  EXPECT_FALSE(PointInRect({10, 5}, a)) << "right edge is outside";
}

TEST(LMTypes, ConvertPixels) {
  const uint8_t rgb[6] = {10, 20, 30, 40, 50, 60};
  uint8_t bgra[8] = {};
  // RGB to BGRA swaps red and blue and fills alpha with 255 because the source has none; two
  // pixels read 6 bytes and write 8.
  ConvertPixels(rgb, TLMPixelFormat::pfRGB, bgra, TLMPixelFormat::pfBGRA, 2);
  EXPECT_EQ(std::vector<uint8_t>(bgra, bgra + 8), (std::vector<uint8_t>{30, 20, 10, 255, 60, 50, 40, 255}));
  uint8_t bgr[6] = {};
  // BGRA to BGR keeps the channel order and drops the alpha byte.
  ConvertPixels(bgra, TLMPixelFormat::pfBGRA, bgr, TLMPixelFormat::pfBGR, 2);
  EXPECT_EQ(std::vector<uint8_t>(bgr, bgr + 6), (std::vector<uint8_t>{30, 20, 10, 60, 50, 40}));
  try {
    // pfNone has no byte layout, so the conversion throws before writing anything to the
    // destination.
    ConvertPixels(rgb, TLMPixelFormat::pfNone, bgra, TLMPixelFormat::pfBGRA, 1);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid pixel format");
  }
}

TEST(LMTypes, PropertiesByName) {
  TLMColorMonochromeFilter filter;
  // Only the class's own properties, in declaration order.
  EXPECT_EQ(filter.PropertyNames(), (std::vector<std::string>{"InputImage", "InputColor", "InputIntensity"}));
  // Name lookup ignores case, so the lower-case spelling still finds InputIntensity.
  EXPECT_TRUE(filter.PropertyExists("inputintensity"));
  EXPECT_TRUE(filter.PropertyExists("OutputImage")) << "inherited, readable by name";
  EXPECT_FALSE(filter.PropertyExists("InputRadius"));
  EXPECT_EQ(filter.GetValue("InputIntensity").Kind(), TLMValueKind::ivFloat);
  EXPECT_EQ(filter.GetValue("InputColor").AsColor(), (TLMColorF{1, 1, 1, 1}));
  // An unknown name yields a null value rather than an exception, unlike the type mismatch in
  // SetValue below.
  EXPECT_EQ(filter.GetValue("NoSuch").Kind(), TLMValueKind::ivNull);
  filter.SetValue("InputIntensity", 3);  // an integer value for a float property
  // The integer stored by name comes back through the typed getter as the float 3.0.
  EXPECT_EQ(filter.InputIntensity(), 3.0f);
  try {
    // A float cannot go into a colour property; SetValue throws instead of converting.
    filter.SetValue("InputColor", 1.0f);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid property type");
  }
}

TEST(LMTypes, DictionaryIsSortedAndIgnoresCase) {
  TLMObjectDictionary<TLMImage> d;
  d.Add("beta", std::make_unique<TLMImage>());
  d.Add("Alpha", std::make_unique<TLMImage>());
  d.Add("gamma", std::make_unique<TLMImage>());
  // Keys come back sorted without regard to case, whatever the insertion order (beta, Alpha,
  // gamma).
  EXPECT_EQ(d.Keys(), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  // Lookups and removal also ignore case: ALPHA, Gamma and BETA find the entries added as Alpha,
  // gamma and beta.
  EXPECT_TRUE(d.ContainsKey("ALPHA"));
  EXPECT_NE(d.TryGetValue("Gamma"), nullptr);
  // Remove reports true when it found the key, and the count drops from 3 to 2.
  EXPECT_TRUE(d.Remove("BETA"));
  EXPECT_EQ(d.Count(), 2);
  d.Clear();
  EXPECT_EQ(d.Count(), 0);
}

// --- Gaussian weights --------------------------------------------------------------------------

TEST(Gaussian, WeightsAndExtents) {
  // Expected sizes worked out from the definition: step q by radius, sigma r / q, tails cut
  // while their mass stays below 1/510 (j stops at 1 at the least).
  struct {
    // Radius passed to both GaussianKernel and GaussianGrowth.
    float Radius;
    // Number of weights for the centre and one side; for radius 0 a single weight of 1 is still
    // stored, which is why the size check uses at least 1.
    int KernelSize;
    // Step by radius: 1 below 20, 2 from 20 below 50, and 3 from 50 upwards in these cases.
    float Quality;
    // Pixels the output grows on each side; in every case this is 3 * radius rounded up, for
    // example 19.9 -> 59.7 -> 60.
    int Growth;
    float Centre;  // Weights[0]
  } cases[] = {
      {0, 0, 1, 0, 1},            // a copy
      {0.5f, 2, 1, 2, 0.78699f},  // the loop always leaves j >= 1
      {5, 15, 1, 15, 0.080083f},
      {19.9f, 62, 1, 60, 0.020087f},  // last radius of step 1
      {20, 31, 2, 60, 0.039985f},     // step 2: sigma 10
      {49.9f, 77, 2, 150, 0.016024f},
      {50, 52, 3, 150, 0.023984f},  // step 3
      {100, 95, 3, 300, 0.012023f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Radius);
    const TLMGaussianKernel k = GaussianKernel(c.Radius);
    EXPECT_EQ(k.KernelSize, c.KernelSize);
    EXPECT_EQ(k.Quality, c.Quality);
    EXPECT_EQ(GaussianGrowth(c.Radius), c.Growth);
    ASSERT_EQ(int(k.Weights.size()), std::max(1, c.KernelSize));
    EXPECT_NEAR(k.Weights[0], c.Centre, 1e-5);
    // Weights hold the centre and one side only, so each side weight counts twice. The centre plus
    // twice the rest must come to 1 after the cut tails are renormalised away.
    double sum = k.Weights[0];
    for (size_t i = 1; i < k.Weights.size(); ++i) sum += 2 * k.Weights[i];
    EXPECT_NEAR(sum, 1, 1e-5) << "renormalised";
    // Weights must fall strictly with distance from the centre, so a flat or rising tail fails
    // here.
    for (size_t i = 1; i < k.Weights.size(); ++i) EXPECT_LT(k.Weights[i], k.Weights[i - 1]);
  }
}

// --- registry ------------------------------------------------------------------------------------

TEST(Registry, NamesCategoriesAndLookups) {
  const auto names = TLMFilter::FilterNames();
  // 26 filters are registered, and the list is sorted ignoring case by SameTextLess.
  ASSERT_EQ(names.size(), 26u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), SameTextLess));
  // The category lookup ignores case (blur finds Blur) and returns its names sorted.
  EXPECT_EQ(TLMFilter::FilterNamesInCategory("blur"),
            (std::vector<std::string>{"BoxBlur", "GaussianBlur", "GaussianBlurClamp"}));
  EXPECT_EQ(TLMFilter::FilterCategories(),
            (std::vector<std::string>{"Blur", "ColorAdjustment", "ColorEffect", "Composite", "Effects",
                                      "Generator", "GeometryAdjustment", "Sharpen", "Stylize"}));
  // Each name makes the class named TLM + name + Filter; lookups ignore case.
  for (const auto& name : names) EXPECT_EQ(TLMFilter::CreateWithName(name)->ClassName(), "TLM" + name + "Filter");
  // The lower-case name still builds the class with the registered capitalisation.
  EXPECT_EQ(TLMFilter::CreateWithName("sepiatone")->ClassName(), "TLMSepiaToneFilter");
  try {
    // An unknown name throws ELMImageException naming the filter, rather than returning null.
    TLMFilter::CreateWithName("Swirl");
    FAIL();
  } catch (const ELMImageException& e) {
    EXPECT_STREQ(e.what(), "Filter Swirl not found");
  }
}

TEST(Registry, ClampedInputsAndDefaults) {
  auto posterize = TLMFilter::CreateWithName("ColorPosterize");
  auto hue = TLMFilter::CreateWithName("HueAdjust");
  auto& p = static_cast<TLMColorPosterizeFilter&>(*posterize);
  auto& h = static_cast<TLMHueAdjustFilter&>(*hue);
  // The default level count is 10; a count below 1 is raised to 1.
  EXPECT_EQ(p.InputLevels(), 10);
  p.SetInputLevels(0);
  EXPECT_EQ(p.InputLevels(), 1);
  // The angle clamps to -180..180 through the typed setter and by name alike: 200 becomes 180 and
  // -500 becomes -180.
  h.SetInputAngle(200);
  EXPECT_EQ(h.InputAngle(), 180);
  h.SetValue("InputAngle", -500.0f);
  EXPECT_EQ(h.InputAngle(), -180);
  auto shadow = TLMFilter::CreateWithName("Shadow");
  // Defaults are also readable through the generic GetValue, without casting to the concrete
  // class.
  EXPECT_EQ(shadow->GetValue("InputOffset").AsPoint(), (TLMPoint{0, 3}));
  EXPECT_EQ(shadow->GetValue("InputOpacity").AsFloat(), 0.5f);
  auto glow = TLMFilter::CreateWithName("Glow");
  EXPECT_EQ(glow->GetValue("InputColor").AsColor(), (TLMColorF{1, 0, 0, 1}));
}

// --- images --------------------------------------------------------------------------------------

TEST(Images, BitsFormatsAndReading) {
  REQUIRE_GPU();
  const uint8_t rgb[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
  // The three-byte input is stored in a BGRA texture with alpha set to 255.
  auto image = TLMImage::CreateWithBits(rgb, TLMPixelFormat::pfRGB, 2, 2);
  EXPECT_EQ(image->Extent(), TLMRect(0, 0, 2, 2));
  EXPECT_EQ(image->Texture()->PixelFormat(), TLMPixelFormat::pfBGRA);
  uint8_t bgra[16];
  image->ReadBits(bgra, TLMPixelFormat::pfBGRA);
  // The first pixel, RGB (255, 0, 0), becomes B 0, G 0, R 255, A 255; the last, (10, 20, 30),
  // becomes 30, 20, 10, 255.
  EXPECT_EQ(std::vector<uint8_t>(bgra, bgra + 16),
            (std::vector<uint8_t>{0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 30, 20, 10, 255}))
      << "alpha 255 everywhere";
  uint8_t back[12];
  // Reading as RGB swaps red and blue back and drops alpha, giving exactly the input bytes.
  image->ReadBits(back, TLMPixelFormat::pfRGB);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 12), std::vector<uint8_t>(rgb, rgb + 12));

  // A default-constructed image has no texture, so ReadBits throws.
  TLMImage empty;
  try {
    empty.ReadBits(bgra, TLMPixelFormat::pfBGRA);
    FAIL();
  } catch (const ELMImageException& e) {
    EXPECT_STREQ(e.what(), "Nothing to read");
  }
}

TEST(Images, BitmapsArePremultipliedOnTheWayInAndStraightOnTheWayOut) {
  REQUIRE_GPU();
  platform::TBitmap bitmap(2, 1, platform::TPixelFormat::pf32bit);
  // Alpha 128, red 255, green 64: premultiplying gives 255 * 128 / 255 = 128 and 64 * 128 / 255 =
  // 32.1 -> 32, read back as B 0, G 32, R 128, A 128.
  bitmap.SetPixel(0, 0, 0x80FF4000u);  // alpha 128: colour times 128 / 255, rounded
  // Alpha 0 zeroes every colour channel, so the colour bits are lost and the pixel reads back as
  // 0.
  bitmap.SetPixel(1, 0, 0x00123456u);  // fully transparent: black
  auto image = TLMImage::CreateWithBitmap(bitmap);
  uint8_t bgra[8];
  image->ReadBits(bgra, TLMPixelFormat::pfBGRA);
  EXPECT_EQ(std::vector<uint8_t>(bgra, bgra + 8), (std::vector<uint8_t>{0, 32, 128, 128, 0, 0, 0, 0}));
  const platform::TBitmap& out = image->Bitmap();
  // Un-premultiplying recovers the input: 128 * 255 / 128 = 255 and 32 * 255 / 128 = 63.75 -> 64.
  EXPECT_EQ(out.Pixel(0, 0), 0x80FF4000u);
  EXPECT_EQ(out.Pixel(1, 0), 0u);
  EXPECT_EQ(&image->Bitmap(), &out) << "cached";
}

TEST(Images, OversizedPicturesAreScaledDownOnLoad) {
  REQUIRE_GPU();
  // 0.9 * min(8192 / 9000, 8192 / 20) = 0.81920: sides 7372 x 16 (truncated).
  platform::TBitmap wide(9000, 20, platform::TPixelFormat::pf24bit);
  // An opaque uniform colour survives resampling, so after scaling the first blue byte is still
  // 0x99 and the last pixel's red and alpha are 0x33 and 0xFF.
  wide.Fill(0xFF336699u);
  auto image = TLMImage::CreateWithBitmap(wide);
  EXPECT_EQ(image->Extent(), TLMRect(0, 0, 7372, 16));
  // The buffer is sized for the scaled extent, 7372 * 16 pixels of 4 bytes, not for the 9000 x 20
  // bitmap.
  std::vector<uint8_t> bgra(size_t(7372) * 16 * 4);
  image->ReadBits(bgra.data(), TLMPixelFormat::pfBGRA);
  EXPECT_EQ(bgra[0], 0x99);
  EXPECT_EQ(bgra[bgra.size() - 2], 0x33);
  EXPECT_EQ(bgra[bgra.size() - 1], 0xFF);
}

TEST(Images, FilesAndBadFiles) {
  REQUIRE_GPU();
  const std::string dir = testing::TempDir();
  platform::TBitmap picture(3, 2, platform::TPixelFormat::pf32bit);
  // Red 255 at alpha 64 premultiplies to 255 * 64 / 255 = 64, so the first pixel must read B 0, G
  // 0, R 64, A 64.
  picture.Fill(0x40FF0000u);  // red at alpha 64
  const std::string png = dir + "velvora_imaging.png";
  platform::SavePngToFile(picture, png);
  auto image = TLMImage::CreateWithFile(png);
  uint8_t bgra[4];
  std::vector<uint8_t> all(3 * 2 * 4);
  // ReadBits writes the whole image, so the buffer holds all 3 x 2 pixels even though only the
  // first is checked.
  image->ReadBits(all.data(), TLMPixelFormat::pfBGRA);
  std::copy(all.begin(), all.begin() + 4, bgra);
  EXPECT_EQ(std::vector<uint8_t>(bgra, bgra + 4), (std::vector<uint8_t>{0, 0, 64, 64}));

  platform::TBitmap opaque(4, 4, platform::TPixelFormat::pf24bit);
  opaque.Fill(0xFF808080u);
  const std::string jpg = dir + "velvora_imaging.jpg";
  platform::SaveJpegToFile(opaque, jpg);
  // JPEG compression is lossy, so only the loaded size is compared.
  EXPECT_EQ(TLMImage::CreateWithFile(jpg)->Extent(), TLMRect(0, 0, 4, 4));

  // Broken files: a PNG cut short, a JPEG cut short, something else, a missing file. Each
  // raises ELMImageException naming the file.
  auto cut = [&](const std::string& from, const std::string& to, size_t keep) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The temporary stream is destroyed at the end of this statement, so the file is closed before
    // it is loaded.
    std::ofstream(to, std::ios::binary) << bytes.substr(0, keep);
  };
  cut(png, dir + "velvora_cut.png", 40);
  cut(jpg, dir + "velvora_cut.jpg", 30);
  // The .png extension does not help; the contents must be rejected.
  std::ofstream(dir + "velvora_text.png") << "not a picture";
  for (const std::string& bad : {dir + "velvora_cut.png", dir + "velvora_cut.jpg", dir + "velvora_text.png",
                                 dir + "velvora_missing.png"}) {
    try {
      TLMImage::CreateWithFile(bad);
      ADD_FAILURE() << bad;
    } catch (const ELMImageException& e) {
      // The message must contain the full path that failed.
      EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
    }
  }
}

// --- contexts ------------------------------------------------------------------------------------

TEST(Contexts, NestAndDrawIntoTextures) {
  REQUIRE_GPU();
  // An 8 x 4 texture target that the outer context draws into.
  TDXRenderTexture target(kImageTextureAttrs, TLMPixelFormat::pfBGRA, 8, 4);
  auto outer = TLMContext::CreateWithTexture(target);
  TLMNullContext inner;
  // No context is current before the first BeginDraw.
  EXPECT_EQ(TLMContext::CurrentContext(), nullptr);
  outer->BeginDraw();
  outer->BeginDraw();  // nested: only the outermost pair acts
  // The inner context becomes current over the outer one; its EndDraw hands back to the outer one.
  inner.BeginDraw();
  EXPECT_EQ(TLMContext::CurrentContext(), &inner);
  inner.EndDraw();
  EXPECT_EQ(TLMContext::CurrentContext(), outer.get());
  // The clear leaves the target transparent, so the zero checks below see only what the draw left.
  target.Render().Clear();
  // A 4 x 2 red picture drawn 1:1 (scaled, its edges would blend with the transparent border).
  std::vector<uint8_t> red(4 * 2 * 4);
  // Bytes 2 and 3 of each BGRA pixel are red and alpha, so every pixel is opaque red.
  for (size_t i = 0; i < red.size(); i += 4) red[i + 2] = red[i + 3] = 255;
  auto dot = TLMImage::CreateWithBits(red.data(), TLMPixelFormat::pfBGRA, 4, 2);
  // The 4 x 2 destination at (2, 1) covers x 2..5 and y 1..2.
  outer->DrawImage(*dot, TLMRect(2, 1, 4, 2));
  outer->EndDraw();
  // The first EndDraw only closes the nested pair, so the outer context stays current.
  EXPECT_EQ(TLMContext::CurrentContext(), outer.get());
  outer->EndDraw();
  EXPECT_EQ(TLMContext::CurrentContext(), nullptr);

  std::vector<uint8_t> bgra(8 * 4 * 4);
  target.ReadPixels(bgra.data(), TLMRect(0, 0, 8, 4), false);
  // Returns the red byte of pixel (x, y) in the 8-pixel-wide BGRA buffer.
  auto at = [&](int x, int y) { return bgra[size_t(y * 8 + x) * 4 + 2]; };
  // The corners (2, 1) and (5, 2) are red; the neighbours just outside each side stay 0.
  EXPECT_EQ(at(2, 1), 255);
  EXPECT_EQ(at(5, 2), 255);
  EXPECT_EQ(at(1, 1), 0);
  EXPECT_EQ(at(6, 1), 0);
  EXPECT_EQ(at(3, 0), 0);
  EXPECT_EQ(at(3, 3), 0);
  // Flipped reading turns the rows over.
  std::vector<uint8_t> flipped(bgra.size());
  target.ReadPixels(flipped.data(), TLMRect(0, 0, 8, 4), true);
  // When flipped, row y reads row 3 - y: row 2 holds the red row 1, and row 0 holds the empty row
  // 3.
  EXPECT_EQ(flipped[size_t(2 * 8 + 2) * 4 + 2], 255);
  EXPECT_EQ(flipped[size_t(0 * 8 + 2) * 4 + 2], 0);
}

TEST(Contexts, RenderErrors) {
  REQUIRE_GPU();
  // A helper without a view cannot begin rendering.
  TDXRenderHelper noView(nullptr, 4, 4);
  try {
    noView.BeginRender();
    FAIL();
  } catch (const EDXContextException& e) {
    EXPECT_STREQ(e.what(), "Invalid calling conditions");
  }
  // A zero side and a side of 8193 both fail to create a texture.
  for (auto [w, h] : {std::pair{0, 4}, std::pair{8193, 1}}) {
    try {
      TDXRenderTexture t(kImageTextureAttrs, TLMPixelFormat::pfBGRA, w, h);
      ADD_FAILURE() << w << "x" << h;
    } catch (const EDXContextException& e) {
      EXPECT_STREQ(e.what(), "Can't create texture");
    }
  }
}

// --- filters: caching and errors -------------------------------------------------------------

TEST(Filters, AChainRendersOnceUntilAnInputChanges) {
  REQUIRE_GPU();
  // The chain runs picture -> blur -> hue, with the hue filter reading the blur's output image.
  auto picture = ImageOf(MakeTestPicture(12, 10));
  TLMGaussianBlurFilter blur;
  TLMHueAdjustFilter hue;
  blur.SetInputImage(picture.get());
  blur.SetInputRadius(2);
  hue.SetInputImage(blur.OutputImage());
  hue.SetValue("InputAngle", 45.0f);

  TLMNullContext context;
  // Rendering only happens inside a drawing context, so the chain is drawn between these calls.
  context.BeginDraw();
  hue.OutputImage();
  EXPECT_EQ(hue.DrawCount(), 1);
  hue.OutputImage();
  hue.OutputImage();
  EXPECT_EQ(hue.DrawCount(), 1) << "an unchanged chain renders nothing again";

  // A clamped numeric setter stores without marking; by name the output is redone.
  hue.SetInputAngle(90);
  // The typed setter leaves Rendered true, so the next OutputImage would draw nothing new.
  EXPECT_TRUE(hue.Rendered());
  hue.SetValue("InputAngle", 90.0f);
  EXPECT_FALSE(hue.Rendered());
  hue.OutputImage();
  EXPECT_EQ(hue.DrawCount(), 2);

  // Changing the blur marks only the blur; the hue filter notices its input's new pixels when
  // asked and renders again.
  blur.SetInputRadius(3);
  EXPECT_FALSE(blur.Rendered());
  EXPECT_TRUE(hue.Rendered());
  hue.OutputImage();
  EXPECT_EQ(hue.DrawCount(), 3);
  // Radius 3 grows the 12 x 10 picture by 9 on each side: origin -9, width 12 + 18 = 30, height 10
  // + 18 = 28; the hue stage keeps that extent.
  EXPECT_EQ(hue.OutputImage()->Extent(), TLMRect(-9, -9, 30, 28));
  context.EndDraw();
}

TEST(Filters, CompositionsForwardChanges) {
  REQUIRE_GPU();
  auto picture = ImageOf(MakeTestPicture(8, 8));
  TLMGlowFilter glow;
  glow.SetInputImage(picture.get());
  TLMNullContext context;
  context.BeginDraw();
  // First render of the glow at its default intensity, used as the baseline.
  const TPic first = ReadImage(*glow.OutputImage());
  glow.SetInputIntensity(0);  // stored only
  EXPECT_EQ(MaxDiff(ReadImage(*glow.OutputImage()), first), 0);
  glow.SetValue("InputIntensity", 0.0f);  // by name: forwarded to the inner filters
  const TPic plain = ReadImage(*glow.OutputImage());
  // Forwarded to the inner filters, intensity 0 changes some channel by more than 10 steps.
  EXPECT_GT(MaxDiff(plain, first), 10);
  // Intensity 0: only the padded picture is left.
  EXPECT_EQ(plain.W, 8 + 2 * 15);
  // The padding corner is fully transparent.
  EXPECT_EQ(plain.Texel(0, 0)[3], 0.0f);
  context.EndDraw();
}

TEST(Filters, ExtentsOutsideContextsAndBadExtents) {
  REQUIRE_GPU();
  // Outside any context nothing renders, but the extent follows.
  TLMColorGeneratorFilter generator;
  generator.SetInputRect(TLMRect(1, 2, 30, 40));
  // Without a context the extent still follows the input rect, but no texture is made and no draw
  // is counted.
  EXPECT_EQ(generator.OutputImage()->Extent(), TLMRect(1, 2, 30, 40));
  EXPECT_EQ(generator.OutputImage()->Texture(), nullptr);
  EXPECT_EQ(generator.DrawCount(), 0);

  // A filter without input yields an empty extent and draws nothing.
  TLMSepiaToneFilter sepia;
  TLMNullContext context;
  context.BeginDraw();
  // A filter with no input gives an empty extent and never draws.
  EXPECT_TRUE(sepia.OutputImage()->Extent().Empty());
  EXPECT_EQ(sepia.DrawCount(), 0);

  // A width of 8193 makes OutputImage throw rather than return an image.
  generator.SetValue("InputRect", TLMRect(0, 0, 8193, 4));
  try {
    generator.OutputImage();
    FAIL();
  } catch (const ELMImageException& e) {
    EXPECT_STREQ(e.what(), "Invalid output extent size");
  }
  // An empty extent leaves the previous output as it was.
  generator.SetValue("InputRect", TLMRect(0, 0, 4, 4));
  TLMImage* out = generator.OutputImage();
  generator.SetValue("InputRect", TLMRect(0, 0, 0, 4));
  // A zero-width extent returns the same output object, which keeps its 4 x 4 extent.
  EXPECT_EQ(generator.OutputImage(), out);
  EXPECT_EQ(out->Extent(), TLMRect(0, 0, 4, 4));
  context.EndDraw();
}

}  // namespace
}  // namespace velvora::imaging::test
