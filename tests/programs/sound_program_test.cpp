// The sound of KXEGAHI as a whole: what reaches the FM card and the MPU-401
// in headless runs (their logs), what the emulated chip makes of it (the
// WAV), and each effect rendered on its own.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "display/build.h"
#include "pc/fake_host.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "program_run.h"
#include "sound/effects.h"
#include "sound/fm_driver.h"
#include "world/game_state.h"
#include "world/play_mode.h"

namespace {

namespace fs = std::filesystem;
using program_run::read_file;

using RegisterWrite = std::pair<uint8_t, uint8_t>; // register, value

struct LoggedWrite {
  uint32_t tick;
  uint8_t reg, value;
};

// Ticks are 65536 PIT cycles; the WAV runs at the chip's own rate.
constexpr double kFramesPerTick = 65536.0 * pc::kFmSampleRate / pc::kPitHz;

std::vector<LoggedWrite> read_opl_log(const fs::path &path) {
  std::vector<LoggedWrite> writes;
  std::ifstream in(path);
  unsigned tick = 0;
  std::string reg, value;
  while (in >> tick >> reg >> value)
    writes.push_back(
        {tick, uint8_t(std::stoul(reg, nullptr, 16)), uint8_t(std::stoul(value, nullptr, 16))});
  return writes;
}

std::vector<RegisterWrite> without_ticks(const std::vector<LoggedWrite> &writes, size_t first,
                                         size_t count) {
  std::vector<RegisterWrite> pairs;
  for (size_t i = first; i < first + count && i < writes.size(); ++i)
    pairs.emplace_back(writes[i].reg, writes[i].value);
  return pairs;
}

// Interleaved stereo samples after the 44-byte header.
std::vector<int16_t> read_wav(const fs::path &path) {
  std::string bytes = read_file(path);
  std::vector<int16_t> samples;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2)
    samples.push_back(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
  return samples;
}

// RMS and peak of stereo frames [first, last).
struct Level {
  double rms = 0;
  int peak = 0;
};
Level level(const std::vector<int16_t> &samples, size_t first_frame, size_t last_frame) {
  Level l;
  double sum = 0;
  size_t n = 0;
  for (size_t i = 2 * first_frame; i < 2 * last_frame && i < samples.size(); ++i, ++n) {
    sum += double(samples[i]) * samples[i];
    l.peak = std::max(l.peak, std::abs(int(samples[i])));
  }
  l.rms = n ? std::sqrt(sum / n) : 0;
  return l;
}

// The register writes of sound_setup on a fresh card, from the driver's
// zero state as at program start.
std::vector<RegisterWrite> sound_setup_writes() {
  FakeHost host;
  pc::MachineConfig config;
  config.fm_output = false;
  pc::power_on(config, &host);
  g_fm = FmDriver{};
  g_fm_present = 1;
  sound_setup();
  return host.fm_writes;
}

// silence_all with the card in percussion mode: key off of voices 0..5,
// then the bass drum, snare, tom-tom and cymbal bits cleared, one write each.
bool is_silence_all(const std::vector<LoggedWrite> &writes, size_t at) {
  if (at + 16 > writes.size())
    return false;
  for (int voice = 0; voice < 6; ++voice) {
    const LoggedWrite &a = writes[at + 2 * voice], &b = writes[at + 2 * voice + 1];
    if (a.reg != 0xA0 + voice || b.reg != 0xB0 + voice || (b.value & 0x20) != 0)
      return false;
  }
  for (size_t i = at + 12; i < at + 16; ++i)
    if (writes[i].reg != 0xBD || writes[i].value != 0x20)
      return false;
  return true;
}

std::vector<uint32_t> silence_all_ticks(const std::vector<LoggedWrite> &writes) {
  std::vector<uint32_t> ticks;
  for (size_t i = 0; i < writes.size(); ++i)
    if (is_silence_all(writes, i))
      ticks.push_back(writes[i].tick);
  return ticks;
}

// Sounds started, by the tick of the write that keys them: a melodic voice
// whose key-on bit goes from 0 to 1, or the bass drum's bit in 0xBD.
struct KeyOn {
  uint32_t tick;
  int voice; // 0..5, 6 the bass drum
};
std::vector<KeyOn> key_ons(const std::vector<LoggedWrite> &writes) {
  std::vector<KeyOn> starts;
  uint8_t keyed[7] = {};
  for (const LoggedWrite &w : writes) {
    int voice = -1, on = 0;
    if (w.reg >= 0xB0 && w.reg <= 0xB5) {
      voice = w.reg - 0xB0;
      on = (w.value & 0x20) != 0;
    } else if (w.reg == 0xBD) {
      voice = 6;
      on = (w.value & 0x10) != 0;
    }
    if (voice < 0)
      continue;
    if (on && !keyed[voice])
      starts.push_back({w.tick, voice});
    keyed[voice] = uint8_t(on);
  }
  return starts;
}

const std::vector<uint8_t> kMidiSetUpString = {0xB0, 0x7B, 0x00, 0xFC, 0xC3, 0x2F, 0xC2, 0x73,
                                               0xC1, 0x75, 0xC4, 0x7F, 0xB1, 0x07, 0x7F, 0xB2,
                                               0x07, 0x7F, 0xB3, 0x07, 0x50, 0xB4, 0x07, 0x7F};

// Two games, each begun from the menu and left with ESC at once.
constexpr const char *kTwoPlays = "5 key p\n10 key Space\n20 key Enter\n25 state first.json\n"
                                  "30 key Esc\n40 key p\n45 key Space\n55 key Enter\n"
                                  "60 state second.json\n65 key Esc\n75 text menu.txt\n"
                                  "80 quit\n";

class SoundProgram : public ::testing::Test {
protected:
  program_run::GameDirectory game_dir;
  fs::path dir = game_dir.path();

