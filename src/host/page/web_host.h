// The browser page: the adapter's picture on a canvas, redrawn where it
// changed; the page's keys into the BIOS buffer; the FM output to an audio
// worklet, whose pace then sets the machine's as a window's sound device
// does (the page's clock does before the browser lets sound start, and
// without an FM card); captures into the page. With --headless it runs the
// script on the virtual clock as fast as the page can, as the headless host
// does.
#pragma once
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture/canvas_frame.h"
#include "host/run/session/session.h"
#include "host/run/session/wall_pace.h"

namespace host {

// A program started in place of the ended one, in the same page.
struct PageExec {
  std::string program; // "KXEGAHI"
  std::vector<std::string> args;
  // From power on on a fresh machine and program (a load): the page starts
  // it as it started the first one.
  bool anew = false;
};

// "KXEGAHI" for "/kestrax/KXEGAHI.EXE", "kxegahi" or "KXEGAHI": one of the
// page's programs; "" for anything else.
std::string page_program(const std::string &path);

class WebHost : public Session {
public:
  WebHost(const char *program_name, const Options &options, std::vector<Action> actions,
          const Font &font)
      : Session(program_name, options, std::move(actions), font) {
    script_alone_ = options.headless;
    frame_.presenter().set_aids(options.aids.calm, options.aids.colours);
  }
  ~WebHost() override;

  // The FM output is made only while the browser lets the page's sound
  // run: before, the card keeps its registers and timers as ever, and the
  // chip starts from them with the sound's stream.
  bool plays_sound() const override;
  // After power on: the page's clock starts to pace the machine's clock.
  void begin() override;
  // The program to start next, set when the program executed another.
  static bool take_exec(PageExec &exec);
  // The slot the running program's keys save to; -1 between programs.
  static int running_slot();
  // The running program's name ("KXEGAHI"); "" between programs.
  static const char *running_program();
  // The screen now as a PNG file at `path`; false when it cannot be written.
  bool save_screenshot(const char *path) const;

  void frame_ready() override;
  void waiting_for_key() override;
  void exec_program(const std::string &path) override;
  std::string start_anew(const std::string &first,
                         const std::vector<std::string> &options) override;

protected:
  pc::Time wait_until(pc::Time until) override;
  void on_poll() override;
  void play_samples(const int16_t *frames, size_t count) override;
  void captured(const Action &action) override;
  void sound_finished() override;
  bool steers_replays() const override { return !options_.headless; }
  void replay_changed() override;
  void went_live() override;
  void show_note(const std::string &note) override;
  void switch_offer(const std::string &name) override;
  bool paces_by_wall() const override { return !options_.headless; }

private:
  // The page's clock paces the machine at the replay's speed and --speed.
  void anchor_pace();
  // The page's clock, in milliseconds.
  struct PageClock {
    using duration = std::chrono::duration<double, std::milli>;
    using time_point = std::chrono::time_point<PageClock>;
    static time_point now();
  };
  double wall_of(pc::Time time) const;
  pc::Time time_of(double wall) const;
  bool take_keys();
  void let_go(std::string_view name);
  void update_picture();
  void show_busy_picture();
  void yield_now_and_then();
  // A halt's wait, by the sound's pace or the page's clock.
  pc::Time halt_until(pc::Time until);
  pc::Time wait_by_page_clock(pc::Time until);
  // A watched replay: its line under the picture, its pause, and the
  // pictures a fast one leaves out.
  void show_replay_line();
  pc::Time wait_while_replay_paused();
  bool skips_picture() const;
  // A live run being watched (page_live.js): its lines come as the page
  // fetches them, and the machine never runs past the newest tick the hall
  // has all lines of. Returns `until`, or the earlier moment the lines end.
  pc::Time follow_live(pc::Time until);
  void take_live_lines();
  // --splits: the split timer's lines, sent to the page when they change.
  void show_split_timer();

  // The sound's stream: frames counted from its start, which the worklet
  // takes at the audio clock's pace.
  void follow_sound_state();
  void stop_stream();
  uint64_t frame_at(pc::Time time) const;
  pc::Time time_at(uint64_t frame) const;
  // Waits until the worklet has taken `frame`: true, or false when a key
  // came first (`keys_end_wait`) or the stream stopped.
  bool wait_for_worklet(uint64_t frame, bool keys_end_wait);
  void pass_sound_on();

  WallPace<PageClock> pace_;
  double last_yield_ = 0;
  double last_picture_ = 0;
  double last_halt_ = 0; // when the program last stopped halting
  double blink_origin_ = 0;
  bool blinking_ = false;    // the picture shown is text that blinks
  bool text_wanted_ = false; // text mode with a cursor: the name entry
  bool streaming_ = false;
  bool replay_quiet_ = false; // a replay paused or not at x1: no sound
  std::string replay_line_;   // the replay's line last put under the picture
  double live_version_ = -1;  // of the page's live script last read
  int live_last_line_ = 0;    // the script's last line this program has
  bool live_hurry_ = false;   // a watcher catching up: twice the speed
  double replay_line_said_ = 0;
  pc::Time stream_origin_ = 0;
  uint64_t made_frames_ = 0;   // FM frames made since power on
  uint64_t pushed_frames_ = 0; // frames passed to the worklet in this stream
  std::vector<int16_t> sound_;
  CanvasFrame frame_{font_, options_.phosphor, options_.look};
  std::vector<int32_t> rects_;

  // The split timer's wall clock (-1: not in play) and its text last sent.
  double play_began_ = -1, part_began_ = -1;
  std::string split_timer_;
};

} // namespace host
