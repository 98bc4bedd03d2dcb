// The virtual PC as the host sees it: power on a machine of a given kind,
// connect the host's side (clock pacing, input, output), read its picture
// and its sound. The game never includes this header; a game program's main
// does, to hand the game's state report to the machine (set_state_reporter).
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "pc/bus.h"
#include "pc/clock.h"
#include "pc/config.h"
#include "pc/host.h"
#include "pc/picture.h"

namespace pc {

// Virtual time and now(): pc/clock.h. What a bus cycle costs
// (kPortAccessCost, kVideoAccessCost): pc/bus.h. Adapter, MachineConfig and
// MemoryFiles: pc/config.h. Host: pc/host.h. Picture: pc/picture.h.

void power_on(const MachineConfig &config, Host *host);
// Another host takes the machine on as it is, from this safe point on.
void replace_host(Host *host);
// Called at every timer interrupt `tick`, before the host's before_tick:
// a safe point outside the host, where the host may be replaced.
using TickHook = void (*)(uint32_t tick);
void set_tick_hook(TickHook hook);
// What the program has written on this machine so far, whole files, as a
// run on memory files would hold them; false when that cannot be told (a
// file written in place). Files the program has open now.
bool written_files(MemoryFiles &files);
int open_files();

// Files the DOS services keep in memory from now on (MemoryFiles). The
// host's file of such a name is neither read nor written; writes stay in
// memory. With `only_these`, no host file is read or written at all: a
// name not among them is a file that is not there (until the program
// creates it, in memory). A machine powered on keeps none.
void use_memory_files(const MemoryFiles &files, bool only_these = false);
// One more such file, first met later in the run (kept as it is when the
// run holds one of that name already).
void add_memory_file(const std::string &name, const std::optional<std::string> &contents);
const MachineConfig &config();
uint32_t ticks(); // timer interrupts delivered since power on (incl. start_ticks)
bool halted_for_key();

// Keyboard: a key word arrives in the BIOS buffer (15 keystrokes; further
// ones are dropped). Returns false when dropped.
bool key_arrive(uint16_t word);
int keys_waiting();
// Key words that arrived in the buffer since power on: a program waiting
// for a key (halted_for_key) has run none of its own code until this grows.
uint32_t keys_arrived();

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
// Stops the FM output (nobody listens): the card's registers, status and
// timers go on as before; only the synthesis stops, until fm_start_output.
void fm_stop_output();

// Test/diagnostic hook: the game can register a function that describes its
// state as one JSON object; the host's `state` capture calls it. `only`,
// when given, names the top-level keys wanted: the others are left out
// (a reader of a few fields every frame need not have the objects' tables
// written); "TABLE.FIELD" asks for a table with only those fields in each
// slot.
using StateReporter = std::string (*)(const std::set<std::string> *only);
void set_state_reporter(StateReporter reporter);
std::string report_state(const std::set<std::string> *only = nullptr);

// ---- The picture, as the adapter sends it to the monitor --------------------
Picture scan_out();

// The window's cheap way to the picture. `picture` is kept by the caller
// from call to call and brought up to date in place: only the rows whose
// video memory was written since the previous call are scanned out again
// (all of them after a write to a register that shapes the picture, a mode
// set, or a change of size), and only the pixels that differ are written.
// `changed` gets, per row of the picture (for text, per character row:
// 25), the columns that changed: every column of every row after a mode
// set or a change of size. Returns false, leaving the picture as it was,
// when nothing changed. Pass a default Picture the first time. For one
// caller only: each call starts the record of changes anew. Captures use
// scan_out().
bool scan_out_changes(Picture &picture, std::vector<RowSpan> &changed);

} // namespace pc
