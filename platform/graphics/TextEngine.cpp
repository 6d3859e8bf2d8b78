#include "platform/graphics/TextEngine.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <tuple>
#include <unordered_map>

namespace velvora::platform::text {

namespace {

template <typename T>
struct GDeleter {
  void operator()(T* p) const { g_object_unref(p); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GDeleter<T>>;

struct FontDescDeleter {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using FontDescPtr = std::unique_ptr<PangoFontDescription, FontDescDeleter>;
struct AttrListDeleter {
  void operator()(PangoAttrList* a) const { pango_attr_list_unref(a); }
};
struct TabArrayDeleter {
  void operator()(PangoTabArray* t) const { pango_tab_array_free(t); }
};
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Pinned rendering is fixed here; otherwise antialiasing and hinting are the configuration's
// (the user's settings). Text is drawn as coverage, so sub-pixel order has no say either way.
void ApplyFontOptions(PangoContext* context, bool pinned) {
  cairo_font_options_t* options = cairo_font_options_create();
  if (pinned) {
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  }
  // Whole-pixel advances, as the engine's layout arithmetic expects.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_cairo_context_set_resolution(context, kScreenPixelsPerInch);
}

// Process-wide text machinery; the UI thread is its only user, the mutex guards the start.
struct TextSystem {
  GPtr<PangoFontMap> FontMap;
  GPtr<PangoContext> Measure;  // never transformed
  GPtr<PangoContext> Draw;     // follows the drawing transformation
  std::map<std::tuple<std::string, int, int>, std::pair<FontDescPtr, TFontMetrics>> Fonts;
  // Widths of short runs already measured: a caption is measured for its place and again for
  // its lines whenever a control paints. Keyed by the font's name, height and style and the
  // run; emptied when it grows past kMaxWidths.
  std::unordered_map<std::string, int> Widths;
  // Layouts of short runs drawn before, by the same key: shaping a caption costs more than
  // drawing it, and captions are drawn at every paint. They belong to Draw, so a change of its
  // transformation (turned text) lays them out again by itself. Emptied when it grows past
  // kMaxLayouts.
  std::unordered_map<std::string, GPtr<PangoLayout>> Layouts;
  bool DrawTurned = true;  // Draw's transformation is not the plain one (or not set yet)
  // Unturned short runs drawn whole at the origin, by the same key (Render cuts them to
  // place); emptied when it grows past kMaxCoverages.
  std::unordered_map<std::string, TCoverage> Coverages;
};

constexpr size_t kMaxWidths = 4096;
constexpr size_t kMaxLayouts = 512;
constexpr size_t kMaxCoverages = 512;
constexpr size_t kMaxMeasuredRun = 256;  // longer runs (a memo's lines) are measured each time

// The key of a run's width: everything MakeLayout lays the run out from.
std::string WidthKey(const TFont& font, const TTextRun& run) {
  std::string key;
  key.reserve(run.Text.size() + font.Name().size() + 16 + 8 * (run.Underlines.size() + run.TabStops.size()));
  auto number = [&key](int v) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
  };
  number(font.Height());
  number(int(font.Style()));
  number(int(font.Name().size()));
  key += font.Name();
  number(int(run.Underlines.size()));
  for (auto [b, e] : run.Underlines) number(b), number(e);
  number(int(run.TabStops.size()));
  for (int t : run.TabStops) number(t);
  key += run.Text;
  return key;
}

std::mutex gInitMutex;
TextSystem* gSystem = nullptr;

// What LoadConfig chose.
enum class TFontConfig {
  Pinned,   // a named file under the face aliases: fixed rendering (the tests')
  Program,  // the program's face aliases over the system's and the user's configuration
  System,   // fontconfig's own default: no face aliases
};

// The face aliases of a fonts folder, then `base` under them (the system's configuration when
// empty), into a new current configuration; false when a file does not load.
bool LoadAliasesOver(const std::filesystem::path& folder, const std::string& base) {
  FcConfig* config = FcConfigCreate();
  if (!config) return false;
  auto load = [config](const std::string& file) {
    return FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) == FcTrue;
  };
  const std::filesystem::path aliases = folder / "aliases.conf";
  std::error_code ec;
  bool ok = !std::filesystem::exists(aliases, ec) || load(aliases.string());
  if (ok && base.empty()) {
    // The system's configuration as fontconfig finds it (FONTCONFIG_FILE and _PATH honoured).
    FcChar8* system = FcConfigFilename(nullptr);
    ok = system && load(reinterpret_cast<const char*>(system));
    FcStrFree(system);
  } else if (ok) {
    ok = load(base);
  }
  if (!ok || !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    return false;
  }
  // Current for Cairo's own lookups too; the reference passes to fontconfig.
  FcConfigSetCurrent(config);
  FcConfigDestroy(config);
  return true;
}

// A file named by the caller or by VELVORA_FONTS_CONF (the tests pin theirs so) is loaded
// under the face aliases of its folder, with its own rendering. Otherwise a program loads the
// face aliases it carries in fonts/ beside its executable over the system's configuration; a
// program without them gets fontconfig's default.
TFontConfig LoadConfig(const std::string& requested) {
  std::string file = requested;
  if (file.empty())
    if (const char* env = std::getenv("VELVORA_FONTS_CONF"); env && *env) file = env;
  if (!file.empty())
    return LoadAliasesOver(std::filesystem::path(file).parent_path(), file) ? TFontConfig::Pinned
                                                                            : TFontConfig::System;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path folder = exe.parent_path() / "fonts";
  if (!ec && std::filesystem::exists(folder / "aliases.conf", ec) && LoadAliasesOver(folder, {}))
    return TFontConfig::Program;
  return TFontConfig::System;
}

TextSystem& System(const std::string& fontsConf = {}, bool* loaded = nullptr) {
  std::lock_guard lock(gInitMutex);
  // Whether a pinned configuration is in force, for every later caller too.
  static bool configLoaded = false;
  if (!gSystem) {
    const TFontConfig chosen = LoadConfig(fontsConf);
    const bool ok = chosen != TFontConfig::System;
    configLoaded = chosen == TFontConfig::Pinned;
    if (loaded) *loaded = configLoaded;
    auto* s = new TextSystem;  // lives as long as the process: Pango caches hang off it
    s->FontMap.reset(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
    if (ok && PANGO_IS_FC_FONT_MAP(s->FontMap.get()))
      pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(s->FontMap.get()), FcConfigGetCurrent());
    s->Measure.reset(pango_font_map_create_context(s->FontMap.get()));
    s->Draw.reset(pango_font_map_create_context(s->FontMap.get()));
    ApplyFontOptions(s->Measure.get(), chosen == TFontConfig::Pinned);
    ApplyFontOptions(s->Draw.get(), chosen == TFontConfig::Pinned);
    gSystem = s;
  } else if (loaded) {
    *loaded = configLoaded;
  }
  return *gSystem;
}

int CeilPixels(int units) { return (units + PANGO_SCALE - 1) / PANGO_SCALE; }

FontDescPtr Describe(const TFont& font, double emPixels) {
  FontDescPtr d(pango_font_description_new());
  pango_font_description_set_family(d.get(),
                                    font.Name().empty() ? "MS Sans Serif" : font.Name().c_str());
  pango_font_description_set_weight(
      d.get(), (font.Style() & fsBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(
      d.get(), (font.Style() & fsItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_font_description_set_absolute_size(d.get(), emPixels * PANGO_SCALE);
  return d;
}

std::pair<int, int> AscentDescentUnits(TextSystem& s, const PangoFontDescription* d) {
  PangoFontMetrics* m = pango_context_get_metrics(s.Measure.get(), d, nullptr);
  std::pair<int, int> r{pango_font_metrics_get_ascent(m), pango_font_metrics_get_descent(m)};
  pango_font_metrics_unref(m);
  return r;
}

// Description and metrics of a font, cached by name, height and weight/slant.
const std::pair<FontDescPtr, TFontMetrics>& Resolve(const TFont& font) {
  TextSystem& s = System();
  const int height = font.Height() == 0 ? -11 : font.Height();
  const int slant = font.Style() & (fsBold | fsItalic);
  auto key = std::make_tuple(font.Name(), height, slant);
  auto it = s.Fonts.find(key);
  if (it != s.Fonts.end()) return it->second;

  double em = -height;
  if (height > 0) {
    // A cell height: find the em size whose ascent + descent is that tall.
    constexpr double kProbe = 1024;
    auto probe = Describe(font, kProbe);
    auto [a, d] = AscentDescentUnits(s, probe.get());
    const double cell = double(a + d) / PANGO_SCALE;
    em = cell > 0 ? height * kProbe / cell : height;
  }
  auto desc = Describe(font, std::max(em, 1.0));
  TFontMetrics m;
  PangoFontMetrics* pm = pango_context_get_metrics(s.Measure.get(), desc.get(), nullptr);
  const int a = pango_font_metrics_get_ascent(pm), d = pango_font_metrics_get_descent(pm);
  if (height > 0) {
    m.Height = height;
    m.Ascent = std::clamp(int(std::lround(double(height) * a / std::max(a + d, 1))), 0, height);
    m.Descent = height - m.Ascent;
  } else {
    m.Ascent = CeilPixels(a);
    m.Descent = CeilPixels(d);
    m.Height = m.Ascent + m.Descent;
  }
  m.InternalLeading = std::max(0, m.Height - int(std::lround(em)));
  m.AveCharWidth = std::max(
      1, int(std::lround(double(pango_font_metrics_get_approximate_char_width(pm)) / PANGO_SCALE)));
  pango_font_metrics_unref(pm);
  return s.Fonts.emplace(std::move(key), std::make_pair(std::move(desc), m)).first->second;
}

GPtr<PangoLayout> MakeLayout(PangoContext* context, const TFont& font, const TTextRun& run) {
  GPtr<PangoLayout> layout(pango_layout_new(context));
  pango_layout_set_font_description(layout.get(), Resolve(font).first.get());
  pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  pango_layout_set_text(layout.get(), run.Text.data(), int(run.Text.size()));
  std::unique_ptr<PangoAttrList, AttrListDeleter> attrs(pango_attr_list_new());
  auto add = [&](PangoAttribute* attr, int begin, int end) {
    attr->start_index = unsigned(begin);
    attr->end_index = unsigned(end);
    pango_attr_list_insert(attrs.get(), attr);
  };
  const int n = int(run.Text.size());
  if (font.Style() & fsUnderline) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), 0, n);
  if (font.Style() & fsStrikeOut) add(pango_attr_strikethrough_new(TRUE), 0, n);
  for (auto [b, e] : run.Underlines)
    if (b >= 0 && b < e && e <= n) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), b, e);
  pango_layout_set_attributes(layout.get(), attrs.get());
  if (!run.TabStops.empty()) {
    std::unique_ptr<PangoTabArray, TabArrayDeleter> tabs(
        pango_tab_array_new(int(run.TabStops.size()), TRUE));
    for (size_t i = 0; i < run.TabStops.size(); ++i)
      pango_tab_array_set_tab(tabs.get(), int(i), PANGO_TAB_LEFT, run.TabStops[i]);
    pango_layout_set_tabs(layout.get(), tabs.get());
  }
  return layout;
}

}  // namespace

std::string ValidText(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\0', ' ');
  if (!g_utf8_validate(out.data(), gssize(out.size()), nullptr)) {
    gchar* valid = g_utf8_make_valid(out.data(), gssize(out.size()));
    out = valid;
    g_free(valid);
  }
  return out;
}

bool Init(const std::string& fontsConf) {
  bool loaded = false;
  System(fontsConf, &loaded);
  return loaded;
}

TFontMetrics Metrics(const TFont& font) { return Resolve(font).second; }

int Width(const TFont& font, const TTextRun& run) {
  if (run.Text.empty()) return 0;
  TextSystem& s = System();
  const bool keep = run.Text.size() <= kMaxMeasuredRun;
  std::string key;
  if (keep) {
    key = WidthKey(font, run);
    if (auto it = s.Widths.find(key); it != s.Widths.end()) return it->second;
  }
  auto layout = MakeLayout(s.Measure.get(), font, run);
  PangoRectangle logical;
  pango_layout_line_get_pixel_extents(pango_layout_get_line_readonly(layout.get(), 0), nullptr,
                                      &logical);
  if (keep) {
    if (s.Widths.size() >= kMaxWidths) s.Widths.clear();
    s.Widths.emplace(std::move(key), logical.width);
  }
  return logical.width;
}

void CharacterEdges(const TFont& font, const std::string& text, std::vector<int>& offsets,
                    std::vector<int>& widths) {
  offsets.clear();
  widths.clear();
  if (text.empty()) return;
  TTextRun run{text, {}, {}};
  auto layout = MakeLayout(System().Measure.get(), font, run);
  int count = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout.get(), &count);
  const char* base = text.c_str();
  const char* p = base;
  // attrs[i] describes the position before character i; count is characters + 1.
  for (int i = 1; i < count && *p; ++i) {
    p = g_utf8_next_char(p);
    if (!attrs[i].is_cursor_position && *p) continue;
    const int offset = int(p - base);
    PangoRectangle pos;
    pango_layout_index_to_pos(layout.get(), offset, &pos);
    offsets.push_back(offset);
    widths.push_back(offset >= int(text.size()) ? Width(font, run) : PANGO_PIXELS(pos.x));
  }
}

std::string ChangeCase(std::string_view text, bool upper) {
  if (text.empty()) return {};
  const std::string valid = ValidText(text);
  gchar* changed = upper ? g_utf8_strup(valid.data(), gssize(valid.size()))
                         : g_utf8_strdown(valid.data(), gssize(valid.size()));
  std::string out(changed ? changed : "");
  g_free(changed);
  return out;
}

void MeasureLine(const TFont& font, std::string_view text, int wrapWidth, TLineGeometry& out) {
  out.Stops.clear();
  out.X.clear();
  out.RowStarts.assign(1, 0);
  out.RowWidths.assign(1, 0);
  out.Width = 0;
  out.Stops.push_back(0);
  out.X.push_back(0);
  if (text.empty()) return;
  const TTextRun run{std::string(text), {}, {}};
  auto layout = MakeLayout(System().Measure.get(), font, run);
  if (wrapWidth > 0) {
    pango_layout_set_width(layout.get(), wrapWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
  }
  const int n = int(run.Text.size());
  // Rows, and the clusters of every row with their logical extents.
  struct Cluster {
    int start, x, width, row;
    bool rtl;
  };
  std::vector<Cluster> clusters;
  out.RowStarts.clear();
  out.RowWidths.clear();
  PangoLayoutIter* iter = pango_layout_get_iter(layout.get());
  int row = -1;
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    if (row < 0 || line->start_index != out.RowStarts.back()) {
      ++row;
      out.RowStarts.push_back(line->start_index);
      PangoRectangle logical;
      pango_layout_line_get_extents(line, nullptr, &logical);
      out.RowWidths.push_back(PANGO_PIXELS(logical.width));
      out.Width = std::max(out.Width, out.RowWidths.back());
    }
    PangoLayoutRun* r = pango_layout_iter_get_run_readonly(iter);
    if (!r) continue;  // the end of a row
    PangoRectangle logical;
    pango_layout_iter_get_cluster_extents(iter, nullptr, &logical);
    PangoRectangle lineLogical;
    pango_layout_iter_get_line_extents(iter, nullptr, &lineLogical);
    clusters.push_back({pango_layout_iter_get_index(iter), PANGO_PIXELS(logical.x - lineLogical.x),
                        PANGO_PIXELS(logical.width), row, (r->item->analysis.level & 1) != 0});
  } while (pango_layout_iter_next_cluster(iter));
  pango_layout_iter_free(iter);
  if (out.RowStarts.empty()) {
    out.RowStarts.assign(1, 0);
    out.RowWidths.assign(1, 0);
  }
  std::sort(clusters.begin(), clusters.end(), [](const Cluster& a, const Cluster& b) {
    return a.start < b.start;
  });
  int count = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout.get(), &count);
  const char* base = run.Text.c_str();
  const char* p = base;
  size_t k = 0;  // the cluster holding the current stop
  // attrs[i] describes the position before character i; count is characters + 1.
  for (int i = 1; i < count && p < base + n; ++i) {
    p = g_utf8_next_char(p);
    const int offset = int(p - base);
    if (offset < n && !attrs[i].is_cursor_position) continue;
    while (k + 1 < clusters.size() && clusters[k + 1].start <= offset) ++k;
    int x = 0;
    if (!clusters.empty()) {
      const Cluster& c = clusters[k];
      const int end = k + 1 < clusters.size() ? clusters[k + 1].start : n;
      // A stop at the start of a later row sits at that row's start.
      const bool rowStart = std::binary_search(out.RowStarts.begin() + 1, out.RowStarts.end(), offset);
      if (rowStart) {
        x = c.rtl ? c.x + c.width : c.x;
      } else if (offset >= end) {
        x = c.rtl ? c.x : c.x + c.width;  // the trailing edge of the last cluster
      } else {
        const int inside = (offset - c.start) * c.width / std::max(1, end - c.start);
        x = c.rtl ? c.x + c.width - inside : c.x + inside;
      }
    }
    out.Stops.push_back(offset);
    out.X.push_back(x);
  }
  if (out.Stops.back() != n) {
    out.Stops.push_back(n);
    out.X.push_back(out.RowWidths.back());
  }
  if (!clusters.empty() && clusters[0].rtl) out.X[0] = clusters[0].x + clusters[0].width;
}

