#include "platform/base/TextCodec.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace velvora::platform {

namespace {
// 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes, kept as C1 controls.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

uint32_t DecodeUtf8(std::string_view s, size_t& i) {
  const auto b0 = static_cast<uint8_t>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  const int len = b0 >= 0xF0 && b0 < 0xF5 ? 4 : b0 >= 0xE0 && b0 < 0xF0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = b0 & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = cp << 6 | (b & 0x3F);
  }
  // Overlong forms, surrogates and values above U+10FFFF are not characters.
  static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return cp;
}

std::vector<uint32_t> Utf8CodePoints(std::string_view s) {
  std::vector<uint32_t> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) out.push_back(DecodeUtf8(s, i));
  return out;
}

size_t Utf8CharLength(std::string_view s, size_t i) {
  const size_t start = i;
  DecodeUtf8(s, i);
  return i - start;
}

size_t PreviousUtf8Start(std::string_view s, size_t end) {
  // Back over at most three continuation bytes, then check that they belong to that start.
  size_t start = end;
  for (int k = 0; k < 4 && start > 0; ++k) {
    --start;
    if ((static_cast<uint8_t>(s[start]) & 0xC0) != 0x80) break;
  }
  return start + Utf8CharLength(s, start) == end ? start : end - 1;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {

// The first malformed byte (text.size() when none), the plain way.
size_t FirstMalformedScalar(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t at = i;
    if (i + 8 <= text.size()) {  // eight ASCII bytes at a time
      uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // Two-byte letters (Latin, Greek, Cyrillic, ...) without the full decode.
    if (lead >= 0xC2 && lead <= 0xDF && i + 1 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      i += 2;
      continue;
    }
    if (DecodeUtf8(text, i) == 0xFFFD && i - at == 1) return at;  // a real U+FFFD takes 3 bytes
  }
  return text.size();
}

// ScanPlainText the plain way. Control characters an editor keeps out: C0 (but "\n" and "\t"
// where lines are allowed), DEL and C1 (U+0080..U+009F, 0xC2 0x80..0x9F in valid UTF-8).
bool ScanPlainTextScalar(std::string_view text, bool lines, TPlainTextLines& out) {
  if (FirstMalformedScalar(text) != text.size()) return false;
  const size_t n = text.size();
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = s[i];
    if (c >= 0x20 && c != 0x7F && !(c == 0xC2 && i + 1 < n && s[i + 1] < 0xA0)) continue;
    if (!lines || (c != '\n' && c != '\t')) return false;
    if (c == '\n') out.Starts.push_back(i + 1);
  }
  const std::vector<size_t>& starts = out.Starts;
  size_t longest = 0;  // the first of the longest lines
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t length = (k + 1 < starts.size() ? starts[k + 1] - 1 : n) - starts[k];
    if (length > longest) longest = length, out.Longest = k;
  }
  return true;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELVORA_TEXT_AVX2 1

// The check of 32 bytes at a time looks at each byte with the one before it: by the high and the
// low half of the byte before and the high half of this byte, three 16-entry tables say which
// ways the pair can be wrong (one bit each); the pair is wrong when all three agree on a bit.
// What pairs cannot tell (a third or fourth byte) comes from the bytes two and three back.
constexpr uint8_t kTooShort = 0x01;      // a lead byte not followed by a continuation byte
constexpr uint8_t kC1Control = 0x02;     // C2 80..9F, where control characters count as wrong
constexpr uint8_t kOverlong3 = 0x04;     // E0 80..9F
constexpr uint8_t kTooLarge = 0x08;      // F4..FF 90..BF
constexpr uint8_t kSurrogate = 0x10;     // ED A0..BF
constexpr uint8_t kOverlong2 = 0x20;     // C0, C1 and a continuation byte
constexpr uint8_t kTooLarge1000 = 0x40;  // F0 80..8F (overlong), F5..FF 80..8F (too large)
// A continuation byte not right after a lead byte: right exactly where it must be a third or
// fourth byte (after ASCII it never is; after a continuation only there).
constexpr uint8_t kLoneContinuation = 0x80;

struct TPairTables {
  uint8_t PrevHigh[16] = {}, PrevLow[16] = {}, High[16] = {};
};

constexpr TPairTables MakePairTables(bool controls) {
  TPairTables t;
  auto rule = [&t](uint8_t bit, auto prevHigh, auto prevLow, auto high) {
    for (int k = 0; k < 16; ++k) {
      if (prevHigh(k)) t.PrevHigh[k] |= bit;
      if (prevLow(k)) t.PrevLow[k] |= bit;
      if (high(k)) t.High[k] |= bit;
    }
  };
  auto any = [](int) { return true; };
  auto continuation = [](int k) { return k >= 0x8 && k <= 0xB; };
  rule(kTooShort, [](int k) { return k >= 0xC; }, any, [](int k) { return k < 0x8 || k >= 0xC; });
  if (controls) rule(kC1Control, [](int k) { return k == 0xC; }, [](int k) { return k == 0x2; }, [](int k) { return k == 0x8 || k == 0x9; });
  rule(kOverlong3, [](int k) { return k == 0xE; }, [](int k) { return k == 0x0; }, [](int k) { return k == 0x8 || k == 0x9; });
  rule(kTooLarge, [](int k) { return k == 0xF; }, [](int k) { return k >= 0x4; }, [](int k) { return k >= 0x9 && k <= 0xB; });
  rule(kSurrogate, [](int k) { return k == 0xE; }, [](int k) { return k == 0xD; }, [](int k) { return k == 0xA || k == 0xB; });
  rule(kOverlong2, [](int k) { return k == 0xC; }, [](int k) { return k <= 0x1; }, continuation);
  rule(kTooLarge1000, [](int k) { return k == 0xF; }, [](int k) { return k == 0x0 || k >= 0x5; }, [](int k) { return k == 0x8; });
  rule(kLoneContinuation, [](int k) { return k < 0xC; }, any, continuation);
  return t;
}

constexpr TPairTables kPairTables[2] = {MakePairTables(false), MakePairTables(true)};

// The other control characters by the high and the low half of a byte: C0 (bits 0 and 1,
// without tab and line break where lines are allowed) and DEL (bit 2).
struct TControlTables {
  uint8_t High[16] = {}, Low[16] = {};
};

constexpr TControlTables MakeControlTables(bool lines) {
  TControlTables t;
  t.High[0x0] = 0x01;
  t.High[0x1] = 0x02;
  t.High[0x7] = 0x04;
  for (int k = 0; k < 16; ++k) t.Low[k] = (lines && (k == '\t' || k == '\n') ? 0 : 0x01) | 0x02 | (k == 0xF ? 0x04 : 0);
  return t;
}

constexpr TControlTables kControlTables[2] = {MakeControlTables(false), MakeControlTables(true)};

#define VELVORA_AVX2 __attribute__((target("avx2,bmi,popcnt")))
// The same code built for processors with AVX-512 (VL, BW) as well: three-way logic in one
// instruction and twice the registers make the pass about a fifth faster.
#define VELVORA_AVX512 __attribute__((target("avx2,bmi,popcnt,avx512vl,avx512bw")))

// 32 bytes checked at p; p[-3] .. p[31] are readable. Adds to error where the bytes are
// malformed (and, with Controls, where one is a control character); gives the line breaks' bits.
template <bool Controls, bool Lines>
VELVORA_AVX2 __attribute__((always_inline)) inline uint32_t Avx2Block(const uint8_t* p, __m256i& error, __m256i& controls,
                                                                      const __m256i tables[5]) {
  const __m256i low4 = _mm256_set1_epi8(0x0F);
  const __m256i cur = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i prev1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
  const __m256i prev2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 2));
  const __m256i prev3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 3));
  const __m256i high = _mm256_and_si256(_mm256_srli_epi16(cur, 4), low4);
  const __m256i pairs = _mm256_and_si256(
      _mm256_and_si256(_mm256_shuffle_epi8(tables[0], _mm256_and_si256(_mm256_srli_epi16(prev1, 4), low4)),
                       _mm256_shuffle_epi8(tables[1], _mm256_and_si256(prev1, low4))),
      _mm256_shuffle_epi8(tables[2], high));
  // Bit 7 set where the byte must be a third or fourth one: two back is E0.., three back F0...
  const __m256i mustContinue = _mm256_and_si256(
      _mm256_or_si256(_mm256_subs_epu8(prev2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80))),
                      _mm256_subs_epu8(prev3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)))),
      _mm256_set1_epi8(static_cast<char>(0x80)));
  error = _mm256_or_si256(error, _mm256_xor_si256(pairs, mustContinue));
  if constexpr (!Controls) return 0;
  controls = _mm256_or_si256(controls, _mm256_and_si256(_mm256_shuffle_epi8(tables[3], high),
                                                       _mm256_shuffle_epi8(tables[4], _mm256_and_si256(cur, low4))));
  return Lines ? static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(cur, _mm256_set1_epi8('\n')))) : 0;
}

