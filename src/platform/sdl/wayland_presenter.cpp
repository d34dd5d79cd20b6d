// The window on a Wayland compositor: a framebuffer of shared-memory
// buffers, and sleeping on the compositor's connection. SDL 2 has no
// framebuffer of its own there: its window surface goes through an OpenGL
// renderer, which uploads and draws the whole picture at every present and
// starts a rasterizer thread per core where the driver is a software one.
// Here the compositor reads the picture from memory it shares with us, and
// only the rectangles that changed are copied and named to it. It may hold
// a buffer until it has shown the next one, so a few take turns, each
// brought up to date from the drawn picture before it goes out.
#include "platform/sdl/wayland_presenter.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/desktop/data_layout.h"
#include "platform/sdl/sdl_host.h"

// The window's Wayland objects; SDL_syswm.h only names their types, which
// wayland-client.h defines.
#include <SDL_syswm.h>

namespace host::sdl {
namespace {

// What a buffer missed since it last went out; beyond this many
// rectangles it is brought up to date whole.
constexpr std::size_t kMostStaleRects = 64;

struct Buffer {
  wl_buffer* buffer = nullptr;
  void* pixels = nullptr;
  std::size_t bytes = 0;
  int width = 0, height = 0;
  bool held = false;  // by the compositor, until it gives it back
  bool staleWhole = true;
  std::vector<SDL_Rect> stale;
};

wl_display* display = nullptr;
SDL_Window* window = nullptr;
wl_surface* windowSurface = nullptr;
// Our objects' events come on a queue of our own, so that SDL's handling
// of its events never sees them, nor we SDL's.
wl_event_queue* queue = nullptr;
wl_shm* shm = nullptr;
wl_compositor* compositor = nullptr;
wl_subcompositor* subcompositor = nullptr;
// The picture lies on a surface of ours over the window's own. SDL asks
// for every frame of the window's surface to be redrawn whole (a frame
// callback that damages all of it and asks again), which would make the
// compositor take the whole picture at each of our presents and wake us
// once more after it; ours commits on its own, and the window's surface is
// committed only when its size changes, under a black buffer.
wl_surface* surface = nullptr;
wl_subsurface* subsurface = nullptr;
// A buffer shown and one being drawn are enough as long as the compositor
// gives each back at once; the third covers a compositor that is late.
std::array<Buffer, 3> buffers;
Buffer backdrop;                 // the window surface's own
SDL_Surface* picture = nullptr;  // the drawn picture, at the window's size
int scale = 1;                   // window pixels to a point of the desktop
bool resized = true;             // the window surface needs a new backdrop
bool sendWaiting = false;        // for a buffer that the compositor holds

void Released(void* data, wl_buffer* /*buffer*/) {
  static_cast<Buffer*>(data)->held = false;
}
const wl_buffer_listener kBufferListener = {Released};

void Announced(void* /*data*/, wl_registry* registry, std::uint32_t name,
               const char* interface, std::uint32_t version) {
  if (!shm && std::strcmp(interface, wl_shm_interface.name) == 0)
    shm = static_cast<wl_shm*>(
        wl_registry_bind(registry, name, &wl_shm_interface, 1));
  else if (!compositor &&
           std::strcmp(interface, wl_compositor_interface.name) == 0)
    compositor = static_cast<wl_compositor*>(
        wl_registry_bind(registry, name, &wl_compositor_interface,
                         std::min<std::uint32_t>(
                             version, WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)));
  else if (!subcompositor &&
           std::strcmp(interface, wl_subcompositor_interface.name) == 0)
    subcompositor = static_cast<wl_subcompositor*>(
        wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
}
void Withdrawn(void* /*data*/, wl_registry* /*registry*/,
               std::uint32_t /*name*/) {}
const wl_registry_listener kRegistryListener = {Announced, Withdrawn};

// The compositor's globals that we need, asked for on our own queue.
bool BindGlobals() {
  queue = wl_display_create_queue(display);
  if (!queue) return false;
  auto* ours = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  if (!ours) return false;
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(ours), queue);
  wl_registry* registry = wl_display_get_registry(ours);
  wl_proxy_wrapper_destroy(ours);
  if (!registry) return false;
  wl_registry_add_listener(registry, &kRegistryListener, nullptr);
  const bool answered = wl_display_roundtrip_queue(display, queue) >= 0;
  wl_registry_destroy(registry);
  return answered && shm && compositor && subcompositor;
}

// Our surface over the whole window, which lets the pointer through to
// the window's surface, where SDL looks for it.
bool MakeSurface() {
  surface = wl_compositor_create_surface(compositor);
  if (!surface) return false;
  subsurface =
      wl_subcompositor_get_subsurface(subcompositor, surface, windowSurface);
  if (!subsurface) return false;
  wl_subsurface_set_position(subsurface, 0, 0);
  wl_subsurface_set_desync(subsurface);
  wl_region* nowhere = wl_compositor_create_region(compositor);
  wl_surface_set_input_region(surface, nowhere);
  wl_region_destroy(nowhere);
  return true;
}

void DropBuffer(Buffer& buffer) {
  if (buffer.buffer) wl_buffer_destroy(buffer.buffer);
  if (buffer.pixels) munmap(buffer.pixels, buffer.bytes);
  buffer = Buffer{};
}

bool MakeBuffer(Buffer& buffer, int width, int height) {
  const int stride = width * 4;
  const std::size_t bytes = static_cast<std::size_t>(stride) * height;
  const int file = memfd_create("morlex-picture", MFD_CLOEXEC);
  if (file < 0) return false;
  void* pixels = MAP_FAILED;
  if (ftruncate(file, static_cast<off_t>(bytes)) == 0)
    pixels = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
  if (pixels == MAP_FAILED) {
    close(file);
    return false;
  }
  wl_shm_pool* pool =
      wl_shm_create_pool(shm, file, static_cast<std::int32_t>(bytes));
  close(file);
  buffer.buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride,
                                            WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  buffer.pixels = pixels;
  buffer.bytes = bytes;
  buffer.width = width;
  buffer.height = height;
  buffer.staleWhole = true;
  if (!buffer.buffer) {
    DropBuffer(buffer);
    return false;
  }
  wl_buffer_add_listener(buffer.buffer, &kBufferListener, &buffer);
  return true;
}

void CopyFromPicture(Buffer& buffer, const SDL_Rect& rect) {
  const auto* from = static_cast<const std::uint8_t*>(picture->pixels);
  auto* into = static_cast<std::uint8_t*>(buffer.pixels);
  const std::size_t stride = static_cast<std::size_t>(buffer.width) * 4;
  for (int y = rect.y; y < rect.y + rect.h; ++y)
    std::memcpy(into + y * stride + static_cast<std::size_t>(rect.x) * 4,
                from + static_cast<std::ptrdiff_t>(y) * picture->pitch +
                    static_cast<std::ptrdiff_t>(rect.x) * 4,
                static_cast<std::size_t>(rect.w) * 4);
}

bool FitsPicture(const Buffer& buffer) {
  return buffer.buffer && buffer.width == picture->w &&
         buffer.height == picture->h;
}

// A buffer of the picture's size that the compositor does not hold, made
// when none is; null when it holds them all. One of another size goes
// only once it is given back: the compositor may still be showing it.
Buffer* FreeBuffer() {
  const auto free = std::find_if(
      buffers.begin(), buffers.end(),
      [](const Buffer& buffer) { return FitsPicture(buffer) && !buffer.held; });
  if (free != buffers.end()) return &*free;
  const auto spare =
      std::find_if(buffers.begin(), buffers.end(), [](const Buffer& buffer) {
        return !FitsPicture(buffer) && !(buffer.buffer && buffer.held);
      });
  if (spare == buffers.end()) return nullptr;
  DropBuffer(*spare);
  return MakeBuffer(*spare, picture->w, picture->h) ? &*spare : nullptr;
}

// The window's surface gets a black buffer of its new size under ours: it
// gives the window its size. Its memory is never written, so it costs
// next to nothing.
void PutBackdrop() {
  Buffer old = backdrop;
  backdrop = Buffer{};
  if (!MakeBuffer(backdrop, picture->w, picture->h)) {
    backdrop = old;
    return;
  }
  wl_surface_attach(windowSurface, backdrop.buffer, 0, 0);
  wl_surface_damage(windowSurface, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_commit(windowSurface);
  DropBuffer(old);
  resized = false;
}

// Events on our queue that SDL's pump read: buffers given back.
void TakeReleases() {
  if (queue) wl_display_dispatch_queue_pending(display, queue);
}

}  // namespace

bool ConnectWayland(SDL_Window* sdlWindow) {
  display = nullptr;
  windowSurface = nullptr;
  window = nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdlWindow, &info) ||
      info.subsystem != SDL_SYSWM_WAYLAND)
    return false;
  display = info.info.wl.display;
  windowSurface = info.info.wl.surface;
  window = sdlWindow;
  return display != nullptr && windowSurface != nullptr;
}

