// How the SDL2 host's pieces (clock, window, events, audio) reach each
// other. Only src/platform/sdl includes this.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/devices/devices.h"
#include "platform/present/viewport.h"

namespace host::sdl {

struct WindowSettings {
  bool fullscreen = false;
  int scale = 0;  // whole multiples of the picture; 0: the largest that fits
  present::PixelAspect aspect = present::PixelAspect::Classic;
};

// Clock.
void StartClock();
std::int64_t RealMicros();
double StartWallTimeOfDay();  // seconds since midnight at StartClock
void SleepMicros(std::int64_t micros);

// The session (platform/session/session.h): live, recorded or replayed, as the
// options ask. StartSession returns false, with a message, when it cannot
// start; headless replays open no window.
struct SessionOptions {
  std::string recordPath;
  std::string replayPath;
  bool headless = false;
};
bool StartSession(const SessionOptions& options, std::string& error);

// Window and presenting.
bool OpenWindow(const WindowSettings& settings);
// What the window's first picture need not wait for; done once, before the
// window's first events are taken.
void FinishWindowSetUp();
void CloseWindow();
// Presents the display when its picture changed or the window needs it;
// true when something went to the window system. While the game is
// `busy`, the picture is looked at once a display refresh at most.
bool PresentIfNeeded(bool busy = false);
// When a check that PresentIfNeeded put off (presents come at most once a
// display refresh) is due; kNoDeadline when none waits.
std::int64_t NextPresentCheckMicros();
// When the next present may go out, one display refresh after the last.
std::int64_t NextRefreshMicros();
// The window lost what it showed (exposed, resized, its renderer reset).
void RequestPresent();
void ToggleFullscreen();
present::WindowGeometry Geometry();
// The picture that the window shows now.
const pc::Frame& ShownPicture();
// Hides the desktop's pointer over the picture, where the machine's mouse
// driver draws its own, and shows it over the letterbox.
void ShowDesktopPointer(bool shown);

// Events: a close request ends the program. A change of the mouse buttons
// ends a pump, leaving later events for the next one, so that the game
// polls every press and release even when a quick click came whole while
// it was busy; HandleEvent returns true for such a change.
void PumpEvents();
bool HandleEvent(const SDL_Event& event);
// Sleeps until an event may have come, a signal, or `micros` have passed.
// Where the window system's connection is known, only a change on it wakes
// the sleep; it must be pumped (PumpEvents) just before. True when the
// whole time passed with nothing coming from the window system.
// The wait is the window system's own (sdl_event_wait_posix.cpp,
// sdl_event_wait_windows.cpp).
void FindWindowSystemConnection(SDL_Window* window);
bool WaitForEvents(std::int64_t micros);
// Whether the last wait ended for a signal, which SDL's own pump turns into
// its quit event.
bool WaitEndedBySignal();
// Whether the last pump brought pointer moves alone, which the next wait
// lets gather until the next display refresh; asking clears it.
bool TakePointerOnlyMoved();
// Whether the last pump brought a pointer move: more will come soon.
bool PointerMovedLately();
// Keeps the window showing its picture until the player closes it, presses
// a key or a mouse button, or a signal asks the program to end.
void ShowUntilDismissed();

// Audio.
void CloseAudio();
void CloseIdleAudio();
// When CloseIdleAudio has something to look at, in real time; kNoDeadline
// while no device is open.
std::int64_t NextAudioCheckMicros();
// An audio device went away (unplugged, its sound server stopped).
void AudioDeviceRemoved(SDL_AudioDeviceID which);

// F12: saves what the window shows as a PNG and says where on standard
// error.
void SaveScreenshot();

}  // namespace host::sdl
