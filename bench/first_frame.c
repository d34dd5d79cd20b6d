/* Start-up to the first frame, measured alike for any X program:
 *   first_frame [-t SECONDS] [-w WINDOW] COMMAND [ARGUMENTS...]
 * starts the command and watches the top-level windows that appear on the
 * root window, reading each mapped one back about every millisecond, until
 * one shows more than one colour. Then it prints one line,
 *   SECONDS PID WINDOW
 * (seconds since just before the fork, the command's process id, the
 * window's id in hex), closes its standard output and stays until the
 * command ends, with the command's status. The command's own standard
 * output goes to standard error, so that the line stands alone. Without a
 * frame within the time limit (10 s) the command is ended and the probe
 * fails. The root window is cleared to black first, since a window that
 * has drawn nothing shows what lies beneath it.
 * With -w, the frame is looked for in the given window that exists already
 * (a Wayland compositor's output on the X server, where the command's
 * window appears): the first read of it that has pixels neither black nor
 * as they were before the command started; WINDOW in the line is that one.
 * The command is started as a desktop starts it, with no program between
 * the probe and it: its environment is the probe's, less the variable that
 * -U names; with -u it runs as that user and group (numbers).
 * Build: cc -O2 -o first_frame first_frame.c -lXext -lX11 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kMaxWindows = 256 };

typedef struct {
  Window id;
  int x, y, width, height;
  int mapped;
  int usable; /* InputOutput and not override-redirect */
} Watched;

static Watched watched[kMaxWindows];
static int watchedCount = 0;
static pid_t child = 0;

static int64_t NowNs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

/* Windows go away or change under the probe; a failed read is retried at
 * the next poll. */
static int IgnoreError(Display* display, XErrorEvent* error) {
  (void)display;
  (void)error;
  return 0;
}

static Watched* Find(Window id) {
  for (int i = 0; i < watchedCount; ++i)
    if (watched[i].id == id) return &watched[i];
  return NULL;
}

static void Note(const XEvent* event) {
  Watched* w;
  switch (event->type) {
    case CreateNotify: {
      const XCreateWindowEvent* e = &event->xcreatewindow;
      if (Find(e->window) || watchedCount == kMaxWindows) return;
      w = &watched[watchedCount++];
      memset(w, 0, sizeof *w);
      w->id = e->window;
      w->x = e->x;
      w->y = e->y;
      w->width = e->width;
      w->height = e->height;
      w->usable = !e->override_redirect;
      break;
    }
    case ConfigureNotify: {
      const XConfigureEvent* e = &event->xconfigure;
      if ((w = Find(e->window)) == NULL) return;
      w->x = e->x;
      w->y = e->y;
      w->width = e->width;
      w->height = e->height;
      w->usable = w->usable && !e->override_redirect;
      break;
    }
    case MapNotify:
      if ((w = Find(event->xmap.window)) != NULL) w->mapped = 1;
      break;
    case UnmapNotify:
      if ((w = Find(event->xunmap.window)) != NULL) w->mapped = 0;
      break;
    case DestroyNotify:
      if ((w = Find(event->xdestroywindow.window)) != NULL) w->mapped = 0;
      break;
  }
}

static int MoreThanOneColour(XImage* image) {
  const unsigned long mask =
      image->red_mask | image->green_mask | image->blue_mask;
  if (image->bits_per_pixel == 32) {
    const uint32_t first = *(const uint32_t*)image->data & (uint32_t)mask;
    for (int y = 0; y < image->height; ++y) {
      const uint32_t* row =
          (const uint32_t*)(image->data + (size_t)y * image->bytes_per_line);
      for (int x = 0; x < image->width; ++x)
        if ((row[x] & (uint32_t)mask) != first) return 1;
    }
    return 0;
  }
  const unsigned long first = XGetPixel(image, 0, 0) & mask;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x)
      if ((XGetPixel(image, x, y) & mask) != first) return 1;
  return 0;
}

