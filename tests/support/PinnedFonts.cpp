// Linked into every test binary: text is drawn with the pinned font configuration
// (fonts/fonts.conf under its face aliases), whatever fonts and settings the machine has, so
// widths and pixels compare across machines. Set before main; a VELVORA_FONTS_CONF already in
// the environment is kept. Programs the tests start inherit it.
#include <cstdlib>

namespace {
[[maybe_unused]] const int gPinned = setenv("VELVORA_FONTS_CONF", VELVORA_TEST_FONTS_CONF, 0);
}  // namespace
