/*
 * Appends one line per load to the file named in KX_LOAD_TIMES. Each line runs from the F3, F4 or
 * F8 key that asked for the load, or from the end of the load before it, to when the picture was
 * shown. Calls come as event, started, shown and then title, whose text must mention loaded or
 * rewound.
 */
#include "host/window/process/load_timer.h"

#include <cstdlib>

namespace host {

namespace {

bool asks_for_a_load(const WindowEvent &event) {
  constexpr uint16_t kF3 = 0x3D, kF4 = 0x3E, kF8 = 0x42;
  return event.kind == WindowEvent::Kind::key &&
         (event.key.scan == kF3 || event.key.scan == kF4 || event.key.scan == kF8);
}

} // namespace

LoadTimer::LoadTimer() {
  // The e in the mode asks glibc to close the file across exec.
  if (const char *path = std::getenv("KX_LOAD_TIMES"))
    file_ = std::fopen(path, "we");
}

LoadTimer::~LoadTimer() {
  if (file_)
    std::fclose(file_);
}

void LoadTimer::event(const WindowEvent &event) {
  if (file_ && !asked_ && asks_for_a_load(event)) {
    asked_ = true;
    asked_at_ = Clock::now();
  }
}

void LoadTimer::started() {
  started_ = true;
  shown_ = false;
}

void LoadTimer::title(const std::string &title) {
  if (!file_ || !started_ || !shown_ || (!asked_ && done_at_ == Clock::time_point{}) ||
      (title.find(" - loaded") == std::string::npos &&
       title.find(" - rewound") == std::string::npos))
    return;
  // A load a key asked for while the one before ran (F8 held) counts from
  // the end of that one.
  Clock::time_point from = asked_ ? asked_at_ : done_at_;
  using Ms = std::chrono::duration<double, std::milli>;
  // The first number is the wait in milliseconds; the second is the steady clock's reading when
  // the picture was shown.
  std::fprintf(file_, "%.2f %.2f\n", Ms(shown_at_ - from).count(),
               Ms(shown_at_.time_since_epoch()).count());
  std::fflush(file_);
  asked_ = started_ = shown_ = false;
  done_at_ = shown_at_;
}

void LoadTimer::shown() {
  if (started_) {
    shown_ = true;
    shown_at_ = Clock::now();
  }
}

} // namespace host
