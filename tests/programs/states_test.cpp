// Recordings that carry the files their run read, and the host's states:
// a save is the run so far as a recording, a load runs it again from power
// on and goes on from its end. Every run here is a built program run
// headless with a script, through the same session as the window; the host's
// keys are pressed by naming them in the script (F2, F4, F6, F7).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "program_run.h"
#include "window_run.h"

namespace {

using program_run::GameDirectory;
using program_run::read_file;
namespace fs = std::filesystem;

// A score table of ten records, the best first: a little-endian score and
// a 50-byte name.
std::string score_table(unsigned best, const std::string &name = "ANN") {
  std::string bytes;
  for (unsigned i = 0; i < 10; ++i) {
    unsigned score = best > 100 * i ? best - 100 * i : 0;
    bytes += static_cast<char>(score & 0xFF);
    bytes += static_cast<char>(score >> 8);
    std::string padded = name + '\0';
    padded.resize(50, '\0');
    bytes += padded;
  }
  return bytes;
}

int run(const GameDirectory &dir, const std::string &program, const std::string &script,
        const std::string &options = "") {
  return program_run::run_program(dir.path(), program, script, options);
}

// The programs beside each other, as the launcher finds them.
void place_programs(const GameDirectory &dir) {
  for (const char *program : {"KXSTART", "KXEGAHI", "KXEGALO", "KXHERC", "KXCOLOR"})
    fs::create_symlink(std::string(KX_DOS_DIR) + "/" + program + ".EXE",
                       dir.path() / (std::string(program) + ".EXE"));
}

// The state and the screen at `tick`, then the end of the run.
std::string captures(int tick, const std::string &stem) {
  std::string t = std::to_string(tick);
  return t + " state " + stem + ".json\n" + t + " screen " + stem + ".png\n" +
         std::to_string(tick + 1) + " quit\n";
}

void expect_same_captures(const GameDirectory &dir, const std::string &a, const std::string &b) {
  EXPECT_FALSE(dir.read(a + ".json").empty()) << a;
  for (const char *kind : {".json", ".png"})
    EXPECT_EQ(dir.read(a + kind), dir.read(b + kind)) << a << kind;
}

// Script lines by tick, in the order of their ticks.
std::string script_of(std::multimap<int, std::string> lines) {
  std::string text;
  for (const auto &[tick, action] : lines)
    text += std::to_string(tick) + " " + action + "\n";
  return text;
}

TEST(Recording, CarriesTheFilesItReadAndTheReplayKeepsThemInMemory) {
  // Recorded where the table's best is 9000, with "Save score" at the end;
  // replayed where it is 3000, and where there is no table at all.
  GameDirectory recorded, other, empty;
  recorded.write("KESTRAX.SCR", score_table(9000));
  other.write("KESTRAX.SCR", score_table(3000, "BOB"));
  const std::string script = "10 key p\n18 key Space\n22 key Enter\n40 key Up Right Space\n"
                             "60 state a.json\n60 screen a.png\n"
                             "70 key Esc\n80 text menu.txt\n81 key s\n90 quit\n";
  ASSERT_EQ(run(recorded, "KXEGAHI", script, "--record rec.txt"), 0) << recorded.read("log.txt");
  std::string recording = recorded.read("rec.txt");
  EXPECT_NE(recording.find("\nfile KESTRAX.SCR 520 2823414E4E00"), std::string::npos) << recording;
  EXPECT_EQ(program_run::state_field(recorded.read("a.json"), "high_score"), 9000);

  for (const GameDirectory *dir : {&other, &empty}) {
    std::string before = dir->read("KESTRAX.SCR");
    ASSERT_EQ(run(*dir, "KXEGAHI", recording), 0) << dir->read("log.txt");
    for (const char *file : {"a.json", "a.png", "menu.txt"})
      EXPECT_EQ(dir->read(file), recorded.read(file)) << file;
    EXPECT_EQ(dir->read("KESTRAX.SCR"), before);
    EXPECT_EQ(dir->exists("KESTRAX.SCR"), dir == &other);
    EXPECT_EQ(dir->read("log.txt"), "");
  }

  // Another build's recording still plays, after one line that says so
  // (into the captures of the replay before, as the player allows).
  std::string foreign = recording;
  size_t build = foreign.find("\nbuild ") + 7;
  foreign.replace(build, foreign.find('\n', build) - build, "kestrax-0000000000000000");
  ASSERT_EQ(run(other, "KXEGAHI", foreign, "--replace-captures"), 0);
  EXPECT_EQ(other.read("a.png"), recorded.read("a.png"));
  EXPECT_NE(other.read("log.txt").find("was recorded by another build (kestrax-0000000000000000"),
            std::string::npos)
      << other.read("log.txt");
}

// Saved at a moment, the run goes on and is captured; loaded, the same keys
// after the moment give the same captures.
TEST(States, ALoadGoesOnExactlyAsTheRunDidFromItsSave) {
  struct Case {
    const char *what;
    const char *program; // the one started, and the one whose slot it is
    std::string before;  // keys up to the save
    int save;
    std::string after; // keys after it
    int capture;
  };
  const std::string into_play = "10 key p\n18 key Space\n22 key Enter\n40 key Up Up Right\n";
  const Case cases[] = {
      {"KXEGAHI in play", "KXEGAHI", into_play + "50 key Space\n", 70, "80 key Space Down\n", 120},
      {"KXEGALO in play", "KXEGALO", into_play, 70, "80 key Space Down\n", 120},
      {"KXHERC in play", "KXHERC", into_play, 70, "80 key Space Down\n", 120},
      {"KXCOLOR in play", "KXCOLOR", into_play, 70, "80 key Space Down\n", 120},
      {"a briefing", "KXEGAHI", "10 key p\n18 key Space\n", 20, "25 key Enter\n", 60},
      {"paused", "KXEGAHI", into_play + "60 key p\n", 70, "80 key p\n90 key Space\n", 120},
      {"the launcher, then the game it started", "KXSTART",
       "2 key E\n8 key p\n18 key Space\n22 key Enter\n40 key Up\n", 60, "70 key Space\n", 100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    GameDirectory dir;
    place_programs(dir);
    std::string save = std::to_string(c.save) + " key F2\n";
    ASSERT_EQ(run(dir, c.program, c.before + save + c.after + captures(c.capture, "saved")), 0)
        << dir.read("log.txt");
    std::string game = std::string(c.program) == "KXSTART" ? "KXEGAHI" : c.program;
    std::string state = "saves/" + game + "-slot0.txt";
    ASSERT_TRUE(dir.exists(state)) << dir.read("log.txt");
    ASSERT_EQ(run(dir, c.program, c.after + captures(c.capture, "loaded"), "--load " + state), 0)
        << dir.read("log.txt");
    expect_same_captures(dir, "saved", "loaded");
  }
}

TEST(States, ASaveDuringTheNameEntryLoadsToIt) {
  GameDirectory dir;
  dir.write("KESTRAX.SCR", score_table(0));
  // Enter every 20 ticks flies a whole game without a point; the zero table
  // takes it. Where the name entry comes: the last jet is gone and the game's
  // frames stop (a text capture would end the run while a graphics mode is
  // on).
  auto game_until = [](int end) {
    std::multimap<int, std::string> lines{{5, "key p"}, {10, "key Space"}};
    for (int t = 20; t < end; t += 20)
      lines.emplace(t, "key Enter");
    return lines;
  };
  std::multimap<int, std::string> probe = game_until(4000);
  for (int t = 100; t < 4000; t += 5)
    probe.emplace(t, "state s" + std::to_string(t) + ".json");
  probe.emplace(4000, "quit");
  ASSERT_EQ(run(dir, "KXEGAHI", script_of(probe)), 0) << dir.read("log.txt");
  auto field = [&](int t, const std::string &name) {
    std::string json = dir.read("s" + std::to_string(t) + ".json");
    size_t at = json.find("\"" + name + "\":");
    return at == std::string::npos ? -1L : std::stol(json.substr(at + name.size() + 3));
  };
  int entry = 0;
  for (int t = 100; t + 5 < 4000 && !entry; t += 5)
    if (field(t, "jets") == 0 && field(t, "frame") == field(t + 5, "frame"))
      entry = t;
  ASSERT_GT(entry, 0);

  // Saved while the name is being typed: the rest of it, and the table.
  std::multimap<int, std::string> after{{entry + 70, "type ce"},
                                        {entry + 72, "key Enter"},
                                        {entry + 80, "text review.txt"},
                                        {entry + 81, "quit"}};
  std::multimap<int, std::string> saved = game_until(entry);
  saved.emplace(entry + 60, "type A");
  saved.emplace(entry + 65, "key F2");
  saved.insert(after.begin(), after.end());
  ASSERT_EQ(run(dir, "KXEGAHI", script_of(saved)), 0);
  std::string review = dir.read("review.txt");
  EXPECT_NE(review.find("Ace"), std::string::npos) << review;
  fs::remove(dir.path() / "review.txt");
  ASSERT_EQ(run(dir, "KXEGAHI", script_of(after), "--load saves/KXEGAHI-slot0.txt"), 0)
      << dir.read("log.txt");
  EXPECT_EQ(dir.read("review.txt"), review);
}

// F4 in the run: it begins again from power on, through the launcher's exec
// when the run began there, and goes on from the save; the script goes on
// from its place at the ticks it names. --record ends up holding the run
// the player ends with.
TEST(States, TheLoadKeyRunsTheStateAgainAndTheRecordingFollows) {
  for (const char *program : {"KXEGAHI", "KXSTART"}) {
    SCOPED_TRACE(program);
    GameDirectory dir;
    place_programs(dir);
    std::string start = std::string(program) == "KXSTART" ? "2 key E\n8 key p\n" : "8 key p\n";
    std::string before = start + "18 key Space\n22 key Enter\n40 key Up Right\n50 key F2\n";
    ASSERT_EQ(run(dir, program,
                  before + "60 key Down Down Space\n80 key F4\n130 key Space\n" +
                      captures(160, "reloaded"),
                  "--record rec.txt"),
              0)
        << dir.read("log.txt");
    EXPECT_NE(dir.read("log.txt").find("KXEGAHI: loaded slot 0\n"), std::string::npos)
        << dir.read("log.txt");
    // The keys between the save and the load are gone from the run.
    ASSERT_EQ(run(dir, program, before + "130 key Space\n" + captures(160, "straight")), 0);
    expect_same_captures(dir, "reloaded", "straight");

    std::string recording = dir.read("rec.txt");
    EXPECT_EQ(recording.find(" key 0x5000"), std::string::npos) << recording;
    EXPECT_NE(recording.find(" note loaded\n"), std::string::npos) << recording;
    GameDirectory replay;
    place_programs(replay);
    ASSERT_EQ(run(replay, program, recording), 0) << replay.read("log.txt");
    EXPECT_EQ(replay.read("reloaded.png"), dir.read("reloaded.png"));
  }
}

// The real keys in the window: F2 in play, a dive, F4. The window comes
// back at the save and the game goes on from there; the recording, replayed
// headless, gives the captures the window took after the load.
TEST(States, SavedAndLoadedWithTheKeysOfTheWindow) {
  if (!window_run::available())
    GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  GameDirectory played;
  played.write("s.txt", "130 state a.json\n130 screen a.png\n");
  // Return after the load too: the save may have come while the briefing
  // still waited for it on a slow machine.
  int status = window_run::run(played.path().string(), std::string(KX_DOS_DIR) + "/KXEGAHI.EXE",
                               "--script s.txt --record rec.txt --scale 1", "KXEGAHI",
                               "focus; sleep 0.4\n"
                               "press p; sleep 0.8; press space; sleep 0.8; press Return; sleep 1\n"
                               "press Up Up Right; sleep 0.3; press F2; sleep 0.5\n"
                               "press Down Down Down; sleep 0.5; press F4; sleep 1.5\n"
                               "focus; press Return; sleep 0.3; press space; sleep 7; close");
  ASSERT_EQ(status, 0) << played.read("err.txt");
  std::string errors = played.read("err.txt");
  EXPECT_NE(errors.find("KXEGAHI: saved to slot 0 (saves/KXEGAHI-slot0.txt)\n"), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("KXEGAHI: loaded slot 0\n"), std::string::npos) << errors;
  std::string recording = played.read("rec.txt");
  std::string state = played.read("saves/KXEGAHI-slot0.txt");
  EXPECT_EQ(recording.substr(0, state.rfind('\n', state.size() - 2) + 1),
            state.substr(0, state.rfind('\n', state.size() - 2) + 1));
  EXPECT_EQ(recording.find(" key 0x5000"), std::string::npos) << recording; // the dive is gone
  ASSERT_NE(played.read("a.json").find("\"screen\":\"playing\""), std::string::npos)
      << played.read("a.json") << errors << recording;

  GameDirectory replayed;
  EXPECT_EQ(program_run::run_program(replayed.path(), "KXEGAHI", recording), 0)
      << replayed.read("log.txt");
  for (const char *file : {"a.json", "a.png"})
    EXPECT_EQ(replayed.read(file), played.read(file)) << file;
}

// F8 steps back about 2 s of game time (36.4 ticks): the run so far,
// shortened, run again from power on; then the script goes on at the ticks it
// names. The same as a fresh run of the keys before that moment; back to its
// very start too.
TEST(States, ARewindStepIsTheRunShortened) {
  struct Case {
    const char *what;
    std::string kept;    // keys before the moment the step goes back to
    std::string dropped; // keys after it
    int rewind;
  };
  const Case cases[] = {
      {"in play", "10 key p\n18 key Space\n22 key Enter\n40 key Up Up Right\n63 key Space\n",
       "64 key Down Down\n80 key Space\n", 100},
      {"to the start", "", "10 key p\n18 key Space\n", 20},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    GameDirectory dir;
    std::string rewind = std::to_string(c.rewind) + " key F8\n";
    ASSERT_EQ(
        run(dir, "KXEGAHI",
            c.kept + c.dropped + rewind + "110 key p\n120 key Space\n" + captures(150, "rewound")),
        0)
        << dir.read("log.txt");
    EXPECT_NE(dir.read("log.txt").find("KXEGAHI: rewound\n"), std::string::npos)
        << dir.read("log.txt");
    ASSERT_EQ(run(dir, "KXEGAHI", c.kept + "110 key p\n120 key Space\n" + captures(150, "fresh")),
              0);
    expect_same_captures(dir, "rewound", "fresh");
    EXPECT_FALSE(dir.exists("saves"));
  }
}

TEST(States, SlotsAreChosenAndAnEmptySlotSaysSo) {
  GameDirectory dir;
  ASSERT_EQ(
      run(dir, "KXEGAHI",
          "5 key F4\n6 key F7 F7 F2\n7 key F6 F6 F6 F2\n8 key F4\n20 text menu.txt\n21 quit\n"),
      0);
  EXPECT_EQ(dir.read("log.txt"), "KXEGAHI: slot 0 is empty\n"
                                 "KXEGAHI: slot 1\nKXEGAHI: slot 2\n"
                                 "KXEGAHI: saved to slot 2 (saves/KXEGAHI-slot2.txt)\n"
                                 "KXEGAHI: slot 1\nKXEGAHI: slot 0\nKXEGAHI: slot 9\n"
                                 "KXEGAHI: saved to slot 9 (saves/KXEGAHI-slot9.txt)\n"
                                 "KXEGAHI: loaded slot 9\n");
  EXPECT_TRUE(dir.exists("menu.txt"));
  EXPECT_EQ(read_file(dir.path() / "saves/KXEGAHI-slot2.txt").substr(0, 1), "#");
}

// A state or a recording that is no good: one line naming the file (and
// the line); --script and --load end with status 2 and change nothing, the
// load key says so and the run goes on.
TEST(States, BadStatesAndRecordingsAreNamedAndChangeNothing) {
  GameDirectory source;
  ASSERT_EQ(run(source, "KXEGAHI", "10 key p\n18 key Space\n20 key F2\n21 quit\n"), 0);
  const std::string good = source.read("saves/KXEGAHI-slot0.txt");
  auto replaced = [&](const std::string &from, const std::string &to,
                      const std::string &text = "") {
    std::string result = text.empty() ? good : text;
    return result.replace(result.find(from), from.size(), to);
  };
  struct Case {
    const char *what;
    std::string state;
    const char *message; // after "KXEGAHI: "
  };
  const Case cases[] = {
      {"damaged", replaced("18 key", "18 kye"), "saves/KXEGAHI-slot0.txt:6: unknown action 'kye'"},
      {"cut short", good.substr(0, good.rfind("20")),
       "saves/KXEGAHI-slot0.txt: not a state, or cut short"},
      {"another program's",
       replaced("saved KXEGAHI", "saved KXHERC", replaced("program KXEGAHI", "program KXHERC")),
       "saves/KXEGAHI-slot0.txt: a state of KXHERC, not of KXEGAHI"},
      {"saved in another program than its run is in", replaced("saved KXEGAHI", "saved KXHERC"),
       "saves/KXEGAHI-slot0.txt:7: saved in KXHERC, but its run is in KXEGAHI there"},
      {"contents that do not parse", replaced("KESTRAX.SCR none", "KESTRAX.SCR 2 4G"),
       "saves/KXEGAHI-slot0.txt:4: the contents of KESTRAX.SCR do not parse"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    GameDirectory dir;
    fs::create_directory(dir.path() / "saves");
    dir.write("saves/KXEGAHI-slot0.txt", c.state);
    std::string message = std::string("KXEGAHI: ") + c.message;
    ASSERT_EQ(run(dir, "KXEGAHI", "3 key F4\n10 text menu.txt\n11 quit\n"), 0);
    EXPECT_EQ(dir.read("log.txt").rfind(message, 0), 0u) << dir.read("log.txt");
    EXPECT_TRUE(dir.exists("menu.txt"));
    if (std::string(c.what) != "another program's") {
      EXPECT_EQ(run(dir, "KXEGAHI", "", "--load saves/KXEGAHI-slot0.txt"), 2);
      std::string log = dir.read("log.txt");
      EXPECT_EQ(log.rfind(message, 0), 0u) << log;
      EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    }
    EXPECT_EQ(dir.read("saves/KXEGAHI-slot0.txt"), c.state);
    EXPECT_FALSE(dir.exists("KESTRAX.SCR"));
  }
  // A recording of another program, played with --script.
  GameDirectory dir;
  EXPECT_EQ(run(dir, "KXHERC", good), 2);
  EXPECT_EQ(dir.read("log.txt"), "KXHERC: script.txt is a run of KXEGAHI, not of KXHERC\n");
}

// A save that cannot be written whole (here a file-size limit stands for a
// full disk) leaves no part of it behind, keeps the slot's old state, and
// the run goes on.
TEST(States, ASaveThatCannotBeWrittenLeavesNothingBehind) {
  GameDirectory dir;
  dir.write("KESTRAX.SCR", score_table(0)); // its contents make the state larger than the limit
  fs::create_directory(dir.path() / "saves");
  dir.write("saves/KXEGAHI-slot0.txt", "old");
  std::ofstream(dir.path() / "script.txt") << "5 key F2\n11 quit\n";
  std::string command = "cd '" + dir.path().string() +
                        "' && sh -c 'trap \"\" XFSZ; ulimit -f 1; exec \"$@\"' sh '" KX_DOS_DIR
                        "/KXEGAHI.EXE' --headless --script script.txt >log.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("log.txt");
  EXPECT_EQ(dir.read("log.txt"), "KXEGAHI: cannot save to slot 0: cannot write "
                                 "saves/KXEGAHI-slot0.txt: File too large\n");
  EXPECT_EQ(dir.read("saves/KXEGAHI-slot0.txt"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "saves"), {}), 1);
}

} // namespace
