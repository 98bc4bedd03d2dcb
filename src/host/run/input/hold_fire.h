// Fire for as long as a key or button bound with `hold` is held in play:
// Space at the press, then once a game frame. The game takes one keystroke
// a frame from the BIOS buffer; Space goes in only at the first look after
// a timer interrupt, and only when the buffer is empty, so the buffer never
// fills and a key pressed meanwhile is never kept out.
#pragma once
#include <cstdint>
#include <set>

#include "host/run/input/keystroke.h"

namespace host {

// What a hold binding gives: the space bar, as the game's fire key.
inline constexpr Keystroke kFireKeystroke{false, 0, 0x39, 0};

class HoldFire {
public:
  // A press of a hold key (scan code) or button at interrupt count `tick`:
  // true when it is new and gives Space now; false for the repeat of one
  // already held (the typematic's), which gives nothing.
  bool press_key(uint16_t scan, uint32_t tick) { return press(keys_.insert(scan).second, tick); }
  bool press_button(int button, uint32_t tick) {
    return press(buttons_.insert(button).second, tick);
  }
  void release_key(uint16_t scan) { keys_.erase(scan); }
  void release_button(int button) { buttons_.erase(button); }
  void release_all() {
    keys_.clear();
    buttons_.clear();
  }
  bool held() const { return !keys_.empty() || !buttons_.empty(); }

  // Whether Space goes in now, at interrupt count `tick`, with `waiting`
  // keystrokes in the buffer; counted as given when it does.
  bool due(uint32_t tick, int waiting) {
    if (!held() || waiting > 0 || (given_ && tick == last_tick_))
      return false;
    given_ = true;
    last_tick_ = tick;
    return true;
  }

private:
  bool press(bool is_new, uint32_t tick) {
    if (is_new) {
      given_ = true;
      last_tick_ = tick;
    }
    return is_new;
  }

  std::set<uint16_t> keys_;
  std::set<int> buttons_;
  bool given_ = false; // a Space went in at interrupt count last_tick_
  uint32_t last_tick_ = 0;
};

} // namespace host
