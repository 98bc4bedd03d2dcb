#include "host/native/live/live_stream.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "host/run/script/script.h"
#include "host/run/states/states.h"

namespace host {

namespace {

using namespace std::chrono_literals;

// A batch goes at most this often, and at least this often while the game
// runs (the hall asks for one a second of game time).
constexpr auto kBatchInterval = 500ms;
// The longest one request to the hall may take.
constexpr auto kCallTimeout = 3s;
// After a failure, the next try waits 1 s more each time, 5 s at most.
constexpr auto kLongestBackOff = 5s;
// At the run's end the thread has this long to send what is left.
constexpr auto kEndGrace = 3s;

// Ids come from the hall and go into the address of each batch.
bool plain_id(const std::string &id) {
  if (id.empty() || id.size() > 64)
    return false;
  for (char c : id)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
      return false;
  return true;
}

// The hall's reason, or its status.
std::string refusal(const HallAnswer &answer) {
  if (std::optional<std::string> why = json_string_member(answer.body, "error"))
    return *why;
  return "the hall answered HTTP " + std::to_string(answer.status);
}

// A bearer token goes into a header: nothing that could end it.
bool plain_token(const std::string &token) {
  if (token.empty() || token.size() > 256)
    return false;
  for (char c : token)
    if (c <= ' ' || c > '~')
      return false;
  return true;
}

} // namespace

LiveStream::~LiveStream() {
  if (forsaken_ || !thread_.joinable())
    return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool LiveStream::start(const std::string &text, const std::string &handed, uint32_t reached,
                       std::string &error) {
  size_t opening_lines = SIZE_MAX;
  if (!handed.empty()) {
    std::string run;
    bool read = read_whole_file(handed, run, error);
    drop_handed_file(handed);
    std::istringstream fields(run);
    if (!read || !(fields >> id_ >> token_ >> have_ >> opening_lines) || !plain_id(id_) ||
        !plain_token(token_)) {
      error = "the live run of the program before this one was not handed over";
      return false;
    }
    watch_ = "/live/" + id_;
    opened_ = true;
  }
  // The handed-over run's opening is as long as the hall took it.
  std::istringstream input(text);
  for (std::string line; std::getline(input, line);) {
    if (lines_.opening_lines() >= opening_lines)
      lines_.close_opening();
    lines_.add(line);
  }
  if (opened_)
    lines_.close_opening();
  lines_.reached(reached);
  set_status(opened_ ? Status::live : Status::starting);
  thread_ = std::thread(&LiveStream::run, this);
  return true;
}

void LiveStream::line(const std::string &text) {
  if (forsaken_)
    return;
  bool ended;
  {
    std::lock_guard lock(mutex_);
    lines_.add(text);
    ended = lines_.ended();
  }
  if (ended)
    wake_.notify_all(); // sent before the program ends
}

void LiveStream::reached(uint32_t tick) {
  if (forsaken_)
    return;
  std::lock_guard lock(mutex_);
  lines_.reached(tick);
}

void LiveStream::forsake() {
  forsaken_ = true;
}

std::vector<std::string> LiveStream::hand_over() {
  if (forsaken_)
    return {};
  std::string fields;
  {
    std::lock_guard lock(mutex_);
    if (!opened_)
      return {}; // the next program starts the run on the hall itself
    fields = id_ + "\n" + token_ + "\n" + std::to_string(have_) + "\n" +
             std::to_string(lines_.opening_lines()) + "\n";
  }
  // In a file in memory, as the run so far goes: the token stays out of
  // the command line, which anyone on the machine can read.
  std::string path = write_handed_file(fields);
  if (path.empty())
    return {};
  return {"--kx-live-run=" + path};
}

std::string LiveStream::title_note() const {
  switch (status_.load()) {
  case Status::starting:
    return "going live";
  case Status::live:
    return "live";
  case Status::lost:
    return "live: connection lost, trying again";
  case Status::refused: {
    std::lock_guard lock(mutex_);
    return "not live: " + why_;
  }
  case Status::ended:
    return "live run sent";
  }
  return "";
}

void LiveStream::set_status(Status status, const std::string &why) {
  if (status == Status::refused) {
    std::lock_guard lock(mutex_);
    why_ = why;
  }
  status_ = status;
}

void LiveStream::back_off() {
  ++failures_;
  auto wait = std::min<std::chrono::milliseconds>(failures_ * 1000ms, kLongestBackOff);
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, wait, [this] { return stopping_; });
}

void LiveStream::run() {
  std::chrono::steady_clock::time_point stop_by{};
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, kBatchInterval, [this] { return stopping_ || lines_.ended(); });
      if (stopping_ && stop_by == std::chrono::steady_clock::time_point{})
        stop_by = std::chrono::steady_clock::now() + kEndGrace;
      bool all_sent = opened_ && have_ == lines_.count() && lines_.ended();
      // A hall out of reach is not waited for at the end.
      bool given_up =
          stopping_ && (status_ != Status::live || std::chrono::steady_clock::now() >= stop_by);
      if (all_sent || given_up)
        break;
    }
    bool ok = opened_ ? send_batch() : open_run();
    if (status_ == Status::refused)
      return;
    if (!ok)
      back_off();
    else
      failures_ = 0;
  }
  std::lock_guard lock(mutex_);
  if (have_ == lines_.count() && lines_.ended())
    status_ = Status::ended;
}

