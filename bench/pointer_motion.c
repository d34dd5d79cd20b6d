/* Moves the pointer at a steady rate through the XTEST extension, as a
 * mouse does, for the benchmarks' CPU figures with the pointer moving:
 *   pointer_motion RATE SECONDS X Y WIDTH HEIGHT
 * sends RATE moves a second for SECONDS, sweeping to and fro over the
 * rectangle (screen coordinates), each at its own time on the monotonic
 * clock, so that a late one does not push the rest back. A shell loop of
 * xdotool calls starts a process per move and cannot pass 100 a second.
 * Build: cc -O2 -o pointer_motion pointer_motion.c -lXtst -lX11 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char** argv) {
  if (argc != 7) {
    fprintf(stderr, "usage: pointer_motion RATE SECONDS X Y WIDTH HEIGHT\n");
    return 2;
  }
  const double rate = atof(argv[1]), seconds = atof(argv[2]);
  const int left = atoi(argv[3]), top = atoi(argv[4]);
  const int width = atoi(argv[5]), height = atoi(argv[6]);
  if (rate <= 0 || seconds <= 0 || width < 12 || height < 12) {
    fprintf(stderr, "pointer_motion: a rate, a time and a rectangle\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "pointer_motion: cannot open the display\n");
    return 2;
  }
  int event, error, major, minor;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
    fprintf(stderr, "pointer_motion: the X server has no XTEST\n");
    return 2;
  }
  const int64_t step = (int64_t)(1e9 / rate);
  const int64_t moves = (int64_t)(rate * seconds);
  struct timespec at;
  clock_gettime(CLOCK_MONOTONIC, &at);
  /* One pixel a move across and a third of one down, bouncing off the
   * edges: a steady hand over the whole window. */
  const int spanX = width - 10, spanY = 3 * (height - 10);
  for (int64_t i = 0; i < moves; ++i) {
    const int x = (int)(i % (2 * spanX)), y = (int)(i % (2 * spanY));
    XTestFakeMotionEvent(display, -1,
                         left + 5 + (x < spanX ? x : 2 * spanX - x),
                         top + 5 + (y < spanY ? y : 2 * spanY - y) / 3, 0);
    XFlush(display);
    at.tv_nsec += step;
    while (at.tv_nsec >= 1000000000) {
      at.tv_nsec -= 1000000000;
      ++at.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL);
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
