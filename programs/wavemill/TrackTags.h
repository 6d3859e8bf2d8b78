#pragma once
// The tags a conversion carries from its source into its output, in every format: title,
// artist, album, album artist, date, genre, track and disc numbers with their totals, composer,
// comment, lyrics, the front cover and user-defined texts. Texts are UTF-8.
//
// Reading: FFmpeg's metadata of the source (any format the decoder opens), overlaid with what
// our own readers find in MP3 (ID3v1, ID3v2), WAVE (the ID3v2 tag of its "id3 " chunk, which
// FFmpeg passes over when the file also has a LIST chunk), Ogg Vorbis and WMA files, which take
// precedence for the fields they know. Writing: ID3v2.3 frames (MP3, and the "id3 " chunk of a
// WAVE file), Vorbis comments with METADATA_BLOCK_PICTURE (Ogg), ASF descriptors with
// WM/Picture (WMA).
//
// User-defined texts travel under one name in every format: a TXXX frame's description, a
// Vorbis comment's name, a WMA attribute's name (e.g. MOOD). ReplayGain values are among them
// under their conventional upper-case names (REPLAYGAIN_TRACK_GAIN, ..._PEAK, REPLAYGAIN_ALBUM_*),
// whatever case the source used. Names that are fields above, or a format's own vocabulary
// (WMA's "WM/..." names, encoder and SDK entries), are not user-defined texts.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velvora::wavemill {

struct TCoverArt {
  std::string Mime;  // "image/jpeg", "image/png", ...
  std::string Description;
  std::vector<uint8_t> Data;  // the picture file's bytes, as the source holds them
  bool Empty() const { return Data.empty(); }
  bool operator==(const TCoverArt&) const = default;
};

struct TTrackTags {
  std::string Title, Artist, Album, AlbumArtist, Date, Genre, Composer, Comment, Lyrics;
  int Track = 0, TrackTotal = 0, Disc = 0, DiscTotal = 0;  // 0: none
  TCoverArt Cover;
  std::vector<std::pair<std::string, std::string>> UserTexts;  // name and value, in source order
  bool operator==(const TTrackTags&) const = default;
};

// The name without its extension: everything before the first '.' (the whole name when it has
// none). "01. Intro.flac" gives "01".
std::string StripExtension(const std::string& name);

// The source's tags. A title that no tag gives is the file name without its extension.
TTrackTags ReadSourceTags(const std::string& path);

// Whether a name read from a source is carried as a user-defined text; the name it is carried
// under (ReplayGain names upper-cased).
bool IsUserTextName(const std::string& name);
std::string UserTextName(const std::string& name);

// "n" or "n/m" as numbers; 0 for what is not a positive number.
void ParseNumberPair(const std::string& text, int& number, int& total);

// Writers into a finished output file; false when the file could not be rewritten.
bool WriteOggTags(const std::string& file, const TTrackTags& tags);
// ID3v2.3 with every field; or, when `id3v2` is false, the ID3v1 block with what it holds.
bool WriteMp3Tags(const std::string& file, const TTrackTags& tags, bool id3v2);
// The complete ID3v2.3 tag for `tags` (as WriteMp3Tags would put in front of an untagged file),
// made in memory.
bool BuildId3v2Tag(const TTrackTags& tags, std::vector<uint8_t>& tag);
// ASF names and texts for the WMA writer, the five of the converter first.
std::vector<std::pair<std::string, std::string>> WmaTagList(const TTrackTags& tags);
// Finishes the ASF header of a WMA file made by the WMA writer: drops the extended descriptors
// that repeat a text of the content description (title, author, copyright, description,
// rating: the writer puts some in both places) and adds the cover as WM/Picture.
bool FinishWmaHeader(const std::string& file, const TCoverArt& cover);

// The front cover (WM/Picture) of an ASF header, from the extended content description or the
// metadata (library) objects of the header extension, where pictures above 64 KiB live.
// `data` is the file's start (at least the header object); false when none is found.
bool ParseAsfCover(const uint8_t* data, size_t size, TCoverArt& cover);

// The FLAC picture block (front cover) that METADATA_BLOCK_PICTURE carries in base64.
std::vector<uint8_t> FlacPictureBlock(const TCoverArt& cover);
std::string Base64(const std::vector<uint8_t>& bytes);

}  // namespace velvora::wavemill
