// The sound card's output through an SDL audio device, opened when the
// card first plays. Without a usable device the samples are dropped: the
// card keeps its time on the machine clock, so the game runs on silently.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/host.h"
#include "platform/present/audio_stream.h"
#include "platform/sdl/sdl_host.h"
#include "platform/session/session.h"
#include "platform/system/system.h"

namespace host {
namespace {

// Short device buffers keep the sound within a few tens of milliseconds of
// the game; about 10 ms at the usual rates.
constexpr int kBufferMicros = 10000;

// A device left silent this long is closed, so that an idle game does not
// keep the sound system busy: an open device wakes its thread every buffer,
// a few per cent of a core under a sound server. Opening it again at the
// next sound takes a few milliseconds, which the paced clock absorbs.
constexpr std::int64_t kIdleCloseMicros = 1000000;

// After a device went away, a sound looks for one again this often, so
// that a restarted sound server is found without a flood of attempts.
constexpr std::int64_t kRetryMicros = 2000000;

SDL_AudioDeviceID device = 0;
std::int64_t soundEndsMicros = 0;  // real time when the queued sound ends
bool deviceFailed = false;
bool failureTold = false;
bool retryAfterLoss = false;
std::int64_t retryAtMicros = 0;
std::unique_ptr<present::AudioStream> stream;
int deviceChannels = 2;

void SDLCALL FillDeviceBuffer(void*, Uint8* bytes, int length) {
  const auto frames =
      static_cast<std::size_t>(length) /
      (sizeof(float) * static_cast<std::size_t>(deviceChannels));
  stream->Render(reinterpret_cast<float*>(bytes), frames);
}

Uint16 BufferFrames(int rateHz) {
  Uint16 frames = 64;
  while (frames < 4096 && frames * 2 <= rateHz / (1000000 / kBufferMicros))
    frames *= 2;
  return frames;
}

bool Fail(const char* what, const char* detail) {
  if (!failureTold)
    std::fprintf(stderr, "morlex: %s (%s); the game plays without sound\n",
                 what, detail);
  failureTold = true;
  deviceFailed = true;
  retryAtMicros = sdl::RealMicros() + kRetryMicros;
  return false;
}

// Sound libraries print complaints of their own while a device is looked
// for; the game says what matters once, in its own words.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(os::SilenceErrorStream()) {}
  ~QuietStandardError() { os::RestoreErrorStream(saved_); }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

SDL_AudioDeviceID OpenDeviceQuietly(SDL_AudioSpec& obtained) {
  const QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec preferred{};
  char* name = nullptr;
  int rateHz = 48000;
  if (SDL_GetDefaultAudioInfo(&name, &preferred, 0) == 0 && preferred.freq > 0)
    rateHz = preferred.freq;
  SDL_free(name);
  SDL_AudioSpec wanted{};
  wanted.freq = rateHz;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 2;
  wanted.samples = BufferFrames(rateHz);
  wanted.callback = FillDeviceBuffer;
  const SDL_AudioDeviceID opened = SDL_OpenAudioDevice(
      nullptr, 0, &wanted, &obtained,
      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (opened == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return opened;
}

bool OpenDevice() {
  SDL_AudioSpec obtained{};
  device = OpenDeviceQuietly(obtained);
  if (device == 0)
    return Fail("no sound device could be opened", SDL_GetError());
  deviceChannels = obtained.channels;
  // The device asks for a buffer while it plays the one before: two
  // buffers in hand let a sound's next block arrive as the last one ends.
  const std::int64_t leadMicros =
      2 * std::int64_t{obtained.samples} * 1000000 / std::max(obtained.freq, 1);
  stream = std::make_unique<present::AudioStream>(
      obtained.freq, obtained.channels, leadMicros);
  if (!stream->Ready()) {
    SDL_CloseAudioDevice(device);
    device = 0;
    return Fail("the sound resampler could not start", "libsamplerate");
  }
  SDL_PauseAudioDevice(device, 0);
  return true;
}

}  // namespace

void QueueAudio(const std::uint8_t* samples, std::size_t frames, int rateHz,
                int channels) {
  // A headless replay has no sound to play.
  if (session::Headless()) return;
  if (deviceFailed) {
    if (!retryAfterLoss || sdl::RealMicros() < retryAtMicros) return;
    deviceFailed = false;
  }
  if (device == 0 && !OpenDevice()) return;
  SDL_LockAudioDevice(device);
  stream->Append(samples, frames, rateHz, channels);
  const std::int64_t queuedMicros = stream->QueuedMicros();
  SDL_UnlockAudioDevice(device);
  soundEndsMicros = sdl::RealMicros() + queuedMicros;
}

namespace sdl {

void CloseAudio() {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device = 0;
  stream.reset();
}

// SDL stops asking a lost device for samples, so the stream would never run
// dry and the device would never be opened again. Letting it go now means
// the next sound looks for a device afresh, and while there is none, a
// sound now and then: the same one come back, or another.
void AudioDeviceRemoved(SDL_AudioDeviceID which) {
  if (device == 0 || which != device) return;
  std::fprintf(stderr,
               "morlex: the sound device went away; the next sound looks "
               "for one again\n");
  CloseAudio();
  retryAfterLoss = true;
}

void CloseIdleAudio() {
  if (device == 0 || RealMicros() < soundEndsMicros + kIdleCloseMicros) return;
  SDL_LockAudioDevice(device);
  const bool idle = stream->Idle();
  SDL_UnlockAudioDevice(device);
  if (idle)
    CloseAudio();
  else
    soundEndsMicros = RealMicros();  // still playing: look again later
}

std::int64_t NextAudioCheckMicros() {
  return device == 0 ? kNoDeadline : soundEndsMicros + kIdleCloseMicros;
}

}  // namespace sdl
}  // namespace host
