/*
 * Runs the program's side of the video writer. open() starts the writer process on a socket pair,
 * or takes over the socket named in a continuation string. picture() and sound() append messages
 * to one byte queue, which send_queued() pushes out either blocking or as far as the socket takes.
 * The writer's reply lines are gathered in replies_, and only the first error goes into problem_.
 * hand_over() must come before an exec in place, while finish() ends the file and reaps the
 * writer.
 */
#include "host/run/outputs/video_writer_link.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "host/run/config/printable.h"
#include "host/run/outputs/video_protocol.h"
#include "host/run/session/beside_program.h"

extern char **environ;

namespace host::video {

namespace {

// Sound is sent only once this much is pending; at 4 bytes a frame that is 65536 frames.
constexpr size_t kSendAtOnce = 256 * 1024; // of sound, queued between pictures

// A monotonic clock, so started_ns_ handed across an exec still measures elapsed time.
int64_t wall_ns() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// Minutes are not folded into hours: 125 seconds gives "2:05", 3725 gives "62:05".
std::string clock_text(pc::Time time) {
  uint64_t seconds = time / pc::kTimePerSecond;
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIu64 ":%02" PRIu64, seconds / 60, seconds % 60);
  return text;
}

} // namespace

std::unique_ptr<VideoSink> WriterLink::open(const VideoRequest &request, std::string &error) {
  std::unique_ptr<WriterLink> link(new WriterLink(request));
  // Progress goes out only when headless and stderr is a terminal.
  link->progress_ = request.headless && isatty(STDERR_FILENO);
  if (!request.continuation.empty()) {
    if (!link->adopt(request.continuation)) {
      error = "the video writer of " + printable(request.path) + " is gone";
      return nullptr;
    }
    return link;
  }
  if (!link->spawn(error))
    return nullptr;
  return link;
}

// Only the socket is closed here; reaping the writer is left to finish().
WriterLink::~WriterLink() {
  if (fd_ >= 0)
    close(fd_);
}

bool WriterLink::spawn(std::string &error) {
  started_ns_ = wall_ns();
  int ends[2];
  // Close-on-exec keeps both ends out of processes that should not have them; the writer receives
  // its end through the dup2 below.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    error = "cannot start the video writer: " + std::string(std::strerror(errno));
    return false;
  }
  // The writer finds its end at kWriterSocket; a dup2 onto itself would
  // keep the close-on-exec flag.
  if (ends[1] == kWriterSocket) {
    // Moving it to 4 or above, still close-on-exec, makes the dup2 a real copy, so fd 3 arrives in
    // the writer without the flag.
    int moved = fcntl(ends[1], F_DUPFD_CLOEXEC, kWriterSocket + 1);
    close(ends[1]);
    ends[1] = moved;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], kWriterSocket);
  std::string writer = beside_program(kWriterProgram);
  char *argv[] = {writer.data(), nullptr};
  // An empty path from beside_program is reported as ENOENT.
  int spawned = writer.empty()
                    ? ENOENT
                    : posix_spawn(&pid_, writer.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops its copy of the writer's end so that, once the writer exits, reads on fd_ see
  // the end of the stream.
  close(ends[1]);
  fd_ = ends[0];
  if (spawned != 0) {
    error = "cannot start the video writer: " + std::string(std::strerror(spawned));
    // pid_ -1 keeps any later waitpid off.
    pid_ = -1;
    return false;
  }
  // The program's end goes on through an exec in place.
  fcntl(fd_, F_SETFD, 0);

  StartContent start{};
  start.width = request_.width;
  start.height = request_.height;
  start.kind = static_cast<int32_t>(request_.kind);
  start.fm_card = request_.fm_card;
  start.look = static_cast<int32_t>(request_.look);
  start.sample_rate = pc::kFmSampleRate;
  // The start message is StartContent followed by the path's bytes, so its length is sizeof start
  // plus the path's length.
  std::string content(reinterpret_cast<const char *>(&start), sizeof start);
  content += request_.path;
  queue(static_cast<int>(MessageKind::start), 0, content.data(), content.size());
  send_queued(true);
  // The writer answers once the file is made.
  while (problem_.empty() && replies_.find('\n') == std::string::npos) {
    char buffer[512];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    replies_.append(buffer, static_cast<size_t>(n));
  }
  // The first line must be exactly "ready"; whatever followed it stays in replies_.
  if (replies_.rfind("ready\n", 0) == 0) {
    replies_.erase(0, 6);
    return true;
  }
  // Draining to the end gives "error MESSAGE" if the writer sent one; the child is then reaped,
  // and finished_ keeps finish() from sending anything more.
  read_replies(true);
  error = problem_.empty() ? "the video writer did not start" : problem_;
  finished_ = true;
  close(fd_);
  fd_ = -1;
  waitpid(pid_, nullptr, 0);
  return false;
}

