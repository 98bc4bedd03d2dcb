// A pc::Host for tests. The clock is virtual as in a headless run: idle_until
// returns at once with the time asked for, unless `on_idle` says otherwise.
// Every call the machine makes is recorded, and a test can act at each tick,
// at each wait for a key or at each idle by setting the hooks.
//
//   FakeHost host;
//   pc::power_on(pc::MachineConfig{}, &host);
//   host.on_tick = [](uint32_t tick) { if (tick == 3) pc::key_arrive(0x011B); };
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pc/machine.h"

struct FakeHost : pc::Host {
  // What the machine did, in order.
  std::vector<uint32_t> ticks;                        // before_tick numbers
  std::vector<std::pair<uint8_t, uint8_t>> fm_writes; // (register, value)
  std::vector<std::pair<bool, uint8_t>> mpu_bytes;    // (command?, byte)
  std::vector<int16_t> samples;                       // FM output, interleaved stereo
  std::vector<std::string> execs;                     // paths given to exec_program
  std::vector<pc::Time> idles;                        // the `until` of every idle_until
  int frames = 0, key_waits = 0, polls = 0;

  // Hooks; each is optional.
  std::function<void(uint32_t tick)> on_tick;
  std::function<void()> on_key_wait;
  std::function<void()> on_frame;                  // at every halt: the program finished a picture
  std::function<pc::Time(pc::Time until)> on_idle; // returns the time reached

  pc::Time idle_until(pc::Time until) override {
    idles.push_back(until);
    return on_idle ? on_idle(until) : until;
  }
  void frame_ready() override {
    ++frames;
    if (on_frame)
      on_frame();
  }
  void before_tick(uint32_t tick) override {
    ticks.push_back(tick);
    if (on_tick)
      on_tick(tick);
  }
  void waiting_for_key() override {
    ++key_waits;
    if (on_key_wait)
      on_key_wait();
  }
  void poll() override { ++polls; }
  void fm_register_written(uint8_t reg, uint8_t value) override {
    fm_writes.emplace_back(reg, value);
  }
  void mpu_byte_received(bool command, uint8_t value) override {
    mpu_bytes.emplace_back(command, value);
  }
  void fm_samples(const int16_t *frames_, size_t count) override {
    samples.insert(samples.end(), frames_, frames_ + 2 * count);
  }
  void exec_program(const std::string &path) override { execs.push_back(path); }
};
