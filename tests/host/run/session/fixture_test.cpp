// The fixture program run headless (and once in a window) with scripts.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "host/fixture_runner.h"
#include "window_run.h"

namespace {

using fixture::run;

constexpr const char *kCaptures = "# captures at both stages\n"
                                  "3 screen gfx.png\n"
                                  "20 screen text.png\n"
                                  "20 text text.txt\n"
                                  "25 key Enter\n";

constexpr const char *kLogged = "--headless --script s.txt --opl-log opl.log --wav fm.wav "
                                "--mpu401 --mpu-log mpu.log";

TEST(Fixture, GraphicsCaptureShowsTheEgaArithmetic) {
  std::string dir = fixture::scratch_dir();
  fixture::Result r = run(dir, "--headless --script s.txt", kCaptures);
  ASSERT_EQ(r.status, 0) << r.errors;
  fixture::Png png = fixture::read_png(dir + "/gfx.png");
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 350);
  struct Pixel {
    int x, y;
    uint32_t colour;
  };
  const Pixel expected[] = {
      {100, 60, 0xAA0000},  // red alone
      {130, 90, 0xAA00AA},  // red XOR blue
      {180, 120, 0x0000AA}, // blue alone
      {79, 60, 0},          // just left of the red box
      {280, 160, 0},        // yellow drawn twice: gone
      {0, 200, 0},          // 0x55: every other pixel white
      {1, 200, 0xFFFFFF},   {639, 200, 0xFFFFFF}, {1, 201, 0},
  };
  for (const Pixel &p : expected)
    EXPECT_EQ(png.at(p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST(Fixture, TextCaptureAndDump) {
  std::string dir = fixture::scratch_dir();
  ASSERT_EQ(run(dir, "--headless --script s.txt", kCaptures).status, 0);
  std::string text = fixture::read_file(dir + "/text.txt");
  std::string lines[25];
  std::istringstream in(text);
  for (std::string &line : lines)
    std::getline(in, line);
  EXPECT_EQ(lines[0], std::string(80, ' '));
  EXPECT_EQ(lines[10],
            std::string(30, ' ') + "\u2502  KESTRAX TEST  \u2502" + std::string(32, ' '));
  EXPECT_EQ(lines[9].substr(30, 3), "\u250C");
  EXPECT_EQ(lines[11].substr(30, 3), "\u2514");

  fixture::Png png = fixture::read_png(dir + "/text.png");
  ASSERT_EQ(png.width, 720);
  ASSERT_EQ(png.height, 400);
  // Yellow on blue inside the frame; the horizontal line runs through the
  // ninth dot column of its cells.
  EXPECT_EQ(png.at(31 * 9 + 4, 10 * 16 + 1), 0x0000AAu);
  int line_y = -1;
  for (int y = 9 * 16; y < 10 * 16 && line_y < 0; ++y)
    if (png.at(32 * 9 + 4, y) == 0xFFFF55u)
      line_y = y;
  ASSERT_GE(line_y, 0);
  EXPECT_EQ(png.at(32 * 9 + 8, line_y), 0xFFFF55u);
}

TEST(Fixture, HeadlessRunsAreByteIdentical) {
  std::string a = fixture::scratch_dir(), b = fixture::scratch_dir();
  ASSERT_EQ(run(a, kLogged, kCaptures).status, 0);
  ASSERT_EQ(run(b, kLogged, kCaptures).status, 0);
  for (const char *file : {"gfx.png", "text.png", "text.txt", "opl.log", "mpu.log", "fm.wav"}) {
    std::string first = fixture::read_file(a + "/" + file);
    EXPECT_FALSE(first.empty()) << file;
    EXPECT_EQ(first, fixture::read_file(b + "/" + file)) << file;
  }
  std::string opl = fixture::read_file(a + "/opl.log");
  EXPECT_EQ(opl.substr(0, 12), "0 0x20 0x01\n");
  EXPECT_NE(opl.find("\n18 0xB0 0x11\n"), std::string::npos);
  EXPECT_EQ(fixture::read_file(a + "/mpu.log"), "0 command 0x3F\n0 data 0x90\n");
  // The WAV holds the whole run (25 ticks and a little) and the note sounds.
  std::string wav = fixture::read_file(a + "/fm.wav");
  EXPECT_GT(wav.size(), 44u + 25 * 2730 * 4);
  EXPECT_NE(wav.find_first_not_of('\0', 44), std::string::npos);
}

TEST(Fixture, EndsWithExitStatus) {
  struct Case {
    const char *options;
    const char *script;
    int status;
    const char *message; // in stderr
    bool usage;
  };
  const Case cases[] = {
      {"--headless --script s.txt", "5 quit\n", 0, "", false},
      {"--headless --script s.txt", "5 key Enter\n", 0, "", false},
      {"--headless --script s.txt", "2 screen a.png\n", 3, "waits for a key", false},
      {"--headless", "", 3, "waits for a key", false},
      {"--headless --script s.txt", "1 key Enter\n2 key Oops\n", 2, "s.txt:2:", false},
      {"--headless --script s.txt", "9 quit\n4 quit\n", 2, "s.txt:2:", false},
      {"--headless --script missing.txt", "", 2, "missing.txt", false},
      {"--headless --script .", "", 2, ".: cannot read the script: not a regular file", false},
      {"--headless --bogus", "", 2, "--bogus", true},
      {"--headless --scale 0", "", 2, "--scale", true},
      {"--headless --script s.txt --no-fm --opl-log o.log", "30 key Enter\n", 0, "", false},
      {"--headless --script s.txt --record s.txt", "5 quit\n", 2, "overwrite", true},
      {"--headless --script s.txt --record ./s.txt", "5 quit\n", 2, "overwrite", true},
      {"--headless --script s.txt --record no/such/r.txt", "5 quit\n", 1, "no/such/r.txt", false},
  };
  for (const Case &c : cases) {
    std::string dir = fixture::scratch_dir();
    fixture::Result r = run(dir, c.options, c.script);
    EXPECT_EQ(r.status, c.status) << c.options << " / " << c.script << r.errors;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find("usage:") != std::string::npos, c.usage) << r.errors;
  }
}

// A prefix that runs the program with files limited to `blocks` of 512
// bytes (root too). The shell leaves SIGXFSZ as it is: the program must
// not be killed by it.
std::string file_size_limit(int blocks) {
  if (blocks == 0)
    return "";
  return "sh -c 'ulimit -f " + std::to_string(blocks) + "; exec \"$@\"' sh";
}

// A log, the WAV file or the recording that cannot be written ends the run
// with one line and status 1, never a success with a cut file: on a full
// disk (/dev/full) and at a file-size limit reached mid-run, which stops the
// run there (the state capture of tick 20 is never taken).
TEST(Fixture, AnOutputThatCannotBeWrittenEndsTheRunWithStatusOne) {
  std::string state_captures; // about 900 bytes of recording before tick 20
  for (int tick = 1; tick < 20; ++tick)
    for (int i = 0; i < 3; ++i)
      state_captures += std::to_string(tick) + " state s.json\n";
  const std::string late = "20 state late.json\n25 key Enter\n";
  struct Case {
    const char *options;
    const char *file;
    int limit_blocks; // of 512 bytes; 0: none
    std::string script;
  };
  const Case cases[] = {
      {"--opl-log /dev/full", "/dev/full", 0, late},
      {"--mpu401 --mpu-log /dev/full", "/dev/full", 0, late},
      {"--wav /dev/full", "/dev/full", 0, late},
      {"--record /dev/full", "/dev/full", 0, late},
      {"--wav w.wav", "w.wav", 64, late},
      {"--record r.txt", "r.txt", 1, state_captures + late},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.options);
    std::string dir = fixture::scratch_dir();
    std::string options = "--headless --script s.txt " + std::string(c.options);
    fixture::Result r = run(dir, options, c.script, file_size_limit(c.limit_blocks));
    EXPECT_EQ(r.status, 1) << r.errors;
    std::string reason = c.limit_blocks ? "File too large" : "No space left on device";
    EXPECT_EQ(r.errors, "KXFIXTURE: cannot write " + std::string(c.file) + ": " + reason + "\n");
    if (c.limit_blocks) {
      EXPECT_FALSE(access((dir + "/late.json").c_str(), F_OK) == 0) << "the run went on";
      EXPECT_EQ(fixture::read_file(dir + "/" + c.file).size(), c.limit_blocks * 512u);
    }
  }
}

// A capture that cannot be written ends the run with the reason, as every
// other output does; a text capture while the screen is in a graphics mode
// is a capture that cannot be taken.
TEST(Fixture, ACaptureThatCannotBeTakenEndsTheRunWithStatusOne) {
  struct Case {
    std::string script;
    int limit_blocks;
    std::string message;
  };
  const Case cases[] = {
      {"3 state /dev/full\n25 key Enter\n", 0, "cannot write /dev/full: No space left on device"},
      {"20 text /dev/full\n25 key Enter\n", 0, "cannot write /dev/full: No space left on device"},
      {"3 state no/such/s.json\n25 key Enter\n", 0,
       "cannot write no/such/s.json: No such file or directory"},
      {"3 screen no/such/s.png\n25 key Enter\n", 0,
       "cannot write no/such/s.png: No such file or directory"},
      {"3 screen s.png\n25 key Enter\n", 1, "cannot write s.png: File too large"},
      {"3 text t.txt\n25 key Enter\n", 0,
       "s.txt:1: the screen is in a graphics mode; t.txt not written"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    std::string dir = fixture::scratch_dir();
    fixture::Result r =
        run(dir, "--headless --script s.txt", c.script, file_size_limit(c.limit_blocks));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "KXFIXTURE: " + c.message + "\n");
    EXPECT_NE(access((dir + "/t.txt").c_str(), F_OK), 0);
  }
}

// Any two files a run writes, and the script, must be different files, also
// through links: otherwise the run would write them into each other.
TEST(Fixture, OutputsNamingOneFileAreRefused) {
  struct Case {
    const char *options;
    const char *script;
    const char *message;
  };
  const Case cases[] = {
      {"--record rr.txt --opl-log rr.txt", "5 quit\n",
       "--record rr.txt and --opl-log rr.txt name the same file"},
      {"--record w.wav --wav w.wav", "5 quit\n",
       "--record w.wav and --wav w.wav name the same file"},
      {"--mpu401 --mpu-log sub/../m.log --opl-log ./m.log", "5 quit\n",
       "--opl-log ./m.log and --mpu-log sub/../m.log name the same file"},
      {"--wav to-log --opl-log o.log", "5 quit\n",
       "--opl-log o.log and --wav to-log name the same file"},
      {"--wav v.mkv --video v.mkv", "5 quit\n", "--wav v.mkv and --video v.mkv name the same file"},
      {"--opl-log to-script", "5 quit\n", "--opl-log to-script would overwrite the script"},
      {"--opl-log o.log", "3 state o.log\n5 quit\n",
       "s.txt:1: the capture o.log would overwrite --opl-log o.log"},
      {"--wav w.wav", "3 state to-script\n5 quit\n",
       "s.txt:1: the capture to-script would overwrite the script"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.options);
    std::string dir = fixture::scratch_dir();
    mkdir((dir + "/sub").c_str(), 0700);
    ASSERT_EQ(symlink("o.log", (dir + "/to-log").c_str()), 0); // names nothing yet
    ASSERT_EQ(symlink("s.txt", (dir + "/to-script").c_str()), 0);
    fixture::Result r = run(dir, "--headless --script s.txt " + std::string(c.options), c.script);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors.rfind("KXFIXTURE: " + std::string(c.message) + "\n", 0), 0u) << r.errors;
    EXPECT_NE(r.errors.find("usage:"), std::string::npos);
    EXPECT_EQ(fixture::read_file(dir + "/s.txt"), c.script);
  }
}

