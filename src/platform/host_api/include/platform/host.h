// The host interface: what the machine's devices need from the program that
// runs them. Defined twice, once by the SDL2 host (a real window, real
// events, real audio) and once by the headless host that tests drive; the
// choice is made at link time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

constexpr std::int64_t kNoDeadline = INT64_MAX;

// Why the machine waits: for the player (mouse poll, empty key buffer), for
// the clock (a busy pause), or for a device that changes by itself (a DSP
// block ending, a DMA transfer).
enum class WaitKind { Input, Clock, Device };

// Called once, before the game starts, with the program's arguments.
void Start(int argc, char** argv);

// The machine clock in microseconds, monotonic. The SDL host advances it
// from real time; the headless host only when the test moves it.
std::int64_t NowMicros();

// The time of day (seconds since midnight) at machine time 0.
double StartTimeOfDay();

// A wait point: the host pumps its events, presents the display when it has
// changed and may sleep, at most until deadlineMicros of machine time, when
// a device changes by itself (kNoDeadline: nothing will change until input).
// `repeats` counts the wait points in a row at which nothing changed, so a
// host can stay awake for the first few polls of a loop.
void Wait(WaitKind kind, std::int64_t deadlineMicros, int repeats);

// Unsigned 8-bit PCM from the sound card, interleaved when stereo.
void QueueAudio(const std::uint8_t* samples, std::size_t frames, int rateHz,
                int channels);

// Ends the program: the SDL host closes the window and exits; the headless
// host unwinds to the test.
[[noreturn]] void End();

}  // namespace host
