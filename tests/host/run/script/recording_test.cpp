// Fine-timed keys and recordings, run in this process on the virtual PC: a
// small program that halts and runs busy stretches and notes when it sees
// each key; a host that presses keys as a window's keyboard would; the
// recording replayed headless.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "host/fixture_runner.h"
#include "host/run/config/build_identity.h"
#include "host/run/session/headless_host.h"
#include "pc/pc.h"

namespace {

using host::Action;
using host::Keystroke;

// What the program saw: every key word with the time it took it, and when
// and how the run ended.
struct Trace {
  std::vector<std::pair<pc::Time, uint16_t>> keys;
  pc::Time end = 0;
  int status = -1;
  bool operator==(const Trace &) const = default;
};

Trace *g_trace = nullptr;

// Frames of halts, every fourth a busy stretch of port reads (about 7 ms,
// so polls come in it); the buffer is emptied at every frame.
int frames_program() {
  for (int frame = 0; frame < 150; ++frame) {
    uint16_t word;
    while (pc::bios_key_waiting(word))
      g_trace->keys.emplace_back(pc::now(), pc::bios_read_key());
    if (frame % 4 == 3) {
      for (int i = 0; i < 7000; ++i)
        pc::in(0x61);
    } else {
      pc::halt();
    }
  }
  return 7;
}

template <typename Host> Trace run_on(Host &host, int (*program)() = frames_program) {
  Trace trace;
  g_trace = &trace;
  pc::MachineConfig config;
  config.fm_card = false;
  config.fm_output = false;
  pc::power_on(config, &host);
  host.start();
  try {
    trace.status = program();
  } catch (const pc::PowerOff &off) {
    trace.status = off.code;
  }
  trace.end = pc::now();
  host.finish();
  pc::power_on(pc::MachineConfig{}, nullptr);
  g_trace = nullptr;
  return trace;
}

std::vector<Action> read_script(const std::string &path) {
  std::vector<Action> actions;
  std::string error;
  EXPECT_TRUE(host::parse_script(path, actions, error)) << error;
  return actions;
}

std::vector<Action> script(const std::string &text) {
  std::vector<Action> actions;
  std::string error;
  EXPECT_TRUE(host::parse_script_text(text, "s.txt", actions, error)) << error;
  return actions;
}

const host::Font kNoFont;

Trace replay(const std::string &recording, const std::string &record_again = "") {
  host::Options options;
  options.headless = true;
  options.record = record_again;
  host::HeadlessHost replayer("REPLAY", options, read_script(recording), kNoFont);
  std::string error;
  EXPECT_TRUE(replayer.open_outputs(error)) << error;
  return run_on(replayer);
}

// Presses keys as a window does: in a halt, at a moment the wall clock
// picks (sometimes the halt's very start, sometimes in a burst that fills
// the buffer, sometimes a key that gives no key word), and while the
// program runs, at polls; then the window is closed.
class Keyboard : public host::Session {
public:
  Keyboard(const host::Options &options, unsigned seed, int close_at, bool close_in_halt)
      : Session("KEYBOARD", options, {}, kNoFont), random_(seed), close_at_(close_at),
        close_in_halt_(close_in_halt) {}

protected:
  pc::Time wait_until(pc::Time until) override {
    if (++calls_ >= close_at_ && close_in_halt_)
      throw pc::PowerOff{0};
    int roll = pick(0, 9);
    if (roll > 3)
      return until;
    int count = roll == 0 ? 18 : 1;
    for (int i = 0; i < count; ++i)
      key_pressed(some_key());
    pc::Time now = pc::now();
    if (roll == 1)
      return now;
    return now + static_cast<pc::Time>(random_() % (until - now));
  }

  void on_poll() override {
    if (++calls_ >= close_at_ && !close_in_halt_)
      throw pc::PowerOff{0};
    if (pick(0, 2) == 0)
      key_pressed(some_key());
  }

private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  Keystroke some_key() {
    const uint16_t scans[] = {0x1E, 0x30, 0x39, 0x1C, 0xE048, 0xE050, 0x2A /* Shift: no word */};
    uint16_t scan = scans[pick(0, 6)];
    return {false, 0, scan, static_cast<uint8_t>(pick(0, 1) ? host::kShift : 0)};
  }

