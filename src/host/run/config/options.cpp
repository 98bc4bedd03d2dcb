/*
 * Holds the table of every command-line option and parses argv against it. Each OptionSpec pairs a
 * name, a value placeholder, a Use, help text and a setter that writes into Options and returns
 * false on a bad value. parse_options looks each argument up, takes its value after '=' or from
 * the next argument, calls the setter, and copies the arguments of non-hidden options other than
 * --load into passed_on. The hidden kx- options carry state to the program started next, and the
 * *_options writers at the end produce them in exactly the form their setters read.
 */
#include "host/run/config/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "host/run/aids/control_presets.h"
#include "host/run/config/printable.h"

namespace host {

namespace {

// Kept with their dashes for continues_a_run and the writers below; the table names them from the
// third character on by adding 2.
constexpr const char *kContinueOption = "--kx-continue";
constexpr const char *kKeysOption = "--kx-keys";
constexpr const char *kVideoOption = "--kx-video";
constexpr const char *kProgramsOption = "--kx-programs";
constexpr const char *kFollowOption = "--kx-follow";

// Accepts only the whole text as a number in `base`: empty text, trailing characters, a leading
// '+' or space, a minus on an unsigned type or overflow all fail. E.g. "12x" fails with end at
// 'x', and "-1" into a size_t fails.
template <typename T> bool parse_number(const std::string &text, T &value, int base = 10) {
  if (text.empty())
    return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() && end == text.data() + text.size();
}

// Always yields one part more than there are separators: "" gives {""}, "a,,b" gives {"a", "",
// "b"}. When at is npos, at - start reaches to the end.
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

// FD,TICKS,BYTES
bool parse_follow(Options &options, const std::string &text) {
  // Exactly three fields, and the descriptor must not be negative.
  std::vector<std::string> parts = split(text, ',');
  FollowOptions &follow = options.follow;
  return parts.size() == 3 && parse_number(parts[0], follow.fd) && follow.fd >= 0 &&
         parse_number(parts[1], follow.known_ticks) && parse_number(parts[2], follow.bytes);
}

// TIME,TICKS,NEXT[,DUE...]
bool parse_continuation(const std::string &text, Continuation &continuation) {
  // Three fixed fields, then any number of due entries, each read as a size_t: "T,2,7,9,12" gives
  // ticks 2, next 7 and due {9, 12}.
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
  // The program that passed it on was in tick TICKS: interrupt TICKS had
  // been served and the next one had not. Any other time would start the
  // clock where it can never reach its next interrupt.
  uint64_t tick_start = static_cast<uint64_t>(continuation.ticks) * pc::kTickPeriod;
  // The tick count is widened to 64 bits before multiplying. Time must lie in [TICKS*P,
  // (TICKS+1)*P) for period P. The subtraction runs only once time < tick_start is ruled out, so
  // it cannot wrap.
  if (continuation.time < tick_start || continuation.time - tick_start >= pc::kTickPeriod)
    return false;
  // active is set only once every field has parsed and the time fits; a failure may still leave
  // some fields and due entries written.
  continuation.active = true;
  return true;
}

// Each part is a hex word of at most 16 bits, as continuation_options writes them with %04X. Words
// are appended to what the vector already holds. An empty text fails, since split gives one empty
// part.
bool parse_keys(const std::string &text, std::vector<uint16_t> &keys) {
  for (const std::string &part : split(text, ',')) {
    uint16_t word;
    if (!parse_number(part, word, 16))
      return false;
    keys.push_back(word);
  }
  return true;
}

using Use = OptionSpec::Use;

// One instantiation per field and direction lets --X and --no-X share a field; the value text is
// ignored.
template <bool Options::*flag, bool on> bool set_flag(Options &options, const std::string &) {
  options.*flag = on;
  return true;
}

// The value is stored even when empty, but an empty one is then reported bad.
template <std::string Options::*path> bool set_path(Options &options, const std::string &value) {
  options.*path = value;
  return !value.empty();
}

// HOST:PORT, the port from 1 to 65535.
bool set_livesplit(Options &options, const std::string &value) {
  // rfind takes the last colon, so the host part may hold colons itself, and a colon at the start
  // means no host. E.g. "localhost:16834" passes, while ":16834" and "host:0" fail.
  size_t colon = value.rfind(':');
  int port = 0;
  if (colon == std::string::npos || colon == 0 || !parse_number(value.substr(colon + 1), port) ||
      port < 1 || port > 65535)
    return false;
  options.livesplit = value;
  return true;
}

bool set_scale(Options &options, const std::string &value) {
  // Scale is written even when out of range, and then refused unless it is 1 to 16.
  return parse_number(value, options.scale) && options.scale >= 1 && options.scale <= 16;
}

bool set_video(Options &options, const std::string &value) {
  VideoKind kind;
  // The name is kept whatever happens; success rests on video_kind_of accepting it, and the kind
  // it finds is not kept here.
  options.video = value;
  return video_kind_of(value, kind);
}

// WxH, even numbers (the video's colour planes take pixels in pairs).
bool set_video_size(Options &options, const std::string &value) {
  std::vector<std::string> parts = split(value, 'x');
  int &width = options.video_width, &height = options.video_height;
  // E.g. "1440x1080" passes. "1441x1080" fails for its odd width, "8x8" for being under 16, and
  // "1440x1080x2" for having three parts.
  return parts.size() == 2 && parse_number(parts[0], width) && parse_number(parts[1], height) &&
         width >= 16 && width <= 7680 && height >= 16 && height <= 4320 && width % 2 == 0 &&
         height % 2 == 0;
}

bool set_phosphor(Options &options, const std::string &value) {
  if (value == "white")
    options.phosphor = Phosphor::white;
  else if (value == "green")
    options.phosphor = Phosphor::green;
  else if (value == "amber")
    options.phosphor = Phosphor::amber;
  else
    return false;
  return true;
}

bool set_look(Options &options, const std::string &value) {
  if (value == "sharp")
    options.look = Look::sharp;
  else if (value == "crt")
    options.look = Look::crt;
  else
    return false;
  return true;
}

// KIND.GAMEKEY=NAMES, a binding line of the settings file.
bool set_binding(Options &options, const std::string &value) {
  // Split at the first '=', so NAMES may itself hold '='. The problem text is dropped here and
  // rebuilt by parse_options when this fails.
  size_t eq = value.find('=');
  std::string problem;
  return eq != std::string::npos &&
         options.bindings.add(value.substr(0, eq), value.substr(eq + 1), problem);
}

// The aids (run/aids/).
template <bool AidOptions::*flag, bool on>
bool set_aid_flag(Options &options, const std::string &) {
  options.aids.*flag = on;
  return true;
}

bool set_speed(Options &options, const std::string &value) {
  return parse_number(value, options.aids.speed) && options.aids.speed >= 25 &&
         options.aids.speed <= 100;
}

bool set_scan_ms(Options &options, const std::string &value) {
  return parse_number(value, options.aids.scan_ms) && options.aids.scan_ms >= 250 &&
         options.aids.scan_ms <= 10000;
}

// A preset's bindings come on top of the player's own lines.
bool set_controls(Options &options, const std::string &value) {
  // The preset's bindings go into the same Bindings the bind lines fill. The first one add refuses
  // fails the option, and those added before it stay.
  if (!controls_of_name(value, options.aids.controls))
    return false;
  std::string problem;
  for (const auto &[what, list] : preset_bindings(options.aids.controls))
    if (!options.bindings.add(what, list, problem))
      return false;
  return true;
}

// SPEED,PAUSED,TAKEN_OVER
bool parse_replay(const std::string &text, ReplayState &state) {
  // Paused and taken-over are read as unsigned 0 or 1, and speed must be below kSpeedCount;
  // "2,1,0" gives speed 2, paused and not taken over, when kSpeedCount is above 2.
  std::vector<std::string> parts = split(text, ',');
  unsigned paused = 0, over = 0;
  if (parts.size() != 3 || !parse_number(parts[0], state.speed) || state.speed < 0 ||
      state.speed >= kSpeedCount || !parse_number(parts[1], paused) || paused > 1 ||
      !parse_number(parts[2], over) || over > 1)
    return false;
  state.paused = paused == 1;
  state.taken_over = over == 1;
  return true;
}

bool set_slot(Options &options, const std::string &value) {
  // Slots run from 0 to 9.
  return parse_number(value, options.states.slot) && options.states.slot >= 0 &&
         options.states.slot <= 9;
}

// These flags can only be turned on; no option in the table turns them off.
template <bool StateOptions::*flag> bool set_state_flag(Options &options, const std::string &) {
  options.states.*flag = true;
  return true;
}

// In the order the usage lists them.
const OptionSpec kOptions[] = {
    {"headless", nullptr, Use::run, "no window, no sound device; the clock is virtual",
     set_flag<&Options::headless, true>},
    {"script", "FILE", Use::run,
     "timed input and captures, one action per line:\n"
     "  TICK key NAME [NAME...] | TICK type TEXT | TICK screen FILE\n"
     "  TICK text FILE | TICK state FILE | TICK quit\n"
     "  (TICK: timer interrupts, or TICK+MICROSECONDS after one)",
     set_path<&Options::script>},
    {"record", "FILE", Use::run, "write the run as a script that plays it again",
     set_path<&Options::record>},
    // Passed on to a program started in place only while the load goes on.
    {"replace-captures", nullptr, Use::run,
     "a recording's captures may replace files already there",
     set_flag<&Options::replace_captures, true>},
    {"load", "STATE", Use::run, "start at a saved state (saves/PROGRAM-slotN.txt)",
     [](Options &o, const std::string &v) { return !(o.states.load = v).empty(); }},
    {"no-fm", nullptr, Use::setting, "the machine has no FM card",
     set_flag<&Options::fm_card, false>, "fm"},
    {"mpu401", nullptr, Use::setting, "the machine has an emulated MPU-401",
     set_flag<&Options::mpu401, true>, "no-mpu401"},
    {"mpu-log", "FILE", Use::run, "every byte the MPU-401 receives: \"TICK command|data 0xHH\"",
     set_path<&Options::mpu_log>},
    {"opl-log", "FILE", Use::run, "every FM register write: \"TICK 0xRR 0xVV\"",
     set_path<&Options::opl_log>},
    {"wav", "FILE", Use::run, "the FM output as a 16-bit stereo WAV file", set_path<&Options::wav>},
    {"games-log", "FILE", Use::run,
     "one JSON line for each game: program, score, missions,\n"
     "  ticks, finished (false: left in play) and the name entered",
     set_path<&Options::games_log>},
    {"live", "URL", Use::run,
     "stream the run as it is played to the hall of fame at URL\n"
     "  (http://HOST:PORT), which anyone can watch",
     [](Options &o, const std::string &v) {
       o.live = v;
       return v.rfind("http://", 0) == 0 && v.size() > 7;
     }},
    {"achievements-log", "FILE", Use::run,
     "one JSON line for each achievement unlocked: tick, id,\n"
     "  program and hardcore (no load, rewind, take-over or slowed speed)",
     set_path<&Options::achievements_log>},
    {"splits-log", "FILE", Use::run,
     "one JSON line for each split of a game: game, part, ticks,\n"
     "  the tick it ended and the program",
     set_path<&Options::splits_log>},
    {"splits", nullptr, Use::setting,
     "a split timer over the picture: the part, against your best,\n"
     "  and the best possible time",
     set_flag<&Options::splits, true>, "no-splits"},
    {"livesplit", "HOST:PORT", Use::setting,
     "send the game's timing to a LiveSplit Server (its TCP\n"
     "  commands: starttimer, split, setgametime, reset)",
     set_livesplit},
    {"video", "FILE", Use::run,
     "the run as a video: .mp4 (H.264, AAC), .webm (VP9, Opus)\n"
     "or .mkv (lossless: H.264 RGB, FLAC)",
     set_video},
    {"video-size", "WxH", Use::setting, "the video's picture size (default 1440x1080)",
     set_video_size},
    {"scale", "N", Use::setting, "window size: N times 640x480", set_scale},
    {"fullscreen", nullptr, Use::setting, "start in full screen (Alt+Enter toggles)",
     set_flag<&Options::fullscreen, true>, "no-fullscreen"},
    {"phosphor", "COLOUR", Use::setting, "monochrome monitor: white, green or amber", set_phosphor},
    {"look", "LOOK", Use::setting, "the picture: sharp (default), or crt: the adapter's monitor",
     set_look},
    {"pause-unfocused", nullptr, Use::setting, "the machine stops while the window has no focus",
     set_flag<&Options::pause_unfocused, true>, "no-pause-unfocused"},
    {"speech", nullptr, Use::setting,
     "say the screens, the menu's choice and the name typed;\n"
     "F5 in play says the score, jets, mission and targets",
     set_aid_flag<&AidOptions::speech, true>, "no-speech"},
    {"speech-log", "FILE", Use::run, "each thing speech says, as a line: \"TICK words\"",
     [](Options &o, const std::string &v) { return !(o.aids.speech_log = v).empty(); }},
    {"speed", "PERCENT", Use::setting,
     "the window and the page run the machine at 25 to 100 percent\n"
     "of its pace; its time and every output stay the same",
     set_speed},
    {"calm", nullptr, Use::setting,
     "no full-screen flashes and no blinking text in the picture\n"
     "shown (captures, videos and recordings keep them)",
     set_aid_flag<&AidOptions::calm, true>, "no-calm"},
    {"colours", "VISION", Use::setting,
     "colours kept apart for protan, deutan, tritan or mono\n"
     "vision, or normal (the window, the page, the video)",
     [](Options &o, const std::string &v) { return vision_of_name(v, o.aids.colours); }},
    {"controls", "PRESET", Use::setting,
     "keyboard (default), one-hand-left, one-hand-right or\n"
     "one-switch: Space or Enter gives the key on offer",
     set_controls},
    {"flash-log", "FILE", Use::run,
     "headless: the flashes of the pictures as the window would\n"
     "show them, counted (\"flashes N\", \"seconds-with-too-many N\")",
     [](Options &o, const std::string &v) { return !(o.aids.flash_log = v).empty(); }},
    {"scan-ms", "N", Use::setting, "one switch: each key is on offer N ms (default 1000)",
     set_scan_ms},
    // The usage shows these in one line, under the first.
    {"no-fullscreen", nullptr, Use::off, "turn a setting off again (the last one given wins)",
     set_flag<&Options::fullscreen, false>},
    {"fm", nullptr, Use::off, nullptr, set_flag<&Options::fm_card, true>},
    {"no-mpu401", nullptr, Use::off, nullptr, set_flag<&Options::mpu401, false>},
    {"no-pause-unfocused", nullptr, Use::off, nullptr, set_flag<&Options::pause_unfocused, false>},
    {"no-speech", nullptr, Use::off, nullptr, set_aid_flag<&AidOptions::speech, false>},
    {"no-calm", nullptr, Use::off, nullptr, set_aid_flag<&AidOptions::calm, false>},
    {"no-splits", nullptr, Use::off, nullptr, set_flag<&Options::splits, false>},
    {"bind", "KIND.GAMEKEY=NAMES", Use::run,
     "in play, these keys or controller buttons give GAMEKEY\n"
     "  (key.Space=Left Ctrl,J or button.Space=x; settings file:\n"
     "  key.Space = Left Ctrl, J; key.Space = hold J: fire while\n"
     "  J is held)",
     set_binding},
    {"help", nullptr, Use::run, "this text", set_flag<&Options::help, true>},
    {kContinueOption + 2, "TIME,TICKS,NEXT[,DUE...]", Use::hidden, nullptr,
     [](Options &o, const std::string &v) { return parse_continuation(v, o.continuation); }},
    {kVideoOption + 2, "FD,PID,STARTED", Use::hidden, nullptr,
     [](Options &o, const std::string &v) { return !(o.continuation.video = v).empty(); }},
    {kKeysOption + 2, "WORD[,WORD...]", Use::hidden, nullptr,
     [](Options &o, const std::string &v) { return parse_keys(v, o.continuation.keys); }},
    {kProgramsOption + 2, "NAME[,NAME...]", Use::hidden, nullptr,
     [](Options &o, const std::string &v) {
       // Every name must be 1 to 16 letters or digits; an empty entry, as from a doubled comma,
       // fails.
       o.continuation.programs = split(v, ',');
       // Program names as the recording writes them: letters and digits.
       for (const std::string &name : o.continuation.programs)
         if (name.empty() || name.size() > 16 || !std::all_of(name.begin(), name.end(), [](char c) {
               // The cast to uint8_t keeps isalnum defined for bytes above 127 where char is
               // signed.
               return std::isalnum(uint8_t(c));
             }))
           return false;
       return true;
     }},
    {kFollowOption + 2, "FD,TICKS,BYTES", Use::hidden, nullptr, parse_follow},
    // The host's states, as the program started next takes them on.
    {"kx-slot", "N", Use::hidden, nullptr, set_slot},
    {"kx-script-at", "N", Use::hidden, nullptr,
     [](Options &o, const std::string &v) { return parse_number(v, o.states.script_at); }},
    {"kx-run", "FILE", Use::hidden, nullptr,
     [](Options &o, const std::string &v) { return !(o.states.run_file = v).empty(); }},
    // A live run the program this one replaced was streaming.
    {"kx-live-run", "FILE", Use::hidden, nullptr,
     [](Options &o, const std::string &v) { return !(o.live_run = v).empty(); }},
    {"kx-loaded", nullptr, Use::hidden, nullptr, set_state_flag<&StateOptions::loaded>},
    {"kx-append", nullptr, Use::hidden, nullptr, set_state_flag<&StateOptions::append>},
    {"kx-rewound", nullptr, Use::hidden, nullptr, set_state_flag<&StateOptions::rewound>},
    // A watched recording, and the player's keys of a headless test.
    {"kx-replay", "SPEED,PAUSED,TAKEN_OVER", Use::hidden, nullptr,
     [](Options &o, const std::string &v) { return parse_replay(v, o.replay.state); }},
    {"kx-keyboard", "FILE", Use::hidden, nullptr,
     [](Options &o, const std::string &v) { return !(o.replay.keyboard = v).empty(); }},
    {"kx-keyboard-at", "N", Use::hidden, nullptr,
     [](Options &o, const std::string &v) { return parse_number(v, o.replay.keyboard_at); }},
};

// Where the usage's descriptions begin, after "  --NAME VALUE".
constexpr size_t kHelpColumn = 21;

} // namespace

// The span covers the whole array, hidden and off options included, in table order.
std::span<const OptionSpec> option_table() {
  return kOptions;
}

// Linear search by the name without its dashes; nullptr when none matches.
const OptionSpec *find_option(const std::string &name) {
  for (const OptionSpec &option : kOptions)
    if (name == option.name)
      return &option;
  return nullptr;
}

bool parse_options(int argc, char **argv, Options &options, std::string &error) {
  for (int i = 1; i < argc; ++i) {
    // first marks where this option began, so a value taken from the next argument is passed on
    // together with it.
    const int first = i;
    std::string arg = argv[i];
    std::string name = arg, value;
    bool has_value = false;
    // Only an argument starting with "--" is split at its first '='. "--bind=key.Space=J" gives
    // name "--bind" and value "key.Space=J", while "-h=x" stays whole and is unknown.
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      has_value = true;
    }
    const OptionSpec *option = nullptr;
    // -h is the only short form; anything else without two leading dashes is unknown.
    if (name == "-h")
      option = find_option("help");
    else if (name.rfind("--", 0) == 0)
      option = find_option(name.substr(2));
    if (!option) {
      error = "unknown option '" + printable(cut_short(arg)) + "'";
      return false;
    }
    if (!option->value && has_value) {
      error = "option " + printable(name) + " takes no value";
      return false;
    }
    // Without '=', the next argument is taken whole even if it starts with dashes, so "--script
    // --headless" sets the script to "--headless".
    if (option->value && !has_value) {
      if (i + 1 >= argc) {
        error = "option " + printable(name) + " needs a value";
        return false;
      }
      value = argv[++i];
    }
    if (!option->set(options, value)) {
      error = "bad value '" + printable(cut_short(value)) + "' for option " + printable(name);
      // A binding says what is wrong with it (a key bound twice, a host's key).
      if (size_t eq = value.find('='); option->set == set_binding && eq != std::string::npos) {
        std::string problem;
        Bindings again = options.bindings;
        again.add(value.substr(0, eq), value.substr(eq + 1), problem);
        error += ": " + printable(problem);
      }
      return false;
    }
    // Hidden options and --load are not passed on; state_options and the other writers below
    // produce those instead. The setters are compared because only --load has that lambda. The
    // copy runs from first to i, so "--scale 2" passes both words.
    if (option->use != Use::hidden && option->set != find_option("load")->set)
      for (int j = first; j <= i; ++j)
        options.passed_on.push_back(argv[j]);
  }
  return true;
}

