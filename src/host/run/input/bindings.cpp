/*
 * Maps the player's keys and controller buttons onto the game keys. The tables give each game key
 * its name, its own scan code and its own SDL button. Bindings::add reads one settings line into a
 * copy and keeps it only when every entry in the list is valid. key() and button() then translate
 * each press during play, and any key or button that is not bound keeps its own meaning.
 */
#include "host/run/input/bindings.h"

#include <strings.h>

#include "host/run/config/trimmed.h"

namespace host {

namespace {

// One row per GameKey, which info() indexes by enum value. A scan code above 0xFF carries the
// extended 0xE0 prefix in its high byte.
struct GameKeyInfo {
  const char *name; // as scripts name it
  uint16_t scan;    // its own key
  int button;       // its own button
};

// In GameKey's order. Buttons as SDL numbers them: a 0, b 1, back 4,
// start 6, leftshoulder 9, rightshoulder 10, dpup 11 .. dpright 14.
constexpr GameKeyInfo kGameKeyInfo[kGameKeys] = {
    {"Up", 0xE048, 11},  {"Down", 0xE050, 12}, {"Left", 0xE04B, 13}, {"Right", 0xE04D, 14},
    {"Home", 0xE047, 9}, {"PgUp", 0xE049, 10}, {"Space", 0x39, 0},   {"Enter", 0x1C, 1},
    {"Esc", 0x01, 4},    {"P", 0x19, 6},
};

// Indexed by SDL's controller button number; button_name and button_of_name depend on this order
// matching kButtons.
constexpr const char *kButtonNames[kButtons] = {
    "a",
    "b",
    "x",
    "y",
    "back",
    "guide",
    "start",
    "leftstick",
    "rightstick",
    "leftshoulder",
    "rightshoulder",
    "dpup",
    "dpdown",
    "dpleft",
    "dpright",
    "misc1",
    "paddle1",
    "paddle2",
    "paddle3",
    "paddle4",
    "touchpad",
};

// One row of kKeyNames, which scan_code_of_key_name matches without regard to case; extended keys
// carry 0xE0 in the high byte.
struct KeyName {
  const char *name;
  uint16_t scan;
};

// SDL's names of the keys a PC keyboard has, but for the single characters.
constexpr KeyName kKeyNames[] = {
    {"Escape", 0x01},       {"Backspace", 0x0E},  {"Tab", 0x0F},
    {"Return", 0x1C},       {"Left Ctrl", 0x1D},  {"Left Shift", 0x2A},
    {"Right Shift", 0x36},  {"Left Alt", 0x38},   {"Space", 0x39},
    {"CapsLock", 0x3A},     {"F1", 0x3B},         {"F2", 0x3C},
    {"F3", 0x3D},           {"F4", 0x3E},         {"F5", 0x3F},
    {"F6", 0x40},           {"F7", 0x41},         {"F8", 0x42},
    {"F9", 0x43},           {"F10", 0x44},        {"F11", 0x57},
    {"F12", 0x58},          {"Numlock", 0x45},    {"ScrollLock", 0x46},
    {"Keypad *", 0x37},     {"Keypad 7", 0x47},   {"Keypad 8", 0x48},
    {"Keypad 9", 0x49},     {"Keypad -", 0x4A},   {"Keypad 4", 0x4B},
    {"Keypad 5", 0x4C},     {"Keypad 6", 0x4D},   {"Keypad +", 0x4E},
    {"Keypad 1", 0x4F},     {"Keypad 2", 0x50},   {"Keypad 3", 0x51},
    {"Keypad 0", 0x52},     {"Keypad .", 0x53},   {"Keypad Enter", 0xE01C},
    {"Right Ctrl", 0xE01D}, {"Keypad /", 0xE035}, {"Right Alt", 0xE038},
    {"Home", 0xE047},       {"Up", 0xE048},       {"PageUp", 0xE049},
    {"Left", 0xE04B},       {"Right", 0xE04D},    {"End", 0xE04F},
    {"Down", 0xE050},       {"PageDown", 0xE051}, {"Insert", 0xE052},
    {"Delete", 0xE053},
};

// A US keyboard's unshifted characters, by scan code from 0x02.
constexpr const char *kCharacters = "1234567890-=\0\0qwertyuiop[]\0\0asdfghjkl;'`\0\\zxcvbnm,./";

// The match ignores case, and index i is the enum value because the table follows GameKey's order.
std::optional<GameKey> game_key_of_name(const std::string &name) {
  for (int i = 0; i < kGameKeys; ++i)
    if (strcasecmp(kGameKeyInfo[i].name, name.c_str()) == 0)
      return static_cast<GameKey>(i);
  return std::nullopt;
}

// The function keys the hosts always keep for themselves: F2, F4, F6, F7
// and F8 (states), F11 (the list of achievements) and F12 (a screenshot).
// Bound, they would still do the host's work and never the game's. (F1, F3,
// F9 and F10 steer a watched replay alone: bound, they give the game key in
// play.)
bool is_host_key(uint16_t scan) {
  // These are F2, F4, F6, F7, F8, F11 and F12, with the codes kKeyNames gives them.
  return scan == 0x3C || scan == 0x3E || scan == 0x40 || scan == 0x41 || scan == 0x42 ||
         scan == 0x57 || scan == 0x58;
}

// There is no range check, so key must be below kGameKeys.
const GameKeyInfo &info(GameKey key) {
  return kGameKeyInfo[static_cast<int>(key)];
}

// The lock-free modifier flag that a key sets when held, so that key() can clear it; left and
// right keys share one flag, and any other key gives 0.
uint8_t modifier_of_scan(uint16_t scan) {
  switch (scan) {
  case 0x1D:
  case 0xE01D:
    return kCtrl;
  case 0x2A:
  case 0x36:
    return kShift;
  case 0x38:
  case 0xE038:
    return kAlt;
  default:
    return 0;
  }
}

// Only Num Lock and Caps Lock carry over, so Shift held while pressing a key bound to Up still
// sends a plain Up.
Keystroke keystroke_of(GameKey key, uint8_t modifiers) {
  Keystroke keystroke;
  keystroke.scan = info(key).scan;
  keystroke.modifiers = static_cast<uint8_t>(modifiers & (kNumLock | kCapsLock));
  return keystroke;
}

// Binds `id` to `key` unless it is bound already; returns what it was bound
// to before.
template <typename Id>
std::optional<GameKey> bind(std::map<Id, GameKey> &bound, Id id, GameKey key) {
  // try_emplace leaves an existing entry as it is, so the first binding of an id stays and the
  // caller learns the game key it had.
  auto [at, added] = bound.try_emplace(id, key);
  return added ? std::nullopt : std::optional<GameKey>(at->second);
}

} // namespace

// A button number out of range gives an empty string, not a null pointer.
const char *button_name(int button) {
  return button >= 0 && button < kButtons ? kButtonNames[button] : "";
}

// Gives -1 for an unknown name; "LeftShoulder" gives 9, because case is ignored.
int button_of_name(const std::string &name) {
  for (int i = 0; i < kButtons; ++i)
    if (strcasecmp(kButtonNames[i], name.c_str()) == 0)
      return i;
  return -1;
}

// A single character is found by its position in kCharacters, with capitals lowered first: "1" at
// index 0 gives 0x02 and "Q" at index 14 gives 0x10. Longer names go to kKeyNames, and 0 means the
// name is unknown.
uint16_t scan_code_of_key_name(const std::string &name) {
  if (name.size() == 1) {
    char c = name[0] >= 'A' && name[0] <= 'Z' ? static_cast<char>(name[0] - 'A' + 'a') : name[0];
    if (c == ' ')
      return 0;
    for (int i = 0; i < 0x34; ++i)
      if (kCharacters[i] == c)
        return static_cast<uint16_t>(0x02 + i);
    return 0;
  }
  for (const KeyName &key : kKeyNames)
    if (strcasecmp(key.name, name.c_str()) == 0)
      return key.scan;
  return 0;
}

// Reads one line such as key.Space = hold Left Ctrl, J. Any bad entry returns false with problem
// set and leaves *this untouched.
bool Bindings::add(const std::string &what, const std::string &list, std::string &problem) {
  size_t dot = what.find('.');
  std::string kind = what.substr(0, dot);
  if (dot == std::string::npos || (kind != "key" && kind != "button")) {
    problem = "unknown setting '" + what + "'";
    return false;
  }
  std::optional<GameKey> game_key = game_key_of_name(what.substr(dot + 1));
  if (!game_key) {
    problem = "unknown game key '" + what.substr(dot + 1) +
              "' (Up, Down, Left, Right, Home, PgUp, Space, Enter, Esc or P)";
    return false;
  }
  const bool keys = kind == "key";
  const char *game_name = info(*game_key).name;
  // Work is done on a copy, so a line that fails halfway adds none of its entries.
  Bindings result = *this;
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    // When no comma is left, comma is npos and substr takes the rest of the list; the check below
    // then ends the loop.
    std::string name = trimmed(list.substr(start, comma - start));
    bool take_away = !name.empty() && name[0] == '-';
    if (take_away)
      name = trimmed(name.substr(1));
    // `hold NAME`: the word and a space or more before the name.
    bool hold = name.size() > 4 && strncasecmp(name.c_str(), "hold", 4) == 0 &&
                (name[4] == ' ' || name[4] == '\t');
    if (hold) {
      name = trimmed(name.substr(4));
      // hold applies only to Space, and never to an entry being taken away.
      if (take_away || *game_key != GameKey::space) {
        problem = "'hold' binds only Space's keys and buttons, given without '-' (key.Space = "
                  "hold " +
                  name + ")";
        return false;
      }
    }
    // An empty entry, as in "J,,K" or after a trailing comma, is refused.
    if (name.empty()) {
      problem = "an empty name in the list of " + what;
      return false;
    }
    // Keys are scan codes, where 0 means unknown, and buttons are SDL numbers, where -1 means
    // unknown; both share one int so a single path handles them.
    int id = keys ? scan_code_of_key_name(name) : button_of_name(name);
    if (keys ? id <= 0 : id < 0) {
      problem =
          keys ? "unknown key '" + name + "' (names as SDL gives them: J, Left Ctrl, Space ...)"
               : "unknown button '" + name + "' (names as SDL gives them: a, x, leftshoulder ...)";
      return false;
    }
    if (keys && is_host_key(static_cast<uint16_t>(id))) {
      problem = "key '" + name +
                "' is the host's (F2, F4, F6, F7, F8, F11 and F12 save, load, choose the "
                "slot, rewind, list the achievements and take a screenshot): it cannot be bound";
      return false;
    }
    // This is the key or button the game key has with no bindings, for example Space's 0x39 or
    // button 0.
    int own = keys ? info(*game_key).scan : info(*game_key).button;
    if (take_away) {
      // Only the game key's own input can be taken away: key.Up = -Up is accepted, while key.Up =
      // -J is refused.
      if (id != own) {
        problem = "'-" + name + "' takes away only " + game_name + "'s own " + kind;
        return false;
      }
      if (keys)
        result.keys_taken_away_.insert(static_cast<uint16_t>(id));
      else
        result.buttons_taken_away_.insert(id);
    } else {
      std::optional<GameKey> before = keys
                                          ? bind(result.keys_, static_cast<uint16_t>(id), *game_key)
                                          : bind(result.buttons_, id, *game_key);
      // Because result starts as a copy of *this, a clash with an earlier line is caught here too.
      // Binding an id to the same game key again is accepted.
      if (before && *before != *game_key) {
        problem =
            kind + " '" + name + "' is bound to " + info(*before).name + " and to " + game_name;
        return false;
      }
      // Records the modifier flags that bound keys would set, so that key() can strip them.
      if (keys)
        result.bound_modifiers_ |= modifier_of_scan(static_cast<uint16_t>(id));
      if (hold && keys)
        result.hold_keys_.insert(static_cast<uint16_t>(id));
      else if (hold)
        result.hold_buttons_.insert(id);
    }
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
  // A line that only takes keys away also marks the bindings as in use, so key() stops passing
  // presses through unchanged.
  result.empty_ = false;
  *this = std::move(result);
  return true;
}

// A bound scan code becomes its game key, a taken-away one gives nothing, and any other key keeps
// its scan code without the bound modifiers.
std::optional<Keystroke> Bindings::key(const Keystroke &pressed, bool play) const {
  if (!play || empty_ || pressed.raw)
    return pressed;
  if (auto bound = keys_.find(pressed.scan); bound != keys_.end())
    return keystroke_of(bound->second, pressed.modifiers);
  if (keys_taken_away_.count(pressed.scan))
    return std::nullopt;
  // A modifier key that fires or steers is no modifier in play: holding it
  // does not turn the arrows into Ctrl+arrows.
  Keystroke key = pressed;
  // With Left Ctrl bound, bound_modifiers_ holds kCtrl, so pressing Ctrl and Left arrives as a
  // plain Left.
  key.modifiers = static_cast<uint8_t>(key.modifiers & ~bound_modifiers_);
  return key;
}

// During play, bindings and taken-away buttons are checked first. Otherwise a button gives the
// game key whose own button it is: button 11 (dpup) gives Up.
std::optional<Keystroke> Bindings::button(int button, bool play, uint8_t locks) const {
  if (play) {
    if (auto bound = buttons_.find(button); bound != buttons_.end())
      return keystroke_of(bound->second, locks);
    if (buttons_taken_away_.count(button))
      return std::nullopt;
  }
  // A button with no game key of its own, such as x (2), gives nothing.
  for (int i = 0; i < kGameKeys; ++i)
    if (kGameKeyInfo[i].button == button)
      return keystroke_of(static_cast<GameKey>(i), locks);
  return std::nullopt;
}

} // namespace host
