/*
 * Tests that track tags (text fields, user-defined texts and the cover) survive conversion between
 * the Ogg, MP3, WAVE and WMA outputs. Each output is checked with the program's own reader and
 * with outside readers: mutagen, ffprobe, ffmpeg and sox. The TagCarry fixture writes one tagged
 * WAVE source once per suite and converts it to every format, keeping the paths in static maps
 * that the tests read instead of converting again. If oggenc or lame is missing, every fixture
 * test is skipped. Each peer test also skips itself when its own tool is absent.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "programs/wavemill/Conversion.h"
#include "media/ID3v1.h"
#include "media/ID3v2.h"
#include "media/TagText.h"
#include "programs/wavemill/TrackTags.h"
#include "media/WMAfile.h"
#include "tests/wavemill/ConvertSupport.h"

namespace velvora::wavemill {
using namespace velvora::media;

// Failures show the tags whole.
void PrintTo(const TTrackTags& t, std::ostream* os) {
  *os << "{" << t.Title << "|" << t.Artist << "|" << t.Album << "|" << t.AlbumArtist << "|" << t.Date << "|" << t.Genre
      << "|" << t.Composer << "|" << t.Comment << "|" << t.Lyrics << "|" << t.Track << "/" << t.TrackTotal << "|"
      << t.Disc << "/" << t.DiscTotal << "|" << t.Cover.Mime << "|" << t.Cover.Description << "|"
      << t.Cover.Data.size() << " bytes";
  // User texts follow the fixed fields in map order, so a failure message shows every name and
  // value the two sides hold.
  for (const auto& [name, value] : t.UserTexts) *os << "|" << name << "=" << value;
  *os << "}";
}

namespace {
using namespace velvora::testing;
using namespace velvora::wavemill::testsupport;
namespace fs = std::filesystem;

// All four output formats. The pair test walks this list twice, giving 4 × 4 = 16 second-hop
// conversions.
constexpr TOutputFormat kFormats[] = {TOutputFormat::ofOgg, TOutputFormat::ofMp3, TOutputFormat::ofWav,
                                      TOutputFormat::ofWma};


// One tagged source per output format, made from a tagged WAVE file by the converter itself.
class TagCarry : public ::testing::Test {
 protected:
  // Runs once before the fixture's tests. Without the encoders it returns before anything is
  // written, which leaves Made empty, but SetUp then skips every test, so no test reads the empty
  // entries.
  static void SetUpTestSuite() {
    if (!HaveTool("oggenc") || !HaveTool("lame")) return;
    Dir = Root().Path / "TagCarry";
    fs::create_directories(Dir);
    Expected = FullTags();
    // The source carries FullTags, so every later comparison is against this one set of tags.
    WriteSource(Dir / "source.wav", 44100, 2, 0.6, &Expected);
    for (auto f : kFormats) {
      // First hops go to Dir/first as first.<ext>, one file per format.
      const auto r = ConvertOne(Dir / "source.wav", Dir / "first", std::string("first.") + FormatExtension(f), f);
      // A failed conversion is stored as an empty path. Tests test for emptiness and print the
      // matching Reasons entry instead of reading a missing file.
      Made[f] = r.Status == TConvertStatus::csConverted ? r.Output : "";
      // Reason and warning are joined so that whichever the converter filled ends up in the
      // failure message.
      Reasons[f] = r.Reason + r.Warning;
    }
  }
  // Repeats the suite's tool check for each test, since SetUpTestSuite can only return and cannot
  // skip.
  void SetUp() override {
    if (!HaveTool("oggenc") || !HaveTool("lame")) GTEST_SKIP() << "oggenc or lame is not installed";
  }
  // Shared by every fixture test, and set only by SetUpTestSuite, except for the extra files tests
  // add under it.
  static fs::path Dir;
  static TTrackTags Expected;
  // Keyed by output format: Made holds the first-hop output path or an empty string, and Reasons
  // holds the converter's reason and warning text.
  static std::map<TOutputFormat, std::string> Made, Reasons;
};
fs::path TagCarry::Dir;
TTrackTags TagCarry::Expected;
std::map<TOutputFormat, std::string> TagCarry::Made, TagCarry::Reasons;

TEST_F(TagCarry, SourceTagsReadBackWhole) {
  // Checks the reader on the source itself, so that a later mismatch points at a conversion rather
  // than at the source.
  EXPECT_EQ(ReadSourceTags((Dir / "source.wav").string()), Expected);
}

// Every tag and the cover, Unicode intact, across every pair of formats (first hop from WAVE).
TEST_F(TagCarry, EveryPairOfFormatsKeepsEveryTag) {
  for (auto from : kFormats) {
    // A failed first hop leaves nothing to convert from, so this stops the whole test.
    ASSERT_FALSE(Made[from].empty()) << FormatExtension(from) << ": " << Reasons[from];
    EXPECT_EQ(ReadSourceTags(Made[from]), Expected) << "wav -> " << FormatExtension(from);
    for (auto to : kFormats) {
      const std::string label = std::string(FormatExtension(from)) + " -> " + FormatExtension(to);
      // Outputs are named <from>.<to> in Dir/second, so all 16 results, same-format pairs such as
      // ogg.ogg included, get distinct names.
      const auto r = ConvertOne(Made[from], Dir / "second", std::string(FormatExtension(from)) + "." + FormatExtension(to), to);
      ASSERT_EQ(r.Status, TConvertStatus::csConverted) << label << ": " << r.Reason;
      // A conversion that succeeds but reports a warning still fails the test.
      EXPECT_TRUE(r.Warning.empty()) << label << ": " << r.Warning;
      EXPECT_EQ(ReadSourceTags(r.Output), Expected) << label;
    }
  }
}

// A cover of 150 KB crosses the formats whole.
TEST_F(TagCarry, LargeCoverCrossesTheFormats) {
  TTrackTags big = Expected;
  big.Cover.Data = TinyPng();
  // Pads the small PNG to 150000 bytes. Each added byte is the top 8 bits of the 32-bit product of
  // its index and a constant, so the padding is not a run of one value.
  for (uint32_t i = 0; big.Cover.Data.size() < 150000; ++i) big.Cover.Data.push_back(static_cast<uint8_t>(i * 2654435761u >> 24));
  WriteSource(Dir / "big.wav", 22050, 1, 0.3, &big);
  std::string from = (Dir / "big.wav").string();
  // WMA alternates with the other formats, so each WMA hop reads a large cover written by a
  // different writer. The chain is wav → wma → ogg → wma → mp3 → wma → wav.
  for (auto f : {TOutputFormat::ofWma, TOutputFormat::ofOgg, TOutputFormat::ofWma, TOutputFormat::ofMp3,
                 TOutputFormat::ofWma, TOutputFormat::ofWav}) {
    // The file name holds the format's enum value and the input's extension, so the three WMA
    // outputs get different names, for example big-<n>-ogg.wma after the Ogg hop.
    const auto r = ConvertOne(from, Dir / "big", std::string("big-") + std::to_string(static_cast<int>(f)) + "-" +
                                                     fs::path(from).extension().string().substr(1) + "." +
                                                     FormatExtension(f), f);
    ASSERT_EQ(r.Status, TConvertStatus::csConverted) << r.Reason;
    EXPECT_TRUE(r.Warning.empty()) << r.Warning;
    EXPECT_EQ(ReadSourceTags(r.Output), big) << r.Output;
    // Each output feeds the next hop, so a loss at any hop shows there and at every later hop.
    from = r.Output;
  }
}

// The WMA cover reader on every cut of a real header, and on a header whose sizes lie.
TEST_F(TagCarry, AsfCoverReaderTakesNoMoreThanItIsGiven) {
  ASSERT_FALSE(Made[TOutputFormat::ofWma].empty());
  auto bytes = FileBytes(Made[TOutputFormat::ofWma]);
  // In an ASF file the 16-byte header GUID is followed by the little-endian header object size.
  // These are its low three bytes, which are enough for any header under 16 MiB.
  const size_t header = bytes[16] | bytes[17] << 8 | bytes[18] << 16;
  ASSERT_LT(header, bytes.size());
  // Keeps only the header object, so the parser sees exactly the bytes a header reader would be
  // given.
  bytes.resize(header);
  TCoverArt cover;
  // The whole header must yield the cover that was written.
  ASSERT_TRUE(ParseAsfCover(bytes.data(), bytes.size(), cover));
  EXPECT_EQ(cover, Expected.Cover);
  // The results on truncated input are ignored. The check is only that no read goes past the
  // buffer.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    // A fresh vector sized exactly to the cut means the first byte past it lies outside the
    // allocation, where a sanitizer can catch an overread.
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    ParseAsfCover(part.data(), part.size(), cover);  // must not read past `part` (sanitizer builds)
  }
  // Every object size byte set to 0xFF in turn.
  for (size_t at = 30; at + 24 <= bytes.size(); ++at) {
    // A fresh copy for each position, so only one byte is wrong at a time.
    auto bad = bytes;
    bad[at] = 0xFF;
    ParseAsfCover(bad.data(), bad.size(), cover);
  }
}

// Inputs our own readers do not know (FLAC, Opus, AAC in MP4), tagged by ffmpeg, give every tag
// through FFmpeg's metadata, and the cover where the container holds one.
TEST_F(TagCarry, PeerFfmpegTaggedInputsOfOtherFormats) {
  VELVORA_REQUIRE_TOOL("ffmpeg");
  // The cover is written to a file so ffmpeg can take it as a second input.
  PutBytes(Dir / "cover.png", Expected.Cover.Data);
  struct Case {
    const char* Name;
    std::vector<std::string> Codec;
    bool Cover;
    bool UserTexts;  // kept as Vorbis comments
  } cases[] = {
      {"in.flac", {"-c:a", "flac"}, true, true},
      {"in.m4a", {"-c:a", "aac", "-b:a", "96k"}, true, false},
      {"in.opus", {"-c:a", "libopus", "-b:a", "64k"}, false, true},
  };
  const TTrackTags& e = Expected;
  for (const auto& c : cases) {
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y", "-i", (Dir / "source.wav").string()};
    // The second input becomes an attached-picture stream, copied without re-encoding. The Opus
    // case has no cover, so this is skipped there.
    if (c.Cover) argv.insert(argv.end(), {"-i", (Dir / "cover.png").string(), "-map", "0:a", "-map", "1", "-c:v", "copy",
                                          "-disposition:v", "attached_pic"});
    argv.insert(argv.end(), c.Codec.begin(), c.Codec.end());
    const std::pair<const char*, std::string> meta[] = {
        {"title", e.Title}, {"artist", e.Artist}, {"album", e.Album}, {"album_artist", e.AlbumArtist},
        {"date", e.Date}, {"genre", e.Genre}, {"composer", e.Composer}, {"comment", e.Comment}, {"lyrics", e.Lyrics},
        {"track", "3/12"}, {"disc", "1/2"}};
    for (const auto& [k, v] : meta) argv.insert(argv.end(), {"-metadata", std::string(k) + "=" + v});
    for (const auto& [k, v] : e.UserTexts) argv.insert(argv.end(), {"-metadata", k + "=" + v});
    // ffmpeg chooses the container from this file's extension.
    argv.push_back((Dir / c.Name).string());
    const auto made = RunTool(argv);
    // A file ffmpeg cannot make is recorded as a failure, and the loop moves on so the other cases
    // still run.
    if (made.Exit != 0) {
      ADD_FAILURE() << c.Name << ": ffmpeg could not make it: " << made.Output;
      continue;
    }
    TTrackTags want = Expected;
    // The expected tags are trimmed to what each container keeps: no cover for Opus, no user texts
    // for M4A, and an empty description for every cover.
    if (!c.Cover) want.Cover = {};
    else want.Cover.Description.clear();  // ffmpeg stores none
    if (!c.UserTexts) want.UserTexts.clear();
    EXPECT_EQ(ReadSourceTags((Dir / c.Name).string()), want) << c.Name;
    // The trimmed set must also survive a conversion to MP3.
    const auto r = ConvertOne(Dir / c.Name, Dir / "others", std::string(c.Name) + ".mp3", TOutputFormat::ofMp3);
    ASSERT_EQ(r.Status, TConvertStatus::csConverted) << c.Name << ": " << r.Reason;
    EXPECT_EQ(ReadSourceTags(r.Output), want) << c.Name << " -> mp3";
  }
}

// The ID3v1 choice for MP3 keeps what the block can hold.
TEST_F(TagCarry, Id3v1ForMp3KeepsTheFiveItHolds) {
  TEncoderSettings s;
  // Turns off the ID3v2 choice, so the MP3 gets only the ID3v1 block.
  s.Mp3v2Tag = false;
  // Only ASCII text in fields that ID3v1 has, so every value fits the block unchanged.
  TTrackTags latin;
  latin.Title = "Title";
  latin.Artist = "Artist";
  latin.Album = "Album";
  latin.Date = "1999";
  WriteSource(Dir / "latin.wav", 22050, 1, 0.3, &latin);
  const auto r = ConvertOne(Dir / "latin.wav", Dir / "v1", "v1.mp3", TOutputFormat::ofMp3, s);
  ASSERT_EQ(r.Status, TConvertStatus::csConverted) << r.Reason;
  TID3v1 v1;
  ASSERT_TRUE(v1.LoadTag(r.Output));
  EXPECT_TRUE(v1.TagFound());
  EXPECT_EQ(v1.Title(), "Title");
  EXPECT_EQ(v1.Artist(), "Artist");
  EXPECT_EQ(v1.Album(), "Album");
  EXPECT_EQ(v1.Year(), "1999");
  TID3v2 v2;
  ASSERT_TRUE(v2.LoadTag(r.Output));
  // The ID3v2 reader loads the file but must find no tag in it.
  EXPECT_FALSE(v2.TagFound());
}

// Peers. A small reader in Python prints what mutagen finds, one "key=value" a line; the cover
// as its MIME type, description and MD5.
const char* const kMutagenDump = R"PY(
import sys, hashlib, base64, struct, mutagen
from mutagen.flac import Picture
f = mutagen.File(sys.argv[1])
t = f.tags
out = {}
def put(k, v):
    if v is not None and str(v) != '': out[k] = str(v)
def cover(mime, desc, data):
    put('cover', '%s|%s|%s' % (mime, desc, hashlib.md5(data).hexdigest()))
name = type(f).__name__
if name in ('MP3', 'WAVE'):
    def txt(k):
        return str(t[k].text[0]) if k in t else None
    put('title', txt('TIT2')); put('artist', txt('TPE1')); put('album', txt('TALB'))
    put('albumartist', txt('TPE2')); put('date', txt('TDRC')); put('genre', txt('TCON'))
    put('track', txt('TRCK')); put('disc', txt('TPOS')); put('composer', txt('TCOM'))
    for k in t.keys():
        if k.startswith('COMM'): put('comment', t[k].text[0])
        if k.startswith('USLT'): put('lyrics', t[k].text)
        if k.startswith('APIC'): cover(t[k].mime, t[k].desc, t[k].data)
elif name == 'OggVorbis':
    g = lambda k: t[k][0] if k in t else None
    put('title', g('title')); put('artist', g('artist')); put('album', g('album'))
    put('albumartist', g('albumartist')); put('date', g('date')); put('genre', g('genre'))
    tr = g('tracknumber'); tt = g('tracktotal')
    put('track', tr + ('/' + tt if tt else '') if tr else None)
    dn = g('discnumber'); dt = g('disctotal')
    put('disc', dn + ('/' + dt if dt else '') if dn else None)
    put('composer', g('composer')); put('comment', g('comment')); put('lyrics', g('lyrics'))
    if 'metadata_block_picture' in t:
        p = Picture(base64.b64decode(t['metadata_block_picture'][0]))
        cover(p.mime, p.desc, p.data)
elif name == 'ASF':
    g = lambda k: str(t[k][0]) if k in t else None
    put('title', g('Title')); put('artist', g('Author')); put('album', g('WM/AlbumTitle'))
    put('albumartist', g('WM/AlbumArtist')); put('date', g('WM/Year')); put('genre', g('WM/Genre'))
    tr = g('WM/TrackNumber'); tt = g('TotalTracks')
    put('track', tr + ('/' + tt if tt else '') if tr else None)
    put('disc', g('WM/PartOfSet')); put('composer', g('WM/Composer'))
    put('comment', g('Description')); put('lyrics', g('WM/Lyrics'))
    if 'WM/Picture' in t:
        v = t['WM/Picture'][0].value
        size = struct.unpack_from('<I', v, 1)[0]
        pos = 5
        def utf16z(pos):
            end = pos
            while v[end:end + 2] != b'\0\0': end += 2
            return v[pos:end].decode('utf-16-le'), end + 2
        mime, pos = utf16z(pos)
        desc, pos = utf16z(pos)
        cover(mime, desc, v[pos:pos + size])
for k in sorted(out): print('%s=%s' % (k, out[k].replace('\n', ' ')))
)PY";

// Splits each line at its first '=', so a value may itself contain '='. Lines without '=' are
// dropped, and a repeated key keeps its last value.
std::map<std::string, std::string> Lines(const std::string& text) {
  std::map<std::string, std::string> m;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) m[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return m;
}

// Writes the bytes to scratch and keeps the first 32 characters of md5sum's output, the hex
// digest, to compare with hashlib's hexdigest in the Python dump.
std::string Md5Hex(const std::vector<uint8_t>& bytes, const fs::path& scratch) {
  PutBytes(scratch, bytes);
  const auto r = RunTool({"md5sum", scratch.string()});
  return r.Output.substr(0, 32);
}

TEST_F(TagCarry, PeerMutagenReadsEveryTagAndTheCover) {
  // mutagen must import under this exact interpreter, since every script below runs with it.
  if (!HaveTool("/usr/bin/python3") || RunTool({"/usr/bin/python3", "-c", "import mutagen"}).Exit != 0)
    GTEST_SKIP() << "mutagen is not installed for /usr/bin/python3";
  const std::string md5 = Md5Hex(Expected.Cover.Data, Dir / "cover.png");
  // The cover is expected as MIME type, description and MD5, the format the dump prints.
  const std::map<std::string, std::string> expected = {
      {"title", Expected.Title},     {"artist", Expected.Artist},   {"album", Expected.Album},
      {"albumartist", Expected.AlbumArtist}, {"date", Expected.Date}, {"genre", Expected.Genre},
      {"track", "3/12"},             {"disc", "1/2"},               {"composer", Expected.Composer},
      {"comment", Expected.Comment}, {"lyrics", Expected.Lyrics},   {"cover", "image/png|front|" + md5}};
  for (auto f : kFormats) {
    ASSERT_FALSE(Made[f].empty()) << Reasons[f];
    // The script goes in through -c, and the file path becomes its sys.argv[1].
    const auto r = RunTool({"/usr/bin/python3", "-c", kMutagenDump, Made[f]});
    ASSERT_EQ(r.Exit, 0) << FormatExtension(f) << ": " << r.Output;
    // The maps must match exactly, so a missing key or an extra one the dump printed both fail.
    EXPECT_EQ(Lines(r.Output), expected) << FormatExtension(f);
  }
}

TEST_F(TagCarry, PeerFfprobeReadsEveryTagAndTheCover) {
  VELVORA_REQUIRE_TOOL("ffprobe");
  const std::string md5 = Md5Hex(Expected.Cover.Data, Dir / "cover.png");
  for (auto f : kFormats) {
    ASSERT_FALSE(Made[f].empty()) << Reasons[f];
    // Prints format and stream tags one per line. Tag keys carry a "TAG:" prefix, which is
    // stripped below.
    const auto tags = RunTool({"ffprobe", "-v", "error", "-show_entries", "format_tags:stream_tags", "-of",
                               "default=noprint_wrappers=1", Made[f]});
    ASSERT_EQ(tags.Exit, 0) << tags.Output;
    std::map<std::string, std::string> seen;
    for (auto& [k, v] : Lines(tags.Output)) {
      // Keys are stripped of the prefix and lowercased, so containers that spell a name in
      // different cases compare alike.
      std::string key = k.rfind("TAG:", 0) == 0 ? k.substr(4) : k;
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Only the first value printed under a key is kept.
      if (!seen.count(key)) seen[key] = v;
    }
    // Returns the value of the first listed key that ffprobe printed, or an empty string when none
    // was.
    auto any = [&](std::initializer_list<const char*> keys) {
      for (const char* k : keys)
        if (seen.count(k)) return seen[k];
      return std::string();
    };
    const std::string label = FormatExtension(f);
    EXPECT_EQ(any({"title"}), Expected.Title) << label;
    EXPECT_EQ(any({"artist"}), Expected.Artist) << label;
    EXPECT_EQ(any({"album"}), Expected.Album) << label;
    EXPECT_EQ(any({"album_artist"}), Expected.AlbumArtist) << label;
    // In WMA output the date may appear only under the WM/Year attribute name.
    EXPECT_EQ(any({"date", "wm/year"}), Expected.Date) << label;
    EXPECT_EQ(any({"genre"}), Expected.Genre) << label;
    EXPECT_EQ(any({"composer"}), Expected.Composer) << label;
    EXPECT_EQ(any({"comment"}), Expected.Comment) << label;
    EXPECT_EQ(any({"lyrics", "lyrics-eng", "wm/lyrics"}), Expected.Lyrics) << label;
    int track = 0, total = 0, disc = 0, discs = 0;
    ParseNumberPair(any({"track"}), track, total);
    // When the track key gave no total, a separate total key is read into total, with total passed
    // as both outputs.
    if (!total) ParseNumberPair(any({"tracktotal", "totaltracks"}), total, total);
    ParseNumberPair(any({"disc"}), disc, discs);
    if (!discs) ParseNumberPair(any({"disctotal"}), discs, discs);
    EXPECT_EQ(std::vector<int>({track, total, disc, discs}), std::vector<int>({3, 12, 1, 2})) << label;
    // Hashes the packets of the video stream, which holds the attached cover. The first line's MD5
    // must equal the cover file's digest.
    const auto pic = RunTool({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "packet=data_hash",
                              "-show_data_hash", "MD5", "-of", "csv=p=0", Made[f]});
    EXPECT_EQ(pic.Output.substr(0, pic.Output.find('\n')), "MD5:" + md5) << label;
  }
}

// FFmpeg passes over a WAVE file's ID3 chunk when the file also has a LIST chunk (as files that
// went through FFmpeg and then a tag editor have); our reader takes every tag from it.
TEST(TagCarryWave, Id3ChunkBesideAListChunkGivesEveryTag) {
  const auto dir = ScratchDir();
  const TTrackTags tags = FullTags();
  WriteSource(dir / "in.wav", 8000, 1, 0.1, &tags);
  // Adds a LIST chunk beside the ID3 chunk WriteSource wrote, which is the layout this test is
  // about.
  AppendListChunk(dir / "in.wav");
  EXPECT_EQ(ReadSourceTags((dir / "in.wav").string()), tags);
}

// A WMA output names each content description text once: not again as an extended descriptor.
TEST_F(TagCarry, WmaOutputNamesItsTitleOnce) {
  ASSERT_FALSE(Made[TOutputFormat::ofWma].empty());
  TWMAfile wma;
  ASSERT_TRUE(wma.ReadFileInfo(Made[TOutputFormat::ofWma]));
  EXPECT_EQ(wma.Title(), Expected.Title);
  EXPECT_EQ(wma.Comment(), Expected.Comment);
  // Extended descriptor names are uppercased before the comparison, so a lower-case "title" counts
  // as a second title too.
  for (const auto& [name, value] : wma.Extra())
    for (const char* described : {"TITLE", "AUTHOR", "DESCRIPTION", "COPYRIGHT", "RATING"})
      EXPECT_NE(UpperAscii(name), described) << name << "=" << value;
}

// sox reads our WAVE header (the tag chunk after the samples included) as we wrote it.
TEST(TagCarryWave, PeerSoxReadsTheWaveHeader) {
  VELVORA_REQUIRE_TOOL("sox");
  const auto dir = ScratchDir();
  const TTrackTags tags = FullTags();
  WriteSource(dir / "in.wav", 48000, 2, 0.5, &tags);
  const auto r = ConvertOne(dir / "in.wav", dir / "out", "x.wav", TOutputFormat::ofWav);
  ASSERT_EQ(r.Status, TConvertStatus::csConverted) << r.Reason;
  struct Case {
    const char* Option;
    const char* Expected;
  } cases[] = {{"-r", "48000"}, {"-c", "2"}, {"-b", "16"}, {"-s", "24000"}, {"-e", "Signed Integer PCM"}};
  for (const auto& c : cases) {
    // sox --i prints only the asked field; its first line is compared.
    const auto out = RunTool({"sox", "--i", c.Option, r.Output});
    EXPECT_EQ(out.Exit, 0) << out.Output;
    EXPECT_EQ(out.Output.substr(0, out.Output.find('\n')), c.Expected) << c.Option;
  }
  // Byte rate and block align as sox derives them from rate, channels and bits.
  const auto b = FileBytes(r.Output);
  // Bytes 28–31 of the WAVE format header hold the byte rate: 48000 × 2 × 16 / 8 = 192000.
  EXPECT_EQ(b[28] | b[29] << 8 | b[30] << 16 | b[31] << 24, 48000 * 2 * 16 / 8);
  // Bytes 32–33 hold the block align: 2 channels × 2 bytes = 4.
  EXPECT_EQ(b[32] | b[33] << 8, 2 * 16 / 8);
  // stat reads the whole file, including the tag chunk after the samples, so a malformed chunk
  // shows as a nonzero exit.
  const auto stat = RunTool({"sox", r.Output, "-n", "stat"});
  EXPECT_EQ(stat.Exit, 0) << stat.Output;
}

// In WMA a cover above 64 KiB does not fit a content descriptor: it goes to the metadata
// library of the header extension, where mutagen finds it (FFmpeg's reader takes no values
// above 64 KiB there, so ours reads WMA covers).
TEST_F(TagCarry, PeerMutagenFindsALargeWmaCover) {
  if (!HaveTool("/usr/bin/python3") || RunTool({"/usr/bin/python3", "-c", "import mutagen"}).Exit != 0)
    GTEST_SKIP() << "mutagen is not installed for /usr/bin/python3";
  TTrackTags big = Expected;
  // Pads FullTags' own cover to 150000 bytes, well past the 64 KiB limit that this test's comment
  // gives for a content descriptor.
  for (uint32_t i = 0; big.Cover.Data.size() < 150000; ++i) big.Cover.Data.push_back(static_cast<uint8_t>(i * 2654435761u >> 24));
  WriteSource(Dir / "bigwma.wav", 22050, 1, 0.3, &big);
  const auto r = ConvertOne(Dir / "bigwma.wav", Dir / "bigwma", "big.wma", TOutputFormat::ofWma);
  ASSERT_EQ(r.Status, TConvertStatus::csConverted) << r.Reason;
  EXPECT_TRUE(r.Warning.empty()) << r.Warning;
  const std::string md5 = Md5Hex(big.Cover.Data, Dir / "bigcover.png");
  const auto out = RunTool({"/usr/bin/python3", "-c", kMutagenDump, r.Output});
  ASSERT_EQ(out.Exit, 0) << out.Output;
  // operator[] yields an empty string for a missing key, so a cover mutagen did not find fails
  // here rather than throwing.
  EXPECT_EQ(Lines(out.Output)["cover"], "image/png|front|" + md5);
  EXPECT_EQ(Lines(out.Output)["title"], big.Title);
}

// Sources tagged by mutagen as taggers tag them (TXXX frames; Vorbis comments and WMA attributes,
// ReplayGain in lower case in some; a WAVE file whose ID3 chunk sits beside a LIST chunk), each
// converted to every format: mutagen finds the user-defined texts of the source in the output
// under the conventional names, and a WMA output names its title once.
const char* const kMutagenTagger = R"PY(
import sys, mutagen
from mutagen.id3 import TIT2, TPE1, TALB, TXXX
path, kind = sys.argv[1], sys.argv[2]
texts = [('MOOD', 'calm ✓'), ('REPLAYGAIN_TRACK_GAIN', '-6.50 dB'), ('REPLAYGAIN_TRACK_PEAK', '0.988000'),
         ('REPLAYGAIN_ALBUM_GAIN', '-7.10 dB'), ('REPLAYGAIN_ALBUM_PEAK', '0.999000')]
def name(n):
    return n.lower() if kind in ('ogg', 'wma') and n.startswith('REPLAYGAIN') else n
f = mutagen.File(path)
if kind in ('mp3', 'wav'):
    if f.tags is None: f.add_tags()
    f.tags.delall('TXXX')
    f.tags.add(TIT2(encoding=3, text=['Song'])); f.tags.add(TPE1(encoding=3, text=['Band']))
    f.tags.add(TALB(encoding=3, text=['Record']))
    for n, v in texts: f.tags.add(TXXX(encoding=3, desc=name(n), text=[v]))
    f.save(v2_version=4)
elif kind in ('ogg', 'flac'):
    f.tags['TITLE'] = ['Song']; f.tags['ARTIST'] = ['Band']; f.tags['ALBUM'] = ['Record']
    for n, v in texts: f.tags[name(n)] = [v]
    f.save()
else:
    f.tags['Title'] = 'Song'; f.tags['Author'] = 'Band'; f.tags['WM/AlbumTitle'] = 'Record'
    for n, v in texts: f.tags[name(n)] = v
    f.save()
)PY";

// Prints the mood and ReplayGain texts under the names stored ("name=value"), and how many
// titles the file names.
const char* const kMutagenUserTexts = R"PY(
import sys, mutagen
f = mutagen.File(sys.argv[1])
kind = type(f).__name__
pairs, titles = [], 0
if kind in ('MP3', 'WAVE'):
    pairs = [(fr.desc, str(fr.text[0])) for fr in f.tags.getall('TXXX')]
    titles = len(f.tags.getall('TIT2'))
else:
    for k, v in list.__iter__(f.tags):
        if k.lower() == 'title': titles += 1
        pairs.append((k, str(v)))
for k, v in sorted(pairs):
    if k.upper() == 'MOOD' or k.upper().startswith('REPLAYGAIN'): print('%s=%s' % (k, v))
print('titles=%d' % titles)
)PY";

TEST_F(TagCarry, PeerMutagenUserTextsCrossEveryPairOfFormats) {
  if (!HaveTool("/usr/bin/python3") || RunTool({"/usr/bin/python3", "-c", "import mutagen"}).Exit != 0)
    GTEST_SKIP() << "mutagen is not installed for /usr/bin/python3";
  const fs::path dir = Dir / "usertexts";
  fs::create_directories(dir);
  // Written without tags, so everything the sources hold comes from the mutagen tagger.
  WriteSource(dir / "plain.wav", 22050, 1, 0.3);
  // Untagged sources of each format, tagged by mutagen.
  std::vector<std::pair<std::string, fs::path>> sources;
  // Untagged MP3, Ogg and WMA sources are made from the plain WAVE by the converter itself.
  for (auto f : {TOutputFormat::ofMp3, TOutputFormat::ofOgg, TOutputFormat::ofWma}) {
    const auto r = ConvertOne(dir / "plain.wav", dir / "src", std::string("src.") + FormatExtension(f), f);
    ASSERT_EQ(r.Status, TConvertStatus::csConverted) << r.Reason;
    sources.emplace_back(FormatExtension(f), r.Output);
  }
  WriteSource(dir / "src/src.wav", 22050, 1, 0.3);
  // The WAVE source gets a LIST chunk first, so mutagen's ID3 chunk lands beside it.
  AppendListChunk(dir / "src/src.wav");
  sources.emplace_back("wav", dir / "src/src.wav");
  // A FLAC source is added only when ffmpeg exists and manages to make it.
  if (HaveTool("ffmpeg") &&
      RunTool({"ffmpeg", "-v", "error", "-y", "-i", (dir / "plain.wav").string(), (dir / "src/src.flac").string()}).Exit == 0)
    sources.emplace_back("flac", dir / "src/src.flac");
  // In name order: a tagger may store them in any order, and the order carries no meaning.
  const std::vector<std::pair<std::string, std::string>> texts = {
      {"MOOD", "calm ✓"},
      {"REPLAYGAIN_ALBUM_GAIN", "-7.10 dB"},
      {"REPLAYGAIN_ALBUM_PEAK", "0.999000"},
      {"REPLAYGAIN_TRACK_GAIN", "-6.50 dB"},
      {"REPLAYGAIN_TRACK_PEAK", "0.988000"}};
  // Takes the vector by value and returns it sorted, leaving the caller's copy as it was.
  auto sorted = [](std::vector<std::pair<std::string, std::string>> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  std::string expected;
  // The names are upper case even for the Ogg and WMA sources, where the tagger stored the
  // ReplayGain names in lower case, so outputs must use the upper-case names. titles=1 requires
  // exactly one title.
  for (const auto& [n, v] : texts) expected += n + "=" + v + "\n";
  expected += "titles=1\n";
  for (const auto& [kind, src] : sources) {
    // The kind, passed as argv[2], picks the tagging branch: "wav" goes the ID3 way, and "flac"
    // the Vorbis-comment way.
    const auto tagged = RunTool({"/usr/bin/python3", "-c", kMutagenTagger, src.string(), kind});
    ASSERT_EQ(tagged.Exit, 0) << kind << ": " << tagged.Output;
    const TTrackTags read = ReadSourceTags(src.string());
    // The program's reader must return the same five texts, in any order.
    EXPECT_EQ(sorted(read.UserTexts), texts) << kind;
    EXPECT_EQ(read.Title + "|" + read.Artist + "|" + read.Album, "Song|Band|Record") << kind;
    for (auto to : kFormats) {
      const std::string label = kind + " -> " + FormatExtension(to);
      // Outputs are named <kind>.<ext> in one directory, so each of the up to 5 × 4 results gets
      // its own file.
      const auto r = ConvertOne(src, dir / "out", kind + "." + FormatExtension(to), to);
      ASSERT_EQ(r.Status, TConvertStatus::csConverted) << label << ": " << r.Reason;
      EXPECT_TRUE(r.Warning.empty()) << label << ": " << r.Warning;
      const auto dump = RunTool({"/usr/bin/python3", "-c", kMutagenUserTexts, r.Output});
      // mutagen's sorted dump must match the expected text exactly: the same names, values and a
      // single title.
      EXPECT_EQ(dump.Output, expected) << label;
      // The program's reader must also read the five texts back from its own output.
      EXPECT_EQ(sorted(ReadSourceTags(r.Output).UserTexts), texts) << label;
    }
  }
}

}  // namespace
}  // namespace velvora::wavemill
