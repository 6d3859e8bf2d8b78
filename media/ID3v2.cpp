/*
 * Reads and writes ID3v2 tags of versions 2.2 to 2.4 at the start of an MPEG audio file. ParseTag
 * splits the tag body into raw frames, kept in FFrames. It then fills the text fields from the
 * first usable frame of each kind and collects album artist, disc, lyrics, user texts and one
 * picture from the rest. MakeTag works the other way: it parses the file's existing tag again,
 * reuses old frames whose value is unchanged, builds new frames for changed fields, adds the extra
 * frames, keeps the old frames it does not manage and pads the result. WriteTag either overwrites
 * the old area in place, when the new tag fills it exactly, or rewrites the whole file with the
 * new tag in front of the audio.
 */
#include "media/ID3v2.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Stream.h"
#include "media/ID3v1.h"
#include "media/TagText.h"

namespace velvora::media {
using namespace velvora::platform;

namespace {

// Slot 0 is unused, so kSlots also counts the empty first name. Each slot collects one field from
// the frame named at the same index in kNames34 or kNames2.
enum Slot { sTitle = 1, sArtist, sAlbum, sTrack, sYear, sGenre, sComment, sComposer, sEncoder, sCopyright,
            sLanguage, sLink, sRecorded, sOrigArtist, sGroup, sOrigAlbum, kSlots };
// Frame names for 2.3 and 2.4 tags: years come from TYER, and recording dates from TDRC.
const char* const kNames34[kSlots] = {"", "TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON", "COMM", "TCOM",
                                      "TENC", "TCOP", "TLAN", "WXXX", "TDRC", "TOPE", "TIT1", "TOAL"};
// The same slots under their three-letter 2.2 names.
const char* const kNames2[kSlots] = {"", "TT2", "TP1", "TAL", "TRK", "TYE", "TCO", "COM", "TCM",
                                     "TEN", "TCR", "TLA", "WXX", "TOR", "TOA", "TT1", "TOT"};

// Syncsafe integers carry 7 bits per byte: e.g. bytes 00 00 02 01 give 2 × 128 + 1 = 257.
uint32_t Syncsafe(const uint8_t* p) { return (p[0] & 0x7F) << 21 | (p[1] & 0x7F) << 14 | (p[2] & 0x7F) << 7 | (p[3] & 0x7F); }

void PutSyncsafe(uint8_t* p, uint32_t v) {
  p[0] = (v >> 21) & 0x7F;
  p[1] = (v >> 14) & 0x7F;
  p[2] = (v >> 7) & 0x7F;
  p[3] = v & 0x7F;
}

// Undoes unsynchronisation by dropping every 00 that follows an FF, so FF 00 E0 becomes FF E0.
std::vector<uint8_t> Deunsync(const uint8_t* p, size_t n) {
  std::vector<uint8_t> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(p[i]);
    if (p[i] == 0xFF && i + 1 < n && p[i + 1] == 0x00) ++i;
  }
  return out;
}

// A frame id is upper-case letters and digits and starts with a letter. The zero padding after the
// last frame fails this test, which ends frame parsing.
bool ValidId(const uint8_t* p, size_t len) {
  for (size_t i = 0; i < len; ++i)
    if (!((p[i] >= 'A' && p[i] <= 'Z') || (p[i] >= '0' && p[i] <= '9'))) return false;
  return p[0] >= 'A' && p[0] <= 'Z';
}

// Splits a tag body into frames until it meets padding, a bad id, or a frame whose stated length
// runs past the end of the body. Frames already read are kept.
std::vector<TID3v2::TFrame> ParseFrames(const uint8_t* p, size_t size, int version) {
  std::vector<TID3v2::TFrame> frames;
  const size_t headLen = version == 2 ? 6 : 10;
  const size_t idLen = version == 2 ? 3 : 4;
  size_t pos = 0;
  while (pos + headLen <= size && ValidId(p + pos, idLen)) {
    TID3v2::TFrame f;
    f.Id.assign(reinterpret_cast<const char*>(p + pos), idLen);
    uint32_t len;
    if (version == 2) {
      // 2.2 frame headers are six bytes: a three-letter id and a 24-bit big-endian size, with no
      // flags.
      len = p[pos + 3] << 16 | p[pos + 4] << 8 | p[pos + 5];
    } else {
      len = Be32(p + pos + 4);
      // 2.4 sizes are syncsafe; some writers stored plain sizes, recognisable by high bits.
      if (version == 4 && !(p[pos + 4] & 0x80 || p[pos + 5] & 0x80 || p[pos + 6] & 0x80 || p[pos + 7] & 0x80))
        len = Syncsafe(p + pos + 4);
      f.Flags = static_cast<uint16_t>(p[pos + 8] << 8 | p[pos + 9]);
    }
    pos += headLen;
    // The length is compared with what is left, written this way so that pos + len cannot
    // overflow.
    if (len > size - pos) break;
    f.Data.assign(p + pos, p + pos + len);
    pos += len;
    frames.push_back(std::move(f));
  }
  return frames;
}

// The frame's content as readers see it (unsynchronisation undone, length indicator skipped);
// empty for compressed or encrypted frames.
std::vector<uint8_t> Content(const TID3v2::TFrame& f, int version) {
  if (version == 3) {
    // In 2.3, flags 0x0080 and 0x0040 mark compression and encryption.
    if (f.Flags & 0x00C0) return {};
    return f.Data;
  }
  if (version == 4) {
    // 2.4 uses 0x0008 and 0x0004 for compression and encryption, 0x0002 for per-frame
    // unsynchronisation and 0x0001 for a four-byte data length placed before the data.
    if (f.Flags & 0x000C) return {};
    std::vector<uint8_t> d = (f.Flags & 0x0002) ? Deunsync(f.Data.data(), f.Data.size()) : f.Data;
    if (f.Flags & 0x0001) d.erase(d.begin(), d.begin() + std::min<size_t>(4, d.size()));
    return d;
  }
  return f.Data;
}

// Offset just past a terminated string of the given encoding, or n when unterminated.
size_t SkipTerminated(const uint8_t* p, size_t n, uint8_t enc) {
  // Encodings 1 and 2 are UTF-16 and end with a zero pair at an even offset; the others end at a
  // single zero byte.
  if (enc == 1 || enc == 2) {
    for (size_t i = 0; i + 1 < n; i += 2)
      if (p[i] == 0 && p[i + 1] == 0) return i + 2;
    return n;
  }
  for (size_t i = 0; i < n; ++i)
    if (p[i] == 0) return i + 1;
  return n;
}

std::string DecodeText(const uint8_t* p, size_t n, uint8_t enc) {
  // Encoding 0 is Latin-1, 1 is UTF-16 with an optional byte-order mark (little-endian when there
  // is none), 2 is UTF-16 big-endian and 3 is UTF-8. Unknown encodings give empty text.
  switch (enc) {
    case 0: {
      size_t len = 0;
      while (len < n && p[len]) ++len;
      return Latin1ToUtf8(p, len);
    }
    case 1: {
      if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return Utf16ToUtf8(p + 2, n - 2, true);
      if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return Utf16ToUtf8(p + 2, n - 2, false);
      return Utf16ToUtf8(p, n, false);
    }
    case 2:
      return Utf16ToUtf8(p, n, true);
    case 3: {
      size_t len = 0;
      while (len < n && p[len]) ++len;
      return SanitizeUtf8(p, len);
    }
    default:
      return {};
  }
}

// A text frame's first byte names the encoding of the rest.
std::string FrameText(const std::vector<uint8_t>& d) {
  if (d.empty()) return {};
  return Trim(DecodeText(d.data() + 1, d.size() - 1, d[0]));
}

// COMM: encoding, language, description, text.
std::string CommentText(const std::vector<uint8_t>& d, std::string* description = nullptr) {
  // The encoding byte and three language bytes come first. The description runs up to its
  // terminator, and the text is what follows.
  if (d.size() < 4) return {};
  const uint8_t enc = d[0];
  const size_t skip = SkipTerminated(d.data() + 4, d.size() - 4, enc);
  if (description) *description = DecodeText(d.data() + 4, skip, enc);
  return Trim(DecodeText(d.data() + 4 + skip, d.size() - 4 - skip, enc));
}

// WXXX: encoding, description, then the URL in Latin-1.
std::string LinkText(const std::vector<uint8_t>& d, std::string* description = nullptr) {
  if (d.empty()) return {};
  const size_t skip = SkipTerminated(d.data() + 1, d.size() - 1, d[0]);
  if (description) *description = DecodeText(d.data() + 1, skip, d[0]);
  // The URL part is always read as Latin-1, whatever the encoding of the description.
  return Trim(DecodeText(d.data() + 1 + skip, d.size() - 1 - skip, 0));
}

// Latin-1 when every character fits, else UTF-16 with a byte-order mark.
void AppendEncoded(std::vector<uint8_t>& out, const std::string& text, uint8_t enc, bool terminate) {
  // With encoding 0, a terminated string ends with one zero byte. UTF-16 starts with the FF FE
  // mark and ends with two zeros.
  if (enc == 0) {
    std::string latin;
    Utf8ToLatin1(text, latin);
    out.insert(out.end(), latin.begin(), latin.end());
    if (terminate) out.push_back(0);
  } else {
    out.push_back(0xFF);
    out.push_back(0xFE);
    const auto u = Utf8ToUtf16Le(text);
    out.insert(out.end(), u.begin(), u.end());
    if (terminate) {
      out.push_back(0);
      out.push_back(0);
    }
  }
}

// Gives encoding 0 when the Latin-1 conversion succeeds, else 1, which AppendEncoded writes as
// UTF-16 with a mark.
uint8_t EncodingFor(const std::string& text) {
  std::string latin;
  return Utf8ToLatin1(text, latin) ? 0 : 1;
}

// Allows at most three digits, enough for a genre number up to 255, which also keeps stoi in
// range.
bool AllDigits(const std::string& s) {
  return !s.empty() && s.size() <= 3 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A genre as stored in TCON: leading references "(17)", "(RX)", "(CR)" optionally followed by
// free text (which wins), "((" escaping a literal parenthesis, or a bare number (2.4). Only the
// leading references are stripped, so free text such as "Relaxation :)" stays as it is.
std::string ResolveGenre(const std::string& stored) {
  std::string firstRef;
  size_t i = 0;
  // E.g. "(17)(RX)" sets firstRef to "Rock" and leaves nothing over, so the result is "Rock";
  // "(17)Rock and Roll" returns its free text.
  while (i + 1 < stored.size() && stored[i] == '(' && stored[i + 1] != '(') {
    const size_t close = stored.find(')', i);
    if (close == std::string::npos) break;
    const std::string ref = stored.substr(i + 1, close - i - 1);
    std::string name;
    if (AllDigits(ref)) name = TID3v1::Genre(std::stoi(ref));
    else if (ref == "RX") name = "Remix";
    else if (ref == "CR") name = "Cover";
    else break;  // not a reference: the text is free text
    if (firstRef.empty()) firstRef = name;
    i = close + 1;
  }
  // "((" at this point escapes a literal parenthesis: one of the two is dropped, so "((Live)"
  // becomes "(Live)".
  if (i + 1 < stored.size() && stored[i] == '(' && stored[i + 1] == '(') ++i;
  const std::string rest = Trim(stored.substr(i));
  if (!rest.empty()) {
    // A bare number counts as a genre only when no reference was stripped and the table has a name
    // for it. "17" gives "Rock", while "200" stays "200".
    if (i == 0 && AllDigits(rest) && *TID3v1::Genre(std::stoi(rest))) return TID3v1::Genre(std::stoi(rest));
    return rest;
  }
  // When there are only references and no free text, the first named reference is returned, e.g.
  // "Remix" for "(RX)".
  return firstRef;
}

// The four-letter name a 2.2 frame has in 2.3, or empty for frames without one.
std::string FrameId23(const std::string& id22) {
  // Pairs of 2.2 and 2.3 names; a 2.2 name that is missing here has no 2.3 counterpart.
  static const char* const kMap[][2] = {
      {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"ETC", "ETCO"}, {"EQU", "EQUA"},
      {"GEO", "GEOB"}, {"IPL", "IPLS"}, {"MCI", "MCDI"}, {"MLL", "MLLT"}, {"PIC", "APIC"}, {"POP", "POPM"},
      {"REV", "RVRB"}, {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"}, {"TAL", "TALB"}, {"TBP", "TBPM"},
      {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCP", "TCMP"}, {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"TDY", "TDLY"},
      {"TEN", "TENC"}, {"TFT", "TFLT"}, {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"},
      {"TMT", "TMED"}, {"TOA", "TOPE"}, {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"}, {"TOT", "TOAL"},
      {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"},
      {"TRC", "TSRC"}, {"TRD", "TRDA"}, {"TRK", "TRCK"}, {"TS2", "TSO2"}, {"TSA", "TSOA"}, {"TSC", "TSOC"},
      {"TSI", "TSIZ"}, {"TSP", "TSOP"}, {"TSS", "TSSE"}, {"TST", "TSOT"}, {"TT1", "TIT1"}, {"TT2", "TIT2"},
      {"TT3", "TIT3"}, {"TXT", "TEXT"}, {"TXX", "TXXX"}, {"TYE", "TYER"}, {"UFI", "UFID"}, {"ULT", "USLT"},
      {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WCM", "WCOM"}, {"WCP", "WCOP"}, {"WPB", "WPUB"},
      {"WXX", "WXXX"}};
  for (const auto& m : kMap)
    if (id22 == m[0]) return m[1];
  return {};
}

// A 2.2 frame as the 2.3 frame of the same meaning; false when it has none. PIC names its
// picture format in three letters where APIC has a MIME type.
bool ConvertFrame22(const TID3v2::TFrame& f, TID3v2::TFrame& out) {
  // Flags are cleared because 2.2 frames have none, and the data is copied unchanged except for
  // the picture frame.
  out.Id = FrameId23(f.Id);
  out.Flags = 0;
  out.Data = f.Data;
  if (out.Id.empty()) return false;
  if (out.Id == "APIC") {
    if (f.Data.size() < 4) return false;
    const std::string format(f.Data.begin() + 1, f.Data.begin() + 4);
    // JPG and PNG, in any letter case, become their MIME types; any other format is stored as its
    // three letters.
    std::string mime = UpperAscii(format) == "JPG" ? "image/jpeg" : UpperAscii(format) == "PNG" ? "image/png" : format;
    // The result is the encoding byte, a zero-terminated MIME text, then the picture type,
    // description and image exactly as they were.
    out.Data.assign(1, f.Data[0]);
    out.Data.insert(out.Data.end(), mime.begin(), mime.end());
    out.Data.push_back(0);
    out.Data.insert(out.Data.end(), f.Data.begin() + 4, f.Data.end());
  }
  return true;
}

// Whether a frame at the start of a tag body names a frame rather than an extended header.
bool ExtendedHeaderPlausible(const std::vector<uint8_t>& body, int version) {
  // A body that starts with a valid frame id is taken to start with frames. The stored size counts
  // the whole extended header in 2.4 but leaves out its own four bytes in 2.3, hence the 4 added
  // there.
  if (body.size() < 6 || ValidId(body.data(), 4)) return false;
  const uint32_t size = version == 4 ? Syncsafe(body.data()) : 4 + Be32(body.data());
  return size >= 6 && size <= body.size();
}

}  // namespace

uint32_t ID3v2TagSize(const uint8_t* h, size_t size, uint64_t fileSize) {
  if (size < 10 || std::memcmp(h, "ID3", 3) != 0) return 0;
  // The stored size excludes the 10-byte header, and a 2.4 footer (flag 0x10) adds 10 more. E.g. a
  // stored 257 gives 267, or 277 with a footer.
  uint32_t total = Syncsafe(h + 6) + 10;
  if (h[5] & 0x10) total += 10;
  // A tag that claims more bytes than the file holds counts as no tag.
  return total > fileSize ? 0 : total;
}

void TID3v2::ResetData() {
  FTagFound = false;
  FTagVersion = 0;
  FTagSize = 0;
  FTitle = FArtist = FAlbum = FTrackText = FYear = FGenre = FComment = FComposer = FEncoder = FCopyright =
      FLanguage = FLinkUrl = FOriginalArtist = FAlbumArtist = FDiscText = FLyrics = "";
  FPicture = {};
  FUserTexts.clear();
  FTrack = 0;
  FFrames.clear();
  FExtraFrames.clear();
}

void TID3v2::SetTrackText(const std::string& v) {
  FTrackText = Trim(v);
  // The number is capped at 0xFFFF so that it fits the 16-bit field.
  FTrack = static_cast<uint16_t>(std::min(LeadingNumber(FTrackText), 0xFFFF));
}

void TID3v2::SetExtraFrame(const std::string& id, std::vector<uint8_t> data) {
  FExtraFrames.erase(std::remove_if(FExtraFrames.begin(), FExtraFrames.end(),
                                    [&](const TFrame& f) { return f.Id == id; }),
                     FExtraFrames.end());
  // Any frame with this id is removed first. Empty data therefore deletes the extra frame, and ids
  // that are not four characters long are never stored.
  if (id.size() == 4 && !data.empty()) FExtraFrames.push_back({id, 0, std::move(data)});
}

std::vector<uint8_t> TID3v2::TextFrameData(const std::string& text) {
  const uint8_t enc = EncodingFor(text);
  std::vector<uint8_t> d{enc};
  AppendEncoded(d, text, enc, false);
  return d;
}

std::vector<uint8_t> TID3v2::DescribedTextFrameData(const std::string& language, const std::string& description,
                                                    const std::string& text) {
  // One encoding serves both the description and the text, so a single non-Latin-1 character in
  // either makes both UTF-16.
  const uint8_t enc = EncodingFor(description + text);
  std::vector<uint8_t> d{enc};
  // The language is always three bytes, cut to three or padded with blanks.
  for (size_t i = 0; i < 3; ++i) d.push_back(static_cast<uint8_t>(i < language.size() ? language[i] : ' '));
  AppendEncoded(d, description, enc, true);
  AppendEncoded(d, text, enc, false);
  return d;
}

// APIC layout: encoding, Latin-1 MIME type with its zero, picture type, terminated description,
// then the image bytes.
std::vector<uint8_t> TID3v2::PictureFrameData(const std::string& mime, uint8_t type, const std::string& description,
                                              const std::vector<uint8_t>& picture) {
  const uint8_t enc = EncodingFor(description);
  std::vector<uint8_t> d{enc};
  std::string latin;
  Utf8ToLatin1(mime, latin);
  d.insert(d.end(), latin.begin(), latin.end());
  d.push_back(0);
  d.push_back(type);
  AppendEncoded(d, description, enc, true);
  d.insert(d.end(), picture.begin(), picture.end());
  return d;
}

void TID3v2::SetTitle(const std::string& v) { FTitle = Trim(v); }
void TID3v2::SetArtist(const std::string& v) { FArtist = Trim(v); }
void TID3v2::SetAlbum(const std::string& v) { FAlbum = Trim(v); }
void TID3v2::SetTrack(uint16_t v) {
  FTrack = v;
  // The track text is kept when its leading number already equals the new track, so a longer form
  // of that number survives; track 0 clears the text.
  if (LeadingNumber(FTrackText) != v) FTrackText = v ? std::to_string(v) : "";
}
void TID3v2::SetYear(const std::string& v) { FYear = Trim(v); }
void TID3v2::SetGenre(const std::string& v) { FGenre = Trim(v); }
void TID3v2::SetComment(const std::string& v) { FComment = Trim(v); }
void TID3v2::SetComposer(const std::string& v) { FComposer = Trim(v); }
void TID3v2::SetEncoder(const std::string& v) { FEncoder = Trim(v); }
void TID3v2::SetCopyright(const std::string& v) { FCopyright = Trim(v); }
void TID3v2::SetLanguage(const std::string& v) { FLanguage = Trim(v); }
void TID3v2::SetLinkUrl(const std::string& v) { FLinkUrl = Trim(v); }
void TID3v2::SetOriginalArtist(const std::string& v) { FOriginalArtist = Trim(v); }

bool TID3v2::ParseTag(const uint8_t* data, size_t size, uint64_t fileSize) {
  ResetData();
  if (size < 10 || std::memcmp(data, "ID3", 3) != 0) return false;
  FTagFound = true;
  FTagVersion = data[3];
  FTagSize = ID3v2TagSize(data, size, fileSize);
  // An "ID3" header always counts as found. An unknown version, or a size past the end of the
  // file, leaves every field empty.
  if (FTagVersion < 2 || FTagVersion > 4 || FTagSize == 0) return true;
  const uint8_t flags = data[5];
  // The body runs from after the header to the end of the tag, without any footer, and is cut to
  // the bytes actually given.
  size_t end = std::min<size_t>(size, FTagSize - ((flags & 0x10) ? 10 : 0));
  if (end < 10) return true;
  std::vector<uint8_t> body(data + 10, data + end);
  // In 2.2 and 2.3, unsynchronisation covers the whole body and is undone before frames are split.
  // 2.4 marks it per frame, and Content undoes it there.
  if (FTagVersion < 4 && (flags & 0x80)) body = Deunsync(body.data(), body.size());
  // Some taggers set the extended-header flag without writing one: when the size there is not
  // plausible (or a frame starts there), the frames start right after the header.
  size_t start = 0;
  if (FTagVersion >= 3 && (flags & 0x40) && ExtendedHeaderPlausible(body, FTagVersion))
    start = FTagVersion == 4 ? Syncsafe(body.data()) : 4 + Be32(body.data());
  FFrames = ParseFrames(body.data() + start, body.size() - start, FTagVersion);

  std::string slots[kSlots];
  const char* const* names = FTagVersion == 2 ? kNames2 : kNames34;
  for (const auto& f : FFrames) {
    for (int s = 1; s < kSlots; ++s) {
      // The first frame that gives non-empty text fills each slot. A later frame of the same kind
      // fills it only if the earlier ones were empty.
      if (f.Id != names[s] || !slots[s].empty()) continue;
      const auto d = Content(f, FTagVersion);
      std::string text;
      if (s == sComment) {
        std::string desc;
        text = CommentText(d, &desc);
        if (!desc.empty()) text.clear();  // a described comment (e.g. player data) is not the comment
      } else if (s == sLink) {
        text = LinkText(d);
      } else {
        text = FrameText(d);
      }
      slots[s] = text;
    }
  }
  // Fallbacks: the title comes from the content group frame, the album from the original album,
  // and the year from the first four characters of the recording date.
  FTitle = !slots[sTitle].empty() ? slots[sTitle] : slots[sGroup];
  FArtist = slots[sArtist];
  FAlbum = !slots[sAlbum].empty() ? slots[sAlbum] : slots[sOrigAlbum];
  FTrackText = slots[sTrack];
  FTrack = static_cast<uint16_t>(std::min(LeadingNumber(FTrackText), 0xFFFF));
  FYear = !slots[sYear].empty() ? slots[sYear] : slots[sRecorded].substr(0, 4);
  FGenre = ResolveGenre(slots[sGenre]);
  FComment = slots[sComment];
  FComposer = slots[sComposer];
  FEncoder = slots[sEncoder];
  FCopyright = slots[sCopyright];
  FLanguage = slots[sLanguage];
  FLinkUrl = slots[sLink];
  FOriginalArtist = slots[sOrigArtist];

  // The frames written beside the fields, under their 2.3 names.
  for (const auto& frame : FFrames) {
    TFrame f;
    if (FTagVersion == 2) {
      if (!ConvertFrame22(frame, f)) continue;
    } else {
      f = frame;
    }
    // Converted 2.2 frames have no flags, so their data is used as it is.
    const auto d = FTagVersion == 2 ? f.Data : Content(f, FTagVersion);
    if (d.empty()) continue;
    if (f.Id == "TPE2" && FAlbumArtist.empty()) {
      FAlbumArtist = FrameText(d);
    } else if (f.Id == "TPOS" && FDiscText.empty()) {
      FDiscText = FrameText(d);
    } else if (f.Id == "USLT" && FLyrics.empty()) {
      FLyrics = CommentText(d);
    } else if (f.Id == "TXXX") {
      // TXXX holds the encoding byte, a terminated description used as the name, then the value.
      const size_t skip = SkipTerminated(d.data() + 1, d.size() - 1, d[0]);
      const std::string name = Trim(DecodeText(d.data() + 1, skip, d[0]));
      const std::string value = Trim(DecodeText(d.data() + 1 + skip, d.size() - 1 - skip, d[0]));
      // Unnamed entries and names already seen, ignoring ASCII case, are skipped, so the first
      // value for a name wins.
      bool seen = name.empty();
      for (const auto& [n, v] : FUserTexts) seen |= UpperAscii(n) == UpperAscii(name);
      if (!seen) FUserTexts.emplace_back(name, value);
    } else if (f.Id == "APIC" && (FPicture.Data.empty() || (FPicture.Type != 3 && d.size() > 1))) {
      // encoding, MIME type (Latin-1), picture type, description, data
      const size_t mimeEnd = SkipTerminated(d.data() + 1, d.size() - 1, 0);
      // A picture frame with nothing after its MIME type is skipped.
      if (1 + mimeEnd >= d.size()) continue;
      TPicture p;
      p.Mime = DecodeText(d.data() + 1, mimeEnd, 0);
      p.Type = d[1 + mimeEnd];
      const size_t at = 2 + mimeEnd;
      const size_t descLen = SkipTerminated(d.data() + at, d.size() - at, d[0]);
      p.Description = DecodeText(d.data() + at, descLen, d[0]);
      p.Data.assign(d.begin() + static_cast<std::ptrdiff_t>(at + descLen), d.end());
      // The first picture with data is taken and later replaced only by a front cover (type 3). A
      // front cover, once held, is kept.
      if (!p.Data.empty() && (FPicture.Data.empty() || p.Type == 3)) FPicture = std::move(p);
    }
  }
  return true;
}

bool TID3v2::LoadTag(const std::string& file) {
  ResetData();
  try {
    TFileStream stream(file, fmOpenRead);
    const int64_t fileSize = stream.Size();
    auto head = ReadAt(stream, 0, 10);
    // A file shorter than the ten header bytes fails; a file without a tag returns true with
    // TagFound false.
    if (head.size() < 10) return false;
    const uint32_t size = ID3v2TagSize(head.data(), head.size(), static_cast<uint64_t>(fileSize));
    // The whole tag is read only when the header gives a usable size, so ParseTag sees the header
    // and body together.
    if (size > 10) head = ReadAt(stream, 0, size);
    ParseTag(head.data(), head.size(), static_cast<uint64_t>(fileSize));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TID3v2::WriteTag(const std::string& file) {
  std::vector<uint8_t> bytes;
  // The whole file is read so that the audio can be written after a tag of a different size.
  if (!ReadWholeFile(file, bytes)) return false;
  std::vector<uint8_t> tag;
  uint32_t oldSize = 0;
  bool rewrite = true;
  if (!MakeTag(bytes, tag, oldSize, rewrite)) return false;
  if (!rewrite) {
    // The new tag fills the old area exactly: overwrite it without truncating the file.
    try {
      TFileStream stream(file, fmOpenReadWrite);
      stream.WriteBuffer(tag.data(), static_cast<int64_t>(tag.size()));
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }
  // Otherwise the audio that follows the old tag's oldSize bytes is placed after the new tag, and
  // the whole file is replaced.
  tag.insert(tag.end(), bytes.begin() + oldSize, bytes.end());
  return ReplaceFile(file, tag);
}

bool TID3v2::TagForUntaggedFile(std::vector<uint8_t>& tag) const {
  uint32_t oldSize = 0;
  bool rewrite = true;
  // With no old bytes, oldSize is 0, so the result is always a fresh 2.3 tag that needs a rewrite.
  return MakeTag({}, tag, oldSize, rewrite);
}

// Builds the tag bytes for the current fields against the given file bytes, and reports the old
// tag size and whether the file must be rewritten. It fails only when the frames pass the 28-bit
// size limit.
bool TID3v2::MakeTag(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& tag, uint32_t& oldSize,
                     bool& rewrite) const {
  TID3v2 old;
  old.ParseTag(bytes.data(), bytes.size(), bytes.size());
  oldSize = old.TagFound() ? old.TagSize() : 0;
  // A 2.4 tag stays 2.4; every other case, including no tag or a 2.2 tag, is written as 2.3.
  const int version = old.TagFound() && old.TagSize() > 0 && old.TagVersion() == 4 ? 4 : 3;

  // The old tag's frames under the names they get in the written version (a 2.2 tag is
  // written as 2.3, its frames renamed; frames 2.3 has no name for are lost).
  std::vector<TFrame> oldFrames;
  for (const auto& f : old.Frames()) {
    if (old.TagVersion() == version) {
      oldFrames.push_back(f);
    } else if (old.TagVersion() == 2) {
      TFrame converted;
      if (ConvertFrame22(f, converted)) oldFrames.push_back(std::move(converted));
    }
  }
  // Converted 2.2 frames carry no flags, so they are read by the 2.2 rule in Content, which leaves
  // the data as it is.
  const int oldVersion = old.TagVersion() == version ? version : 2;
  // The value a field reads from an old frame, to tell whether the field changed.
  auto readValue = [&](const TFrame& f) {
    const std::string text = FrameText(Content(f, oldVersion));
    if (f.Id == "TCON") return ResolveGenre(text);
    if (f.Id == "TDRC") return text.substr(0, 4);
    return text;
  };

  std::vector<TFrame> frames;
  // An unchanged field keeps its old frame as it was, so the other values of a multi-valued
  // frame (2.4 genres, composers) and a fuller date stay.
  auto text = [&](const char* id, const std::string& value) {
    // An empty field writes no frame, which removes that field from the tag.
    if (value.empty()) return;
    for (const auto& f : oldFrames)
      if (f.Id == id && readValue(f) == value) {
        frames.push_back(f);
        return;
      }
    const uint8_t enc = EncodingFor(value);
    std::vector<uint8_t> d{enc};
    AppendEncoded(d, value, enc, false);
    frames.push_back({id, 0, std::move(d)});
  };
  text("TIT2", FTitle);
  text("TPE1", FArtist);
  text("TALB", FAlbum);
  // Track 0 writes no TRCK. Otherwise the track text is written when its leading number matches
  // FTrack, and plain digits are written when it does not.
  text("TRCK", FTrack == 0 ? "" : (LeadingNumber(FTrackText) == FTrack ? FTrackText : std::to_string(FTrack)));
  text(version == 4 ? "TDRC" : "TYER", FYear);
  text("TCON", FGenre);
  if (!FComment.empty()) {
    const uint8_t enc = EncodingFor(FComment);
    // The comment is always written fresh, with language "eng" and an empty description, which is
    // the form ParseTag reads as the comment.
    std::vector<uint8_t> d{enc, 'e', 'n', 'g'};
    AppendEncoded(d, "", enc, true);
    AppendEncoded(d, FComment, enc, false);
    frames.push_back({"COMM", 0, std::move(d)});
  }
  text("TCOM", FComposer);
  text("TENC", FEncoder);
  text("TCOP", FCopyright);
  text("TLAN", FLanguage);
  if (!FLinkUrl.empty()) {
    // WXXX is written as encoding 0, an empty description ended by its zero, then the URL in
    // Latin-1.
    std::vector<uint8_t> d{0, 0};
    std::string latin;
    Utf8ToLatin1(FLinkUrl, latin);
    d.insert(d.end(), latin.begin(), latin.end());
    frames.push_back({"WXXX", 0, std::move(d)});
  }
  text("TOPE", FOriginalArtist);
  for (const auto& [name, value] : FUserTexts) {
    if (name.empty()) continue;
    const uint8_t enc = EncodingFor(name + value);
    std::vector<uint8_t> d{enc};
    AppendEncoded(d, name, enc, true);
    AppendEncoded(d, value, enc, false);
    frames.push_back({"TXXX", 0, std::move(d)});
  }

  // Frames of the old tag that we do not manage stay, unless they ask to be dropped when the
  // tag changes.
  std::vector<TFrame> kept;
  // Drop-on-alter is the frame's tag-alter-preservation flag: bit 0x8000 in 2.3 and 0x4000 in 2.4.
  const uint16_t dropOnAlter = version == 4 ? 0x4000 : 0x8000;
  for (const auto& f : oldFrames) {
    if (f.Flags & dropOnAlter) continue;
    bool managed = false;
    for (const char* id : {"TIT2", "TPE1", "TALB", "TRCK", "TYER", "TCON", "TCOM", "TENC", "TCOP", "TLAN", "TOPE"})
      if (f.Id == id) managed = true;
    if (version == 4 && f.Id == "TDRC") managed = true;
    std::string desc;
    for (const auto& extra : FExtraFrames)
      if (f.Id == extra.Id) managed = true;
    // A comment or link that has a description is kept; only the plain one is replaced by the
    // field.
    if (f.Id == "COMM") {
      CommentText(Content(f, oldVersion), &desc);
      managed = desc.empty();
    }
    if (f.Id == "WXXX") {
      LinkText(Content(f, oldVersion), &desc);
      managed = desc.empty();
    }
    // A user text is replaced when FUserTexts holds the same name, ignoring ASCII case.
    if (f.Id == "TXXX") {
      const auto d = Content(f, oldVersion);
      const std::string name =
          d.empty() ? "" : UpperAscii(Trim(DecodeText(d.data() + 1, SkipTerminated(d.data() + 1, d.size() - 1, d[0]), d[0])));
      for (const auto& [n, v] : FUserTexts) managed |= UpperAscii(n) == name;
    }
    if (!managed) kept.push_back(f);
  }

  // Each frame costs a 10-byte header plus its data, on top of the 10-byte tag header.
  uint64_t total = 10;
  for (const auto& f : frames) total += 10 + f.Data.size();
  for (const auto& f : FExtraFrames) total += 10 + f.Data.size();
  for (const auto& f : kept) total += 10 + f.Data.size();
  // Sizes are syncsafe, so the body must stay below 2^28 bytes; larger tags are refused.
  if (total - 10 >= (1u << 28)) return false;
  // The file is rewritten when there is no old tag, when the new tag does not fit the old area, or
  // when the old area is larger than kDefaultArea, which shrinks it back; otherwise the new tag is
  // padded to the old size. E.g. an old area of 2000 bytes, no larger than kDefaultArea, and a
  // total of 1500 bytes give 500 bytes of padding and an in-place write.
  rewrite = oldSize == 0 || oldSize < total || oldSize > kDefaultArea;
  const uint64_t padding = rewrite ? (total < kDefaultArea ? kDefaultArea - total : 0) : oldSize - total;

  tag = {'I', 'D', '3', static_cast<uint8_t>(version), 0, 0, 0, 0, 0, 0};
  // The stored size leaves out the 10-byte header but includes the padding.
  PutSyncsafe(tag.data() + 6, static_cast<uint32_t>(total + padding - 10));
  auto putFrame = [&](const std::string& id, uint16_t flags, const std::vector<uint8_t>& d) {
    tag.insert(tag.end(), id.begin(), id.end());
    uint8_t size[4];
    if (version == 4) {
      // Frame sizes are syncsafe in 2.4 and plain big-endian in 2.3.
      PutSyncsafe(size, static_cast<uint32_t>(d.size()));
    } else {
      for (int i = 0; i < 4; ++i) size[i] = static_cast<uint8_t>(d.size() >> (24 - 8 * i));
    }
    tag.insert(tag.end(), size, size + 4);
    tag.push_back(static_cast<uint8_t>(flags >> 8));
    tag.push_back(static_cast<uint8_t>(flags));
    tag.insert(tag.end(), d.begin(), d.end());
  };
  // The order is managed fields, then extra frames, then the old frames that were kept; zero
  // padding ends the tag.
  for (const auto& f : frames) putFrame(f.Id, f.Flags, f.Data);
  for (const auto& f : FExtraFrames) putFrame(f.Id, 0, f.Data);
  for (const auto& f : kept) putFrame(f.Id, f.Flags, f.Data);
  tag.resize(tag.size() + padding, 0);
  return true;
}

}  // namespace velvora::media
