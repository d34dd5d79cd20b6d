// How many wait points in a row came from one poller with nothing changed.
#include "platform/devices/internal.h"

namespace pc {
namespace {
Poller lastPoller = Poller::Clock;
int repeats = -1;
}  // namespace

void ResetRepeats() {
  lastPoller = Poller::Clock;
  repeats = -1;
}

int CountRepeat(Poller poller) {
  if (poller != lastPoller || repeats < 0)
    repeats = 0;
  else
    ++repeats;
  lastPoller = poller;
  return repeats;
}

}  // namespace pc
