/*
 * Turns queued card blocks into device frames, pulled through one resampler that lives as long as
 * the stream. Append converts samples to floats and queues them; Render refills a small chunk from
 * the queue, or with a fade and then silence when the queue is empty, and feeds it to the
 * resampler. The last level that the resampler took joins the two sides: fades in both directions
 * start from it. After enough silence the stream is at rest, and Render writes zeros without the
 * resampler until Append queues a block.
 */
#include "platform/present/audio_stream.h"

#include <samplerate.h>

#include <algorithm>
#include <numeric>

namespace host::present {
namespace {

// Card frames handed to the resampler at a time: small, so that a block
// arriving during silence cuts in within a few milliseconds.
constexpr std::size_t kChunkFrames = 32;
// Silence resampled after a sound before the resampler is known to hold
// nothing else; far longer than its filter.
constexpr std::int64_t kSettleMicros = 50000;

// Rounds down, so 4000 microseconds at 11025 Hz give 44 frames; short times at low rates can give
// 0, which callers that need progress raise to 1.
std::size_t FramesFor(std::int64_t micros, int rateHz) {
  return static_cast<std::size_t>(micros * rateHz / 1000000);
}

// Maps 0 to -1.0, 128 to 0.0 and 255 to 0.9921875.
float CardLevel(std::uint8_t sample) {
  return (static_cast<float>(sample) - 128.0f) / 128.0f;
}

}  // namespace

AudioStream::AudioStream(int deviceRateHz, int deviceChannels,
                         std::int64_t leadMicros)
    : deviceRateHz_(std::max(deviceRateHz, 1)),
      deviceChannels_(std::max(deviceChannels, 1)),
      leadMicros_(std::max<std::int64_t>(leadMicros, 0)),
      chunk_(kChunkFrames * 2) {
  int error = 0;
  resampler_ = src_new(SRC_SINC_FASTEST, 2, &error);
}

AudioStream::~AudioStream() {
  if (resampler_) src_delete(resampler_);
}

void AudioStream::Append(const std::uint8_t* samples, std::size_t frames,
                         int rateHz, int channels) {
  if (!resampler_ || !samples || frames == 0 || rateHz <= 0 ||
      (channels != 1 && channels != 2))
    return;
  Block block;
  block.rateHz = rateHz;
  block.stereo.resize(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const std::uint8_t* frame = samples + i * channels;
    block.stereo[2 * i] = CardLevel(frame[0]);
    block.stereo[2 * i + 1] = CardLevel(frame[channels - 1]);
  }
  if (blocks_.empty() && !chunkIsSound_) {
    // Sound starts from silence, or from a fade still under way: cut the
    // silence short, hold where the output stands for the lead, and fade in
    // from there.
    const std::size_t fade =
        std::clamp<std::size_t>(FramesFor(kFadeMicros, rateHz), 1, frames);
    // With 44 frames the gain runs from 1/45 to 44/45, so the first frame after the fade is the
    // first at full level.
    for (std::size_t i = 0; i < fade; ++i) {
      const float gain = static_cast<float>(i + 1) / (fade + 1);
      float& left = block.stereo[2 * i];
      float& right = block.stereo[2 * i + 1];
      left = levelLeft_ + (left - levelLeft_) * gain;
      right = levelRight_ + (right - levelRight_) * gain;
    }
    const std::size_t lead = FramesFor(leadMicros_, rateHz);
    std::vector<float> held(lead * 2);
    for (std::size_t i = 0; i < lead; ++i) {
      held[2 * i] = levelLeft_;
      held[2 * i + 1] = levelRight_;
    }
    block.stereo.insert(block.stereo.begin(), held.begin(), held.end());
    // Marks the rest of the silent chunk as used, so the next Render goes straight to the new
    // block.
    chunkNext_ = chunkFrames_;
    fadeLength_ = fadeDone_ = 0;
  }
  atRest_ = false;
  // Trimmed before the new block is queued, so that block stays whole and the total may exceed the
  // limit by its length.
  DropBacklog();
  blocks_.push_back(std::move(block));
}

void AudioStream::DropBacklog() {
  while (!blocks_.empty() && QueuedMicros() > kMaxBacklogMicros) {
    Block& front = blocks_.front();
    const std::int64_t excess = QueuedMicros() - kMaxBacklogMicros;
    const std::size_t left = front.stereo.size() / 2 - front.next;
    // At least one frame goes each time, since an excess shorter than a frame rounds to 0 and the
    // loop would not advance.
    const std::size_t drop = std::min(
        left, std::max<std::size_t>(FramesFor(excess, front.rateHz), 1));
    front.next += drop;
    if (front.next * 2 >= front.stereo.size()) blocks_.pop_front();
  }
}

std::int64_t AudioStream::QueuedMicros() const {
  std::int64_t micros = std::accumulate(
      blocks_.begin(), blocks_.end(), std::int64_t{0},
      [](std::int64_t sum, const Block& block) {
        return sum +
               static_cast<std::int64_t>(block.stereo.size() / 2 - block.next) *
                   1000000 / block.rateHz;
      });
  if (chunkIsSound_ && chunkRateHz_ > 0)
    micros += static_cast<std::int64_t>(chunkFrames_ - chunkNext_) * 1000000 /
              chunkRateHz_;
  return micros;
}

void AudioStream::FillChunk() {
  chunkNext_ = 0;
  if (blocks_.empty()) {
    FillSilence();
    return;
  }
  Block& block = blocks_.front();
  // A chunk never spans two blocks, because they may differ in rate: 100 frames go out as 32, 32,
  // 32 and 4.
  const std::size_t frames =
      std::min(kChunkFrames, block.stereo.size() / 2 - block.next);
  std::copy_n(block.stereo.begin() + 2 * block.next, 2 * frames,
              chunk_.begin());
  block.next += frames;
  chunkFrames_ = frames;
  chunkRateHz_ = block.rateHz;
  chunkIsSound_ = true;
  silentFrames_ = 0;
  if (block.next * 2 >= block.stereo.size()) blocks_.pop_front();
}

void AudioStream::FillSilence() {
  if (chunkRateHz_ == 0) chunkRateHz_ = deviceRateHz_;
  if (chunkIsSound_) {
    // The sound ran out with no block behind it: fade from its last level.
    chunkIsSound_ = false;
    fadeFromLeft_ = levelLeft_;
    fadeFromRight_ = levelRight_;
    fadeLength_ =
        std::max<std::size_t>(FramesFor(kFadeMicros, chunkRateHz_), 1);
    fadeDone_ = 0;
  }
  for (std::size_t i = 0; i < kChunkFrames; ++i) {
    float gain = 0;
    if (fadeDone_ < fadeLength_) {
      ++fadeDone_;
      // Counted up first, so the last fade frame has gain 0: a 32-frame fade runs from 31/32 down
      // to 0.
      gain = 1.0f - static_cast<float>(fadeDone_) / fadeLength_;
    } else {
      ++silentFrames_;
    }
    chunk_[2 * i] = fadeFromLeft_ * gain;
    chunk_[2 * i + 1] = fadeFromRight_ * gain;
  }
  chunkFrames_ = kChunkFrames;
  // At 8000 Hz this takes 400 silent frames; frames of the fade do not count.
  if (silentFrames_ >= FramesFor(kSettleMicros, chunkRateHz_)) atRest_ = true;
}

void AudioStream::Render(float* out, std::size_t frames) {
  // Zeroed first, so whatever the loop leaves unfilled, at rest or after a resampler error, is
  // silence.
  stereoOut_.assign(frames * 2, 0.0f);
  std::size_t produced = 0;
  while (resampler_ && produced < frames && !(atRest_ && blocks_.empty())) {
    if (chunkNext_ >= chunkFrames_) FillChunk();
    const double ratio = static_cast<double>(deviceRateHz_) / chunkRateHz_;
    if (ratio != ratio_) {
      // A new card rate takes effect at once rather than gliding.
      src_set_ratio(resampler_, ratio);
      ratio_ = ratio;
    }
    SRC_DATA data{};
    data.data_in = chunk_.data() + 2 * chunkNext_;
    data.input_frames = static_cast<long>(chunkFrames_ - chunkNext_);
    data.data_out = stereoOut_.data() + 2 * produced;
    data.output_frames = static_cast<long>(frames - produced);
    data.src_ratio = ratio;
    if (src_process(resampler_, &data) != 0) break;
    // The resampler may take only part of the chunk; the rest is offered again on the next pass or
    // the next call.
    chunkNext_ += static_cast<std::size_t>(data.input_frames_used);
    // Nothing may have been taken yet from a new chunk; then the previous level stands and the
    // index stays in range.
    if (chunkNext_ > 0) {
      levelLeft_ = chunk_[2 * chunkNext_ - 2];
      levelRight_ = chunk_[2 * chunkNext_ - 1];
    }
    produced += static_cast<std::size_t>(data.output_frames_gen);
  }
  for (std::size_t i = 0; i < frames; ++i) {
    const float left = stereoOut_[2 * i], right = stereoOut_[2 * i + 1];
    float* frame = out + i * deviceChannels_;
    if (deviceChannels_ == 1) {
      frame[0] = 0.5f * (left + right);
      continue;
    }
    frame[0] = left;
    frame[1] = right;
    std::fill(frame + 2, frame + deviceChannels_, 0.0f);
  }
}

}  // namespace host::present
