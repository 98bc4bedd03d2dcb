/*
 * The machine's side of the window cable: LinkedMonitor talks to the window's process over the
 * link's socket and shared memory, and SoundLink turns sound calls into orders sent through that
 * monitor, while frames go straight into the shared sound ring. Events that arrive while an answer
 * is awaited are queued in pending_, so none is dropped. Once a send or receive fails, gone_ is
 * set, one closed event is queued and nothing more is sent. open must come first: it sends hello
 * and learns the display's refresh rate.
 */
#include "host/native/machine/linked_monitor.h"

#include <algorithm>

#include "host/native/cable/futex.h"

namespace host {

using namespace std::chrono_literals;

bool LinkedMonitor::open(const char *title, const Options &options, std::string &error) {
  (void)options; // the window's process opened the window with them
  LinkMessage hello;
  hello.type = LinkMessage::Type::hello;
  hello.set_text(title);
  send(hello);
  LinkMessage ready;
  if (!answer(LinkMessage::Type::ready, ready)) {
    error = "the window is gone";
    return false;
  }
  // A refresh rate of 60 gives 1 s / 60, about 16.7 ms; max(…, 1) keeps a rate of 0 or less from
  // dividing by zero.
  present_interval_ = std::chrono::duration_cast<Clock::duration>(1s) / std::max(ready.a, 1);
  return true;
}

void LinkedMonitor::send(const LinkMessage &message) {
  if (!gone_ && !link_.send(message))
    lost();
}

void LinkedMonitor::lost() {
  if (gone_)
    return;
  // Set before queueing, so the closed event is queued once however often the link fails.
  gone_ = true;
  WindowEvent closed;
  closed.kind = WindowEvent::Kind::closed;
  pending_.push_back(closed);
}

bool LinkedMonitor::answer(LinkMessage::Type type, LinkMessage &message) {
  // Each receive waits without limit; messages other than the awaited type or an event are
  // dropped, and false comes only when the link is lost.
  while (!gone_) {
    int got = link_.receive(message, -1);
    if (got < 0)
      lost();
    else if (got > 0 && message.type == type)
      return true;
    else if (got > 0 && message.type == LinkMessage::Type::event)
      pending_.push_back(message.event);
  }
  return false;
}

void LinkedMonitor::hand_back_events(const std::deque<WindowEvent> &held) {
  const std::deque<WindowEvent> &pending = pending_;
  // Held events go first, then pending ones, each order kept; once the link is gone send does
  // nothing, but pending_ is still cleared.
  for (const std::deque<WindowEvent> *events : {&held, &pending})
    for (const WindowEvent &event : *events) {
      LinkMessage message;
      message.type = LinkMessage::Type::handed_back;
      message.event = event;
      send(message);
    }
  pending_.clear();
}

void LinkedMonitor::set_title(const std::string &title) {
  LinkMessage message;
  message.type = LinkMessage::Type::title;
  message.set_text(title);
  send(message);
}

bool LinkedMonitor::next_event(WindowEvent &event, Clock::time_point wake) {
  for (;;) {
    if (!pending_.empty()) {
      event = pending_.front();
      pending_.pop_front();
      return true;
    }
    if (gone_)
      return false;
    // Rounded up so the wait never ends before `wake`, never negative, and clamped below to fit
    // receive's int timeout.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::max(wake - Clock::now(), 0ns));
    LinkMessage message;
    int got = link_.receive(message, static_cast<int>(std::min<int64_t>(wait.count(), 1 << 30)));
    if (got < 0)
      lost();
    else if (got > 0 && message.type == LinkMessage::Type::event)
      pending_.push_back(message.event);
    else if (got == 0 && Clock::now() >= wake)
      return false;
  }
}

bool LinkedMonitor::begin_picture(Presenter::Target &target) {
  // A window kept busy (its sound device draining) is not waited for long.
  auto give_up = Clock::now() + 50ms;
  // Waits until the window has copied every picture sent or 50 ms pass; futex_wait sleeps only
  // while pictures_shown still equals `shown`.
  for (;;) {
    uint32_t shown = link_.shared->pictures_shown.load();
    if (gone_ || shown == link_.shared->pictures_sent.load() || Clock::now() >= give_up)
      break;
    futex_wait(link_.shared->pictures_shown, shown, give_up);
  }
  width_ = link_.shared->width.load();
  height_ = link_.shared->height.load();
  // A zero, negative or larger-than-8K size draws nothing.
  if (width_ <= 0 || height_ <= 0 || size_t(width_) * size_t(height_) > kLinkMaxPixels)
    return false;
  target.pixels = link_.pixels;
  target.width = width_;
  target.height = height_;
  target.pitch = width_;
  int segment = link_.shared->surface_segment.load();
  int pitch = link_.shared->surface_pitch.load();
  void *surface = pitch >= width_ ? surface_.attach(segment) : nullptr;
  // Sizes read while the window changes them may not belong together: the
  // picture stays inside the segment whatever they are.
  if (surface && size_t(pitch) * size_t(height_) * 4 <= surface_.size()) {
    target.pixels = static_cast<uint32_t *>(surface);
    target.pitch = pitch;
  } else {
    segment = -1;
  }
  // Other pixels than last time hold what the window showed before.
  target.fresh = segment != drawn_on_;
  drawn_on_ = segment;
  return true;
}

void LinkedMonitor::end_picture(const std::vector<Rect> &drawn, bool whole) {
  // Nothing drawn sends nothing and leaves pictures_sent alone, so the next begin_picture does not
  // wait.
  if (drawn.empty())
    return;
  LinkMessage message;
  message.type = LinkMessage::Type::picture;
  message.a = width_;
  message.b = height_;
  message.c = whole;
  // -1 (the cable's pixels) becomes 0; segment N becomes N + 1.
  message.d = static_cast<uint64_t>(drawn_on_ + 1);
  if (drawn.size() > size_t(LinkMessage::kMaxRects)) {
    message.c = 1; // too many to name: the window takes all of it
    message.count = 1;
    message.rects[0] = Rect{0, 0, width_, height_};
  } else {
    message.count = static_cast<uint16_t>(drawn.size());
    std::copy(drawn.begin(), drawn.end(), message.rects);
  }
  // Counted before sending, so the next begin_picture waits until the window raises pictures_shown
  // to match.
  link_.shared->pictures_sent.fetch_add(1);
  send(message);
}

void SoundLink::order(LinkMessage::Type type, int a) {
  LinkMessage message;
  message.type = type;
  message.a = a;
  monitor_.send(message);
}

bool SoundLink::open(int rate, std::string &error, bool record_takes) {
  LinkMessage message;
  message.type = LinkMessage::Type::sound_open;
  message.a = rate;
  message.b = record_takes;
  monitor_.send(message);
  if (!monitor_.answer(LinkMessage::Type::sound_opened, message)) {
    error = "the window is gone";
    return false;
  }
  // a nonzero means opened and b is the frames per take; on refusal the text carries the reason.
  open_ = message.a != 0;
  started_ = false;
  frames_per_take_ = message.b;
  if (!open_)
    error = message.text_value();
  return open_;
}

void SoundLink::start() {
  // Orders go out only while the stream is open, so start, pause, drain and close are no-ops
  // otherwise.
  if (!open_)
    return;
  order(LinkMessage::Type::sound_start);
  started_ = true;
}

void SoundLink::pause() {
  if (!open_)
    return;
  order(LinkMessage::Type::sound_pause);
  started_ = false;
}

void SoundLink::drain(int max_ms) {
  if (!open_)
    return;
  order(LinkMessage::Type::sound_drain, max_ms);
  LinkMessage message;
  // Blocks until sound_drained arrives or the link is lost; which of the two is not reported.
  monitor_.answer(LinkMessage::Type::sound_drained, message);
}

void SoundLink::close() {
  if (!open_)
    return;
  order(LinkMessage::Type::sound_close);
  open_ = started_ = false;
}

// Frames skip the socket: they go straight into the shared ring, whose counters the next methods
// read.
bool SoundLink::push(const int16_t *frames, size_t count) {
  return monitor_.link().shared->sound.push(frames, count);
}

uint64_t SoundLink::pushed() const {
  return monitor_.link().shared->sound.pushed.load();
}

uint64_t SoundLink::consumed() const {
  return monitor_.link().shared->sound.consumed.load();
}

bool SoundLink::wait_consumed(uint64_t frame, std::chrono::steady_clock::time_point deadline) {
  return monitor_.link().shared->sound.wait_consumed(frame, deadline);
}

std::string
SoundLink::latency_report(const std::vector<std::pair<uint64_t, int64_t>> &marks) const {
  return monitor_.link().shared->sound.latency_report(marks);
}

} // namespace host
