// The browser page: the adapter's picture on a canvas, the page's clock
// pacing the virtual one, the page's keys into the BIOS buffer, the FM
// output to Web Audio, captures into the page. With --headless it runs the
// script on the virtual clock as fast as the page can, as the headless
// host does.
#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "host/picture/render.h"
#include "host/run/session.h"
#include "host/run/wall_pace.h"

namespace host {

// A program started in place of the ended one, in the same page.
struct PageExec {
  std::string program; // "KXEGAHI"
  std::vector<std::string> args;
};

class WebHost : public Session {
public:
  WebHost(const char *program_name, const Options &options, std::vector<Action> actions,
          const Font &font)
      : Session(program_name, options, std::move(actions), font) {
    script_alone_ = options.headless;
  }

  bool plays_sound() const override { return !options_.headless; }
  // After power on: the page's clock starts to pace the machine's clock.
  void begin() override;
  // The program to start next, set when the program executed another.
  static bool take_exec(PageExec &exec);

  void frame_ready() override;
  void waiting_for_key() override;
  void exec_program(const std::string &path) override;

protected:
  pc::Time wait_until(pc::Time until) override;
  void on_poll() override;
  void play_samples(const int16_t *frames, size_t count) override;
  void captured(const Action &action) override;

private:
  // The page's clock, in milliseconds.
  struct PageClock {
    using duration = std::chrono::duration<double, std::milli>;
    using time_point = std::chrono::time_point<PageClock>;
    static time_point now();
  };
  double wall_of(pc::Time time) const;
  pc::Time time_of(double wall) const;
  bool take_keys();
  void pass_sound_on();
  void update_picture();
  void yield_now_and_then();

  WallPace<PageClock> pace_;
  double last_yield_ = 0;
  bool blinking_ = false; // the picture shown is text that blinks
  std::vector<int16_t> sound_;
  Image image_, shown_image_;
  std::vector<uint8_t> rgba_;
};

} // namespace host
