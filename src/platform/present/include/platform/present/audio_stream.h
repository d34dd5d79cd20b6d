// The sound card's output on its way to an audio device: unsigned 8-bit
// blocks at the card's rate in, one continuous stream of float frames at
// the device's rate out. Between blocks the stream carries the card's
// silence (the 8-bit midpoint, 0.0); where sound starts from silence or
// stops short of the next block, a few milliseconds of fade keep the
// speaker from clicking. Not synchronised: the caller serialises Append and
// Render (the SDL host holds its audio device lock around Append).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct SRC_STATE_tag;

namespace host::present {

class AudioStream {
 public:
  // deviceChannels 1 gets the card's channels mixed; more than 2 get the
  // card's left and right in the first two and silence in the rest.
  // leadMicros of silence go before a sound that starts from silence: the
  // card hands over a sound's next block only when the one before has
  // ended, and a device that asks for its buffers ahead of what it plays
  // needs that much in hand for the blocks to meet.
  AudioStream(int deviceRateHz, int deviceChannels,
              std::int64_t leadMicros = 0);
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // False when the resampler could not be made; the stream is then silent.
  bool Ready() const { return resampler_ != nullptr; }

  // One block of the card: `frames` frames of `channels` (1 or 2) unsigned
  // 8-bit samples, interleaved, at rateHz. Queued behind what is not yet
  // rendered; of what waits before it, no more than kMaxBacklogMicros is
  // kept (dropped from the front), so that a stalled device never lets the
  // sound lag far behind play.
  void Append(const std::uint8_t* samples, std::size_t frames, int rateHz,
              int channels);

  // Fills `frames` device frames (interleaved, deviceChannels each).
  void Render(float* out, std::size_t frames);

  // Card time queued and not yet taken by Render.
  std::int64_t QueuedMicros() const;

  // Nothing queued and the output settled at silence: the device can be
  // let go without a click.
  bool Idle() const { return blocks_.empty() && atRest_; }

  static constexpr std::int64_t kFadeMicros = 4000;
  static constexpr std::int64_t kMaxBacklogMicros = 150000;

 private:
  struct Block {
    int rateHz = 0;
    std::vector<float> stereo;  // left, right, left, right...
    std::size_t next = 0;       // frame index
  };

  void FillChunk();
  void FillSilence();
  void DropBacklog();

  int deviceRateHz_;
  int deviceChannels_;
  std::int64_t leadMicros_;
  SRC_STATE_tag* resampler_ = nullptr;
  std::deque<Block> blocks_;

  // The card frames being resampled, and the rate they came at.
  std::vector<float> chunk_;
  std::size_t chunkFrames_ = 0, chunkNext_ = 0;
  int chunkRateHz_ = 0;
  bool chunkIsSound_ = false;  // card samples, not silence or a fade
  double ratio_ = 0;

  // The last card frame taken by the resampler, and the fade from it back
  // to silence.
  float levelLeft_ = 0, levelRight_ = 0;
  float fadeFromLeft_ = 0, fadeFromRight_ = 0;
  std::size_t fadeDone_ = 0, fadeLength_ = 0;
  // Silent card frames resampled since the last sound: once the resampler
  // holds nothing but silence, silence is written without it.
  std::size_t silentFrames_ = 0;
  bool atRest_ = true;

  std::vector<float> stereoOut_;
};

}  // namespace host::present