namespace {

// Draws the run as Render says, without keeping anything.
TCoverage DrawNow(const TFont& font, const TTextRun& run, int x, int y, const TRect& within) {
  TCoverage out;
  if (run.Text.empty()) return out;
  const TFontMetrics& m = Resolve(font).second;
  const int width = Width(font, run);
  // The cell with room for overhangs (italics, accents above the ascent).
  const int margin = m.Height / 2 + 2;
  const double angle = -font.Orientation() / 10.0 * std::numbers::pi / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  for (double cx : {double(-margin), double(width + margin)})
    for (double cy : {double(-margin), double(m.Height + margin)}) {
      const double rx = x + cx * c - cy * s, ry = y + cx * s + cy * c;
      minX = std::min(minX, rx), maxX = std::max(maxX, rx);
      minY = std::min(minY, ry), maxY = std::max(maxY, ry);
    }
  TRect box{
      std::max(int(std::floor(minX)), within.Left), std::max(int(std::floor(minY)), within.Top),
      std::min(int(std::ceil(maxX)), within.Right), std::min(int(std::ceil(maxY)), within.Bottom)};
  if (box.IsEmpty()) return out;
  out.Bounds = box;
  out.Stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, box.Width());
  out.Data.assign(size_t(out.Stride) * box.Height(), 0);
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(cairo_image_surface_create_for_data(
      out.Data.data(), CAIRO_FORMAT_A8, box.Width(), box.Height(), out.Stride));
  std::unique_ptr<cairo_t, CairoDeleter> cr(cairo_create(surface.get()));
  // Unturned text is placed by the start point alone: the drawing context then keeps its
  // transformation, and a layout laid out before stays valid for it.
  const bool turned = font.Orientation() % 3600 != 0;
  TPoint start{x - box.Left, y - box.Top};
  if (turned) {
    cairo_translate(cr.get(), start.X, start.Y);
    cairo_rotate(cr.get(), angle);
    start = {0, 0};
  }
  TextSystem& system = System();
  PangoContext* context = system.Draw.get();
  // Pango counts every update of a context as a change that lays its layouts out again. The
  // target is always an A8 picture, so for unturned text (nearly all of it) the context needs
  // an update only when the text before was turned.
  if (turned || system.DrawTurned) {
    pango_cairo_update_context(cr.get(), context);
    system.DrawTurned = turned;
  }
  GPtr<PangoLayout> own;
  PangoLayout* layout = nullptr;
  if (run.Text.size() <= kMaxMeasuredRun) {
    std::string key = WidthKey(font, run);
    auto it = system.Layouts.find(key);
    if (it == system.Layouts.end()) {
      if (system.Layouts.size() >= kMaxLayouts) system.Layouts.clear();
      it = system.Layouts.emplace(std::move(key), MakeLayout(context, font, run)).first;
    }
    layout = it->second.get();
  } else {
    own = MakeLayout(context, font, run);
    layout = own.get();
  }
  cairo_move_to(cr.get(), start.X, start.Y + m.Ascent);
  pango_cairo_show_layout_line(cr.get(), pango_layout_get_line_readonly(layout, 0));
  cairo_surface_flush(surface.get());
  return out;
}

