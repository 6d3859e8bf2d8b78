/*
 * Reads, builds and writes the 128-byte ID3v1 block kept at the very end of an MPEG audio file.
 * LoadTag and StripTag read the last 128 bytes through ReadLast128. ParseBlock turns a block into
 * fields, and BuildBlock turns the fields back into a block that WriteTag places over an old block
 * or after the audio. Texts are stored as Latin-1 and held as UTF-8 with trailing blanks trimmed,
 * and the setters cut them to the width the block gives them.
 */
#include "media/ID3v1.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "media/TagText.h"

namespace velvora::media {

namespace {
// Indexed by the block's genre byte; numbers from kGenreCount up to 255 have no name.
const char* const kGenres[TID3v1::kGenreCount] = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz", "Metal",
    "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno", "Industrial",
    "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal",
    "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip",
    "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop",
    "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk",
    "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk",
    "Jungle", "Native American", "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi",
    "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk",
    "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic", "Bluegrass",
    "Avantgarde", "Gothic Rock", "Progessive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock",
    "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera",
    "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club",
    "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock",
    "Drum Solo", "A capella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore",
    "Terror", "Indie", "BritPop", "Negerpunk", "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal",
    "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
    "Trash Metal", "Anime", "JPop", "Synthpop"};

// Fields are padded with zeros or blanks, so reading stops at the first zero and trailing blanks
// are trimmed.
std::string ReadText(const uint8_t* p, size_t size) {
  size_t n = 0;
  while (n < size && p[n] != 0) ++n;
  return TrimRight(Latin1ToUtf8(p, n));
}

// Cuts to `width` Latin-1 characters after trimming trailing blanks and control characters.
std::string Fit(const std::string& v, size_t width) { return TrimRight(Utf8Left(TrimRight(v), width)); }

void PutText(uint8_t* p, const std::string& text, size_t width) {
  std::string latin;
  Utf8ToLatin1(text, latin);
  // Text longer than the field is cut. A shorter text leaves the rest of the field as the zeros
  // BuildBlock starts with.
  std::memcpy(p, latin.data(), std::min(width, latin.size()));
}

// Fails on a missing file, a file that is not regular, or one under 128 bytes. size receives the
// stat size, or zero when fstat failed.
bool ReadLast128(const std::string& file, uint8_t* block, off_t& size) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 128 &&
            ::pread(fd, block, 128, st.st_size - 128) == 128;
  size = st.st_size;
  ::close(fd);
  return ok;
}
}  // namespace

// Any number outside the table, including the unset value 255, gives an empty name.
const char* TID3v1::Genre(int number) { return number >= 0 && number < kGenreCount ? kGenres[number] : ""; }

std::string TID3v1::GenreName() const { return Genre(FGenreNumber); }

void TID3v1::ResetData() {
  FTagFound = false;
  FTagVersion = 1;
  FTitle.clear();
  FArtist.clear();
  FAlbum.clear();
  FYear.clear();
  FComment.clear();
  FTrack = 0;
  // 255 means no genre, because it lies past the table.
  FGenreNumber = 255;
}

void TID3v1::SetTitle(const std::string& v) { FTitle = Fit(v, 30); }
void TID3v1::SetArtist(const std::string& v) { FArtist = Fit(v, 30); }
void TID3v1::SetAlbum(const std::string& v) { FAlbum = Fit(v, 30); }
void TID3v1::SetYear(const std::string& v) { FYear = Fit(v, 4); }
void TID3v1::SetComment(const std::string& v) { FComment = Fit(v, 30); }

// Layout: "TAG", then title at 3, artist at 33 and album at 63 (30 bytes each), year at 93 (4
// bytes), comment at 97 and the genre byte at 127.
bool TID3v1::ParseBlock(const uint8_t* b) {
  ResetData();
  if (std::memcmp(b, "TAG", 3) != 0) return false;
  FTagFound = true;
  FTitle = ReadText(b + 3, 30);
  FArtist = ReadText(b + 33, 30);
  FAlbum = ReadText(b + 63, 30);
  FYear = ReadText(b + 93, 4);
  // v1.1 puts a track number in the comment's last byte. The byte before it is a zero, or a blank
  // from writers that pad with blanks, and the track byte must differ from it. E.g. bytes 0 and 7
  // give track 7 and a 28-byte comment.
  const bool v11 = (b[125] == 0 && b[126] != 0) || (b[125] == ' ' && b[126] != ' ');
  if (v11) {
    FTagVersion = 2;
    FComment = ReadText(b + 97, 28);
    FTrack = b[126];
  } else {
    FComment = ReadText(b + 97, 30);
  }
  FGenreNumber = b[127];
  return true;
}

bool TID3v1::LoadTag(const std::string& file) {
  ResetData();
  uint8_t block[128];
  off_t size = 0;
  if (!ReadLast128(file, block, size)) return false;
  // A file without a tag still returns true; TagFound tells whether one was there.
  ParseBlock(block);
  return true;
}

std::array<uint8_t, 128> TID3v1::BuildBlock() const {
  std::array<uint8_t, 128> b{};
  std::memcpy(b.data(), "TAG", 3);
  PutText(b.data() + 3, FTitle, 30);
  PutText(b.data() + 33, FArtist, 30);
  PutText(b.data() + 63, FAlbum, 30);
  PutText(b.data() + 93, FYear, 4);
  // A track number takes the comment's last two bytes: a zero separator at 125 and the number at
  // 126. With track 0 the comment gets all 30 bytes.
  PutText(b.data() + 97, FComment, FTrack != 0 ? 28 : 30);
  if (FTrack != 0) {
    b[125] = 0;
    b[126] = FTrack;
  }
  b[127] = FGenreNumber;
  return b;
}

bool TID3v1::StripTag(const std::string& file) {
  uint8_t block[128];
  off_t size = 0;
  if (!ReadLast128(file, block, size)) return false;
  // A file without a tag has nothing to strip, which counts as success.
  if (std::memcmp(block, "TAG", 3) != 0) return true;
  return ::truncate(file.c_str(), size - 128) == 0;
}

bool TID3v1::WriteTag(const std::string& file) {
  const auto block = BuildBlock();
  // Open without truncating: an existing block is overwritten where it is, a new one appended;
  // a failed append is cut off again so the file ends as it did.
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // The block is appended at the end unless the last 128 bytes already start with "TAG". A file
  // shorter than 128 bytes simply gets the block appended.
  off_t at = st.st_size;
  if (ok && st.st_size >= 128) {
    uint8_t old[128];
    if (::pread(fd, old, 128, st.st_size - 128) != 128) ok = false;
    else if (std::memcmp(old, "TAG", 3) == 0) at = st.st_size - 128;
  }
  if (ok) {
    ok = ::pwrite(fd, block.data(), block.size(), at) == static_cast<ssize_t>(block.size());
    if (!ok && at == st.st_size) (void)::ftruncate(fd, st.st_size);
  }
  // A failing close counts as a failed write, since the written data may not have reached the
  // file.
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace velvora::media