// A game file that is no program: the exec fails, the program says so in one
// line and goes on (here it ends, as execute_in_place returned).
TEST(Fixture, AnExecThatFailsIsReportedAndTheProgramGoesOn) {
  std::string dir = fixture::scratch_dir();
  fixture::write_file(dir + "/AGAIN.EXE", "not a program\n");
  ASSERT_EQ(chmod((dir + "/AGAIN.EXE").c_str(), 0755), 0);
  fixture::Result r = run(dir, "--headless --script s.txt", "22 key x\n");
  EXPECT_EQ(r.status, 4) << r.errors;
  EXPECT_EQ(r.errors, "KXFIXTURE: cannot start " + dir + "/AGAIN.EXE: Exec format error\n");
}

TEST(Fixture, ExecInPlaceContinuesTheScriptAndTimeline) {
  std::string dir = fixture::scratch_dir();
  ASSERT_EQ(symlink(fixture::binary().c_str(), (dir + "/AGAIN.EXE").c_str()), 0);
  // 'x' at tick 22 starts the second program, which draws again (the
  // capture at tick 30) and waits for Enter in text mode.
  fixture::Result r = run(dir, "--headless --script s.txt --opl-log opl.log",
                          "22 key x\n"
                          "30 screen gfx.png\n"
                          "45 text text.txt\n"
                          "50 key Enter\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  fixture::Png png = fixture::read_png(dir + "/gfx.png");
  ASSERT_EQ(png.width, 640);
  EXPECT_EQ(png.at(130, 90), 0xAA00AAu);
  EXPECT_NE(fixture::read_file(dir + "/text.txt").find("KESTRAX TEST"), std::string::npos);
  // The log is continued, not restarted: both key-offs, on one timeline.
  std::string opl = fixture::read_file(dir + "/opl.log");
  EXPECT_NE(opl.find("\n18 0xB0 0x11\n"), std::string::npos) << opl;
  EXPECT_NE(opl.find("\n22 0x20 0x01\n"), std::string::npos) << opl;
  EXPECT_NE(opl.find("\n40 0xB0 0x11\n"), std::string::npos) << opl;
}

TEST(Fixture, KeysLeftInTheBufferSurviveExec) {
  std::string dir = fixture::scratch_dir();
  ASSERT_EQ(symlink(fixture::binary().c_str(), (dir + "/AGAIN.EXE").c_str()), 0);
  fixture::Result r = run(dir, "--headless --script s.txt", "22 key x Enter\n");
  EXPECT_EQ(r.status, 0) << r.errors;
}

TEST(Fixture, RunsInAWindowUnderXvfb) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "xvfb-run is not installed";
  std::string dir = fixture::scratch_dir();
  fixture::Result r = run(dir, "--script s.txt --scale 1", "3 screen w.png\n30 quit\n",
                          "SDL_AUDIODRIVER=dummy xvfb-run -a");
  ASSERT_EQ(r.status, 0) << r.errors;
  fixture::Png png = fixture::read_png(dir + "/w.png");
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.at(130, 90), 0xAA00AAu);
}

} // namespace