  int run(const std::string &options, const std::string &script) {
    return program_run::run_program(dir, "KXEGAHI", script, options);
  }
  std::string read(const std::string &name) const { return read_file(dir / name); }
  bool playing(const std::string &state) const {
    return read(state).find("\"screen\":\"playing\"") != std::string::npos;
  }
};

TEST_F(SoundProgram, CardIsSetUpAtStartAndAtPlayAndShotsPlayTheirNote) {
  ASSERT_EQ(run("--opl-log opl.log", "3 text title.txt\n5 key p\n10 key Space\n20 key Enter\n"
                                     "30 key Space\n35 key Space\n40 key Esc\n50 quit\n"),
            0)
      << read("log.txt");
  EXPECT_NE(read("title.txt").find("(AdLib sound board found)"), std::string::npos);

  std::vector<RegisterWrite> setup = sound_setup_writes();
  // Detection: timers reset, timer 1 started and polled, reset again.
  const std::vector<RegisterWrite> detection = {{0x04, 0x60}, {0x04, 0x80}, {0x02, 0xFF},
                                                {0x04, 0x21}, {0x04, 0x60}, {0x04, 0x80}};
  ASSERT_GT(setup.size(), detection.size());
  EXPECT_EQ(std::vector<RegisterWrite>(setup.begin(), setup.begin() + 6), detection);
  EXPECT_NE(std::find(setup.begin(), setup.end(), RegisterWrite{0x01, 0x20}), setup.end());
  // Gunfire timbre on voice 0 (slots 0 and 3): attack 10 / decay 6, release 6,
  // carrier multiple 2 and wave 1.
  for (RegisterWrite w : {RegisterWrite{0x60, 0xA6}, {0x80, 0x06}, {0x23, 0x02}, {0xE3, 0x01}})
    EXPECT_NE(std::find(setup.begin(), setup.end(), w), setup.end()) << int(w.first);
  // Last: the whistle's voice bent an octave down, keyed off.
  EXPECT_EQ(setup[setup.size() - 2], (RegisterWrite{0xA5, 0x57}));
  EXPECT_EQ(setup.back(), (RegisterWrite{0xB5, 0x01}));

  std::vector<LoggedWrite> log = read_opl_log(dir / "opl.log");
  size_t at_start = 0;
  while (at_start < log.size() && log[at_start].tick == 0)
    ++at_start;
  EXPECT_EQ(without_ticks(log, 0, at_start), setup) << "program start";
  size_t at_play = at_start;
  while (at_play < log.size() && log[at_play].tick < 5)
    ++at_play;
  EXPECT_EQ(at_play, at_start) << "nothing is written while the menu waits";
  EXPECT_EQ(without_ticks(log, at_play, setup.size()), setup) << "start of play";

  // Each shot: voice 0 keyed off at its last note, then note 35 - 12 = 23
  // (octave 1, semitone 11, F-number 650) keyed on.
  auto voice0_at = [&](uint32_t tick) {
    std::vector<RegisterWrite> writes;
    for (const LoggedWrite &w : log)
      if (w.tick == tick && (w.reg == 0xA0 || w.reg == 0xB0))
        writes.emplace_back(w.reg, w.value);
    return writes;
  };
  EXPECT_EQ(voice0_at(30),
            (std::vector<RegisterWrite>{{0xA0, 0x57}, {0xB0, 0x01}, {0xA0, 0x8A}, {0xB0, 0x26}}));
  EXPECT_EQ(voice0_at(35),
            (std::vector<RegisterWrite>{{0xA0, 0x8A}, {0xB0, 0x06}, {0xA0, 0x8A}, {0xB0, 0x26}}));

  // silence_all when the new game's first briefing opens and when ESC ends
  // play, as the last writes of the run.
  std::vector<uint32_t> silences = silence_all_ticks(log);
  ASSERT_EQ(silences.size(), 2u);
  EXPECT_TRUE(silences[0] >= 10 && silences[0] < 20) << silences[0];
  EXPECT_GE(silences[1], 40u);
  EXPECT_TRUE(is_silence_all(log, log.size() - 16));
}

TEST_F(SoundProgram, MpuIsSetUpAtEveryStartOfPlayAndResetAtItsEnd) {
  ASSERT_EQ(run("--mpu401 --mpu-log mpu.log", kTwoPlays), 0) << read("log.txt");
  std::vector<std::string> expected;
  auto hex = [](uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return std::string(text);
  };
  for (int play = 0; play < 2; ++play) {
    expected.push_back("command 0xFF");
    expected.push_back("command 0x3F");
    for (uint8_t b : kMidiSetUpString)
      expected.push_back("data " + hex(b));
    expected.push_back("command 0xFF");
  }
  std::vector<std::string> got;
  std::vector<unsigned> ticks;
  std::istringstream log(read("mpu.log"));
  std::string line;
  while (std::getline(log, line)) {
    size_t space = line.find(' ');
    ticks.push_back(unsigned(std::stoul(line.substr(0, space))));
    got.push_back(line.substr(space + 1));
  }
  ASSERT_EQ(got, expected);
  // Each game's set-up as it starts, its reset when ESC ends it.
  const size_t per_play = kMidiSetUpString.size() + 3;
  EXPECT_TRUE(ticks[0] >= 5 && ticks[per_play - 2] < 7) << ticks[0];
  EXPECT_TRUE(ticks[per_play - 1] >= 30 && ticks[per_play - 1] < 40);
  EXPECT_TRUE(ticks[per_play] >= 40 && ticks[2 * per_play - 2] < 42);
  EXPECT_GE(ticks[2 * per_play - 1], 65u);
  EXPECT_TRUE(playing("first.json") && playing("second.json"));
}

TEST_F(SoundProgram, WithoutAnMpuPlayGoesOnAndTheCardIsStillSetUp) {
  ASSERT_EQ(run("--mpu-log mpu.log --opl-log opl.log", kTwoPlays), 0) << read("log.txt");
  EXPECT_EQ(read("mpu.log"), "");
  EXPECT_TRUE(playing("first.json"));
  EXPECT_TRUE(playing("second.json"));
  EXPECT_NE(read("menu.txt").find("Play game"), std::string::npos);

  // sound_setup follows the time-out at both starts of play.
  std::vector<RegisterWrite> setup = sound_setup_writes();
  std::vector<LoggedWrite> log = read_opl_log(dir / "opl.log");
  for (uint32_t start : {5u, 40u}) {
    size_t at = 0;
    while (at < log.size() && log[at].tick < start)
      ++at;
    EXPECT_EQ(without_ticks(log, at, setup.size()), setup) << "play started at " << start;
  }
}

TEST_F(SoundProgram, WithoutAnFmCardNothingIsWrittenOrHeard) {
  ASSERT_EQ(run("--no-fm --opl-log opl.log --wav fm.wav",
                "3 text title.txt\n5 key p\n10 key Space\n20 key Enter\n"
                "30 key Space\n31 state shot.json\n40 key Esc\n50 quit\n"),
            0)
      << read("log.txt");
  EXPECT_NE(read("title.txt").find("(No external sound board found)"), std::string::npos);
  EXPECT_EQ(read("opl.log"), "");
  std::vector<int16_t> samples = read_wav(dir / "fm.wav");
  EXPECT_EQ(level(samples, 0, samples.size() / 2).peak, 0);
  EXPECT_TRUE(playing("shot.json"));
  EXPECT_EQ(read("shot.json").find("\"shots\":[]"), std::string::npos) << "the shot flies";
}

// A game flown to the right with the gun firing every third tick, then a
// dive to the ground among the tanks, where the jet is brought down.
std::string shooting_game() {
  std::ostringstream script;
  script << "5 key p\n10 key Space\n20 key Enter\n22 key Right\n23 key Right\n"
            "24 key Right\n25 key Up\n26 key Up\n27 key Up\n";
  for (int t = 30; t < 300; t += 3) {
    script << t << " key Space\n";
    if (t % 60 == 0)
      script << t + 1 << " key Up\n";
    if (t % 60 == 30)
      script << t + 1 << " key Down\n";
    if (t % 90 == 0)
      script << t + 2 << " key Enter\n";
  }
  for (int t = 300; t < 340; ++t)
    script << t << " key Down\n";
  for (int t = 360; t < 600; t += 90)
    script << t << " key Enter\n";
  script << "600 key Esc\n610 quit\n";
  return script.str();
}

TEST_F(SoundProgram, AHeadlessGameIsHeardAfterEverySoundItStarts) {
  ASSERT_EQ(run("--opl-log opl.log --wav fm.wav", shooting_game()), 0) << read("log.txt");
  std::vector<LoggedWrite> log = read_opl_log(dir / "opl.log");
  std::vector<int16_t> samples = read_wav(dir / "fm.wav");
  std::vector<KeyOn> starts = key_ons(log);
  ASSERT_FALSE(starts.empty());
  EXPECT_GE(samples.size() / 2, size_t(600 * kFramesPerTick));

  // Silent until the first sound.
  EXPECT_EQ(level(samples, 0, size_t(starts[0].tick * kFramesPerTick)).peak, 0);
  bool heard[7] = {};
  for (const KeyOn &start : starts) {
    size_t first = size_t(start.tick * kFramesPerTick);
    Level l = level(samples, first, first + size_t(2 * kFramesPerTick));
    EXPECT_GT(l.rms, 50) << "voice " << start.voice << " at tick " << start.tick;
    EXPECT_LT(l.peak, 32767) << "clipped at tick " << start.tick;
    heard[start.voice] = true;
  }
  // Gunfire, whistle, thud and explosion at least.
  for (int voice : {0, 4, 5, 6})
    EXPECT_TRUE(heard[voice]) << "voice " << voice;
}

// Each effect alone on a freshly set-up card, rendered by the emulated chip.
class SoundEffectHeard : public ::testing::Test {
protected:
  FakeHost host;