bool OpenWaylandFramebuffer() {
  if (!display || !windowSurface) return false;
  if (surface) return true;
  if (BindGlobals() && MakeSurface()) return true;
  CloseWaylandFramebuffer();
  return false;
}

void CloseWaylandFramebuffer() {
  for (Buffer& buffer : buffers) DropBuffer(buffer);
  if (subsurface) wl_subsurface_destroy(subsurface);
  subsurface = nullptr;
  if (surface) wl_surface_destroy(surface);
  surface = nullptr;
  DropBuffer(backdrop);
  if (picture) SDL_FreeSurface(picture);
  picture = nullptr;
  if (subcompositor) wl_subcompositor_destroy(subcompositor);
  subcompositor = nullptr;
  if (compositor) wl_compositor_destroy(compositor);
  compositor = nullptr;
  if (shm) wl_shm_destroy(shm);
  shm = nullptr;
  if (queue) wl_event_queue_destroy(queue);
  queue = nullptr;
  sendWaiting = false;
  resized = true;
}

SDL_Surface* WaylandFramebuffer() {
  int width = 0, height = 0, points = 0;
  SDL_GetWindowSizeInPixels(window, &width, &height);
  if (picture && picture->w == width && picture->h == height) return picture;
  if (picture) SDL_FreeSurface(picture);
  picture = nullptr;
  if (width <= 0 || height <= 0) return nullptr;
  SDL_GetWindowSize(window, &points, nullptr);
  scale = points > 0 ? std::max(1, width / points) : 1;
  resized = true;
  picture = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32,
                                           SDL_PIXELFORMAT_RGB888);
  return picture;
}

