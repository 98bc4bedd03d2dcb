// kx_frame_times: how much of its tick each frame of play takes in virtual
// time on each build, where drawing costs what the adapter's memory and
// ports cost. Runs headless games with random keys, the hostage mission and
// the saucer round, and times the biggest single drawings.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "display/build.h"
#include "display/display.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "play/missions.h"
#include "play/object_set.h"
#include "play/play.h"
#include "world/game_state.h"
#include "world/play_mode.h"
#include "world/score.h"

namespace {

double ms(pc::Time t) {
  return double(t) / pc::kTimePerSecond * 1000;
}

// Keys at random ticks, Enter at every wait. A frame of play is the stretch
// from the tick that ends one wait for the frame flag to the next such wait;
// every other stretch between two halts is a scene change (a briefing drawn,
// the objects set up again after a key, a new screen).
class TimingHost : public pc::Host {
public:
  uint32_t stop_tick = 0;
  bool random_keys = true;
  std::vector<pc::Time> frames;
  int long_scene_changes = 0; // longer than a tick
  pc::Time longest_scene_change = 0;

  pc::Time idle_until(pc::Time until) override { return until; }
  void waiting_for_key() override { pc::key_arrive(0x1C0D); }
  void before_tick(uint32_t tick) override {
    if (tick >= stop_tick)
      throw pc::PowerOff{0};
    if (halted_) {
      stretch_start_ = pc::now();
      after_key_wait_ = pc::halted_for_key();
      halted_ = false;
      counting_ = true;
    }
    if (!random_keys)
      return;
    seed_ = seed_ * 1103515245 + 12345;
    static const uint16_t keys[] = {0x3920, 0x3920, 0x3920, 0x4800, 0x4800,
                                    0x5000, 0x4D00, 0x4B00, 0,      0};
    if (uint16_t key = keys[(seed_ >> 16) % 10])
      pc::key_arrive(key);
  }
  void frame_ready() override {
    uint32_t done = g.frames - frames_seen_;
    frames_seen_ = g.frames;
    pc::Time stretch = pc::now() - stretch_start_;
    if (counting_ && done == 1 && !after_key_wait_) {
      frames.push_back(stretch);
    } else if (counting_ && stretch > pc::kTickPeriod) {
      ++long_scene_changes;
      longest_scene_change = std::max(longest_scene_change, stretch);
    }
    halted_ = true;
  }
  void start_counting() { frames_seen_ = g.frames; }

private:
  uint32_t seed_ = 1, frames_seen_ = 0;
  pc::Time stretch_start_ = 0;
  bool halted_ = false, counting_ = false, after_key_wait_ = false;
};

struct Program {
  const char *name;
  DisplayAdapter display;
  pc::Adapter adapter;
};
const Program kPrograms[] = {{"KXEGAHI", DisplayAdapter::ega_hi, pc::Adapter::ega},
                             {"KXEGALO", DisplayAdapter::ega_lo, pc::Adapter::ega},
                             {"KXHERC", DisplayAdapter::hercules, pc::Adapter::hercules},
                             {"KXCOLOR", DisplayAdapter::cga, pc::Adapter::cga}};

void power_on(const Program &build, TimingHost &host, uint32_t ticks) {
  pc::MachineConfig config;
  config.adapter = build.adapter;
  config.fm_output = false;
  pc::power_on(config, &host);
  select_build(build.display);
  reset_game_state();
  host.stop_tick = pc::ticks() + ticks;
}

void time_scene(const Program &build, const char *scene, uint32_t ticks,
                const std::function<void(TimingHost &)> &play) {
  TimingHost host;
  power_on(build, host, ticks);
  try {
    start_play_mode();
    host.start_counting();
    play(host);
  } catch (const pc::PowerOff &) {
  }
  std::vector<pc::Time> &f = host.frames;
  std::sort(f.begin(), f.end());
  size_t n = f.size();
  long over = std::count_if(f.begin(), f.end(), [](pc::Time t) { return t > pc::kTickPeriod; });
  std::printf("%-8s %-9s %6zu frames of play: median %4.1f, 99.9%% %4.1f, longest %4.1f ms, "
              "%ld over a tick; %d scene changes over a tick, longest %5.1f ms\n",
              build.name, scene, n, ms(f[n / 2]), ms(f[n * 999 / 1000]), ms(f[n - 1]), over,
              host.long_scene_changes, ms(host.longest_scene_change));
}

} // namespace

int main() {
  std::printf("Frames of play in virtual time (a tick is %.1f ms):\n", ms(pc::kTickPeriod));
  for (const Program &build : kPrograms) {
    time_scene(build, "pre-game", 1000, [](TimingHost &host) {
      host.random_keys = false;
      pre_game_screen();
    });
    time_scene(build, "games", 20000, [](TimingHost &) {
      pre_game_screen();
      new_game();
      frame_loop();
    });
    time_scene(build, "hostage", 3000, [](TimingHost &) {
      pre_game_screen();
      add_jets(100);
      g.mission = 4;
      restart_at_base();
      frame_loop();
    });
    time_scene(build, "saucers", 1200, [](TimingHost &) {
      add_jets(5);
      saucers_bonus_round();
    });
  }
  std::printf("\nSingle drawings:\n");
  for (const Program &build : kPrograms) {
    TimingHost host;
    power_on(build, host, 1u << 30);
    pc::Time start = pc::now();
    start_play_mode();
    pc::Time play_mode = pc::now() - start;
    start = pc::now();
    clear_play_area(0);
    pc::Time clear = pc::now() - start;
    g.mission = 4;
    start = pc::now();
    brief_mission();
    pc::Time briefing = pc::now() - start;
    std::printf(
        "%-8s start of play %5.1f ms, play area cleared %5.1f ms, briefing drawn %5.1f ms\n",
        build.name, ms(play_mode), ms(clear), ms(briefing));
  }
  return 0;
}
