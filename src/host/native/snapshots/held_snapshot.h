// native/snapshots/: the window's cache of loads. A snapshot is a fork of
// the machine's process held paused (held_snapshot.h); the window keeps
// them, spaced and within a memory budget (snapshot_keeper.h,
// memory_gauge.h), and a load that one serves goes on from it.
//
// Snapshots of the machine's process, the window's cache of loads: at a
// timer interrupt the machine forks a copy of itself that waits, paused,
// with everything the run was at that moment, and names it to the window
// (the snapshot message, with the copy's end of a socket of its own). A
// load the machine is asked for later (F4, F8, a replay's F3) goes to the
// window first: a snapshot whose run so far is the state's, up to its own
// moment, forks again, and that copy loads on from there as the machine,
// where a program started anew would run everything again from power on.
// Snapshots live in memory only, as processes of this one build, and end
// with the window (their socket closes).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/native/cable/monitor.h"
#include "host/native/cable/window_link.h"
#include "host/run/states/snapshot_key.h"

namespace host {

class LinkedMonitor;

// A load a snapshot takes on: what the machine would have started anew.
struct LoadOrder {
  std::string first;                // the state's first program
  std::vector<std::string> options; // its options, --load among them
  std::string state;                // the state file (--load), as the machine named it
  std::string state_text;           // and what it holds
};

// The order travels as a file in memory that the machine hands the window
// and the window the snapshot (the state may be such a file of the
// machine's own, which no other process can open by its name): the count
// of options, the first program and the options, each ended by a NUL, then
// the state. -1 when it cannot be made.
int write_load_order(const LoadOrder &order);
// False when `descriptor` holds no order.
bool read_load_order(int descriptor, LoadOrder &order);

// What one snapshot is, as the window sees it.
struct SnapshotKey {
  std::string program; // the program it runs
  uint32_t tick = 0;   // taken just before this interrupt
  KeyDigest digest;    // of its key (snapshot_key.h)
  // The key itself: made only when the snapshot is asked to serve a load.
  std::function<std::string()> key;
  std::string first; // the run's first program
};

// Forks a snapshot of this process as it is now and names it to the window
// over `link`. The snapshots this machine took are its children until it
// ends: reap_snapshots() reaps those the window has ended. In this process: nothing. In a machine
// started later from the snapshot: the load it is to go on with (this process is then that machine,
// with the window as its parent).
std::optional<LoadOrder> take_snapshot(const WindowLink &link, const SnapshotKey &what);
void reap_snapshots();

// The machine's side of a load: asks the window for a snapshot that takes
// it on. True when one did: this process is to end at once, and the window
// events it has not handled (`held`, then those that came while it asked)
// go to the machine that takes the load on.
bool load_by_snapshot(LinkedMonitor &monitor, const std::string &first,
                      const std::vector<std::string> &options, const std::deque<WindowEvent> &held);

// The window's side of one snapshot's socket.
namespace snapshot_socket {
// Asks the snapshot whether it serves the load in the order `order`
// (true: it is ready to start the machine).
bool serves(int socket, int order);
// Starts the machine from the snapshot: its process id, or -1.
pid_t start(int socket);
// The snapshot's process id, which it sends as it starts; -1 when none came.
pid_t hello(int socket);
} // namespace snapshot_socket

} // namespace host
