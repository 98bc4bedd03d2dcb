// How long a load takes as the player sees it (KX_LOAD_TIMES=FILE): from
// the key that asks for it (F4, F8, F3) reaching the window to the picture
// of the moment loaded, shown (the program that loads it draws it whole as
// it goes live, then says "loaded" or "rewound" in the title), one line a
// load: the milliseconds it took, and the moment its picture was shown
// (milliseconds of the system's monotonic clock). A key pressed while a load is under way (F8 held)
// counts from the end of the one before. For measuring; off otherwise.
#pragma once
#include <chrono>
#include <cstdio>
#include <string>

#include "host/native/cable/monitor.h"

namespace host {

class LoadTimer {
public:
  using Clock = std::chrono::steady_clock;
  // Opens the file named by KX_LOAD_TIMES, if any.
  LoadTimer();
  ~LoadTimer();
  LoadTimer(const LoadTimer &) = delete;
  LoadTimer &operator=(const LoadTimer &) = delete;

  // An event the window hands the machine.
  void event(const WindowEvent &event);
  // A program starts on the machine's side (a load's, among others).
  void started();
  // The title the machine gives the window.
  void title(const std::string &title);
  // A picture was shown.
  void shown();

private:
  std::FILE *file_ = nullptr;
  bool asked_ = false, started_ = false, shown_ = false;
  Clock::time_point asked_at_, shown_at_, done_at_;
};

} // namespace host
