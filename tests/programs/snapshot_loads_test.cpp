// Loads in the window from its snapshots are exact: the same run, once with
// the window's snapshots taking its loads and rewinds on and once with
// every load run again from power on, leaves the same captures and the same
// recording, byte for byte. Each case starts from a state made headless
// (the situation it tests: through the launcher's hand-over, a name entry,
// a briefing, a pause, play) and plays on in the window (SDL's dummy
// drivers) with saves, loads and rewinds.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using program_run::GameDirectory;

const char *const kPrograms[] = {"KXSTART", "KXEGAHI", "KXEGALO", "KXHERC", "KXCOLOR"};

struct Case {
  std::string name;
  std::string program; // the window runs this one
  std::string start;   // a headless script whose F2 makes the state to start from
  std::string drive;   // the window's script
  std::vector<std::string> captures;
  size_t loads = 0; // F4 and F8 presses in `drive`
};

void place_programs(const GameDirectory &dir) {
  for (const char *program : kPrograms)
    std::filesystem::create_symlink(std::string(KX_DOS_DIR) + "/" + program + ".EXE",
                                    dir.path() / (std::string(program) + ".EXE"));
}

size_t count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

// Runs the case's window run in `dir`, with KX_SNAPSHOTS=`snapshots`.
int run_window(const GameDirectory &dir, const Case &c, const char *snapshots) {
  dir.write("drive.txt", c.drive);
  std::string load = c.start.empty() ? "" : " --load start.txt";
  std::string command = "cd '" + dir.path().string() + "' && KX_SNAPSHOTS=" + snapshots +
                        " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0"
                        " timeout 180 ./" +
                        c.program + ".EXE --script drive.txt --record rec.txt" + load +
                        " >out.txt 2>err.txt";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tick of the first game over in KXEGAHI when Enter is pressed every
// 20 ticks from the start of a game: the name entry follows it.
int game_over_tick() {
  GameDirectory dir;
  std::string script = "5 key p\n10 key Space\n";
  for (int t = 20; t < 8000; t += 20)
    script += std::to_string(t) + " key Enter\n" + std::to_string(t + 10) + " state s" +
              std::to_string(t + 10) + ".json\n";
  if (program_run::run_program(dir.path(), "KXEGAHI", script + "8000 quit\n") != 0)
    return 0;
  for (int t = 30; t < 8000; t += 20)
    if (dir.read("s" + std::to_string(t) + ".json").find("\"screen\":\"game_over\"") !=
        std::string::npos)
      return t;
  return 0;
}

std::string at(int tick, const std::string &action) {
  return std::to_string(tick) + " " + action + "\n";
}

std::vector<Case> cases() {
  std::vector<Case> all;
  // The launcher hands over to the game; F8 back into the launcher (a
  // snapshot of the launcher), F4 in the game (one of the game's, which
  // the launcher handed over to).
  all.push_back({"hand-over",
                 "KXSTART",
                 "",
                 at(60, "key E") + at(75, "key F8") + at(90, "screen a.png") + at(100, "key E") +
                     at(110, "key p") + at(115, "key Space") + at(130, "key F2") +
                     at(150, "key Enter") + at(170, "key F4") + at(190, "screen b.png") +
                     at(220, "key F8") + at(240, "screen c.png") + at(250, "quit"),
                 {"a.png", "b.png", "c.png"},
                 3});
  // The name entry after a game over.
  if (int over = game_over_tick()) {
    int entry = over + 120;
    std::string start = "5 key p\n10 key Space\n";
    for (int t = 20; t < over; t += 20)
      start += at(t, "key Enter");
    start += at(entry, "key F2") + at(entry + 1, "quit");
    all.push_back({"name entry",
                   "KXEGAHI",
                   start,
                   at(entry + 20, "type A") + at(entry + 25, "key F2") + at(entry + 30, "type ce") +
                       at(entry + 40, "key F4") + at(entry + 50, "screen e1.png") +
                       at(entry + 55, "type Bo") + at(entry + 60, "key Enter") +
                       at(entry + 70, "screen e2.png") + at(entry + 80, "key F8") +
                       at(entry + 100, "screen e3.png") + at(entry + 110, "quit"),
                   {"e1.png", "e2.png", "e3.png"},
                   2});
  } else {
    ADD_FAILURE() << "no game over to enter a name after";
  }
  // A briefing waiting for Enter.
  all.push_back({"briefing",
                 "KXEGALO",
                 at(5, "key p") + at(10, "key Space") + at(15, "key F2") + at(16, "quit"),
                 at(30, "key F2") + at(40, "key Enter") + at(60, "key Up") + at(80, "key F4") +
                     at(90, "screen b1.png") + at(100, "key Enter") + at(120, "screen b2.png") +
                     at(130, "key F8") + at(150, "screen b3.png") + at(160, "quit"),
                 {"b1.png", "b2.png", "b3.png"},
                 2});
  // A pause: the game waits in the keyboard's service.
  all.push_back({"pause",
                 "KXHERC",
                 at(5, "key p") + at(10, "key Space") + at(20, "key Enter") + at(40, "key F2") +
                     at(41, "quit"),
                 at(50, "key p") + at(60, "key F2") + at(70, "key x") + at(90, "key Up") +
                     at(100, "key F4") + at(110, "screen h1.png") + at(120, "key p") +
                     at(130, "key Space") + at(140, "screen h2.png") + at(150, "key F8") +
                     at(170, "screen h3.png") + at(180, "quit"),
                 {"h1.png", "h2.png", "h3.png"},
                 2});
  // A menu given nothing for 20 s: the machine takes a snapshot a second
  // into the run, then only every 15 s while nothing is given (the first
  // rewind goes on from the one at 16 s), and each second again once keys
  // come.
  all.push_back({"menu left alone",
                 "KXEGAHI",
                 "",
                 at(380, "key F8") + at(400, "screen m1.png") + at(410, "key p") +
                     at(430, "screen m2.png") + at(440, "key F8") + at(460, "screen m3.png") +
                     at(470, "quit"),
                 {"m1.png", "m2.png", "m3.png"},
                 2});
  // Play.
  all.push_back({"play",
                 "KXCOLOR",
                 at(5, "key p") + at(10, "key Space") + at(20, "key Enter") + at(40, "key F2") +
                     at(41, "quit"),
                 at(50, "key Up") + at(60, "key F2") + at(70, "key Space") + at(80, "key Up") +
                     at(100, "key F4") + at(110, "screen p1.png") + at(120, "key Space") +
                     at(140, "key F8") + at(160, "screen p2.png") + at(170, "quit"),
                 {"p1.png", "p2.png"},
                 2});
  return all;
}

TEST(SnapshotLoads, GiveWhatARunFromPowerOnGives) {
  std::vector<Case> all = cases();
  struct Pair {
    GameDirectory cached, anew;
  };
  std::vector<Pair> dirs(all.size());
  // A window run takes its time as a player's does: the cases run side by side.
  std::vector<std::future<std::pair<int, int>>> runs;
  for (size_t i = 0; i < all.size(); ++i) {
    const Case &c = all[i];
    for (const GameDirectory *dir : {&dirs[i].cached, &dirs[i].anew}) {
      place_programs(*dir);
      if (!c.start.empty()) {
        ASSERT_EQ(program_run::run_program(dir->path(), c.program, c.start), 0) << c.name;
        std::filesystem::rename(dir->path() / "saves" / (c.program + "-slot0.txt"),
                                dir->path() / "start.txt");
      }
    }
    runs.push_back(std::async(std::launch::async, [&, i] {
      return std::make_pair(run_window(dirs[i].cached, all[i], "log"),
                            run_window(dirs[i].anew, all[i], "0"));
    }));
  }
  for (size_t i = 0; i < all.size(); ++i) {
    const Case &c = all[i];
    SCOPED_TRACE(c.name);
    auto [cached, anew] = runs[i].get();
    const GameDirectory &a = dirs[i].cached, &b = dirs[i].anew;
    ASSERT_EQ(cached, 0) << a.read("err.txt");
    ASSERT_EQ(anew, 0) << b.read("err.txt");
    // Every load went on from a snapshot in the one, none in the other.
    EXPECT_EQ(count(a.read("err.txt"), "goes on from the snapshot"), c.loads) << a.read("err.txt");
    EXPECT_EQ(count(b.read("err.txt"), "snapshot"), 0u) << b.read("err.txt");
    for (const std::string &file : c.captures) {
      EXPECT_FALSE(a.read(file).empty()) << file;
      EXPECT_TRUE(a.read(file) == b.read(file)) << file << " differs";
    }
    EXPECT_EQ(a.read("rec.txt"), b.read("rec.txt"));
  }
}

} // namespace
