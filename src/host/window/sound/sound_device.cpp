#include "host/window/sound/sound_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace host {

namespace {

// The sound libraries print their own complaints when there is no device;
// the caller's one-line notice says enough.
class QuietStderr {
public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(2);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0)
      dup2(null, 2);
    if (null >= 0)
      ::close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      ::close(saved_);
    }
  }

private:
  int saved_ = -1;
};

} // namespace

SoundDevice::SoundDevice(SoundRing *shared)
    : own_(shared ? nullptr : new SoundRing), ring_(shared ? shared : own_.get()) {}

bool SoundDevice::open(int rate, std::string &error, bool record_takes) {
  if (device_) {
    end_stream(record_takes); // opened once; each program's stream starts afresh
    return true;
  }
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024; // 21 ms a take: the bound of the latency, half the wake-ups of 512
  want.callback = &SoundDevice::take;
  want.userdata = this;
  // A device opened again (an exec that failed) starts a stream of its own.
  ring_->reset(record_takes);
  // SDL converts to whatever the device takes; the callback sees `want`.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    error = SDL_GetError();
    return false;
  }
  rate_ = rate;
  frames_per_take_ = have.samples;
  return true;
}

void SoundDevice::start() {
  if (device_)
    SDL_PauseAudioDevice(device_, 0);
}

void SoundDevice::pause() {
  if (device_)
    SDL_PauseAudioDevice(device_, 1);
}

void SoundDevice::drain(int max_ms) {
  if (!device_)
    return;
  int64_t give_up = wall_ns() + int64_t(max_ms) * 1'000'000;
  while (consumed() < pushed() && wall_ns() < give_up)
    SDL_Delay(2);
  ring_->stop_waiting();
  // The last take travels on to the device before it closes.
  SDL_Delay(static_cast<Uint32>(2 * frames_per_take_ * 1000 / rate_ + 1));
}

void SoundDevice::close() {
  if (!device_)
    return;
  ring_->stop_waiting();
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void SoundDevice::end_stream(bool record_takes) {
  if (!device_)
    return;
  ring_->stop_waiting();
  SDL_PauseAudioDevice(device_, 1);
  SDL_LockAudioDevice(device_);
  ring_->reset(record_takes);
  SDL_UnlockAudioDevice(device_);
}

void SDLCALL SoundDevice::take(void *self, Uint8 *stream, int len) {
  static_cast<SoundDevice *>(self)->ring_->take(reinterpret_cast<int16_t *>(stream),
                                                static_cast<size_t>(len) / 4);
}

} // namespace host
