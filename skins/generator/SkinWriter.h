#pragma once
// Collects the pictures and records of one skin and writes it: the definition file with its
// BMP pictures into a folder, and the same skin packed into one compressed file.

#include <memory>
#include <string>
#include <utility>

#include "engine/skindata/SkinControlRecords.h"
#include "engine/skindata/SkinData.h"
#include "engine/skindata/SkinObjectRecords.h"
#include "skins/generator/Paint.h"

namespace velvora::skins {

// A picture that parts of a skin are packed into, row by row.
class Sheet {
 public:
  Sheet(int width, Argb background);
  // A free w x h rectangle (one pixel of gap around it).
  TRect Alloc(int w, int h);
  TBitmap& Bitmap() { return FBitmap; }
  // The used height, trimmed; call once when every part is drawn.
  TBitmap Finish();

 private:
  TBitmap FBitmap;
  int FX = 1, FY = 1, FRowH = 0, FUsed = 0;
};

class SkinWriter {
 public:
  SkinWriter();
  // The skin being built; Write hands it to the skin data that writes it.
  engine::TspSkinContent& Content() { return FContent; }
  // Appends a further picture under a file name; returns its index.
  int AddPicture(const std::string& fileName, TBitmap picture);
  template <class R>
  R& Object(const std::string& name) {
    auto r = std::make_unique<R>(name);
    R& ref = *r;
    FContent.ObjectList.push_back(std::move(r));
    return ref;
  }
  template <class R>
  R& Control(const std::string& name) {
    auto r = std::make_unique<R>(name);
    R& ref = *r;
    FContent.CtrlList.push_back(std::move(r));
    return ref;
  }
  void Area(const std::string& name, const TRect& r, bool anchors = false, bool left = false, bool top = false,
            bool right = false, bool bottom = false) {
    FContent.AreaList.push_back(engine::TspDataSkinArea{name, r, anchors, left, top, right, bottom});
  }
  // Writes `definition` (a file name such as skin.ini) and the pictures into `folder`. Pictures
  // named *.jpg are written as JPEG and the skin keeps what the JPEG decodes to. Call once, when
  // the skin is complete.
  void Write(const std::string& folder, const std::string& definition);
  // Writes the packed skin (call after Write when a picture is a JPEG).
  void WritePacked(const std::string& file);

 private:
  engine::TspSkinContent FContent;
  std::unique_ptr<engine::TspSkinData> FData;
};

}  // namespace velvora::skins
