// A live run: the recording's lines sent to the hall as they are written,
// from a thread of its own. The machine only hands lines and ticks over
// (a lock held for a copy); the thread starts the run on the hall, sends a
// batch as soon as there is something new and at least every half second,
// and, when a connection is lost, tries again and goes on from the count
// the hall says it has. A program started in place of this one goes on
// with the same run (hand_over).
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/native/live/hall_client.h"
#include "host/native/live/live_lines.h"
#include "host/run/script/recorder.h"

namespace host {

class LiveStream : public RecordingListener {
public:
  // What the window's title says of it.
  enum class Status { starting, live, lost, refused, ended };

  LiveStream(const char *program_name, HallAddress hall) : name_(program_name), hall_(hall) {}
  ~LiveStream() override;

  // Starts with the run so far (`text`, the recording as it stands): a new
  // live run, or, with `handed` (the file hand_over wrote), the one the
  // program before this one streamed. False with a one-line `error`.
  bool start(const std::string &text, const std::string &handed, uint32_t reached,
             std::string &error);
  // From the machine's thread: a line of the recording, and each interrupt.
  void line(const std::string &text) override;
  void reached(uint32_t tick);
  std::vector<std::string> hand_over() override;
  // A copy of this process made by fork (a snapshot that takes a load on):
  // the thread is not in it, and the run goes on without the stream.
  void forsake();

  Status status() const { return status_.load(); }
  // "live", "live: connection lost, trying again"...
  std::string title_note() const;

private:
  void run();
  // One step of the thread; false when the stream is over.
  bool open_run();
  bool send_batch();
  void set_status(Status status, const std::string &why = "");
  // Waits before trying again after a failure.
  void back_off();

  const char *name_;
  HallAddress hall_;
  std::thread thread_;

  mutable std::mutex mutex_; // guards what follows, and the wakes
  std::condition_variable wake_;
  LiveLines lines_;
  bool opened_ = false; // the hall knows the run
  std::string id_, token_, watch_;
  size_t have_ = 0;           // lines the hall has (after the opening)
  uint32_t sent_through_ = 0; // the tick the last batch said
  bool stopping_ = false;
  std::string why_; // of a refusal
  std::atomic<Status> status_{Status::starting};
  std::atomic<bool> forsaken_{false};
  int failures_ = 0; // in a row
};

} // namespace host
