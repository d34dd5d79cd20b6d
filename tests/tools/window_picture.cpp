// Reads the game's 320 x 200 picture back from its window on an X server,
// as a player's eye would: the colour at the middle of each picture pixel
// of the 4:3 area that the window shows. For the real-window checks.
//   window_picture grab FILE.ppm      the whole picture as a binary PPM
//   window_picture watch MS X,Y ...   the colours at these picture pixels,
//                                     a line at the start and at every
//                                     change for MS milliseconds:
//                                     "<ms> RRGGBB RRGGBB ...", the time in
//                                     milliseconds since 1970 as
//                                     date +%s%3N gives it
// Exit status 0, 1 when no window is titled MORLEX or it goes meanwhile,
// 2 on a usage or display error.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kPictureWidth = 320;

// The window may go while it is read (the game has ended): that ends the
// reading with status 1 instead of Xlib's abort.
int WindowGone(Display*, XErrorEvent*) { std::exit(1); }
constexpr int kPictureHeight = 200;

Window FindByTitle(Display* display, Window window, const char* title) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    const bool match = std::strcmp(name, title) == 0;
    XFree(name);
    if (match) return window;
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i)
      found = FindByTitle(display, children[i], title);
    if (children) XFree(children);
  }
  return found;
}

// Where the picture lies in the window: the largest 4:3 area, centred.
struct Area {
  int left, top, width, height;
};

Area PictureArea(Display* display, Window window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  const int w = attributes.width, h = attributes.height;
  const int width = std::min(w, h * 4 / 3);
  const int height = std::min(h, w * 3 / 4);
  return {(w - width) / 2, (h - height) / 2, width, height};
}

// The window's point at the middle of picture pixel (x, y).
int MiddleX(const Area& area, int x) {
  return area.left + (2 * x + 1) * area.width / (2 * kPictureWidth);
}
int MiddleY(const Area& area, int y) {
  return area.top + (2 * y + 1) * area.height / (2 * kPictureHeight);
}

unsigned long Colour(XImage* image, int x, int y) {
  return XGetPixel(image, x, y) & 0xFFFFFFUL;
}

int Grab(Display* display, Window window, const char* path) {
  const Area area = PictureArea(display, window);
  XImage* image = XGetImage(
      display, window, 0, 0, static_cast<unsigned>(area.left * 2 + area.width),
      static_cast<unsigned>(area.top * 2 + area.height), AllPlanes, ZPixmap);
  if (!image) return 2;
  std::vector<unsigned char> rgb;
  rgb.reserve(kPictureWidth * kPictureHeight * 3);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      const unsigned long c = Colour(image, MiddleX(area, x), MiddleY(area, y));
      rgb.push_back(static_cast<unsigned char>(c >> 16));
      rgb.push_back(static_cast<unsigned char>(c >> 8));
      rgb.push_back(static_cast<unsigned char>(c));
    }
  XDestroyImage(image);
  FILE* file = std::fopen(path, "wb");
  if (!file) return 2;
  std::fprintf(file, "P6\n%d %d\n255\n", kPictureWidth, kPictureHeight);
  std::fwrite(rgb.data(), 1, rgb.size(), file);
  return std::fclose(file) == 0 ? 0 : 2;
}

double Milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

int Watch(Display* display, Window window, double forMs,
          const std::vector<std::pair<int, int>>& points) {
  const Area area = PictureArea(display, window);
  std::vector<unsigned long> last;
  const double start = Milliseconds();
  for (double now = start; now - start < forMs; now = Milliseconds()) {
    std::vector<unsigned long> seen;
    for (const auto& [x, y] : points) {
      XImage* image = XGetImage(display, window, MiddleX(area, x),
                                MiddleY(area, y), 1, 1, AllPlanes, ZPixmap);
      if (!image) return 2;
      seen.push_back(Colour(image, 0, 0));
      XDestroyImage(image);
    }
    if (seen != last) {
      std::printf("%.1f", now);
      for (const unsigned long c : seen) std::printf(" %06lX", c);
      std::printf("\n");
      std::fflush(stdout);
      last = seen;
    }
  }
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: window_picture grab FILE.ppm\n"
               "       window_picture watch MS X,Y ...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "window_picture: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(WindowGone);
  const Window window =
      FindByTitle(display, DefaultRootWindow(display), "MORLEX");
  if (!window) {
    XCloseDisplay(display);
    return 1;
  }
  int status = 2;
  if (std::strcmp(argv[1], "grab") == 0 && argc == 3) {
    status = Grab(display, window, argv[2]);
  } else if (std::strcmp(argv[1], "watch") == 0 && argc >= 4) {
    std::vector<std::pair<int, int>> points;
    for (int i = 3; i < argc; ++i) {
      int x = 0, y = 0;
      if (std::sscanf(argv[i], "%d,%d", &x, &y) != 2) return Usage();
      points.emplace_back(x, y);
    }
    status = Watch(display, window, std::atof(argv[2]), points);
  } else {
    status = Usage();
  }
  XCloseDisplay(display);
  return status;
}
