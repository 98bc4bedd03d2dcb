// The routes of live runs: POST /api/live starts one, POST /api/live/ID
// takes its batches, GET /api/live lists those being played and
// GET /api/live/ID?from=N is a watcher's long poll.
#pragma once
#include "hall/live_runs.h"
#include "hall/routes.h"
#include "hall/worker.h"

namespace hall {

// How long a watcher's request waits for news before it is answered empty.
constexpr std::chrono::seconds kLongPoll{25};

// Every watcher's answer carries the opening: it is bounded as a batch is
// (a recording's opening is a kilobyte or two), and by `max_opening`.
constexpr size_t kMaxLiveOpening = 256u << 10;

void add_live_routes(Routes &routes, LiveRuns &runs, const WorkerConfig &worker,
                     size_t max_opening);

// Whether `text` has a timed line: an opening has none.
bool has_timed_line(const std::string &text);

} // namespace hall
