// The virtual PC as a DOS program sees it: the CPU's few instructions that
// matter (cli, sti, hlt), I/O ports, segmented memory, and the BIOS and DOS
// services the programs call. Everything here runs on the program's single
// thread; timer interrupts and key arrivals happen only inside these calls.
#pragma once
#include <cstdint>

#include "pc/bus.h"

namespace pc {

// ---- Bus cycles ------------------------------------------------------------
namespace bus {

// An access of `cost` that reaches the next event: lets the time pass,
// stopping at every event on the way (the board's: ticks, interrupts, the
// host's polls). The access has already taken its cost off the clock.
void at_event(Time cost);

// The time `cost` passes, then `access` happens on the card.
template <typename Access> inline auto cycle(Time cost, Access access) {
  g_clock.left -= static_cast<int64_t>(cost);
  if (g_clock.left < 0) [[unlikely]]
    at_event(cost);
  return access();
}

// An access in the adapter's range that its window leaves out: it takes
// the time of a cycle, and no card answers. Out of line, being rare.
[[gnu::cold, gnu::noinline]] inline uint8_t unanswered_video_cycle() {
  return cycle(g_video.cost, [] { return uint8_t{0xFF}; });
}

} // namespace bus

// ---- CPU -------------------------------------------------------------------
void cli();
void sti();
// HLT: waits until the next interrupt has been served (interrupts must be on).
void halt();

// An interrupt service routine. A handler that chains calls the previous
// vector itself; the BIOS handler of interrupt 8 counts the tick and
// acknowledges the interrupt.
using Isr = void (*)();
Isr get_vector(uint8_t number);               // DOS int 21h, AH=35h
void set_vector(uint8_t number, Isr handler); // DOS int 21h, AH=25h

// A counted busy loop of `iterations` empty iterations; each costs a fixed
// slice of virtual time (about 1 microsecond).
void delay_iterations(uint32_t iterations);

// ---- I/O ports (8-bit) -------------------------------------------------------
// Each access costs kPortAccessCost; where no card answers, a read gives 0xFF.
inline uint8_t in(uint16_t port) {
  return bus::cycle(kPortAccessCost, [port] { return bus::g_ports.in(port); });
}
inline void out(uint16_t port, uint8_t value) {
  bus::cycle(kPortAccessCost, [port, value] { bus::g_ports.out(port, value); });
}

// ---- Memory: segment:offset, offsets wrap inside their 64 KiB segment -------
// The RAM answers at once; the video adapter's memory costs kVideoAccessCost
// a byte, and gives 0xFF where the card has none.
inline uint8_t peek(uint16_t segment, uint16_t offset) {
  uint32_t address = bus::linear(segment, offset), in_window;
  if (bus::in_window(address, in_window)) [[likely]] {
    return bus::cycle(bus::g_video.cost, [in_window] {
      int byte = bus::g_video.read(in_window);
      return byte < 0 ? uint8_t{0xFF} : static_cast<uint8_t>(byte);
    });
  }
  if (bus::in_video(address)) [[unlikely]]
    return bus::unanswered_video_cycle();
  return bus::g_ram[address];
}
inline void poke(uint16_t segment, uint16_t offset, uint8_t value) {
  uint32_t address = bus::linear(segment, offset), in_window;
  if (bus::in_window(address, in_window)) [[likely]]
    bus::cycle(bus::g_video.cost, [in_window, value] { bus::g_video.write(in_window, value); });
  else if (bus::in_video(address)) [[unlikely]]
    bus::unanswered_video_cycle();
  else
    bus::g_ram[address] = value;
}
// Little-endian, the low byte first.
inline uint16_t peekw(uint16_t segment, uint16_t offset) {
  uint8_t low = peek(segment, offset);
  return static_cast<uint16_t>(low | peek(segment, static_cast<uint16_t>(offset + 1)) << 8);
}
inline void pokew(uint16_t segment, uint16_t offset, uint16_t value) {
  poke(segment, offset, static_cast<uint8_t>(value));
  poke(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
}

// The BIOS data area's offsets (kBiosDataSegment, kBdaTickCount, ...): pc/bus.h.

// ---- BIOS video, int 10h ----------------------------------------------------
void bios_set_video_mode(uint8_t mode);                // AH=00h
void bios_set_cursor_type(uint8_t start, uint8_t end); // AH=01h (CH, CL)
void bios_set_palette(uint8_t id, uint8_t value);      // AH=0Bh (BH, BL)
// AH=06h: scroll the window (left, top)..(right, bottom) up by `lines`
// (0 clears it), filling new lines with spaces in `attribute`.
void bios_scroll_up(uint8_t lines, uint8_t attribute, uint8_t left, uint8_t top, uint8_t right,
                    uint8_t bottom);

// ---- BIOS keyboard, int 16h -------------------------------------------------
uint16_t bios_read_key();              // AH=00h: waits (halting) for a keystroke, takes it
bool bios_key_waiting(uint16_t &word); // AH=01h: true when one waits; not removed

// ---- DOS, int 21h -----------------------------------------------------------
// Files in the current directory, opened like fopen with "r+b" (existing
// file, read and write), "rb", "w+b" (create or empty) or "wb". Handles are
// >= 0; -1 is failure. Only regular files are files: a named pipe or a
// device under the name counts as missing and is never waited on. A file
// opened "w+b" is written beside the old one, which it replaces with its
// permission bits when it is closed after every write succeeded (through a
// symbolic link, the file the link names); where the folder takes no new
// file, it is emptied and written in place.
int dos_open(const char *name, const char *mode);
int dos_read(int handle, void *buffer, uint16_t count);        // bytes read or -1
int dos_write(int handle, const void *buffer, uint16_t count); // bytes written or -1
// 0, or -1 when the file could not be closed or, for a file written anew,
// did not take the old one's place.
int dos_close(int handle);
// Ends the program with an exit code (AH=4Ch).
[[noreturn]] void dos_exit(uint8_t code);
// Loads the named program file from the current directory and runs it in
// place of this one (no search path; a name without extension is tried as
// NAME.COM, then NAME.EXE, case-insensitively). Returns -1, only, when
// nothing could be started.
int execute_in_place(const char *name);

} // namespace pc
