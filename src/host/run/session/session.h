// run/session/: one program's run, whichever host shows it. The session
// (session.h, with its states, replay, outputs, snapshot and resume parts
// in session_*.cpp), the start every host shares (program_setup.h), the
// headless host (headless_host.h), exec in place (exec_in_place.h), the
// helpers beside the program (beside_program.h), and the pace of the
// machine's clock against a sound stream or the wall (stream_clock.h,
// wall_pace.h, blink.h).
//
// The host's side of one program run that every host shares: where the
// machine consults its host, the session acts on the script's schedule
// (ScriptSchedule), enters keys and writes them to the recording, and hands
// the other jobs on: the logs, WAV file and recording (RunOutputs), the
// captures (write_capture), exec in place (exec_in_place), the end of a run
// stuck without input (StuckRun).
//
// Keystrokes of tick N enter the BIOS buffer just before interrupt N.
// Captures wait for a finished picture: an action of tick N that captures
// is taken at the first halt after interrupt N has been served (the program
// has drawn its frame for that tick), or when the program waits for a key.
//
// Actions at a fine time (TICK+MICROSECONDS, after interrupt TICK has been
// served) act where the host is consulted: a halt's idle_until, which ends
// at the moment a keystroke or quit is due, and poll(). A window host takes
// its own keyboard at exactly these two points too (wait_until and
// on_poll), and the recording writes every keystroke at the moment of the
// point it entered at, so a recording gives the same run in every host.
//
// With --video, every finished picture (at a halt or a wait for a key, as
// captures) and the FM output go to the video as well.
//
// A log, the WAV file, the video or the recording that cannot be written (a full disk)
// ends the run with a one-line message and status 1, as a failed capture
// does, rather than leave a cut file behind a run that seemed to succeed.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/picture/flash_detector.h"
#include "host/picture/font.h"
#include "host/picture/presenter.h"
#include "host/run/aids/one_switch.h"
#include "host/run/aids/speech.h"
#include "host/run/config/options.h"
#include "host/run/input/hold_fire.h"
#include "host/run/input/name_strip.h"
#include "host/run/outputs/run_outputs.h"
#include "host/run/outputs/video_sink.h"
#include "host/run/script/replay_control.h"
#include "host/run/script/script.h"
#include "host/run/script/script_feed.h"
#include "host/run/script/script_schedule.h"
#include "host/run/script/stuck_run.h"
#include "host/run/states/snapshot_key.h"
#include "host/run/states/states.h"
#include "pc/machine.h"

namespace host {

class Session : public pc::Host {
public:
  Session(const char *program_name, const Options &options, std::vector<Action> actions,
          const Font &font);

  // What the input carries besides its actions (before open_outputs): the
  // script's files, which the run then keeps in memory; or, with `state`,
  // the state whose keys are the first `state->actions.size()` actions and
  // which the run loads before it goes on.
  void set_recorded(RecordedRun run, std::optional<State> state);
  // A state is being loaded: the run has not reached its end yet.
  bool loading() const { return loading_; }
  // The run's recording as it is written (its text, and who else takes it).
  Recorder &recorder() { return recorder_; }
  // The moment the state being loaded ends (its `saved` line).
  pc::Time load_end() const;
  // The recording being watched, while the player steers it (a window, a
  // page) and no game key has taken over; nullptr otherwise.
  const ReplayControl *replay() const {
    return replay_ && replay_->watching() ? &*replay_ : nullptr;
  }

