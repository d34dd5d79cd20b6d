/*
 * Drives the emulated sound card as a program would, through port writes and reads, and checks the
 * captured audio, the status bits and the machine time. To play a block, a test places samples in
 * conventional memory, programs the DMA channel and then sends the DSP its command and length;
 * PollUntil waits for the end. Further tests cover the DMA registers and the memory allocator on
 * their own. The machine is global state, so the fixture renews it before a test, and the tests
 * that play a table of cases renew it for each case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "platform/devices/conventional_memory.h"
#include "platform/devices/dma.h"
#include "platform/devices/port_trace.h"
#include "platform/devices/sound_devices.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "support/machine.h"
#include "support/sound.h"

namespace {

namespace headless = host::headless;

using Writes = std::vector<std::pair<std::uint16_t, std::uint8_t>>;

// Writes in the given order, which matters: 16-bit values go to one port as low byte, then high
// byte.
void Out(const Writes& writes) {
  for (auto [port, value] : writes) pc::OutPort(port, value);
}

// Channel 1 set up for a single memory-to-card transfer of count + 1 bytes.
void ProgramChannel1(std::uint32_t physical, std::uint16_t count,
                     std::uint8_t mode = 0x49) {
  // Masks the channel while it is changed, resets the flip-flop so that the next byte counts as
  // the low one, and unmasks at the end. Physical address 0x12345 goes out as 0x45 and 0x23 to
  // port 0x02 and 0x01 to the page port 0x83.
  Out({{0x0A, 0x05},
       {0x0C, 0},
       {0x0B, mode},
       {0x02, physical & 0xFF},
       {0x02, (physical >> 8) & 0xFF},
       {0x83, (physical >> 16) & 0xFF},
       {0x03, count & 0xFF},
       {0x03, count >> 8},
       {0x0A, 0x01}});
}

// Returns the physical address, segment * 16 + offset, as the DMA controller knows nothing of
// segments.
std::uint32_t PlaceSamples(const std::vector<std::uint8_t>& samples) {
  const pc::FarPointer block = pc::AllocateConventional(samples.size());
  std::memcpy(pc::ConventionalBytes(block), samples.data(), samples.size());
  return block.segment * 16u + block.offset;
}

// Joins the chunks, so a test need not know where one ends and the next begins.
std::vector<std::uint8_t> AllCaptured() {
  std::vector<std::uint8_t> all;
  for (const auto& chunk : headless::CapturedAudio())
    all.insert(all.end(), chunk.samples.begin(), chunk.samples.end());
  return all;
}

// Polls a status port until `bit` shows; the machine time it showed at, or
// -1 when it did not within `seconds`.
std::int64_t PollUntil(std::uint16_t port, std::uint8_t bit, double seconds) {
  const std::int64_t limit = host::NowMicros() + std::int64_t(seconds * 1e6);
  while (host::NowMicros() < limit) {
    // The time is noted before the read, so the result does not include what the read itself
    // takes. The read may also clear the bit, as with port 0x08, so a caller cannot count on
    // seeing it again.
    const std::int64_t at = host::NowMicros();
    if (pc::InPort(port) & bit) return at;
  }
  return -1;
}

class SoundCard : public ::testing::Test {
 protected:
  void SetUp() override { support::FreshMachine(); }
};

TEST_F(SoundCard, PortsWithoutADeviceReadFFAndALaterClaimWins) {
  EXPECT_EQ(pc::InPort(0x300), 0xFF);
  EXPECT_EQ(pc::InPort(0x22A), 0xFF);  // nothing ready yet: the last byte
  // Claims 0x22A alone; 0x22E next to it must still be answered by the card.
  support::StuckPort stuck(0x12);
  pc::AttachPorts(0x22A, 0x22A, stuck);
  EXPECT_EQ(pc::InPort(0x22A), 0x12);
  EXPECT_EQ(pc::InPort(0x22E), 0x7F);
}

TEST_F(SoundCard, DspAnswersAaOnlyAfterTheLineWentUpAndDown) {
  // Writing 0 without a 1 before it is no reset, so no answer may come.
  pc::OutPort(0x226, 0);
  EXPECT_EQ(PollUntil(0x22E, 0x80, 0.1), -1);

  pc::OutPort(0x226, 1);
  pc::OutPort(0x226, 0);
  const std::int64_t released = host::NowMicros();
  const std::int64_t answered = PollUntil(0x22E, 0x80, 0.1);
  ASSERT_NE(answered, -1);
  EXPECT_LE(answered - released, 1000);
  EXPECT_EQ(pc::InPort(0x22A), 0xAA);
  EXPECT_EQ(pc::InPort(0x22E) & 0x80, 0);  // the byte has been taken
}

TEST_F(SoundCard, PlaysABlockFromDmaMemoryAtTheTimeConstantsRate) {
  const std::vector<std::uint8_t> samples = support::CountingSamples(3000);
  ProgramChannel1(PlaceSamples(samples), 2999);
  const std::uint8_t timeConstant = 165;  // 91 us a byte
  // The time per byte is 256 - 165 = 91 microseconds. 0xD1 turns the speaker on, 0x40 announces
  // the time constant, and mixer register 0x22 is set to full master volume.
  Out({{0x22C, 0xD1},
       {0x22C, 0x40},
       {0x22C, timeConstant},
       {0x224, 0x22},
       {0x225, 0xFF}});
  // Reading the DMA status clears its end bits, so the bit awaited below can come only from this
  // block.
  pc::InPort(0x08);
  const std::int64_t start = host::NowMicros();
  // The length is sent less one, low byte first: 0x0BB7 is 2999, for 3000 samples.
  Out({{0x22C, 0x14}, {0x22C, 0xB7}, {0x22C, 0x0B}});

  // The whole block is captured as soon as it starts, before its playing time has passed.
  ASSERT_EQ(headless::CapturedAudio().size(), 1u);
  const auto& chunk = headless::CapturedAudio()[0];
  EXPECT_EQ(chunk.samples, samples);
  EXPECT_EQ(chunk.channels, 1);
  EXPECT_EQ(chunk.rateHz, 10989);  // 1000000 / 91
  EXPECT_EQ(chunk.queuedAtMicros, start);

  EXPECT_TRUE(pc::ReadSoundCardState().speakerOn);
  // 3000 bytes at 91 microseconds take 273000 microseconds, and the end must show at exactly that
  // time.
  EXPECT_EQ(PollUntil(0x08, 0x02, 1.0), start + 3000 * 91);
  EXPECT_EQ(pc::InPort(0x08) & 0x02, 0);  // the read cleared it
  EXPECT_TRUE(pc::ReadSoundCardState().interruptPending);
  // Reading this port acknowledges the interrupt; until then it stays pending.
  pc::InPort(0x22E);
  EXPECT_FALSE(pc::ReadSoundCardState().interruptPending);
}

TEST_F(SoundCard, StereoAlternatesAcrossBlocksAtHalfTheRate) {
  const std::vector<std::uint8_t> samples = support::CountingSamples(10);
  const std::uint32_t at = PlaceSamples(samples);
  // 256 - 0xD3 is 45 microseconds a byte. The value 0x22 in mixer register 0x0E switches to
  // stereo, where two bytes make one frame, hence half the rate.
  Out({{0x22C, 0xD1},
       {0x22C, 0x40},
       {0x22C, 0xD3},  // 45 us a byte
       {0x224, 0x22},
       {0x225, 0xFF},
       {0x224, 0x0E},
       {0x225, 0x22}});
  // Two blocks of five bytes: the fifth byte is a left sample whose right partner is the first
  // byte of the second block. Chunks must still hold whole pairs.
  for (std::uint32_t half : {0u, 5u}) {
    ProgramChannel1(at + half, 4);
    Out({{0x22C, 0x14}, {0x22C, 4}, {0x22C, 0}});
    ASSERT_NE(PollUntil(0x08, 0x02, 1.0), -1);
  }
  EXPECT_EQ(AllCaptured(), samples);
  for (const auto& chunk : headless::CapturedAudio()) {
    EXPECT_EQ(chunk.channels, 2);
    EXPECT_EQ(chunk.rateHz, 11111);  // 1000000 / 45 / 2
    EXPECT_EQ(chunk.samples.size() % 2, 0u);
  }
}

TEST_F(SoundCard, MasterVolumeAndSpeakerShapeTheOutput) {
  struct Case {
    const char* what;
    Writes setup;
    std::vector<std::uint8_t> heard;  // of samples 0, 128, 255
  };
  // At the reset level the centre 128 stays while 0 and 255 move in to 52 and 204. With the
  // speaker off nothing is captured.
  const Case cases[] = {
      {"full volume",
       {{0x22C, 0xD1}, {0x224, 0x22}, {0x225, 0xFF}},
       {0, 128, 255}},
      {"mixer reset level",
       {{0x22C, 0xD1}, {0x224, 0x00}, {0x225, 0x00}},
       {52, 128, 204}},
      {"speaker off", {{0x224, 0x22}, {0x225, 0xFF}}, {}},
  };
  for (const Case& c : cases) {
    support::FreshMachine();
    ProgramChannel1(PlaceSamples({0, 128, 255}), 2);
    Out(c.setup);
    Out({{0x22C, 0x14}, {0x22C, 2}, {0x22C, 0}});
    EXPECT_EQ(AllCaptured(), c.heard) << c.what;
    // The block takes its time whether it is heard or not.
    EXPECT_NE(PollUntil(0x08, 0x02, 0.1), -1) << c.what;
  }
}

TEST_F(SoundCard, ABlockThatTheDmaChannelCannotFeedNeverEnds) {
  struct Case {
    const char* what;
    Writes dma;
    // Sent to the DSP, which counts its bytes separately from the DMA channel.
    std::uint16_t dspLength;  // - 1
    bool terminalCount, interrupt;
  };
  // Ten bytes for the channel. No address is set, as these cases look at the counting and not at
  // the data.
  const Writes channel1Count9 = {{0x0A, 0x05}, {0x0B, 0x49}, {0x0C, 0},
                                 {0x03, 9},    {0x03, 0},    {0x0A, 0x01}};
  // When the DSP wants 20 bytes and DMA ends after 10, the terminal count shows but no interrupt
  // comes. When the DSP wants 5, it raises the interrupt while the channel still has 5 to go.
  const Case cases[] = {
      {"as programmed", channel1Count9, 9, true, true},
      {"channel left masked",
       {{0x0B, 0x49}, {0x0C, 0}, {0x03, 9}, {0x03, 0}},
       9,
       false,
       false},
      {"device-to-memory mode",
       {{0x0B, 0x45}, {0x0C, 0}, {0x03, 9}, {0x03, 0}, {0x0A, 0x01}},
       9,
       false,
       false},
      {"another channel",
       {{0x0B, 0x4B}, {0x0C, 0}, {0x07, 9}, {0x07, 0}, {0x0A, 0x03}},
       9,
       false,
       false},
      {"DMA count shorter", channel1Count9, 19, true, false},
      {"DMA count longer", channel1Count9, 4, false, true},
  };
  for (const Case& c : cases) {
    support::FreshMachine();
    Out(c.dma);
    Out({{0x22C, 0xD1},
         {0x22C, 0x14},
         {0x22C, c.dspLength & 0xFF},
         {0x22C, c.dspLength >> 8}});
    // The mask 0x0F takes in the end bits of channels 0 to 3, so the end of a wrong channel would
    // be noticed too.
    EXPECT_EQ(PollUntil(0x08, 0x0F, 5.0) != -1, c.terminalCount) << c.what;
    EXPECT_EQ(pc::ReadSoundCardState().interruptPending, c.interrupt) << c.what;
  }
}

TEST_F(SoundCard, HighSpeedBlockKeepsTheDspBusyUntilItEnds) {
  ProgramChannel1(PlaceSamples(support::CountingSamples(100)), 99);
  // 256 - 0xEA is 22 microseconds a byte. Command 0x48 sets the length, again less one, and 0x91
  // starts the high-speed block.
  Out({{0x22C, 0xD1},
       {0x22C, 0x40},
       {0x22C, 0xEA},  // 22 us a byte
       {0x224, 0x22},
       {0x225, 0xFF},
       {0x22C, 0x48},
       {0x22C, 99},
       {0x22C, 0},
       {0x22C, 0x91}});
  const std::int64_t start = host::NowMicros();
  // 0xD3 would turn the speaker off, so finding it still on after the block proves that the
  // command was dropped.
  pc::OutPort(0x22C, 0xD3);  // dropped: the block is still playing
  EXPECT_EQ(pc::InPort(0x22C) & 0x80, 0x80);
  EXPECT_EQ(PollUntil(0x08, 0x02, 1.0), start + 100 * 22);
  EXPECT_EQ(pc::InPort(0x22C) & 0x80, 0);
  EXPECT_TRUE(pc::ReadSoundCardState().speakerOn);
  EXPECT_EQ(AllCaptured(), support::CountingSamples(100));
}

TEST_F(SoundCard, DmaRegistersReadBackThroughTheFlipFlop) {
  Out({{0x0C, 0}, {0x04, 0x34}, {0x04, 0x12}, {0x05, 0x78}, {0x05, 0x56}});
  // Resets the flip-flop so that reading starts with the low byte, 0x34 of address 0x1234.
  pc::OutPort(0x0C, 0);
  EXPECT_EQ(pc::InPort(0x04), 0x34);
  EXPECT_EQ(pc::InPort(0x04), 0x12);
  EXPECT_EQ(pc::InPort(0x05), 0x78);
  EXPECT_EQ(pc::InPort(0x05), 0x56);
  // The second controller on even ports.
  Out({{0xD8, 0}, {0xC4, 0xCD}, {0xC4, 0xAB}});
  pc::OutPort(0xD8, 0);
  EXPECT_EQ(pc::InPort(0xC4), 0xCD);
  EXPECT_EQ(pc::InPort(0xC4), 0xAB);
}

TEST_F(SoundCard, SecondControllerMovesWordsFromWordAddresses) {
  // A separate controller object, written to directly, so the machine's own DMA state plays no
  // part.
  pc::DmaControllers dma;
  // Word address 1000h on page 3 (bit 0 of the page is not used) is
  // physical 22000h; a count of 1 is two words.
  for (auto [port, value] : Writes{{0xD6, 0x49},
                                   {0xD8, 0},
                                   {0xC4, 0x00},
                                   {0xC4, 0x10},
                                   {0x8B, 0x03},
                                   {0xC6, 1},
                                   {0xC6, 0},
                                   {0xD4, 0x01}})
    dma.Write(port, value);
  std::uint8_t* memory = pc::PhysicalMemory();
  for (int i = 0; i < 4; ++i)
    memory[0x22000 + i] = static_cast<std::uint8_t>(i + 1);
  std::uint8_t out[8] = {};
  // Eight bytes are asked for, but the two words of the count allow just four.
  EXPECT_EQ(dma.Pull(5, out, 8, 0, 1), 4u);
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4),
            (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST_F(SoundCard, ConventionalBlocksNeverCrossA64KiBBoundaryOrOverlap) {
  // First and last physical address of each block so far, both inclusive.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks;
  for (std::size_t size :
       {7053u, 40000u, 30000u, 65536u, 1u, 0u, 20000u, 50000u, 7053u, 12345u}) {
    const pc::FarPointer block = pc::AllocateConventional(size);
    ASSERT_FALSE(block.segment == 0 && block.offset == 0) << size;
    const std::uint32_t first = block.segment * 16u + block.offset;
    // A block of size 0 is treated as one byte long, so it too needs an address of its own.
    const std::uint32_t last = first + std::max<std::uint32_t>(size, 1) - 1;
    // Equal upper bits mean that both ends lie in the same 64 KiB page. The 65536 byte block
    // passes only if it starts on a boundary.
    EXPECT_EQ(first >> 16, last >> 16) << size;
    for (auto [otherFirst, otherLast] : blocks)
      EXPECT_TRUE(last < otherFirst || first > otherLast) << size;
    blocks.push_back({first, last});
  }
  // One byte more than a page cannot fit without crossing a boundary, so the null pointer comes
  // back.
  EXPECT_EQ(pc::AllocateConventional(65537).segment, 0);

  // Conventional memory runs out below 640 KiB; freeing makes room again.
  std::vector<pc::FarPointer> filled;
  // Allocates until segment 0 reports that no room is left.
  for (pc::FarPointer b; (b = pc::AllocateConventional(60000)).segment;)
    filled.push_back(b);
  // 640 KiB has ten 64 KiB pages, and a page holds at most one block of 60000 bytes. The 65536
  // byte block above still fills a page, so fewer than ten fit.
  EXPECT_LT(filled.size(), 10u);
  ASSERT_FALSE(filled.empty());
  pc::FreeConventional(filled.back());
  EXPECT_NE(pc::AllocateConventional(60000).segment, 0);
}

TEST_F(SoundCard, EndOfInterruptReachesTheFirstController) {
  // Four writes, of which one counts: 0x20 to port 0x20. 0x0B is another command, port 0xA0
  // belongs to the second controller, and port 0x21 is the interrupt mask, which reads back.
  Out({{0x20, 0x20}, {0x20, 0x0B}, {0xA0, 0x20}, {0x21, 0xB8}});
  EXPECT_EQ(pc::ReadSoundCardState().endOfInterrupts, 1);
  EXPECT_EQ(pc::InPort(0x21), 0xB8);
}

}  // namespace
