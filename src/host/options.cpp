/*
 * Turns the host's command line into Options and back again. parse_options walks argv once, taking
 * each option's value either after '=' or from the next word, and copies each accepted option that
 * is not hidden into passed_on word for word. The hidden ones (--load and the --kx- options) are
 * rebuilt instead by state_options and continuation_options as "--name=value" words in the formats
 * parse_options reads. continues_a_run only looks for the continue option, without checking
 * anything else on the line.
 */
#include "host/options.h"

#include <charconv>
#include <cstdio>

#include "host/printable.h"

namespace host {

namespace {

constexpr const char *kContinueOption = "--kx-continue";
constexpr const char *kKeysOption = "--kx-keys";

// Succeeds only when the whole text is one number in `base` that fits T: "12" gives 12, but "12x"
// fails because from_chars must stop at the text's end, and an out-of-range value fails through
// its error code.
template <typename T> bool parse_number(const std::string &text, T &value, int base = 10) {
  if (text.empty())
    return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

// Keeps empty parts: "a,,b" gives "a", "", "b", and "" gives a single empty part. At the last part
// `at` is npos, so the substr takes the rest of the text.
std::vector<std::string> split(const std::string &text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at - start));
    if (at == std::string::npos)
      return parts;
    start = at + 1;
  }
}

// TIME,TICKS,NEXT[,DUE...]
bool parse_continuation(const std::string &text, Continuation &continuation) {
  // The first three fields are required; each further field is one due entry. Any field that is
  // not a number fails the whole text, and `active` is set only when every field parsed.
  std::vector<std::string> parts = split(text, ',');
  if (parts.size() < 3 || !parse_number(parts[0], continuation.time) ||
      !parse_number(parts[1], continuation.ticks) ||
      !parse_number(parts[2], continuation.script_next))
    return false;
  for (size_t i = 3; i < parts.size(); ++i) {
    size_t due;
    if (!parse_number(parts[i], due))
      return false;
    continuation.script_due.push_back(due);
  }
  continuation.active = true;
  return true;
}

// Each part is a hexadecimal word appended to `keys`: "001E,0030" adds 0x1E and 0x30. An empty
// text splits into one empty part, which fails.
bool parse_keys(const std::string &text, std::vector<uint16_t> &keys) {
  for (const std::string &part : split(text, ',')) {
    uint16_t word;
    if (!parse_number(part, word, 16))
      return false;
    keys.push_back(word);
  }
  return true;
}

} // namespace

bool parse_options(int argc, char **argv, Options &options, std::string &error) {
  for (int i = 1; i < argc; ++i) {
    // Marks where this option began, so that passed_on can copy both words when the value came
    // from the next word.
    const int first = i;
    std::string arg = argv[i];
    std::string name = arg, value;
    bool has_value = false;
    // Only words starting with "--" split at '=': "--scale=2" gives name "--scale" and value "2".
    // "--script=" gives an empty value, which the options that need text reject.
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      has_value = true;
    }
    // When no '=' was given, this consumes the next word and advances i past it, so "--scale 3"
    // uses up two words.
    auto take_value = [&]() -> bool {
      if (has_value)
        return true;
      if (i + 1 >= argc) {
        error = "option " + printable(name) + " needs a value";
        return false;
      }
      value = argv[++i];
      return true;
    };
    auto bad_value = [&]() {
      error = "bad value '" + printable(value) + "' for option " + printable(name);
      return false;
    };
    // Used by flag options: "--headless=1" fails here instead of quietly setting the flag.
    auto no_value = [&]() {
      if (!has_value)
        return true;
      error = "option " + printable(name) + " takes no value";
      return false;
    };
    bool hidden = false;
    if (name == "--headless") {
      if (!no_value())
        return false;
      options.headless = true;
    } else if (name == "--no-fm") {
      if (!no_value())
        return false;
      options.fm_card = false;
    } else if (name == "--mpu401") {
      if (!no_value())
        return false;
      options.mpu401 = true;
    } else if (name == "--fullscreen") {
      if (!no_value())
        return false;
      options.fullscreen = true;
    } else if (name == "--pause-unfocused") {
      if (!no_value())
        return false;
      options.pause_unfocused = true;
    } else if (name == "--help" || name == "-h") {
      // No value check on this branch, so "--help=x" still sets help.
      options.help = true;
    } else if (name == "--script" || name == "--record" || name == "--mpu-log" ||
               name == "--opl-log" || name == "--wav") {
      if (!take_value())
        return false;
      if (value.empty())
        return bad_value();
      (name == "--script"    ? options.script
       : name == "--record"  ? options.record
       : name == "--mpu-log" ? options.mpu_log
       : name == "--opl-log" ? options.opl_log
                             : options.wav) = value;
    } else if (name == "--scale") {
      if (!take_value())
        return false;
      // The scale must lie between 1 and 16 inclusive; for example 0 or 17 gives the bad-value
      // error.
      if (!parse_number(value, options.scale) || options.scale < 1 || options.scale > 16)
        return bad_value();
    } else if (name == "--phosphor") {
      if (!take_value())
        return false;
      if (value == "white")
        options.phosphor = Phosphor::white;
      else if (value == "green")
        options.phosphor = Phosphor::green;
      else if (value == "amber")
        options.phosphor = Phosphor::amber;
      else
        return bad_value();
    } else if (name == "--load" || name == "--kx-run") {
      // Hidden options are left out of passed_on. state_options and continuation_options rebuild
      // them from the parsed values.
      hidden = true; // passed on only while it still counts
      if (!take_value())
        return false;
      if (value.empty())
        return bad_value();
      (name == "--load" ? options.states.load : options.states.run_file) = value;
    } else if (name == "--kx-slot" || name == "--kx-script-at") {
      hidden = true;
      if (!take_value())
        return false;
      // Slots run from 0 to 9; anything else is a bad value.
      if (name == "--kx-slot" && (!parse_number(value, options.states.slot) ||
                                  options.states.slot < 0 || options.states.slot > 9))
        return bad_value();
      if (name == "--kx-script-at" && !parse_number(value, options.states.script_at))
        return bad_value();
    } else if (name == "--kx-loaded" || name == "--kx-append") {
      hidden = true;
      if (!no_value())
        return false;
      (name == "--kx-loaded" ? options.states.loaded : options.states.append) = true;
    } else if (name == kContinueOption) {
      hidden = true;
      if (!take_value())
        return false;
      if (!parse_continuation(value, options.continuation))
        return bad_value();
    } else if (name == kKeysOption) {
      hidden = true;
      if (!take_value())
        return false;
      if (!parse_keys(value, options.continuation.keys))
        return bad_value();
    } else {
      // The message quotes the whole word, with any "=value" included.
      error = "unknown option '" + printable(arg) + "'";
      return false;
    }
    // For "--scale 3" this copies both "--scale" and "3"; for "--scale=3" it copies the one word.
    if (!hidden)
      for (int j = first; j <= i; ++j)
        options.passed_on.push_back(argv[j]);
  }
  return true;
}

