/*
 * Checks how the program reads the BLASTER variable and how it resets, waits for and writes to the
 * sound card's DSP. The tests set the globals blasterBase and dmaChannel directly, call one
 * routine, then judge it by its result, the traced port accesses and the time that passed on the
 * host clock. Faulty cards are played by a StuckPort attached over a single port.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/globals.h"
#include "platform/devices/devices.h"
#include "platform/devices/port_trace.h"
#include "platform/host.h"
#include "sound/blaster.h"
#include "support/machine.h"
#include "support/sound.h"

namespace {

using support::RunEnd;
using support::StuckPort;

class Blaster : public ::testing::Test {
 protected:
  void SetUp() override { support::FreshMachine(); }
};

double SecondsSince(std::int64_t startMicros) {
  return static_cast<double>(host::NowMicros() - startMicros) / 1e6;
}

TEST_F(Blaster, SettingsFromTheVariable) {
  struct Case {
    std::optional<std::string> blaster;  // nullopt: not set
    int result;
    std::optional<int> channel;  // nullopt: left as it was
  };
  // A channel outside the accepted range gives -2 but is stored all the same, as the rows with 9,
  // -1 and 32767 show. Where a D is followed by no number, the channel becomes 0.
  const Case cases[] = {
      {"A220 I5 D1 H5 P330 T6", 0x220, 1},
      {"a220 i5 d1", 0x220, 1},
      {"I5 D1 T3", 0, std::nullopt},  // "I5 " is no hexadecimal number
      {"D1 I5", 0xD1, 1},             // no A: the first three characters
      {"ACB D1", -1, std::nullopt},
      {"A220 I5 D9", -2, 9},
      {"A220 D-1", -2, -1},
      {"A220 I5", 0x220, 0},  // no D: the whole string, which starts with A
      {"A22 I5 D1", 0x22, 1},
      {"AFFF D7", 0xFFF, 7},
      {"A2201 D3", 0x220, 3},  // three characters at most
      {"A220 D  3", 0x220, 3},
      {"A220 DMA", 0x220, 0},
      {"ADD0 D1", 0xDD0, 0},  // the first D is inside the port field
      {"A220 D99999", -2, 32767},
      {"T3 A", 0, std::nullopt},
      {"", 0, std::nullopt},
      {std::nullopt, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    pc::SetEnvironmentVariable("BLASTER", c.blaster.value_or(""));
    // No row expects -77, so a channel that was left alone can be told from one that was set to 0.
    dmaChannel = -77;
    EXPECT_EQ(ReadBlasterSettings(), c.result) << c.blaster.value_or("(unset)");
    EXPECT_EQ(dmaChannel, c.channel.value_or(-77))
        << c.blaster.value_or("(unset)");
  }
}

TEST_F(Blaster, ResetHoldsTheLineATenthOfASecondAndReadsTheAnswer) {
  blasterBase = 0x220;
  pc::TracePorts(true);
  EXPECT_EQ(ResetDsp(), -1);
  const auto& trace = pc::TracedPorts();
  EXPECT_EQ(support::WritesOf(trace), "226=01 226=00");
  // Two writes, at least one read of the status port and the read of the answer. The check also
  // guards the indexing below.
  ASSERT_GE(trace.size(), 4u);
  EXPECT_GE(trace[1].atMicros - trace[0].atMicros, 100000);
  EXPECT_LT(trace[1].atMicros - trace[0].atMicros, 110000);
  EXPECT_FALSE(trace.back().write);
  EXPECT_EQ(trace.back().port, 0x22A);
  EXPECT_EQ(trace.back().value, 0xAA);
}

TEST_F(Blaster, ResetFailsWhereNoCardAnswers) {
  struct Case {
    const char* what;
    std::uint16_t base;
    std::optional<std::uint16_t> stuckPort;
    std::uint8_t stuckValue;
    double minSeconds, maxSeconds;  // from letting the line go
    bool readsData;
  };
  // The card sits at 220h, so base 240h finds an empty bus. 7Fh keeps bit 7 of the status down,
  // which makes the reset wait out its full second and give up without reading the data port.
  const Case cases[] = {
      // An empty bus reads FFh: bit 7 is up at once, the data is not AAh.
      {"no card", 0x240, std::nullopt, 0, 0.0, 0.01, true},
      {"status never up", 0x220, 0x22E, 0x7F, 1.0, 1.05, false},
      {"another answer", 0x220, 0x22A, 0x55, 0.0, 0.01, true},
  };
  for (const Case& c : cases) {
    support::FreshMachine();
    StuckPort stuck(c.stuckValue);
    if (c.stuckPort) pc::AttachPorts(*c.stuckPort, *c.stuckPort, stuck);
    blasterBase = static_cast<std::int16_t>(c.base);
    pc::TracePorts(true);
    EXPECT_EQ(ResetDsp(), 0) << c.what;
    const auto& trace = pc::TracedPorts();
    ASSERT_GE(trace.size(), 2u);
    // Entry 1 is the write of 0 that lets the reset line go, so the tenth of a second before it is
    // not counted.
    const double seconds = SecondsSince(trace[1].atMicros);
    EXPECT_GE(seconds, c.minSeconds) << c.what;
    EXPECT_LE(seconds, c.maxSeconds) << c.what;
    bool readData = false;
    for (const pc::PortAccess& access : trace)
      readData |= !access.write && access.port == c.base + 0x0A;
    EXPECT_EQ(readData, c.readsData) << c.what;
  }
}

TEST_F(Blaster, ResetTimeOutOverMidnightStillTakesASecond) {
  // The line is held for 0.1 s, which leaves 0.4 s of the day, so the one-second wait runs across
  // midnight. Both together give the 1.1 s expected below.
  support::FreshMachine(86400.0 - 0.5);
  StuckPort stuck(0x7F);
  pc::AttachPorts(0x22E, 0x22E, stuck);
  blasterBase = 0x220;
  const std::int64_t start = host::NowMicros();
  EXPECT_EQ(ResetDsp(), 0);
  EXPECT_GT(SecondsSince(start), 1.1);
  EXPECT_LT(SecondsSince(start), 1.2);
}

TEST_F(Blaster, ShortDelayEndsWhenTheDayTurns) {
  struct Case {
    double startTimeOfDay, minSeconds, maxSeconds;
  };
  // Unlike the reset's time-out, this delay is cut short by midnight: begun 0.05 s before it, a
  // delay of 0.1 s lasts only about 0.05 s.
  const Case cases[] = {
      {36000.0, 0.1, 0.11},
      {86400.0 - 0.05, 0.04, 0.06},
  };
  for (const Case& c : cases) {
    support::FreshMachine(c.startTimeOfDay);
    const std::int64_t start = host::NowMicros();
    ShortDelay(0.1f);
    EXPECT_GE(SecondsSince(start), c.minSeconds) << c.startTimeOfDay;
    EXPECT_LE(SecondsSince(start), c.maxSeconds) << c.startTimeOfDay;
  }
}

TEST_F(Blaster, WriteSendsTheLowByte) {
  blasterBase = 0x220;
  pc::TracePorts(true);
  WriteDsp(0x1D1);
  // -45 is FFD3h in 16 bits, so D3h goes out.
  WriteDsp(-45);
  EXPECT_EQ(support::WritesOf(pc::TracedPorts()), "22C=D1 22C=D3");
}

TEST_F(Blaster, WriteToADspThatStaysBusyEndsTheProgram) {
  // Bit 7 set on the write port means busy, and FFh holds it up for good.
  StuckPort busy(0xFF);
  pc::AttachPorts(0x22C, 0x22C, busy);
  blasterBase = 0x220;
  const std::int64_t start = host::NowMicros();
  EXPECT_EQ(support::RunScripted("", [] { WriteDsp(0xD1); }),
            RunEnd::ProgramEnded);
  EXPECT_GT(SecondsSince(start), 1.0);
  EXPECT_LT(SecondsSince(start), 1.1);
  EXPECT_EQ(support::TextRow(0), " SoundBlaster Card Would Not Reset!");
}

}  // namespace
