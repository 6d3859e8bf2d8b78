#pragma once
// Text at the file boundary: UTF-8 inside the program, Windows-1252 (the 8-bit code page of
// stored skins) or UTF-16 with a byte-order mark in files.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velvora::platform {

std::string Cp1252ToUtf8(std::string_view bytes);
// Characters that Windows-1252 cannot hold become '?'.
std::string Utf8ToCp1252(std::string_view text);
// Decodes file bytes: a UTF-8 or UTF-16 (LE/BE) byte-order mark selects that encoding,
// otherwise the bytes are Windows-1252.
std::string DecodeText(std::string_view bytes);
// As DecodeText, but bytes without a mark that are valid UTF-8 are UTF-8; only others are
// Windows-1252 (the files older tools wrote).
std::string DecodeTextUtf8First(std::string_view bytes);
// The one UTF-8 decoder of the system: the code point at i, moving i past it. Malformed input
// (a stray continuation byte, a truncated sequence, an overlong form, a surrogate, a value above
// U+10FFFF) reads as U+FFFD and moves i one byte on. i < s.size().
uint32_t DecodeUtf8(std::string_view s, size_t& i);
std::vector<uint32_t> Utf8CodePoints(std::string_view s);
// The bytes of the character at i (1 for a malformed byte), and the start of the character
// that ends at end (0 < end <= s.size()): for stepping over whole characters.
size_t Utf8CharLength(std::string_view s, size_t i);
size_t PreviousUtf8Start(std::string_view s, size_t end);
// The one encoder: appends the code point as UTF-8 (a surrogate or a value above U+10FFFF as
// U+FFFD).
void AppendUtf8(std::string& out, uint32_t codepoint);
// The text with every malformed sequence replaced by U+FFFD (unchanged when it is valid).
std::string ValidUtf8(std::string_view text);
// Whether DecodeUtf8 reads the whole text without a malformed sequence.
bool IsValidUtf8(std::string_view text);

// One pass over a text an editor is handed (the whole of a 10 MB file, say): whether it can be
// kept as it is, and then where its lines start. It can when it is valid UTF-8 without a
// control character (C0, DEL, C1) other than "\n" and "\t" where lines are allowed.
struct TPlainTextLines {
  std::vector<size_t> Starts;  // 0, then the offset after every "\n"
  size_t Longest = 0;          // the line with the most bytes (the first of equals)
};
// False when the text needs cleaning (out is then unspecified). Without lines a "\n" or "\t"
// is a control character like the others and out holds the one line.
bool ScanPlainText(std::string_view text, bool lines, TPlainTextLines& out);
// The checks above use the processor's vector instructions where it has them (AVX2, built a
// second time for AVX-512). Tests hold them to a level to check each path the processor can
// run: 0 the plain loop, 1 AVX2, 2 (the default) all there is.
void LimitVectorTextChecks(int level);

}  // namespace velvora::platform