// Scans text for malformed UTF-8 and, with Controls, for control characters; with Lines it
// records line starts into out. False when something is found. The text goes by in chunks:
// the vector pass over a chunk keeps the line breaks' bits, a plain loop then records them.
template <bool Controls, bool Lines>
VELVORA_AVX2 __attribute__((always_inline)) inline bool Avx2Scan(std::string_view text, TPlainTextLines* out) {
  const __m256i tables[5] = {
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kPairTables[Controls].PrevHigh))),
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kPairTables[Controls].PrevLow))),
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kPairTables[Controls].High))),
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kControlTables[Lines].High))),
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kControlTables[Lines].Low)))};
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  __m256i error = _mm256_setzero_si256();  // malformed bytes and (whole blocks') control characters
  constexpr size_t kChunkBlocks = 128;
  uint32_t breaks[kChunkBlocks];
  // The line starts of a chunk, found without a branch per block: two are written for every
  // 64 bytes whatever their number (the extra ones are overwritten), more only when there are.
  size_t starts[kChunkBlocks * 32 + 2];
  size_t lastStart = 0, longest = 0;  // lengths with the line break
  auto record = [&](size_t at, size_t blocks) VELVORA_AVX2 {
    size_t count = 0;
    for (size_t b = 0; b < blocks; b += 2) {
      uint64_t bits = breaks[b] | (b + 1 < blocks ? static_cast<uint64_t>(breaks[b + 1]) << 32 : 0);
      const size_t base = at + b * 32 + 1, found = static_cast<size_t>(__builtin_popcountll(bits));
      size_t* o = starts + count;
      o[0] = base + _tzcnt_u64(bits);
      bits = _blsr_u64(bits);
      o[1] = base + _tzcnt_u64(bits);
      for (size_t k = 2; k < found; ++k) {
        bits = _blsr_u64(bits);
        o[k] = base + _tzcnt_u64(bits);
      }
      count += found;
    }
    size_t previous = lastStart, most = longest, mostAt = SIZE_MAX;
    for (size_t k = 0; k < count; ++k) {
      if (starts[k] - previous > most) most = starts[k] - previous, mostAt = k;
      previous = starts[k];
    }
    if (mostAt != SIZE_MAX) out->Longest = out->Starts.size() + mostAt - 1;
    lastStart = previous;
    longest = most;
    out->Starts.insert(out->Starts.end(), starts, starts + count);
  };
  // The first block sees zeros before the text, the last one zeros after it (which shows a
  // sequence cut short at the end).
  size_t i = 0;
  if (n >= 32) {
    uint8_t head[3 + 32] = {};
    std::memcpy(head + 3, s, 32);
    breaks[0] = Avx2Block<Controls, Lines>(head + 3, error, error, tables);
    if constexpr (Lines) record(0, 1);
    for (i = 32; i + 32 <= n;) {
      const size_t blocks = std::min(kChunkBlocks, (n - i) / 32);
      for (size_t b = 0; b < blocks; ++b) breaks[b] = Avx2Block<Controls, Lines>(s + i + b * 32, error, error, tables);
      if (!_mm256_testz_si256(error, error)) return false;
      if constexpr (Lines) record(i, blocks);
      i += blocks * 32;
    }
  }
  uint8_t tail[3 + 32] = {};
  for (size_t k = 0; k < 3; ++k)
    if (i + k >= 3) tail[k] = s[i + k - 3];
  if (n > i) std::memcpy(tail + 3, s + i, n - i);
  const uint32_t valid = (1u << (n - i)) - 1;  // n - i < 32
  __m256i tailControls = _mm256_setzero_si256();
  breaks[0] = Avx2Block<Controls, Lines>(tail + 3, error, tailControls, tables) & valid;
  if (!_mm256_testz_si256(error, error) ||
      (~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(tailControls, _mm256_setzero_si256()))) & valid))
    return false;
  if constexpr (Lines) {
    record(i, 1);
    if (longest > 0 && n - lastStart > longest - 1) out->Longest = out->Starts.size() - 1;
  }
  return true;
}

