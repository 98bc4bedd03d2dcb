// The aids in whole runs: speech says every line of every text screen of a
// tour of the five programs and the item a menu moves to; the one-switch
// preset plays a briefing and a game from the space bar alone, speech
// saying the briefing and each key on offer; --calm
// leaves no flash in a game on CGA, whose crash flashes the screen red;
// and --speed 50 in the window takes twice the wall time of --speed 100,
// noted in the recording.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>

#include "pc/clock.h"
#include "program_run.h"
#include "window_run.h"

namespace {

using program_run::GameDirectory;

// A line of a text capture as speech says it: frames, shading and arrows
// left out, spaces made one.
std::string as_said(const std::string &line) {
  std::string out;
  bool space = false;
  for (size_t i = 0; i < line.size();) {
    auto byte = static_cast<unsigned char>(line[i]);
    size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    std::string c = line.substr(i, length);
    i += length;
    // U+2500..U+25FF: E2 94..97 xx.
    bool frame = length == 3 && byte == 0xE2 && static_cast<unsigned char>(c[1]) >= 0x94 &&
                 static_cast<unsigned char>(c[1]) <= 0x97;
    if (c == " " || frame) {
      space = !out.empty();
      continue;
    }
    if (space)
      out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// The speech log as tick -> what was said then.
std::multimap<long, std::string> said(const std::string &log) {
  std::multimap<long, std::string> out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    size_t space = line.find(' ');
    out.emplace(std::stol(line.substr(0, space)), line.substr(space + 1));
  }
  return out;
}

TEST(Aids, SpeechSaysEveryLineOfEveryTextScreenOfTheTour) {
  struct Program {
    const char *name;
    std::string script;
    std::vector<std::pair<long, std::string>> captures;
  };
  // The launcher (its bar moved down, then up) and each game's title page
  // and menu, help, introduction and score review.
  std::string game = "30 text menu.txt\n40 key ?\n60 text help.txt\n70 key Esc\n90 key i\n"
                     "110 text intro.txt\n120 key Esc\n140 key r\n160 text review.txt\n"
                     "170 key Esc\n190 quit\n";
  std::vector<std::pair<long, std::string>> game_captures = {
      {30, "menu.txt"}, {60, "help.txt"}, {110, "intro.txt"}, {160, "review.txt"}};
  Program programs[] = {
      {"KXSTART",
       "20 text launcher.txt\n30 key Down\n40 text moved.txt\n50 quit\n",
       {{20, "launcher.txt"}, {40, "moved.txt"}}},
      {"KXEGAHI", game, game_captures},
      {"KXEGALO", game, game_captures},
      {"KXHERC", game, game_captures},
      {"KXCOLOR", game, game_captures},
  };
  for (const Program &program : programs) {
    SCOPED_TRACE(program.name);
    GameDirectory dir;
    ASSERT_EQ(program_run::run_program(dir.path(), program.name, program.script,
                                       "--speech-log speech.txt"),
              0)
        << dir.read("log.txt");
    std::multimap<long, std::string> log = said(dir.read("speech.txt"));
    for (const auto &[tick, file] : program.captures) {
      std::set<std::string> before;
      for (const auto &[at, words] : log)
        if (at <= tick)
          before.insert(words);
      std::istringstream text(dir.read(file));
      for (std::string line; std::getline(text, line);)
        if (std::string words = as_said(line); !words.empty()) {
          EXPECT_TRUE(before.count(words)) << file << ": \"" << words << "\" not said";
        }
    }
    if (std::string(program.name) == "KXSTART") {
      // The bar's move says the item it moved to, and nothing else.
      auto [first, end] = log.equal_range(30);
      ASSERT_EQ(std::distance(first, end), 1);
      EXPECT_EQ(first->second, "Ega 16 Color High Resolution");
    }
  }
}

// The first tick from `from` on at which the switch offers choice `index`
// of `count` (the scan's pace: 250 ms a choice) from the tick before to the
// tick after: a key is taken where the halt it ends began.
long tick_offering(long from, int index, int count) {
  const pc::Time period = 250 * pc::kTimePerSecond / 1000;
  auto offered = [&](long tick) {
    return static_cast<long>(tick * pc::kTickPeriod / period % count);
  };
  for (long tick = from;; ++tick)
    if (offered(tick - 1) == index && offered(tick) == index && offered(tick + 1) == index)
      return tick;
}

TEST(Aids, OneSwitchPlaysABriefingAndAGameFromTheSpaceBarAlone) {
  // On the menu (down, up, enter) enter plays; in graphics (fire, up, down,
  // left, right, enter) fire leaves the pre-game screen, enter the
  // briefing, and fire fires.
  long play = tick_offering(30, 2, 3);
  long pre_game = tick_offering(play + 40, 0, 6);
  long briefing = tick_offering(pre_game + 40, 5, 6);
  long shots[3];
  shots[0] = tick_offering(briefing + 20, 0, 6);
  shots[1] = tick_offering(shots[0] + 1, 0, 6);
  shots[2] = tick_offering(shots[1] + 1, 0, 6);
  std::string keys;
  for (long tick : {play, pre_game, briefing, shots[0], shots[1], shots[2]})
    keys += std::to_string(tick) + " key Space\n";
  GameDirectory dir;
  dir.write("keys.txt", keys);
  std::string script = std::to_string(shots[2] + 2) + " state fired.json\n" +
                       std::to_string(shots[2] + 3) + " quit\n";
  ASSERT_EQ(program_run::run_program(dir.path(), "KXEGAHI", script,
                                     "--controls one-switch --scan-ms 250 --kx-keyboard keys.txt "
                                     "--record rec.txt --speech-log speech.txt"),
            0)
      << dir.read("log.txt");
  std::string state = dir.read("fired.json");
  EXPECT_NE(state.find("\"screen\":\"playing\""), std::string::npos) << state;
  EXPECT_NE(state.find("\"shots\":[["), std::string::npos) << state;
  // What entered is recorded as the keys given: Enter, the space bar.
  std::string recording = dir.read("rec.txt");
  EXPECT_NE(recording.find("0x1C0D"), std::string::npos) << recording;
  EXPECT_NE(recording.find("0x3920"), std::string::npos) << recording;
  // Speech says the briefing from the state report, and each offer.
  std::string speech = dir.read("speech.txt");
  for (const char *words : {" Briefing, mission 1. 3 targets left. Press Enter to fly.\n",
                            " Flying.\n", " fire\n", " enter\n", " down\n"})
    EXPECT_NE(speech.find(words), std::string::npos) << words << speech;
}

TEST(Aids, CalmLeavesNoFlashInAGameOnCga) {
  // Play, past the pre-game screen and the briefing, then fast to the
  // right and down into a hill: the crash flashes the screen red.
  std::string script = "20 key p\n60 key Space\n100 key Enter\n";
  for (int tick = 110; tick <= 130; tick += 2)
    script += std::to_string(tick) + " key Right\n";
  for (int tick = 140; tick <= 300; tick += 4)
    script += std::to_string(tick) + " key Down\n";
  script += "320 quit\n";
  std::map<std::string, std::string> counts;
  for (std::string calm : {"", "--calm"}) {
    GameDirectory dir;
    ASSERT_EQ(
        program_run::run_program(dir.path(), "KXCOLOR", script, "--flash-log flashes.txt " + calm),
        0)
        << dir.read("log.txt");
    counts[calm] = dir.read("flashes.txt");
  }
  EXPECT_EQ(counts[""], "flashes 1\nseconds-with-too-many 0\n");
  EXPECT_EQ(counts["--calm"], "flashes 0\nseconds-with-too-many 0\n");
}

TEST(Aids, HalfSpeedInTheWindowTakesTwiceTheWallTime) {
  if (!window_run::available())
    GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  // The same 60 ticks of the title page (3.3 s at full speed), timed
  // between the files the script writes at ticks 20 and 80: the window's
  // start and end, which a busy machine slows, are left out.
  std::map<int, double> seconds;
  for (int speed : {100, 50}) {
    GameDirectory dir;
    dir.write("s.txt", "20 text start.txt\n80 text end.txt\n81 quit\n");
    window_run::run(dir.path().string(), std::string(KX_DOS_DIR) + "/KXEGAHI.EXE",
                    "--script s.txt --record rec.txt --scale 1 --speed " + std::to_string(speed),
                    "KXEGAHI", "focus; wait $pid");
    ASSERT_FALSE(dir.read("end.txt").empty()) << dir.read("err.txt");
    auto between = std::filesystem::last_write_time(dir.path() / "end.txt") -
                   std::filesystem::last_write_time(dir.path() / "start.txt");
    seconds[speed] = std::chrono::duration<double>(between).count();
    // The recording notes a slowed run, for the hall.
    EXPECT_EQ(dir.read("rec.txt").find("0 note speed-50\n") != std::string::npos, speed == 50)
        << dir.read("rec.txt");
  }
  double ratio = seconds[50] / seconds[100];
  EXPECT_GT(ratio, 1.6) << seconds[100] << " s, " << seconds[50] << " s";
  EXPECT_LT(ratio, 2.6) << seconds[100] << " s, " << seconds[50] << " s";
}

} // namespace
