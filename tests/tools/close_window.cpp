// Asks the windows of a given title to close, as a window manager's close
// button does (WM_DELETE_WINDOW), for checks on a bare X server that has no
// window manager. Exit status 0 when a window was asked, 1 when none has
// the title, 2 without a display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

namespace {

int AskToClose(Display* display, Window window, const char* title,
               Atom protocols, Atom deleteWindow) {
  int asked = 0;
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    if (std::strcmp(name, title) == 0) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = window;
      event.xclient.message_type = protocols;
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(deleteWindow);
      event.xclient.data.l[1] = CurrentTime;
      XSendEvent(display, window, False, NoEventMask, &event);
      asked = 1;
    }
    XFree(name);
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i)
      asked += AskToClose(display, children[i], title, protocols, deleteWindow);
    if (children) XFree(children);
  }
  return asked;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: close_window TITLE\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "close_window: cannot open the display\n");
    return 2;
  }
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  const int asked = AskToClose(display, DefaultRootWindow(display), argv[1],
                               protocols, deleteWindow);
  XCloseDisplay(display);
  return asked > 0 ? 0 : 1;
}