template <bool Controls, bool Lines>
VELVORA_AVX2 bool ScanAvx2(std::string_view text, TPlainTextLines* out) {
  return Avx2Scan<Controls, Lines>(text, out);
}

template <bool Controls, bool Lines>
VELVORA_AVX512 bool ScanAvx512(std::string_view text, TPlainTextLines* out) {
  return Avx2Scan<Controls, Lines>(text, out);
}

// What the processor offers, and what tests allow of it.
enum class TVectorLevel { None, Avx2, Avx512 };
std::atomic<TVectorLevel> gVectorLimit{TVectorLevel::Avx512};

TVectorLevel VectorLevel() {
  static const TVectorLevel has = [] {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi") || !__builtin_cpu_supports("popcnt"))
      return TVectorLevel::None;
    return __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw") ? TVectorLevel::Avx512
                                                                                   : TVectorLevel::Avx2;
  }();
  return std::min(has, gVectorLimit.load(std::memory_order_relaxed));
}

template <bool Controls, bool Lines>
bool VectorScan(TVectorLevel level, std::string_view text, TPlainTextLines* out) {
  return level == TVectorLevel::Avx512 ? ScanAvx512<Controls, Lines>(text, out) : ScanAvx2<Controls, Lines>(text, out);
}
#endif

}  // namespace

