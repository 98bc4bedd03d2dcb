#include "host/window/process/link_inbox.h"

namespace host {

void LinkInbox::put(const LinkMessage &message) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(message);
    wake = !woken_;
    woken_ = true;
  }
  if (wake && !wake_()) {
    // The next message tries again; the window looks after its wait anyway.
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = false;
  }
}

std::vector<LinkMessage> LinkInbox::take_all() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<LinkMessage> taken(messages_.begin(), messages_.end());
  messages_.clear();
  woken_ = false;
  return taken;
}

} // namespace host
