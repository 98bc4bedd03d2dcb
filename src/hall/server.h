// kxhall serve: the hall's HTTP side. Takes submissions into the queue,
// answers with their entries once verified, and shows the hall (HTML and
// JSON), the recordings and, when built, the project's web page to watch
// them in.
#pragma once
#include <string>

#include "hall/live_runs.h"
#include "hall/store.h"
#include "hall/worker.h"

namespace hall {

struct ServerConfig {
  std::string host = "127.0.0.1";
  int port = 8377;
  std::string web_dir; // build-web: the page, served under /play/
  size_t max_body = 8u << 20;
  double rate = 2, burst = 20; // submissions a second and at once, per address
  int max_wait = 120;          // seconds a submitter may wait for its entry
  LiveConfig live;
};

// Serves until the process ends. Prints the address once listening.
// Returns false with `error` when it cannot listen.
bool serve(Store &store, const ServerConfig &config, const WorkerConfig &worker,
           std::string &error);

} // namespace hall
