/*
 * Builds wave files in memory, changes one thing or many in them, and checks what the header
 * reader reports about validity, data position and rates. Standard() supplies a good file of ten
 * samples, and Read() carries a file's bytes through the sandboxed DOS drive into ReadWaveHeader.
 * The sandbox has to exist before Read() is called, so SetUp() creates it on a fresh machine. The
 * last test also feeds its damaged files to PlayWave and checks the message, the amount of sound
 * and the simulated time taken.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "platform/devices/devices.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "sound/wave.h"
#include "support/dos_sandbox.h"
#include "support/machine.h"
#include "support/sound.h"

namespace {

namespace headless = host::headless;
using support::RunEnd;
using support::WaveFile;

class WaveHeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::FreshMachine();
    sandbox.emplace();
    pc::SetEnvironmentVariable("BLASTER", "A220 I5 D1 T3");
  }

  // Writes the bytes to the same T.MRX on every call, so a later file replaces an earlier one
  // within a test. The caller must keep the sandbox alive, as this dereferences it without a
  // check.
  WaveHeader Read(const std::string& bytes) {
    sandbox->Write("T.MRX", bytes);
    WaveHeader header;
    ReadWaveHeader("C:\\T.MRX", header);
    return header;
  }

  std::optional<support::DosSandbox> sandbox;
};

WaveFile Standard() {
  WaveFile wave;
  wave.samples = support::CountingSamples(10);
  return wave;
}

TEST_F(WaveHeaderTest, FieldsAndWhereTheDataStarts) {
  struct Case {
    const char* what;
    WaveFile wave;
    bool valid;
    std::int16_t dataPosition;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, auto change, bool valid,
                 std::int16_t position) {
    // Every case starts from its own copy of the good file, so a change cannot leak into the next
    // case.
    WaveFile wave = Standard();
    change(wave);
    cases.push_back({what, wave, valid, position});
  };
  add(
      "standard", [](WaveFile&) {}, true, 44);
  add(
      "ids in upper case",
      [](WaveFile& w) {
        w.formId = "WAVE";
        w.formatId = "FMT ";
        w.dataId = "DATA";
      },
      true, 44);
  // formatLength is what the header claims and formatExtra is how many bytes really follow the 16
  // standard ones. Here they agree: 18 - 16 = 2 bytes are skipped and the data starts at 44 + 2 =
  // 46.
  add(
      "format chunk of 18",
      [](WaveFile& w) {
        w.formatLength = 18;
        w.formatExtra = 2;
      },
      true, 46);
  add(
      "format chunk of 1016",
      [](WaveFile& w) {
        w.formatLength = 1016;
        w.formatExtra = 1000;
      },
      true, 1044);
  add(
      "a fact chunk", [](WaveFile& w) { w.fact = true; }, true, 56);
  add(
      "a fact chunk with its format of 18",
      [](WaveFile& w) {
        w.fact = true;
        w.formatLength = 18;
        w.formatExtra = 2;
      },
      true, 58);
  // The format tag does not decide validity, while the sample width in the next case does.
  add(
      "format tag 2", [](WaveFile& w) { w.formatTag = 2; }, true, 44);
  add(
      "16 bits", [](WaveFile& w) { w.bitsPerSample = 16; }, false, 44);
  add(
      "no RIFF", [](WaveFile& w) { w.fileId = "RIFX"; }, false, 44);
  add(
      "no WAVE", [](WaveFile& w) { w.formId = "AVI "; }, false, 44);
  add(
      "format id without its blank", [](WaveFile& w) { w.formatId = "fmt_"; },
      false, 44);
  // Other chunks are not searched through: apart from a fact chunk, the data chunk must come
  // directly after the format chunk.
  add(
      "another chunk before the data", [](WaveFile& w) { w.dataId = "LIST"; },
      false, 44);
  // The format length counts as a signed 16-bit number after taking 16 off.
  add(
      "format length 15", [](WaveFile& w) { w.formatLength = 15; }, true, 44);
  // 10010h - 10h = 10000h, whose low 16 bits are 0, so nothing is skipped and the data stays at
  // 44.
  add(
      "format length 10010h", [](WaveFile& w) { w.formatLength = 0x10010; },
      true, 44);
  // 8010h - 10h = 8000h, which is -32768 as a signed 16-bit number; a negative count skips
  // nothing.
  add(
      "format length 8010h", [](WaveFile& w) { w.formatLength = 0x8010; }, true,
      44);
  add(
      "format length -1", [](WaveFile& w) { w.formatLength = -1; }, true, 44);
  // 80000000h - 10h = 7FFFFFF0h, and its low 16 bits, FFF0h, are -16, so again nothing is skipped.
  add(
      "format length 80000000h",
      [](WaveFile& w) { w.formatLength = INT32_MIN; }, true, 44);
  for (const Case& c : cases) {
    const WaveHeader header = Read(c.wave.Bytes());
    // The flag is -1 for true and 0 for false, so comparing it with 1 would fail.
    EXPECT_EQ(header.valid, c.valid ? -1 : 0) << c.what;
    // A rejected header makes no promise about its other fields, so the position given for an
    // invalid case is not compared.
    if (!c.valid) continue;
    EXPECT_EQ(header.dataPosition, c.dataPosition) << c.what;
    EXPECT_EQ(header.dataLength, 10) << c.what;
    EXPECT_EQ(header.channels, 1) << c.what;
    EXPECT_EQ(header.sampleRate, 11025) << c.what;
    EXPECT_EQ(header.byteRate, 11025) << c.what;
  }
}

TEST_F(WaveHeaderTest, ShortFilesReadZeroBytesPastTheirEnd) {
  const std::string full = Standard().Bytes();
  // The data chunk's id ends at byte 40; what is cut off its length reads
  // as zero (10 needs only the first of its four bytes).
  for (std::size_t length = 0; length <= 44; ++length) {
    const WaveHeader header = Read(full.substr(0, length));
    EXPECT_EQ(header.valid, length >= 40 ? -1 : 0) << length;
    if (length >= 40) {
      EXPECT_EQ(header.dataLength, length == 40 ? 0 : 10) << length;
    }
  }
  WaveFile factAtTheEnd = Standard();
  factAtTheEnd.fact = true;
  // The fact chunk takes bytes 36 to 47, so a cut at 48 leaves it whole but removes the data id
  // behind it. The cut at 44 falls inside the fact chunk, after its id and length.
  EXPECT_EQ(Read(factAtTheEnd.Bytes().substr(0, 48)).valid, 0);
  EXPECT_EQ(Read(factAtTheEnd.Bytes().substr(0, 44)).valid, 0);
}

TEST_F(WaveHeaderTest, AMissingFileIsCreatedEmptyAndIsNoWave) {
  WaveHeader header;
  ReadWaveHeader("C:\\NONE.MRX", header);
  EXPECT_EQ(header.valid, 0);
  EXPECT_EQ(support::DosFileLength("C:\\NONE.MRX"), 0);
}

TEST_F(WaveHeaderTest, ADataPositionPast32767IsNoWave) {
  // 36 bytes, 32751 skipped, a fact chunk and the data chunk's 8 bytes.
  WaveFile wave = Standard();
  wave.formatLength = 0x7FFF + 16;
  wave.formatExtra = 0x7FFF;
  wave.fact = true;
  EXPECT_EQ(Read(wave.Bytes()).valid, 0);
  wave.fact = false;
  // Without the fact chunk the data starts at 44 + 32723 = 32767, the largest value a signed
  // 16-bit position can hold.
  wave.formatExtra = 32767 - 44;
  wave.formatLength = static_cast<std::int32_t>(wave.formatExtra) + 16;
  const WaveHeader largest = Read(wave.Bytes());
  EXPECT_EQ(largest.valid, -1);
  EXPECT_EQ(largest.dataPosition, 32767);
}

// Deterministic pseudo-random numbers for the mutations.
struct Mutator {
  // The fixed seed makes file number i the same in every run, so a failure can be repeated from
  // its index. The product wraps at 64 bits by design, and the shift keeps the upper 31 bits
  // because the low bits of such a generator repeat quickly.
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  std::uint32_t Next() {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::uint32_t>(state >> 33);
  }
};

// Headers mutated in every field and cut at every length, through the
// reader and the whole player: each ends with a message or returns, in
// bounded time, with no more sound than the file holds.
TEST_F(WaveHeaderTest, MutatedHeadersNeverBreakTheReaderOrThePlayer) {
  std::vector<std::string> bases;
  // Bit 0 of the variant adds a fact chunk and bit 1 lengthens the format chunk, giving headers of
  // 44, 56, 46 and 58 bytes before 300 samples.
  for (int variant = 0; variant < 4; ++variant) {
    WaveFile wave = Standard();
    wave.samples = support::CountingSamples(300);
    wave.fact = variant & 1;
    if (variant & 2) {
      wave.formatLength = 18;
      wave.formatExtra = 2;
    }
    bases.push_back(wave.Bytes());
  }
  const std::int64_t extremes[] = {
      0,      1,      -1,     2,       16,        18,        7053, 7054,
      0x7FFF, 0x8000, 0xFFFF, 0x10010, INT32_MAX, INT32_MIN, -16,  22000};
  std::vector<std::string> files;
  Mutator random;
  for (const std::string& base : bases) {
    for (std::size_t cut = 0; cut < base.size(); cut += 3)
      files.push_back(base.substr(0, cut));
    // The four bytes go in low byte first at every offset, not just at field starts, so a value
    // can also straddle two fields. The limit of 60 covers the longest header, 58 bytes.
    for (std::size_t at = 0; at + 4 <= 60 && at + 4 <= base.size(); ++at)
      for (std::int64_t value : extremes) {
        std::string file = base;
        for (int i = 0; i < 4; ++i)
          file[at + i] = static_cast<char>(
              (static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
        files.push_back(file);
      }
    for (int n = 0; n < 400; ++n) {
      std::string file = base;
      for (int flips = 1 + random.Next() % 4; flips > 0; --flips)
        file[random.Next() % 60] = static_cast<char>(random.Next());
      // About a third of the files are also shortened. The bases hold at least 344 bytes, so the
      // remainder is never taken by zero.
      if (random.Next() % 3 == 0) file.resize(random.Next() % file.size());
      files.push_back(file);
    }
  }
  for (int n = 0; n < 200; ++n) {
    std::string noise(random.Next() % 200, '\0');
    for (char& c : noise) c = static_cast<char>(random.Next());
    if (noise.size() >= 12 && n % 2) noise.replace(0, 12, "RIFF\0\0\0\0WAVE");
    files.push_back(noise);
  }

  const std::string kMessages[] = {"", " Bad Wave File Format",
                                   " SoundBlaster DMA Transfer Timed Out!"};
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    support::FreshMachine();
    sandbox.emplace();
    pc::SetEnvironmentVariable("BLASTER", "A220 I5 D1 T3");
    const WaveHeader header = Read(file);
    if (header.valid == -1) {
      // A valid header needs the data chunk's id, which ends at byte 40 at the earliest.
      EXPECT_GE(header.dataPosition, 40) << "file " << i;
    }
    const std::int64_t start = host::NowMicros();
    const RunEnd end = support::RunScripted("", [] { PlayWave("C:\\T.MRX"); });
    EXPECT_NE(end, RunEnd::ScriptEnded) << "file " << i;
    const std::string message = support::TextRow(0);
    // Silence on the screen and a normal return must go together: a message means the program was
    // ended.
    EXPECT_EQ(message.empty(), end == RunEnd::Returned) << "file " << i;
    EXPECT_NE(std::find(std::begin(kMessages), std::end(kMessages), message),
              std::end(kMessages))
        << "file " << i << ": " << message;
    std::size_t heard = 0;
    for (const auto& chunk : headless::CapturedAudio())
      heard += chunk.samples.size();
    // The player works in blocks of up to 7053 bytes and may fill the last one with zero bytes, so
    // the sound can exceed the file by at most one block.
    EXPECT_LE(heard, file.size() + 7053) << "file " << i;
    // At the slowest rate a byte takes 256 us; add the reset and a time-out.
    EXPECT_LE(host::NowMicros() - start,
              static_cast<std::int64_t>(file.size() + 7053) * 256 + 5000000)
        << "file " << i;
  }
}

}  // namespace
