/*
 * Converts tag text between Latin-1, UTF-8 and UTF-16, trims it, parses numbers from it, and reads
 * or replaces file bytes with failures reported as false instead of thrown. PutUtf8 and DecodeUtf8
 * do the encoding and decoding that every converter builds on. DecodeUtf8 validates one sequence
 * at a time, and each public converter decides for itself what a rejected byte becomes.
 */
#include "programs/wavemill/TagText.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Exception.h"

namespace velvora::wavemill {
using namespace velvora::platform;

namespace {
// Emits 1 to 4 bytes depending on the range of the value. For example, 0xE9 gives 0xC3 (0xC0 | 3)
// followed by 0xA9 (0x80 | 0x29).
void PutUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at p; returns its length, or 0 when it is not valid.
size_t DecodeUtf8(const uint8_t* p, size_t left, uint32_t& cp) {
  const uint8_t b = p[0];
  size_t len;
  if (b < 0x80) {
    cp = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    len = 2;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4;
    cp = b & 0x07;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the buffer is rejected rather than read past.
  if (len > left) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  // Rejects overlong forms, values above 0x10FFFF and surrogate halves. For example, C0 80 decodes
  // to 0, which is below kMin[2] = 0x80, so the result is 0.
  static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}
}  // namespace

std::string Latin1ToUtf8(const uint8_t* data, size_t size) {
  std::string out;
  for (size_t i = 0; i < size; ++i) PutUtf8(out, data[i]);
  return out;
}

bool Utf8ToLatin1(const std::string& text, std::string& out) {
  out.clear();
  bool exact = true;
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  size_t i = 0;
  while (i < text.size()) {
    uint32_t cp = 0;
    size_t len = DecodeUtf8(p + i, text.size() - i, cp);
    // An invalid byte is skipped on its own and counted as U+FFFD. That value then takes the '?'
    // branch and makes the result inexact.
    if (len == 0) {
      len = 1;
      cp = 0xFFFD;
    }
    if (cp > 0xFF) {
      out += '?';
      exact = false;
    } else {
      out += static_cast<char>(cp);
    }
    i += len;
  }
  return exact;
}

std::string Utf16ToUtf8(const uint8_t* data, size_t size, bool bigEndian) {
  std::string out;
  // Only whole 16-bit units are read, so an odd trailing byte is ignored; a zero unit ends the
  // text.
  for (size_t i = 0; i + 1 < size; i += 2) {
    uint32_t u = bigEndian ? (data[i] << 8 | data[i + 1]) : (data[i] | data[i + 1] << 8);
    if (u == 0) break;
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < size) {
      const uint32_t lo = bigEndian ? (data[i + 2] << 8 | data[i + 3]) : (data[i + 2] | data[i + 3] << 8);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        // A high and a low surrogate combine into one value: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600.
        PutUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        i += 2;
        continue;
      }
    }
    // A surrogate without its partner becomes U+FFFD.
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    PutUtf8(out, u);
  }
  return out;
}

// No terminating zero unit is added here; Utf16z in TrackTags.cpp appends one.
std::vector<uint8_t> Utf8ToUtf16Le(const std::string& text) {
  std::vector<uint8_t> out;
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  size_t i = 0;
  auto put = [&out](uint32_t u) {
    out.push_back(static_cast<uint8_t>(u));
    out.push_back(static_cast<uint8_t>(u >> 8));
  };
  while (i < text.size()) {
    uint32_t cp = 0;
    size_t len = DecodeUtf8(p + i, text.size() - i, cp);
    if (len == 0) {
      len = 1;
      cp = 0xFFFD;
    }
    // Values of 0x10000 and above are split into a surrogate pair, the inverse of the combining
    // step in Utf16ToUtf8.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
    i += len;
  }
  return out;
}

std::string SanitizeUtf8(const uint8_t* data, size_t size) {
  std::string out;
  size_t i = 0;
  while (i < size) {
    uint32_t cp = 0;
    const size_t len = DecodeUtf8(data + i, size - i, cp);
    // Each byte that starts no valid sequence becomes the three bytes of U+FFFD, while valid
    // sequences are copied unchanged.
    if (len == 0) {
      PutUtf8(out, 0xFFFD);
      ++i;
    } else {
      out.append(reinterpret_cast<const char*>(data + i), len);
      i += len;
    }
  }
  return out;
}

// Counts code points by stepping over continuation bytes (10xxxxxx). The text is not validated,
// and a count of 0 gives an empty string.
std::string Utf8Left(const std::string& text, size_t count) {
  size_t i = 0;
  while (i < text.size() && count > 0) {
    ++i;
    while (i < text.size() && (static_cast<uint8_t>(text[i]) & 0xC0) == 0x80) ++i;
    --count;
  }
  return text.substr(0, i);
}

std::string TrimRight(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && static_cast<uint8_t>(text[end - 1]) <= 0x20) --end;
  return text.substr(0, end);
}

std::string Trim(const std::string& text) {
  size_t begin = 0;
  while (begin < text.size() && static_cast<uint8_t>(text[begin]) <= 0x20) ++begin;
  return TrimRight(text.substr(begin));
}

std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

int LeadingNumber(const std::string& text) {
  const std::string t = Trim(text);
  const std::string head = t.substr(0, t.find('/'));
  // At most 9 digits are accepted, so the value stays below 1,000,000,000 and fits an int. "12/20"
  // gives 12, while "7a" or an empty head gives 0.
  if (head.empty() || head.size() > 9) return 0;
  int value = 0;
  for (char c : head) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::vector<uint8_t> ReadAt(TStream& stream, int64_t offset, size_t count) {
  std::vector<uint8_t> out;
  const int64_t size = stream.Size();
  // An offset outside the stream gives an empty vector without reading anything.
  if (offset < 0 || offset >= size) return out;
  count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), size - offset));
  out.resize(count);
  stream.SetPosition(offset);
  // The result shrinks to the bytes actually read; a negative return from Read leaves it empty.
  out.resize(static_cast<size_t>(std::max<int64_t>(0, stream.Read(out.data(), static_cast<int64_t>(count)))));
  return out;
}

bool ReadWholeFile(const std::string& file, std::vector<uint8_t>& bytes) {
  // Any std::exception from the read becomes a false return.
  try {
    bytes = ReadFileBytes(file);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ReplaceFile(const std::string& file, const std::vector<uint8_t>& bytes) {
  // Any std::exception from the write becomes a false return.
  try {
    WriteFileAtomic(file, bytes.data(), bytes.size());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace velvora::wavemill
