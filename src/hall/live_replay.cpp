#include "hall/live_replay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>

#include "hall/games.h"
#include "host/run/outputs/games_log.h"

namespace hall {

namespace {

// The replays alive, for a stop that does not unwind.
std::mutex g_alive_mutex;
std::set<LiveReplay *> g_alive;

// A capture reads the run and names a file: an upload's replay leaves it
// out, and so does this one.
bool is_capture(const std::string &line) {
  std::string_view rest(line);
  size_t tick_end = rest.find_first_of(" \t", rest.find_first_not_of(" \t"));
  if (tick_end == std::string_view::npos || rest.find_first_not_of(" \t") != 0 ||
      !std::isdigit(static_cast<unsigned char>(rest[0])))
    return false;
  rest.remove_prefix(tick_end);
  rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t")));
  std::string_view verb = rest.substr(0, rest.find_first_of(" \t"));
  return verb == "screen" || verb == "text" || verb == "state";
}

bool append_file(const std::string &path, const std::string &text) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0)
    return false;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  return done == text.size();
}

// {"tick":N,"score":S,"missions":M,"playing":B,"over":B}
std::optional<LiveProgress> parse_progress(const std::string &line) {
  std::optional<long> tick = host::number_field(line, "tick");
  std::optional<long> score = host::number_field(line, "score");
  std::optional<long> missions = host::number_field(line, "missions");
  if (!tick || !score || !missions)
    return std::nullopt;
  return LiveProgress{*tick, *score, *missions, line.find("\"playing\":true") != std::string::npos,
                      line.find("\"over\":true") != std::string::npos};
}

} // namespace

std::unique_ptr<LiveReplay> LiveReplay::start(const std::string &programs_dir,
                                              const CheckedRecording &opening,
                                              const ReplayLimits &limits) {
  std::unique_ptr<LiveReplay> replay(new LiveReplay());
  {
    std::lock_guard lock(g_alive_mutex);
    g_alive.insert(replay.get());
  }
  const std::string &folder = replay->folder_.path();
  if (folder.empty() || !link_replay_programs(programs_dir, folder))
    return nullptr;
  int fd = open((folder + "/run.txt").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0)
    return nullptr;
  close(fd);
  if (!append_file(folder + "/run.txt", opening.replayed))
    return nullptr;
  replay->bytes_ = opening.replayed.size();
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    return nullptr;
  replay->channel_ = ends[0];
  fcntl(ends[0], F_SETFL, O_NONBLOCK);
  // Its CPU is bounded as an upload of the longest run's is: how long this
  // one will be is not known yet.
  replay->cpu_ = cpu_seconds(limits, kMaxTicks);
  replay->max_log_ = limits.file_size;
  // The logs an upload's replay writes, so that its awards are the same.
  std::vector<std::string> args{
      "--headless",       "--script",
      "run.txt",          "--games-log",
      "games.log",        "--achievements-log",
      "achievements.log", "--splits-log",
      "splits.log",       "--kx-follow=3,0," + std::to_string(replay->bytes_)};
  args.insert(args.end(), opening.machine_options.begin(), opening.machine_options.end());
  replay->pid_ =
      start_replay_child(folder, opening.first_program, args, replay->cpu_, limits, ends[1]);
  close(ends[1]);
  if (replay->pid_ < 0)
    return nullptr;
  return replay;
}

LiveReplay::~LiveReplay() {
  {
    std::lock_guard lock(g_alive_mutex);
    g_alive.erase(this);
  }
  stop();
  if (channel_ >= 0)
    close(channel_);
}

void LiveReplay::stop() {
  if (pid_ < 0)
    return;
  kill(-pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void LiveReplay::feed(const std::vector<std::string> &lines, int64_t through) {
  if (ended_ || pid_ < 0)
    return;
  std::string text;
  for (const std::string &line : lines)
    if (!is_capture(line))
      text += line + "\n";
  if (!text.empty()) {
    if (!append_file(folder_.path() + "/run.txt", text)) {
      failed_ = true;
      return stop();
    }
    bytes_ += text.size();
  }
  known_ticks_ = std::max(known_ticks_, through + 1);
  told_ = false;
  tell();
}

void LiveReplay::tell() {
  if (channel_ < 0)
    return;
  // The child takes the latest notice: what does not fit now is sent at
  // the next look, the notice as it stands then.
  for (;;) {
    if (unsent_.empty()) {
      if (told_)
        break;
      unsent_ = std::to_string(known_ticks_) + " " + std::to_string(bytes_) + "\n";
      told_ = true;
    }
    ssize_t n = send(channel_, unsent_.data(), unsent_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n <= 0)
      break;
    unsent_.erase(0, static_cast<size_t>(n));
  }
  // The end of what it is told: the script is whole.
  if (ended_ && told_ && unsent_.empty() && !shut_) {
    shutdown(channel_, SHUT_WR);
    shut_ = true;
  }
}

void LiveReplay::end(Clock::time_point now) {
  if (ended_)
    return;
  ended_ = true;
  deadline_ = now + std::chrono::seconds(2 * cpu_ + 10);
  tell();
}

void LiveReplay::read_progress() {
  char buffer[4096];
  for (ssize_t n; (n = recv(channel_, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
    said_.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = said_.find('\n')) != std::string::npos;) {
      if (std::optional<LiveProgress> p = parse_progress(said_.substr(0, end)))
        progress_ = p;
      said_.erase(0, end + 1);
    }
    if (said_.size() > 4096)
      said_.clear(); // not a line the child writes
  }
}

void LiveReplay::read_games() {
  int fd = open((folder_.path() + "/games.log").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return;
  std::string text;
  char buffer[4096];
  for (ssize_t n;
       (n = pread(fd, buffer, sizeof buffer, static_cast<off_t>(games_read_ + text.size()))) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  close(fd);
  size_t whole = text.rfind('\n');
  if (whole == std::string::npos)
    return;
  text.resize(whole + 1);
  if (std::optional<std::vector<Entry>> games = parse_games_log(text))
    for (Entry &game : *games) {
      game.game = static_cast<int>(games_.size()); // its place in the whole run
      games_.push_back(game);
    }
  games_read_ += text.size();
}

void LiveReplay::look(Clock::time_point now) {
  if (channel_ < 0)
    return;
  tell();
  read_progress();
  read_games();
  if (pid_ < 0)
    return;
  int status = 0;
  pid_t ended = waitpid(pid_, &status, WNOHANG);
  if (ended == pid_) {
    kill(-pid_, SIGKILL); // what it left behind
    pid_ = -1;
    // 0: it played to the recording's end; 3: it waited for keys the
    // recording did not have.
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    failed_ = code != 0 && code != 3;
    read_progress();
    read_games();
  } else if (deadline_ && now > *deadline_) {
    failed_ = true;
    stop();
  }
}

ReplayResult LiveReplay::played() const {
  ReplayResult result;
  result.games = games_;
  result.achievements_log = read_replay_output(folder_.path() + "/achievements.log", max_log_);
  result.splits_log = read_replay_output(folder_.path() + "/splits.log", max_log_);
  return result;
}

void stop_live_replays() {
  std::lock_guard lock(g_alive_mutex);
  for (LiveReplay *replay : g_alive)
    replay->abandon();
}

void LiveReplay::abandon() const {
  // Only what the process leaves behind: it ends at once after.
  if (pid_ > 0)
    kill(-pid_, SIGKILL);
  std::error_code error;
  std::filesystem::remove_all(folder_.path(), error);
}

} // namespace hall