bool LiveStream::open_run() {
  std::string opening;
  {
    std::lock_guard lock(mutex_);
    lines_.close_opening();
    opening = lines_.opening();
  }
  HallAnswer answer;
  std::string error;
  if (!call_hall(hall_, "/api/live", "", opening, kCallTimeout, answer, error)) {
    set_status(Status::lost);
    return false;
  }
  if (answer.status == 429 || answer.status >= 500) {
    set_status(Status::lost);
    return false;
  }
  if (answer.status != 201) {
    set_status(Status::refused, refusal(answer));
    std::fprintf(stderr, "%s: not live: %s\n", name_, refusal(answer).c_str());
    return false;
  }
  std::optional<std::string> id = json_string_member(answer.body, "id");
  if (!id) // an id may come as a number too
    if (std::optional<int64_t> number = json_number_member(answer.body, "id"))
      id = std::to_string(*number);
  std::optional<std::string> token = json_string_member(answer.body, "token");
  if (!id || !plain_id(*id) || !token || !plain_token(*token)) {
    set_status(Status::refused, "the hall's answer names no run");
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    id_ = *id;
    token_ = *token;
    // The hall's own page for it, made here: nothing of the answer but the
    // checked id reaches the terminal or the next program.
    watch_ = "/live/" + *id;
    opened_ = true;
  }
  std::fprintf(stderr, "%s: live: watch at http://%s:%s%s%s\n", name_, hall_.host.c_str(),
               hall_.port.c_str(), hall_.prefix.c_str(), watch_.c_str());
  set_status(Status::live);
  return true;
}

bool LiveStream::send_batch() {
  LiveLines::Batch batch;
  {
    std::lock_guard lock(mutex_);
    batch = lines_.batch_from(have_);
  }
  if (batch.count == 0 && batch.through == sent_through_ && status_ == Status::live)
    return true; // nothing new
  std::string target = "/api/live/" + id_ + "?seq=" + std::to_string(batch.seq) +
                       "&through=" + std::to_string(batch.through);
  HallAnswer answer;
  std::string error;
  if (!call_hall(hall_, target, token_, batch.body, kCallTimeout, answer, error) ||
      answer.status == 429 || answer.status >= 500) {
    set_status(Status::lost);
    return false;
  }
  if (answer.status == 200) {
    std::optional<int64_t> has = json_number_member(answer.body, "have");
    std::lock_guard lock(mutex_);
    have_ = has && *has >= 0 && static_cast<size_t>(*has) <= lines_.count()
                ? static_cast<size_t>(*has)
                : batch.seq + batch.count;
    sent_through_ = batch.through;
    status_ = Status::live;
    return true;
  }
  if (answer.status == 410) {
    // The run has ended on the hall (its quit came, or a long silence).
    std::lock_guard lock(mutex_);
    bool whole = lines_.ended() && batch.seq + batch.count == lines_.count();
    if (whole) {
      have_ = lines_.count();
      status_ = Status::ended;
      return true;
    }
  }
  if (answer.status == 409) {
    // A gap: the hall has fewer lines than this batch assumed.
    std::optional<int64_t> has = json_number_member(answer.body, "have");
    std::lock_guard lock(mutex_);
    if (has && *has >= 0 && static_cast<size_t>(*has) <= lines_.count()) {
      have_ = static_cast<size_t>(*has);
      return true;
    }
  }
  set_status(Status::refused, refusal(answer));
  std::fprintf(stderr, "%s: not live any more: %s\n", name_, refusal(answer).c_str());
  return false;
}

} // namespace host