  void SetUp() override {
    pc::MachineConfig config;
    pc::power_on(config, &host);
    g_fm = FmDriver{};
    g_fm_present = 1;
    sound_setup();
  }
  // Lets `ticks` ticks of sound pass; returns their level.
  Level listen(double ticks) {
    pc::fm_render_to_now();
    size_t first = host.samples.size() / 2;
    pc::delay_iterations(uint32_t(ticks * 65536 * pc::kTimePerCycle / pc::kDelayIterationCost));
    pc::fm_render_to_now();
    return level(host.samples, first, host.samples.size() / 2);
  }
  // Zero crossings of the left channel per tick over the next `ticks`.
  double crossings_per_tick(double ticks) {
    pc::fm_render_to_now();
    size_t first = host.samples.size() / 2;
    listen(ticks);
    int crossings = 0;
    for (size_t i = first + 1; i < host.samples.size() / 2; ++i)
      crossings += (host.samples[2 * i - 2] < 0) != (host.samples[2 * i] < 0);
    return crossings / ticks;
  }
};

TEST_F(SoundEffectHeard, EachEffect) {
  const std::pair<const char *, std::function<void()>> effects[] = {
      {"gunfire", play_gunfire}, {"explosion", play_explosion},
      {"thud", play_thud},       {"clang", play_clang},
      {"crash", play_crash},     {"hop", play_hop},
      {"launch", play_launch},   {"whistle", [] { falling_whistle(-1); }},
  };
  EXPECT_EQ(listen(2).peak, 0) << "set-up alone";
  for (const auto &[name, effect] : effects) {
    SetUp();
    listen(1);
    effect();
    EXPECT_GT(listen(2).rms, 100) << name;
  }
}

TEST_F(SoundEffectHeard, WhistleFallsInPitchAndStops) {
  falling_whistle(-1);
  double sounding = listen(1).rms;
  EXPECT_GT(sounding, 100);
  // The bend of a jet falling from row 100 to the ground.
  std::vector<double> pitch;
  for (int y = 100; y <= 318; y += 12) {
    falling_whistle(int16_t((330 - y) * 64));
    pitch.push_back(crossings_per_tick(1));
  }
  EXPECT_GT(pitch.front(), 2 * pitch.back());
  for (size_t i = 1; i < pitch.size(); ++i)
    EXPECT_LE(pitch[i], pitch[i - 1] + 2) << i;
  // Stopped, only the chip's floor is left (its silent carrier never
  // attacks nor releases).
  falling_whistle(0);
  listen(5);
  EXPECT_LT(listen(1).rms, 0.02 * sounding);

  // silence_all ends a sounding whistle as well.
  falling_whistle(-1);
  EXPECT_GT(listen(1).rms, 100);
  silence_all();
  listen(5);
  EXPECT_LT(listen(1).rms, 0.02 * sounding);
}

// Without an interface each wait is 20480 reads of the status port; with
// one, start of play spends the acknowledged commands, two delays of 100 x
// 260 iterations and the 24 bytes of the string instead.
class MpuTimeOut : public ::testing::Test {
protected:
  FakeHost host;