std::string usage(const char *program_name) {
  std::string text = "usage: ";
  text += program_name;
  text += " [options]\n";
  for (const OptionSpec &option : kOptions) {
    // Hidden options and off options without help are skipped. The one off option with help prints
    // every off name on its own line, and its help begins on the next line at the help column.
    if (option.use == Use::hidden || (option.use == Use::off && !option.help))
      continue;
    std::string line = "  --";
    line += option.name;
    if (option.use == Use::off) {
      for (const OptionSpec &other : kOptions)
        if (other.use == Use::off && &other != &option)
          line += std::string(", --") + other.name;
      text += line + '\n';
      line.clear();
    }
    if (option.value) {
      line += ' ';
      line += option.value;
    }
    // The name is padded to column 21, or followed by one space when longer. "  --video-size WxH"
    // is 18 characters and gets 3 spaces; "  --achievements-log FILE" is 25 and gets 1.
    line.resize(std::max(line.size() + 1, kHelpColumn), ' ');
    // Each help line follows the padded name or, after the first, 21 spaces. The help's own
    // leading spaces are kept, so "  TICK key ..." sits two further in. Every option that reaches
    // this loop in the table above has help.
    for (const char *help = option.help; *help;) {
      const char *end = std::strchr(help, '\n');
      size_t length = end ? static_cast<size_t>(end - help) : std::strlen(help);
      text += line;
      text.append(help, length);
      text += '\n';
      line.assign(kHelpColumn, ' ');
      // After the last line the pointer steps onto the terminating null, which ends the loop.
      help += end ? length + 1 : length;
    }
  }
  return text;
}

