// The machine's messages on their way from the window's reader thread
// (which takes them off the link) to the window's thread (which may call
// SDL): kept in order, and never dropped however full SDL's event queue is,
// since the machine may be waiting for an answer to one of them. The
// reader wakes the window's thread when a message comes to an empty inbox;
// a wake that could not be given (SDL's queue full) is made up for by the
// window's own look at the inbox after every wait.
#pragma once
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "host/native/cable/window_link.h"

namespace host {

class LinkInbox {
public:
  // `wake` asks the window's thread to look (false: it could not).
  explicit LinkInbox(std::function<bool()> wake) : wake_(std::move(wake)) {}

  // The reader's side.
  void put(const LinkMessage &message);
  // The window's side: every message come so far, oldest first.
  std::vector<LinkMessage> take_all();

private:
  std::function<bool()> wake_;
  std::mutex mutex_;
  std::deque<LinkMessage> messages_;
  bool woken_ = false; // a wake is on its way since the last take_all
};

} // namespace host