void LimitVectorTextChecks([[maybe_unused]] int level) {
#ifdef VELVORA_TEXT_AVX2
  gVectorLimit.store(level <= 0 ? TVectorLevel::None : level == 1 ? TVectorLevel::Avx2 : TVectorLevel::Avx512,
                     std::memory_order_relaxed);
#endif
}

bool IsValidUtf8(std::string_view text) {
#ifdef VELVORA_TEXT_AVX2
  // Short texts (item captions, names) are done before the vector loop has warmed up.
  constexpr size_t kVectorFrom = 128;
  if (const TVectorLevel level = VectorLevel(); level != TVectorLevel::None && text.size() >= kVectorFrom)
    return VectorScan<false, false>(level, text, nullptr);
#endif
  return FirstMalformedScalar(text) == text.size();
}

bool ScanPlainText(std::string_view text, bool lines, TPlainTextLines& out) {
  out.Starts.clear();
  out.Starts.reserve(lines ? text.size() / 64 + 1 : 1);
  out.Starts.push_back(0);
  out.Longest = 0;
  bool plain = false;
#ifdef VELVORA_TEXT_AVX2
  if (const TVectorLevel level = VectorLevel(); level != TVectorLevel::None)
    plain = lines ? VectorScan<true, true>(level, text, &out) : VectorScan<true, false>(level, text, &out);
  else
#endif
    plain = ScanPlainTextScalar(text, lines, out);
  if (!plain) return false;
  // A text of long lines leaves most of the guess unused.
  if (out.Starts.size() < out.Starts.capacity() / 4) out.Starts.shrink_to_fit();
  return true;
}

std::string ValidUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  const size_t at = FirstMalformedScalar(text);
  std::string out(text.substr(0, at));
  size_t j = at;
  while (j < text.size()) {
    const size_t from = j;
    const uint32_t cp = DecodeUtf8(text, j);
    if (cp == 0xFFFD && j - from == 1)
      AppendUtf8(out, 0xFFFD);
    else
      out.append(text.substr(from, j - from));
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80)
      out += c;
    else if (b < 0xA0 && kCp1252High[b - 0x80])
      AppendUtf8(out, kCp1252High[b - 0x80]);
    else
      AppendUtf8(out, b);
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const uint32_t cp = DecodeUtf8(text, i);
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    char mapped = '?';
    for (int k = 0; k < 32; ++k) {
      if (kCp1252High[k] == cp || (kCp1252High[k] == 0 && cp == 0x80u + k)) {
        mapped = static_cast<char>(0x80 + k);
        break;
      }
    }
    out += mapped;
  }
  return out;
}

std::string DecodeText(std::string_view b) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(b[i]); };
  if (b.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
    // Re-encode so that malformed sequences cannot travel further inside the program.
    std::string out;
    size_t i = 3;
    while (i < b.size()) AppendUtf8(out, DecodeUtf8(b, i));
    return out;
  }
  if (b.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
    const bool little = byte(0) == 0xFF;
    std::string out;
    for (size_t i = 2; i + 1 < b.size(); i += 2) {
      uint32_t u = little ? (byte(i) | byte(i + 1) << 8) : (byte(i) << 8 | byte(i + 1));
      if (u >= 0xD800 && u < 0xDC00 && i + 3 < b.size()) {
        const uint32_t lo = little ? (byte(i + 2) | byte(i + 3) << 8) : (byte(i + 2) << 8 | byte(i + 3));
        if (lo >= 0xDC00 && lo < 0xE000) {
          u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
          i += 2;
        }
      }
      AppendUtf8(out, u);
    }
    return out;
  }
  return Cp1252ToUtf8(b);
}

std::string DecodeTextUtf8First(std::string_view b) {
  const bool marked = (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") ||
                      (b.size() >= 2 && (b.substr(0, 2) == "\xFF\xFE" || b.substr(0, 2) == "\xFE\xFF"));
  if (!marked && IsValidUtf8(b)) return std::string(b);
  return DecodeText(b);
}

}  // namespace velvora::platform
