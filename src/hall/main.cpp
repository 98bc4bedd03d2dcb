// kxhall: the hall of fame, whose scores are verified by replaying their
// recordings.
//
//   kxhall serve  [--listen ADDR:PORT] [--database URL] [--programs DIR] [--web DIR]
//                 [--workers N] [--lease S] [--rate N] [--max-body BYTES]
//                 [--live-per-address N] [--live-runs N]
//   kxhall verify [--database URL] [--programs DIR] [--workers N] [--lease S]
//   kxhall submit FILE --server URL [--name NAME]
//   kxhall stream FILE --server URL[,URL...] [--pace real|fast] [--name NAME]
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

#include "hall/http_client.h"
#include "hall/live_replay.h"
#include "hall/live_stream.h"
#include "hall/replay_folder.h"
#include "hall/server.h"
#include "hall/stop_signal.h"
#include "hall/worker.h"
#include "host/run/config/regular_file.h"

namespace {

const char *const kUsage =
    "usage: kxhall serve [--listen ADDR:PORT] [--database sqlite:PATH|postgresql://...]\n"
    "                    [--programs DIR] [--web DIR] [--workers N] [--lease SECONDS]\n"
    "                    [--rate PER_SECOND] [--max-body BYTES] [--live-per-address N]\n"
    "                    [--live-runs N]\n"
    "       kxhall verify [--database URL] [--programs DIR] [--workers N] [--lease SECONDS]\n"
    "       kxhall submit FILE --server URL [--name NAME]\n"
    "       kxhall stream FILE --server URL[,URL...] [--pace real|fast] [--name NAME]\n";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// --NAME VALUE pairs and plain words.
bool parse(int argc, char **argv, std::map<std::string, std::string> &options,
           std::vector<std::string> &words) {
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) {
      words.push_back(arg);
      continue;
    }
    if (i + 1 >= argc)
      return false;
    options[arg.substr(2)] = argv[++i];
  }
  return true;
}

std::string option(const std::map<std::string, std::string> &options, const char *name,
                   const std::string &fallback) {
  auto it = options.find(name);
  return it == options.end() ? fallback : it->second;
}

std::string worker_name(int index) {
  char host[256] = "host";
  gethostname(host, sizeof host - 1);
  return std::string(host) + ":" + std::to_string(getpid()) + ":" + std::to_string(index);
}

bool worker_config(const std::map<std::string, std::string> &options, hall::WorkerConfig &c) {
  c.programs_dir = option(options, "programs", "build/dos");
  c.lease = std::stoll(option(options, "lease", "600"));
  for (const char *name : {"KXSTART", "KXEGAHI", "KXEGALO", "KXHERC", "KXCOLOR"})
    if (access((c.programs_dir + "/" + name + ".EXE").c_str(), X_OK) == 0)
      c.programs.insert(name);
  c.build = hall::programs_build(c.programs_dir);
  if (c.build.empty()) {
    std::fprintf(stderr, "kxhall: no programs that run in %s (--programs DIR)\n",
                 c.programs_dir.c_str());
    return false;
  }
  return true;
}

int submit(const std::map<std::string, std::string> &options,
           const std::vector<std::string> &words) {
  std::string server = option(options, "server", "");
  if (words.size() != 1 || server.empty())
    return usage();
  hall::http::ServerAddress address;
  std::string problem = hall::http::parse_server_address(server, address);
  if (!problem.empty()) {
    std::fprintf(stderr, "kxhall: %s\n", problem.c_str());
    return 1;
  }
  // Read as the programs read scripts: a regular file, up to what a hall
  // takes (its --max-body by default).
  size_t limit = hall::ServerConfig().max_body;
  std::string body;
  host::RegularFileRead read = host::read_regular_file(words[0], limit, body);
  if (read.status != host::RegularFileRead::Status::read) {
    std::fprintf(stderr, "kxhall: %s: cannot send the recording: %s\n", words[0].c_str(),
                 host::regular_file_problem(read, limit).c_str());
    return 1;
  }
  std::string target = "/api/runs?wait=120";
  if (options.count("name"))
    target += "&name=" + hall::http::encode_query_value(options.at("name"));
  hall::http::ClientAnswer answer;
  std::string error;
  if (!hall::http::post(address, target, body, std::chrono::seconds(150), answer, error)) {
    std::fprintf(stderr, "kxhall: cannot reach %s: %s\n", server.c_str(), error.c_str());
    return 1;
  }
  std::fputs(answer.body.c_str(), stdout);
  return answer.status >= 200 && answer.status < 300 ? 0 : 1;
}