// FD,PID,STARTED_NS
bool WriterLink::adopt(const std::string &continuation) {
  // Example text: "5,1234,987654321". F_GETFD fails on a descriptor this process does not have
  // open, so a socket lost across the exec is refused.
  long long fd, pid, started;
  if (std::sscanf(continuation.c_str(), "%lld,%lld,%lld", &fd, &pid, &started) != 3 || fd < 0 ||
      fcntl(static_cast<int>(fd), F_GETFD) < 0)
    return false;
  fd_ = static_cast<int>(fd);
  pid_ = static_cast<pid_t>(pid);
  started_ns_ = started;
  return true;
}

void WriterLink::queue(int kind, pc::Time time, const void *content, size_t bytes) {
  // The header's `bytes` is the content's length; an end message has none.
  MessageHeader header{static_cast<MessageKind>(kind), 0, time, bytes};
  queued_.append(reinterpret_cast<const char *>(&header), sizeof header);
  queued_.append(static_cast<const char *>(content), bytes);
}

void WriterLink::send_queued(bool wait) {
  // queued_at_ is the offset of the first unsent byte; without `wait`, a full socket (EAGAIN)
  // leaves the rest for a later call.
  while (fd_ >= 0 && problem_.empty() && queued_at_ < queued_.size()) {
    ssize_t n = ::send(fd_, queued_.data() + queued_at_, queued_.size() - queued_at_,
                       MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      break;
    if (n < 0) {
      writer_gone();
      break;
    }
    queued_at_ += static_cast<size_t>(n);
  }
  if (queued_at_ == queued_.size() || !problem_.empty()) {
    queued_.clear();
    queued_at_ = 0;
  } else if (queued_at_ > queued_.size() / 2) {
    queued_.erase(0, queued_at_);
    queued_at_ = 0;
  }
}

void WriterLink::read_replies(bool wait) {
  while (fd_ >= 0) {
    char buffer[512];
    // Without `wait` the loop stops when nothing is waiting; with it, it stops only when the
    // writer closes its end, or at an error.
    ssize_t n = recv(fd_, buffer, sizeof buffer, wait ? 0 : MSG_DONTWAIT);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    replies_.append(buffer, static_cast<size_t>(n));
  }
  // Each complete line is consumed with its newline; a partial line stays for the next call. Only
  // the first error line is kept.
  for (size_t end; (end = replies_.find('\n')) != std::string::npos; replies_.erase(0, end + 1)) {
    std::string line = replies_.substr(0, end);
    if (line.rfind("error ", 0) == 0 && problem_.empty())
      problem_ = line.substr(6);
    else if (line == "done")
      done_ = true;
  }
}

// The writer closed its end: its last words say why.
void WriterLink::writer_gone() {
  // A blocking read collects the writer's last lines before it is taken as simply gone.
  read_replies(true);
  if (problem_.empty())
    problem_ = "cannot write " + printable(request_.path) + ": the video writer ended";
}

void WriterLink::picture(pc::Time time, const Image &image) {
  if (fd_ < 0 || !problem_.empty())
    return;
  // Takes in any error the writer has sent so far, without waiting.
  read_replies(false);
  // Only the rows that changed since the last picture sent; none, no message.
  PictureContent content{image.width, image.height, 0, image.monochrome};
  // Zeroed room for the content header, filled in once the runs are counted.
  picture_content_.assign(sizeof content, '\0');
  // A change of size or adapter makes every row count as changed, which also keeps memcmp from
  // reading a smaller sent_.
  bool resized = image.width != sent_.width || image.height != sent_.height ||
                 image.monochrome != sent_.monochrome;
  const size_t width = static_cast<size_t>(image.width);
  for (int y = 0; y < image.height;) {
    auto row = [&](int r) { return image.pixels.data() + r * width; };
    auto same = [&](int r) {
      return !resized && std::memcmp(row(r), sent_.pixels.data() + r * width, width * 4) == 0;
    };
    if (same(y)) {
      ++y;
      continue;
    }
    RowRun run{y, 0};
    // Example: height 4 with rows 1 and 2 changed gives one RowRun{1, 2} followed by 2 * width * 4
    // bytes; rows 0 and 3 are not sent.
    while (y < image.height && !same(y))
      ++y;
    run.count = y - run.first;
    picture_content_.append(reinterpret_cast<const char *>(&run), sizeof run);
    picture_content_.append(reinterpret_cast<const char *>(row(run.first)), run.count * width * 4);
    ++content.runs;
  }
  if (content.runs > 0) {
    std::memcpy(picture_content_.data(), &content, sizeof content);
    // sent_ changes only with a message, so the next picture is compared with what the writer
    // holds.
    sent_ = image;
    queue(static_cast<int>(MessageKind::picture), time, picture_content_.data(),
          picture_content_.size());
  }
  // Sent even when no picture was queued, to push out pending sound; headless waits for the
  // writer, while in the window it does not.
  send_queued(request_.headless);
  if (progress_)
    show_progress(time, false);
}

void WriterLink::sound(const int16_t *frames, size_t count) {
  if (fd_ < 0 || !problem_.empty())
    return;
  // Four bytes a frame, two 16-bit channels; sound carries no time.
  queue(static_cast<int>(MessageKind::sound), 0, frames, count * 4);
  if (queued_.size() - queued_at_ >= kSendAtOnce)
    send_queued(request_.headless);
}

std::string WriterLink::hand_over() {
  // Everything is sent first so the next program starts on an empty stream.
  send_queued(true);
  if (fd_ < 0)
    return "";
  char text[96];
  // The "FD,PID,STARTED_NS" text that adopt() reads; the descriptor lost close-on-exec in spawn,
  // so it outlives the exec.
  std::snprintf(text, sizeof text, "%d,%lld,%lld", fd_, static_cast<long long>(pid_),
                static_cast<long long>(started_ns_));
  return text;
}

void WriterLink::finish(pc::Time end) {
  // finished_ makes a second call do nothing.
  if (finished_ || fd_ < 0)
    return;
  finished_ = true;
  queue(static_cast<int>(MessageKind::end), end, nullptr, 0);
  send_queued(true);
  // Half-closing tells the writer the stream is over, while its reply can still be read.
  shutdown(fd_, SHUT_WR);
  read_replies(true);
  close(fd_);
  fd_ = -1;
  int status = 0;
  // Success needs the "done" line and exit status 0; pid_ is not positive when spawn never started
  // the writer.
  if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_ && problem_.empty() &&
      !(WIFEXITED(status) && WEXITSTATUS(status) == 0 && done_))
    problem_ = "cannot write " + printable(request_.path) + ": the video writer ended";
  if (request_.headless && problem_.empty())
    show_progress(end, true);
}

