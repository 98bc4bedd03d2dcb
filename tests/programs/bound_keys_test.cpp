// The player's bindings in a game of KXEGAHI played in its window under
// Xvfb: with `key.Space = J` in the settings file, J is a J in the menu's
// text mode (as in the name entry) and fires in play. The recording holds
// the key words that entered, so that its replay, headless and without the
// settings, fires the same shots.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "program_run.h"
#include "window_run.h"

namespace {

using program_run::GameDirectory;

// The recording's lines that entered `word`.
std::vector<std::string> lines_with(const std::string &recording, const std::string &word) {
  std::vector<std::string> lines;
  std::istringstream in(recording);
  for (std::string line; std::getline(in, line);)
    if (line.find(" key " + word) != std::string::npos)
      lines.push_back(line);
  return lines;
}

TEST(BoundKeys, AKeyBoundToFireFiresInPlayAndIsItselfInTextMode) {
  if (!window_run::available())
    GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  GameDirectory played;
  std::filesystem::create_directories(played.path() / "config/kestrax");
  played.write("config/kestrax/kestrax.conf", "key.Space = J   # fire\n");
  const char *saved = std::getenv("XDG_CONFIG_HOME");
  std::string saved_value = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", (played.path() / "config").c_str(), 1);
  // j in the menu, then play: past the pre-game screen and the briefing,
  // then j to fire, and close the window.
  int status = window_run::run(played.path().string(), std::string(KX_DOS_DIR) + "/KXEGAHI.EXE",
                               "--record rec.txt --scale 1", "KXEGAHI",
                               "focus; sleep 0.4\n"
                               "press j; sleep 0.3; press p; sleep 0.5; press space; sleep 0.6\n"
                               "press Return; sleep 0.7\n"
                               "for i in 1 2 3 4; do press j; sleep 0.3; done\n"
                               "sleep 0.5; close");
  if (saved)
    setenv("XDG_CONFIG_HOME", saved_value.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  ASSERT_EQ(status, 0) << played.read("err.txt");
  std::string recording = played.read("rec.txt");
  std::vector<std::string> typed = lines_with(recording, "0x246A");
  std::vector<std::string> play = lines_with(recording, "0x1970");
  std::vector<std::string> fired = lines_with(recording, "0x3920");
  ASSERT_EQ(typed.size(), 1u) << recording; // the menu's j, nothing after
  ASSERT_FALSE(play.empty()) << recording;
  ASSERT_GE(fired.size(), 5u) << recording; // the space bar and four j
  EXPECT_LT(recording.find(typed[0]), recording.find(play[0])) << recording;

  // The replay captures the state a tick after the last shot was fired.
  long capture_tick = std::strtol(fired.back().c_str(), nullptr, 10) + 1;
  std::string script;
  bool inserted = false;
  std::istringstream in(recording);
  for (std::string line; std::getline(in, line);) {
    bool comment = line.empty() || line[0] == '#';
    if (!inserted && !comment &&
        (std::strtol(line.c_str(), nullptr, 10) > capture_tick ||
         line.find(" quit") != std::string::npos)) {
      script += std::to_string(capture_tick) + " state fired.json\n";
      inserted = true;
    }
    script += line + "\n";
  }
  GameDirectory replayed;
  EXPECT_EQ(program_run::run_program(replayed.path(), "KXEGAHI", script), 0)
      << replayed.read("log.txt");
  std::string state = replayed.read("fired.json");
  EXPECT_NE(state.find("\"screen\":\"playing\""), std::string::npos) << state;
  EXPECT_EQ(state.find("\"shots\":[]"), std::string::npos) << state;
}

// Held for a second and a half in play, a `hold` key fires once a game
// frame (the typematic's repeats give nothing), and stops when let go.
TEST(BoundKeys, AHoldKeyFiresEachFrameWhileHeldAndStopsAtItsRelease) {
  if (!window_run::available())
    GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  GameDirectory played;
  // Play past the pre-game screen and the briefing; hold j; let go, then
  // Down marks the release in the recording.
  int status = window_run::run(played.path().string(), std::string(KX_DOS_DIR) + "/KXEGAHI.EXE",
                               "--record rec.txt --scale 1 --bind 'key.Space=hold J'", "KXEGAHI",
                               "focus; sleep 0.4\n"
                               "press p; sleep 0.5; press space; sleep 0.6\n"
                               "press Return; sleep 0.7\n"
                               "xdotool keydown j; sleep 1.5; xdotool keyup j; sleep 0.6\n"
                               "press Down; sleep 0.5; close");
  ASSERT_EQ(status, 0) << played.read("err.txt");
  std::string recording = played.read("rec.txt");
  std::vector<std::string> briefing_ended = lines_with(recording, "0x1C0D");
  std::vector<std::string> marked = lines_with(recording, "0x5000");
  ASSERT_FALSE(briefing_ended.empty()) << recording;
  ASSERT_EQ(marked.size(), 1u) << recording;
  size_t from = recording.find(briefing_ended.back()), released = recording.find(marked[0]);
  std::vector<long> ticks;
  std::istringstream in(recording);
  size_t at = 0;
  for (std::string line; std::getline(in, line); at += line.size() + 1) {
    if (line.find(" key ") == std::string::npos || line.find("0x3920") == std::string::npos ||
        at < from)
      continue;
    EXPECT_LT(at, released) << "fire after the release: " << line << "\n" << recording;
    EXPECT_EQ(line.find("0x3920"), line.rfind("0x3920")) << "two shots at once: " << line;
    ticks.push_back(std::strtol(line.c_str(), nullptr, 10));
  }
  // About 27 frames in a second and a half; a held key's repeat gives
  // about half as many.
  EXPECT_GE(ticks.size(), 15u) << recording;
  for (size_t i = 1; i < ticks.size(); ++i)
    EXPECT_GT(ticks[i], ticks[i - 1]) << "two shots in one frame\n" << recording;
}

} // namespace
