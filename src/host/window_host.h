// The SDL2 window: the adapter's picture at 4:3, the wall clock pacing the
// virtual one, the keyboard into the BIOS buffer, the FM output to the
// sound device.
#pragma once
#include <SDL.h>

#include <chrono>

#include "host/gamepad.h"
#include "host/render.h"
#include "host/scaler.h"
#include "host/session.h"

namespace host {

class WindowHost : public Session {
public:
  using Session::Session;
  ~WindowHost() override;

  // Opens the window and, if there is one, the sound device (a one-line
  // notice when there is none). Returns false with a one-line `error`.
  bool open(std::string &error);
  bool has_sound() const { return audio_ != 0; }
  bool sound_playing() const {
    return audio_ && SDL_GetAudioDeviceStatus(audio_) == SDL_AUDIO_PLAYING;
  }
  // After power on: the wall clock starts to pace the machine's clock.
  void begin();

  pc::Time idle_until(pc::Time until) override;
  void frame_ready() override;
  void poll() override;

protected:
  void play_samples(const int16_t *frames, size_t count) override;

private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point wall_of(pc::Time time) const;
  pc::Time time_of(Clock::time_point wall) const;
  void keep_pace_reasonable();
  void handle(const SDL_Event &event);
  void pump_events();
  void stop_if_closed();
  void update_picture();
  // The focus pause: the machine's clock and its sound stop, and go on
  // from where they were.
  void pause_machine();
  void resume_machine();
  void wait_while_paused();
  // At a halt, the picture finished: the screenshot asked for, the pause.
  void halt_comforts();
  // Scales the part `changed` of the picture into the window and shows it.
  void show(Rect changed);
  bool blink_phase() const;
  bool cursor_phase() const;

  // The window is drawn on its surface by our own scaler: a blinking cursor
  // then sends a few hundred pixels to the display, not the whole window.
  SDL_Window *window_ = nullptr;
  Scaler scaler_;
  std::vector<uint32_t> area_pixels_; // the 4:3 picture area, scaled
  SDL_AudioDeviceID audio_ = 0;
  int audio_bytes_per_ms_ = 0;

  Clock::time_point wall_origin_;
  pc::Time time_origin_ = 0;
  Clock::time_point last_pump_, last_present_;
  bool closed_ = false;
  bool key_arrived_ = false;
  bool dirty_ = true; // the whole window must be drawn again
  bool paused_ = false;
  bool screenshot_asked_ = false; // taken at the next halt: a finished picture
  Gamepad gamepad_;

  pc::Picture last_picture_;
  bool have_picture_ = false;
  bool shown_blink_ = true, shown_cursor_ = true;
  Image image_, shown_image_;
};

} // namespace host
