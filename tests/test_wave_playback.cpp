/*
 * Plays wave files through PlayWave on a simulated machine and checks the result from several
 * sides: the port traffic, the samples the card captured, the clock, the screen and the files left
 * behind. Fresh() sets up the machine, card, DOS drive and BLASTER value; Play() then writes the
 * file and runs the player. Tests that need another BLASTER value or a port trace must set them
 * after Fresh() and before playing. The port strings pin down the exact order of the DMA
 * controller and sound card programming, so a reordered write fails even when the sound is right.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "platform/devices/devices.h"
#include "platform/devices/port_trace.h"
#include "platform/devices/sound_devices.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "sound/wave.h"
#include "support/dos_sandbox.h"
#include "support/machine.h"
#include "support/sound.h"

namespace {

namespace headless = host::headless;
using support::RunEnd;
using support::WaveFile;

// Play() writes this file under its bare name, T.MRX, so the two names must stay in step.
constexpr const char* kWave = "C:\\T.MRX";

WaveFile Mono(std::size_t samples) {
  WaveFile wave;
  wave.samples = support::CountingSamples(samples);
  return wave;
}

// Joins the captured chunks in order, so a test can compare the sound without caring where one DMA
// block ended and the next began.
std::vector<std::uint8_t> AllCaptured() {
  std::vector<std::uint8_t> all;
  for (const auto& chunk : headless::CapturedAudio())
    all.insert(all.end(), chunk.samples.begin(), chunk.samples.end());
  return all;
}

class WavePlayback : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }

  // A fresh machine with the default card, a DOS drive of its own and the
  // card's own BLASTER value.
  void Fresh(const pc::SoundCardSetup& card = {}) {
    // The old sandbox goes before the machine is renewed, and the new one is made on the finished
    // machine. Tests call this again inside their loops so that no sound, screen text or card
    // state carries over between cases.
    sandbox.reset();
    support::FreshMachine();
    pc::SetUpSoundCard(card);
    sandbox.emplace();
    pc::SetEnvironmentVariable("BLASTER", "A220 I5 D1 T3");
  }

  RunEnd Play(const WaveFile& wave) {
    sandbox->Write("T.MRX", wave.Bytes());
    return support::RunScripted("", [] { PlayWave(kWave); });
  }

  std::optional<support::DosSandbox> sandbox;
};

// The blocks of the DMA transfers in these traces sit at physical 10000h,
// the first block of conventional memory the machine hands out.
TEST_F(WavePlayback, PortWritesOfWholeEffects) {
  // The card's reset line is raised and lowered, then command D1h turns the speaker on.
  const std::string reset = "226=01 226=00 22C=D1 ";
  // Masks channel 1, clears the byte flip-flop, sets single-transfer playback mode, then gives the
  // address and page. The flip-flop must be cleared before the address, as its low and high bytes
  // go through the same port. The count and the unmasking write follow in each case.
  const std::string channel1 = "0A=05 0C=00 0B=49 02=00 02=00 83=01 ";
  // The interrupt controller gets its end-of-interrupt and the speaker goes off once per effect,
  // after the last block and not after each.
  const std::string end = "20=20 22C=D3";
  struct Case {
    const char* what;
    WaveFile wave;
    std::string blaster;
    std::string writes;
  };
  WaveFile stereo = Mono(100);
  stereo.channels = 2;
  stereo.byteRate = 22050;
  // These two differ only in byte rate; the sample rate stays at 11025. The time constant A5h is
  // therefore the same in both, and only the choice between normal and high-speed output changes,
  // between 22000 and 22001.
  WaveFile rate22000 = Mono(100), rate22001 = Mono(100);
  rate22000.byteRate = 22000;
  rate22001.byteRate = 22001;
  // A length of zero or less plays no block: the DMA controller is left alone, yet the speaker is
  // still switched on and off.
  WaveFile emptyData = Mono(0), negativeData = Mono(100);
  negativeData.dataLength = -5;
  WaveFile fact = Mono(100), format18 = Mono(100);
  fact.fact = true;
  format18.formatLength = 18;
  format18.formatExtra = 2;
  // Both the DMA controller and the card take the length minus one, low byte first: 100 bytes give
  // 99, or 63h 00h. A5h is 165, from 256 - 1000000 / 11025 rounded, which makes 91 us a byte.
  const std::string oneBlockOf100 =
      reset + channel1 + "03=63 03=00 0A=01 " +
      "22C=40 22C=A5 224=00 225=00 224=22 225=FF " + "22C=14 22C=63 22C=00 " +
      end;
  // 7053 bytes give a count of 7052, or 1B8Ch. A second block repeats the DMA setup and the play
  // command, but not the time constant or the mixer writes. Stereo doubles the byte rate, so its
  // constant is D3h: 256 - 211 = 45 us a byte. On channel 5 the trace stops after the play
  // command, since a card wired to channel 1 never finishes that transfer.
  const Case cases[] = {
      {"7053 bytes: one block", Mono(7053), "A220 I5 D1",
       reset + channel1 + "03=8C 03=1B 0A=01 " +
           "22C=40 22C=A5 224=00 225=00 224=22 225=FF " +
           "22C=14 22C=8C 22C=1B " + end},
      {"7054 bytes: a second block of one byte", Mono(7054), "A220 I5 D1",
       reset + channel1 + "03=8C 03=1B 0A=01 " +
           "22C=40 22C=A5 224=00 225=00 224=22 225=FF " +
           "22C=14 22C=8C 22C=1B " + channel1 + "03=00 03=00 0A=01 " +
           "22C=14 22C=00 22C=00 " + end},
      {"14106 bytes: two full blocks", Mono(14106), "A220 I5 D1",
       reset + channel1 + "03=8C 03=1B 0A=01 " +
           "22C=40 22C=A5 224=00 225=00 224=22 225=FF " +
           "22C=14 22C=8C 22C=1B " + channel1 + "03=8C 03=1B 0A=01 " +
           "22C=14 22C=8C 22C=1B " + end},
      {"byte rate 22000", rate22000, "A220 I5 D1", oneBlockOf100},
      {"a fact chunk", fact, "A220 I5 D1", oneBlockOf100},
      {"format chunk of 18", format18, "A220 I5 D1", oneBlockOf100},
      {"byte rate 22001: high speed", rate22001, "A220 I5 D1",
       reset + channel1 + "03=63 03=00 0A=01 " +
           "22C=40 22C=A5 224=00 225=00 224=22 225=FF " +
           "22C=48 22C=63 22C=00 22C=91 " + end},
      {"stereo: the rate of 22050 mono and the stereo switch", stereo,
       "A220 I5 D1",
       reset + channel1 + "03=63 03=00 0A=01 " +
           "22C=40 22C=D3 224=00 225=00 224=22 225=FF 224=0E 225=22 " +
           "22C=48 22C=63 22C=00 22C=91 " + end},
      {"no data", emptyData, "A220 I5 D1", reset + end},
      {"negative data length", negativeData, "A220 I5 D1", reset + end},
      {"channel 5 on a card wired to channel 1", Mono(100), "A220 I5 D5",
       reset + "D4=05 D8=00 D6=49 C4=00 C4=00 8B=01 C6=63 C6=00 D4=01 " +
           "22C=40 22C=A5 224=00 225=00 224=22 225=FF " +
           "22C=14 22C=63 22C=00"},
  };
  for (const Case& c : cases) {
    Fresh();
    pc::SetEnvironmentVariable("BLASTER", c.blaster);
    pc::TracePorts(true);
    Play(c.wave);
    EXPECT_EQ(support::WritesOf(pc::TracedPorts()), c.writes) << c.what;
  }
}

// Reads included: the reset handshake, a status read before every DSP byte,
// the read that clears old terminal counts, the wait for this block's, and
// the read that acknowledges the DSP.
TEST_F(WavePlayback, EveryPortAccessOfAOneBlockEffect) {
  pc::TracePorts(true);
  ASSERT_EQ(Play(Mono(10)), RunEnd::Returned);
  // Here > marks a write and < a read with the value it returned. The first read of port 08 must
  // come after the card has started but its result is thrown away, as reading that register clears
  // its terminal-count bits.
  EXPECT_EQ(support::AccessesOf(pc::TracedPorts()),
            ">226=01 >226=00 <22E=FF <22A=AA "
            "<22C=7F >22C=D1 "
            ">0A=05 >0C=00 >0B=49 >02=00 >02=00 >83=01 >03=09 >03=00 >0A=01 "
            "<22C=7F >22C=40 <22C=7F >22C=A5 "
            ">224=00 >225=00 >224=22 >225=FF "
            "<22C=7F >22C=14 <22C=7F >22C=09 <22C=7F >22C=00 "
            "<08=20 <08=02 <22E=7F "  // channel 1 requesting, then done
            ">20=20 <22C=7F >22C=D3");
}

TEST_F(WavePlayback, EveryDmaChannelOfTheFirstControllerPlays) {
  struct Case {
    int channel;
    std::string dmaWrites;
    std::uint16_t statusPort;
    std::uint8_t statusBit;
  };
  // The address port is twice the channel number and the count port is one above it, while the
  // page registers 87h, 83h, 81h and 82h follow no such pattern. The mode byte is 48h plus the
  // channel, and the masking byte is 4 plus the channel.
  const Case cases[] = {
      {0, "0A=04 0C=00 0B=48 00=00 00=00 87=01 01=09 01=00 0A=00", 0x08, 1},
      {1, "0A=05 0C=00 0B=49 02=00 02=00 83=01 03=09 03=00 0A=01", 0x08, 2},
      {2, "0A=06 0C=00 0B=4A 04=00 04=00 81=01 05=09 05=00 0A=02", 0x08, 4},
      {3, "0A=07 0C=00 0B=4B 06=00 06=00 82=01 07=09 07=00 0A=03", 0x08, 8},
  };
  for (const Case& c : cases) {
    // The card is wired to the same channel that BLASTER names; with a mismatch the transfer would
    // time out.
    Fresh({0x220, c.channel});
    pc::SetEnvironmentVariable("BLASTER",
                               "A220 I5 D" + std::to_string(c.channel));
    pc::TracePorts(true);
    ASSERT_EQ(Play(Mono(10)), RunEnd::Returned) << c.channel;
    EXPECT_NE(support::WritesOf(pc::TracedPorts()).find(c.dmaWrites),
              std::string::npos)
        << c.channel;
    EXPECT_EQ(AllCaptured(), support::CountingSamples(10)) << c.channel;
    // The block's end is learnt from the channel's own status bit.
    const pc::PortAccess* last = nullptr;
    // Keeps the last read only, because earlier reads of the status port can still show the
    // transfer under way.
    for (const pc::PortAccess& access : pc::TracedPorts())
      if (!access.write && access.port == c.statusPort) last = &access;
    ASSERT_NE(last, nullptr);
    // The low four bits are the terminal counts, one for each channel; the high four show pending
    // requests and are masked off.
    EXPECT_EQ(last->value & 0x0F, c.statusBit) << c.channel;
  }
}

TEST_F(WavePlayback, TheCardPlaysTheFileByteForByteAtItsRate) {
  struct Case {
    const char* what;
    WaveFile wave;
    int rateHz, channels;
  };
  // The 7055 stereo bytes split into blocks of 7053 and 2. The first block ends in the middle of a
  // left-right pair, so the test shows that the pairing carries over into the second block.
  WaveFile upper = Mono(500), fact = Mono(500), format18 = Mono(500),
           tag2 = Mono(500), stereo = Mono(7055), fast = Mono(8000);
  upper.fileId = "RIFF";
  upper.formId = "wave";
  upper.formatId = "FMT ";
  upper.dataId = "DATA";
  fact.fact = true;
  format18.formatLength = 18;
  format18.formatExtra = 2;
  tag2.formatTag = 2;
  stereo.channels = 2;
  stereo.byteRate = 22050;
  fast.sampleRate = fast.byteRate = 44100;
  // The expected rates are those the card can reach, not those in the file: 1000000 / 91 = 10989
  // and 1000000 / 23 = 43478. In stereo two bytes make a frame, so 1000000 / 45 is halved to
  // 11111.
  const Case cases[] = {
      {"two blocks", Mono(7054), 10989, 1},  // time constant 165: 91 us
      {"ids in any case", upper, 10989, 1},
      {"a fact chunk", fact, 10989, 1},
      {"format chunk of 18 bytes", format18, 10989, 1},
      {"format tag 2", tag2, 10989, 1},
      {"stereo over an odd block", stereo, 11111, 2},  // 45 us a byte
      {"44100 Hz", fast, 43478, 1},                    // 23 us
  };
  for (const Case& c : cases) {
    Fresh();
    ASSERT_EQ(Play(c.wave), RunEnd::Returned) << c.what;
    std::vector<std::uint8_t> heard = AllCaptured();
    std::vector<std::uint8_t> expected = c.wave.samples;
    if (c.channels == 2) expected.pop_back();  // half a frame is not heard
    EXPECT_EQ(heard, expected) << c.what;
    for (const auto& chunk : headless::CapturedAudio()) {
      EXPECT_EQ(chunk.rateHz, c.rateHz) << c.what;
      EXPECT_EQ(chunk.channels, c.channels) << c.what;
    }
  }
}

TEST_F(WavePlayback, ReturnsOnlyWhenTheSoundHasPlayed) {
  const WaveFile wave = Mono(20000);  // 91 us a byte: 1.82 s in three blocks
  // If the player believed a terminal count left from before, it would take its first block as
  // finished at once and start the second over it. The second round plants such a bit to show that
  // it is ignored.
  for (bool oldTerminalCount : {false, true}) {
    Fresh();
    sandbox->Write("T.MRX", wave.Bytes());
    if (oldTerminalCount) {
      // A one-byte transfer that ended unseen leaves its bit in the status
      // register.
      for (auto [port, value] : {std::pair{0x0A, 0x05},
                                 {0x0B, 0x49},
                                 {0x0C, 0},
                                 {0x03, 0},
                                 {0x03, 0},
                                 {0x0A, 1},
                                 {0x22C, 0x14},
                                 {0x22C, 0},
                                 {0x22C, 0}})
        pc::OutPort(static_cast<std::uint16_t>(port),
                    static_cast<std::uint8_t>(value));
      // One byte takes at most 256 us, so 1000 us is enough for the planted transfer to end.
      headless::AdvanceMicros(1000);
    }
    std::int64_t returned = 0;
    ASSERT_EQ(support::RunScripted("",
                                   [&] {
                                     // The time is taken inside the run, directly after the player
                                     // returns, so nothing that happens later can hide an early
                                     // return.
                                     PlayWave(kWave);
                                     returned = host::NowMicros();
                                   }),
              RunEnd::Returned);
    const auto& chunks = headless::CapturedAudio();
    ASSERT_EQ(chunks.size(), 3u);
    // A block may start only when the one before it has played out: 7053 bytes at 91 us need
    // 641823 us.
    for (std::size_t i = 0; i + 1 < chunks.size(); ++i)
      EXPECT_GE(chunks[i + 1].queuedAtMicros - chunks[i].queuedAtMicros,
                static_cast<std::int64_t>(chunks[i].samples.size()) * 91)
          << oldTerminalCount;
    // The last block, 20000 - 2 * 7053 = 5894 bytes, must also be over before the player returns.
    EXPECT_GE(returned - chunks.back().queuedAtMicros,
              static_cast<std::int64_t>(chunks.back().samples.size()) * 91)
        << oldTerminalCount;
    EXPECT_GE(returned - chunks.front().queuedAtMicros, 20000 * 91);
    EXPECT_FALSE(pc::ReadSoundCardState().speakerOn);
    EXPECT_FALSE(pc::ReadSoundCardState().interruptPending);
    // Three blocks still give a single end-of-interrupt, in line with the port traces.
    EXPECT_EQ(pc::ReadSoundCardState().endOfInterrupts, 1);
  }
}

TEST_F(WavePlayback, WithSoundOffNothingIsTouched) {
  soundOn = 0;
  // This value would end the program with a message and the missing file would be created if
  // either were looked at. A plain return with no such file shows that the sound switch is tested
  // before both.
  pc::SetEnvironmentVariable("BLASTER", "ACB");
  pc::TracePorts(true);
  EXPECT_EQ(support::RunScripted("", [] { PlayWave("C:\\MISSING.MRX"); }),
            RunEnd::Returned);
  EXPECT_TRUE(pc::TracedPorts().empty());
  EXPECT_EQ(support::DosFileLength("C:\\MISSING.MRX"), std::nullopt);
  EXPECT_TRUE(headless::CapturedAudio().empty());
}

TEST_F(WavePlayback, FailuresEndTheProgramWithTheirMessage) {
  struct Case {
    const char* what;
    std::optional<std::string> blaster;
    std::optional<WaveFile> wave;  // nullopt: no file
    std::string message;
    // False only where the player gives up before it opens the file; opening a missing file
    // creates it.
    bool fileAfterwards;  // in the machine's DOS
  };
  // Each file breaks one header field. Zero or negative rates and a zero channel count have to be
  // refused before the rate is used to work out a time constant.
  WaveFile sixteenBit = Mono(10), noRate = Mono(10), noChannels = Mono(10),
           negativeRate = Mono(10);
  sixteenBit.bitsPerSample = 16;
  noRate.sampleRate = 0;
  noChannels.channels = 0;
  negativeRate.sampleRate = -11025;
  const Case cases[] = {
      {"no variable", std::nullopt, Mono(10),
       " No BLASTER Environment Variable Set!", true},
      {"port CB", "ACB D1", Mono(10), " No Port Base Address Given!", true},
      {"channel 8", "A220 D8", Mono(10), " Bad DMA Channel specified!", true},
      {"no card there", "A240 D1", Mono(10),
       " SoundBlaster Card Would Not Reset!", true},
      {"a missing file is left behind empty", "A220 D1", std::nullopt,
       " Bad Wave File Format", true},
      {"the variable comes before the file", std::nullopt, std::nullopt,
       " No BLASTER Environment Variable Set!", false},
      {"16 bits", "A220 D1", sixteenBit, " Bad Wave File Format", true},
      {"sample rate 0", "A220 D1", noRate, " Bad Wave File Format", true},
      {"no channels", "A220 D1", noChannels, " Bad Wave File Format", true},
      {"negative rate", "A220 D1", negativeRate, " Bad Wave File Format", true},
      {"another DMA channel", "A220 D3", Mono(10),
       " SoundBlaster DMA Transfer Timed Out!", true},
  };
  for (const Case& c : cases) {
    Fresh();
    pc::SetEnvironmentVariable("BLASTER", c.blaster.value_or(""));
    if (c.wave) sandbox->Write("T.MRX", c.wave->Bytes());
    const std::int64_t start = host::NowMicros();
    EXPECT_EQ(support::RunScripted("", [] { PlayWave(kWave); }),
              RunEnd::ProgramEnded)
        << c.what;
    // The message is expected on the top row of the text screen.
    EXPECT_EQ(support::TextRow(0), c.message) << c.what;
    const std::optional<std::int64_t> length = support::DosFileLength(kWave);
    EXPECT_EQ(length.has_value(), c.fileAfterwards) << c.what;
    if (!c.wave && c.fileAfterwards) {
      EXPECT_EQ(length, 0) << c.what;
    }
    // Bounds the waits for a card that does not answer or a transfer that does not end, measured
    // on the simulated clock.
    EXPECT_LT(host::NowMicros() - start, 4000000) << c.what;
  }
}

TEST_F(WavePlayback, InTheGraphicsModeTheMessageGoesOnTheActivePage) {
  pc::SetGraphicsMode();
  // The two pages are set apart so that the test can tell which one receives the text; with the
  // same page for both it would prove nothing.
  pc::SelectPages(1, 0);
  pc::SetEnvironmentVariable("BLASTER", "");
  EXPECT_EQ(Play(Mono(10)), RunEnd::ProgramEnded);
  // Counts the pixels of colour 15 on a page. The test asks only for more than 100 of them, so it
  // does not depend on the shapes of the letters.
  auto written = [](int page) {
    const std::uint8_t* pixels = pc::PagePixels(page);
    return std::count(pixels, pixels + pc::kScreenWidth * pc::kScreenHeight,
                      15);
  };
  EXPECT_GT(written(1), 100);
  EXPECT_EQ(written(0), 0);
}

TEST_F(WavePlayback, DataLengthsPastTheEndOfTheFile) {
  struct Case {
    const char* what;
    std::size_t samples;
    std::int32_t dataLength;
    std::size_t heardBytes;  // the file's samples, then zero bytes
  };
  // The header's length sets the block size, and what the file cannot supply is played as zero
  // bytes: 100 samples with a huge length give one block of 7053, of which 6953 are zero. Playing
  // stops once a block would get no bytes from the file, so 7053 samples with a length of 7054
  // have no second block.
  const Case cases[] = {
      {"twice the samples", 100, 200, 200},
      {"the file ends on a block", 7053, 7054, 7053},
      {"huge", 100, 0x7FFFFFFF, 7053},
      {"huge, no samples at all", 0, 0x7FFFFFFF, 0},
  };
  for (const Case& c : cases) {
    Fresh();
    WaveFile wave = Mono(c.samples);
    // Only the length in the header changes; the samples written to the file stay as they are.
    wave.dataLength = c.dataLength;
    ASSERT_EQ(Play(wave), RunEnd::Returned) << c.what;
    std::vector<std::uint8_t> expected = wave.samples;
    // Extends the samples with zeros up to the expected length; no case here makes them shorter.
    expected.resize(c.heardBytes, 0);
    EXPECT_EQ(AllCaptured(), expected) << c.what;
  }
}

}  // namespace
