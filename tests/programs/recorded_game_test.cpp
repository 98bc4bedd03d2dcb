// A game of KXEGAHI played in its window under Xvfb, keys typed into it,
// recorded, and the recording replayed headless: the same game, capture for
// capture, with the timer-sampled random numbers it drew on the way.
#include <gtest/gtest.h>

#include <string>

#include "program_run.h"
#include "window_run.h"

namespace {

using program_run::GameDirectory;

constexpr const char *kCaptures[] = {"menu.txt", "a.json", "a.png", "b.json", "b.png", "c.json"};

TEST(RecordedGame, PlayedInTheWindowReplaysHeadless) {
  if (!window_run::available())
    GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  GameDirectory played;
  played.write("s.txt", "10 text menu.txt\n"
                        "60 state a.json\n60 screen a.png\n"
                        "120 state b.json\n120 screen b.png\n"
                        "140 state c.json\n");
  // Play, through the pre-game screen and the briefing; climb and speed
  // up, fire and dive, hold Up (the key repeats), and close the window.
  int status =
      window_run::run(played.path().string(), std::string(KX_DOS_DIR) + "/KXEGAHI.EXE",
                      "--script s.txt --record rec.txt --scale 1", "KXEGAHI",
                      "focus; sleep 0.4\n"
                      "press p; sleep 0.5; press space; sleep 0.6; press Return; sleep 0.7\n"
                      "press Up Up Right Right; sleep 0.3\n"
                      "for i in 1 2 3 4 5 6; do press space; sleep 0.15; press Down; "
                      "sleep 0.2; done\n"
                      "xdotool keydown Up; sleep 0.8; xdotool keyup Up\n"
                      "sleep 2.5; close");
  ASSERT_EQ(status, 0) << played.read("err.txt");
  std::string recording = played.read("rec.txt");
  for (const char *key : {" key 0x1970\n", " key 0x3920\n", " key 0x4800\n", " key 0x1C0D\n"})
    EXPECT_NE(recording.find(key), std::string::npos) << key << " in\n" << recording;
  EXPECT_EQ(recording.substr(recording.size() - 6), " quit\n") << recording;
  EXPECT_NE(played.read("b.json").find("\"screen\":\"playing\""), std::string::npos)
      << played.read("b.json");

  GameDirectory replayed;
  EXPECT_EQ(program_run::run_program(replayed.path(), "KXEGAHI", recording), 0)
      << replayed.read("log.txt");
  for (const char *file : kCaptures) {
    EXPECT_FALSE(played.read(file).empty()) << file;
    EXPECT_EQ(replayed.read(file), played.read(file)) << file;
  }
}

} // namespace
