/*
 * Reads and writes the uncompressed packed skin stream. Which of the five picture slots are read
 * depends on the version. The list count is checked against the bytes left before any bitmap is
 * read. Everything after the pictures is definition text, written as Windows-1252 or as UTF-8 with
 * a byte-order mark.
 */
#include "engine/skindata/PackedSkin.h"

#include <algorithm>
#include <string>

#include "platform/base/Exception.h"
#include "platform/base/TextCodec.h"

namespace velvora::engine {

namespace {
// The smallest BMP: file header and core info header.
constexpr int64_t kMinBmpSize = 26;
}  // namespace

bool ReadPackedSkin(TStream& s, TPackedSkin& skin) {
  s.SetPosition(0);
  skin.Version = s.ReadInt32();
  const int32_t v = skin.Version;
  if (v >= 4) return false;
  auto readPicture = [&](TBitmap& b) {
    // Any non-zero flag means "no picture".
    if (s.ReadByte() == 0) b.LoadFromStream(s);
  };
  readPicture(skin.Pictures[0]);
  // Slots by version: version 0 reads the picture and the mask; 1 adds the roll-up pair; 2 reads
  // all five; 3 reads the picture, the inactive picture and the mask. A negative version reads
  // like 0.
  if (v == 2 || v == 3) readPicture(skin.Pictures[1]);
  readPicture(skin.Pictures[2]);
  if (v == 1 || v == 2) {
    readPicture(skin.Pictures[3]);
    readPicture(skin.Pictures[4]);
  }
  const int32_t count = s.ReadInt32();
  // Each BMP takes at least kMinBmpSize bytes, so 260 bytes left allow at most 10 pictures; a
  // larger count is treated as corrupt before anything is allocated.
  if (count < 0 || count > s.Remaining() / kMinBmpSize) throw platform::EReadError();
  for (int32_t i = 0; i < count; ++i) {
    auto b = std::make_unique<TBitmap>();
    b->LoadFromStream(s);
    skin.ActivePictures.push_back(std::move(b));
  }
  std::string text(static_cast<size_t>(std::max<int64_t>(s.Remaining(), 0)), '\0');
  s.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  skin.Lines.SetText(platform::DecodeTextUtf8First(text));
  return true;
}

void WritePackedSkin(TStream& s, const std::array<const TBitmap*, 5>& pictures,
                     const std::vector<const TBitmap*>& activePictures, const TStringList& lines) {
  s.WriteInt32(2);
  for (const TBitmap* b : pictures) {
    const bool empty = !b || b->Empty();
    s.WriteByte(empty ? 1 : 0);
    if (!empty) b->SaveToStream(s);
  }
  s.WriteInt32(static_cast<int32_t>(activePictures.size()));
  // Unlike the five fixed pictures, list entries get no flag byte and must not be null.
  for (const TBitmap* b : activePictures) b->SaveToStream(s);
  // Windows-1252 as older readers expect, unless a character would be lost: then UTF-8 with
  // its byte-order mark.
  const std::string text = lines.Text();
  std::string bytes = platform::Utf8ToCp1252(text);
  if (platform::Cp1252ToUtf8(bytes) != text) bytes = "\xEF\xBB\xBF" + text;
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

}  // namespace velvora::engine
