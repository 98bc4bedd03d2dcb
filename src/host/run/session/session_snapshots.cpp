// The session's side of snapshots: whether the running machine may be
// snapshotted, what it was given so far, and how a session made anew takes
// on a snapshot's machine to load its state on from there.
#include <algorithm>
#include <cstdio>

#include "host/run/session/session.h"
#include "host/run/states/snapshot_key.h"

namespace host {

bool Session::may_snapshot() {
  // A video's writer is a process of its own that this one feeds.
  if (!running_ || leaving_ || output_failed_ || video_)
    return false;
  flush_outputs();
  return true;
}

std::string Session::snapshot_key(uint32_t tick) const {
  return host::snapshot_key(given_so_far(), at_interrupt(tick));
}

KeyDigest Session::snapshot_key_digest(uint32_t tick) const {
  return host::snapshot_key_digest(given_so_far(), at_interrupt(tick));
}

void Session::take_up_files() {
  // The state's files, as the program has written them so far.
  pc::MemoryFiles files = run_.files, written;
  pc::written_files(written);
  for (const auto &[name, contents] : written)
    files[name] = contents;
  if (!files.empty() || sealed_files())
    pc::use_memory_files(files, sealed_files());
}

void Session::resume_at(uint32_t tick) {
  running_ = true;
  take_up_files();
  // A key of tick N enters at interrupt N; one at a fine time after
  // interrupt N-1 has been served: both of ticks before `tick` are done.
  size_t done = 0;
  if (state_)
    while (done < state_->actions.size() && state_->actions[done].tick < tick)
      ++done;
  schedule_.start_at(done);
}

void Session::abandon() {
  running_ = false;
  outputs_.abandon();
}

} // namespace host
