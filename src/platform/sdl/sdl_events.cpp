// Window events into the machine: keys for the keyboard buffer as a DOS
// keyboard gives them, the desktop pointer for the mouse driver, and the
// window's own requests (close, expose, resize, fullscreen). Input and the
// close go through the session, which hands them to the machine at its wait
// points (platform/session/session.h).
#include <algorithm>
#include <cerrno>
#include <iterator>
#include <string>

#include "platform/devices/devices.h"
#include "platform/host.h"
#include "platform/present/typed_text.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/x11_presenter.h"
#include "platform/session/session.h"

namespace host::sdl {
namespace {

int mouseButtons = 0;
// The last pump brought pointer moves and nothing else: a mouse in motion
// sends on and on, hundreds of moves a second for a gaming mouse, and each
// one would wake the game. The next sleep lets them gather until the next
// display refresh instead, and the pump after it takes them all at once.
bool pointerMoving = false;
// The last pump brought pointer moves, perhaps among other events.
bool pointerMoved = false;
// SDL's own pump runs at least this often, for what it does beside taking
// the window's events: a signal that came while the game was not asleep
// becomes its quit event, its input method and screen saver are looked
// after.
constexpr std::int64_t kLongestWithoutSdlPumpMicros = 250000;
std::int64_t lastSdlPumpMicros = 0;

// Extended keys reach DOS programs as a zero byte and the key's scan code.
struct ExtendedKey {
  SDL_Keycode key;
  unsigned char scanCode;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {SDLK_F1, 0x3B},     {SDLK_F2, 0x3C},     {SDLK_F3, 0x3D},
    {SDLK_F4, 0x3E},     {SDLK_F5, 0x3F},     {SDLK_F6, 0x40},
    {SDLK_F7, 0x41},     {SDLK_F8, 0x42},     {SDLK_F9, 0x43},
    {SDLK_F10, 0x44},    {SDLK_HOME, 0x47},   {SDLK_UP, 0x48},
    {SDLK_PAGEUP, 0x49}, {SDLK_LEFT, 0x4B},   {SDLK_RIGHT, 0x4D},
    {SDLK_END, 0x4F},    {SDLK_DOWN, 0x50},   {SDLK_PAGEDOWN, 0x51},
    {SDLK_INSERT, 0x52}, {SDLK_DELETE, 0x53},
};

// The keypad without Num Lock: its keys are the cursor keys.
struct KeypadKey {
  SDL_Keycode key, same;
};
constexpr KeypadKey kKeypadKeys[] = {
    {SDLK_KP_7, SDLK_HOME},   {SDLK_KP_8, SDLK_UP},
    {SDLK_KP_9, SDLK_PAGEUP}, {SDLK_KP_4, SDLK_LEFT},
    {SDLK_KP_6, SDLK_RIGHT},  {SDLK_KP_1, SDLK_END},
    {SDLK_KP_2, SDLK_DOWN},   {SDLK_KP_3, SDLK_PAGEDOWN},
    {SDLK_KP_0, SDLK_INSERT}, {SDLK_KP_PERIOD, SDLK_DELETE},
};

std::string ExtendedKeyString(SDL_Keycode key) {
  const ExtendedKey* extended =
      std::find_if(std::begin(kExtendedKeys), std::end(kExtendedKeys),
                   [key](const ExtendedKey& e) { return e.key == key; });
  if (extended == std::end(kExtendedKeys)) return "";
  return std::string(1, '\0') + static_cast<char>(extended->scanCode);
}

// Keys that give no text: Enter, Escape, Backspace, Tab, Ctrl+letter and
// the extended keys. Printable characters come as text input instead, so
// that the desktop's keyboard layout applies.
std::string DosKeyFor(SDL_Keycode key, Uint16 modifiers) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "\r";
    case SDLK_ESCAPE:
      return "\x1b";
    case SDLK_BACKSPACE:
      return "\b";
    case SDLK_TAB:
      return "\t";
    default:
      break;
  }
  if ((modifiers & KMOD_CTRL) && key >= SDLK_a && key <= SDLK_z)
    return std::string(1, static_cast<char>(key - SDLK_a + 1));
  if (!(modifiers & KMOD_NUM)) {
    const KeypadKey* keypad =
        std::find_if(std::begin(kKeypadKeys), std::end(kKeypadKeys),
                     [key](const KeypadKey& k) { return k.key == key; });
    if (keypad != std::end(kKeypadKeys)) return ExtendedKeyString(keypad->same);
  }
  return ExtendedKeyString(key);
}

