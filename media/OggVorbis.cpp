/*
 * Reads and rewrites the Vorbis headers of an Ogg file, which may start with an ID3v2 tag.
 * ReadPage parses one page header. CollectHeaders joins the first packets of the first logical
 * stream from its pages, and ParseComments splits the comment packet. ReadFromStream fills the
 * fields from those packets and takes the length from the granule of the stream's last page.
 * RewriteComments runs the same collection on bytes in memory, builds a new comment packet, lays
 * it and the setup packet out with Paginate and renumbers the stream's later pages; WriteTag wraps
 * it with whole-file reading and replacement.
 */
#include "media/OggVorbis.h"

#include "media/FileInfoReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/audio/Checksum.h"
#include "media/ID3v2.h"
#include "media/TagText.h"

namespace velvora::media {
using namespace velvora::platform;

namespace {

// Bounds the pages walked while collecting header packets, so pages that never complete the wanted
// packets still end the walk.
constexpr int kMaxHeaderPages = 4096;

// One page's header fields and where its body lies; Offset is the page's first byte in the stream.
struct TPage {
  int64_t Offset = 0;
  uint8_t Type = 0;
  uint64_t Granule = 0;
  uint32_t Serial = 0;
  uint32_t Seq = 0;
  std::vector<uint8_t> Lacing;
  int64_t BodyOffset = 0;
  int64_t BodySize = 0;
  int64_t End() const { return BodyOffset + BodySize; }
};

// Parses the 27-byte header at `offset`: capture "OggS", version 0, then type, granule, serial and
// sequence little-endian, and at byte 26 the segment count followed by that many lacing bytes. The
// body size is the sum of the lacing values. Returns false when the header or lacing table is
// short or the body would run past `size`. The CRC is not checked.
bool ReadPage(TStream& s, int64_t offset, int64_t size, TPage& page) {
  const auto h = ReadAt(s, offset, 27);
  if (h.size() < 27 || std::memcmp(h.data(), "OggS", 4) != 0 || h[4] != 0) return false;
  page.Offset = offset;
  page.Type = h[5];
  page.Granule = Le64(h.data() + 6);
  page.Serial = Le32(h.data() + 14);
  page.Seq = Le32(h.data() + 18);
  page.Lacing = ReadAt(s, offset + 27, h[26]);
  if (page.Lacing.size() != h[26]) return false;
  page.BodyOffset = offset + 27 + h[26];
  page.BodySize = 0;
  for (uint8_t l : page.Lacing) page.BodySize += l;
  return page.End() <= size;
}

// The first packets of the logical stream that starts at `start`, with the pages holding them.
struct THeaders {
  std::vector<TPage> Pages;
  std::vector<std::vector<uint8_t>> Packets;
  bool SharedLastPage = false;  // more data follows the last wanted packet on its page
  bool Foreign = false;         // a page of another stream came between
};

// Walks pages one after another from `start`, taking the first page's serial as the stream's. A
// lacing value of 255 carries a packet on to the next segment and any smaller one ends it, so
// lacing 255, 255, 10 yields one packet of 520 bytes. Returns false when a page can't be read, a
// body is short, or the page limit comes first.
bool CollectHeaders(TStream& s, int64_t start, size_t want, THeaders& out) {
  const int64_t size = s.Size();
  int64_t offset = start;
  std::vector<uint8_t> current;
  uint32_t serial = 0;
  for (int n = 0; n < kMaxHeaderPages && out.Packets.size() < want; ++n) {
    TPage page;
    if (!ReadPage(s, offset, size, page)) return false;
    offset = page.End();
    if (n == 0) serial = page.Serial;
    // Pages of another serial are skipped but recorded, because a rewrite can only replace
    // contiguous pages of one stream.
    if (page.Serial != serial) {
      out.Foreign = true;
      continue;
    }
    const auto body = ReadAt(s, page.BodyOffset, static_cast<size_t>(page.BodySize));
    if (static_cast<int64_t>(body.size()) != page.BodySize) return false;
    out.Pages.push_back(page);
    size_t pos = 0;
    for (size_t i = 0; i < page.Lacing.size(); ++i) {
      // Set only when a segment remains after the wanted packets; if the last wanted packet ends
      // on the page's final segment the flag stays false.
      if (out.Packets.size() >= want) {
        out.SharedLastPage = true;
        break;
      }
      current.insert(current.end(), body.begin() + pos, body.begin() + pos + page.Lacing[i]);
      pos += page.Lacing[i];
      if (page.Lacing[i] < 255) {
        out.Packets.push_back(std::move(current));
        current.clear();
      }
    }
  }
  return out.Packets.size() >= want;
}

struct TComments {
  std::string Vendor;
  std::vector<std::string> Items;
  std::vector<uint8_t> Tail;  // what follows the last comment (the framing bit)
};

// Expects packet type 3 and "vorbis", then a length-prefixed vendor string, a comment count and
// that many length-prefixed items, all lengths little-endian. Every length is checked against the
// bytes left, so a truncated packet returns false instead of reading past the end.
bool ParseComments(const std::vector<uint8_t>& p, TComments& c) {
  if (p.size() < 7 || p[0] != 3 || std::memcmp(p.data() + 1, "vorbis", 6) != 0) return false;
  size_t pos = 7;
  auto left = [&] { return p.size() - pos; };
  if (left() < 4) return false;
  const uint32_t vendorLen = Le32(p.data() + pos);
  pos += 4;
  if (vendorLen > left()) return false;
  c.Vendor = SanitizeUtf8(p.data() + pos, vendorLen);
  pos += vendorLen;
  if (left() < 4) return false;
  const uint32_t count = Le32(p.data() + pos);
  pos += 4;
  // Each item needs at least its 4-byte length, so a count above left()/4 cannot fit and is
  // rejected before the loop.
  if (count > left() / 4) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (left() < 4) return false;
    const uint32_t len = Le32(p.data() + pos);
    pos += 4;
    if (len > left()) return false;
    c.Items.push_back(SanitizeUtf8(p.data() + pos, len));
    pos += len;
  }
  c.Tail.assign(p.begin() + pos, p.end());
  return true;
}

const char* const kKnown[] = {"TITLE", "ARTIST", "ALBUM", "TRACKNUMBER", "DATE", "GENRE", "COMMENT", "PERFORMER",
                              "DESCRIPTION"};
// The fields written back: the first seven names.
constexpr int kWritten = 7;

// Returns the kKnown index of the item's name, compared after ASCII upper-casing, so "title=x"
// gives 0. Returns -1 when there is no '=' or the name is not listed.
int KnownIndex(const std::string& item) {
  const size_t eq = item.find('=');
  if (eq == std::string::npos) return -1;
  const std::string name = UpperAscii(item.substr(0, eq));
  for (int i = 0; i < 9; ++i)
    if (name == kKnown[i]) return i;
  return -1;
}

// Which items are the fields: the first of each written name; the rest stay as they are.
std::vector<bool> ManagedItems(const std::vector<std::string>& items) {
  std::vector<bool> managed(items.size(), false);
  // Only the first occurrence of a name counts: of two TITLE items the second stays unmanaged and
  // is kept as an extra comment.
  bool seen[9] = {};
  for (size_t i = 0; i < items.size(); ++i) {
    const int k = KnownIndex(items[i]);
    if (k >= 0 && k < kWritten && !seen[k]) {
      seen[k] = true;
      managed[i] = true;
    }
  }
  return managed;
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The Ogg CRC is computed with its own field (bytes 22 to 25) zeroed, then stored little-endian.
void SetCrc(uint8_t* page, size_t size) {
  std::memset(page + 22, 0, 4);
  const uint32_t crc = OggCrc32(page, size);
  for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

// Lays packets out on pages of at most 255 segments; returns the pages' bytes.
std::vector<uint8_t> Paginate(const std::vector<const std::vector<uint8_t>*>& packets, uint32_t serial,
                              uint32_t firstSeq, uint32_t& pageCount) {
  std::vector<uint8_t> out;
  struct TSeg {
    const uint8_t* Data;
    uint8_t Len;
    bool Ends;
  };
  std::vector<TSeg> segs;
  // Each packet becomes 255-byte segments closed by one shorter segment. A length that is a
  // multiple of 255 gets a closing zero-length segment, so 510 bytes give 255, 255, 0 and an empty
  // packet gives a single 0.
  for (const auto* p : packets) {
    size_t pos = 0;
    while (true) {
      const size_t n = std::min<size_t>(255, p->size() - pos);
      segs.push_back({p->data() + pos, static_cast<uint8_t>(n), n < 255});
      pos += n;
      if (n < 255) break;
    }
  }
  pageCount = 0;
  size_t i = 0;
  // When set, the page gets header flag 1 because its first segment carries on a packet the
  // previous page left unfinished.
  bool continued = false;
  while (i < segs.size()) {
    // A page takes at most 255 segments, so 300 segments give pages of 255 and 45.
    const size_t n = std::min<size_t>(255, segs.size() - i);
    bool anyEnds = false;
    for (size_t k = i; k < i + n; ++k) anyEnds |= segs[k].Ends;
    std::vector<uint8_t> page(27, 0);
    std::memcpy(page.data(), "OggS", 4);
    page[5] = continued ? 1 : 0;
    // A page on which no packet ends carries granule all ones; every other page written here
    // carries 0.
    const uint64_t granule = anyEnds ? 0 : ~0ull;
    for (int b = 0; b < 8; ++b) page[6 + b] = static_cast<uint8_t>(granule >> (8 * b));
    for (int b = 0; b < 4; ++b) page[14 + b] = static_cast<uint8_t>(serial >> (8 * b));
    const uint32_t seq = firstSeq + pageCount;
    for (int b = 0; b < 4; ++b) page[18 + b] = static_cast<uint8_t>(seq >> (8 * b));
    page[26] = static_cast<uint8_t>(n);
    for (size_t k = i; k < i + n; ++k) page.push_back(segs[k].Len);
    for (size_t k = i; k < i + n; ++k) page.insert(page.end(), segs[k].Data, segs[k].Data + segs[k].Len);
    SetCrc(page.data(), page.size());
    out.insert(out.end(), page.begin(), page.end());
    // The next page is a continuation when this page's last segment was a full 255 bytes.
    continued = !segs[i + n - 1].Ends;
    i += n;
    ++pageCount;
  }
  return out;
}

}  // namespace

// FAdded is not cleared, so comments given through SetAddedComments outlive a later read.
void TOggVorbis::ResetData() {
  FFileSize = 0;
  FChannels = FSampleRate = FBitRateNominal = 0;
  FSamples = 0;
  FID3v2Size = 0;
  FTitle = FArtist = FAlbum = FTrackText = FDate = FGenre = FComment = FVendor = FPerformer = FDescription = "";
  FTrack = 0;
  FExtra.clear();
}

void TOggVorbis::SetTitle(const std::string& v) { FTitle = Trim(v); }
void TOggVorbis::SetArtist(const std::string& v) { FArtist = Trim(v); }
void TOggVorbis::SetAlbum(const std::string& v) { FAlbum = Trim(v); }
// Negative tracks become 0. A track text whose leading number already equals the track is kept, so
// "3/12" survives SetTrack(3). Otherwise it becomes the plain number, or empty for 0.
void TOggVorbis::SetTrack(int v) {
  FTrack = std::max(0, v);
  if (LeadingNumber(FTrackText) != FTrack) FTrackText = FTrack ? std::to_string(FTrack) : "";
}
void TOggVorbis::SetDate(const std::string& v) { FDate = Trim(v); }
void TOggVorbis::SetGenre(const std::string& v) { FGenre = Trim(v); }
void TOggVorbis::SetComment(const std::string& v) { FComment = Trim(v); }
// An item needs a non-empty name before '='; "=x" and "x" are both dropped.
void TOggVorbis::SetAddedComments(std::vector<std::string> items) {
  FAdded.clear();
  for (auto& item : items)
    if (item.find('=') != std::string::npos && item.find('=') > 0) FAdded.push_back(std::move(item));
}

bool TOggVorbis::ReadFileInfo(const std::string& file) {
  // Clearing first means a failed read leaves none of an earlier file's values.
  ResetData();
  return ReadFileInfoThrough(*this, file);
}

bool TOggVorbis::ReadFromStream(TStream& s) {
  ResetData();
  FFileSize = s.Size();
  // The ID3v2 size is taken from the first ten bytes; the Ogg pages are looked for right after the
  // tag.
  const auto head = ReadAt(s, 0, 10);
  FID3v2Size = ID3v2TagSize(head.data(), head.size(), static_cast<uint64_t>(FFileSize));
  THeaders headers;
  // The retry uses a fresh THeaders because the failed call may have left partial pages and
  // packets in `headers`.
  if (!CollectHeaders(s, FID3v2Size, 2, headers)) {
    // Identification alone still tells the format.
    THeaders first;
    if (!CollectHeaders(s, FID3v2Size, 1, first)) return false;
    headers = std::move(first);
  }
  const auto& id = headers.Packets[0];
  // Thirty bytes cover the fields used here: channels at byte 11, sample rate at 12 and nominal
  // bit rate at 20. ResetData also drops the file size and ID3v2 size set above.
  if (id.size() < 30 || id[0] != 1 || std::memcmp(id.data() + 1, "vorbis", 6) != 0) {
    ResetData();
    return false;
  }
  FChannels = id[11];
  // The rate is capped at 0x7FFFFFFF so the conversion to int can't turn negative.
  FSampleRate = static_cast<int>(std::min<uint32_t>(Le32(id.data() + 12), 0x7FFFFFFF));
  // The field is read as signed bits per second and turned into kbps, so 128000 gives 128; a
  // negative value becomes 0.
  FBitRateNominal = static_cast<int>(static_cast<int32_t>(Le32(id.data() + 20)) / 1000);
  if (FBitRateNominal < 0) FBitRateNominal = 0;

  TComments comments;
  if (headers.Packets.size() > 1 && ParseComments(headers.Packets[1], comments)) {
    FVendor = comments.Vendor;
    const auto managed = ManagedItems(comments.Items);
    // Keeps only the first PERFORMER and first DESCRIPTION; `managed` already does this for the
    // seven fields.
    bool seenExtra[9] = {};
    for (size_t i = 0; i < comments.Items.size(); ++i) {
      const std::string& item = comments.Items[i];
      const int k = KnownIndex(item);
      if (managed[i] || (k >= kWritten && !seenExtra[k])) {
        const std::string value = Trim(item.substr(item.find('=') + 1));
        switch (k) {
          case 0: FTitle = value; break;
          case 1: FArtist = value; break;
          case 2: FAlbum = value; break;
          case 3: FTrackText = value; break;
          case 4: FDate = value; break;
          case 5: FGenre = value; break;
          case 6: FComment = value; break;
          case 7: FPerformer = value; break;
          case 8: FDescription = value; break;
          default: break;
        }
        if (k >= kWritten) seenExtra[k] = true;
      }
      // Every unmanaged item with '=' goes to FExtra, including PERFORMER, DESCRIPTION and
      // repeated field names. An item without '=' becomes the vendor only when the packet's vendor
      // string was empty.
      if (!managed[i]) {
        if (item.find('=') != std::string::npos) FExtra.push_back(item);
        else if (FVendor.empty()) FVendor = item;
      }
    }
    if (FArtist.empty()) FArtist = FPerformer;
    if (FComment.empty()) FComment = FDescription;
    FTrack = LeadingNumber(FTrackText);
  }

  // Length: granule position of the stream's last page.
  const uint32_t serial = headers.Pages.front().Serial;
  // Only the last 64 KiB plus one header are scanned, backward, starting 27 bytes before the end
  // so a whole header is always in the buffer. The first match with the stream's serial and a
  // granule other than all ones gives the sample count. With no match FSamples stays 0.
  const int64_t tailStart = std::max<int64_t>(0, FFileSize - 65536 - 27);
  const auto tail = ReadAt(s, tailStart, static_cast<size_t>(FFileSize - tailStart));
  for (size_t i = tail.size() >= 27 ? tail.size() - 27 + 1 : 0; i-- > 0;) {
    if (std::memcmp(tail.data() + i, "OggS", 4) != 0 || tail[i + 4] != 0) continue;
    const uint64_t granule = Le64(tail.data() + i + 6);
    if (Le32(tail.data() + i + 14) != serial || granule == ~0ull) continue;
    FSamples = static_cast<int64_t>(std::min<uint64_t>(granule, INT64_MAX));
    break;
  }
  return true;
}

// Uses the sample count over the rate. Otherwise it estimates from the bytes after the ID3v2 tag:
// 1,250,000 bytes at 128 kbps stereo give 1250000 / 128 / 2 / 125 * 2 = 78.125 s, and the same
// figures for mono give 156.25 s.
double TOggVorbis::DurationSec() const {
  if (FSamples > 0 && FSampleRate > 0) return static_cast<double>(FSamples) / FSampleRate;
  if (FBitRateNominal > 0 && FChannels > 0)
    return static_cast<double>(FFileSize - FID3v2Size) / FBitRateNominal / FChannels / 125.0 * 2;
  return 0;
}

// Divides the bytes after the ID3v2 tag by the duration, and dividing by 125 turns bytes per
// second into kbps: 1,000,000 bytes over 62.5 s are 16,000 bytes per second, so 128.
int TOggVorbis::BitRateKbps() const {
  const double d = DurationSec();
  if (d <= 0) return 0;
  // A damaged file can claim a tiny duration: the rate is capped to what an int holds.
  return static_cast<int>(std::min(std::nearbyint((FFileSize - FID3v2Size) / d / 125.0), double(INT_MAX)));
}

std::string TOggVorbis::ChannelModeText() const {
  static const char* const kModes[] = {"Unknown", "Mono", "Stereo", "3Ch", "4Ch", "5.1Ch"};
  // Channel counts 0 to 5 index the table; any other count gives "Unknown".
  return FChannels >= 0 && FChannels <= 5 ? kModes[FChannels] : kModes[0];
}

bool TOggVorbis::IsValid() const {
  return FChannels >= 1 && FChannels <= 6 && FSampleRate > 0 && DurationSec() > 0.1 && BitRateKbps() > 0;
}

// Collects three packets: identification, comments and setup. It refuses when another stream's
// page comes between them or the setup's last page holds more data, because the new pages must
// replace exactly the old comment and setup pages.
bool TOggVorbis::RewriteComments(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) const {
  TReadOnlyMemoryStream s(in.data(), static_cast<int64_t>(in.size()));
  const uint32_t id3 = ID3v2TagSize(in.data(), in.size(), in.size());
  THeaders h;
  if (!CollectHeaders(s, id3, 3, h) || h.Foreign || h.SharedLastPage) return false;
  const auto& id = h.Packets[0];
  if (id.size() < 30 || id[0] != 1 || std::memcmp(id.data() + 1, "vorbis", 6) != 0) return false;
  // The first page is copied byte for byte, so it may hold only the identification packet: one
  // lacing value, hence under 255 bytes.
  if (h.Pages[0].Lacing.size() != 1) return false;  // the identification header has its own page
  TComments old;
  if (!ParseComments(h.Packets[1], old)) return false;

  std::vector<std::string> items;
  // The track text is written when its leading number matches FTrack, so "3/12" is kept. Empty
  // fields are left out of the new list.
  const std::string track = FTrack == 0 ? "" : (LeadingNumber(FTrackText) == FTrack ? FTrackText : std::to_string(FTrack));
  const std::string values[kWritten] = {FTitle, FArtist, FAlbum, track, FDate, FGenre, FComment};
  for (int k = 0; k < kWritten; ++k)
    if (!Trim(values[k]).empty()) items.push_back(std::string(kKnown[k]) + "=" + Trim(values[k]));
  auto nameOf = [](const std::string& item) { return UpperAscii(item.substr(0, item.find('='))); };
  // An old item is dropped when an added comment has the same name, with ASCII case ignored. For
  // example, an added "ALBUMARTIST=x" removes every old albumartist item.
  auto replaced = [&](const std::string& item) {
    for (const auto& added : FAdded)
      if (nameOf(added) == nameOf(item)) return true;
    return false;
  };
  // The new list holds the non-empty fields, then the old unmanaged items that have '=' and are
  // not replaced, then the added ones. Old repeats of a field name stay, and old items without '='
  // are dropped.
  const auto managed = ManagedItems(old.Items);
  for (size_t i = 0; i < old.Items.size(); ++i)
    if (!managed[i] && old.Items[i].find('=') != std::string::npos && !replaced(old.Items[i]))
      items.push_back(old.Items[i]);
  items.insert(items.end(), FAdded.begin(), FAdded.end());

  std::vector<uint8_t> packet = {3, 'v', 'o', 'r', 'b', 'i', 's'};
  // The old vendor string is kept. The bytes after the last comment are copied, or a framing byte
  // 1 is added when there were none.
  PutLe32(packet, static_cast<uint32_t>(old.Vendor.size()));
  packet.insert(packet.end(), old.Vendor.begin(), old.Vendor.end());
  PutLe32(packet, static_cast<uint32_t>(items.size()));
  for (const auto& item : items) {
    PutLe32(packet, static_cast<uint32_t>(item.size()));
    packet.insert(packet.end(), item.begin(), item.end());
  }
  if (old.Tail.empty()) packet.push_back(1);
  else packet.insert(packet.end(), old.Tail.begin(), old.Tail.end());

  const TPage& first = h.Pages[0];
  const uint32_t serial = first.Serial;
  out.clear();
  out.reserve(in.size() + packet.size() + 4096);  // grown once, not by doubling page by page
  // Everything up to the end of the identification page, including any ID3v2 prefix, is copied
  // unchanged.
  out.assign(in.begin(), in.begin() + first.End());
  uint32_t newPages = 0;
  // The new pages take sequence numbers right after the first page's. `delta` is how many more or
  // fewer pages they need than the old comment and setup pages: 2 old pages becoming 3 give delta
  // 1, so the following page numbered 3 becomes 4.
  const auto pages = Paginate({&packet, &h.Packets[2]}, serial, first.Seq + 1, newPages);
  out.insert(out.end(), pages.begin(), pages.end());
  const int64_t delta = static_cast<int64_t>(newPages) - static_cast<int64_t>(h.Pages.size() - 1);

  // The rest of the stream follows with its pages renumbered; other streams and trailing bytes
  // stay as they are.
  int64_t offset = h.Pages.back().End();
  const int64_t size = static_cast<int64_t>(in.size());
  while (offset < size) {
    TPage page;
    // From the first bytes that don't parse as a page, the rest is appended as it is.
    if (!ReadPage(s, offset, size, page)) {
      out.insert(out.end(), in.begin() + offset, in.end());
      break;
    }
    const size_t begin = out.size();
    out.insert(out.end(), in.begin() + offset, in.begin() + page.End());
    // Only this stream's pages are renumbered, and their CRC is recomputed because it covers the
    // sequence field. The uint32 cast wraps the new number modulo 2^32.
    if (page.Serial == serial && delta != 0) {
      const uint32_t seq = static_cast<uint32_t>(page.Seq + delta);
      for (int b = 0; b < 4; ++b) out[begin + 18 + b] = static_cast<uint8_t>(seq >> (8 * b));
      SetCrc(out.data() + begin, out.size() - begin);
    }
    offset = page.End();
  }
  return true;
}

// Every failure returns before ReplaceFile, so the file is written only once a complete rewrite
// exists.
bool TOggVorbis::WriteTag(const std::string& file) {
  std::vector<uint8_t> in;
  if (!ReadWholeFile(file, in)) return false;
  std::vector<uint8_t> out;
  if (!RewriteComments(in, out)) return false;
  return ReplaceFile(file, out);
}

}  // namespace velvora::media
