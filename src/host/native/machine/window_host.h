// native/machine/: the machine's process of a native run. Its start, headless
// or behind a window (native_run.cpp, window_start.h), the host that shows
// the run through a monitor at the other end of the cable (window_host.h,
// linked_monitor.h), and F12's screenshots (screenshot.h). No SDL here: a
// program links this room and not the window's.
//
// The window's host: the adapter's picture at 4:3, the keyboard into the BIOS
// buffer, the FM output to the sound device, through a Monitor (the window
// in this process, or at the other end of the link). The virtual clock is
// paced by the sound device while one is open (the machine runs as fast as
// the device takes its sound, a short lead ahead of it), by the wall clock
// otherwise.
#pragma once
#include <chrono>
#include <deque>
#include <memory>
#include <optional>

#include "host/native/cable/monitor.h"
#include "host/native/machine/speech_device.h"
#include "host/native/machine/window_overlays.h"
#include "host/picture/presenter.h"
#include "host/run/session/session.h"
#include "host/run/session/wall_pace.h"

namespace host {

class LinkedMonitor;

class WindowHost : public Session {
public:
  using Session::Session;
  ~WindowHost() override;

  // The window it shows on (open() needs one): the window at the other end
  // of the cable, or, in tests, an SdlMonitor in this process.
  void use_monitor(std::unique_ptr<Monitor> monitor) { monitor_ = std::move(monitor); }
  // Loads go to the window's snapshots first, over `link` (held_snapshot.h).
  void use_snapshots(LinkedMonitor *link) { snapshots_ = link; }
  bool uses_snapshots() const { return snapshots_ != nullptr; }
  // Opens the window and, if there is one, the sound device (a one-line
  // notice when there is none). Returns false with a one-line `error`.
  bool open(std::string &error);
  bool has_sound() const { return sound_->is_open(); }
  bool plays_sound() const override { return has_sound(); }
  bool sound_playing() const { return sound_->playing(); }
  // After power on: the sound device or the wall clock starts to pace the
  // machine's clock.
  void begin() override;

  // What the title says of a live run ("live", "live: connection
  // lost..."); empty for none.
  void set_live_note(const std::string &note);

  void frame_ready() override;
  void fm_register_written(uint8_t reg, uint8_t value) override;

protected:
  pc::Time wait_until(pc::Time until) override;
  void on_poll() override;
  void play_samples(const int16_t *frames, size_t count) override;
  void sound_finished() override;
  void went_live() override;
  void show_note(const std::string &note) override;
  void sound_resumed() override;
  bool steers_replays() const override { return true; }
  bool load_elsewhere(const std::string &first, const std::vector<std::string> &options) override;
  void replay_changed() override;
  void switch_offer(const std::string &name) override;
  bool paces_by_wall() const override { return true; }

private:
  using Clock = std::chrono::steady_clock;
  // A halt's wait, paced by the sound device or by the wall clock.
  pc::Time idle_by_device(pc::Time until);
  pc::Time idle_by_wall_clock(pc::Time until);
  // Device pacing: frame n of the FM output is the sound at time_at(n).
  uint64_t frame_at(pc::Time time) const;
  uint64_t sound_lead() const;
  pc::Time time_at(uint64_t frame) const;
  // Waits until the device has taken `frame` (true) or a key arrived
  // (false), handling the window's events each time the device wakes it.
  bool wait_for_device(uint64_t frame);
  void give_up_sound(const char *why);
  // The sound device, or a one-line notice that there is none.
  void open_sound();
  // Waits for an event until `wake` at the latest (sooner when a
  // controller's repeat is due) and handles what came; a key sets
  // key_arrived_.
  void wait_for_event(Clock::time_point wake);
  // How every wait ends: a closed window ends the run.
  void after_wait();
  void handle(const WindowEvent &event);
  void pump_events();
  void stop_if_closed();
  // Brings the window up to date with the adapter (all of it when dirty_).
  void show();
  // The focus pause: the machine's clock and its sound stop, and go on
  // from where they were.
  void pause_machine();
  void resume_machine();
  void wait_while_paused();
  // At a halt, the picture finished: the screenshot asked for, the pause.
  void halt_comforts();
  // The title: the program's name, a replay's position, and a note for a
  // few seconds.
  void update_title();
  // The wall clock paces the machine at the replay's speed from now on.
  void anchor_pace();
  // A paused replay: the picture stands until a key comes (which may
  // resume it); the machine's time stays.
  pc::Time wait_while_replay_paused();
  // A replay's pictures come faster than the display shows them.
  bool skips_picture() const;
  // While a state loads, as fast as the machine goes: now and then the
  // title says how far it is, and a quit (the close button, SIGINT or
  // SIGTERM, which the window turns into one) ends the run at once. Keys wait
  // until the load is done.
  void during_load();

  std::unique_ptr<SpeechDevice> voice_; // with --speech, when one answers
  std::unique_ptr<Monitor> monitor_;
  LinkedMonitor *snapshots_ = nullptr;
  std::optional<Presenter> presenter_;
  SoundOutput *sound_ = nullptr; // the monitor's
  pc::Time stream_origin_ = 0;   // the time of the FM output's first frame
  bool measure_latency_ = false;
  bool sound_handed_over_ = false; // closed for an exec that may yet fail
  std::vector<std::pair<uint64_t, int64_t>> latency_marks_;

  WallPace<Clock> pace_; // without a sound device, the wall sets the pace
  Clock::time_point last_pump_, last_present_;
  Clock::time_point last_halt_;         // when the program last stopped halting
  Clock::time_point last_load_look_;    // during_load's last look at the events
  std::deque<WindowEvent> held_events_; // come during a load, handled after it
  bool closed_ = false;
  bool key_arrived_ = false;
  bool dirty_ = true; // the whole window must be drawn again
  bool paused_ = false;
  bool screenshot_asked_ = false;  // taken at the next halt: a finished picture
  bool replay_muted_ = false;      // no sound device while a replay is not at x1
  bool sound_before_mute_ = false; // and it had one before
  std::string replay_line_;        // the replay's position as the title shows it
  Clock::duration present_interval_{};
  std::string note_; // shown in the title until note_until_
  std::string live_note_;
  Clock::time_point note_until_;
  uint64_t keys_in_ = 0, pictures_drawn_ = 0; // for the latency marks
  // Achievements and splits over the picture.
  WindowOverlays overlays_;
};

} // namespace host
