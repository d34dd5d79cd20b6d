// The window on an X server: a framebuffer in memory shared with the
// server, the connection to sleep on, and pointer reports for the window
// alone. SDL's own framebuffer follows every present with a round trip,
// a second sleep and wake-up at each display refresh while the pointer
// moves. Here a present then goes out without waiting, and the picture is
// drawn into again only once the server has read it: any event or reply
// that the server sends after it says so, and a moving pointer's next
// move always has by then. A moving pointer's reports are taken here too,
// ahead of SDL's pump, when they come alone.
#include "platform/sdl/x11_presenter.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <array>
#include <initializer_list>

namespace host::sdl {
namespace {

// The image names its segment by address, so a picture stays where it is
// made: the new one after a resize is made in the other place.
struct Picture {
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  bool attached = false;
  SDL_Surface* surface = nullptr;
};

Display* display = nullptr;
Window window = 0;
SDL_Window* owner = nullptr;
Visual* visual = nullptr;
int depth = 0;
GC gc = nullptr;
std::array<Picture, 2> pictures;
Picture* shown = nullptr;
// The last request that reads the shared memory, until the server is
// known to have done it.
unsigned long sentSerial = 0;
bool sentUnread = false;
bool attachRefused = false;
// The last pointer move that SDL's pump has not seen, taken from the queue
// ahead of it.
XEvent unseenMove{};
bool moveUnseen = false;

// Takes `evtypes` out of what this client asks for at `target` of the
// input extension's events, for every device.
void Deselect(Window target, std::initializer_list<int> evtypes) {
  int count = 0;
  XIEventMask* masks = XIGetSelectedEvents(display, target, &count);
  if (!masks) return;
  for (int i = 0; i < count; ++i) {
    XIEventMask& mask = masks[i];
    bool changed = false;
    for (const int evtype : evtypes) {
      if (mask.mask_len * 8 <= evtype || !XIMaskIsSet(mask.mask, evtype))
        continue;
      XIClearMask(mask.mask, evtype);
      changed = true;
    }
    if (changed) XISelectEvents(display, target, &mask, 1);
  }
  XFree(masks);
}

// SDL asks for the pointer's moves through the input extension: raw ones
// from the whole screen, for a relative mouse, which this game never
// uses, and the moves over the window with all their axes, for smooth
// scrolling, which it has no use for either. Every move anywhere on the
// desktop, over other programs' windows too, would wake the game, and
// each move over its own window would come twice, each time a long
// event that the X library copies out once more. The window's own plain
// pointer events, which SDL asks for too, take their place.
void StopExtendedMotion() {
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error))
    return;
  Deselect(DefaultRootWindow(display), {XI_RawMotion, XI_Motion});
  Deselect(window, {XI_Motion});
}

int NoteAttachRefused(Display* /*display*/, XErrorEvent* /*error*/) {
  attachRefused = true;
  return 0;
}

void DropPicture(Picture& picture) {
  if (picture.surface) SDL_FreeSurface(picture.surface);
  // The server keeps its own attachment until it has done with the
  // requests before the detach.
  if (picture.attached) XShmDetach(display, &picture.segment);
  if (picture.image) XDestroyImage(picture.image);
  if (picture.segment.shmaddr) shmdt(picture.segment.shmaddr);
  picture = Picture{};
}

// A picture of the window's pixel format in a new shared segment; false
// when the server cannot reach it (a display on another machine).
bool MakePicture(Picture& picture, int width, int height) {
  picture.image = XShmCreateImage(display, visual, depth, ZPixmap, nullptr,
                                  &picture.segment, width, height);
  const int nativeOrder = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
  if (!picture.image || picture.image->bits_per_pixel != 32 ||
      picture.image->byte_order != nativeOrder) {
    DropPicture(picture);
    return false;
  }
  const std::size_t bytes =
      static_cast<std::size_t>(picture.image->bytes_per_line) * height;
  picture.segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (picture.segment.shmid < 0) {
    DropPicture(picture);
    return false;
  }
  void* memory = shmat(picture.segment.shmid, nullptr, 0);
  if (memory == reinterpret_cast<void*>(-1)) {
    shmctl(picture.segment.shmid, IPC_RMID, nullptr);
    DropPicture(picture);
    return false;
  }
  picture.segment.shmaddr = picture.image->data = static_cast<char*>(memory);
  picture.segment.readOnly = False;
  attachRefused = false;
  XErrorHandler previous = XSetErrorHandler(NoteAttachRefused);
  XShmAttach(display, &picture.segment);
  XSync(display, False);
  XSetErrorHandler(previous);
  // The segment goes once both sides have let it go.
  shmctl(picture.segment.shmid, IPC_RMID, nullptr);
  picture.attached = !attachRefused;
  if (!picture.attached) {
    DropPicture(picture);
    return false;
  }
  picture.surface = SDL_CreateRGBSurfaceWithFormatFrom(
      memory, width, height, 32, picture.image->bytes_per_line,
      SDL_PIXELFORMAT_RGB888);
  if (!picture.surface) {
    DropPicture(picture);
    return false;
  }
  return true;
}

