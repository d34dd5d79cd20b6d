// How the machine clock moves at wait points; both hosts keep to it, so that
// a run is the same wherever the same input reaches the same wait points:
//   - a Clock wait (a busy pause reading the time of day) advances it 1 ms;
//   - a Device wait jumps to the device's deadline (1 ms when there is none
//     or it has passed); the first read of a status, whose deadline is now,
//     takes only the microsecond of a port read, so that single reads
//     between a device's steps do not stretch what it plays;
//   - a wait for input moves it only as the player does: by script steps,
//     or in the real window by the real time that passed before an event.
// Every wait point but a wait for input moves the clock forward.
#pragma once

#include <cstdint>

#include "platform/host.h"

namespace host {

constexpr std::int64_t kClockWaitMicros = 1000;
constexpr std::int64_t kPortReadMicros = 1;

inline std::int64_t MachineTimeAfterWait(WaitKind kind,
                                         std::int64_t deadlineMicros,
                                         std::int64_t nowMicros) {
  if (kind == WaitKind::Input) return nowMicros;
  if (kind == WaitKind::Device && deadlineMicros == nowMicros)
    return nowMicros + kPortReadMicros;
  if (kind == WaitKind::Device && deadlineMicros != kNoDeadline &&
      deadlineMicros > nowMicros)
    return deadlineMicros;
  return nowMicros + kClockWaitMicros;
}

}  // namespace host