// Matches the option bare or followed by '=', without parsing any other argument.
bool continues_a_run(int argc, char **argv) {
  const std::string option = kContinueOption;
  for (int i = 1; i < argc; ++i)
    if (argv[i] == option || std::string(argv[i]).rfind(option + "=", 0) == 0)
      return true;
  return false;
}

// The slot is always written, script_at only when above 0, and the flags only when set, in the
// forms --load and the kx- setters read.
std::vector<std::string> state_options(const StateOptions &states) {
  std::vector<std::string> out;
  if (!states.load.empty())
    out.push_back("--load=" + states.load);
  if (states.loaded)
    out.push_back("--kx-loaded");
  if (states.append)
    out.push_back("--kx-append");
  if (states.rewound)
    out.push_back("--kx-rewound");
  out.push_back("--kx-slot=" + std::to_string(states.slot));
  if (states.script_at > 0)
    out.push_back("--kx-script-at=" + std::to_string(states.script_at));
  if (!states.run_file.empty())
    out.push_back("--kx-run=" + states.run_file);
  return out;
}

std::vector<std::string> replay_options(const ReplayOptions &replay) {
  std::vector<std::string> out;
  // --kx-replay is written only when the state differs from a default ReplayState, with paused and
  // taken-over as 1 or 0. A keyboard file is always written together with its position.
  if (replay.state != ReplayState{})
    out.push_back("--kx-replay=" + std::to_string(replay.state.speed) + "," +
                  (replay.state.paused ? "1" : "0") + "," + (replay.state.taken_over ? "1" : "0"));
  if (!replay.keyboard.empty()) {
    out.push_back("--kx-keyboard=" + replay.keyboard);
    out.push_back("--kx-keyboard-at=" + std::to_string(replay.keyboard_at));
  }
  return out;
}

// The form parse_follow reads: FD,TICKS,BYTES.
std::string follow_option(const FollowOptions &follow) {
  return std::string(kFollowOption) + "=" + std::to_string(follow.fd) + "," +
         std::to_string(follow.known_ticks) + "," + std::to_string(follow.bytes);
}

// --kx-continue is always written; keys, video and programs follow only when present. Keys are
// four hex digits each, e.g. {0x1C0D, 0x20} gives "--kx-keys=1C0D,0020", which parse_keys reads
// back in base 16.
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
      char hex[8];
      std::snprintf(hex, sizeof hex, "%04X", word);
      keys += sep;
      keys += hex;
      sep = ',';
    }
    out.push_back(keys);
  }
  if (!continuation.video.empty())
    out.push_back(std::string(kVideoOption) + "=" + continuation.video);
  // Names are joined with commas, the separator the kx-programs setter splits on.
  if (!continuation.programs.empty()) {
    std::string programs = kProgramsOption;
    char sep = '=';
    for (const std::string &name : continuation.programs) {
      programs += sep + name;
      sep = ',';
    }
    out.push_back(programs);
  }
  return out;
}

} // namespace host