  void power_on(bool mpu401) {
    pc::MachineConfig config;
    config.mpu401 = mpu401;
    config.fm_output = false;
    pc::power_on(config, &host);
    select_build(DisplayAdapter::ega_hi);
    reset_game_state();
    g_fm = FmDriver{};
    g_fm_present = 1;
    pc::halt(); // a tick's time ahead
  }
  // Virtual time spent by start_play_mode and by end_play_mode.
  std::pair<pc::Time, pc::Time> costs(bool mpu401) {
    power_on(mpu401);
    pc::Time t0 = pc::now();
    start_play_mode();
    pc::Time t1 = pc::now();
    pc::halt();
    pc::Time t2 = pc::now();
    end_play_mode();
    return {t1 - t0, pc::now() - t2};
  }
};

TEST_F(MpuTimeOut, EveryWaitIs20480Reads) {
  auto [start_without, end_without] = costs(false);
  EXPECT_EQ(g_midi_present, 0);
  auto [start_with, end_with] = costs(true);
  EXPECT_NE(g_midi_present, 0);
  constexpr pc::Time kRead = pc::kPortAccessCost;
  // An acknowledged command: status, command, status, acknowledge.
  constexpr pc::Time kCommand = 4 * kRead;
  constexpr pc::Time kString = 24 * 2 * kRead; // status and data per byte
  constexpr pc::Time kDelays = 2 * 100 * 260 * pc::kDelayIterationCost;
  EXPECT_EQ(end_without - end_with, 20480 * kRead - kCommand);
  EXPECT_EQ(pc::Time(start_without - start_with + 2 * kCommand + kDelays + kString), 20480 * kRead);
}

} // namespace
