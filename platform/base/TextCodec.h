#pragma once
// Text at the file boundary: UTF-8 inside the program, Windows-1252 (the 8-bit code page of
// stored skins) or UTF-16 with a byte-order mark in files.

#include <cstdint>
#include <string>
#include <string_view>

namespace velvora::platform {

std::string Cp1252ToUtf8(std::string_view bytes);
// Characters that Windows-1252 cannot hold become '?'.
std::string Utf8ToCp1252(std::string_view text);
// Decodes file bytes: a UTF-8 or UTF-16 (LE/BE) byte-order mark selects that encoding,
// otherwise the bytes are Windows-1252.
std::string DecodeText(std::string_view bytes);
// Appends the code point as UTF-8.
void AppendUtf8(std::string& out, uint32_t codepoint);
// Decodes the code point at text[i] and moves i past it. A malformed, overlong, surrogate or
// truncated sequence gives U+FFFD and moves i by one byte.
uint32_t NextUtf8(std::string_view text, size_t& i);
// The text with every malformed sequence replaced by U+FFFD (unchanged when it is valid).
std::string ValidUtf8(std::string_view text);

}  // namespace velvora::platform
