/*
 * Keeps each window's scroll-bar state in one process-wide map from window handle to two
 * SCROLLINFO records, index 0 for SB_HORZ and 1 for SB_VERT. SetScrollInfo creates a window's
 * entry on first use and normalises what it stores, while the getters only read an entry that
 * already exists and answer zeros or false for a window that never had one. Entries of destroyed
 * windows are swept out whenever a new entry is created.
 */
#include "platform/controls/CoreStandIns.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/win/WinApi.h"

namespace velvora::platform {

namespace {

std::unordered_map<HWND, std::array<SCROLLINFO, 2>>& ScrollState() {
  static std::unordered_map<HWND, std::array<SCROLLINFO, 2>> state;
  return state;
}

// Returns null for SB_CTL, SB_BOTH or a window that is gone; with create false a window without
// state also gets null, so reading never adds an entry.
SCROLLINFO* BarOf(HWND hwnd, int bar, bool create) {
  if ((bar != SB_HORZ && bar != SB_VERT) || !IsWindow(hwnd)) return nullptr;
  auto& state = ScrollState();
  auto it = state.find(hwnd);
  if (it == state.end()) {
    if (!create) return nullptr;
    std::erase_if(state, [](const auto& entry) { return !IsWindow(entry.first); });  // the dead
    SCROLLINFO empty;
    empty.fMask = 0;
    it = state.emplace(hwnd, std::array<SCROLLINFO, 2>{empty, empty}).first;
  }
  return &it->second[bar == SB_VERT ? 1 : 0];
}

}  // namespace

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO& in, bool) {
  SCROLLINFO* s = BarOf(hwnd, bar, true);
  if (!s) return 0;
  if (in.fMask & SIF_RANGE) {
    s->nMin = in.nMin;
    s->nMax = std::max(in.nMin, in.nMax);
  }
  if (in.fMask & SIF_PAGE) s->nPage = in.nPage;
  if (in.fMask & SIF_POS) s->nPos = in.nPos;
  // Example: nMin 0, nMax 99, nPage 10 gives span 100 and top 90, so a requested position 95 is
  // stored as 90; a page larger than the span is cut to the span first.
  const int64_t span = int64_t(s->nMax) - s->nMin + 1;
  if (s->nPage > span) s->nPage = static_cast<UINT>(span);
  const int64_t top = int64_t(s->nMax) - std::max<int64_t>(int64_t(s->nPage) - 1, 0);
  s->nPos = static_cast<int>(std::clamp<int64_t>(s->nPos, s->nMin, std::max<int64_t>(top, s->nMin)));
  s->nTrackPos = s->nPos;
  return s->nPos;
}

bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO& out) {
  const SCROLLINFO* s = BarOf(hwnd, bar, false);
  if (!s) return false;
  if (out.fMask & SIF_RANGE) {
    out.nMin = s->nMin;
    out.nMax = s->nMax;
  }
  if (out.fMask & SIF_PAGE) out.nPage = s->nPage;
  if (out.fMask & SIF_POS) out.nPos = s->nPos;
  if (out.fMask & SIF_TRACKPOS) out.nTrackPos = s->nTrackPos;
  return true;
}

int GetScrollPos(HWND hwnd, int bar) {
  const SCROLLINFO* s = BarOf(hwnd, bar, false);
  return s ? s->nPos : 0;
}

bool GetScrollRange(HWND hwnd, int bar, int& minPos, int& maxPos) {
  const SCROLLINFO* s = BarOf(hwnd, bar, false);
  minPos = s ? s->nMin : 0;
  maxPos = s ? s->nMax : 0;
  return IsWindow(hwnd);
}

}  // namespace velvora::platform
