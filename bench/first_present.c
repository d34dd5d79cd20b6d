/* Preloaded into the game by window_startup.sh: notes the wall-clock time
 * of the window's first present in the file that MORLEX_PRESENT_LOG names,
 * then passes every present on to SDL. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef void (*PresentFunction)(void*);

void SDL_RenderPresent(void* renderer) {
  static PresentFunction present = NULL;
  static int noted = 0;
  if (!present)
    present = (PresentFunction)dlsym(RTLD_NEXT, "SDL_RenderPresent");
  if (!noted) {
    noted = 1;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    const char* path = getenv("MORLEX_PRESENT_LOG");
    FILE* log = path ? fopen(path, "w") : NULL;
    if (log) {
      fprintf(log, "%lld\n",
              (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
      fclose(log);
    }
  }
  present(renderer);
}
