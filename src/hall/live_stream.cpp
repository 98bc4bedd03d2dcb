#include "hall/live_stream.h"

#include <cctype>
#include <chrono>
#include <thread>

#include "hall/live_run.h"

namespace hall {

namespace {

using Clock = std::chrono::steady_clock;

// The number after `"key":` in a flat JSON answer; -1 when none.
int64_t json_number(const std::string &json, const std::string &key) {
  size_t at = json.find("\"" + key + "\":");
  if (at == std::string::npos)
    return -1;
  at += key.size() + 3;
  if (at >= json.size() || !std::isdigit(static_cast<unsigned char>(json[at])))
    return -1;
  return std::stoll(json.substr(at, 18));
}

std::string json_text(const std::string &json, const std::string &key) {
  size_t at = json.find("\"" + key + "\":\"");
  if (at == std::string::npos)
    return "";
  at += key.size() + 4;
  return json.substr(at, json.find('"', at) - at);
}

// How far the game has come after `seconds` of play: one batch a second.
constexpr int64_t kTicksPerBatch = 18; // just under a second of game time
constexpr size_t kFastLines = 2000;    // lines in a batch at fast pace
constexpr int kMaxFailures = 60;       // lost connections in a row, a second apart

} // namespace

StreamedRecording cut_recording(const std::string &text) {
  StreamedRecording cut;
  bool opening = true;
  int64_t tick = 0;
  for (const std::string &line : batch_lines(text)) {
    size_t start = line.find_first_not_of(" \t");
    bool timed = std::isdigit(static_cast<unsigned char>(line[start]));
    if (timed) {
      opening = false;
      size_t end = line.find_first_not_of("0123456789", start);
      tick = std::stoll(line.substr(start, std::min<size_t>(end - start, 12)));
    }
    if (opening)
      cut.opening += line + "\n";
    else
      cut.lines.push_back({line, tick});
  }
  return cut;
}

StreamResult stream_recording(const std::vector<http::ServerAddress> &servers,
                              const StreamedRecording &recording, StreamPace pace,
                              const std::string &name) {
  StreamResult result;
  size_t server = 0;
  const http::ServerAddress *address = &servers.at(0);
  http::ClientAnswer answer;
  std::string error;
  std::string target = "/api/live";
  if (!name.empty())
    target += "?name=" + http::encode_query_value(name);
  if (!http::request(*address, "POST", target, recording.opening, "", std::chrono::seconds(30),
                     answer, error)) {
    result.error = "cannot reach the hall: " + error;
    return result;
  }
  result.start = answer.body;
  if (answer.status != 201) {
    result.error = "the hall did not start the run: " + answer.body;
    return result;
  }
  Clock::time_point started = Clock::now();
  std::string id = std::to_string(json_number(answer.body, "id"));
  std::string authorization = "Bearer " + json_text(answer.body, "token");

  int64_t last_tick = recording.lines.empty() ? 0 : recording.lines.back().tick;
  size_t have = 0; // lines the hall has answered for
  int64_t through = 0;
  int failures = 0;
  std::string run;
  for (;;) {
    // The next batch: real pace, up to the next second of game time, sent
    // when the wall clock reaches it; fast, a block of lines at once.
    int64_t until =
        pace == StreamPace::real ? std::min(through + kTicksPerBatch, last_tick) : last_tick;
    size_t end = have;
    while (end < recording.lines.size() && recording.lines[end].tick <= until &&
           (pace == StreamPace::real || end - have < kFastLines))
      ++end;
    int64_t batch_through = pace == StreamPace::real || end == recording.lines.size()
                                ? until
                                : recording.lines[end - 1].tick;
    if (pace == StreamPace::real)
      std::this_thread::sleep_until(
          started + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(batch_through / kTicksPerSecond)));
    std::string body;
    for (size_t i = have; i < end; ++i)
      body += recording.lines[i].text + "\n";
    if (!http::request(*address, "POST",
                       "/api/live/" + id + "?seq=" + std::to_string(have) +
                           "&through=" + std::to_string(batch_through),
                       body, authorization, std::chrono::seconds(30), answer, error)) {
      // The hall may have taken it: sent again, it is taken once.
      if (++failures > kMaxFailures) {
        result.error = "lost the hall: " + error;
        return result;
      }
      ++result.resumes;
      address = &servers[++server % servers.size()];
      std::this_thread::sleep_for(std::chrono::seconds(1));
      continue;
    }
    failures = 0;
    if (answer.status == 429 || answer.status == 503) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      continue;
    }
    if (answer.status == 409) {
      ++result.resumes;
      have = static_cast<size_t>(std::max<int64_t>(0, json_number(answer.body, "have")));
      through = have == 0 ? 0 : recording.lines[std::min(have, recording.lines.size()) - 1].tick;
      continue;
    }
    if (answer.status != 200) {
      result.error = "the hall refused a batch: " + answer.body;
      return result;
    }
    have = end;
    through = batch_through;
    run = json_text(answer.body, "run");
    if (have == recording.lines.size())
      break;
  }
  // A recording without its quit: the hall ends the run after a quiet
  // minute; until then there is no submission to wait for.
  if (run.empty()) {
    result.ok = true;
    return result;
  }
  for (int i = 0; i < 600; ++i) {
    if (http::request(*address, "GET", run, "", "", std::chrono::seconds(30), answer, error) &&
        answer.status != 202) {
      result.status = answer.body;
      result.ok = answer.status == 200;
      if (!result.ok)
        result.error = "the hall did not verify the run: " + answer.body;
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  result.error = "the run was not verified within two minutes";
  return result;
}

} // namespace hall
