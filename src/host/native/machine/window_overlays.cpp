/*
 * Turns what an AchievementsWatch reports into boxes drawn over the picture. attach hooks the
 * watch's unlock and split callbacks: unlocks queue banners, and splits stamp wall-clock start
 * times. boxes returns either the achievement list alone, or the front banner plus the split
 * timer. Nothing shows until attach has been called.
 */
#include "host/native/machine/window_overlays.h"

#include <cstdio>

#include "host/run/splits/split_bests.h"

namespace host {

namespace {

// A banner stays this long; a second one waits below the first.
constexpr auto kBannerTime = std::chrono::seconds(4);

int64_t milliseconds(WindowOverlays::Clock::duration d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

} // namespace

std::vector<std::string> achievement_list_lines(const UnlockStore *store,
                                                const std::set<std::string> &this_run) {
  // Two columns: a mark, the title, the date (or "this run"), * for
  // hardcore.
  std::vector<std::string> cells;
  for (const Achievement &a : achievement_list()) {
    std::string when;
    bool hardcore = false;
    if (store && store->unlocked().count(a.id)) {
      const KeptUnlock &kept = store->unlocked().at(a.id);
      // Keeps the first ten characters of the stored date.
      when = kept.date.substr(0, 10); // the day: two columns fit in 640 dots
      hardcore = kept.hardcore;
    } else if (this_run.count(a.id)) {
      when = "this run";
    }
    char cell[64];
    std::snprintf(cell, sizeof cell, "%c %-20.20s %-10s%s", when.empty() ? ' ' : '\xFB',
                  a.title.c_str(), when.c_str(), hardcore ? " *" : "  ");
    cells.push_back(cell);
  }
  // Cells fill the left column first, then the right: with 5 cells, rows is 3, so cells 0, 1 and 2
  // sit on the left beside 3, 4 and nothing.
  size_t rows = (cells.size() + 1) / 2;
  std::vector<std::string> lines{"Achievements: \xFB unlocked, * hardcore (F11 closes)"};
  for (size_t i = 0; i < rows; ++i)
    lines.push_back(cells[i] + "  " + (i + rows < cells.size() ? cells[i + rows] : ""));
  return lines;
}

void WindowOverlays::attach(AchievementsWatch &watch, bool timer) {
  watch_ = &watch;
  timer_ = timer;
  watch.on_unlock = [this](const Unlock &unlock) {
    const Achievement *a = find_achievement(unlock.id);
    OverlayBox banner;
    banner.place = OverlayBox::Place::top;
    banner.lines = {"Achievement unlocked: " + (a ? a->title : unlock.id),
                    (a ? a->description.substr(0, 70) : std::string()) +
                        (unlock.hardcore ? "" : " (assisted)")};
    banner.lines[0] += unlock.hardcore ? "  [hardcore]" : "";
    // A default time_point marks a banner not yet shown; boxes sets its end when it reaches the
    // front, so a queued banner's four seconds start only then.
    banners_.emplace_back(banner, Clock::time_point{});
  };
  watch.on_split = [this](const SplitEvent &event) {
    auto now = Clock::now();
    if (event.kind == SplitEvent::Kind::start)
      play_began_ = part_began_ = now;
    else if (event.kind == SplitEvent::Kind::split)
      part_began_ = now;
    else
      play_began_.reset(), part_began_.reset();
  };
}

std::vector<OverlayBox> WindowOverlays::boxes(Clock::time_point now) {
  std::vector<OverlayBox> out;
  if (!watch_)
    return out;
  if (list_shown_) {
    std::set<std::string> this_run;
    OverlayBox list;
    list.place = OverlayBox::Place::middle;
    list.lines = achievement_list_lines(watch_->unlock_store(), this_run);
    out.push_back(list);
    return out;
  }
  // Each banner's time starts when it first shows.
  while (!banners_.empty() && banners_.front().second != Clock::time_point{} &&
         now >= banners_.front().second)
    banners_.pop_front();
  if (!banners_.empty()) {
    if (banners_.front().second == Clock::time_point{})
      banners_.front().second = now + kBannerTime;
    out.push_back(banners_.front().first);
  }
  if (timer_) {
    OverlayBox timer;
    timer.place = OverlayBox::Place::top_right;
    timer.ink = 0x80E080;
    timer.lines = watch_->timer_lines();
    // The wall-time line needs both stamps: the part's time since the last start or split, and the
    // whole play's time since the start.
    if (part_began_ && play_began_)
      timer.lines.push_back(
          split_wall_line(milliseconds(now - *part_began_), milliseconds(now - *play_began_)));
    out.push_back(timer);
  }
  return out;
}

} // namespace host
