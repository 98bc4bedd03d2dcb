// A recording watched and steered: pause, speed and jumps change what is
// shown and when, never what the game does; a jump back runs the recording
// again from power on to its point; a game key takes over and plays on
// live. Headless, the player's keys come from --kx-keyboard at the moments
// it names, through the same session as the window's keys.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "program_run.h"
#include "window_run.h"

namespace {

using program_run::GameDirectory;

// Into play, then a flight of 700 ticks (38 s), without its end; the jet
// is still flying at the captures.
const std::string kFlight = "10 key p\n18 key Space\n22 key Enter\n40 key Up Up Right\n"
                            "80 key Space\n120 key Space\n200 key Up\n250 key Space\n"
                            "300 key Space\n400 key Space\n450 key Left\n500 key Space\n"
                            "600 key Space\n";

std::string captures(int tick, const std::string &stem) {
  std::string t = std::to_string(tick);
  return t + " state " + stem + ".json\n" + t + " screen " + stem + ".png\n";
}

// The flight recorded, as a player would have it to watch.
std::string recording(const GameDirectory &dir) {
  EXPECT_EQ(program_run::run_program(dir.path(), "KXEGAHI", kFlight + "700 quit\n",
                                     "--record flight.txt"),
            0)
      << dir.read("log.txt");
  std::string text = dir.read("flight.txt");
  EXPECT_NE(text.find("\n700 quit\n"), std::string::npos) << text;
  return text;
}

// The recording with captures at `tick`, before the first line after it.
std::string with_captures(const std::string &recording, int tick, const std::string &stem) {
  size_t at = 0;
  while (at < recording.size() && !(std::isdigit(static_cast<unsigned char>(recording[at])) &&
                                    std::stoi(recording.substr(at)) > tick))
    at = recording.find('\n', at) + 1;
  return recording.substr(0, at) + captures(tick, stem) + recording.substr(at);
}

// Watched again and again into the same captures.
int watch(const GameDirectory &dir, const std::string &script, const std::string &keys,
          const std::string &options = "") {
  dir.write("keys.txt", keys);
  return program_run::run_program(dir.path(), "KXEGAHI", script,
                                  "--kx-keyboard keys.txt --replace-captures " + options);
}

void expect_same_captures(const GameDirectory &dir, const std::string &a, const std::string &b) {
  EXPECT_NE(dir.read(a + ".json").find("\"screen\":\"playing\""), std::string::npos) << a;
  for (const char *kind : {".json", ".png"})
    EXPECT_EQ(dir.read(a + kind), dir.read(b + kind)) << a << kind;
}

TEST(Replay, SteeringChangesNothingTheGameDoes) {
  GameDirectory dir;
  std::string flight = recording(dir);
  ASSERT_EQ(program_run::run_program(dir.path(), "KXEGAHI", with_captures(flight, 650, "straight")),
            0);
  struct Case {
    const char *what;
    std::string keys;
  };
  const Case cases[] = {
      {"x4, then back down to x1/2", "100 key F10 F10\n300 key F9 F9 F9\n"},
      {"paused, keys while paused, resumed", "150 key F1\n150 key F10\n150 key F1\n"},
      {"a jump forward", "300 key Shift+F3\n"},
      {"a jump forward past the end", "650 key Shift+F3\n"},
      {"a jump back", "620 key F3\n"},
      {"a jump back to the start, then one forward", "100 key F3\n300 key Shift+F3\n"},
      {"x16, two jumps back", "100 key F10 F10 F10 F10\n500 key F3\n600 key F3\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("steered.json", "");
    ASSERT_EQ(watch(dir, with_captures(flight, 650, "steered"), c.keys), 0) << dir.read("log.txt");
    expect_same_captures(dir, "straight", "steered");
  }
}

// Started in the launcher: x2 passes through its exec of the game, and a
// jump back from the game lands in the game or before the exec, in the
// launcher, and plays the recording on from there.
TEST(Replay, AJumpBackCrossesTheLaunchersExec) {
  GameDirectory dir;
  for (const char *program : {"KXSTART", "KXEGAHI"})
    std::filesystem::create_symlink(std::string(KX_DOS_DIR) + "/" + program + ".EXE",
                                    dir.path() / (std::string(program) + ".EXE"));
  const std::string keys = "2 key E\n" + kFlight;
  ASSERT_EQ(
      program_run::run_program(dir.path(), "KXSTART", keys + "700 quit\n", "--record flight.txt"),
      0)
      << dir.read("log.txt");
  std::string flight = dir.read("flight.txt");
  ASSERT_NE(flight.find("program KXEGAHI"), std::string::npos) << flight;
  ASSERT_EQ(program_run::run_program(dir.path(), "KXSTART", with_captures(flight, 650, "straight")),
            0);
  for (const char *jumps : {"1 key F10\n100 key F3\n", "1 key F10\n400 key F3\n"}) {
    SCOPED_TRACE(jumps);
    dir.write("keys.txt", jumps);
    ASSERT_EQ(program_run::run_program(dir.path(), "KXSTART", with_captures(flight, 650, "steered"),
                                       "--kx-keyboard keys.txt --replace-captures"),
              0)
        << dir.read("log.txt");
    expect_same_captures(dir, "straight", "steered");
  }
}

// Watched with --record and jumped back: the file holds the run the player
// ends with, which plays to the same end.
TEST(Replay, AJumpBackKeepsTheRecordingWhole) {
  GameDirectory dir;
  std::string flight = recording(dir);
  ASSERT_EQ(watch(dir, flight, "620 key F3\n", "--record watched.txt"), 0) << dir.read("log.txt");
  EXPECT_NE(dir.read("log.txt").find("KXEGAHI: rewound\n"), std::string::npos)
      << dir.read("log.txt");
  std::string watched = dir.read("watched.txt");
  ASSERT_EQ(program_run::run_program(dir.path(), "KXEGAHI", with_captures(watched, 650, "again")),
            0)
      << dir.read("log.txt");
  ASSERT_EQ(program_run::run_program(dir.path(), "KXEGAHI", with_captures(flight, 650, "straight")),
            0);
  expect_same_captures(dir, "straight", "again");
}

// A game key takes over: the rest of the recording's keys are dropped
// there (its captures stay), the player's keys go on, and the recording
// made holds both parts.
TEST(Replay, AGameKeyTakesOverAndTheRecordingHoldsBothParts) {
  GameDirectory dir;
  std::string flight = recording(dir);
  ASSERT_EQ(watch(dir, with_captures(flight, 390, "live"),
                  "250 key F10\n255 key Left\n260 key Space\n400 quit\n", "--record taken.txt"),
            0)
      << dir.read("log.txt");
  EXPECT_NE(dir.read("log.txt").find("KXEGAHI: taken over at 00:13\n"), std::string::npos)
      << dir.read("log.txt");
  std::string taken = dir.read("taken.txt");
  EXPECT_NE(taken.find("\n200 key 0x4800\n"), std::string::npos) << taken; // watched
  EXPECT_EQ(taken.find("\n300 key"), std::string::npos) << taken;          // dropped
  EXPECT_NE(taken.find(" key 0x4B00\n"), std::string::npos) << taken;      // live

  // The same keys as one script: the watched part, then the player's.
  std::string keys = kFlight.substr(0, kFlight.find("300 key")) + "255 key Left\n260 key Space\n" +
                     captures(390, "straight") + "400 quit\n";
  ASSERT_EQ(program_run::run_program(dir.path(), "KXEGAHI", keys), 0) << dir.read("log.txt");
  size_t end = taken.rfind("quit");
  end = taken.rfind('\n', end) + 1;
  std::string replayed = taken.substr(0, end) + captures(390, "replayed") + taken.substr(end);
  // It holds the watched run's captures too, which are there already.
  ASSERT_EQ(program_run::run_program(dir.path(), "KXEGAHI", replayed, "--replace-captures"), 0)
      << dir.read("log.txt");
  expect_same_captures(dir, "straight", "replayed");
  expect_same_captures(dir, "straight", "live");
}

// Taken over, then saved and loaded: the load runs the state whole (the
// watched keys in it too) and goes on live from the save, as a run of the
// same keys does.
TEST(Replay, ALoadAfterATakeOverRunsTheWholeState) {
  GameDirectory dir;
  std::string flight = recording(dir);
  ASSERT_EQ(watch(dir, with_captures(flight, 390, "loaded"),
                  "255 key Left\n260 key F2\n270 key Down Down\n280 key F4\n400 quit\n"),
            0)
      << dir.read("log.txt");
  EXPECT_NE(dir.read("log.txt").find("KXEGAHI: loaded slot 0\n"), std::string::npos)
      << dir.read("log.txt");
  std::string keys = kFlight.substr(0, kFlight.find("300 key")) + "255 key Left\n" +
                     captures(390, "straight") + "400 quit\n";
  ASSERT_EQ(program_run::run_program(dir.path(), "KXEGAHI", keys), 0) << dir.read("log.txt");
  expect_same_captures(dir, "straight", "loaded");
}

} // namespace

namespace {

// The real keys in the window: x4, a pause that holds the position, a jump
// forward; the title says so, and the recording plays on to its end with
// the captures a headless run takes.
TEST(Replay, SteeredWithTheKeysOfTheWindow) {
  if (!window_run::available())
    GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  GameDirectory dir;
  std::string flight = recording(dir);
  dir.write("watched.txt", with_captures(flight, 650, "window"));
  int status = window_run::run(dir.path().string(), std::string(KX_DOS_DIR) + "/KXEGAHI.EXE",
                               "--script watched.txt --scale 1", "KXEGAHI",
                               "focus; sleep 0.3\n"
                               "title() { xdotool getwindowname \"$w\" >> titles.txt; }\n"
                               "press F10 F10; sleep 0.5; title\n"
                               "press F1; sleep 0.3; title; sleep 0.6; title\n"
                               "press F1; sleep 0.2; press shift+F3; sleep 0.5; title");
  ASSERT_EQ(status, 0) << dir.read("err.txt");
  std::string titles = dir.read("titles.txt");
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = titles.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(titles.substr(at, end - at));
  ASSERT_EQ(lines.size(), 4u) << titles;
  EXPECT_EQ(lines[0].rfind("KXEGAHI - replay 00:", 0), 0u) << titles;
  EXPECT_NE(lines[0].find(" / 00:38 x4"), std::string::npos) << titles;
  EXPECT_NE(lines[1].find(" x4 paused"), std::string::npos) << titles;
  EXPECT_EQ(lines[1], lines[2]) << titles; // the position stands while paused
  EXPECT_GT(lines[3].substr(20, 2), lines[2].substr(20, 2)) << titles;

  ASSERT_EQ(program_run::run_program(dir.path(), "KXEGAHI", with_captures(flight, 650, "straight")),
            0);
  expect_same_captures(dir, "straight", "window");
}

// Faster than x1 nothing is synthesized; back at x1 the sound comes back
// (the chip starts again from the card's registers) and the device gets it.
TEST(Replay, SoundComesBackAtNormalSpeed) {
  if (!window_run::available())
    GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  GameDirectory dir;
  dir.write("watched.txt", recording(dir));
  int status = window_run::run(dir.path().string(), std::string(KX_DOS_DIR) + "/KXEGAHI.EXE",
                               "--script watched.txt --scale 1", "KXEGAHI",
                               "focus; sleep 1.5; press F10; sleep 1; press F9; sleep 3; close",
                               "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=device.raw");
  ASSERT_EQ(status, 0) << dir.read("err.txt");
  // The device's last second, well after the return to x1: the drone of play.
  std::string device = dir.read("device.raw");
  size_t second = 49716 * 4;
  ASSERT_GT(device.size(), 2 * second);
  std::string last = device.substr(device.size() - second);
  EXPECT_NE(last.find_first_not_of('\0'), std::string::npos) << "silence after the return to x1";
}

} // namespace
