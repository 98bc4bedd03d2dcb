// Live runs end to end: kxhall serve with the hall's own programs, fed by
// kxhall stream's code at the game's pace and fast, watched by a long
// poll, against an upload of the same recording.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "hall/http_client.h"
#include "hall/live_stream.h"
#include "hall/replay.h"
#include "sanitized.h"

namespace {

// A port free on loopback now.
int free_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr *>(&address), &size);
  close(s);
  return ntohs(address.sin_port);
}

// The entries of a submission's answer without what differs between two
// submissions of the same play: rank, addresses, the live mark.
std::string entries_played(const std::string &status) {
  // The entries' array alone (an entry holds no array); what follows it
  // (the run's achievements and splits) depends on how it was asked for.
  size_t from = status.find("\"entries\":");
  std::string entries = status.substr(from, status.find(']', from) + 1 - from);
  return std::regex_replace(
      entries, std::regex(R"re("(rank|live|url|recording)":("[^"]*"|[a-z0-9]+),?)re"), "");
}

// "/api/runs/N" of a submission's answer.
std::string run_path(const std::string &status) {
  std::smatch id;
  if (!std::regex_search(status, id, std::regex(R"re(^\{"id":([0-9]+))re")))
    return "";
  return "/api/runs/" + id[1].str();
}

class LiveStream : public ::testing::Test {
protected:
  void SetUp() override {
    if (kSanitized)
      GTEST_SKIP() << "replays run the programs under limits a sanitizer build cannot start in";
    build_ = hall::programs_build(KX_DOS_DIR);
    ASSERT_FALSE(build_.empty()) << "no programs in " << KX_DOS_DIR;
    char dir[] = "/tmp/kxhall-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    address_ = {"127.0.0.1", std::to_string(free_port())};
    std::string listen = "127.0.0.1:" + address_.port, database = "sqlite:" + dir_ + "/hall.db";
    server_ = fork();
    if (server_ == 0) {
      execl(KX_BINARY_DIR "/kxhall", "kxhall", "serve", "--listen", listen.c_str(), "--database",
            database.c_str(), "--programs", KX_DOS_DIR, static_cast<char *>(nullptr));
      _exit(127);
    }
    hall::http::ClientAnswer answer;
    std::string error;
    for (int i = 0; i < 200; ++i) {
      if (hall::http::request(address_, "GET", "/api/hall", "", "", std::chrono::seconds(5), answer,
                              error))
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    FAIL() << "the hall did not start: " << error;
  }
  void TearDown() override {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
    if (!dir_.empty())
      std::filesystem::remove_all(dir_);
  }
  // About five seconds of KXEGAHI: games started and left with Esc, and
  // `extra` lines at tick 50.
  std::string recording(const std::string &extra = "") const {
    std::string text =
        "# recorded by KXEGAHI\nbuild " + build_ + "\nprogram KXEGAHI\nfile KESTRAX.SCR none\n";
    for (int tick = 5; tick < 89; tick += 12) {
      text += std::to_string(tick) + " key p\n" + std::to_string(tick + 3) + " key Space\n" +
              std::to_string(tick + 6) + " key Enter\n" + std::to_string(tick + 9) + " key Esc\n";
      if (tick == 41)
        text += extra;
    }
    return text + "89 quit\n";
  }
  hall::StreamResult stream(const std::string &text, hall::StreamPace pace) {
    return hall::stream_recording({address_}, hall::cut_recording(text), pace, "Ace");
  }
  std::string get(const std::string &target) const {
    hall::http::ClientAnswer answer;
    std::string error;
    if (!hall::http::request(address_, "GET", target, "", "", std::chrono::seconds(5), answer,
                             error))
      return "";
    return answer.body;
  }

  std::string build_, dir_;
  hall::http::ServerAddress address_;
  pid_t server_ = 0;
};

TEST_F(LiveStream, OnlyARunAtTheGamesPaceWithoutNotesIsMarkedLive) {
  std::string text = recording();
  // A watcher from the start: every line, in order, as batches come.
  std::vector<std::string> watched;
  std::thread watcher([&] {
    hall::http::ClientAnswer answer;
    std::string error;
    for (int i = 0; i < 100 && watched.empty(); ++i) // until the run exists
      if (hall::http::request(address_, "GET", "/api/live/1?from=0", "", "",
                              std::chrono::seconds(30), answer, error) &&
          answer.status == 200)
        break;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    size_t from = 0;
    for (int polls = 0; polls < 100; ++polls) {
      ASSERT_TRUE(hall::http::request(address_, "GET", "/api/live/1?from=" + std::to_string(from),
                                      "", "", std::chrono::seconds(30), answer, error));
      std::smatch lines;
      std::string body = answer.body;
      ASSERT_TRUE(std::regex_search(body, lines, std::regex(R"re("lines":\[([^\]]*)\])re")));
      std::string list = lines[1];
      const std::regex quoted(R"re("([^"]*)")re");
      for (std::sregex_iterator it(list.begin(), list.end(), quoted), end; it != end; ++it)
        watched.push_back((*it)[1]);
      from = watched.size();
      if (body.find("\"ended\":true") != std::string::npos)
        return;
    }
  });
  hall::StreamResult real;
  std::atomic<bool> real_ended = false;
  std::thread real_run([&] {
    real = stream(text, hall::StreamPace::real);
    real_ended = true;
  });
  // The list while the run is played: the hall's replay, in step with it,
  // tells the score so far and each game as it ends (the first of seven
  // ends about a second in), and the tables show the games ended.
  std::string listed_score, listed_games;
  std::map<std::string, std::string> entered_while_played; // its state then
  std::thread lister([&] {
    const std::regex first_run(
        R"re(\{"id":1,[^}]*"score":([0-9]+),"missions":[0-9]+,"games":([0-9]+))re");
    const std::regex entry_url(R"re("url":"(/api/runs/[0-9]+)")re"), state(R"re("state":"(\w+))re");
    while (!real_ended) {
      std::smatch found;
      std::string listed = get("/api/live");
      if (std::regex_search(listed, found, first_run)) {
        listed_score = found[1];
        listed_games = found[2];
      }
      std::string table = get("/api/runs?program=KXEGAHI");
      for (std::sregex_iterator it(table.begin(), table.end(), entry_url), end; it != end; ++it) {
        std::string run = get((*it)[1]);
        if (!real_ended && std::regex_search(run, found, state))
          entered_while_played.emplace((*it)[1], found[1]);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  // Started after the first: its id is 2.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  hall::StreamResult noted = stream(recording("50 note rewound\n"), hall::StreamPace::real);
  real_run.join();
  lister.join();
  watcher.join();
  hall::StreamResult fast = stream(text, hall::StreamPace::fast);
  hall::http::ClientAnswer upload;
  std::string error;
  ASSERT_TRUE(hall::http::post(address_, "/api/runs?wait=60&name=Ace", text,
                               std::chrono::seconds(90), upload, error));

  ASSERT_TRUE(real.ok) << real.error;
  ASSERT_TRUE(noted.ok) << noted.error;
  ASSERT_TRUE(fast.ok) << fast.error;
  ASSERT_EQ(upload.status, 200) << upload.body;
  EXPECT_NE(real.status.find("\"live\":true"), std::string::npos) << real.status;
  for (const std::string &other : {noted.status, fast.status, upload.body})
    EXPECT_EQ(other.find("\"live\":true"), std::string::npos) << other;
  EXPECT_NE(noted.status.find("\"assisted\":true"), std::string::npos);
  // The same games, scores, missions, lengths and names as the upload.
  EXPECT_EQ(entries_played(real.status), entries_played(upload.body));
  EXPECT_EQ(entries_played(fast.status), entries_played(upload.body));
  EXPECT_NE(upload.body.find("\"name\":\"Ace\""), std::string::npos);

  // Seen while it was played: the score, the games ended before its last
  // batch, and their entries in the tables, of its submission still
  // playing.
  EXPECT_EQ(listed_score, "0");
  EXPECT_GE(listed_games.empty() ? 0 : std::stoi(listed_games), 4);
  EXPECT_EQ(entered_while_played[run_path(real.status)], "playing");

  std::vector<std::string> sent;
  for (const hall::StreamedRecording::Line &line : hall::cut_recording(text).lines)
    sent.push_back(line.text);
  EXPECT_EQ(watched, sent);
}

// A game that completes mission 1 and reaches the bonus round, streamed:
// the hall's replay in step writes the logs an upload's replay writes.
TEST_F(LiveStream, AStreamedRunEarnsTheAwardsAndSplitsOfAnUpload) {
  std::ifstream keys(std::string(KX_SOURCE_DIR) + "/tests/programs/mission_one_run.txt");
  std::ostringstream text;
  text << "build " << build_ << "\nprogram KXEGAHI\nfile KESTRAX.SCR none\n" << keys.rdbuf();
  hall::StreamResult streamed = stream(text.str(), hall::StreamPace::fast);
  ASSERT_TRUE(streamed.ok) << streamed.error;
  hall::http::ClientAnswer upload;
  std::string error;
  ASSERT_TRUE(hall::http::post(address_, "/api/runs?wait=60&name=Ace", text.str(),
                               std::chrono::seconds(90), upload, error));
  ASSERT_EQ(upload.status, 200) << upload.body;

  std::string live = get(run_path(streamed.status)), uploaded = get(run_path(upload.body));
  EXPECT_EQ(entries_played(live), entries_played(uploaded));
  std::string awards = live.substr(live.find(",\"achievements\":"));
  EXPECT_NE(awards.find("\"mission-1\""), std::string::npos) << awards;
  EXPECT_NE(awards.find("\"part\":\"mission 1\""), std::string::npos) << awards;
  EXPECT_EQ(awards, uploaded.substr(uploaded.find(",\"achievements\":")));
}

TEST_F(LiveStream, AWatcherGivingItsTickIsAnsweredByAnEmptyBatch) {
  hall::StreamedRecording cut = hall::cut_recording(recording());
  hall::http::ClientAnswer started;
  std::string error;
  ASSERT_TRUE(hall::http::post(address_, "/api/live", cut.opening, std::chrono::seconds(10),
                               started, error))
      << error;
  ASSERT_EQ(started.status, 201) << started.body;
  std::smatch found;
  ASSERT_TRUE(std::regex_search(started.body, found,
                                std::regex(R"re("id":([0-9]+),"token":"([0-9a-f]+)")re")));
  std::string id = found[1], token = found[2];
  hall::http::ClientAnswer watched;
  std::string watch_error;
  std::thread watcher([&] {
    hall::http::request(address_, "GET", "/api/live/" + id + "?from=0&through=0", "", "",
                        std::chrono::seconds(30), watched, watch_error);
  });
  // Parked before the batch comes (and answered by it, well before the
  // long poll's 25 s, however busy the machine).
  auto sent = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  hall::http::ClientAnswer batch;
  ASSERT_TRUE(hall::http::request(address_, "POST", "/api/live/" + id + "?seq=0&through=18", "",
                                  "Bearer " + token, std::chrono::seconds(10), batch, error));
  EXPECT_EQ(batch.status, 200) << batch.body;
  watcher.join();
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(15));
  EXPECT_EQ(watched.status, 200) << watch_error;
  EXPECT_NE(watched.body.find("\"lines\":[],\"next\":0,\"through\":18,"), std::string::npos)
      << watched.body;
  // An opening rides in every watcher's answer: bounded as a batch is.
  hall::http::ClientAnswer large;
  ASSERT_TRUE(hall::http::post(address_, "/api/live",
                               cut.opening + "# " + std::string(256u << 10, 'x') + "\n",
                               std::chrono::seconds(10), large, error));
  EXPECT_EQ(large.status, 413) << large.body;
  // A tick that is not a count is refused, as `from` is.
  hall::http::ClientAnswer bad;
  ASSERT_TRUE(hall::http::request(address_, "GET", "/api/live/" + id + "?from=0&through=-1", "", "",
                                  std::chrono::seconds(10), bad, error));
  EXPECT_EQ(bad.status, 400);
}

} // namespace
