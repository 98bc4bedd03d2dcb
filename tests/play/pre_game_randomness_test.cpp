// The pre-game screen on every build: the random numbers that decide who
// fires and who drops a bomb come from the timer, so they must vary from
// frame to frame on every adapter, also where drawing is memory writes only.
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "objects/bombers.h"
#include "objects/tanks.h"
#include "pc/pc.h"
#include "play/play.h"
#include "world/game_test.h"
#include "world/play_mode.h"
#include "world/screens.h"

namespace {

constexpr int kFrames = 1000;

struct Counts {
  std::array<int, kTankSlots> shells_by_tank{};
  std::array<int, kBomberSlots> bombs_by_bomber{};
  int unmatched = 0;
  std::array<int16_t, kTankShellSlots> shell_vy{}; // at the last halt, 0 when free
};

// At a halt: the shells and bombs that came this frame, each given to the
// tank or bomber that fired it. A tank's new shell has made two steps from
// its muzzle (vy -20 + 2), one with the tanks and one with the soldiers,
// whose bazookas fire into the same table after that (their shells had
// vy -20 at the last halt); a new bomb has not moved from under its bomber.
void count_new_shots(Counts &counts) {
  for (int slot = 0; slot < kTankShellSlots; ++slot) {
    const Shell &shell = g_tank_shells[slot];
    int16_t last_vy = std::exchange(counts.shell_vy[slot], shell.active ? shell.vy : 0);
    if (!shell.active || shell.vy != -18 || last_vy == -20)
      continue;
    int16_t muzzle = int16_t(shell.x - 2 * (shell.dx - g.scroll_speed));
    // Tanks that drive together, one on top of the other, share their shells.
    bool matched = false;
    for (int tank = 0; tank < kTankSlots; ++tank) {
      const Tank &t = g_tanks[tank];
      if (t.active && shell.dx == t.dx + (t.dx < 0 ? -8 : 8) &&
          muzzle == int16_t(t.dx < 0 ? t.x : t.x + 24)) {
        ++counts.shells_by_tank[tank];
        matched = true;
      }
    }
    counts.unmatched += !matched;
  }
  for (const Bomb &bomb : g_bombs) {
    if (!bomb.active || bomb.vy != 0)
      continue;
    auto dropped =
        std::find_if(std::begin(g_bombers), std::end(g_bombers), [&](const Bomber &bomber) {
          return bomber.flying && bomb.x == bomber.x + 20 && bomb.y == bomber.y + 11;
        });
    if (dropped == std::end(g_bombers))
      ++counts.unmatched;
    else
      ++counts.bombs_by_bomber[dropped - std::begin(g_bombers)];
  }
}

struct PreGameDone {};

class PreGameRandomness : public GameTest, public ::testing::WithParamInterface<DisplayAdapter> {};

// A thousand frames of the pre-game screen on the build's own machine, from
// ten starting points a little apart (where the program stands within a
// tick when play starts depends on what came before).
TEST_P(PreGameRandomness, EveryTankFiresAndNoBomberDropsMostBombs) {
  for (uint32_t start = 0; start < 10; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    power_on(GetParam());
    Counts counts;
    int frames = 0;
    host.on_frame = [&] {
      if (g_screen != Screen::pre_game || !g.enable.tanks)
        return;
      if (++frames > kFrames)
        throw PreGameDone{};
      count_new_shots(counts);
    };
    pc::delay_iterations(start * 1371);
    start_play_mode();
    EXPECT_THROW(pre_game_screen(), PreGameDone);

    EXPECT_EQ(counts.unmatched, 0);
    for (int slot = 0; slot < kTankSlots; ++slot)
      EXPECT_GT(counts.shells_by_tank[slot], 0) << "tank " << slot;
    int bombs = 0;
    for (int n : counts.bombs_by_bomber)
      bombs += n;
    EXPECT_GT(bombs, 100);
    for (int slot = 0; slot < kBomberSlots; ++slot)
      EXPECT_LE(2 * counts.bombs_by_bomber[slot], bombs) << "bomber " << slot;
  }
}

INSTANTIATE_TEST_SUITE_P(EachBuild, PreGameRandomness,
                         ::testing::Values(DisplayAdapter::ega_hi, DisplayAdapter::ega_lo,
                                           DisplayAdapter::hercules, DisplayAdapter::cga),
                         [](const auto &info) {
                           switch (info.param) {
                           case DisplayAdapter::ega_hi:
                             return "KXEGAHI";
                           case DisplayAdapter::ega_lo:
                             return "KXEGALO";
                           case DisplayAdapter::hercules:
                             return "KXHERC";
                           default:
                             return "KXCOLOR";
                           }
                         });

} // namespace
