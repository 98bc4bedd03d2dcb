// The run's timing sent to a LiveSplit Server over TCP (its text commands,
// each ending in "\r\n"): `starttimer` and `pausegametime` when play
// begins, `setgametime` with the game's own time before each `split`, and
// `reset` when the game is left. A thread of its own connects and sends, so
// the machine never waits on the network; when nothing listens it gives up
// quietly and the commands after are dropped.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace host {

// Game time as LiveSplit reads it: H:MM:SS.mmm, from timer ticks
// (18.2 a second).
std::string livesplit_time(uint32_t ticks);

class LiveSplitClient {
public:
  // `address`: HOST:PORT, as --livesplit checked it.
  explicit LiveSplitClient(std::string address);
  ~LiveSplitClient();
  LiveSplitClient(const LiveSplitClient &) = delete;
  LiveSplitClient &operator=(const LiveSplitClient &) = delete;

  // One command, without its line end; never waits.
  void send(const std::string &command);

private:
  void run();
  bool connect_once();

  std::string address_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  bool stopping_ = false;
  int socket_ = -1;
  bool given_up_ = false;
  std::thread thread_;
};

} // namespace host
