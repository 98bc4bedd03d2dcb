/*
 * Turns each frame's screen name and mission number into start, split and reset events for the
 * game's parts. Two flags carry state between calls: in_game_ is set on reaching a play screen and
 * cleared on game_over or pre_game, and running_ is set only by the first "playing" screen. It
 * must see every frame in order, since a part ends on the single frame its screen changes.
 */
#include "host/run/splits/split_tracker.h"

namespace host {

namespace {

bool in_play(const std::string &screen) {
  return screen == "briefing" || screen == "playing" || screen == "bonus_jets" ||
         screen == "bonus_saucers";
}

bool bonus(const std::string &screen) {
  return screen == "bonus_jets" || screen == "bonus_saucers";
}

std::string part_name(const std::string &screen, long mission) {
  if (screen == "bonus_jets")
    return "jets bonus";
  if (screen == "bonus_saucers")
    return "saucers bonus";
  return "mission " + std::to_string(mission);
}

SplitEvent event(SplitEvent::Kind kind, uint32_t tick, const Split &split,
                 const std::string &next) {
  SplitEvent e;
  e.kind = kind;
  e.tick = tick;
  e.split = split;
  e.next = next;
  return e;
}

} // namespace

std::vector<SplitEvent> SplitTracker::look(const std::string &screen, long mission, uint32_t tick,
                                           uint32_t began) {
  std::vector<SplitEvent> events;
  // Reaching any play screen while out of a game counts a new game and clears the last game's
  // splits.
  if (!in_game_ && in_play(screen)) {
    in_game_ = true;
    ++games_;
    splits_.clear();
  }
  if (!in_game_)
    return events;
  if (!running_) {
    if (screen == "playing") {
      running_ = true;
      // Play starts at `began`, so the frame that followed the briefing's Enter wait counts from
      // its own start.
      game_start_ = part_start_ = began;
      part_ = part_name(screen, mission);
      part_mission_ = mission;
      events.push_back(event(SplitEvent::Kind::start, began, Split{}, part_));
    }
  } else {
    bool in_bonus = part_ == "jets bonus" || part_ == "saucers bonus";
    // A bonus ends at the next briefing. A mission ends only once the mission number has changed
    // and a briefing or bonus is on screen.
    bool ends = in_bonus ? screen == "briefing"
                         : mission != part_mission_ && (screen == "briefing" || bonus(screen));
    if (ends) {
      Split split{part_, tick - part_start_, tick};
      splits_.push_back(split);
      part_ = part_name(screen, mission);
      part_mission_ = mission;
      part_start_ = tick;
      events.push_back(event(SplitEvent::Kind::split, tick, split, part_));
    }
  }
  // This runs after the split check, so a frame that ends a part and the game gives both events,
  // and a reset only follows a started timer.
  if (screen == "game_over" || screen == "pre_game") {
    in_game_ = false;
    if (running_)
      events.push_back(event(SplitEvent::Kind::reset, tick, Split{}, ""));
    running_ = false;
  }
  return events;
}

} // namespace host
