// A headless host that records what the sound code sends to the FM card and
// the MIDI interface, with a fixture that powers on a fresh machine.
#pragma once
#include <cstdint>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "pc/machine.h"
#include "sound/effects.h"
#include "sound/fm_driver.h"

using FmWrite = std::pair<uint8_t, uint8_t>; // register, value
using MpuByte = std::pair<bool, uint8_t>;    // command port, value

class RecordingHost : public pc::Host {
public:
  std::vector<FmWrite> fm;
  std::vector<MpuByte> mpu;
  pc::Time idle_until(pc::Time until) override { return until; }
  void fm_register_written(uint8_t reg, uint8_t value) override { fm.emplace_back(reg, value); }
  void mpu_byte_received(bool command, uint8_t value) override { mpu.emplace_back(command, value); }
};

class SoundTest : public ::testing::Test {
protected:
  RecordingHost host;

  void power_on(bool fm_card = true, bool mpu401 = false) {
    pc::MachineConfig config;
    config.fm_card = fm_card;
    config.mpu401 = mpu401;
    config.fm_output = false;
    pc::power_on(config, &host);
    g_fm = FmDriver{};
    g_fm_present = 1;
    g_midi_present = 0;
  }
  void SetUp() override { power_on(); }

  // The value last written to a register in the log, or -1.
  int last_value(uint8_t reg) const {
    for (auto it = host.fm.rbegin(); it != host.fm.rend(); ++it)
      if (it->first == reg)
        return it->second;
    return -1;
  }
};