  // Opens the logs, the WAV file and the recording (appending when
  // continuing a run). Returns false with a one-line `error`.
  bool open_outputs(std::string &error);
  // After power on, before start: the host's clock begins to pace the
  // machine's (a window, a page).
  virtual void begin() {}
  // After power on, as the program's run begins (it may end the run): the
  // keys a previous program left, the actions of tick 0.
  void start();
  // After the program has ended: the last of the sound, the files closed.
  // False (with its message written) when an output could not be written.
  bool finish();
  const char *program_name() const { return name_; }
  // The slot the host's keys save to and load from.
  int slot() const { return slot_; }
  // The synthesizer runs only when someone listens: a WAV file, a sound
  // device.
  bool wants_fm_output() const {
    return !options_.wav.empty() || !options_.video.empty() || plays_sound();
  }
  // Not while a state loads: its sound starts where the load ends.
  bool fm_output_at_power_on() const { return wants_fm_output() && !loading_; }
  // A host calls this when its sound device or stream opens or closes: the
  // synthesizer stops when nobody listens any more (the card goes on for
  // the program) and starts again, from the registers as they are, when
  // someone does.
  void fm_listeners_changed();
  // The host plays the FM output (play_samples).
  virtual bool plays_sound() const { return false; }
  // At the start of a halt (session_resume.cpp): the key of a snapshot
  // taken here, which stands at `moment` (snapshot_key.h), or "" when none
  // may be taken (an action due within the halt).
  std::string halt_snapshot_key(const ScriptTime &moment) const;
  // On a session just made for a load, when the machine already stands
  // at the start of a halt of that load (a snapshot's): the state's
  // actions on its first `lines` lines are done (snapshot_serves says how
  // many of them the snapshot has done). Returns the end of the
  // halt (`until`, as the halt asked) as the load's own idle_until would
  // have it.
  pc::Time resume_load(size_t lines, pc::Time until);
  // The end of the halt being waited for.
  pc::Time halt_end() const { return halt_until_; }

  // Snapshots of the running machine, a window's cache of loads
  // (session_snapshots.cpp). One may be taken now, at a timer interrupt:
  // the run writes nothing it could not write again (no video), its files
  // are flushed.
  bool may_snapshot();
  // What the run was given before interrupt `tick` (snapshot_key.h), and
  // that key's digest.
  std::string snapshot_key(uint32_t tick) const;
  KeyDigest snapshot_key_digest(uint32_t tick) const;
  // The programs of this run before this one, its first first.
  const std::vector<std::string> &programs_before() const { return options_.continuation.programs; }
  // In place of start(), for a session made to load its state on a machine
  // already at interrupt `tick` (a snapshot of the same run there):
  // the load goes on from there.
  void resume_at(uint32_t tick);
  // Another session takes the machine and the files on: these are closed
  // as they are, without their last writes.
  void abandon();

  pc::Time idle_until(pc::Time until) final;
  void poll() final;
  void before_tick(uint32_t tick) override;
  void frame_ready() override;
  void waiting_for_key() override;
  void polled_empty_keyboard() override;
  void fm_register_written(uint8_t reg, uint8_t value) override;
  void mpu_byte_received(bool command, uint8_t value) override;
  void fm_samples(const int16_t *frames, size_t count) override;
  void exec_program(const std::string &path) override;
  void file_first_opened(const std::string &name,
                         const std::optional<std::string> &contents) override;

protected:
  // The run's achievements and splits, which a host shows.
  AchievementsWatch &achievements() { return outputs_.achievements(); }
  // The host's part of a halt: wait until `until`, or until a key is pressed
  // on its keyboard (key_pressed), and return the time reached. Headless
  // returns at once.
  virtual pc::Time wait_until(pc::Time until) { return until; }
  // The host's part of a poll: its events.
  virtual void on_poll() {}
  // A key of the host's keyboard; only from wait_until and on_poll, whose
  // moments a recording can name exactly. In play the player's bindings
  // decide what it gives.
  void key_pressed(const Keystroke &key);
  // A controller's button (numbered as SDL's game controller numbers them),
  // with the keyboard's lock states; the same moments as key_pressed.
  void button_pressed(int button, uint8_t locks);
  // A key or button let go (the same moments): a `hold` binding stops
  // firing. Every one at once when the window loses the keyboard.
  void key_released(const Keystroke &key) { hold_fire_.release_key(key.scan); }
  void button_released(int button) { hold_fire_.release_button(button); }
  void release_held() { hold_fire_.release_all(); }
  // A key as the bindings gave it, pressed again: one the machine before
  // this one took but left when it ended for a load.
  void given_key_pressed(const Keystroke &key) { host_key(key); }
  // The keys taken with the one that asked for the load being made, not
  // entered: the next machine's.
  const std::vector<Keystroke> &keys_left() const { return keys_left_; }
  // The strip a controller types with, while the program waits for text.
  const TextStrip *text_strip() const { return wants_text() ? &name_strip_.view() : nullptr; }