// Every connection is a descriptor: a thousand live runs and their
// watchers need more than the usual soft limit of 1024.
void raise_open_files_limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// Sends a recording as a live run: at the game's own pace (real), or as
// fast as the hall takes it (fast), which never earns the live mark.
int stream(const std::map<std::string, std::string> &options,
           const std::vector<std::string> &words) {
  std::string server = option(options, "server", "");
  std::string pace = option(options, "pace", "real");
  if (words.size() != 1 || server.empty() || (pace != "real" && pace != "fast"))
    return usage();
  // Halls sharing one database, comma-separated: the next when one is lost.
  std::vector<hall::http::ServerAddress> servers;
  for (size_t start = 0; start <= server.size();) {
    size_t end = std::min(server.find(',', start), server.size());
    hall::http::ServerAddress address;
    std::string problem =
        hall::http::parse_server_address(server.substr(start, end - start), address);
    if (!problem.empty()) {
      std::fprintf(stderr, "kxhall: %s\n", problem.c_str());
      return 1;
    }
    servers.push_back(address);
    start = end + 1;
  }
  size_t limit = hall::ServerConfig().max_body;
  std::string text;
  host::RegularFileRead read = host::read_regular_file(words[0], limit, text);
  if (read.status != host::RegularFileRead::Status::read) {
    std::fprintf(stderr, "kxhall: %s: cannot send the recording: %s\n", words[0].c_str(),
                 host::regular_file_problem(read, limit).c_str());
    return 1;
  }
  hall::StreamResult result =
      hall::stream_recording(servers, hall::cut_recording(text),
                             pace == "real" ? hall::StreamPace::real : hall::StreamPace::fast,
                             option(options, "name", ""));
  std::fputs(result.start.c_str(), stdout);
  std::fputs(result.status.c_str(), stdout);
  if (!result.ok)
    std::fprintf(stderr, "kxhall: %s\n", result.error.c_str());
  return result.ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2)
    return usage();
  std::string command = argv[1];
  std::map<std::string, std::string> options;
  std::vector<std::string> words;
  if (!parse(argc, argv, options, words))
    return usage();
  try {
    if (command == "submit")
      return submit(options, words);
    if (command == "stream")
      return stream(options, words);
    if ((command != "serve" && command != "verify") || !words.empty())
      return usage();
    hall::block_stop_signals();
    raise_open_files_limit();
    if (int swept = hall::sweep_replay_folders(hall::replay_folder_base()))
      std::fprintf(stderr, "kxhall: removed %d replay folders of stopped halls\n", swept);
    hall::WorkerConfig worker;
    if (!worker_config(options, worker))
      return 1;
    std::unique_ptr<hall::Store> store =
        hall::open_store(option(options, "database", "sqlite:hall.db"));
    int workers = std::stoi(option(options, "workers", "1"));
    // Kept for this process's own workers: with none, nothing would take them.
    hall::LockstepResults lockstep;
    worker.lockstep = workers > 0 ? &lockstep : nullptr;
    std::atomic<bool> stop = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
      threads.emplace_back([&, i] { hall::verify_until(*store, worker, worker_name(i), stop); });
    // A stop signal ends the replays under way (their folders removed,
    // their submissions queued again); a server then ends the process.
    bool serving = command == "serve";
    hall::watch_stop_signals([&] {
      stop = true;
      if (!serving)
        return;
      for (std::thread &t : threads)
        t.join();
      hall::stop_live_replays();
      std::fflush(stdout);
      std::_Exit(0);
    });
    if (command == "verify") {
      for (std::thread &t : threads)
        t.join();
      return 0;
    }
    hall::ServerConfig config;
    std::string listen = option(options, "listen", "127.0.0.1:8377");
    size_t colon = listen.rfind(':');
    if (colon == std::string::npos)
      return usage();
    config.host = listen.substr(0, colon);
    config.port = std::stoi(listen.substr(colon + 1));
    config.web_dir = option(options, "web", "");
    config.rate = std::stod(option(options, "rate", "2"));
    config.burst = std::max(1.0, config.rate * 10);
    config.max_body = std::stoul(option(options, "max-body", std::to_string(8u << 20)));
    config.live.max_run = config.max_body;
    config.live.runs_per_address = std::stoi(
        option(options, "live-per-address", std::to_string(config.live.runs_per_address)));
    config.live.runs_per_server =
        std::stoi(option(options, "live-runs", std::to_string(config.live.runs_per_server)));
    std::string error;
    if (!hall::serve(*store, config, worker, error)) {
      std::fprintf(stderr, "kxhall: %s\n", error.c_str());
      stop = true;
      for (std::thread &t : threads)
        t.join();
      return 1;
    }
    stop = true;
    for (std::thread &t : threads)
      t.join();
    return 0;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "kxhall: %s\n", e.what());
    return 1;
  }
}
