// Game code that takes a way out of the machine. The build compiles it once
// for each PROBE_ case, as the game's own sources are compiled, and each
// compile must fail with the message that says what to use instead.
#include <string>

#if defined(PROBE_TIME)
long Now() { return static_cast<long>(std::time(nullptr)); }
#elif defined(PROBE_CHRONO)
#include <chrono>
#elif defined(PROBE_FILE)
void Open() { std::FILE* file = std::fopen("MORLEX.HSC", "rb"); }
#elif defined(PROBE_FSTREAM)
#include <fstream>
#elif defined(PROBE_OUTPUT)
void Say() { std::puts("hello"); }
#elif defined(PROBE_DIRECTORY)
int Enter() { return chdir("/"); }
#elif defined(PROBE_ENVIRONMENT)
const char* Blaster() { return std::getenv("BLASTER"); }
#elif defined(PROBE_RANDOM)
int Draw() { return std::rand(); }
#elif defined(PROBE_THREAD)
#include <thread>
#elif defined(PROBE_COMMAND)
int Run() { return std::system("DIR"); }
#elif defined(PROBE_EXIT)
void End() { std::exit(0); }
#endif
