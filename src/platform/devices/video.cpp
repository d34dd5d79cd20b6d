#include <array>
#include <cstring>

#include "platform/devices/internal.h"

namespace pc {
namespace {

constexpr int kPageBytes = kScreenWidth * kScreenHeight;
std::array<std::array<std::uint8_t, kPageBytes>, kPageCount> pages;
// A page that has not been handed out since it was cleared is still all
// zero: a reset clears only what was drawn on, which keeps a reset per run
// of the fuzz targets cheap.
std::array<bool, kPageCount> pageTouched{};
std::uint64_t pageHandOuts = 0;
bool graphicsMode = false;
int activePage = 0;
int visiblePage = 0;

void ClearPages() {
  for (int page = 0; page < kPageCount; ++page) {
    if (!pageTouched[page]) continue;
    pages[page].fill(0);
    pageTouched[page] = false;
  }
  ++pageHandOuts;
}

}  // namespace

void ResetVideo() {
  ClearPages();
  graphicsMode = false;
  activePage = 0;
  visiblePage = 0;
}

void SetGraphicsMode() {
  if (graphicsMode) return;
  ClearPages();
  graphicsMode = true;
  activePage = 0;
  visiblePage = 0;
}

bool GraphicsModeOn() { return graphicsMode; }

void SelectPages(int active, int visible) {
  // Each index is checked by itself: SelectPages(-1, 0) shows page 0 and leaves the active page
  // alone.
  if (active >= 0 && active < kPageCount) activePage = active;
  if (visible >= 0 && visible < kPageCount) visiblePage = visible;
}

int ActivePage() { return activePage; }
int VisiblePage() { return visiblePage; }

std::uint8_t* PagePixels(int page) {
  if (page < 0 || page >= kPageCount) page = 0;
  pageTouched[page] = true;
  ++pageHandOuts;
  return pages[page].data();
}

std::uint64_t PageHandOuts() { return pageHandOuts; }

}  // namespace pc