bool SendWaylandFramebuffer(const std::vector<SDL_Rect>& rects, bool whole) {
  if (!picture) return true;
  TakeReleases();
  for (Buffer& buffer : buffers) {
    if (whole || buffer.stale.size() + rects.size() > kMostStaleRects) {
      buffer.staleWhole = true;
      buffer.stale.clear();
    } else if (!buffer.staleWhole) {
      buffer.stale.insert(buffer.stale.end(), rects.begin(), rects.end());
    }
  }
  Buffer* buffer = FreeBuffer();
  sendWaiting = buffer == nullptr;
  if (!buffer) return false;
  if (buffer->staleWhole)
    CopyFromPicture(*buffer, {0, 0, picture->w, picture->h});
  else
    for (const SDL_Rect& rect : buffer->stale) CopyFromPicture(*buffer, rect);
  buffer->staleWhole = false;
  buffer->stale.clear();

  wl_surface_attach(surface, buffer->buffer, 0, 0);
  if (resized) wl_surface_set_buffer_scale(surface, scale);
  const bool damageInPixels =
      wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface)) >=
      WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION;
  if (whole || !damageInPixels)
    wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
  else
    for (const SDL_Rect& rect : rects)
      wl_surface_damage_buffer(surface, rect.x, rect.y, rect.w, rect.h);
  wl_surface_commit(surface);
  buffer->held = true;
  if (resized) PutBackdrop();
  wl_display_flush(display);
  return true;
}

// Waits as SDL's own pump reads: the read is prepared first, which fails
// while events wait on SDL's queue, so that none is slept over. What comes
// for our queue alone (a buffer given back) is taken here, and the sleep
// goes on: it needs no pump of SDL's.
bool WaitForWaylandEvents(std::int64_t micros) {
  const std::int64_t until = RealMicros() + micros;
  for (;;) {
    TakeReleases();
    if (sendWaiting && picture && FreeBuffer()) return false;
    if (wl_display_prepare_read(display) != 0) return false;
    wl_display_flush(display);
    const std::int64_t left = std::max<std::int64_t>(until - RealMicros(), 0);
    pollfd connection{wl_display_get_fd(display), POLLIN, 0};
    const timespec timeout{static_cast<time_t>(left / 1000000),
                           static_cast<long>(left % 1000000 * 1000)};
    const int ready = ppoll(&connection, 1, &timeout, nullptr);
    if (ready <= 0) {
      wl_display_cancel_read(display);
      return ready == 0;
    }
    if (wl_display_read_events(display) != 0) return false;
  }
}

constexpr const char* kEglVariables[] = {"SDL_VIDEO_EGL_DRIVER",
                                         "SDL_VIDEO_GL_DRIVER"};

// SDL 2 gives a window on a Wayland compositor an EGL surface, and loads
// the system's OpenGL driver for it, most of the window's memory, although
// our framebuffer never draws on it: the EGL that draws nothing
// (null_egl/null_egl.cpp), beside the binary in the build and in the installed
// tree, takes its place, unless the player chose a renderer or an EGL.
bool StandInForEgl(bool rendererChosen) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "wayland") != 0 || rendererChosen)
    return false;
  for (const char* variable : kEglVariables)
    if (std::getenv(variable)) return false;
  const std::string binary = desktop::BinaryDirectory();
  if (binary.empty()) return false;
  const std::string name = "libmorlex-null-egl.so";
  const std::string installed = MORLEX_LIB_FROM_INSTALLED_BINARY;
  for (const std::string& path :
       {binary + "/" + name, binary + "/" + installed + "/" + name}) {
    if (access(path.c_str(), R_OK) != 0) continue;
    for (const char* variable : kEglVariables)
      setenv(variable, path.c_str(), 1);
    return true;
  }
  return false;
}

void DropEglStandIn() {
  for (const char* variable : kEglVariables) unsetenv(variable);
}

}  // namespace host::sdl
