/*
 * Gathers a source file's tags into a TTrackTags and writes them into Ogg, MP3, WAVE (via an ID3v2
 * block) and WMA outputs. ReadSourceTags takes the platform metadata reader's values first, then
 * overlays any non-blank values from the format's own reader, and keeps user-defined texts only
 * under names that IsUserTextName accepts. The ASF helpers walk the header's objects by their
 * 24-byte GUID-and-size prefix. ParseAsfCover only reads them. FinishWmaHeader copies them, edits
 * them, then rebuilds the header and the file size it records.
 */
#include "programs/wavemill/TrackTags.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/audio/MediaMetadata.h"
#include "media/ID3v1.h"
#include "media/ID3v2.h"
#include "media/MPEGaudio.h"
#include "media/OggVorbis.h"
#include "media/TagText.h"
#include "media/WAVfile.h"
#include "media/WMAfile.h"

namespace velvora::wavemill {
using namespace velvora::media;
namespace {

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Keys are tried in the given order, and the first value that is non-blank after trimming wins.
std::string FirstOf(const platform::TMediaMetadata& md, std::initializer_list<const char*> keys) {
  for (const char* k : keys) {
    const std::string v = Trim(md.Get(k));
    if (!v.empty()) return v;
  }
  return {};
}

void FromMetadata(const platform::TMediaMetadata& md, TTrackTags& t) {
  t.Title = FirstOf(md, {"title"});
  t.Artist = FirstOf(md, {"artist", "author", "performer"});
  t.Album = FirstOf(md, {"album"});
  t.AlbumArtist = FirstOf(md, {"album_artist", "albumartist", "album artist", "WM/AlbumArtist"});
  t.Date = FirstOf(md, {"date", "year", "WM/Year", "TYER", "TDRC", "creation_time"});
  // A longer stamp from a key other than "date" or "year" keeps only its first 10 characters, so a
  // 20-character stamp becomes 10.
  if (t.Date.size() > 10 && md.Get("date").empty() && md.Get("year").empty()) t.Date = t.Date.substr(0, 10);
  t.Genre = FirstOf(md, {"genre"});
  t.Composer = FirstOf(md, {"composer", "WM/Composer"});
  t.Comment = FirstOf(md, {"comment", "description"});
  t.Lyrics = FirstOf(md, {"lyrics", "unsyncedlyrics", "WM/Lyrics"});
  // Falls back to the first entry whose key starts with "lyrics-" in any case.
  if (t.Lyrics.empty())
    for (const auto& [k, v] : md.Entries)
      if (LowerAscii(k).rfind("lyrics-", 0) == 0 && !Trim(v).empty()) {
        t.Lyrics = Trim(v);
        break;
      }
  int total = 0;
  // "3/12" sets Track to 3 and total to 12. When there is no slash, total stays 0 and is read from
  // a separate key, which passes total as both outputs so that key's leading number becomes the
  // total.
  ParseNumberPair(FirstOf(md, {"track", "tracknumber", "WM/TrackNumber"}), t.Track, total);
  if (total == 0) ParseNumberPair(FirstOf(md, {"tracktotal", "totaltracks", "TotalTracks"}), total, total);
  t.TrackTotal = total;
  total = 0;
  ParseNumberPair(FirstOf(md, {"disc", "discnumber", "WM/PartOfSet"}), t.Disc, total);
  if (total == 0) ParseNumberPair(FirstOf(md, {"disctotal", "totaldiscs", "TotalDiscs"}), total, total);
  t.DiscTotal = total;
  // The front cover; a file that labels none gives its first picture.
  const platform::TAttachedPicture* pick = nullptr;
  // Only pictures with data count. The first one is taken, and it is replaced once by the first
  // "Cover (front)" when the current pick is not one.
  for (const auto& p : md.Pictures)
    if (!p.Data.empty() && (!pick || (p.Kind == "Cover (front)" && pick->Kind != "Cover (front)"))) pick = &p;
  if (pick) {
    t.Cover.Mime = pick->Mime.empty() ? "image/jpeg" : pick->Mime;
    t.Cover.Description = pick->Description;
    t.Cover.Data = pick->Data;
  }
}

// A blank or all-space value leaves the field as it was, so a format reader can only add or
// replace text, never erase it.
void Overlay(std::string& field, const std::string& value) {
  if (!Trim(value).empty()) field = Trim(value);
}

// Names that are fields of TTrackTags in some format, or a format's own bookkeeping.
const char* const kNotUserTexts[] = {
    "TITLE", "ARTIST", "ALBUM", "ALBUMARTIST", "ALBUM_ARTIST", "ALBUM ARTIST", "DATE", "YEAR", "GENRE", "COMPOSER",
    "COMMENT", "DESCRIPTION", "LYRICS", "UNSYNCEDLYRICS", "TRACK", "TRACKNUMBER", "TRACKTOTAL", "TOTALTRACKS", "DISC",
    "DISCNUMBER", "DISCTOTAL", "TOTALDISCS", "PERFORMER", "AUTHOR", "COPYRIGHT", "RATING", "ENCODER", "VENDOR",
    "METADATA_BLOCK_PICTURE", "COVERART", "COVERARTMIME", "WMFSDKVERSION", "WMFSDKNEEDED", "DEVICECONFORMANCETEMPLATE",
    "ISVBR"};

// Empty values and names reserved for TTrackTags fields are dropped. Names are compared
// case-insensitively, so the first value given for a name is the one kept.
void AddUserText(TTrackTags& t, const std::string& name, const std::string& value) {
  const std::string v = Trim(value);
  if (!IsUserTextName(name) || v.empty()) return;
  const std::string n = UserTextName(Trim(name));
  for (const auto& [have, ignored] : t.UserTexts)
    if (UpperAscii(have) == UpperAscii(n)) return;
  t.UserTexts.emplace_back(n, v);
}

// Every field an ID3v2 tag holds (a WAVE file's tag, which FFmpeg may have passed over).
void OverlayId3v2(const TID3v2& tag, TTrackTags& t) {
  Overlay(t.Title, tag.Title());
  Overlay(t.Artist, tag.Artist());
  Overlay(t.Album, tag.Album());
  Overlay(t.AlbumArtist, tag.AlbumArtist());
  Overlay(t.Genre, tag.Genre());
  Overlay(t.Composer, tag.Composer());
  Overlay(t.Comment, tag.Comment());
  Overlay(t.Lyrics, tag.Lyrics());
  // The tag's year; a fuller date that begins with it stays.
  if (!tag.Year().empty() && t.Date.rfind(tag.Year(), 0) != 0) t.Date = tag.Year();
  int n = 0, total = 0;
  ParseNumberPair(tag.TrackText(), n, total);
  // Track and total change together, and only when the tag has a positive number; "5" alone
  // therefore resets TrackTotal to 0.
  if (n > 0) {
    t.Track = n;
    t.TrackTotal = total;
  }
  n = total = 0;
  ParseNumberPair(tag.DiscText(), n, total);
  if (n > 0) {
    t.Disc = n;
    t.DiscTotal = total;
  }
  if (!tag.Picture().Data.empty()) {
    t.Cover.Mime = tag.Picture().Mime.empty() ? "image/jpeg" : tag.Picture().Mime;
    t.Cover.Description = tag.Picture().Description;
    t.Cover.Data = tag.Picture().Data;
  }
  for (const auto& [name, value] : tag.UserTexts()) AddUserText(t, name, value);
}

// A valid Vorbis comment name: printable ASCII without '='.
bool IsVorbisName(const std::string& name) {
  if (name.empty()) return false;
  // With plain char, bytes from 0x80 up are either negative or above 0x7D, so non-ASCII names are
  // rejected either way.
  for (char c : name)
    if (c < 0x20 || c > 0x7D || c == '=') return false;
  return true;
}

// (3, 12) gives "3/12", (3, 0) gives "3", and a number of 0 or less gives an empty string.
std::string NumberPair(int n, int total) {
  if (n <= 0) return {};
  return total > 0 ? std::to_string(n) + "/" + std::to_string(total) : std::to_string(n);
}

void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}
void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void SetLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void SetLe64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// ASF GUIDs as stored: the first three groups little-endian.
using TGuid = std::array<uint8_t, 16>;
// Compared byte for byte against the first 16 bytes of each object.
constexpr TGuid kHeaderObject = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr TGuid kFileProperties = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                   0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr TGuid kExtendedContent = {0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                    0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};
constexpr TGuid kHeaderExtension = {0xB5, 0x03, 0xBF, 0x5F, 0x2E, 0xA9, 0xCF, 0x11,
                                    0x8E, 0xE3, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr TGuid kMetadataLibrary = {0x94, 0x1C, 0x23, 0x44, 0x98, 0x94, 0xD1, 0x49,
                                    0xA1, 0x41, 0x1D, 0x13, 0x4E, 0x45, 0x70, 0x54};

bool IsGuid(const std::vector<uint8_t>& b, size_t at, const TGuid& g) {
  // Checks the bounds first, so a GUID that would run past the buffer does not match.
  return at + 16 <= b.size() && std::memcmp(b.data() + at, g.data(), 16) == 0;
}

std::vector<uint8_t> Utf16z(const std::string& text) {
  // Appends one zero 16-bit unit as the terminator, so an empty text still takes 2 bytes.
  auto u = Utf8ToUtf16Le(text);
  u.push_back(0);
  u.push_back(0);
  return u;
}

// WM/Picture value: type, length, MIME and description (UTF-16, terminated), the picture.
std::vector<uint8_t> WmPicture(const TCoverArt& cover) {
  std::vector<uint8_t> v;
  // Picture type 3; Offer and ParseAsfCover treat this type as the front cover.
  v.push_back(3);
  PutLe32(v, static_cast<uint32_t>(cover.Data.size()));
  const auto mime = Utf16z(cover.Mime);
  const auto desc = Utf16z(cover.Description);
  v.insert(v.end(), mime.begin(), mime.end());
  v.insert(v.end(), desc.begin(), desc.end());
  v.insert(v.end(), cover.Data.begin(), cover.Data.end());
  return v;
}

constexpr TGuid kMetadataObject = {0xEA, 0xCB, 0xF8, 0xC5, 0xAF, 0x5B, 0x77, 0x48,
                                   0x84, 0x67, 0xAA, 0x8C, 0x44, 0xFA, 0x4C, 0xCA};

// One WM/Picture value; false when it does not hold a whole picture.
bool ParseWmPicture(const uint8_t* v, size_t n, TCoverArt& cover, uint8_t& type) {
  // The layout is 1 type byte, a 4-byte data length, the MIME text and description, each ending in
  // a zero unit, and then the data.
  if (n < 5) return false;
  type = v[0];
  const uint32_t size = Le32(v + 1);
  size_t pos = 5;
  auto utf16z = [&](std::string& out) {
    size_t end = pos;
    while (end + 1 < n && (v[end] || v[end + 1])) end += 2;
    if (end + 1 >= n) return false;
    out = Utf16ToUtf8(v + pos, end - pos, false);
    pos = end + 2;
    return true;
  };
  if (!utf16z(cover.Mime) || !utf16z(cover.Description)) return false;
  // An empty picture, or a declared length beyond the bytes left, fails instead of being
  // truncated.
  if (size == 0 || size > n - pos) return false;
  cover.Data.assign(v + pos, v + pos + size);
  return true;
}

bool IsPictureName(const uint8_t* name, size_t bytes) {
  static const auto kName = Utf8ToUtf16Le("WM/Picture");
  // A trailing zero unit on the stored name is ignored, so names with and without the terminator
  // both match.
  if (bytes >= 2 && !name[bytes - 1] && !name[bytes - 2]) bytes -= 2;
  return bytes == kName.size() && std::memcmp(name, kName.data(), bytes) == 0;
}

// Keeps the first front cover, else the first picture.
void Offer(const TCoverArt& found, uint8_t type, TCoverArt& best, bool& front) {
  // A later front cover replaces an earlier non-front picture, but never an earlier front cover.
  if (best.Empty() || (type == 3 && !front)) {
    best = found;
    front = type == 3;
  }
}

}  // namespace

bool ParseAsfCover(const uint8_t* b, size_t size, TCoverArt& cover) {
  cover = {};
  // The header object begins with its GUID, its 64-bit size at 16 and its object count at 24, and
  // its first child starts at 30.
  if (size < 30 || std::memcmp(b, kHeaderObject.data(), 16) != 0) return false;
  // A stated header size larger than the buffer is clamped to the buffer, so every object check
  // stays inside `b`.
  const size_t end = static_cast<size_t>(std::min<uint64_t>(Le64(b + 16), size));
  bool front = false;
  // Objects between `from` and `to`; the header extension's own objects are walked the same way.
  auto walk = [&](auto& self, size_t from, size_t to, uint32_t limit) -> void {
    size_t pos = from;
    // `limit` caps how many objects are visited: the header's count at the top level, and no cap
    // inside the header extension, which the code gives no count for.
    for (uint32_t i = 0; i < limit && pos + 24 <= to; ++i) {
      const uint64_t objSize = Le64(b + pos + 16);
      // An object shorter than its own 24-byte prefix, or running past `to`, stops the walk of
      // this level.
      if (objSize < 24 || objSize > to - pos) return;
      const size_t objEnd = pos + static_cast<size_t>(objSize);
      const uint8_t* o = b + pos;
      if (std::memcmp(o, kExtendedContent.data(), 16) == 0 && objSize >= 26) {
        uint32_t count = Le16(o + 24);
        size_t p = pos + 26;
        while (count-- > 0 && p + 2 <= objEnd) {
          const uint32_t nameLen = Le16(b + p);
          // The name must fit, and 4 more bytes must remain for the type and the 16-bit value
          // length.
          if (nameLen > objEnd - p - 2 || objEnd - p - 2 - nameLen < 4) return;
          const uint8_t* name = b + p + 2;
          p += 2 + nameLen;
          const uint32_t type = Le16(b + p), valueLen = Le16(b + p + 2);
          p += 4;
          if (valueLen > objEnd - p) return;
          TCoverArt found;
          uint8_t kind = 0;
          // Type 1 marks a byte array; only such values named WM/Picture are parsed as pictures.
          if (type == 1 && IsPictureName(name, nameLen) && ParseWmPicture(b + p, valueLen, found, kind))
            Offer(found, kind, cover, front);
          p += valueLen;
        }
      } else if ((std::memcmp(o, kMetadataLibrary.data(), 16) == 0 || std::memcmp(o, kMetadataObject.data(), 16) == 0) &&
                 objSize >= 26) {
        uint32_t count = Le16(o + 24);
        size_t p = pos + 26;
        // Records in these objects have a 12-byte head: language index, stream number, name
        // length, type, and a 32-bit value length.
        while (count-- > 0 && objEnd - p >= 12) {
          const uint32_t nameLen = Le16(b + p + 4), type = Le16(b + p + 6), valueLen = Le32(b + p + 8);
          p += 12;
          // Written so the sums cannot overflow: the value length is checked against what is left
          // after the name.
          if (nameLen > objEnd - p || valueLen > objEnd - p - nameLen) return;
          TCoverArt found;
          uint8_t kind = 0;
          if (type == 1 && IsPictureName(b + p, nameLen) && ParseWmPicture(b + p + nameLen, valueLen, found, kind))
            Offer(found, kind, cover, front);
          p += nameLen + valueLen;
        }
      } else if (std::memcmp(o, kHeaderExtension.data(), 16) == 0 && objSize >= 46 && from == 30) {
        // The extension's children start at offset 46, after its own fields, and end at the data
        // size stored at 42, clamped to the object. `from == 30` restricts this descent to the top
        // level.
        const size_t dataEnd = std::min<size_t>(objEnd, pos + 46 + Le32(o + 42));
        self(self, pos + 46, dataEnd, 0xFFFFFFFF);
      }
      pos = objEnd;
    }
  };
  // The recursive lambda is given itself so it can walk the header extension's children.
  walk(walk, 30, end, Le32(b + 24));
  return !cover.Empty();
}

bool IsUserTextName(const std::string& name) {
  // The name is trimmed and upper-cased before it is compared with the reserved list.
  const std::string upper = UpperAscii(Trim(name));
  // "WM/..." are WMA's own names; "lyrics-eng" and the like are FFmpeg's for lyrics.
  if (upper.empty() || upper.rfind("WM/", 0) == 0 || upper.rfind("LYRICS-", 0) == 0) return false;
  for (const char* n : kNotUserTexts)
    if (upper == n) return false;
  return true;
}

std::string UserTextName(const std::string& name) {
  const std::string upper = UpperAscii(name);
  // ReplayGain names are stored upper-case so that differently cased copies match; all other names
  // keep their case.
  return upper.rfind("REPLAYGAIN_", 0) == 0 ? upper : name;
}

std::string StripExtension(const std::string& name) {
  // Cuts at the first dot, so "a.b.ogg" gives "a".
  const size_t dot = name.find('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

void ParseNumberPair(const std::string& text, int& number, int& total) {
  const std::string t = Trim(text);
  // `parse` skips leading spaces, reads digits and returns 0 when none are found.
  auto parse = [](const std::string& s) {
    long v = 0;
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    const size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 1000000) v = v * 10 + (s[i++] - '0');
    return i > start ? static_cast<int>(v) : 0;
  };
  const size_t slash = t.find('/');
  number = parse(slash == std::string::npos ? t : t.substr(0, slash));
  // `total` is only written when a slash is present; otherwise the caller's value is left in
  // place.
  if (slash != std::string::npos) total = parse(t.substr(slash + 1));
}

namespace {
// The header object of an ASF file, at most 64 MiB of it.
bool ReadAsfHeader(const std::string& path, std::vector<uint8_t>& head) {
  try {
    platform::TFileStream stream(path, platform::fmOpenRead);
    // The first 30 bytes hold the header size. The second read takes the whole header, capped at
    // 64 MiB (64 << 20), and ReadAt shortens it further if the file ends sooner.
    head = ReadAt(stream, 0, 30);
    if (head.size() < 30) return false;
    const uint64_t size = std::min<uint64_t>(Le64(head.data() + 16), 64u << 20);
    head = ReadAt(stream, 0, static_cast<size_t>(size));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
}  // namespace

TTrackTags ReadSourceTags(const std::string& path) {
  TTrackTags t;
  platform::TMediaMetadata md;
  // The platform reader goes first, so each format branch below only replaces values it has
  // non-blank text for.
  if (platform::ReadMediaMetadata(path, md)) FromMetadata(md, t);
  const std::string name = std::filesystem::path(path).filename().string();
  const size_t dot = name.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : LowerAscii(name.substr(dot));
  // When no format reader supplied user texts, the Vorbis-comment branch at the end takes them
  // from the platform entries instead.
  bool ownTexts = false;  // user-defined texts came from our own reader
  if (ext == ".ogg") {
    TOggVorbis ogg;
    if (ogg.ReadFileInfo(path)) {
      Overlay(t.Title, ogg.Title());
      Overlay(t.Album, ogg.Album());
      Overlay(t.Artist, ogg.Artist());
      Overlay(t.Date, ogg.Date());
      Overlay(t.Genre, ogg.Genre());
      for (const auto& item : ogg.Extra()) AddUserText(t, item.substr(0, item.find('=')), item.substr(item.find('=') + 1));
      ownTexts = true;
    }
  } else if (ext == ".wav" || ext == ".wave") {
    TWAVfile wav;
    // Only WAVE files with an ID3v2 block of at least 10 bytes are read, capped at 64 MiB. Errors
    // while reading that block are ignored and leave the earlier values.
    if (wav.ReadFileInfo(path) && wav.ID3v2Size() >= 10) {
      try {
        platform::TFileStream stream(path, platform::fmOpenRead);
        const auto bytes = ReadAt(stream, wav.ID3v2Offset(), std::min<uint32_t>(wav.ID3v2Size(), 64u << 20));
        TID3v2 tag;
        if (tag.ParseTag(bytes.data(), bytes.size(), bytes.size())) OverlayId3v2(tag, t);
      } catch (const std::exception&) {
      }
    }
    ownTexts = true;
  } else if (ext == ".mp3") {
    TMPEGaudio mpeg;
    if (mpeg.ReadFileInfo(path)) {
      // A non-empty ID3v2 title selects the ID3v2 tag for all five fields; otherwise every field
      // comes from ID3v1.
      const bool v2 = !mpeg.ID3v2().Title().empty();
      Overlay(t.Title, v2 ? mpeg.ID3v2().Title() : mpeg.ID3v1().Title());
      Overlay(t.Album, v2 ? mpeg.ID3v2().Album() : mpeg.ID3v1().Album());
      Overlay(t.Artist, v2 ? mpeg.ID3v2().Artist() : mpeg.ID3v1().Artist());
      Overlay(t.Date, v2 ? mpeg.ID3v2().Year() : mpeg.ID3v1().Year());
      Overlay(t.Genre, v2 ? mpeg.ID3v2().Genre() : mpeg.ID3v1().GenreName());
      for (const auto& [name, value] : mpeg.ID3v2().UserTexts()) AddUserText(t, name, value);
      ownTexts = true;
    }
  } else if (ext == ".wma") {
    // FFmpeg takes no pictures from the header extension; ours sees every WM/Picture.
    std::vector<uint8_t> head;
    // The cover comes from the header walk and replaces the one from the platform reader whenever
    // a picture is found.
    if (ReadAsfHeader(path, head)) {
      TCoverArt cover;
      if (ParseAsfCover(head.data(), head.size(), cover)) t.Cover = std::move(cover);
    }
    TWMAfile wma;
    if (wma.ReadFileInfo(path)) {
      Overlay(t.Title, wma.Title());
      Overlay(t.Album, wma.Album());
      Overlay(t.Artist, wma.Artist());
      Overlay(t.Date, wma.Year());
      Overlay(t.Genre, wma.Genre());
      for (const auto& [n, v] : wma.Extra()) AddUserText(t, n, v);
      ownTexts = true;
    }
  }
  // Other files that keep Vorbis comments: FFmpeg's names are the comments' own.
  if (!ownTexts && (ext == ".flac" || ext == ".opus" || ext == ".oga" || ext == ".ogg" || ext == ".spx"))
    for (const auto& [k, v] : md.Entries) AddUserText(t, k, v);
  // With no title anywhere, the file name up to its first dot is used.
  if (t.Title.empty()) t.Title = StripExtension(name);
  return t;
}

std::string Base64(const std::vector<uint8_t>& b) {
  static const char* const kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((b.size() + 2) / 3 * 4);
  for (size_t i = 0; i < b.size(); i += 3) {
    // Packs up to 3 bytes into 24 bits. Missing bytes produce '=' padding, so 1 byte gives 2
    // characters plus "==", and 2 bytes give 3 characters plus "=".
    const uint32_t v = (b[i] << 16) | (i + 1 < b.size() ? b[i + 1] << 8 : 0) | (i + 2 < b.size() ? b[i + 2] : 0);
    out += kChars[(v >> 18) & 63];
    out += kChars[(v >> 12) & 63];
    out += i + 1 < b.size() ? kChars[(v >> 6) & 63] : '=';
    out += i + 2 < b.size() ? kChars[v & 63] : '=';
  }
  return out;
}

std::vector<uint8_t> FlacPictureBlock(const TCoverArt& cover) {
  std::vector<uint8_t> b;
  // Builds a FLAC picture block, big-endian throughout: type 3, MIME length and text, description
  // length and text, four zero dimensions, then data length and data. Base64 of this block is the
  // METADATA_BLOCK_PICTURE value.
  PutBe32(b, 3);
  PutBe32(b, static_cast<uint32_t>(cover.Mime.size()));
  b.insert(b.end(), cover.Mime.begin(), cover.Mime.end());
  PutBe32(b, static_cast<uint32_t>(cover.Description.size()));
  b.insert(b.end(), cover.Description.begin(), cover.Description.end());
  for (int i = 0; i < 4; ++i) PutBe32(b, 0);  // width, height, depth, colours: not known
  PutBe32(b, static_cast<uint32_t>(cover.Data.size()));
  b.insert(b.end(), cover.Data.begin(), cover.Data.end());
  return b;
}

bool WriteOggTags(const std::string& file, const TTrackTags& t) {
  TOggVorbis ogg;
  ogg.SetTitle(t.Title);
  ogg.SetArtist(t.Artist);
  ogg.SetAlbum(t.Album);
  ogg.SetDate(t.Date);
  ogg.SetGenre(t.Genre);
  ogg.SetTrack(t.Track);
  ogg.SetComment(t.Comment);
  std::vector<std::string> added;
  auto add = [&](const char* name, const std::string& value) {
    // Empty values are left out, so a zero track total or disc adds nothing.
    if (!value.empty()) added.push_back(std::string(name) + "=" + value);
  };
  add("ALBUMARTIST", t.AlbumArtist);
  add("TRACKTOTAL", t.TrackTotal > 0 ? std::to_string(t.TrackTotal) : "");
  add("DISCNUMBER", t.Disc > 0 ? std::to_string(t.Disc) : "");
  add("DISCTOTAL", t.DiscTotal > 0 ? std::to_string(t.DiscTotal) : "");
  add("COMPOSER", t.Composer);
  add("LYRICS", t.Lyrics);
  if (!t.Cover.Empty()) add("METADATA_BLOCK_PICTURE", Base64(FlacPictureBlock(t.Cover)));
  for (const auto& [name, value] : t.UserTexts)
    if (IsVorbisName(name)) add(name.c_str(), value);
  ogg.SetAddedComments(std::move(added));
  return ogg.WriteTag(file);
}

namespace {
void FillId3v2(TID3v2& tag, const TTrackTags& t) {
  tag.SetTitle(t.Title);
  tag.SetArtist(t.Artist);
  tag.SetAlbum(t.Album);
  // The track and total share one text, "3/12"; TPOS below uses the same form for disc numbers.
  tag.SetTrackText(NumberPair(t.Track, t.TrackTotal));
  tag.SetYear(t.Date);
  tag.SetGenre(t.Genre);
  tag.SetComment(t.Comment);
  tag.SetComposer(t.Composer);
  if (!t.AlbumArtist.empty()) tag.SetExtraFrame("TPE2", TID3v2::TextFrameData(t.AlbumArtist));
  if (t.Disc > 0) tag.SetExtraFrame("TPOS", TID3v2::TextFrameData(NumberPair(t.Disc, t.DiscTotal)));
  if (!t.Lyrics.empty()) tag.SetExtraFrame("USLT", TID3v2::DescribedTextFrameData("eng", "", t.Lyrics));
  if (!t.Cover.Empty())
    tag.SetExtraFrame("APIC", TID3v2::PictureFrameData(t.Cover.Mime, 3, t.Cover.Description, t.Cover.Data));
  // User texts are passed through unfiltered; the ID3v2 writer receives all of them.
  tag.SetUserTexts(t.UserTexts);
}
}  // namespace

bool WriteMp3Tags(const std::string& file, const TTrackTags& t, bool id3v2) {
  if (id3v2) {
    TID3v2 tag;
    FillId3v2(tag, t);
    return tag.WriteTag(file);
  }
  // ID3v1 gets only title, artist, album and year; the other fields are not written.
  TID3v1 v1;
  v1.SetTitle(t.Title);
  v1.SetArtist(t.Artist);
  v1.SetAlbum(t.Album);
  v1.SetYear(t.Date);
  return v1.WriteTag(file);
}

bool BuildId3v2Tag(const TTrackTags& t, std::vector<uint8_t>& out) {
  TID3v2 tag;
  FillId3v2(tag, t);
  // Fills the same frames as WriteMp3Tags, but returns the tag as bytes for a file that has none,
  // such as a WAVE output.
  return tag.TagForUntaggedFile(out);
}

std::vector<std::pair<std::string, std::string>> WmaTagList(const TTrackTags& t) {
  // The first five pairs are always listed, even when empty. The rest appear only with a value.
  std::vector<std::pair<std::string, std::string>> list = {
      {"Title", t.Title}, {"Author", t.Artist}, {"WM/AlbumTitle", t.Album}, {"WM/Genre", t.Genre}, {"WM/Year", t.Date}};
  auto add = [&](const char* name, const std::string& value) {
    if (!value.empty()) list.emplace_back(name, value);
  };
  add("WM/AlbumArtist", t.AlbumArtist);
  add("WM/TrackNumber", t.Track > 0 ? std::to_string(t.Track) : "");
  add("TotalTracks", t.TrackTotal > 0 ? std::to_string(t.TrackTotal) : "");
  add("WM/PartOfSet", NumberPair(t.Disc, t.DiscTotal));
  add("WM/Composer", t.Composer);
  add("Description", t.Comment);
  add("WM/Lyrics", t.Lyrics);
  for (const auto& [name, value] : t.UserTexts) add(name.c_str(), value);
  return list;
}

namespace {
constexpr TGuid kContentDescription = {0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                       0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};

// One descriptor of the extended content description.
std::vector<uint8_t> Descriptor(const std::vector<uint8_t>& name, uint16_t type, const std::vector<uint8_t>& value) {
  std::vector<uint8_t> d;
  // Layout: 16-bit name length, name, 16-bit type, 16-bit value length, value. Callers keep the
  // value at or below 0xFFFF bytes.
  PutLe16(d, static_cast<uint32_t>(name.size()));
  d.insert(d.end(), name.begin(), name.end());
  PutLe16(d, type);
  PutLe16(d, static_cast<uint32_t>(value.size()));
  d.insert(d.end(), value.begin(), value.end());
  return d;
}
}  // namespace

bool FinishWmaHeader(const std::string& file, const TCoverArt& cover) {
  std::vector<uint8_t> b;
  // Works on a copy of the whole file and changes nothing unless the header parses. Returns true
  // with no write when there is nothing to change.
  if (!ReadWholeFile(file, b) || b.size() < 30 || !IsGuid(b, 0, kHeaderObject)) return false;
  const uint64_t headerSize = Le64(b.data() + 16);
  if (headerSize < 30 || headerSize > b.size()) return false;
  const uint32_t count = Le32(b.data() + 24);
  // The header's objects, each as a copy to change.
  std::vector<std::vector<uint8_t>> objects;
  size_t pos = 30;
  for (uint32_t i = 0; i < count; ++i) {
    if (pos + 24 > headerSize) return false;
    const uint64_t size = Le64(b.data() + pos + 16);
    // Any object that is too short or runs past the header fails the whole edit, and the file is
    // left untouched.
    if (size < 24 || size > headerSize - pos) return false;
    objects.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(pos), b.begin() + static_cast<std::ptrdiff_t>(pos + size));
    pos += size;
  }
  auto find = [&](const TGuid& g) -> std::vector<uint8_t>* {
    for (auto& o : objects)
      if (IsGuid(o, 0, g)) return &o;
    return nullptr;
  };
  bool changed = false;
  std::vector<uint8_t>* extended = find(kExtendedContent);
  // The content description's texts: title, author, copyright, description, rating.
  std::string described[5];
  // Five 16-bit lengths start at 24 and the texts follow from 34. Reading stops at the first
  // length that runs past the object.
  if (const std::vector<uint8_t>* cd = find(kContentDescription); cd && cd->size() >= 34) {
    size_t at = 34;
    for (int k = 0; k < 5; ++k) {
      const size_t len = Le16(cd->data() + 24 + 2 * k);
      if (len > cd->size() - at) break;
      described[k] = Trim(Utf16ToUtf8(cd->data() + at, len, false));
      at += len;
    }
  }
  static const char* const kDescribed[5] = {"TITLE", "AUTHOR", "COPYRIGHT", "DESCRIPTION", "RATING"};
  if (extended && extended->size() >= 26) {
    // The descriptors again, without those of the content description's texts: their values
    // move there when it lacks them (the writer files a comment only as a descriptor).
    std::vector<uint8_t>& o = *extended;
    std::vector<uint8_t> kept(o.begin(), o.begin() + 26);
    uint32_t n = Le16(o.data() + 24), keptCount = 0;
    size_t p = 26;
    // A malformed descriptor fails the whole edit instead of being dropped.
    while (n-- > 0 && o.size() - p >= 2) {
      const size_t start = p;
      const uint32_t nameLen = Le16(o.data() + p);
      if (nameLen > o.size() - p - 2 || o.size() - p - 2 - nameLen < 4) return false;
      const std::string name = UpperAscii(Utf16ToUtf8(o.data() + p + 2, nameLen, false));
      p += 2 + nameLen;
      const uint32_t type = Le16(o.data() + p), valueLen = Le16(o.data() + p + 2);
      p += 4;
      if (valueLen > o.size() - p) return false;
      const std::string value = type == 0 ? Trim(Utf16ToUtf8(o.data() + p, valueLen, false)) : std::string();
      p += valueLen;
      int k = 0;
      while (k < 5 && !(name == kDescribed[k] && !value.empty() && (described[k].empty() || value == described[k]))) ++k;
      if (k < 5) {
        described[k] = value;
        changed = true;
        continue;
      }
      kept.insert(kept.end(), o.begin() + static_cast<std::ptrdiff_t>(start), o.begin() + static_cast<std::ptrdiff_t>(p));
      ++keptCount;
    }
    // The descriptor count at 24 is rewritten to match the descriptors kept.
    kept[24] = static_cast<uint8_t>(keptCount);
    kept[25] = static_cast<uint8_t>(keptCount >> 8);
    o = std::move(kept);
  }
  if (changed) {
    // The content description made again from the texts, each within its 16-bit length.
    std::vector<uint8_t> cd(kContentDescription.begin(), kContentDescription.end());
    cd.resize(34, 0);
    for (int k = 0; k < 5; ++k) {
      auto text = Utf16z(described[k]);
      // Each length field is 16 bits. A longer text keeps 0x7FFE / 2 = 16383 code points, and even
      // at 4 bytes each that gives 65532 + 2 = 65534 bytes.
      if (text.size() > 0xFFFF) text = Utf16z(Utf8Left(described[k], 0x7FFE / 2));
      cd[24 + 2 * k] = static_cast<uint8_t>(text.size());
      cd[25 + 2 * k] = static_cast<uint8_t>(text.size() >> 8);
      cd.insert(cd.end(), text.begin(), text.end());
    }
    if (std::vector<uint8_t>* old = find(kContentDescription)) *old = std::move(cd);
    else objects.push_back(std::move(cd));
    // Pushing a new object may reallocate `objects`, so the pointer to the extended content is
    // looked up again.
    extended = find(kExtendedContent);
  }
  if (!cover.Empty()) {
    changed = true;
    const auto name = Utf16z("WM/Picture");
    const auto value = WmPicture(cover);
    // A descriptor value length is only 16 bits, so bigger pictures take the metadata library path
    // below.
    if (value.size() <= 0xFFFF) {
      // One more descriptor of the extended content description; the object is made when missing.
      if (!extended) {
        objects.emplace_back(kExtendedContent.begin(), kExtendedContent.end());
        objects.back().resize(26, 0);
        extended = &objects.back();
      }
      const uint32_t n = Le16(extended->data() + 24);
      // The count is 16 bits, so a full object cannot take another descriptor.
      if (n == 0xFFFF) return false;
      const auto d = Descriptor(name, 1, value);  // byte array
      extended->insert(extended->end(), d.begin(), d.end());
      (*extended)[24] = static_cast<uint8_t>((n + 1) & 0xFF);
      (*extended)[25] = static_cast<uint8_t>((n + 1) >> 8);
    } else {
      // Larger pictures go into a metadata library object inside the header extension.
      std::vector<uint8_t>* ext = find(kHeaderExtension);
      // Fails when the header extension needed for a large picture is missing.
      if (!ext || ext->size() < 46) return false;
      std::vector<uint8_t> lib(kMetadataLibrary.begin(), kMetadataLibrary.end());
      // The size is the 24-byte object prefix plus 2 for the count, 12 for the record head, then
      // the name and value.
      const uint64_t size = 26 + 12 + name.size() + value.size();
      for (int i = 0; i < 8; ++i) lib.push_back(static_cast<uint8_t>(size >> (8 * i)));
      PutLe16(lib, 1);  // one record
      PutLe16(lib, 0);  // language list index
      PutLe16(lib, 0);  // stream number: the whole file
      PutLe16(lib, static_cast<uint32_t>(name.size()));
      PutLe16(lib, 1);  // byte array
      PutLe32(lib, static_cast<uint32_t>(value.size()));
      lib.insert(lib.end(), name.begin(), name.end());
      lib.insert(lib.end(), value.begin(), value.end());
      ext->insert(ext->end(), lib.begin(), lib.end());
      // The extension's data size at 42 grows by the new object's length. The object's own size
      // field is set when the output is assembled.
      SetLe32(*ext, 42, Le32(ext->data() + 42) + static_cast<uint32_t>(lib.size()));
    }
  }
  if (!changed) return true;
  // The header object's first 30 bytes are reused, and each object's size is rewritten from its
  // current length as it is appended.
  std::vector<uint8_t> out(b.begin(), b.begin() + 30);
  for (auto& o : objects) {
    SetLe64(o, 16, o.size());
    out.insert(out.end(), o.begin(), o.end());
  }
  const size_t newHeader = out.size();
  SetLe64(out, 16, newHeader);
  SetLe32(out, 24, static_cast<uint32_t>(objects.size()));
  // Everything after the old header follows the new one unchanged.
  out.insert(out.end(), b.begin() + static_cast<std::ptrdiff_t>(headerSize), b.end());
  // The file properties' file size.
  for (size_t p = 30; p + 48 <= newHeader;) {
    const uint64_t size = Le64(out.data() + p + 16);
    if (IsGuid(out, p, kFileProperties)) {
      SetLe64(out, p + 40, out.size());
      break;
    }
    if (size < 24) break;
    p += size;
  }
  return ReplaceFile(file, out);
}

}  // namespace velvora::wavemill
