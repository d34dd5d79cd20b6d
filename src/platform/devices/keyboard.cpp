// The BIOS keyboard buffer: keys the host pushed, read one at a time.
#include <deque>

#include "platform/devices/devices.h"
#include "platform/devices/internal.h"
#include "platform/host.h"

namespace pc {
namespace {
std::deque<std::string> waitingKeys;
}

void ResetKeyboard() { waitingKeys.clear(); }

void PushKey(const std::string& key) {
  if (!key.empty()) waitingKeys.push_back(key);
}

std::string ReadKey() {
  if (waitingKeys.empty()) {
    // A key that arrives during the wait is left for the next read: the
    // read itself never blocks.
    host::Wait(host::WaitKind::Input, NextDisplayChangeMicros(),
               CountRepeat(Poller::Keyboard));
    return "";
  }
  ResetRepeats();
  std::string key = std::move(waitingKeys.front());
  waitingKeys.pop_front();
  return key;
}

}  // namespace pc
