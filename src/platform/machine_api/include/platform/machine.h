// The machine the game runs on: a small PC of our own. Game code reaches
// the display, keyboard, clock, mouse driver, I/O ports, memory and DOS only
// through these calls. Every call that a game loop polls (TimeOfDay, ReadKey,
// the mouse driver's function 3, status port reads) is a wait point where the
// host pumps events, presents the visible page and sleeps when idle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// Time-of-day clock: seconds since midnight, 0 <= t < 86400, starting again
// from 0 at midnight. Single precision, as the BIOS tick count read by the
// game is.
float TimeOfDay();

// Keyboard buffer: the next waiting key, or "" when none waits. An ordinary
// key gives its character ("\r" for Enter); an extended key gives "\0" and
// its scan code.
std::string ReadKey();

// Text screen, 80 x 25 cells of code page 437 characters. In the graphics
// mode the same calls draw with the 8 x 8 font on the active page in colour
// 15, 40 characters a row.
void ClearScreen();
void SetTextColour(int foreground, int background);  // fg 0..31 (16+ blinks)
void WriteText(std::string_view cp437);              // at the cursor
void NewLine();                                      // scrolls at the bottom

// Display: the 320 x 200 16-colour graphics mode (video BIOS mode 0Dh) with
// kPageCount pages of one colour index (0..15) per byte, row by row.
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr int kPageCount = 4;
// Switches to the graphics mode, clearing every page, unless it is on.
void SetGraphicsMode();
bool GraphicsModeOn();
void SelectPages(int active, int visible);
int ActivePage();
int VisiblePage();
// kScreenWidth * kScreenHeight bytes, for the drawing at hand: the display
// looks for changes on a page only after this was called, so a pointer is
// not kept past the next wait point.
std::uint8_t* PagePixels(int page);

// Software interrupts; number 33h reaches the mouse driver (functions 0, 1,
// 2, 3, 7, 8, 0Ah). Registers are in and out.
struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};
void Interrupt(std::uint8_t number, Registers& registers);

// I/O port bus: the Sound Blaster, both 8237 DMA controllers, the 8259.
std::uint8_t InPort(std::uint16_t port);
void OutPort(std::uint16_t port, std::uint8_t value);

// Conventional memory (the first MiB), where DMA reads from.
struct FarPointer {
  std::uint16_t segment = 0, offset = 0;
};
// A block that never crosses a 64 KiB physical boundary, as an 8-bit DMA
// transfer cannot; {0, 0} when memory is exhausted.
FarPointer AllocateConventional(std::size_t bytes);
void FreeConventional(FarPointer block);
std::uint8_t* ConventionalBytes(FarPointer at);

// DOS environment (BLASTER); "" when the variable is not set.
std::string GetEnvironment(std::string_view name);

// DOS command shell stand-in: "CD\" and "DIR <name> /S /B > <file>".
void RunShellCommand(std::string_view commandLine);

// DOS files. Paths are DOS paths ("GAME.DAT", "C:\GAMES\GAME.DAT"),
// resolved case-insensitively against the host file system.
enum class FileMode {
  Random,  // read and write; creates a missing file, empty
  Binary,  // read and write; creates a missing file, empty
  Input,   // sequential text input; fails on a missing file
};
// A handle >= 1, or 0 when the file cannot be opened.
int OpenFile(std::string_view dosPath, FileMode mode);
std::int64_t FileLength(int handle);
// Reads n bytes at a 0-based offset; bytes past the end read as 0. Returns
// how many bytes came from the file.
std::size_t ReadFileAt(int handle, std::int64_t offset, void* buffer,
                       std::size_t n);
// One positioned write, flushed to disk; false when it could not be made.
bool WriteFileAt(int handle, std::int64_t offset, const void* buffer,
                 std::size_t n);
// Reads the next text line without its end (CR LF, LF or CR); false at the
// end of the file.
bool ReadLine(int handle, std::string& line);
bool AtEndOfFile(int handle);
void CloseFile(int handle);
bool DeleteFile(std::string_view dosPath);
// Replaces the file whole: written beside it, flushed, renamed into place.
bool ReplaceFile(std::string_view dosPath, const void* bytes, std::size_t n);
// An advisory lock over the open file, held until it is closed, so that a
// second running copy cannot interleave its writes.
bool LockFile(int handle);

// Ends the program at once.
[[noreturn]] void EndProgram();

}  // namespace pc
