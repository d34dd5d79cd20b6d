// Window events into the machine: keys for the keyboard buffer as a DOS
// keyboard gives them, the desktop pointer for the mouse driver, and the
// window's own requests (close, expose, resize, fullscreen). Input and the
// close go through the session, which hands them to the machine at its wait
// points (pc/session.h).
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <string>

#include "platform/devices/devices.h"
#include "platform/host.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/session.h"

// The window system's connection, to sleep on it directly.
#include <SDL_syswm.h>

namespace host::sdl {
namespace {

// Sleeps this short end with a precise sleep where an event wait counts
// whole milliseconds.
constexpr std::int64_t kPreciseSleepMicros = 2000;

int mouseButtons = 0;
int connection = -1;  // the X connection's socket; -1 elsewhere
bool onWayland = false;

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

// Typed characters beyond ASCII that code page 437 has.
struct Cp437Character {
  char32_t unicode;
  unsigned char code;
};
constexpr Cp437Character kCp437Characters[] = {
    {U'Ç', 0x80}, {U'ü', 0x81}, {U'é', 0x82}, {U'â', 0x83}, {U'ä', 0x84},
    {U'à', 0x85}, {U'å', 0x86}, {U'ç', 0x87}, {U'ê', 0x88}, {U'ë', 0x89},
    {U'è', 0x8A}, {U'ï', 0x8B}, {U'î', 0x8C}, {U'ì', 0x8D}, {U'Ä', 0x8E},
    {U'Å', 0x8F}, {U'É', 0x90}, {U'æ', 0x91}, {U'Æ', 0x92}, {U'ô', 0x93},
    {U'ö', 0x94}, {U'ò', 0x95}, {U'û', 0x96}, {U'ù', 0x97}, {U'ÿ', 0x98},
    {U'Ö', 0x99}, {U'Ü', 0x9A}, {U'¢', 0x9B}, {U'£', 0x9C}, {U'¥', 0x9D},
    {U'á', 0xA0}, {U'í', 0xA1}, {U'ó', 0xA2}, {U'ú', 0xA3}, {U'ñ', 0xA4},
    {U'Ñ', 0xA5}, {U'ª', 0xA6}, {U'º', 0xA7}, {U'¿', 0xA8}, {U'¬', 0xAA},
    {U'½', 0xAB}, {U'¼', 0xAC}, {U'¡', 0xAD}, {U'«', 0xAE}, {U'»', 0xAF},
    {U'ß', 0xE1}, {U'µ', 0xE6}, {U'±', 0xF1}, {U'÷', 0xF6}, {U'°', 0xF8},
    {U'·', 0xFA}, {U'²', 0xFD},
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
  if (!dosKey.empty()) pc::session::QueueKey(dosKey);
}

// Decodes one UTF-8 character at `text`, advancing it; U+FFFD when
// malformed.
char32_t NextCharacter(const char*& text) {
  const auto lead = static_cast<unsigned char>(*text++);
  if (lead < 0x80) return lead;
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (more < 0) return U'\uFFFD';
  char32_t character = lead & (0x3F >> more);
  for (; more > 0; --more) {
    const auto next = static_cast<unsigned char>(*text);
    if ((next & 0xC0) != 0x80) return U'\uFFFD';
    character = character << 6 | (next & 0x3F);
    ++text;
  }
  return character;
}

void TextInput(const char* text) {
  while (*text) {
    const char32_t character = NextCharacter(text);
    if (character >= 0x20 && character < 0x7F) {
      pc::session::QueueKey(std::string(1, static_cast<char>(character)));
      continue;
    }
    const Cp437Character* cp437 =
        std::find_if(std::begin(kCp437Characters), std::end(kCp437Characters),
                     [character](const Cp437Character& c) {
                       return c.unicode == character;
                     });
    if (cp437 != std::end(kCp437Characters))
      pc::session::QueueKey(std::string(1, static_cast<char>(cp437->code)));
  }
}

void MovePointer(int windowX, int windowY) {
  const pc::PicturePoint point =
      pc::MapWindowPoint(Geometry(), windowX, windowY);
  pc::session::QueueMouseMove(point.driverX, point.driverY);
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
      pc::session::QueueClose();
      break;
    case SDL_WINDOWEVENT_LEAVE:
      ShowDesktopPointer(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // A release that happens elsewhere never comes here: do not leave a
      // button held down for the game.
      if (mouseButtons != 0) {
        mouseButtons = 0;
        pc::session::QueueMouseButtons(0);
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

}  // namespace

bool HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      pc::session::QueueClose();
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
      pc::session::QueueMouseButtons(buttons);
      return true;
    }
    default:
      break;
  }
  return false;
}

// One look at the window system per pump: SDL_PollEvent would look again
// for every event it hands out.
void PumpEvents() {
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT,
                        SDL_LASTEVENT) > 0)
    if (HandleEvent(event)) return;
}

void FindWindowSystemConnection(SDL_Window* window) {
  connection = -1;
  onWayland = ConnectWayland(window);
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    connection = ConnectionNumber(info.info.x11.display);
#else
  static_cast<void>(window);
#endif
}

// SDL's own wait pumps its queue several times on the way in and counts
// whole milliseconds; sleeping on the X connection costs one system call
// and keeps time to the microsecond. A signal ends the sleep too, and the
// next pump then hands SDL's quit event on.
bool WaitForEvents(std::int64_t micros) {
  if (micros <= 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return false;
  if (onWayland) return WaitForWaylandEvents(micros);
  if (connection < 0) {
    SDL_Event event;
    const int ms = static_cast<int>((micros - kPreciseSleepMicros / 2) / 1000);
    if (micros <= kPreciseSleepMicros)
      SleepMicros(micros);
    else if (SDL_WaitEventTimeout(&event, ms))
      HandleEvent(event);
    return false;
  }
  pollfd socket{connection, POLLIN, 0};
  const timespec timeout{static_cast<time_t>(micros / 1000000),
                         static_cast<long>(micros % 1000000 * 1000)};
  return ppoll(&socket, 1, &timeout, nullptr) == 0;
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