  std::mt19937 random_;
  int calls_ = 0;
  int close_at_;
  bool close_in_halt_;
};

TEST(Recording, KeysOfTheKeyboardReplayAtTheirSafePoints) {
  struct Case {
    unsigned seed;
    int close_at; // host calls before the window is closed
    bool close_in_halt;
  };
  const Case cases[] = {{1, 90, true}, {2, 120, false}, {3, 100000, false}};
  for (const Case &c : cases) {
    std::string dir = fixture::scratch_dir();
    host::Options options;
    options.record = dir + "/rec.txt";
    Keyboard keyboard(options, c.seed, c.close_at, c.close_in_halt);
    std::string error;
    ASSERT_TRUE(keyboard.open_outputs(error)) << error;
    Trace played = run_on(keyboard);
    ASSERT_GT(played.keys.size(), 20u) << c.seed;

    std::string recording = fixture::read_file(dir + "/rec.txt");
    bool closed = c.close_at < 100000;
    EXPECT_EQ(played.status, closed ? 0 : 7);
    EXPECT_NE(recording.find("+"), std::string::npos) << recording;
    EXPECT_EQ(recording.size() >= 5 && recording.substr(recording.size() - 5) == "quit\n", closed)
        << recording.substr(recording.size() - 100);

    // Replayed headless, and the replay recorded again: the same run, and
    // the same recording but for its lines that name the program.
    Trace again = replay(dir + "/rec.txt", dir + "/rec2.txt");
    EXPECT_EQ(again, played) << "seed " << c.seed;
    std::string second = fixture::read_file(dir + "/rec2.txt");
    auto keys_of = [](const std::string &text) {
      std::string from_program = text.substr(text.find("\nprogram ") + 1);
      return from_program.substr(from_program.find('\n') + 1);
    };
    EXPECT_EQ(keys_of(second), keys_of(recording));
  }
}

// The program notes the first moment it sees a key, checking after each
// halt or after each port read of a busy loop.
pc::Time g_seen = 0;
int halting_program() {
  while (pc::keys_waiting() == 0)
    pc::halt();
  g_seen = pc::now();
  return 0;
}
int busy_program() {
  while (pc::keys_waiting() == 0)
    pc::in(0x61);
  g_seen = pc::now();
  return 0;
}

TEST(Recording, AFineTimedKeyEntersAtTheFirstSafePointAtOrAfterIt) {
  const pc::Time ms = pc::kTimePerSecond / 1000;
  const pc::Time tick2 = 2 * pc::kTickPeriod;
  // A busy program sees the key when the port read that polled ends.
  auto port_read_after = [](pc::Time t) {
    return (t + pc::kPortAccessCost - 1) / pc::kPortAccessCost * pc::kPortAccessCost;
  };
  struct Case {
    const char *line;
    int (*program)();
    pc::Time seen;
  };
  const Case cases[] = {
      // In a halt, which ends at the key's moment.
      {"0+20000 key a", halting_program, 20 * ms},
      {"2+0.0008 key a", halting_program, tick2 + 1},
      {"2+30000 key a", halting_program, tick2 + 30 * ms},
      // A plain tick: just before that interrupt, as ever.
      {"2 key a", halting_program, tick2},
      // Busy: at the first poll at or after it (one every 5 ms).
      {"0+20000 key a", busy_program, port_read_after(20 * ms)},
      {"0+20000.0008 key a", busy_program, port_read_after(25 * ms)},
  };
  for (const Case &c : cases) {
    host::Options options;
    host::HeadlessHost host("T", options, script(std::string(c.line) + "\n"), kNoFont);
    g_seen = 0;
    Trace trace = run_on(host, c.program);
    EXPECT_EQ(trace.status, 0) << c.line;
    EXPECT_EQ(g_seen, c.seen) << c.line;
  }
}

// A key held back behind a capture whose fine time has not come: the halt
// ends at the capture's moment (or at the key's own, if later), where both
// act, and not one clock step after another until then.
int g_halts = 0;
int counting_program() {
  while (pc::keys_waiting() == 0) {
    ++g_halts;
    pc::halt();
  }
  g_seen = pc::now();
  return 0;
}

TEST(Recording, AKeyBehindALaterCaptureWaitsForTheCapturesMoment) {
  struct Case {
    const char *lines; // a state capture into FILE, then a key
    const char *seen;  // the moment the key enters
  };
  const Case cases[] = {
      {"5+60000 state FILE\n6 key a\n", "5+60000"},
      {"5+1000000 state FILE\n6 key a\n", "5+1000000"},
      {"5+1000000 state FILE\n5+1000000.5 key a\n", "5+1000000.5"},
      {"2+30000 state FILE\n2+40000 key a\n", "2+40000"},
      {"2+40000 state FILE\n3 key a\n", "3"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lines);
    std::string dir = fixture::scratch_dir();
    std::string text = c.lines;
    text.replace(text.find("FILE"), 4, dir + "/s.json");
    host::Options options;
    host::HeadlessHost host("T", options, script(text), kNoFont);
    g_seen = 0;
    g_halts = 0;
    Trace trace = run_on(host, counting_program);
    EXPECT_EQ(trace.status, 0);
    host::ScriptTime seen = *host::parse_script_time(c.seen);
    pc::Time seen_time = host::tick_time(seen.tick) + seen.after.value_or(0);
    EXPECT_EQ(g_seen, seen_time);
    // One halt a tick until then, and the one the key ends.
    EXPECT_LE(g_halts, static_cast<int>(seen_time / pc::kTickPeriod) + 2);
  }
}

// An exec that fails after the hand-over undoes it: the sound goes on (the
// window opens its device again) and the keys are back in the buffer.
class HandOverWatcher : public host::Session {
public:
  explicit HandOverWatcher(const host::Options &options) : Session("T", options, {}, kNoFont) {}
  int finished = 0, resumed = 0;

protected:
  void sound_finished() override { ++finished; }
  void sound_resumed() override { ++resumed; }
};

TEST(Recording, AFailedExecUndoesTheHandOver) {
  std::string dir = fixture::scratch_dir();
  std::string game = dir + "/GAME.EXE";
  fixture::write_file(game, "not a program\n");
  ASSERT_EQ(chmod(game.c_str(), 0755), 0);
  host::Options options;
  HandOverWatcher host(options);
  pc::MachineConfig config;
  config.fm_card = false;
  pc::power_on(config, &host);
  host.start();
  ASSERT_TRUE(pc::key_arrive(0x1E61));
  ASSERT_TRUE(pc::key_arrive(0x3062));
  host.exec_program(game);
  EXPECT_EQ(host.finished, 1);
  EXPECT_EQ(host.resumed, 1);
  EXPECT_EQ(pc::bios_read_key(), 0x1E61);
  EXPECT_EQ(pc::bios_read_key(), 0x3062);
  EXPECT_EQ(pc::keys_waiting(), 0);
  host.finish();
  pc::power_on(pc::MachineConfig{}, nullptr);
}

// A headless run with a script, recorded: its keystrokes as key words at
// their times, its captures and quit where they came; played again it gives
// the same run and the same captures.
TEST(Recording, AScriptedRunRecordedAndReplayed) {
  std::string dir = fixture::scratch_dir();
  std::string text = "3 key a Up\n"
                     "3 text " +
                     dir +
                     "/a.txt\n"
                     "5+12000 type hi!\n"
                     "6+0 state " +
                     dir +
                     "/b.json\n"
                     "9 key Enter\n"
                     "12+33000.25 key Esc\n"
                     "20 quit\n";
  host::Options options;
  options.headless = true;
  options.record = dir + "/rec.txt";
  host::HeadlessHost host("T", options, script(text), kNoFont);
  std::string error;
  ASSERT_TRUE(host.open_outputs(error)) << error;
  Trace played = run_on(host);
  EXPECT_EQ(played.status, 0);
  ASSERT_EQ(played.keys.size(), 7u);

  std::string recording = fixture::read_file(dir + "/rec.txt");
  EXPECT_NE(recording.find("\n3 key 0x1E61 0x4800\n3 text " + dir + "/a.txt\n"), std::string::npos)
      << recording;
  EXPECT_NE(recording.find(" key 0x2368 0x1769 0x0221\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find("\n20 quit\n"), std::string::npos) << recording;
  std::string a = fixture::read_file(dir + "/a.txt");
  std::remove((dir + "/a.txt").c_str());
  std::remove((dir + "/b.json").c_str());

  EXPECT_EQ(replay(dir + "/rec.txt"), played);
  EXPECT_EQ(fixture::read_file(dir + "/a.txt"), a);
  EXPECT_EQ(fixture::read_file(dir + "/b.json"), "{}\n");
}

// Every line reaches the file as it is written: a crash or a closed window
// keeps what was played.
std::string g_record_path, g_on_disk;
int peeking_program() {
  while (pc::ticks() < 10)
    pc::halt();
  g_on_disk = fixture::read_file(g_record_path);
  return 0;
}

TEST(Recording, IsOnDiskAsTheRunGoes) {
  std::string dir = fixture::scratch_dir();
  host::Options options;
  options.headless = true;
  options.record = g_record_path = dir + "/rec.txt";
  host::HeadlessHost host("T", options, script("3 key a\n5+100 key b\n"), kNoFont);
  std::string error;
  ASSERT_TRUE(host.open_outputs(error)) << error;
  run_on(host, peeking_program);
  EXPECT_EQ(g_on_disk, "# recorded by T; play it again with --script FILE\n"
                       "build " +
                           std::string(host::build_identity()) +
                           "\n"
                           "program T\n"
                           "3 key 0x1E61\n"
                           "5+100 key 0x3062\n");
}

} // namespace
