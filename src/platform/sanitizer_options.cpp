// Sanitizer defaults of the real window's program in the sanitizer build.
// The desktop's libraries under SDL (D-Bus, the GL driver it loads, and
// the PulseAudio client after its server went away) keep a little memory
// until the process ends; those leaks are theirs. This
// program alone unwinds fully on every allocation, so that such stacks can
// be told from the game's own, whose leaks are still reported.
extern "C" const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libGLdispatch.so\n"
         "leak:libpulse.so\n"
         "leak:libpulsecommon\n"
         "leak:libasound.so\n";
}