  // Takes the captures whose tick has come; throws pc::PowerOff at quit.
  void take_due_captures();
  // A live run being watched: the recording's further actions as they
  // arrive (checked as the recording's own were), and a jump without
  // pictures to `to` when the watcher has fallen behind.
  void extend_recording(std::vector<Action> more);
  void catch_up(pc::Time to);
  // A watched recording goes to `to` (a seek bar): on without pictures, or
  // back from power on as F3 goes back.
  void seek_replay(pc::Time to);
  // Nothing left to do, and nothing more will come.
  bool script_done() const { return schedule_.done() && !(feed_ && feed_->open()); }
  virtual void play_samples(const int16_t *frames, size_t count) { (void)frames, (void)count; }
  // A capture has been written to its file.
  virtual void captured(const Action &action) { (void)action; }
  // What the program started in place of this one continues: the timeline,
  // the script's place and the keyboard buffer (emptied). Outputs are flushed
  // and the sound played out.
  Continuation hand_over();
  // The process makes no more sound (it ends or execs): play out the rest.
  virtual void sound_finished() {}
  // A load has reached its state's end: the host's clock and sound start
  // from here.
  virtual void went_live() {}
  // A short message for the player ("saved to slot 3"): the window shows it
  // in its title for a while. Every host writes it on standard error too.
  virtual void show_note(const std::string &note) { (void)note; }
  // The exec failed after sound_finished(): the sound goes on as before.
  virtual void sound_resumed() {}
  // A --script run here is a recording the player watches and steers.
  virtual bool steers_replays() const { return false; }
  // The replay's pause, speed or jump changed, or a game key took over: the
  // host paces, sounds and shows accordingly.
  virtual void replay_changed() {}
  // What the program started next takes on of the replay.
  ReplayOptions passed_replay() const;
  // For a load: starts the program `first` ("KXEGAHI") from power on with
  // `options`, in place of this run (a new process). Returns only when it
  // could not, saying why.
  virtual std::string start_anew(const std::string &first, const std::vector<std::string> &options);
  // The same load served elsewhere, by a snapshot of the machine: true when
  // it was, and this process is to end at once, as an exec would end it.
  virtual bool load_elsewhere(const std::string &first, const std::vector<std::string> &options) {
    (void)first, (void)options;
    return false;
  }
  // What the program started next takes on: the state options, and the
  // script's place counted in the script alone.
  StateOptions passed_states(Continuation *continuation);

  // The aids (session_aids.cpp). Speech, when it is on or logged: a host
  // with a voice gives it one.
  Speech *speech() { return speech_.get(); }
  // The one switch's offer changed: the host shows it (the title).
  virtual void switch_offer(const std::string &name) { (void)name; }
  // The host paces the machine by a clock of its own, which --speed slows
  // (a window, a page): the recording notes the speed.
  virtual bool paces_by_wall() const { return false; }
  // The note of a slowed run, at its start and where a load goes live.
  void note_speed();