std::string usage(const char *program_name) {
  std::string text = "usage: ";
  text += program_name;
  text += " [options]\n"
          "  --headless         no window, no sound device; the clock is virtual\n"
          "  --script FILE      timed input and captures, one action per line:\n"
          "                       TICK key NAME [NAME...] | TICK type TEXT | TICK screen FILE\n"
          "                       TICK text FILE | TICK state FILE | TICK quit\n"
          "                       (TICK: timer interrupts, or TICK+MICROSECONDS after one)\n"
          "  --record FILE      write the run as a script that plays it again\n"
          "  --load STATE       start at a saved state (saves/PROGRAM-slotN.txt)\n"
          "  --no-fm            the machine has no FM card\n"
          "  --mpu401           the machine has an emulated MPU-401\n"
          "  --mpu-log FILE     every byte the MPU-401 receives: \"TICK command|data 0xHH\"\n"
          "  --opl-log FILE     every FM register write: \"TICK 0xRR 0xVV\"\n"
          "  --wav FILE         the FM output as a 16-bit stereo WAV file\n"
          "  --scale N          window size: N times 640x480\n"
          "  --fullscreen       start in full screen (Alt+Enter toggles)\n"
          "  --phosphor COLOUR  monochrome monitor: white, green or amber\n"
          "  --pause-unfocused  the machine stops while the window has no focus\n"
          "  --help             this text\n";
  return text;
}

// Matches either the bare option word or a word starting "--kx-continue=", so both ways of giving
// the value count.
bool continues_a_run(int argc, char **argv) {
  const std::string option = kContinueOption;
  for (int i = 1; i < argc; ++i)
    if (argv[i] == option || std::string(argv[i]).rfind(option + "=", 0) == 0)
      return true;
  return false;
}

// The slot is always written, even when it is the default; script_at is written only when
// positive, and empty names are left out. Each word uses the "--name=value" form that
// parse_options splits at '='.
std::vector<std::string> state_options(const StateOptions &states) {
  std::vector<std::string> out;
  if (!states.load.empty())
    out.push_back("--load=" + states.load);
  if (states.loaded)
    out.push_back("--kx-loaded");
  if (states.append)
    out.push_back("--kx-append");
  out.push_back("--kx-slot=" + std::to_string(states.slot));
  if (states.script_at > 0)
    out.push_back("--kx-script-at=" + std::to_string(states.script_at));
  if (!states.run_file.empty())
    out.push_back("--kx-run=" + states.run_file);
  return out;
}

// Gives one word "--kx-continue=TIME,TICKS,NEXT[,DUE...]", plus a keys word only when there are
// keys. Each key is four uppercase hex digits joined by commas, so {0x1E, 0x9E} becomes
// "--kx-keys=001E,009E".
std::vector<std::string> continuation_options(const Continuation &continuation) {
  std::string state = kContinueOption;
  state += '=' + std::to_string(continuation.time) + ',' + std::to_string(continuation.ticks) +
           ',' + std::to_string(continuation.script_next);
  for (size_t due : continuation.script_due)
    state += ',' + std::to_string(due);
  std::vector<std::string> out{state};
  if (!continuation.keys.empty()) {
    std::string keys = kKeysOption;
    char sep = '=';
    for (uint16_t word : continuation.keys) {
      // A 16-bit word needs at most four hex digits plus the NUL, so eight bytes always hold it.
      char hex[8];
      std::snprintf(hex, sizeof hex, "%04X", word);
      keys += sep;
      keys += hex;
      sep = ',';
    }
    out.push_back(keys);
  }
  return out;
}

} // namespace host