// Whether the server has done the request that last read the picture.
bool SentRead() {
  return static_cast<long>(LastKnownRequestProcessed(display) - sentSerial) >=
         0;
}

// Pixels as the display gives them go straight into the shared memory:
// SDL gives a window of direct colour a colour map that changes nothing,
// as its own framebuffer needs.
bool TakesFramePixels(const Visual* given, int givenDepth) {
  return (given->c_class == TrueColor || given->c_class == DirectColor) &&
         (givenDepth == 24 || givenDepth == 32) &&
         given->red_mask == 0xFF0000 && given->green_mask == 0x00FF00 &&
         given->blue_mask == 0x0000FF;
}

}  // namespace

int ConnectX11(SDL_Window* sdlWindow) {
  display = nullptr;
  window = 0;
  owner = nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(sdlWindow, &info) ||
      info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
    return -1;
  display = info.info.x11.display;
  window = info.info.x11.window;
  owner = sdlWindow;
  return ConnectionNumber(display);
}

void StopX11ExtendedMotion() {
  if (display) StopExtendedMotion();
}

bool X11EventsQueued() { return display && QLength(display) > 0; }

// The connection is read once, when the queue has no more to give: the
// display library reads only into an empty queue, and a reply's round trip
// (the present's) may have left moves in it.
bool TakeX11PointerMoves(bool& moved, int& windowX, int& windowY) {
  moved = false;
  if (!display) return false;
  bool read = false;
  for (;;) {
    while (QLength(display) > 0) {
      XEvent event;
      XPeekEvent(display, &event);
      if (event.type != MotionNotify || event.xmotion.window != window) {
        // What came after the moves goes through SDL's pump, behind them.
        ReturnX11PointerMove();
        return false;
      }
      XNextEvent(display, &unseenMove);
      moveUnseen = moved = true;
    }
    if (read) break;
    XEventsQueued(display, QueuedAfterReading);
    read = true;
  }
  if (moved) {
    windowX = unseenMove.xmotion.x;
    windowY = unseenMove.xmotion.y;
  }
  return true;
}

// SDL places a button's press where its own pointer last was, so it gets
// the pointer's last move before anything else.
void ReturnX11PointerMove() {
  if (!moveUnseen) return;
  XPutBackEvent(display, &unseenMove);
  moveUnseen = false;
}

bool OpenX11Framebuffer() {
  if (!display || gc) return gc != nullptr;
  XWindowAttributes attributes;
  int major = 0, minor = 0;
  Bool pixmaps = False;
  if (!XGetWindowAttributes(display, window, &attributes) ||
      !TakesFramePixels(attributes.visual, attributes.depth) ||
      !XShmQueryVersion(display, &major, &minor, &pixmaps))
    return false;
  visual = attributes.visual;
  depth = attributes.depth;
  XGCValues values;
  values.graphics_exposures = False;
  gc = XCreateGC(display, window, GCGraphicsExposures, &values);
  if (gc && X11Framebuffer()) return true;
  CloseX11Framebuffer();
  return false;
}

void CloseX11Framebuffer() {
  if (!display) return;
  for (Picture& picture : pictures) DropPicture(picture);
  shown = nullptr;
  if (gc) XFreeGC(display, gc);
  gc = nullptr;
  sentUnread = false;
  XSync(display, False);
}

SDL_Surface* X11Framebuffer() {
  int width = 0, height = 0;
  SDL_GetWindowSizeInPixels(owner, &width, &height);
  if (shown && shown->surface->w == width && shown->surface->h == height)
    return shown->surface;
  if (width <= 0 || height <= 0) return shown ? shown->surface : nullptr;
  // The new one is made before the old one goes, so that it is never
  // taken for the old one.
  Picture& made = shown == &pictures[0] ? pictures[1] : pictures[0];
  if (!MakePicture(made, width, height)) return nullptr;
  if (shown) DropPicture(*shown);
  shown = &made;
  sentUnread = false;
  return shown->surface;
}

// Events that wait on the socket are read first: a moving pointer's are
// there at every refresh.
void AwaitX11FramebufferRead() {
  if (!sentUnread) return;
  if (!SentRead()) XEventsQueued(display, QueuedAfterReading);
  if (!SentRead()) XSync(display, False);
  sentUnread = false;
}

void SendX11Framebuffer(const std::vector<SDL_Rect>& rects, bool whole,
                        bool awaitRead) {
  if (!shown) return;
  if (whole)
    XShmPutImage(display, window, gc, shown->image, 0, 0, 0, 0,
                 shown->surface->w, shown->surface->h, False);
  else
    for (const SDL_Rect& rect : rects)
      XShmPutImage(display, window, gc, shown->image, rect.x, rect.y, rect.x,
                   rect.y, rect.w, rect.h, False);
  // A round trip now goes out with the picture, in the same write; one
  // before the next drawing would be a write of its own.
  if (awaitRead) {
    XSync(display, False);
    return;
  }
  sentSerial = NextRequest(display) - 1;
  sentUnread = true;
  XFlush(display);
}

}  // namespace host::sdl
