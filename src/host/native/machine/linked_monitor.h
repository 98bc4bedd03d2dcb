// The machine's side of the window link: a Monitor that is the window in
// another process. Pictures are drawn on the shared pixels and named by
// their rectangles; the sound goes into the shared queue, and the device's
// orders travel as messages.
#pragma once
#include <deque>

#include "host/native/cable/monitor.h"
#include "host/native/cable/surface_segment.h"
#include "host/native/cable/window_link.h"

namespace host {

class LinkedMonitor;

class SoundLink : public SoundOutput {
public:
  explicit SoundLink(LinkedMonitor &monitor) : monitor_(monitor) {}
  bool open(int rate, std::string &error, bool record_takes = false) override;
  bool is_open() const override { return open_; }
  void start() override;
  void pause() override;
  bool playing() const override { return open_ && started_; }
  void drain(int max_ms) override;
  void close() override;
  bool push(const int16_t *frames, size_t count) override;
  uint64_t pushed() const override;
  uint64_t consumed() const override;
  bool wait_consumed(uint64_t frame, std::chrono::steady_clock::time_point deadline) override;
  int frames_per_take() const override { return frames_per_take_; }
  std::string latency_report(const std::vector<std::pair<uint64_t, int64_t>> &marks) const override;

private:
  void order(LinkMessage::Type type, int a = 0);
  LinkedMonitor &monitor_;
  bool open_ = false, started_ = false;
  int frames_per_take_ = 0;
};

class LinkedMonitor : public Monitor {
public:
  explicit LinkedMonitor(const WindowLink &link) : link_(link), sound_(*this) {}

  bool open(const char *title, const Options &options, std::string &error) override;
  Clock::duration present_interval() const override { return present_interval_; }
  void set_title(const std::string &title) override;
  bool next_event(WindowEvent &event, Clock::time_point wake) override;
  Clock::time_point next_repeat() const override { return Clock::time_point::max(); }
  bool begin_picture(Presenter::Target &target) override;
  void end_picture(const std::vector<Rect> &drawn, bool whole) override;
  SoundOutput &sound() override { return sound_; }

  const WindowLink &link() const { return link_; }
  void send(const LinkMessage &message);
  // Waits for the window's answer of `type`; the events that come before
  // it wait in turn for next_event. False when the window is gone.
  bool answer(LinkMessage::Type type, LinkMessage &message);
  // This machine ends with events not yet handled: the window hands them
  // to the machine after it.
  // `held` first: taken earlier, not yet handled.
  void hand_back_events(const std::deque<WindowEvent> &held);

private:
  // The window is gone: the run ends as if it had been closed.
  void lost();

  WindowLink link_;
  SoundLink sound_;
  Clock::duration present_interval_{};
  std::deque<WindowEvent> pending_;
  bool gone_ = false;
  int width_ = 0, height_ = 0; // of the picture begun
  // The window's surface, drawn on straight where the window names it.
  AttachedSegment surface_;
  int drawn_on_ = -2; // the segment of the last picture begun, -1 the cable's pixels
};

} // namespace host
