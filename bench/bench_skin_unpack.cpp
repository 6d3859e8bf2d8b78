// Unpacking a skin of about 2 MB of pictures from its compressed form, against the floor of
// that work: zlib inflating the same data plus one memcpy of the decoded pixels.
#include <zlib.h>

#include <cstring>
#include <vector>

#include "RatioReporter.h"
#include "engine/skindata/CompressedSkin.h"
#include "engine/skindata/SkinData.h"

using namespace velvora;
using engine::TspCompressedStoredSkin;
using engine::TspSkinContent;
using engine::TspSkinData;
using platform::TBitmap;

namespace {
// Builds once, for both benchmarks through Shared(), a packed skin and the two sizes the reference
// needs: pixelBytes for its memcpy and packedBytes for its inflate buffer.
struct Fixture {
  TspCompressedStoredSkin stored{nullptr};
  size_t pixelBytes = 0;
  size_t packedBytes = 0;

  Fixture() {
    TspSkinData skin(nullptr);
    skin.SetBuildMode(true);
    // picture(w, h, seed) gives a 24-bit bitmap whose red follows x, green follows y and blue
    // mixes x*y with the seed, so each seed differs. For example, seed 1 at (0,0) gives red 1,
    // green 0 and blue 1.
    auto picture = [](int w, int h, uint32_t seed) {
      TBitmap b(w, h, platform::TPixelFormat::pf24bit);
      // Smooth gradients with some texture: compresses like real skin pictures do.
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          b.SetPixel(x, y, 0xFF000000u | uint32_t((x + seed) & 0xFF) << 16 | uint32_t((y * 3) & 0xFF) << 8 |
                               uint32_t(((x * y) >> 5) ^ seed) % 256);
      return b;
    };
    TspSkinContent content;
    content.Picture = picture(512, 384, 1);
    content.Mask = picture(512, 384, 2);
    content.Mask.SetPixelFormat(platform::TPixelFormat::pf1bit);
    // Six 256x256 active pictures, p0.bmp to p5.bmp, with seeds 10 to 15.
    for (uint32_t i = 0; i < 6; ++i) {
      content.ActivePictures.push_back(std::make_unique<TBitmap>(picture(256, 256, 10 + i)));
      content.ActivePicturesNames.Add("p" + std::to_string(i) + ".bmp");
    }
    skin.ReplaceContent(std::move(content));
    // stored is loaded only after ReplaceContent, so it packs the full content.
    stored.LoadFromSkinData(skin);
    // Every picture counts four bytes per pixel, mask included, whatever its format: 2 x 786432
    // for the 512x384 ones plus 6 x 262144, 3145728 in all.
    for (const TBitmap* b : {&skin.Content().Picture, &skin.Content().Mask}) pixelBytes += size_t(b->Width()) * b->Height() * 4;
    for (const auto& b : skin.Content().ActivePictures) pixelBytes += size_t(b->Width()) * b->Height() * 4;
    platform::TMemoryStream packed;
    // packedBytes is the length of the decompressed stream, which sizes the reference's uncompress
    // buffer.
    stored.DeCompressToStream(packed);
    packedBytes = static_cast<size_t>(packed.Size());
  }
};

Fixture& Shared() {
  // Built on the first call, which comes before any timed loop.
  static Fixture f;
  return f;
}

void BM_UnpackSkin(benchmark::State& state) {
  Fixture& f = Shared();
  // One target skin is reused, so each iteration loads into an existing object.
  TspSkinData skin(nullptr);
  skin.SetBuildMode(true);
  for (auto _ : state) {
    skin.LoadCompressedStoredSkin(&f.stored);
    benchmark::DoNotOptimize(skin.Content().Picture.Bits());
  }
  state.counters["packed_MB"] = double(f.packedBytes) / 1e6;
}

void BM_InflateAndCopyReference(benchmark::State& state) {
  Fixture& f = Shared();
  const auto& z = f.stored.CompressedStream().Bytes();
  std::vector<uint8_t> out(f.packedBytes);
  // pixels stays zero-filled; only the amount copied matters.
  std::vector<uint8_t> pixels(f.pixelBytes), copy(f.pixelBytes);
  for (auto _ : state) {
    // Reset each time because uncompress overwrites it with the length produced.
    uLongf outLen = static_cast<uLongf>(out.size());
    uncompress(out.data(), &outLen, z.data(), static_cast<uLong>(z.size()));
    std::memcpy(copy.data(), pixels.data(), pixels.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(copy.data());
  }
}

BENCHMARK(BM_UnpackSkin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateAndCopyReference)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  return velvora::bench::RunWithRatios(argc, argv, {{"BM_UnpackSkin", "BM_InflateAndCopyReference"}});
}
