// The sound card's blocks to the page's Web Audio, which plays each right
// behind the one before and resamples it to its own rate. Until the player
// first acts the page has no audio context (browsers allow none before),
// and without a device the game plays on silently, as on the desktop.
#include <emscripten.h>

#include "platform/host.h"

namespace host {

// clang-format off
EM_JS(void, page_queue_audio, (const std::uint8_t* samples, int frames,
                               int rateHz, int channels), {
  Module.page.queueAudio(samples, frames, rateHz, channels);
});
// clang-format on

void QueueAudio(const std::uint8_t* samples, std::size_t frames, int rateHz,
                int channels) {
  if (frames == 0 || rateHz <= 0 || channels < 1) return;
  page_queue_audio(samples, static_cast<int>(frames), rateHz, channels);
}

}  // namespace host
