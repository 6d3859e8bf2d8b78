#include "platform/graphics/PixelOps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velvora::platform::pixelops {

bool AllOpaque(const uint32_t* d, int n);

void BlendMaskRow(uint32_t* dst, const uint8_t* mask, int n, uint32_t c) {
  if (AllOpaque(dst, n)) {
    for (int i = 0; i < n; ++i) dst[i] = BlendOpaque(c, mask[i], dst[i]);
    return;
  }
  for (int i = 0; i < n; ++i)
    if (mask[i]) dst[i] = BlendPixel(c, mask[i], dst[i]);
}

namespace {
inline uint32_t EffectiveAlpha(uint32_t s, uint32_t ca, bool perPixel) {
  return perPixel ? (ca == 255 ? s >> 24 : Div255((s >> 24) * ca)) : ca;
}
}  // namespace

// Most destinations (window back buffers) are opaque: their rows take the branch-free loops,
// which the compiler vectorises.
bool AllOpaque(const uint32_t* d, int n) {
  uint32_t acc = 0xFFFFFFFFu;
  for (int i = 0; i < n; ++i) acc &= d[i];
  return acc >> 24 == 0xFF;
}

namespace {

#if defined(__SSE2__)
// Div255 on eight 16-bit lanes (each at most 255 * 255): (x + 128) * 257 >> 16 is the same
// as ((x + 128) + ((x + 128) >> 8)) >> 8.
inline __m128i Div255x8(__m128i x) {
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Two pixels unpacked to 16-bit lanes (b g r a b g r a) blended with per-pixel alphas a16.
inline __m128i Blend2(__m128i s16, __m128i d16, __m128i a16) {
  const __m128i na16 = _mm_sub_epi16(_mm_set1_epi16(255), a16);
  return Div255x8(_mm_add_epi16(_mm_mullo_epi16(s16, a16), _mm_mullo_epi16(d16, na16)));
}

// BlendPixel four pixels at a time where all four destination pixels are opaque (window back
// buffers nearly always are), one by one elsewhere.
int AlphaBlendSse2(uint32_t* dst, const uint32_t* src, int n, uint32_t ca, bool perPixel) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i ca16 = _mm_set1_epi16(int16_t(ca));
  const __m128i opaque = _mm_set1_epi32(int32_t(0xFF000000u));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, opaque), opaque)) != 0xFFFF) {
      for (int k = i; k < i + 4; ++k)
        dst[k] = BlendPixel(src[k], perPixel ? Div255((src[k] >> 24) * ca) : ca, dst[k]);
      continue;
    }
    const __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    __m128i alo = ca16, ahi = ca16;
    if (perPixel) {
      // Each pixel's alpha once in its 32-bit lane, then spread over its four 16-bit lanes.
      __m128i a = _mm_srli_epi32(s, 24);
      if (ca != 255) a = Div255x8(_mm_mullo_epi16(a, ca16));
      a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
      alo = _mm_unpacklo_epi32(a, a);
      ahi = _mm_unpackhi_epi32(a, a);
    }
    const __m128i lo = Blend2(slo, _mm_unpacklo_epi8(d, zero), alo);
    const __m128i hi = Blend2(shi, _mm_unpackhi_epi8(d, zero), ahi);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
  }
  return i;
}
#endif

}  // namespace

void AlphaBlendRow(uint32_t* dst, const uint32_t* src, int n, uint32_t ca, bool perPixel) {
  int i = 0;
#if defined(__SSE2__)
  i = AlphaBlendSse2(dst, src, n, ca, perPixel);
#endif
  for (; i < n; ++i) dst[i] = BlendPixel(src[i], EffectiveAlpha(src[i], ca, perPixel), dst[i]);
}

void StretchRowCopy(uint32_t* dst, const uint32_t* src, const int32_t* map, int n) {
  for (int i = 0; i < n; ++i) dst[i] = src[map[i]];
}

void StretchRowKey(uint32_t* dst, const uint32_t* src, const int32_t* map, int n, uint32_t key) {
  for (int i = 0; i < n; ++i) {
    const uint32_t s = src[map[i]];
    if ((s & 0xFFFFFFu) != key) dst[i] = s;
  }
}

void StretchRowBlend(uint32_t* dst, const uint32_t* src, const int32_t* map, int n, uint32_t ca,
                     bool perPixel) {
  uint32_t gathered[256];
  for (int done = 0; done < n;) {
    const int k = n - done < 256 ? n - done : 256;
    for (int i = 0; i < k; ++i) gathered[i] = src[map[done + i]];
    AlphaBlendRow(dst + done, gathered, k, ca, perPixel);
    done += k;
  }
}

}  // namespace velvora::platform::pixelops