/* A plain read sends the pixels through the connection: 2.4 ms for a
 * 640 x 480 window here, 9.7 ms for a 1280 x 1024 one, while the server
 * holds back the program's own requests; through shared memory the same
 * reads take 0.6 ms. The segment holds a screenful. */
static XShmSegmentInfo shared;
static int sharedOpen = 0;

static void OpenSharedReads(Display* display) {
  const int screen = DefaultScreen(display);
  if (!XShmQueryExtension(display)) return;
  XImage* probe = XShmCreateImage(display, DefaultVisual(display, screen),
                                  DefaultDepth(display, screen), ZPixmap, NULL,
                                  &shared, DisplayWidth(display, screen),
                                  DisplayHeight(display, screen));
  if (!probe) return;
  const size_t bytes = (size_t)probe->bytes_per_line * probe->height;
  XFree(probe);
  shared.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shared.shmid < 0) return;
  shared.shmaddr = shmat(shared.shmid, NULL, 0);
  shared.readOnly = False;
  if (shared.shmaddr != (char*)-1 && XShmAttach(display, &shared)) {
    XSync(display, False);
    sharedOpen = 1;
  }
  /* Gone once both sides let go of it, however the probe ends. */
  shmctl(shared.shmid, IPC_RMID, NULL);
}

/* Falls back to a plain read where the window's depth is not the screen's. */
static XImage* ReadArea(Display* display, Window window, int x, int y,
                        unsigned width, unsigned height) {
  if (sharedOpen) {
    const int screen = DefaultScreen(display);
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
                                    DefaultDepth(display, screen), ZPixmap,
                                    shared.shmaddr, &shared, width, height);
    if (image && XShmGetImage(display, window, image, x, y, AllPlanes))
      return image;
    if (image) XFree(image);
  }
  return XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
}

static void Release(XImage* image) {
  if (image->obdata)
    XFree(image); /* the pixels are the shared segment's */
  else
    XDestroyImage(image);
}

static XImage* before = NULL; /* the -w window before the command */

static XImage* ReadWhole(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return NULL;
  return ReadArea(display, window, 0, 0, (unsigned)attributes.width,
                  (unsigned)attributes.height);
}

static int ShowsANewFrame(Display* display, Window window) {
  XImage* now = ReadWhole(display, window);
  if (!now) return 0;
  const unsigned long mask = now->red_mask | now->green_mask | now->blue_mask;
  int shows = 0;
  if (now->width == before->width && now->height == before->height)
    for (int y = 0; y < now->height && !shows; y += 2)
      for (int x = 0; x < now->width && !shows; x += 2) {
        const unsigned long pixel = XGetPixel(now, x, y) & mask;
        shows = pixel != 0 && pixel != (XGetPixel(before, x, y) & mask);
      }
  Release(now);
  return shows;
}

/* Reads the part of the window that lies on the screen (the server refuses
 * a read beyond it). */
static int ShowsAFrame(Display* display, const Watched* w) {
  const int screenWidth = DisplayWidth(display, DefaultScreen(display));
  const int screenHeight = DisplayHeight(display, DefaultScreen(display));
  const int left = w->x < 0 ? -w->x : 0;
  const int top = w->y < 0 ? -w->y : 0;
  int width = w->width - left, height = w->height - top;
  if (w->x + left + width > screenWidth) width = screenWidth - w->x - left;
  if (w->y + top + height > screenHeight) height = screenHeight - w->y - top;
  if (width <= 0 || height <= 0) return 0;
  XImage* image =
      ReadArea(display, w->id, left, top, (unsigned)width, (unsigned)height);
  if (!image) return 0;
  const int shows = MoreThanOneColour(image);
  Release(image);
  return shows;
}

static void PassOn(int signal) {
  if (child > 0) kill(child, signal);
}

static int WaitForChild(void) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

