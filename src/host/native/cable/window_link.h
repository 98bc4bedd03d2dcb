// native/cable/: the cable between the window's process and the machine's.
// Messages on a socket and pixels in shared memory (window_link.h), the
// shared queue of sound frames (sound_ring.h, sound_output.h), the window
// as the machine sees it (monitor.h), waits on shared memory (futex.h), and
// the latency marks both processes write (latency_log.h).
//
// The cable between the window's process and the machine's: a socket of
// messages (keys and the window's events one way; pictures, the title and
// the sound device's orders the other) and shared memory holding the
// sound's queue, the window's size and its pixels as the machine's side
// draws them. The machine's process, and every program it execs in place,
// finds the cable's two descriptors in kWindowLinkVariable.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/native/cable/monitor.h"
#include "host/native/cable/sound_ring.h"
#include "host/picture/scaler.h"

namespace host {

constexpr const char *kWindowLinkVariable = "KX_WINDOW_LINK";

struct LinkShared {
  SoundRing sound;
  // The window's surface as the window's side last saw it; and where the
  // machine's side may draw on it straight (surface_segment.h): the System V
  // segment holding its pixels (-1: none, draw on the cable's pixels) and
  // the pixels from one row to the next.
  std::atomic<int32_t> width{0}, height{0};
  std::atomic<int32_t> surface_segment{-1}, surface_pitch{0};
  // Pictures named to the window, and those it has copied: the machine's
  // side draws the next one only when the window has the last (a moment at
  // most), so that it never copies a rectangle half drawn.
  std::atomic<uint32_t> pictures_sent{0}, pictures_shown{0};
};

// Pixels the machine's side can draw on: a window up to 8K.
constexpr size_t kLinkMaxPixels = size_t(7680) * 4320;

struct LinkMessage {
  enum class Type : uint8_t {
    // the machine's side to the window's
    hello,       // a program starts: text its name
    title,       // text
    picture,     // a = width, b = height, c = whole, d = the surface's segment + 1 when
                 // drawn straight on it (0: on the cable's pixels); rects
    sound_open,  // a = rate, b = record takes; answered by sound_opened
    sound_start, //
    sound_pause, //
    sound_drain, // a = at most ms; answered by sound_drained
    sound_close, // the stream ends; the device stays
    snapshot,    // text program, a = tick, b = pid, c = key's size, d = its hash; with
                 // the snapshot's descriptor (held_snapshot.h)
    load,        // with the load's order (held_snapshot.h); answered by loaded
    handed_back, // event: one the machine took but leaves to the one after it
    // the window's side to the machine's
    ready,         // answers hello: a = display's refresh rate
    event,         // event
    sound_opened,  // a = opened, b = frames a take; text the reason if not
    sound_drained, //
    loaded,        // a = 1: a snapshot took the load on, this machine ends
  };
  static constexpr int kMaxRects = 64;
  static constexpr size_t kMaxText = 240;

  Type type = Type::hello;
  int32_t a = 0, b = 0, c = 0;
  uint64_t d = 0;
  // Where it was received: the descriptor that came with it, now this
  // process's (-1: none). Whatever the sender put here means nothing.
  int32_t passed = -1;
  WindowEvent event{};
  uint16_t count = 0;
  char text[kMaxText] = {};
  Rect rects[kMaxRects];

  void set_text(const std::string &value);
  std::string text_value() const;
};

// The cable's ends as one process holds them.
struct WindowLink {
  int socket = -1;
  LinkShared *shared = nullptr;
  uint32_t *pixels = nullptr;

  // Both ends: `machine_socket` stays open across exec; the window's end
  // and the memory's descriptor are the caller's to pass on.
  static bool make(WindowLink &window_end, int &machine_socket, int &memory, std::string &error);
  // The machine's end from kWindowLinkVariable's value ("SOCKET,MEMORY").
  static bool attach(const std::string &value, WindowLink &link, std::string &error);

  // A whole message, or false when the other side is gone; with
  // `descriptor` (not -1) a copy of it travels along.
  bool send(const LinkMessage &message, int descriptor = -1) const;
  // The next message, waiting at most `timeout_ms` (-1: for ever). 1: one
  // came; 0: none yet; -1: the other side is gone. A descriptor that came
  // with it is in `message.passed`, the receiver's to close.
  int receive(LinkMessage &message, int timeout_ms) const;
};

} // namespace host