namespace {

// Captures in both programs of a run that executes AGAIN.EXE in place.
constexpr const char *kCaptureFiles[] = {"a.png", "b.png", "c.txt", "c.png", "d.png", "e.png"};

std::string run_with_again() {
  std::string dir = fixture::scratch_dir();
  EXPECT_EQ(symlink(fixture::binary().c_str(), (dir + "/AGAIN.EXE").c_str()), 0);
  return dir;
}

// The replay in a directory of its own gives the same captures, byte for
// byte, and the same exit status; headless, or in the window at the pace
// it was played.
void expect_same_run_replayed(const std::string &played, int status, bool in_window = false) {
  std::string replayed = run_with_again();
  fixture::write_file(replayed + "/rec.txt", fixture::read_file(played + "/rec.txt"));
  if (in_window) {
    EXPECT_EQ(
        window_run::run(replayed, fixture::binary(), "--script rec.txt --scale 1", "KXFIXTURE", ""),
        status)
        << fixture::read_file(replayed + "/err.txt");
  } else {
    fixture::Result r = run(replayed, "--headless --script rec.txt", "");
    EXPECT_EQ(r.status, status) << r.errors;
  }
  for (const char *file : kCaptureFiles) {
    std::string original = fixture::read_file(played + "/" + file);
    EXPECT_EQ(fixture::read_file(replayed + "/" + file), original) << file;
  }
}

TEST(Recording, HeadlessRunThroughExecInPlaceReplays) {
  std::string dir = run_with_again();
  // 'x' starts the second program; a second 'x', at a fine time while it
  // draws, waits in the buffer and starts the third, which Enter ends.
  fixture::Result r = run(dir, "--headless --script s.txt --record rec.txt",
                          "5 screen a.png\n"
                          "22 key x\n"
                          "22+30000 key x\n"
                          "30 screen b.png\n"
                          "50 screen d.png\n"
                          "60 text c.txt\n"
                          "70 key Enter\n"
                          "70 screen e.png\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  std::string recording = fixture::read_file(dir + "/rec.txt");
  for (const char *line :
       {"\n5 screen a.png\n22 key 0x2D78\n# KXFIXTURE continues the run\n",
        "\n22+30000 key 0x2D78\n30 screen b.png\n",
        "# KXFIXTURE continues the run\nprogram KXFIXTURE\n50 screen d.png\n60 text c.txt\n",
        "\n70 key 0x1C0D\n70 screen e.png\n"})
    EXPECT_NE(recording.find(line), std::string::npos) << line << " in\n" << recording;
  expect_same_run_replayed(dir, 0);
}

// Recorded and played again headless: every capture the run took is taken
// again, byte for byte, with the same exit status. A quit at a tick waits
// for the picture as the captures before it do, however late it was
// started: at the start of the run, or held back behind a key whose fine
// time comes after its tick's interrupt.
TEST(Recording, EveryCaptureOfTheRunIsTakenAgain) {
  struct Case {
    const char *script;
    std::vector<std::string> files; // the captures the run takes
    const char *quit_recorded;      // the recording's last line
  };
  const Case cases[] = {
      {"0 state a.json\n0 quit\n", {"a.json"}, "0 quit"},
      {"0 screen a.png\n0 state b.json\n0 quit\n", {"a.png", "b.json"}, "0 quit"},
      {"20 text a.txt\n20 quit\n", {"a.txt"}, "20 quit"},
      {"5+60000 key F1\n6 screen a.png\n6 state b.json\n6 quit\n", {"a.png", "b.json"}, "6 quit"},
      // A quit at a fine time powers off at once: its capture is not taken.
      {"3+1000 screen a.png\n3+1000 quit\n", {}, "3+1000 quit"},
      // Through exec in place.
      {"22 key x\n30 screen a.png\n30 quit\n", {"a.png"}, "30 quit"},
      {"22 key x\n29+60000 key F1\n30 state a.json\n30 quit\n", {"a.json"}, "30 quit"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    std::string played = run_with_again();
    fixture::Result r = run(played, "--headless --script s.txt --record rec.txt", c.script);
    ASSERT_EQ(r.status, 0) << r.errors;
    std::string recording = fixture::read_file(played + "/rec.txt");
    std::string last = std::string("\n") + c.quit_recorded + "\n";
    EXPECT_EQ(recording.rfind(last), recording.size() - last.size()) << recording;

    std::string replayed = run_with_again();
    fixture::write_file(replayed + "/rec.txt", recording);
    fixture::Result again = run(replayed, "--headless --script rec.txt", "");
    EXPECT_EQ(again.status, 0) << again.errors;
    for (const std::string &file : c.files) {
      std::string original = fixture::read_file(played + "/" + file);
      EXPECT_FALSE(original.empty()) << file;
      EXPECT_EQ(fixture::read_file(replayed + "/" + file), original) << file;
    }
    if (c.files.empty()) {
      EXPECT_NE(access((replayed + "/a.png").c_str(), F_OK), 0);
    }
  }
}

TEST(Recording, WindowRunWithKeysTypedReplaysHeadless) {
  if (!window_run::available())
    GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  std::string dir = run_with_again();
  fixture::write_file(dir + "/s.txt", "10 screen a.png\n"
                                      "30 screen b.png\n"
                                      "50 screen c.png\n"
                                      "70 screen d.png\n"
                                      "90 screen e.png\n");
  // 'x' in the first program and in the second; the third is closed.
  int status = window_run::run(dir, fixture::binary(), "--script s.txt --record rec.txt --scale 1",
                               "KXFIXTURE",
                               "focus; sleep 1.5; press x; sleep 1.5\n"
                               "focus; sleep 1.5; press x; sleep 1.5\n"
                               "close");
  ASSERT_EQ(status, 0) << fixture::read_file(dir + "/err.txt");
  std::string recording = fixture::read_file(dir + "/rec.txt");
  // Typed keys at fine times, the exec in place, the close as a quit.
  EXPECT_NE(recording.find("+"), std::string::npos) << recording;
  EXPECT_NE(recording.find(" key 0x2D78\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find("# KXFIXTURE continues the run\n"), std::string::npos) << recording;
  std::string last = recording.substr(recording.rfind('\n', recording.size() - 2) + 1);
  EXPECT_NE(last.find('+'), std::string::npos) << last;
  EXPECT_EQ(last.substr(last.size() - 6), " quit\n") << last;
  expect_same_run_replayed(dir, 0);
  expect_same_run_replayed(dir, 0, true);
}

} // namespace
