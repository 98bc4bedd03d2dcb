/*
 * Delivers the machine's messages to the handler on the window's thread by one of two paths,
 * chosen in the constructor. Either read_now drains the socket inside the monitor's own wait, or a
 * thread queues messages into the inbox, which a wake event or look() then empties.
 */
#include "host/window/process/link_reader.h"

namespace host {

LinkReader::LinkReader(const WindowLink &link, SdlMonitor &monitor, Handler handler)
    : link_(link), monitor_(monitor), handler_(std::move(handler)),
      wake_event_(SDL_RegisterEvents(1)), inbox_([this] {
        SDL_Event event{};
        event.type = wake_event_;
        return SDL_PushEvent(&event) == 1;
      }) {
  monitor_.on_own_event([this](const SDL_Event &event) {
    if (event.type == wake_event_)
      handle_inbox();
  });
  // When the monitor cannot wait on the socket itself, direct_ is false and a thread does the
  // reading.
  direct_ = monitor_.wait_also_on(link_.socket, [this] { read_now(); });
  if (!direct_)
    thread_ = std::thread([this] { read_on_thread(); });
}

LinkReader::~LinkReader() {
  stopping_ = true;
  if (thread_.joinable())
    thread_.join();
  monitor_.wait_also_on(-1, nullptr);
}

void LinkReader::look() {
  if (direct_)
    read_now();
  else
    handle_inbox(); // what came while SDL's queue was full
}

void LinkReader::read_now() {
  LinkMessage message;
  while (!gone_) {
    int got = link_.receive(message, 0);
    if (got == 0)
      return;
    // A negative receive means the machine's end closed. The socket is taken out of the monitor's
    // wait, and no more reads follow.
    if (got < 0) {
      gone_ = true;
      monitor_.wait_also_on(-1, nullptr);
      return;
    }
    handler_(message);
  }
}

void LinkReader::read_on_thread() {
  while (!stopping_) {
    LinkMessage message;
    // The 100 ms timeout lets the thread see stopping_ and end, so the destructor's join returns.
    int got = link_.receive(message, 100);
    if (got < 0)
      return;
    if (got > 0)
      inbox_.put(message);
  }
}

void LinkReader::handle_inbox() {
  for (const LinkMessage &message : inbox_.take_all())
    handler_(message);
}

} // namespace host
