/*
 * Sheet packs picture cells from left to right in rows and starts a new row when a cell would run
 * past the width; Finish then trims the sheet to the rows used. SkinWriter gathers pictures and
 * records in its own content, hands that content to the skin data on Write, and packs the same
 * skin data on WritePacked, so Write must come first.
 */
#include "skins/generator/SkinWriter.h"

#include <filesystem>

#include "platform/graphics/JpegWriter.h"

namespace velvora::skins {

namespace fs = std::filesystem;

// The sheet starts 2048 pixels tall; Finish cuts it down to the height used.
Sheet::Sheet(int width, Argb background) : FBitmap(width, 2048, platform::TPixelFormat::pf32bit) {
  FBitmap.Fill(background);
}

// Shelf packing with a one-pixel gap. On a 512-wide sheet, Alloc(60, 24) from the start gives {1,
// 1, 61, 25} and leaves FX at 62, FRowH at 24 and FUsed at 26. A cell that would reach the last
// column opens a new row at FY + FRowH + 1.
TRect Sheet::Alloc(int w, int h) {
  if (FX + w + 1 > FBitmap.Width()) {
    FX = 1;
    FY += FRowH + 1;
    FRowH = 0;
  }
  const TRect r{FX, FY, FX + w, FY + h};
  FX += w + 1;
  FRowH = std::max(FRowH, h);
  FUsed = std::max(FUsed, FY + h + 1);
  return r;
}

TBitmap Sheet::Finish() {
  TBitmap out = FBitmap;
  // At least one row, so an unused sheet still gives a picture with a valid size.
  out.SetSize(FBitmap.Width(), std::max(1, FUsed));
  out.SetPixelFormat(platform::TPixelFormat::pf24bit);
  return out;
}

SkinWriter::SkinWriter() : FData(std::make_unique<engine::TspSkinData>(nullptr)) { FData->SetBuildMode(true); }

int SkinWriter::AddPicture(const std::string& fileName, TBitmap picture) {
  FContent.ActivePicturesNames.Add(fileName);
  FContent.ActivePictures.push_back(std::make_unique<TBitmap>(std::move(picture)));
  // Names and pictures are appended together, so one index names the same picture in both lists.
  return static_cast<int>(FContent.ActivePictures.size()) - 1;
}

void SkinWriter::Write(const std::string& folder, const std::string& definition) {
  fs::create_directories(folder);
  const fs::path ini = fs::path(folder) / definition;
  fs::remove(ini);  // the writer keeps what a file already holds
  // JPEG pictures: the skin holds what the file decodes to, so both forms show the same pixels.
  for (int i = 0; i < FContent.ActivePicturesNames.Count(); ++i) {
    const std::string& name = FContent.ActivePicturesNames[i];
    if (!engine::IsJpegFileName(name)) continue;
    const std::string path = (fs::path(folder) / name).string();
    platform::SaveJpegToFile(*FContent.ActivePictures[size_t(i)], path, 92);
    platform::LoadJpegToBitmap(path, *FContent.ActivePictures[size_t(i)]);
  }
  // From here on FContent is moved-from; the skin lives in FData, which WritePacked uses.
  FData->ReplaceContent(std::move(FContent));
  FData->StoreToDisk(ini.string());
  const engine::TspSkinContent& written = FData->Content();
  // The JPEG-named pictures are saved again after StoreToDisk, so the file under each of those
  // names ends up as the JPEG encoding, whatever StoreToDisk wrote there.
  for (int i = 0; i < written.ActivePicturesNames.Count(); ++i) {
    const std::string& name = written.ActivePicturesNames[i];
    if (engine::IsJpegFileName(name))
      platform::SaveJpegToFile(*written.ActivePictures[size_t(i)], (fs::path(folder) / name).string(), 92);
  }
}

void SkinWriter::WritePacked(const std::string& file) {
  fs::create_directories(fs::path(file).parent_path());
  FData->SaveToCompressedFile(file);
}

}  // namespace velvora::skins