void WriterLink::show_progress(pc::Time time, bool last) {
  int64_t now = wall_ns();
  // Updates at most every 250 ms, except the last one.
  if (!last && now - last_progress_ns_ < 250000000)
    return;
  last_progress_ns_ = now;
  double wall = static_cast<double>(now - started_ns_) / 1e9;
  // Emulated seconds per wall second since the first program began: a 60-second video in 20
  // seconds gives 3.0x.
  double speed = wall > 0 ? static_cast<double>(time) / pc::kTimePerSecond / wall : 0;
  std::string line = std::string(request_.program_name) + ": " + printable(request_.path) + ": " +
                     clock_text(time);
  if (last)
    line += " of video";
  else if (request_.script_end > 0)
    line += " of " + clock_text(request_.script_end);
  char rate[48];
  std::snprintf(rate, sizeof rate, ", %.1fx real time", speed);
  line += rate;
  size_t width = line.size();
  // Spaces cover what is left of a longer previous line, which "\r" goes back over.
  if (width < progress_width_)
    line.append(progress_width_ - width, ' ');
  progress_width_ = width;
  // Off a terminal there is no "\r": a headless run then prints only the final line.
  std::fprintf(stderr, "%s%s%s", progress_ ? "\r" : "", line.c_str(), last ? "\n" : "");
  std::fflush(stderr);
}

} // namespace host::video
