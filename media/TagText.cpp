/*
 * Converts between the UTF-8 strings the program keeps and the Latin-1 and UTF-16 bytes found in
 * tags. It also trims and parses field text, and wraps stream and file access so that failures
 * come back as short results or false instead of exceptions.
 */
#include "media/TagText.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Exception.h"
#include "platform/base/TextCodec.h"

namespace velvora::media {
using namespace velvora::platform;

// Each byte is its own code point, so 0xE9 becomes the two bytes C3 A9.
std::string Latin1ToUtf8(const uint8_t* data, size_t size) {
  std::string out;
  for (size_t i = 0; i < size; ++i) AppendUtf8(out, data[i]);
  return out;
}

// Code points up to 0xFF map to one byte each; any higher one becomes '?' and clears `exact`.
bool Utf8ToLatin1(const std::string& text, std::string& out) {
  out.clear();
  bool exact = true;
  for (size_t i = 0; i < text.size();) {
    const uint32_t cp = DecodeUtf8(text, i);
    if (cp > 0xFF) {
      out += '?';
      exact = false;
    } else {
      out += static_cast<char>(cp);
    }
  }
  return exact;
}

std::string Utf16ToUtf8(const uint8_t* data, size_t size, bool bigEndian) {
  std::string out;
  // Reads 16-bit units; an odd last byte is ignored.
  for (size_t i = 0; i + 1 < size; i += 2) {
    uint32_t u = bigEndian ? (data[i] << 8 | data[i + 1]) : (data[i] | data[i + 1] << 8);
    if (u == 0) break;
    // A high surrogate followed by a low one joins into one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < size) {
      const uint32_t lo = bigEndian ? (data[i + 2] << 8 | data[i + 3]) : (data[i + 2] | data[i + 3] << 8);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;
    AppendUtf8(out, u);
  }
  return out;
}

std::vector<uint8_t> Utf8ToUtf16Le(const std::string& text) {
  std::vector<uint8_t> out;
  auto put = [&out](uint32_t u) {
    out.push_back(static_cast<uint8_t>(u));
    out.push_back(static_cast<uint8_t>(u >> 8));
  };
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = DecodeUtf8(text, i);
    // Code points from 0x10000 up are split into a surrogate pair, the reverse of the join in
    // Utf16ToUtf8. No byte order mark or terminator is written.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp);
    }
  }
  return out;
}

std::string SanitizeUtf8(const uint8_t* data, size_t size) {
  return ValidUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
}

std::string Utf8Left(const std::string& text, size_t count) {
  size_t i = 0;
  while (i < text.size() && count > 0) {
    // Each step passes a lead byte and then its continuation bytes (10xxxxxx), so a multi-byte
    // character counts once.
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
  // At most nine digits keeps the value below INT_MAX. For example, " 7/12" gives 7, while "7a" or
  // "" gives 0.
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
  // An offset outside the stream gives an empty result. The count is clamped to the bytes left,
  // and a short or failing Read shrinks the result.
  if (offset < 0 || offset >= size) return out;
  count = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), size - offset));
  out.resize(count);
  stream.SetPosition(offset);
  out.resize(static_cast<size_t>(std::max<int64_t>(0, stream.Read(out.data(), static_cast<int64_t>(count)))));
  return out;
}

bool ReadWholeFile(const std::string& file, std::vector<uint8_t>& bytes) {
  // Exceptions thrown by the file layer become false, and `bytes` is assigned only on success.
  try {
    bytes = ReadFileBytes(file);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ReplaceFile(const std::string& file, const std::vector<uint8_t>& bytes) {
  // Exceptions thrown while writing become false.
  try {
    WriteFileAtomic(file, bytes.data(), bytes.size());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace velvora::media
