/*
 * Turns script key names and printable characters into keystrokes. A character is looked up by
 * position in two US layout strings indexed by scan code; a name is matched against a list of
 * named keys; a "0x" name becomes a raw BIOS key word. keystroke_for_name tries a "Shift+" prefix
 * first (recursing once on the rest), then a single character, then the named keys, then hex.
 */
#include "host/run/input/key_names.h"

#include <charconv>
#include <strings.h>

namespace host {

namespace {

struct Named {
  const char *name;
  uint16_t scan;
};

// Matched case-insensitively by keystroke_for_name. The grey keys carry their 0xE0 prefix in the
// high byte, as Keystroke::scan does.
constexpr Named kNamedKeys[] = {
    {"Up", 0xE048},  {"Down", 0xE050}, {"Left", 0xE04B}, {"Right", 0xE04D}, {"Home", 0xE047},
    {"End", 0xE04F}, {"PgUp", 0xE049}, {"PgDn", 0xE051}, {"Ins", 0xE052},   {"Del", 0xE053},
    {"Enter", 0x1C}, {"Esc", 0x01},    {"Space", 0x39},  {"Tab", 0x0F},     {"Backspace", 0x0E},
    {"F1", 0x3B},    {"F2", 0x3C},     {"F3", 0x3D},     {"F4", 0x3E},      {"F5", 0x3F},
    {"F6", 0x40},    {"F7", 0x41},     {"F8", 0x42},     {"F9", 0x43},      {"F10", 0x44},
};

// The US layout, scan codes 0x02..0x39: unshifted and shifted characters.
constexpr const char *kPlain = "\0\0"
                               "1234567890-=\0\0"
                               "qwertyuiop[]\0\0"
                               "asdfghjkl;'`\0\\"
                               "zxcvbnm,./\0\0\0 ";
// Laid out like kPlain, so one index gives both cases of a key.
constexpr const char *kShifted = "\0\0"
                                 "!@#$%^&*()_+\0\0"
                                 "QWERTYUIOP{}\0\0"
                                 "ASDFGHJKL:\"~\0|"
                                 "ZXCVBNM<>?\0\0\0 ";
// One past the last index of both strings, so the lookup loop covers scans 0x02 to 0x39.
constexpr int kLayoutKeys = 0x3A;

} // namespace

std::optional<Keystroke> keystroke_for_character(char c) {
  if (c < 0x20 || c > 0x7E)
    return std::nullopt;
  // kPlain is checked before kShifted at each scan, so a character in both (the space) comes back
  // without Shift. The strings' '\0' places never match, since c is at least 0x20. Example: 'P' is
  // not in kPlain, but kShifted has it at the index where kPlain has 'p', so 'P' gives that scan
  // with kShift.
  for (int scan = 2; scan < kLayoutKeys; ++scan) {
    if (kPlain[scan] == c)
      return Keystroke{false, 0, static_cast<uint16_t>(scan), 0};
    if (kShifted[scan] == c)
      return Keystroke{false, 0, static_cast<uint16_t>(scan), kShift};
  }
  return std::nullopt;
}

std::optional<Keystroke> keystroke_for_name(const std::string &name) {
  // Shift with a named key (Shift+F3); a character names its shift itself.
  if (name.size() > 6 && strncasecmp(name.c_str(), "Shift+", 6) == 0) {
    std::optional<Keystroke> key = keystroke_for_name(name.substr(6));
    // A raw word is refused because key_word ignores modifiers on a raw keystroke. A single
    // character after the prefix is refused because a character already says its own shift:
    // "Shift+a" (seven long) would only mean "A".
    if (!key || key->raw || name.size() == 7)
      return std::nullopt;
    key->modifiers |= kShift;
    return key;
  }
  // One character is tried before the named keys, so "F" is a letter key and never a prefix of F1.
  if (name.size() == 1)
    return keystroke_for_character(name[0]);
  for (const Named &key : kNamedKeys)
    if (strcasecmp(key.name, name.c_str()) == 0)
      return Keystroke{false, 0, key.scan, 0};
  // Four hex digits at most after "0x", so the value fits the uint16_t. from_chars must use every
  // character: "0x4D00" gives the raw word 0x4D00, while "0x4D0G" gives nothing.
  if (name.size() > 2 && name.size() <= 6 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
    uint16_t word;
    const char *end = name.data() + name.size();
    auto [at, error] = std::from_chars(name.data() + 2, end, word, 16);
    if (error == std::errc() && at == end)
      return Keystroke{true, word, 0, 0};
  }
  return std::nullopt;
}

} // namespace host
