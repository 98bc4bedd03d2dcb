// The games log a replay writes, with a small program on the virtual PC in
// this process: a game that plays, pauses (the program waits for a key, or
// polls for one) a long while, and plays on or is left there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/run/session/headless_host.h"
#include "pc/pc.h"

namespace {

int g_reports = 0;
long g_score = 0;
const char *g_screen = "pre_game";
bool g_pause_waits = true; // the pause waits for its key; else it polls

std::string report(const std::set<std::string> *) {
  ++g_reports;
  return "{\"score\":" + std::to_string(g_score) + ",\"mission\":1,\"screen\":\"" + g_screen +
         "\"}";
}

int paused_game() {
  pc::set_state_reporter(report);
  for (int i = 0; i < 5; ++i)
    pc::halt();
  g_screen = "playing";
  for (int i = 0; i < 20; ++i, g_score += 10)
    pc::halt();
  uint16_t word = 0;
  if (g_pause_waits)
    pc::bios_read_key();
  else
    while (!pc::bios_key_waiting(word))
      pc::halt();
  for (int i = 0; i < 20; ++i, g_score += 10)
    pc::halt();
  g_screen = "pre_game";
  for (int i = 0; i < 5; ++i)
    pc::halt();
  return 0;
}

struct Played {
  std::string log;
  int reports = 0;
};

Played play(const std::string &script, bool pause_waits) {
  char dir[] = "/tmp/kxgames-test-XXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  g_reports = 0;
  g_score = 0;
  g_screen = "pre_game";
  g_pause_waits = pause_waits;
  std::vector<host::Action> actions;
  std::string error;
  EXPECT_TRUE(host::parse_script_text(script, "s.txt", actions, error)) << error;
  host::Options options;
  options.headless = true;
  options.games_log = std::string(dir) + "/games.log";
  const host::Font no_font;
  host::HeadlessHost host("KXEGAHI", options, actions, no_font);
  EXPECT_TRUE(host.open_outputs(error)) << error;
  pc::MachineConfig config;
  config.fm_card = false;
  config.fm_output = false;
  pc::power_on(config, &host);
  host.start();
  try {
    paused_game();
  } catch (const pc::PowerOff &) {
  }
  host.finish();
  pc::power_on(pc::MachineConfig{}, nullptr);
  pc::set_state_reporter(nullptr);
  Played result;
  std::ifstream in(options.games_log);
  std::ostringstream text;
  text << in.rdbuf();
  result.log = text.str();
  result.reports = g_reports;
  std::filesystem::remove_all(dir);
  return result;
}

// While the program waits for a key, the state report is not read at every
// picture; the log is the one a look at every picture writes (as the same
// pause that polls for its key gives it), whether the pause ends with a key
// or the run ends in it.
TEST(GamesLogInAWait, ReadsTheReportOnceAWaitAndWritesTheSame) {
  const char *scripts[] = {"5030 key p\n", "5030 key p\n6000 quit\n", "4000 quit\n"};
  for (const char *script : scripts) {
    Played waits = play(script, true);
    Played polls = play(script, false);
    EXPECT_NE(waits.log, "") << script;
    EXPECT_EQ(waits.log, polls.log) << script;
    EXPECT_GT(polls.reports, 3000) << script;
    EXPECT_LT(waits.reports, 100) << script;
  }
}

} // namespace
