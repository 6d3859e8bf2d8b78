/*
 * Moves the skin's colour table to and from the SKINCOLORS section and converts named-area entries
 * to and from text. The ten colours are listed once, in ForEachColor, as key, field and default.
 * Resetting, loading and saving each walk that list with their own lambda, so a colour added there
 * reaches all three. ForEachColor is a template over the record type, so the const SaveToFile can
 * walk const fields.
 */
#include "engine/skindata/SkinColors.h"

#include "engine/skindata/SkinIniValues.h"

namespace velvora::engine {

namespace {
const char kSection[] = "SKINCOLORS";

// The colours with their keys and their defaults (system colours).
template <typename Self, typename F>
void ForEachColor(Self& c, F&& f) {
  f("cbtnface", c.cBtnFace, 0xFF00000F);
  f("cbtntext", c.cBtnText, 0xFF000012);
  f("cwindow", c.cWindow, 0xFF000005);
  f("cwindowtext", c.cWindowText, 0xFF000008);
  f("chighlight", c.cHighLight, 0xFF00000D);
  f("chighlighttext", c.cHighLightText, 0xFF00000E);
  f("cbtnhighlight", c.cBtnHighLight, 0xFF000014);
  f("cbtnshadow", c.cBtnShadow, 0xFF000010);
  f("c3dlight", c.c3DLight, 0xFF000016);
  f("c3ddkshadow", c.c3DDkShadow, 0xFF000015);
}
}  // namespace

void TspSkinColors::SetColorsToDefault() {
  ForEachColor(*this, [](const char*, TColor& c, TColor def) { c = def; });
}

void TspSkinColors::LoadFromFile(const platform::TCustomIniFile& f) {
  // A missing key reads 0, not the default.
  ForEachColor(*this, [&](const char* key, TColor& c, TColor) {
    c = static_cast<TColor>(f.ReadInteger(kSection, key, 0));
  });
}

void TspSkinColors::SaveToFile(platform::TCustomIniFile& f) const {
  ForEachColor(*this, [&](const char* key, const TColor& c, TColor) {
    f.WriteInteger(kSection, key, static_cast<int32_t>(c));
  });
}

// The last colon ends IDName, so a name may itself contain colons. With no colon, the whole entry
// is the rectangle, and IDName and the anchors keep their defaults. A semicolon counts only after
// that colon. The flags are read only when exactly nine characters follow it, at every second
// position: "b:1,2,30,40;1,1,0,0,1" gives rect 1,2,30,40 with UseAnchors, AnchorLeft and
// AnchorBottom set. Separators are not checked, and any flag but '1' reads false.
TspDataSkinArea ParseAreaEntry(const std::string& entry) {
  TspDataSkinArea area;
  const size_t colon = entry.rfind(':');
  if (colon == std::string::npos) {
    area.AreaRect = [&] {
      const auto v = SplitIniValue(entry, 4);
      return TRect{v[0], v[1], v[2], v[3]};
    }();
    return area;
  }
  area.IDName = entry.substr(0, colon);
  const size_t semi = entry.rfind(';');
  const bool hasTail = semi != std::string::npos && semi > colon;
  const auto v = SplitIniValue(entry.substr(colon + 1, hasTail ? semi - colon - 1 : std::string::npos), 4);
  area.AreaRect = TRect{v[0], v[1], v[2], v[3]};
  if (hasTail && entry.size() - semi - 1 == 9) {
    auto flag = [&](size_t pos) { return entry[semi + pos] == '1'; };
    area.UseAnchors = flag(1);
    area.AnchorLeft = flag(3);
    area.AnchorTop = flag(5);
    area.AnchorRight = flag(7);
    area.AnchorBottom = flag(9);
  }
  return area;
}

// Always writes the nine-character anchor tail, so its output takes the flag branch of
// ParseAreaEntry.
std::string FormatAreaEntry(const TspDataSkinArea& a) {
  const TRect& r = a.AreaRect;
  auto b = [](bool v) { return v ? "1" : "0"; };
  return a.IDName + ":" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
         std::to_string(r.Right) + "," + std::to_string(r.Bottom) + ";" + b(a.UseAnchors) + "," +
         b(a.AnchorLeft) + "," + b(a.AnchorTop) + "," + b(a.AnchorRight) + "," + b(a.AnchorBottom);
}

}  // namespace velvora::engine
