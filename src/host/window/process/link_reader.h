// The window's side reading the cable. On X11 the window's thread waits on
// the display's connection and the socket in one poll and reads the socket
// itself, so a picture wakes it directly; elsewhere a thread reads the
// socket into a LinkInbox and wakes the window's thread with an SDL event.
#pragma once
#include <atomic>
#include <functional>
#include <thread>

#include "host/native/cable/window_link.h"
#include "host/window/process/link_inbox.h"
#include "host/window/screen/sdl_monitor.h"

namespace host {

class LinkReader {
public:
  using Handler = std::function<void(const LinkMessage &)>;
  // Messages go to `handler` on the window's thread, in order.
  LinkReader(const WindowLink &link, SdlMonitor &monitor, Handler handler);
  ~LinkReader();

  // After each wait of the window's thread: handles what came meanwhile.
  void look();
  // The window's wait ends as a message comes (the machine's end closing
  // too), without looking every so often.
  bool wakes_on_messages() const { return direct_ && !gone_; }

private:
  void read_now();
  void read_on_thread();
  void handle_inbox();

  WindowLink link_;
  SdlMonitor &monitor_;
  Handler handler_;
  Uint32 wake_event_ = 0;
  LinkInbox inbox_;
  bool direct_ = false;
  bool gone_ = false; // the machine's end closed: waitpid says how
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

} // namespace host
