// The session's replay: a recording being watched that the player steers
// with the host's keys (pause, speed, jumps of 10 s), and a game key that
// takes over and plays on live from there.
#include "host/run/session/session.h"

#include "host/run/outputs/capture.h"

namespace host {

namespace {

// The program a run text starts in: its first `program` line.
std::string first_program(const std::string &run, const std::string &otherwise) {
  const std::string mark = "\nprogram ";
  size_t at = ("\n" + run).find(mark);
  if (at == std::string::npos)
    return otherwise;
  size_t end = run.find('\n', at);
  return run.substr(at + mark.size() - 1, end - (at + mark.size() - 1));
}

pc::Time action_time(const Action &action) {
  return tick_time(action.tick) + action.after.value_or(0);
}

} // namespace

bool Session::steer(const Keystroke &key) {
  std::optional<HostKey> own = host_key_for(key);
  bool steering = own && steers_replay(*own);
  if (!replay_ || !replay_->watching() || loading_)
    return steering; // the host's key, with nothing to steer
  if (steering) {
    replay_key(*own);
    return true;
  }
  // A key that gives the game nothing (a Shift alone) takes nothing over.
  if (!own && key_word(key))
    take_over();
  return false;
}

void Session::replay_key(HostKey key) {
  switch (key) {
  case HostKey::replay_pause:
    replay_->toggle_pause();
    break;
  case HostKey::replay_slower:
    replay_->slower();
    break;
  case HostKey::replay_faster:
    replay_->faster();
    break;
  case HostKey::replay_forward:
    replay_->forward(pc::now());
    break;
  case HostKey::replay_back:
    jump_back();
    return;
  default:
    return;
  }
  replay_changed();
}

// Back 10 s: the run so far, cut there, is loaded as a state (from power
// on, as a load is), and the recording is watched on from its first line
// after that point. The line is counted in the whole script: this program
// may have taken it up from a place (an exec, a load) later than the point.
void Session::jump_back() {
  jump_back_to(replay_->back_target(pc::now()));
}

void Session::seek_replay(pc::Time to) {
  if (!replay_ || !replay_->watching() || loading_)
    return;
  if (to > pc::now()) {
    replay_->skip_to(pc::now(), std::min(to, std::max(replay_->length(), pc::now())));
    replay_changed();
  } else {
    jump_back_to(to);
  }
}

void Session::jump_back_to(pc::Time at) {
  std::vector<Action> script;
  std::string error;
  if (!parse_script(options_.script, script, error)) {
    note("cannot jump back: " + error);
    return;
  }
  std::string text = cut_run(recorder_.text(), at, name_);
  StateOptions states = passed_states(nullptr);
  states.script_at = 0;
  while (states.script_at < script.size() && action_time(script[states.script_at]) <= at)
    ++states.script_at;
  states.load = write_handed_file(text);
  states.rewound = true;
  if (states.load.empty()) {
    note("cannot jump back: cannot write a file in the temporary folder");
    return;
  }
  start_load(first_program(text, name_), states, "cannot jump back");
  drop_handed_file(states.load);
}

void Session::take_over() {
  schedule_.drop_keys();
  replay_->take_over();
  recorder_.note(moment_time(Moment::poll, pc::now()), "took-over");
  note("taken over at " + clock_time(pc::now()));
  replay_changed();
}

void Session::extend_recording(std::vector<Action> more) {
  std::vector<Action> kept;
  for (Action &action : more) {
    action.from_recording = true;
    // A capture takes only a new file of a plain name, as at the start.
    if (!action.file.empty() && action.kind != Action::Kind::saved &&
        !recorded_capture_problem(action.file, run_, false).empty())
      continue;
    kept.push_back(std::move(action));
  }
  schedule_.append(std::move(kept));
  if (replay_)
    replay_->set_length(schedule_.end());
}

void Session::catch_up(pc::Time to) {
  if (!replay_ || !replay_->watching() || replay_->skipping_to())
    return;
  replay_->skip_to(pc::now(), to);
  replay_changed();
}

void Session::check_arrival() {
  if (replay_ && replay_->arrived(pc::now()))
    replay_changed();
}

} // namespace host
