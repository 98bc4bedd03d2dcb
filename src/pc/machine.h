// The virtual PC as the host sees it: power on a machine of a given kind,
// connect the host's side (clock pacing, input, output), read its picture
// and its sound. The game never includes this header; a game program's main
// does, to hand the game's state report to the machine (set_state_reporter).
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pc/bus.h"

namespace pc {

// Virtual time: thousandths of a PIT input cycle (1193182 cycles a second),
// so that every cost below is an exact integer.
using Time = uint64_t;
constexpr uint64_t kPitHz = 1193182;
constexpr Time kTimePerCycle = 1000;
constexpr Time kTimePerSecond = kPitHz * kTimePerCycle;
constexpr Time kTickPeriod = 65536 * kTimePerCycle; // interrupt 8, ~18.2 Hz
constexpr Time kDelayIterationCost = 1193;          // one busy-loop iteration, ~1 us
// kPortAccessCost and kVideoAccessCost, what a bus cycle costs: pc/bus.h.

enum class Adapter : uint8_t {
  ega,         // EGA with colour monitor (KXEGAHI, KXEGALO)
  cga,         // CGA (KXCOLOR)
  hercules,    // Hercules graphics card, monochrome text (KXHERC)
  colour_text, // a colour adapter used in text mode only (KXSTART)
};

struct MachineConfig {
  Adapter adapter = Adapter::ega;
  bool fm_card = true; // AdLib-compatible card at 0x388
  bool mpu401 = false; // emulated MPU-401 at 0x330
  Time start_time = 0; // clock at power on (a program exec'd in place continues the timeline)
  uint32_t start_ticks = 0;
  bool fm_output = true; // synthesize the FM card's sound (off: registers and timers only)
  // Video memory accesses take kVideoAccessCost (off: only port accesses,
  // BIOS calls and delay loops take time, for tests that count port accesses).
  bool video_wait_states = true;
};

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

void power_on(const MachineConfig &config, Host *host);

// Files the DOS services keep in memory from now on, by name (compared
// without regard to case): the contents, or none for a file that is missing.
// The host's file of such a name is neither read nor written; writes stay in
// memory. A machine powered on keeps none.
using MemoryFiles = std::map<std::string, std::optional<std::string>>;
void use_memory_files(const MemoryFiles &files);
const MachineConfig &config();
Time now();
uint32_t ticks(); // timer interrupts delivered since power on (incl. start_ticks)
bool halted_for_key();

// Keyboard: a key word arrives in the BIOS buffer (15 keystrokes; further
// ones are dropped). Returns false when dropped.
bool key_arrive(uint16_t word);
int keys_waiting();

// Flush the FM output up to now (the host calls it before reading samples).
void fm_render_to_now();
// Flush the FM output up to `until`, ahead of the clock: a window host calls
// it in a halt, never past the `until` it was given, so that the sound of
// the whole wait is ready at once. Should a key end the halt early, register
// writes sound from the end of what was already made.
void fm_render_to(Time until);

// Starts the FM output now on a machine powered on without it (a run that
// went silently up to here goes on with sound): the chip starts from the
// registers as they are.
void fm_start_output();

// Test/diagnostic hook: the game can register a function that describes its
// state as one JSON object; the host's `state` capture calls it.
using StateReporter = std::string (*)();
void set_state_reporter(StateReporter reporter);
std::string report_state();

// ---- The picture, as the adapter sends it to the monitor --------------------
struct TextScreen {
  uint16_t cells[80 * 25]; // character | attribute << 8
  bool monochrome;         // MDA-style attributes
  int cursor_column, cursor_row;
  bool cursor_visible;
  uint8_t cursor_start, cursor_end; // scan lines of the cursor shape
};

struct Picture {
  enum class Kind { text, graphics } kind = Kind::graphics;
  // graphics: width x height pixels, 0xRRGGBB, at the adapter's native size
  // (640x350, 640x200, 720x348, 320x200). Hercules pixels are 0xFFFFFF/0.
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  bool hercules = false;
  TextScreen text{};
};

Picture scan_out();

// The window's cheap way to the picture. `picture` is kept by the caller
// from call to call and brought up to date in place: only the rows whose
// video memory was written since the previous call are scanned out again
// (all of them after a write to a register that shapes the picture, a mode
// set, or a change of size). `changed_rows` gets one flag per row of the
// picture (for text, per character row: 25), 1 where the row changed.
// Returns false, leaving both as they were, when nothing changed. Pass a
// default Picture the first time. For one caller only: each call starts
// the record of changes anew. Captures use scan_out().
bool scan_out_changes(Picture &picture, std::vector<uint8_t> &changed_rows);

} // namespace pc
