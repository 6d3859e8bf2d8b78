#pragma once
// The ID3v2 tag at the start of an MPEG audio file (versions 2.2 to 2.4 read; 2.3 written, or
// 2.4 when the file's tag already is 2.4).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velvora::media {

class TID3v2 {
 public:
  struct TFrame {
    std::string Id;
    uint16_t Flags = 0;
    std::vector<uint8_t> Data;  // as stored (a 2.4 frame may still be unsynchronised)
  };

  TID3v2() { ResetData(); }
  void ResetData();
  // False only on an I/O failure; a file without a tag loads as "not found".
  bool LoadTag(const std::string& file);
  // Parses a tag from its first bytes (header included); `fileSize` bounds the tag size.
  bool ParseTag(const uint8_t* data, size_t size, uint64_t fileSize);
  // Writes the fields into the file's tag; frames this class does not manage (pictures, lyrics,
  // private data, ...) are kept. In place when the old tag has room, else the file is replaced.
  bool WriteTag(const std::string& file);
  // The tag WriteTag would put in front of a file without one (its 4096-byte area, padding
  // included); false when the frames do not fit a tag.
  bool TagForUntaggedFile(std::vector<uint8_t>& tag) const;

  bool TagFound() const { return FTagFound; }
  uint8_t TagVersion() const { return FTagVersion; }
  uint32_t TagSize() const { return FTagSize; }

  const std::string& Title() const { return FTitle; }
  const std::string& Artist() const { return FArtist; }
  const std::string& Album() const { return FAlbum; }
  uint16_t Track() const { return FTrack; }
  const std::string& TrackText() const { return FTrackText; }
  const std::string& Year() const { return FYear; }
  const std::string& Genre() const { return FGenre; }
  const std::string& Comment() const { return FComment; }
  const std::string& Composer() const { return FComposer; }
  const std::string& Encoder() const { return FEncoder; }
  const std::string& Copyright() const { return FCopyright; }
  const std::string& Language() const { return FLanguage; }
  const std::string& LinkUrl() const { return FLinkUrl; }
  const std::string& OriginalArtist() const { return FOriginalArtist; }
  // Fields read from frames WriteTag writes through SetExtraFrame: TPE2, TPOS, USLT (the first),
  // APIC (the front cover, else the first picture).
  const std::string& AlbumArtist() const { return FAlbumArtist; }
  const std::string& DiscText() const { return FDiscText; }
  const std::string& Lyrics() const { return FLyrics; }
  struct TPicture {
    std::string Mime, Description;
    uint8_t Type = 0;
    std::vector<uint8_t> Data;
  };
  const TPicture& Picture() const { return FPicture; }
  // User-defined texts (TXXX): description and value, in file order, the first of each
  // description (compared without regard to ASCII case).
  using TUserTexts = std::vector<std::pair<std::string, std::string>>;
  const TUserTexts& UserTexts() const { return FUserTexts; }
  // Written by WriteTag as TXXX frames; TXXX frames of the old tag with one of these
  // descriptions are dropped, the others kept.
  void SetUserTexts(TUserTexts texts) { FUserTexts = std::move(texts); }

  void SetTitle(const std::string& v);
  void SetArtist(const std::string& v);
  void SetAlbum(const std::string& v);
  void SetTrack(uint16_t v);
  void SetYear(const std::string& v);
  void SetGenre(const std::string& v);
  void SetComment(const std::string& v);
  void SetComposer(const std::string& v);
  void SetEncoder(const std::string& v);
  void SetCopyright(const std::string& v);
  void SetLanguage(const std::string& v);
  void SetLinkUrl(const std::string& v);
  void SetOriginalArtist(const std::string& v);
  // The whole TRCK text, e.g. "3/12"; Track becomes its leading number.
  void SetTrackText(const std::string& v);

  // Frames written after the fields by WriteTag (version-3 form), e.g. TPE2, TPOS, USLT, APIC:
  // one per name; a frame of the same name in the old tag is dropped. Empty data removes it.
  void SetExtraFrame(const std::string& id, std::vector<uint8_t> data);
  const std::vector<TFrame>& ExtraFrames() const { return FExtraFrames; }
  // Frame bodies for SetExtraFrame: a text frame; a frame of language, description and text
  // (COMM, USLT); a picture (APIC; `type` 3 is the front cover).
  static std::vector<uint8_t> TextFrameData(const std::string& text);
  static std::vector<uint8_t> DescribedTextFrameData(const std::string& language, const std::string& description,
                                                     const std::string& text);
  static std::vector<uint8_t> PictureFrameData(const std::string& mime, uint8_t type, const std::string& description,
                                               const std::vector<uint8_t>& picture);

  // Every frame of the last parsed tag, in file order.
  const std::vector<TFrame>& Frames() const { return FFrames; }

  // Size of the area a tag without one gets in front of the audio.
  static constexpr uint32_t kDefaultArea = 4096;

 private:
  // The new tag for a file that starts with `bytes` (the old tag's size in `oldSize`); `rewrite`
  // false when it fits the old tag's area exactly.
  bool MakeTag(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& tag, uint32_t& oldSize, bool& rewrite) const;

  bool FTagFound = false;
  uint8_t FTagVersion = 0;
  uint32_t FTagSize = 0;
  std::string FTitle, FArtist, FAlbum, FTrackText, FYear, FGenre, FComment, FComposer, FEncoder, FCopyright,
      FLanguage, FLinkUrl, FOriginalArtist, FAlbumArtist, FDiscText, FLyrics;
  TPicture FPicture;
  TUserTexts FUserTexts;
  uint16_t FTrack = 0;
  std::vector<TFrame> FFrames;
  std::vector<TFrame> FExtraFrames;
};

// Whole tag size from a 10-byte header (footer included); 0 when there is no tag or it would
// be larger than the file.
uint32_t ID3v2TagSize(const uint8_t* header, size_t size, uint64_t fileSize);

}  // namespace velvora::media