void KeyDown(const SDL_KeyboardEvent& event) {
  const SDL_Keycode key = event.keysym.sym;
  const Uint16 modifiers = event.keysym.mod;
  const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
  if ((enter && (modifiers & KMOD_ALT)) || key == SDLK_F11) {
    if (!event.repeat) ToggleFullscreen();
    return;
  }
  if (key == SDLK_F12) {
    if (!event.repeat) SaveScreenshot();
    return;
  }
  if (modifiers & KMOD_ALT) return;
  const std::string dosKey = DosKeyFor(key, modifiers);
  if (!dosKey.empty()) session::QueueKey(dosKey);
}

void TextInput(const char* text) {
  while (*text) {
    const int code = present::Cp437Code(present::NextCharacter(text));
    if (code >= 0) session::QueueKey(std::string(1, static_cast<char>(code)));
  }
}

void MovePointer(int windowX, int windowY) {
  const present::PicturePoint point =
      present::MapWindowPoint(Geometry(), windowX, windowY);
  session::QueueMouseMove(point.driverX, point.driverY);
  ShowDesktopPointer(!point.onPicture);
}

int ButtonBit(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 4;
    default:
      return 0;
  }
}

void WindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      session::QueueClose();
      break;
    case SDL_WINDOWEVENT_LEAVE:
      ShowDesktopPointer(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // A release that happens elsewhere never comes here: do not leave a
      // button held down for the game.
      if (mouseButtons != 0) {
        mouseButtons = 0;
        session::QueueMouseButtons(0);
      }
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      RequestPresent();
      break;
    default:
      break;
  }
}

// A moving mouse's moves, when nothing else came with them, are taken
// straight from the X library's queue, and so is the news that nothing
// came: SDL's pump would read the connection twice more and take each move
// through its own dispatch.
bool TakePointerMovesAlone() {
  if (WaitEndedBySignal() ||
      RealMicros() - lastSdlPumpMicros >= kLongestWithoutSdlPumpMicros ||
      SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
    return false;
  bool moved = false;
  int windowX = 0, windowY = 0;
  if (!TakeX11PointerMoves(moved, windowX, windowY)) return false;
  if (moved) MovePointer(windowX, windowY);
  pointerMoved = pointerMoving = moved;
  return true;
}

}  // namespace

bool HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      session::QueueClose();
      break;
    case SDL_WINDOWEVENT:
      WindowEvent(event.window);
      break;
    case SDL_AUDIODEVICEREMOVED:
      if (event.adevice.iscapture == 0) AudioDeviceRemoved(event.adevice.which);
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      RequestPresent();
      break;
    case SDL_KEYDOWN:
      KeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      TextInput(event.text.text);
      break;
    case SDL_MOUSEMOTION:
      MovePointer(event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      MovePointer(event.button.x, event.button.y);
      const int bit = ButtonBit(event.button.button);
      const int buttons = event.type == SDL_MOUSEBUTTONDOWN
                              ? mouseButtons | bit
                              : mouseButtons & ~bit;
      if (buttons == mouseButtons) break;
      mouseButtons = buttons;
      session::QueueMouseButtons(buttons);
      return true;
    }
    default:
      break;
  }
  return false;
}

// One look at the window system per pump: SDL_PollEvent would look again
// for every event it hands out. Of the pointer moves in a row only the last
// counts, where the pointer is now; a button carries its own position, and
// the moves before it go first.
void PumpEvents() {
  if (TakePointerMovesAlone()) return;
  ReturnX11PointerMove();
  SDL_PumpEvents();
  lastSdlPumpMicros = RealMicros();
  SDL_Event event;
  bool moved = false, other = false;
  pointerMoved = false;
  int movedX = 0, movedY = 0;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT,
                        SDL_LASTEVENT) > 0) {
    if (event.type == SDL_MOUSEMOTION) {
      moved = pointerMoved = true;
      movedX = event.motion.x;
      movedY = event.motion.y;
      continue;
    }
    if (moved) MovePointer(movedX, movedY);
    moved = false;
    other = true;
    if (HandleEvent(event)) break;
  }
  if (moved) MovePointer(movedX, movedY);
  pointerMoving = moved && !other;
}

bool PointerMovedLately() { return pointerMoved; }

bool TakePointerOnlyMoved() {
  const bool moved = pointerMoving;
  pointerMoving = false;
  return moved;
}

void ShowUntilDismissed() {
  RequestPresent();
  PresentIfNeeded();
  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
      case SDL_MOUSEBUTTONDOWN:
        return;
      case SDL_KEYDOWN:
        if (!event.key.repeat) return;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return;
        WindowEvent(event.window);
        PresentIfNeeded();
        break;
      default:
        break;
    }
  }
}

}  // namespace host::sdl