  const char *name_;
  const Options &options_;
  const Font &font_;
  // The input is the script alone (a headless run): a run stuck without it
  // ends (StuckRun).
  bool script_alone_ = false;
  // The player's keys (--kx-keyboard) pressed so far, counted from the
  // run's start.
  size_t keyboard_taken_ = 0;

private:
  // What the run has been given so far: a load's input is its state; a
  // live run's, what it recorded.
  const std::string &given_so_far() const { return loading_ ? state_->text : recorder_.text(); }
  void run_actions(Moment moment, pc::Time now);
  // A script read as it grows: waits until the lines of `tick` are in,
  // first saying how far the game has come.
  void follow_to(uint32_t tick);
  void enter_keys(const std::vector<Keystroke> &keys, Moment moment, pc::Time now,
                  bool from_recording = false);
  // The run keeps to the files in memory: its script is a recording, or a
  // state is being loaded.
  bool sealed_files() const { return script_is_recording_ || loading_; }
  // A keystroke of the host's own input, bindings applied.
  void host_key(const Keystroke &key);
  void record_power_off(const pc::PowerOff &off, pc::Time now);
  void capture(const Action &action);
  // The host's keys (session_states.cpp).
  void host_key(HostKey key, Moment moment, pc::Time now);
  void save_state(Moment moment, pc::Time now);
  void load_state();
  // Back by one step of game time: the run so far, shortened, loaded.
  void rewind();
  void start_load(const std::string &first, StateOptions states, const std::string &failure);
  void go_live();
  // A load taken up midway runs on the state's files as the program has
  // written them so far on this machine.
  void take_up_files();
  // On standard error (with `detail`) and in the host's own way.
  void note(const std::string &text, const std::string &detail = "");
  // The replay's side (session_replay.cpp): a key of the host's keyboard
  // that steers it, or a game key that takes over. True when the key is
  // the host's.
  bool steer(const Keystroke &key);
  void replay_key(HostKey key);
  void jump_back();
  void jump_back_to(pc::Time at);
  void take_over();
  // A jump forward that has reached its point ends.
  void check_arrival();
  bool open_video(std::string &error);
  // The finished picture as the window shows it, blinking included.
  void send_picture();
  void flush_outputs();
  // Reports the first output that failed; during the run it ends the run.
  void check_outputs();

  // The aids (session_aids.cpp).
  bool open_aids(std::string &error);
  void aids_picture();
  // The run ends: the flash count written. False when it could not be.
  bool finish_aids();
  // A key of the host's keyboard the aids take (true), or change.
  bool aid_key(Keystroke &key);
  // A `hold` binding held in play gives Space now (hold_fire.h): in play,
  // live, and not while the program waits for a key (a pause, a briefing),
  // which Space would end or which would eat it.
  bool hold_fire_due();

  ScriptSchedule schedule_;
  std::optional<ScriptFeed> feed_;   // the script grows as the game is played
  bool waiting_ = false;             // inside wait_until
  pc::Time halt_until_ = 0;          // the end of the halt being waited for
  std::vector<Keystroke> pressed_;   // keys pressed during wait_until
  std::vector<Keystroke> keys_left_; // after a host key, while it acts
  RunOutputs outputs_;
  Recorder &recorder_; // outputs_'s
  StuckRun stuck_;
  std::unique_ptr<VideoSink> video_;
  Image video_image_;
  NameStrip name_strip_;
  bool running_ = false;             // between start() and finish()
  bool output_failed_ = false;       // and its message written
  RecordedRun run_;                  // the script's, or the state's being loaded
  bool script_files_ = false;        // the script carries files: they stay in memory
  bool script_is_recording_ = false; // it names its program: data from anyone
  std::optional<State> state_;       // being loaded, or loaded
  bool loading_ = false;
  bool leaving_ = false; // a load starts the run anew in place of this one
  int slot_ = 0;
  std::optional<ReplayControl> replay_;
  std::unique_ptr<Speech> speech_;
  std::optional<OneSwitch> one_switch_;
  HoldFire hold_fire_;
  std::optional<Presenter> flash_view_; // the picture as shown, for the flash log
  FlashDetector flashes_;
};

} // namespace host
