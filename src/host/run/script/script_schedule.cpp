#include "host/run/script/script_schedule.h"

#include <algorithm>

namespace host {

ScriptTime moment_time(Moment moment, pc::Time now) {
  uint32_t tick = pc::ticks();
  if (moment == Moment::tick)
    return {tick, std::nullopt};
  return {tick, now > tick_time(tick) ? now - tick_time(tick) : 0};
}

ScriptSchedule::ScriptSchedule(std::vector<Action> actions, const Continuation &continuation)
    : actions_(std::move(actions)) {
  if (continuation.active) {
    next_ = std::min(continuation.script_next, actions_.size());
    for (size_t due : continuation.script_due)
      if (due < actions_.size())
        waiting_.push_back(due);
  }
}

bool ScriptSchedule::acts_at_once(const Action &action) {
  return action.kind == Action::Kind::keys || action.kind == Action::Kind::saved ||
         (action.kind == Action::Kind::quit && action.after);
}

bool ScriptSchedule::is_due(const Action &action, Moment moment, pc::Time now) const {
  if (!action.after)
    return action.tick <= pc::ticks();
  // A fine time counts from an interrupt already served.
  uint32_t served = moment == Moment::tick ? pc::ticks() - 1 : pc::ticks();
  return action.tick <= served && tick_time(action.tick) + *action.after <= now;
}

size_t ScriptSchedule::kept(size_t from) const {
  while (from >= keys_dropped_from_ && from < actions_.size() &&
         (actions_[from].kind == Action::Kind::keys || actions_[from].kind == Action::Kind::quit))
    ++from;
  return from;
}

const Action *ScriptSchedule::take_due(Moment moment, pc::Time now) {
  next_ = kept(next_);
  if (next_ == actions_.size())
    return nullptr;
  const Action &action = actions_[next_];
  // Never at a picture, where a recording could not name the moment.
  bool at_once = acts_at_once(action);
  if ((at_once && moment == Moment::picture) || !is_due(action, moment, now))
    return nullptr;
  if (!at_once)
    waiting_.push_back(next_);
  ++next_;
  return &action;
}

const Action *ScriptSchedule::take_for_picture() {
  if (waiting_.empty())
    return nullptr;
  const Action &action = actions_[waiting_.front()];
  waiting_.pop_front();
  return &action;
}

std::optional<pc::Time> ScriptSchedule::next_wake() const {
  // Captures on the way wake nothing themselves, but one that is not due
  // yet holds back what comes after it: the halt ends at its moment.
  pc::Time earliest = 0;
  for (size_t i = kept(next_); i < actions_.size(); i = kept(i + 1)) {
    const Action &action = actions_[i];
    if (action.tick > pc::ticks())
      return std::nullopt;
    // A tick's keystrokes held back behind a fine time are due at once.
    if (action.after)
      earliest = std::max(earliest, tick_time(action.tick) + *action.after);
    if (acts_at_once(action))
      return earliest;
  }
  return std::nullopt;
}

void ScriptSchedule::continue_in(Continuation &continuation) const {
  continuation.script_next = next_;
  continuation.script_due.assign(waiting_.begin(), waiting_.end());
}

} // namespace host
