/*
 * Holds the pixel pages, the graphics-mode flag and the active and visible page numbers. A counter
 * rises whenever the pages are cleared or a pixel pointer is given out, even if the caller merely
 * reads. Writes through a pointer obtained earlier do not raise it.
 */
#include <array>
#include <cstring>

#include "platform/devices/internal.h"

namespace pc {
namespace {

constexpr int kPageBytes = kScreenWidth * kScreenHeight;
std::array<std::array<std::uint8_t, kPageBytes>, kPageCount> pages;
std::uint64_t pageHandOuts = 0;
bool graphicsMode = false;
int activePage = 0;
int visiblePage = 0;

}  // namespace

void ResetVideo() {
  for (auto& page : pages) page.fill(0);
  ++pageHandOuts;
  graphicsMode = false;
  activePage = 0;
  visiblePage = 0;
}

void SetGraphicsMode() {
  // Asking again while the mode is on keeps the pixels and the page selection.
  if (graphicsMode) return;
  for (auto& page : pages) page.fill(0);
  ++pageHandOuts;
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
  ++pageHandOuts;
  return pages[page].data();
}

std::uint64_t PageHandOuts() { return pageHandOuts; }

}  // namespace pc
