// run/input/: the player's keys on their way to the machine. Keystrokes as
// the BIOS will see them (keystroke.h), keys as scripts name them
// (key_names.h), the player's bindings of keyboard keys and controller
// buttons (bindings.h), and typing a name with a controller (name_strip.h).
//
// The player's bindings: which keyboard keys and controller buttons give
// each game key in play (`key.Space = Left Ctrl, J`, `button.Space = x`).
// Keys are named as SDL names them and stand for that key's place on a US
// keyboard, as the window's and the page's keyboards do; buttons are named
// as SDL's game controller names them. A binding adds to the game key's own
// key (or button), which `-NAME` in the list takes away.
//
// Bindings hold in a graphics mode only, that is in play: in text mode (the
// menus, the pages, the name entry) every key is itself and the controller
// keeps its own mapping. They change which key word enters the BIOS, never
// what a recording holds: it names the key words that entered.
//
// `hold NAME` in Space's list (`key.Space = hold Left Ctrl`) binds a key or
// button that fires for as long as it is held: the host gives Space at the
// press and then once a game frame while the game takes it (HoldFire).
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "host/run/input/keystroke.h"

namespace host {

// The game keys, as scripts name them.
enum class GameKey : uint8_t { up, down, left, right, home, pgup, space, enter, esc, p };
constexpr int kGameKeys = 10;

// The controller's buttons, numbered as SDL's game controller numbers them
// (a, b, x, y, back, guide, start, ...).
constexpr int kButtons = 21;
const char *button_name(int button); // "leftshoulder"
// The button named `name` (case does not count); -1 for none.
int button_of_name(const std::string &name);

// The XT scan code of the key SDL names `name` (case does not count), 0 for
// none the PC keyboard has.
uint16_t scan_code_of_key_name(const std::string &name);

class Bindings {
public:
  // One binding line: `what` is "key.GAMEKEY" or "button.GAMEKEY", `list`
  // the comma-separated names. False with a one-line `problem`; the
  // bindings are then as before.
  bool add(const std::string &what, const std::string &list, std::string &problem);
  bool empty() const { return empty_; }

  // What a key of the keyboard gives while the screen is in a graphics mode
  // (`play`): the keystroke itself, the keystroke of the game key it is
  // bound to, or nothing when its own meaning was taken away.
  std::optional<Keystroke> key(const Keystroke &pressed, bool play) const;
  // What a controller button gives: its own game key (A Space, B Enter,
  // Start P, Back Esc, the shoulders Home and PgUp, the d-pad the arrows),
  // in play the bindings'; nothing for a button without one. `locks`: the
  // keyboard's NumLock and CapsLock, the only modifiers a button carries.
  std::optional<Keystroke> button(int button, bool play, uint8_t locks) const;
  // Keys (scan codes) and buttons bound with `hold`: in play they fire
  // while held.
  bool holds_fire_key(uint16_t scan) const { return hold_keys_.count(scan) > 0; }
  bool holds_fire_button(int button) const { return hold_buttons_.count(button) > 0; }

private:
  // Bindings by key (scan code) and by button: the game key each gives in
  // play. Own keys and buttons whose meaning was taken away give nothing.
  std::map<uint16_t, GameKey> keys_;
  std::set<uint16_t> keys_taken_away_;
  std::map<int, GameKey> buttons_;
  std::set<int> buttons_taken_away_;
  std::set<uint16_t> hold_keys_;
  std::set<int> hold_buttons_;
  uint8_t bound_modifiers_ = 0; // Shift, Ctrl, Alt: keys of the game in play
  bool empty_ = true;
};

} // namespace host
