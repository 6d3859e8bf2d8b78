#pragma once
// The tags a conversion carries from its source into its output, in every format: title,
// artist, album, album artist, date, genre, track and disc numbers with their totals, composer,
// comment, lyrics and the front cover. Texts are UTF-8.
//
// Reading: FFmpeg's metadata of the source (any format the decoder opens), overlaid with what
// our own readers find in MP3 (ID3v1, ID3v2), Ogg Vorbis and WMA files, which take precedence
// for the fields they know. Writing: ID3v2.3 frames (MP3, and the "id3 " chunk of a WAVE file),
// Vorbis comments with METADATA_BLOCK_PICTURE (Ogg), ASF descriptors with WM/Picture (WMA).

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
  bool operator==(const TTrackTags&) const = default;
};

// The name without its extension: everything before the first '.' (the whole name when it has
// none). "01. Intro.flac" gives "01".
std::string StripExtension(const std::string& name);

// The source's tags. A title that no tag gives is the file name without its extension.
TTrackTags ReadSourceTags(const std::string& path);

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
// Adds the cover as WM/Picture to the ASF header of a finished WMA file.
bool AddWmaCover(const std::string& file, const TCoverArt& cover);

// The front cover (WM/Picture) of an ASF header, from the extended content description or the
// metadata (library) objects of the header extension, where pictures above 64 KiB live.
// `data` is the file's start (at least the header object); false when none is found.
bool ParseAsfCover(const uint8_t* data, size_t size, TCoverArt& cover);

// The FLAC picture block (front cover) that METADATA_BLOCK_PICTURE carries in base64.
std::vector<uint8_t> FlacPictureBlock(const TCoverArt& cover);
std::string Base64(const std::vector<uint8_t>& bytes);

}  // namespace velvora::wavemill
