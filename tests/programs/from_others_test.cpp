// Recordings and states from others: data, never the player's powers. A
// recording (a script that names its program) or a state writes nothing
// but the captures it may take, reads none of the player's files, runs no
// program but Kestrax's own, never saves to the player's slots, and asks
// for no more time than its keys allow. Each run here is a built program
// run headless in a folder of its own, with `timeout` guarding against a
// run that would wait for ever.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "program_run.h"

namespace {

using program_run::GameDirectory;
namespace fs = std::filesystem;

// `script` in script.txt, `options` after it; the exit status (124: the
// run did not end within a minute).
int run(const GameDirectory &dir, const std::string &script, const std::string &options = "") {
  dir.write("script.txt", script);
  std::string command = "cd '" + dir.path().string() + "' && timeout 60 '" KX_DOS_DIR +
                        std::string("/KXEGAHI.EXE' --headless --script script.txt ") + options +
                        " > log.txt 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A table of ten records with `best` first, as the game writes it.
std::string score_table(unsigned best) {
  std::string bytes;
  for (unsigned i = 0; i < 10; ++i) {
    unsigned score = best > 100 * i ? best - 100 * i : 0;
    bytes += static_cast<char>(score & 0xFF);
    bytes += static_cast<char>(score >> 8);
    std::string name = "ANN";
    name.resize(50, '\0');
    bytes += name;
  }
  return bytes;
}

TEST(FromOthers, ARecordingsCapturesWriteOnlyNewFilesOfPlainNames) {
  GameDirectory outside;
  struct Case {
    std::string name;
    const char *problem; // nullptr: written
    const char *options = "";
  };
  const Case cases[] = {
      {"../outside.txt", "a recording's capture is a plain name in the run's folder"},
      {(outside.path() / "outside.txt").string(), "a recording's capture is a plain name"},
      {".profile", "a recording's capture is a plain name"},
      {"KESTRAX.SCR", "a recording's capture may not write KESTRAX.SCR"},
      {"kestrax.scr", "a recording's capture may not write kestrax.scr"},
      {"saves", "a recording's capture may not write saves"},
      {"KXSTART.EXE", "a recording's capture may not write KXSTART.EXE"},
      {"notes.txt", "a recording's capture never replaces a file: notes.txt is there already"},
      {"notes.txt", nullptr, "--replace-captures"},
      {"new.txt", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    GameDirectory dir;
    dir.write("KESTRAX.SCR", score_table(9000));
    dir.write("notes.txt", "mine");
    int status = run(dir, "program KXEGAHI\n5 text " + c.name + "\n6 quit\n", c.options);
    if (c.problem) {
      EXPECT_EQ(status, 2);
      std::string log = dir.read("log.txt");
      EXPECT_EQ(log.rfind("KXEGAHI: script.txt:2: " + std::string(c.problem), 0), 0u) << log;
      EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
      EXPECT_EQ(dir.read("notes.txt"), "mine");
    } else {
      EXPECT_EQ(status, 0) << dir.read("log.txt");
      std::string screen = dir.read(c.name); // the text screen's 25 lines
      EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), 25) << screen;
    }
    EXPECT_EQ(dir.read("KESTRAX.SCR"), score_table(9000));
    EXPECT_FALSE(fs::exists(outside.path() / "outside.txt"));
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "outside.txt"));
  }
  // A script of the player's own keeps its powers.
  GameDirectory dir;
  dir.write("notes.txt", "mine");
  EXPECT_EQ(run(dir, "5 text notes.txt\n6 quit\n"), 0) << dir.read("log.txt");
  EXPECT_NE(dir.read("notes.txt"), "mine");
}

// A recording without a `file` line for the score file, and a state, with
// "Save score" and the host's keys named in them: the game saw no table, the
// player's table and slots stay as they were.
TEST(FromOthers, ARecordingOrAStateTouchesNoneOfThePlayersFilesOrSlots) {
  const std::string keys = "5 key s\n6 key F2\n7 key F7 F2\n8 key F6 F4\n";
  struct Case {
    const char *what;
    std::string script;
    std::string state; // loaded with --load when given
  };
  const Case cases[] = {
      {"a recording", "program KXEGAHI\n" + keys + "20 state end.json\n21 quit\n", ""},
      {"a state", "20 state end.json\n21 quit\n", "program KXEGAHI\n" + keys + "9 saved KXEGAHI\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    GameDirectory dir;
    dir.write("KESTRAX.SCR", score_table(9000));
    fs::create_directory(dir.path() / "saves");
    dir.write("saves/KXEGAHI-slot0.txt", "mine");
    std::string options;
    if (!c.state.empty()) {
      dir.write("state.txt", c.state);
      options = "--load state.txt";
    }
    ASSERT_EQ(run(dir, c.script, options), 0) << dir.read("log.txt");
    EXPECT_LT(program_run::state_field(dir.read("end.json"), "high_score"), 9000);
    EXPECT_EQ(dir.read("KESTRAX.SCR"), score_table(9000));
    EXPECT_EQ(dir.read("saves/KXEGAHI-slot0.txt"), "mine");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "saves"), {}), 1);
  }
}

