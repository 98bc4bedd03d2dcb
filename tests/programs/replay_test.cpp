// A recording watched and steered: pause, speed and jumps change what is
// shown and when, never what the game does; a jump back runs the recording
// again from power on to its point; a game key takes over and plays on
// live. Headless, the player's keys come from --kx-keyboard at the moments
// it names, through the same session as the window's keys.
#include <gtest/gtest.h>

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

// The recording with captures before its end.
std::string with_captures(const std::string &recording, int tick, const std::string &stem) {
  size_t end = recording.find("700 quit");
  return recording.substr(0, end) + captures(tick, stem) + recording.substr(end);
}

int watch(const GameDirectory &dir, const std::string &script, const std::string &keys,
          const std::string &options = "") {
  dir.write("keys.txt", keys);
  return program_run::run_program(dir.path(), "KXEGAHI", script,
                                  "--kx-keyboard keys.txt " + options);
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

// A game key takes over: the rest of the recording is dropped there, the
// player's keys go on, and the recording made holds both parts.
TEST(Replay, AGameKeyTakesOverAndTheRecordingHoldsBothParts) {
  GameDirectory dir;
  std::string flight = recording(dir);
  ASSERT_EQ(watch(dir, flight, "250 key F10\n255 key Left\n260 key Space\n400 quit\n",
                  "--record taken.txt"),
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
  ASSERT_EQ(program_run::run_program(dir.path(), "KXEGAHI", replayed), 0) << dir.read("log.txt");
  expect_same_captures(dir, "straight", "replayed");
}

} // namespace
