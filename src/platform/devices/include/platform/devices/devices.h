// The machine's devices as the hosts see them: input into the devices and
// the picture out of them (ResetMachine is in platform/boot.h). Game code never
// includes this.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pc {

// A rectangle of pixels: of the picture, or of a window that shows it.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// Input from the host.
void PushKey(const std::string& key);  // as ReadKey returns it
// Absolute pointer position in driver units (two horizontal units per pixel
// of the 320-pixel picture, one vertical unit per row); the driver clamps
// it to its ranges.
void SetMousePosition(int driverX, int driverY);
void SetMouseButtons(int buttons);  // bit 0 left, bit 1 right, bit 2 middle

// The environment that the machine's DOS sees.
void SetEnvironmentVariable(const std::string& name, const std::string& value);

// The picture a player sees: the text screen (blinking included) or the
// visible page with the driver's pointer over it, through the default
// palette, as 0xAARRGGBB pixels.
struct Frame {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};
// Renders the display into `frame`; false (and `frame` untouched) when the
// picture is the same as at the last call, unless `force`.
bool RenderDisplay(Frame& frame, bool force);

// The picture kept up to date piece by piece, for a window that redoes only
// what changed: a blinking line or a moving pointer costs its own few
// pixels, not a whole frame.
class DisplayOutput {
 public:
  DisplayOutput();
  ~DisplayOutput();
  DisplayOutput(const DisplayOutput&) = delete;
  DisplayOutput& operator=(const DisplayOutput&) = delete;

  // Brings the frame up to what the screen shows now, all of it when
  // `whole`, and returns the rectangles of the frame that changed: none
  // when the picture is the same, the whole frame after a change of mode.
  // Rectangles that touch are joined.
  const std::vector<Rect>& Update(bool whole);
  const Frame& Picture() const { return frame_; }

 private:
  struct Shown;
  std::unique_ptr<Shown> shown_;
  Frame frame_;
  std::vector<Rect> changed_;
};

// Machine time at which the picture changes by itself (the text blink).
std::int64_t NextDisplayChangeMicros();

// The text screen's cells, for the hosts' screenshots and for tests.
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
struct TextCell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;  // bits 0-3 fg, 4-6 bg, 7 blink
};
TextCell ReadTextCell(int row, int column);
// All cells, row by row, kTextRows * kTextColumns.
const TextCell* TextScreenCells();
// The text written with the text calls since the graphics mode came on,
// lines ended by '\n'. Only the game's fatal messages are written there.
const std::string& TextWrittenInGraphicsMode();

// The default EGA/VGA palette, 0xAARRGGBB.
extern const std::uint32_t kPalette[16];

}  // namespace pc
