// A recorded game that completes mission 1 and flies the enemy jets' bonus
// round, played headless: its achievements and splits as the logs write
// them, against the state captured at every tick, the same run's outputs
// with them on and off, and its timing sent to a LiveSplit Server.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using program_run::read_file;

std::string recorded_game() {
  return read_file(fs::path(KX_SOURCE_DIR) / "tests/programs/mission_one_run.txt");
}

class AchievementsRun : public ::testing::Test {
protected:
  program_run::GameDirectory dir;
};

TEST_F(AchievementsRun, SplitsAreWhereTheStateSaysEachPartEnds) {
  // The recorded game, with the state captured at every tick of it.
  std::string script = recorded_game();
  std::istringstream lines(script);
  std::string with_captures;
  int next = 20;
  for (std::string line; std::getline(lines, line);) {
    int tick = std::atoi(line.c_str());
    for (; next <= tick && next <= 1240; ++next)
      with_captures += std::to_string(next) + " state s" + std::to_string(next) + ".json\n";
    with_captures += line + "\n";
  }
  ASSERT_EQ(
      program_run::run_program(dir.path(), "KXEGAHI", with_captures, "--splits-log splits.log"), 0)
      << read_file(dir.path() / "log.txt");

  // Where the state says: play begins at the first frame flown, mission 1
  // ends where its number has moved on and a briefing or a bonus round
  // shows, the bonus round where the briefing is back.
  std::vector<std::pair<std::string, int>> ends;
  int start = -1, part_start = -1;
  std::string part;
  for (int tick = 20; tick <= 1240; ++tick) {
    nlohmann::json s =
        nlohmann::json::parse(read_file(dir.path() / ("s" + std::to_string(tick) + ".json")));
    std::string screen = s["screen"];
    int mission = s["mission"];
    if (start < 0 && screen == "playing") {
      start = part_start = tick;
      part = "mission 1";
    } else if (part == "mission 1" && mission == 2 && screen != "playing") {
      ends.emplace_back(part, tick - part_start);
      part = screen == "bonus_jets" ? "jets bonus" : "mission 2";
      part_start = tick;
    } else if (part == "jets bonus" && screen == "briefing") {
      ends.emplace_back(part, tick - part_start);
      part = "mission 2";
      part_start = tick;
    }
  }
  ASSERT_EQ(ends.size(), 2u); // the recording does reach both
  std::vector<std::pair<std::string, int>> logged;
  std::istringstream log(read_file(dir.path() / "splits.log"));
  for (std::string line; std::getline(log, line);) {
    nlohmann::json split = nlohmann::json::parse(line);
    logged.emplace_back(split["part"], split["ticks"]);
    EXPECT_EQ(split["game"], 0);
    EXPECT_EQ(split["program"], "KXEGAHI");
  }
  EXPECT_EQ(logged, ends);
}

TEST_F(AchievementsRun, TheLogSaysWhatWasUnlockedAndTheRunIsTheSame) {
  std::string options = "--record run.txt --opl-log opl.log --games-log games.log";
  ASSERT_EQ(program_run::run_program(dir.path(), "KXEGAHI", recorded_game(), options), 0);
  std::string plain_run = read_file(dir.path() / "run.txt");
  std::string plain_opl = read_file(dir.path() / "opl.log");
  std::string plain_games = read_file(dir.path() / "games.log");

  // The same with achievements, splits and a LiveSplit Server that is not
  // there: the same run, and the unlocks.
  ASSERT_EQ(program_run::run_program(dir.path(), "KXEGAHI", recorded_game(),
                                     options +
                                         " --achievements-log unlocks.log --splits-log splits.log"
                                         " --livesplit 127.0.0.1:9"),
            0)
      << read_file(dir.path() / "log.txt");
  EXPECT_EQ(read_file(dir.path() / "run.txt"), plain_run);
  EXPECT_EQ(read_file(dir.path() / "opl.log"), plain_opl);
  EXPECT_EQ(read_file(dir.path() / "games.log"), plain_games);
  EXPECT_EQ(read_file(dir.path() / "unlocks.log"),
            "{\"tick\":554,\"id\":\"mission-1\",\"program\":\"KXEGAHI\",\"hardcore\":true}\n"
            "{\"tick\":554,\"id\":\"mission-1-untouched\",\"program\":\"KXEGAHI\","
            "\"hardcore\":true}\n"
            "{\"tick\":554,\"id\":\"mission-1-fast\",\"program\":\"KXEGAHI\",\"hardcore\":true}\n"
            "{\"tick\":650,\"id\":\"score-1000\",\"program\":\"KXEGAHI\",\"hardcore\":true}\n"
            "{\"tick\":756,\"id\":\"bonus-round\",\"program\":\"KXEGAHI\",\"hardcore\":true}\n"
            "{\"tick\":756,\"id\":\"bonus-jets\",\"program\":\"KXEGAHI\",\"hardcore\":true}\n");

  // The recording played again with a rewind noted early: nothing after it
  // is hardcore.
  std::string rewound = plain_run;
  rewound.insert(rewound.find("\n5 key") + 1, "3 note rewound\n");
  ASSERT_EQ(
      program_run::run_program(dir.path(), "KXEGAHI", rewound, "--achievements-log rewound.log"), 0)
      << read_file(dir.path() / "log.txt");
  std::string log = read_file(dir.path() / "rewound.log");
  EXPECT_NE(log.find("\"id\":\"mission-1\""), std::string::npos);
  EXPECT_EQ(log.find("\"hardcore\":true"), std::string::npos) << log;
}

TEST_F(AchievementsRun, LiveSplitHearsTheStartTheSplitsAndTheGameTime) {
  int server = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr *>(&address), size), 0);
  ASSERT_EQ(listen(server, 1), 0);
  ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr *>(&address), &size), 0);
  std::string port = std::to_string(ntohs(address.sin_port));

  // The kernel takes the connection and holds what is sent until the test
  // reads it after the run.
  ASSERT_EQ(program_run::run_program(dir.path(), "KXEGAHI", recorded_game(),
                                     "--livesplit 127.0.0.1:" + port),
            0)
      << read_file(dir.path() / "log.txt");
  pollfd ready{server, POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 10000), 1);
  int client = accept(server, nullptr, nullptr);
  ASSERT_GE(client, 0);
  std::string heard;
  char buffer[4096];
  for (ssize_t n; (n = read(client, buffer, sizeof buffer)) > 0;)
    heard.append(buffer, size_t(n));
  close(client);
  close(server);

  // Mission 1 ends 736 ticks after play began (40.425 s), the bonus round
  // 430 ticks later (64.043 s in all); the run ends with the game left.
  EXPECT_EQ(heard.rfind("reset\r\nstarttimer\r\npausegametime\r\nsetgametime 0:00:00.000\r\n", 0),
            0u)
      << heard.substr(0, 200);
  EXPECT_NE(heard.find("setgametime 0:00:40.425\r\nsplit\r\n"), std::string::npos);
  EXPECT_NE(heard.find("setgametime 0:01:04.043\r\nsplit\r\n"), std::string::npos);
  EXPECT_EQ(heard.find("split\r\n", heard.find("0:01:04.043") + 30), std::string::npos);
}

} // namespace