// The part of `whole` (drawn at the origin) that lies within `within` once moved to (x, y).
TCoverage Cut(const TCoverage& whole, int x, int y, const TRect& within) {
  TCoverage out;
  const TRect at{whole.Bounds.Left + x, whole.Bounds.Top + y, whole.Bounds.Right + x, whole.Bounds.Bottom + y};
  const TRect box{std::max(at.Left, within.Left), std::max(at.Top, within.Top), std::min(at.Right, within.Right),
                  std::min(at.Bottom, within.Bottom)};
  if (box.IsEmpty()) return out;
  out.Bounds = box;
  out.Stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, box.Width());
  out.Data.assign(size_t(out.Stride) * box.Height(), 0);
  for (int row = box.Top; row < box.Bottom; ++row)
    std::copy_n(whole.Data.data() + size_t(row - at.Top) * whole.Stride + (box.Left - at.Left), box.Width(),
                out.Data.data() + size_t(row - box.Top) * out.Stride);
  return out;
}

}  // namespace

TCoverage Render(const TFont& font, const TTextRun& run, int x, int y, const TRect& within) {
  if (run.Text.empty() || font.Orientation() % 3600 != 0 || run.Text.size() > kMaxMeasuredRun)
    return DrawNow(font, run, x, y, within);
  // An unturned run looks the same wherever it lands: its whole cell is drawn once at the
  // origin, kept, and cut to where it is wanted (captions are drawn at every paint).
  TextSystem& system = System();
  std::string key = WidthKey(font, run);
  auto it = system.Coverages.find(key);
  if (it == system.Coverages.end()) {
    if (system.Coverages.size() >= kMaxCoverages) system.Coverages.clear();
    constexpr int kFar = 1 << 20;
    it = system.Coverages.emplace(std::move(key), DrawNow(font, run, 0, 0, {-kFar, -kFar, kFar, kFar})).first;
  }
  return Cut(it->second, x, y, within);
}

}  // namespace velvora::platform::text

// gcc says __SANITIZE_ADDRESS__, clang answers __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define VELVORA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELVORA_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(VELVORA_ADDRESS_SANITIZER)
// Fontconfig keeps a pattern's values behind offsets instead of pointers, so patterns that
// Pango's caches hold look unreferenced to the leak checker. Only fontconfig's own allocations
// are let through, and the C library's copy of LOCPATH, which newlocale never frees (the list
// box's collation reads a locale from there in tests).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:argz_add_sep\n";
}
#endif
