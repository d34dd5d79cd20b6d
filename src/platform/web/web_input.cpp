// The page's events into the machine, through the session
// (platform/session/session.h) as the desktop's are: the pointer mapped
// window -> picture -> driver units by the desktop's own mapping, the
// buttons as the driver's bits, and keys as a DOS keyboard gives them. The
// page turns a finger's tap and long press into button changes before they
// come here.
#include <emscripten.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/present/typed_text.h"
#include "platform/present/viewport.h"
#include "platform/session/session.h"
#include "platform/web/web_host.h"

namespace host::web {
namespace {

enum EventKind { kNone = 0, kMove = 1, kButtons = 2, kKey = 3, kResize = 4 };

// clang-format off
// The next queued event: its kind, two numbers and, for a key, the key's
// name as the page reports it.
EM_JS(int, page_take_event, (int* numbers, char* text, int textSize), {
  return Module.page.takeEventInto(numbers, text, textSize);
});
// clang-format on

// Keys that reach DOS programs as a zero byte and their scan code.
struct ExtendedKey {
  std::string_view name;
  unsigned char scanCode;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {"F1", 0x3B},     {"F2", 0x3C},        {"F3", 0x3D},
    {"F4", 0x3E},     {"F5", 0x3F},        {"F6", 0x40},
    {"F7", 0x41},     {"F8", 0x42},        {"F9", 0x43},
    {"F10", 0x44},    {"Home", 0x47},      {"ArrowUp", 0x48},
    {"PageUp", 0x49}, {"ArrowLeft", 0x4B}, {"ArrowRight", 0x4D},
    {"End", 0x4F},    {"ArrowDown", 0x50}, {"PageDown", 0x51},
    {"Insert", 0x52}, {"Delete", 0x53},
};

// The page's key names: the named keys a DOS keyboard has, and typed
// characters in code page 437; "" for keys the game cannot get.
std::string DosKeyFor(std::string_view name) {
  if (name == "Enter") return "\r";
  if (name == "Escape") return "\x1b";
  if (name == "Backspace") return "\b";
  if (name == "Tab") return "\t";
  const ExtendedKey* extended =
      std::find_if(std::begin(kExtendedKeys), std::end(kExtendedKeys),
                   [name](const ExtendedKey& e) { return e.name == name; });
  if (extended != std::end(kExtendedKeys))
    return std::string(1, '\0') + static_cast<char>(extended->scanCode);
  const char* text = name.data();
  const char32_t character = present::NextCharacter(text);
  if (text != name.data() + name.size()) return "";
  const int code = present::Cp437Code(character);
  return code < 0 ? "" : std::string(1, static_cast<char>(code));
}

}  // namespace

void PumpEvents() {
  int numbers[2] = {};
  char text[64] = {};
  for (;;) {
    switch (page_take_event(numbers, text, sizeof text)) {
      case kNone:
        return;
      case kMove: {
        const present::PicturePoint point =
            present::MapWindowPoint(Geometry(), numbers[0], numbers[1]);
        session::QueueMouseMove(point.driverX, point.driverY);
        break;
      }
      case kButtons:
        session::QueueMouseButtons(numbers[0] & 7);
        return;
      case kKey: {
        const std::string key = DosKeyFor(text);
        if (!key.empty()) session::QueueKey(key);
        break;
      }
      case kResize:
        PlaceCanvas();
        break;
      default:
        break;
    }
  }
}

}  // namespace host::web