int main(int argc, char** argv) {
  double limitSeconds = 10;
  Window existing = None;
  const char* user = NULL;
  const char* unset = NULL;
  int first = 1;
  for (;;) {
    if (first + 1 < argc && strcmp(argv[first], "-t") == 0)
      limitSeconds = atof(argv[first + 1]);
    else if (first + 1 < argc && strcmp(argv[first], "-w") == 0)
      existing = (Window)strtoul(argv[first + 1], NULL, 0);
    else if (first + 1 < argc && strcmp(argv[first], "-u") == 0)
      user = argv[first + 1];
    else if (first + 1 < argc && strcmp(argv[first], "-U") == 0)
      unset = argv[first + 1];
    else
      break;
    first += 2;
  }
  unsigned uid = 0, gid = 0;
  if (first >= argc || (user && sscanf(user, "%u:%u", &uid, &gid) != 2)) {
    fprintf(stderr,
            "usage: first_frame [-t SECONDS] [-w WINDOW] [-u UID:GID] "
            "[-U VARIABLE] COMMAND [ARGUMENTS...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "first_frame: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreError);
  const Window root = DefaultRootWindow(display);
  if (existing != None && !(before = ReadWhole(display, existing))) {
    fprintf(stderr, "first_frame: cannot read window 0x%lx\n", existing);
    return 2;
  }
  OpenSharedReads(display);
  if (existing == None) {
    XSetWindowBackground(display, root,
                         BlackPixel(display, DefaultScreen(display)));
    XClearWindow(display, root);
  }
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);

  struct sigaction passOn;
  memset(&passOn, 0, sizeof passOn);
  passOn.sa_handler = PassOn;
  sigaction(SIGTERM, &passOn, NULL);
  sigaction(SIGINT, &passOn, NULL);
  sigaction(SIGHUP, &passOn, NULL);

  const int64_t start = NowNs();
  child = fork();
  if (child < 0) {
    perror("first_frame: fork");
    return 2;
  }
  if (child == 0) {
    dup2(STDERR_FILENO, STDOUT_FILENO);
    if (user && (setgroups(0, NULL) != 0 || setgid((gid_t)gid) != 0 ||
                 setuid((uid_t)uid) != 0)) {
      fprintf(stderr, "first_frame: cannot become user %s: %s\n", user,
              strerror(errno));
      _exit(127);
    }
    if (unset) unsetenv(unset);
    execvp(argv[first], argv + first);
    fprintf(stderr, "first_frame: cannot run %s: %s\n", argv[first],
            strerror(errno));
    _exit(127);
  }

  const int64_t limit = start + (int64_t)(limitSeconds * 1e9);
  int64_t nextPoll = start;
  const Watched* shown = NULL;
  Watched existingShown;
  memset(&existingShown, 0, sizeof existingShown);
  while (!shown) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      Note(&event);
    }
    if (existing != None && ShowsANewFrame(display, existing)) {
      existingShown.id = existing;
      shown = &existingShown;
    }
    for (int i = 0; i < watchedCount && !shown && existing == None; ++i)
      if (watched[i].mapped && watched[i].usable &&
          ShowsAFrame(display, &watched[i]))
        shown = &watched[i];
    if (shown) break;
    if (waitpid(child, NULL, WNOHANG) == child) {
      fprintf(stderr, "first_frame: %s ended before its first frame\n",
              argv[first]);
      return 1;
    }
    if (NowNs() > limit) {
      fprintf(stderr, "first_frame: no frame from %s within %g s\n",
              argv[first], limitSeconds);
      kill(child, SIGTERM);
      WaitForChild();
      return 1;
    }
    nextPoll += 1000000;
    const int64_t now = NowNs();
    if (nextPoll < now) nextPoll = now;
    const struct timespec pause = {0, (long)(nextPoll - now)};
    nanosleep(&pause, NULL);
  }
  const int64_t elapsed = NowNs() - start;
  printf("%.4f %d 0x%lx\n", elapsed / 1e9, (int)child, shown->id);
  fflush(stdout);
  fclose(stdout);
  XCloseDisplay(display);
  return WaitForChild();
}