// What no recording or state may ask for, and what no file may be: refused
// with one line, before anything runs.
TEST(FromOthers, FilesThatAskForTooMuchAreRefused) {
  struct Case {
    const char *what;
    std::string script;
    std::string state; // state.txt, unless a special file stands there
    const char *options;
    int status;
    const char *message; // the log starts with it
  };
  const std::string state_of_evil = "program EVIL\nprogram KXEGAHI\n5 saved KXEGAHI\n";
  const Case cases[] = {
      {"a recording that waits for years", "program KXEGAHI\n4294967295 quit\n", "", "", 2,
       "KXEGAHI: script.txt:2: tick 4294967295 is more than a day of game time"},
      {"a recording quiet for more than an hour", "program KXEGAHI\n10 key 0x1970\n70000 quit\n",
       "", "", 2, "KXEGAHI: script.txt:3: tick 70000 comes more than an hour of game time after"},
      {"a state that ends in years", "1 quit\n", "4294967295 saved KXEGAHI\n", "--load state.txt",
       2, "KXEGAHI: state.txt:1: tick 4294967295 is more than a day of game time"},
      {"a state of another program file, loaded", "1 quit\n", state_of_evil, "--load state.txt", 2,
       "KXEGAHI: state.txt: names the program EVIL, which is not one of Kestrax's"},
      {"a state of another program file, in a slot", "1 key F4\n2 quit\n", state_of_evil, "", 0,
       "KXEGAHI: saves/KXEGAHI-slot0.txt: names the program EVIL, which is not one of Kestrax's"},
      {"a state larger than 16 MiB", "1 quit\n", "huge", "--load state.txt", 2,
       "KXEGAHI: state.txt: cannot read the state: larger than 16 MiB"},
      {"a named pipe loaded", "1 quit\n", "pipe", "--load state.txt", 2,
       "KXEGAHI: state.txt: cannot read the state: not a regular file"},
      {"a named pipe in the slot", "1 key F4\n2 quit\n", "pipe", "", 0,
       "KXEGAHI: saves/KXEGAHI-slot0.txt: cannot read the state: not a regular file"},
      {"a video into a named pipe", "1 quit\n", "pipe", "--video state.mp4", 2,
       "KXEGAHI: --video state.mp4 is not a regular file or a device"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    GameDirectory dir;
    fs::create_directory(dir.path() / "saves");
    dir.fake_program("EVIL.EXE", "evil");
    // The slot holds the same as state.txt.
    for (const char *name : {"state.txt", "saves/KXEGAHI-slot0.txt", "state.mp4"}) {
      fs::path path = dir.path() / name;
      if (c.state == "pipe")
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
      else
        dir.write(name, c.state == "huge" ? "" : c.state);
      if (c.state == "huge")
        fs::resize_file(path, 16 * 1024 * 1024 + 1);
    }
    EXPECT_EQ(run(dir, c.script, c.options), c.status) << dir.read("log.txt");
    EXPECT_EQ(dir.read("log.txt").rfind(c.message, 0), 0u) << dir.read("log.txt");
    EXPECT_FALSE(dir.exists("started")); // EVIL.EXE never ran
  }
}

// A loaded state's captures and quit are no part of the run: a recording
// that goes on from it holds neither.
TEST(FromOthers, AStatesCapturesAndQuitAreNotRecorded) {
  GameDirectory dir;
  dir.write("state.txt", "program KXEGAHI\n3 text smuggled.txt\n4 quit\n5 key 0x1970\n"
                         "6 saved KXEGAHI\n");
  ASSERT_EQ(run(dir, "30 quit\n", "--load state.txt --record rec.txt"), 0) << dir.read("log.txt");
  std::string recording = dir.read("rec.txt");
  EXPECT_NE(recording.find("\n5 key 0x1970\n"), std::string::npos) << recording;
  EXPECT_EQ(recording.find("smuggled"), std::string::npos) << recording;
  EXPECT_EQ(recording.find("4 quit"), std::string::npos) << recording;
  EXPECT_FALSE(dir.exists("smuggled.txt"));
  // Played again, it runs to its own end.
  ASSERT_EQ(run(dir, recording), 0) << dir.read("log.txt");
  EXPECT_FALSE(dir.exists("smuggled.txt"));
}

} // namespace
