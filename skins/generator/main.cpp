// velvora-skingen OUT [--png DIR]: draws every skin of the project into OUT; with --png, also
// writes every picture as PNG into DIR for looking at.
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/skindata/SkinData.h"
#include "engine/skindata/SkinObjectRecords.h"
#include "platform/graphics/Bitmap.h"
#include "skins/generator/Paint.h"
#include "skins/generator/Skins.h"

namespace fs = std::filesystem;
using namespace velvora;

namespace {
// A look at a skin without the engine: the face (outside the mask transparent) with the roll-up
// face below it, or the frame with its caption buttons in place and a caption.
void WritePreview(const velvora::skins::GeneratedSkin& g, const fs::path& dir) {
  // Build mode is switched on before the definition is loaded, and the skin data has no owner
  // component.
  engine::TspSkinData sd(nullptr);
  sd.SetBuildMode(true);
  sd.LoadFromFile(g.Definition);
  const platform::TBitmap& face = sd.Content().Picture;
  // The roll-up face sits 8 pixels below the face only when the skin has one, and the output is
  // tall enough for both: a 300×120 face with a 300×20 roll-up gives 300×148.
  const int gap = sd.Content().RollUpPicture.Empty() ? 0 : 8;
  platform::TBitmap out(face.Width(), face.Height() + gap + sd.Content().RollUpPicture.Height(), platform::TPixelFormat::pf32bit);
  // Zero leaves every pixel the mask excludes fully transparent.
  out.Fill(0);
  // A pixel is copied where the mask's colour bits are black, and it is forced opaque; an empty
  // mask copies the whole picture.
  auto put = [&](const platform::TBitmap& pic, const platform::TBitmap& mask, int y0) {
    for (int y = 0; y < pic.Height(); ++y)
      for (int x = 0; x < pic.Width(); ++x)
        if (mask.Empty() || (mask.Pixel(x, y) & 0xFFFFFF) == 0) out.ScanLine(y0 + y)[x] = pic.Pixel(x, y) | 0xFF000000u;
  };
  put(face, sd.Content().Mask, 0);
  if (gap) put(sd.Content().RollUpPicture, sd.Content().RollUpMask, face.Height() + gap);
  if (!sd.Content().ButtonsRect.IsEmpty()) {
    // Buttons are laid right to left from ButtonsRect.Right, each one's width taken off before it
    // is drawn and ButtonsOffset after it: with Right 280, a 20-wide close button and offset 2,
    // close lands at 260 and the next one ends at 258.
    int x = sd.Content().ButtonsRect.Right;
    for (const char* name : {"closebutton", "maxbutton", "minbutton", "rollupbutton", "traybutton"}) {
      const int i = sd.GetIndex(name);
      // A button the skin lacks is skipped and leaves no gap.
      if (i < 0) continue;
      const auto& o = *sd.Content().ObjectList[size_t(i)];
      const platform::TBitmap* pic = sd.ActivePicture(o.ActivePictureIndex);
      x -= o.SkinRect.Width();
      skins::Copy(out, x, sd.Content().ButtonsRect.Top, *pic, o.SkinRect);
      x -= sd.Content().ButtonsOffset;
    }
    const int cap = sd.GetIndex("caption");
    if (cap >= 0) {
      const auto& c = static_cast<const engine::TspDataSkinCaption&>(*sd.Content().ObjectList[size_t(cap)]);
      // The caption runs from the caption record's text rectangle to 4 pixels short of the
      // leftmost button, since x ends one offset left of it.
      skins::Text(out, platform::TRect{c.SkinRect.Left + c.TextRct.Left, c.SkinRect.Top, x - 4, c.SkinRect.Bottom},
                  sd.Content().SkinName, platform::ColorToPixel(c.ActiveFontColor), c.FontHeight, true, 0);
    }
  }
  platform::SavePngToFile(out, (dir / (g.Name + ".png")).string());
}
}  // namespace

int main(int argc, char** argv) {
  // Accepted forms are OUT alone, or OUT with --png or --preview and a directory; anything else
  // exits with 2.
  if (argc != 2 && !(argc == 4 && (std::string(argv[2]) == "--png" || std::string(argv[2]) == "--preview"))) {
    std::cerr << "usage: velvora-skingen OUTDIR [--png DIR | --preview DIR]\n";
    return 2;
  }
  try {
    // Each generated skin's name and definition path is printed, one per line.
    const auto all = velvora::skins::GenerateAll(argv[1]);
    for (const auto& s : all) std::cout << s.Name << ": " << s.Definition << "\n";
    if (argc == 4 && std::string(argv[2]) == "--preview") {
      fs::create_directories(argv[3]);
      for (const auto& s : all) WritePreview(s, argv[3]);
    } else if (argc == 4) {
      fs::create_directories(argv[3]);
      // --png walks the whole output tree and converts each .bmp, flattening its path into one
      // name: linen/frame.bmp becomes linen_frame.png.
      for (const auto& e : fs::recursive_directory_iterator(argv[1])) {
        if (e.path().extension() != ".bmp") continue;
        velvora::platform::TBitmap b;
        b.LoadFromFile(e.path().string());
        const std::string name = fs::relative(e.path().parent_path(), argv[1]).string() + "_" + e.path().stem().string();
        std::string flat;
        for (char ch : name) flat += ch == '/' ? '_' : ch;
        velvora::platform::SavePngToFile(b, (fs::path(argv[3]) / (flat + ".png")).string());
      }
    }
  } catch (const std::exception& e) {
    // Any exception from generation or conversion ends the run with 1.
    std::cerr << "velvora-skingen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
