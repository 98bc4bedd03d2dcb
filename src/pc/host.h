// The machine's side of the computer it runs on: what the cards and the
// DOS services hand to the host, and how a program's end leaves the machine.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "pc/clock.h"

namespace pc {

// What the machine needs from the computer it runs on. Every call comes from
// the program's thread, at a safe point.
class Host {
public:
  virtual ~Host() = default;
  // The program halted and nothing is due before `until`: a window sleeps
  // (pumping its events) until then or until a key arrives; headless returns
  // at once. Returns the time reached: `until`, or earlier when a key arrived
  // (pc::key_arrive/key_press called meanwhile); the clock moves there.
  // A key that arrives here arrives after the halt began: the time returned
  // is then later than now(), so that the moment of a key names one safe
  // point (a poll may have come at now() itself). The host takes input only
  // here, in poll() and in before_tick(), where the same run gives the same
  // calls in every host.
  virtual Time idle_until(Time until) = 0;
  // Called at every halt: the program has finished a picture.
  virtual void frame_ready() {}
  // Timer interrupt number `tick` (counted since power on, from 1) is about
  // to be delivered. Scripts act here.
  virtual void before_tick(uint32_t tick) { (void)tick; }
  // The program waits for a keystroke and the buffer is empty.
  virtual void waiting_for_key() {}
  // The program asked whether a keystroke waits, and none does.
  virtual void polled_empty_keyboard() {}
  // Occasional safe point during long stretches without halts.
  virtual void poll() {}
  // Every FM register write and every byte the MPU-401 receives.
  virtual void fm_register_written(uint8_t reg, uint8_t value) { (void)reg, (void)value; }
  virtual void mpu_byte_received(bool command, uint8_t value) { (void)command, (void)value; }
  // FM output: interleaved stereo 16-bit frames at kFmSampleRate.
  virtual void fm_samples(const int16_t *frames, size_t count) { (void)frames, (void)count; }
  // Replace this process with the program file `path` (already resolved).
  // Returns only when it could not be started.
  virtual void exec_program(const std::string &path) { (void)path; }
  // The program opens the file `name` (DOS's upper-case spelling) for the
  // first time on this machine; `contents` is what it holds then (none: no
  // such file). A recording keeps it, so that a replay reads the same.
  virtual void file_first_opened(const std::string &name,
                                 const std::optional<std::string> &contents) {
    (void)name, (void)contents;
  }
};

constexpr int kFmSampleRate = 49716;

// Thrown through the program when it ends (dos_exit) or the machine is
// switched off (window closed, script quit). Only the host catches them.
struct ProgramExit {
  int code;
};
struct PowerOff {
  int code;
};

} // namespace pc
