#pragma once
// Text and file helpers shared by the tag and header units. Strings are UTF-8 inside the
// program; Latin-1 and UTF-16 exist only in the bytes of the files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Stream.h"

namespace velvora::media {

std::string Latin1ToUtf8(const uint8_t* data, size_t size);
// False when some character has no Latin-1 form; `out` then holds '?' for it.
bool Utf8ToLatin1(const std::string& text, std::string& out);
// Stops at a zero character; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const uint8_t* data, size_t size, bool bigEndian);
std::vector<uint8_t> Utf8ToUtf16Le(const std::string& text);
// Invalid sequences become U+FFFD.
std::string SanitizeUtf8(const uint8_t* data, size_t size);
// Code points of a UTF-8 text cut to at most `count` characters.
std::string Utf8Left(const std::string& text, size_t count);

// Blanks and control characters (bytes up to 0x20) removed.
std::string TrimRight(const std::string& text);
std::string Trim(const std::string& text);
std::string UpperAscii(std::string text);
// The leading decimal number of "n" or "n/m"; 0 when there is none.
int LeadingNumber(const std::string& text);

// Reads up to `count` bytes at `offset`; fewer at the end of the stream.
std::vector<uint8_t> ReadAt(platform::TStream& stream, int64_t offset, size_t count);
bool ReadWholeFile(const std::string& file, std::vector<uint8_t>& bytes);
// Replaces the file through a temporary in the same folder; permissions kept. False when the
// file could not be replaced (it is then untouched).
bool ReplaceFile(const std::string& file, const std::vector<uint8_t>& bytes);

inline uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
inline uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
inline uint64_t Le64(const uint8_t* p) { return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32); }
inline uint32_t Be32(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

}  // namespace velvora::media
