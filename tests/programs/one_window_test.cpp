// One window for the whole run: the window's process keeps the window and
// the sound device while the machine's process behind it execs another
// program, loads, rewinds or jumps back in a replay. Its X window id and
// geometry stay, it is the only window, and the sound device is opened
// once; if either process dies, the other does not stay behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "window_run.h"

namespace {

using program_run::GameDirectory;

void place_programs(const GameDirectory &dir) {
  for (const char *program : {"KXSTART", "KXEGAHI"})
    std::filesystem::create_symlink(std::string(KX_DOS_DIR) + "/" + program + ".EXE",
                                    dir.path() / (std::string(program) + ".EXE"));
}

size_t count_words(const std::string &text) {
  std::istringstream words(text);
  size_t n = 0;
  for (std::string word; words >> word;)
    ++n;
  return n;
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// The drive script's helpers, for a window under strace: `close` closes the
// window (strace's child); `mark` marks the window (its X class name),
// which a window made anew would not have, even where X gives it the same
// id; `look` notes its geometry, the windows so marked and every visible
// window named KX...; `title` its title.
const std::string kLook = "close() { kill -TERM $(ps -o pid= --ppid $pid | head -1); }\n"
                          "mark() { xdotool set_window --classname kx-one-window \"$w\"; }\n"
                          "look() { xdotool getwindowgeometry \"$w\" >> geometry.txt\n"
                          "  xdotool search --onlyvisible --classname kx-one-window >> marked.txt\n"
                          "  xdotool search --onlyvisible --name '^KX' >> windows.txt; }\n"
                          "title() { xdotool getwindowname \"$w\" >> titles.txt; }\n";

// Every look saw the marked window, at the same place and size, and no other.
void expect_one_window(const GameDirectory &dir, size_t looks) {
  std::vector<std::string> geometry = lines_of(dir.read("geometry.txt"));
  ASSERT_EQ(geometry.size(), 3 * looks) << dir.read("geometry.txt");
  for (size_t i = 3; i < geometry.size(); ++i)
    EXPECT_EQ(geometry[i], geometry[i % 3]) << "look " << i / 3;
  for (const char *file : {"marked.txt", "windows.txt"}) {
    std::vector<std::string> windows = lines_of(dir.read(file));
    EXPECT_EQ(windows.size(), looks) << file << ":\n" << dir.read(file);
    for (const std::string &window : windows)
      EXPECT_EQ(geometry[0], "Window " + window) << file;
  }
}

// The sound device (SDL's disk driver, writing device.raw) was opened once.
void expect_sound_opened_once(const GameDirectory &dir) {
  size_t opens = 0;
  for (const std::string &line : lines_of(dir.read("trace.txt")))
    opens += line.find("\"device.raw\"") != std::string::npos;
  EXPECT_EQ(opens, 1u) << dir.read("trace.txt");
}

const std::string kSound = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=device.raw";

bool traceable() {
  return std::system("command -v strace >/dev/null 2>&1") == 0;
}

TEST(OneWindow, StaysThroughTheHandOverASaveALoadAndRewinds) {
  if (!window_run::available() || !traceable())
    GTEST_SKIP() << "xvfb-run, xdotool or strace is not installed";
  GameDirectory dir;
  place_programs(dir);
  dir.write("s.txt", "30 key E\n");
  int status = window_run::run(
      dir.path().string(), "strace",
      "-f -qq -e trace=openat -o trace.txt ./KXSTART.EXE --script s.txt --scale 1", "^KX",
      kLook + "focus; mark; look; title\n" +
          "w=$(timeout 30 xdotool search --sync --onlyvisible --name KXEGAHI | head -1)\n"
          "sleep 1; look; title; xdotool windowfocus \"$w\"\n"
          "press F2; sleep 0.5; press F4; sleep 1.5; look\n"
          "xdotool keydown F8; sleep 1.2; xdotool keyup F8; sleep 1.5; look; title; close",
      kSound);
  ASSERT_EQ(status, 0) << dir.read("err.txt");
  std::string errors = dir.read("err.txt");
  EXPECT_NE(errors.find("KXEGAHI: loaded slot 0\n"), std::string::npos) << errors;
  // Held far enough, F8 goes back across the hand-over into the launcher.
  EXPECT_NE(errors.find(": rewound\n"), std::string::npos) << errors;
  expect_one_window(dir, 4);
  std::vector<std::string> titles = lines_of(dir.read("titles.txt"));
  ASSERT_EQ(titles.size(), 3u);
  EXPECT_EQ(titles[1].rfind("KXEGAHI", 0), 0u) << titles[1];
  expect_sound_opened_once(dir);
}

TEST(OneWindow, StaysThroughAReplaysJumpBackAcrossTheHandOver) {
  if (!window_run::available() || !traceable())
    GTEST_SKIP() << "xvfb-run, xdotool or strace is not installed";
  GameDirectory dir;
  place_programs(dir);
  ASSERT_EQ(program_run::run_program(dir.path(), "KXSTART",
                                     "2 key E\n10 key p\n18 key Space\n22 key Enter\n700 quit\n",
                                     "--record flight.txt"),
            0)
      << dir.read("log.txt");
  int status = window_run::run(
      dir.path().string(), "strace",
      "-f -qq -e trace=openat -o trace.txt ./KXSTART.EXE --script flight.txt --scale 1", "KXEGAHI",
      kLook + "focus; mark; sleep 2; look\n"
              "press F3; sleep 1.5; look; title; close",
      kSound);
  ASSERT_EQ(status, 0) << dir.read("err.txt");
  expect_one_window(dir, 2);
  // Back at the start (in the launcher or the game, as fast as this
  // computer went): the replay's first seconds.
  EXPECT_NE(dir.read("titles.txt").find(" - replay 00:0"), std::string::npos)
      << dir.read("titles.txt");
  expect_sound_opened_once(dir);
}

// F8 pressed quicker than the rewinds go: each press rewinds once, the
// ones that come while a rewind is made included (the machine that ends for
// a load leaves them to the next).
TEST(OneWindow, EveryF8PressRewindsOnce) {
  if (!window_run::available())
    GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  GameDirectory dir;
  place_programs(dir);
  ASSERT_EQ(program_run::run_program(dir.path(), "KXEGAHI",
                                     "5 key p\n10 key Space\n20 key Enter\n600 key F2\n601 quit\n"),
            0);
  std::filesystem::rename(dir.path() / "saves/KXEGAHI-slot0.txt", dir.path() / "start.txt");
  int status =
      window_run::run(dir.path().string(), "./KXEGAHI.EXE", "--scale 1 --load start.txt", "loaded",
                      "focus; sleep 2; xdotool key --delay 15 F8 F8 F8 F8 F8 F8 F8 F8\n"
                      "sleep 4; close");
  ASSERT_EQ(status, 0) << dir.read("err.txt");
  std::string errors = dir.read("err.txt");
  size_t rewinds = 0;
  for (size_t at = errors.find(": rewound\n"); at != std::string::npos;
       at = errors.find(": rewound\n", at + 1))
    ++rewinds;
  EXPECT_EQ(rewinds, 8u) << errors;
}

// Killing one side ends the other: the window says why the machine ended
// and exits non-zero; the machine and its snapshots die with the window.
// None is left running (one whose window was killed is dead, for init to
// reap).
TEST(OneWindow, NeitherProcessOutlivesTheOther) {
  if (!window_run::available())
    GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  struct Case {
    const char *kill; // the drive script's way of killing one side
    int status;
  };
  const Case cases[] = {
      {"kill -KILL $machine", 1},
      {"kill -KILL $pid", 128 + 9},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kill);
    GameDirectory dir;
    // Keys each second in the menu: a run given nothing takes few snapshots.
    dir.write("keys.txt", "5 key Down\n25 key Up\n45 key Down\n65 key Up\n85 key Down\n");
    int status = window_run::run(
        dir.path().string(), std::string(KX_DOS_DIR) + "/KXEGAHI.EXE",
        "--scale 1 --script keys.txt", "KXEGAHI",
        std::string("focus; machine=$(ps -o pid= --ppid $pid | head -1); echo $machine >m.txt\n"
                    "sleep 2.5\n"
                    "down() { for c in $(ps -o pid= --ppid $1); do echo $c; down $c; done; }\n"
                    "all=$(down $pid); echo $all >all.txt\n") +
            c.kill +
            "; sleep 1\nfor p in $all; do ps -o pid=,stat= -p $p | grep -v Z >>left.txt; done; "
            "true");
    EXPECT_EQ(status, c.status) << dir.read("err.txt");
    EXPECT_FALSE(dir.read("m.txt").empty());
    // The machine and its snapshots, one a second while keys come.
    EXPECT_GE(count_words(dir.read("all.txt")), 3u) << dir.read("all.txt");
    EXPECT_EQ(dir.read("left.txt"), "") << "a process of the run is still there";
    if (c.status == 1) {
      EXPECT_EQ(dir.read("err.txt"), "KXEGAHI: the machine stopped: Killed\n");
    }
  }
}

// The video writer the machine's process starts holds no end of the cable
// (its socket, its shared memory): the window would not see the cable
// close when the machine ends.
TEST(OneWindow, TheVideoWriterHoldsNoEndOfTheCable) {
  if (!window_run::available())
    GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  GameDirectory dir;
  int status = window_run::run(
      dir.path().string(), std::string(KX_DOS_DIR) + "/KXEGAHI.EXE", "--scale 1 --video run.mkv",
      "KXEGAHI",
      "focus; sleep 1; machine=$(ps -o pid= --ppid $pid | head -1)\n"
      "writer=$(ps -o pid=,args= --ppid $machine | grep kx-video-writer | awk '{print $1}')\n"
      "ends() { for fd in /proc/$1/fd/*; do readlink $fd; done | grep -e socket -e memfd | sort; "
      "}\n"
      "ends $machine >machine.txt; ends $writer >writer.txt; close");
  ASSERT_EQ(status, 0) << dir.read("err.txt");
  std::vector<std::string> machine = lines_of(dir.read("machine.txt"));
  std::vector<std::string> writer = lines_of(dir.read("writer.txt"));
  ASSERT_GE(machine.size(), 3u) << "the cable's two ends and the writer's socket";
  ASSERT_FALSE(writer.empty()) << "no video writer was found";
  for (const std::string &end : writer)
    EXPECT_EQ(std::count(machine.begin(), machine.end(), end), 0) << end << " is the machine's";
}

// Where the window's display cannot be waited on beside the cable (SDL's
// offscreen driver here, as Wayland), a thread reads the cable and wakes
// the window: the run's pictures and the sound device's answers all come
// through, and a script runs to its end.
TEST(OneWindow, WithoutX11AThreadReadsTheCable) {
  GameDirectory dir;
  dir.write("s.txt", "20 key p\n60 quit\n");
  std::string command = "cd '" + dir.path().string() +
                        "' && ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen "
                        "SDL_AUDIODRIVER=dummy KX_LATENCY_LOG=marks.txt timeout 60 '" +
                        KX_DOS_DIR + "/KXEGAHI.EXE' --script s.txt >out.txt 2>err.txt";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("err.txt");
  EXPECT_NE(dir.read("marks.txt").find("shown "), std::string::npos) << "no picture shown";
}

} // namespace
