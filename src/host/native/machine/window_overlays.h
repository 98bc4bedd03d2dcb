// What the window shows over its picture of the run's achievements and
// splits: a short banner for each unlock (hardcore or not), the list of
// every achievement with its date (F11 shows and hides it), and with
// --splits the split timer, in the game's time and in wall time.
#pragma once
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/picture/overlay_box.h"
#include "host/run/achievements/achievements_watch.h"

namespace host {

// F11: the list of achievements.
constexpr uint16_t kListScanCode = 0x57;

class WindowOverlays {
public:
  using Clock = std::chrono::steady_clock;
  // Shows what `watch` finds from now on; `timer`: the split timer too.
  void attach(AchievementsWatch &watch, bool timer);
  void toggle_list() { list_shown_ = !list_shown_; }
  // The boxes to draw at `now`.
  std::vector<OverlayBox> boxes(Clock::time_point now);

private:
  AchievementsWatch *watch_ = nullptr;
  bool timer_ = false, list_shown_ = false;
  std::deque<std::pair<OverlayBox, Clock::time_point>> banners_; // each until its end
  std::optional<Clock::time_point> play_began_, part_began_;
};

// The list's lines: every achievement, unlocked or not, with its date.
std::vector<std::string> achievement_list_lines(const UnlockStore *store,
                                                const std::set<std::string> &this_run);

} // namespace host
