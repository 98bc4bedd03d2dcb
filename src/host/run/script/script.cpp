/*
 * Parses script text into timed Actions, plus a RecordedRun of build, program, file and note
 * lines, and formats file contents back into that line form. parse_script reads the file under a
 * size limit and hands the text to parse_script_text. That function splits lines itself, rejects
 * control bytes, skips blank lines and # comments, and sends untimed lines to parse_run_line and
 * timed ones to parse_line. It checks that ticks and fine times never go backwards.
 * check_recorded_times is a separate pass that bounds each action's time and the gap before it.
 */
#include "host/run/script/script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "host/run/config/printable.h"
#include "host/run/config/regular_file.h"
#include "host/run/input/key_names.h"

namespace host {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t';
}

// Splits off the next word of `rest`; `rest` keeps what follows the single
// separating blank. A view moves on without copying what is left, so a
// line of many words is split in linear time.
std::string next_word(std::string_view &rest) {
  size_t start = 0;
  while (start < rest.size() && is_space(rest[start]))
    ++start;
  size_t end = start;
  while (end < rest.size() && !is_space(rest[end]))
    ++end;
  std::string word(rest.substr(start, end - start));
  // Dropping end + 1 also removes the one blank after the word, so for type a second blank stays
  // in rest as text; at the view's end only end is dropped.
  rest.remove_prefix(end < rest.size() ? end + 1 : end);
  return word;
}

// A script is plain text: a control byte (a NUL would cut a file name
// short) is a mistake; tab is a blank like space.
std::optional<char> control_byte(const std::string &line) {
  for (char c : line) {
    auto byte = static_cast<unsigned char>(c);
    // Any byte below 0x20 except tab counts, and so does DEL; bytes of 0x80 and above pass.
    if ((byte < 0x20 && c != '\t') || byte == 0x7F)
      return c;
  }
  return std::nullopt;
}

std::string trimmed(std::string_view text) {
  size_t start = 0, end = text.size();
  while (start < end && is_space(text[start]))
    ++start;
  while (end > start && is_space(text[end - 1]))
    --end;
  return std::string(text.substr(start, end - start));
}

bool is_hex_digit(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

int hex_value(char c) {
  // Needs a digit already checked; for letters, OR with 0x20 lowers the case, so 'B' and 'b' both
  // give 11.
  return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// A name or an identity: one word of letters, digits and . _ -
bool plain_word(const std::string &word) {
  if (word.empty() || word.size() > 64)
    return false;
  for (char c : word)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
      return false;
  return true;
}

// "none", or "SIZE HEX" with exactly SIZE bytes.
std::optional<std::optional<std::string>> parse_file_contents(std::string_view rest) {
  std::string first = next_word(rest);
  if (first == "none") {
    if (!trimmed(rest).empty())
      return std::nullopt;
    // The outer optional says the text parsed; the inner one is empty for "none". in_place is
    // needed because a plain nullopt would read as a parse failure.
    return std::optional<std::optional<std::string>>(std::in_place, std::nullopt);
  }
  size_t size = 0;
  // At most seven digits keeps stoul in range and SIZE below ten million; an empty or non-digit
  // SIZE fails.
  if (first.empty() || first.size() > 7 ||
      first.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  size = std::stoul(first);
  std::string hex = next_word(rest);
  // The hex must be exactly twice SIZE digits with nothing after it: "2 0AFF" gives the bytes 0x0A
  // and 0xFF, while "2 0AF" fails.
  if (!trimmed(rest).empty() || hex.size() != 2 * size)
    return std::nullopt;
  std::string data(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    if (!is_hex_digit(hex[2 * i]) || !is_hex_digit(hex[2 * i + 1]))
      return std::nullopt;
    data[i] = static_cast<char>(hex_value(hex[2 * i]) << 4 | hex_value(hex[2 * i + 1]));
  }
  return std::optional<std::string>(data);
}

// A line without a tick; returns the problem, or "" when it is fine.
std::string parse_run_line(const std::string &verb, std::string_view rest, RecordedRun &run) {
  std::string word = next_word(rest);
  if (verb == "file") {
    if (!plain_word(word))
      return "file needs a plain file name";
    std::optional<std::optional<std::string>> contents = parse_file_contents(rest);
    if (!contents)
      return "the contents of " + word + " do not parse (cut short?)";
    run.files.emplace(word, *contents); // the first line of a name counts
    return "";
  }
  // build and program take exactly one plain word. Each program line is appended in order; a later
  // build line replaces the earlier one.
  if (!plain_word(word) || !trimmed(rest).empty())
    return verb + " needs one plain word";
  if (verb == "build")
    run.build = word;
  else
    run.programs.push_back(word);
  return "";
}

// One line into `action`, or a note into `note`; returns the problem, or ""
// when it is fine.
std::string parse_line(std::string_view rest, Action &action, std::optional<std::string> &note) {
  std::string tick = next_word(rest);
  std::optional<ScriptTime> time = parse_script_time(tick);
  if (!time)
    return std::string("'")
        .append(cut_short(tick))
        .append("' is not a tick number or TICK+MICROSECONDS");
  action.tick = time->tick;
  action.after = time->after;
  std::string verb = next_word(rest);
  if (verb == "key") {
    action.kind = Action::Kind::keys;
    // An empty word comes only at the end of the line, since next_word skips blanks first.
    for (std::string name = next_word(rest); !name.empty(); name = next_word(rest)) {
      std::optional<Keystroke> key = keystroke_for_name(name);
      if (!key)
        return "unknown key name '" + cut_short(name) + "'";
      action.keys.push_back(*key);
    }
    if (action.keys.empty())
      return "key needs at least one key name";
  } else if (verb == "type") {
    action.kind = Action::Kind::keys;
    // Every character left in rest, trailing blanks included, goes to keystroke_for_character.
    for (char c : rest) {
      std::optional<Keystroke> key = keystroke_for_character(c);
      if (!key)
        return "type takes printable characters only";
      action.keys.push_back(*key);
    }
    if (action.keys.empty())
      return "type needs a text";
  } else if (verb == "screen" || verb == "text" || verb == "state") {
    action.kind = verb == "screen" ? Action::Kind::screen
                  : verb == "text" ? Action::Kind::text
                                   : Action::Kind::state;
    // The trimmed rest is one file name, so a name may hold inner blanks.
    action.file = trimmed(rest);
    if (action.file.empty())
      return verb + " needs a file name";
  } else if (verb == "quit") {
    action.kind = Action::Kind::quit;
    if (!trimmed(rest).empty())
      return "quit takes nothing after it";
  } else if (verb == "note") {
    // A note leaves action.kind as it is; the caller sees note set and stores it in the run
    // instead of adding an action.
    note = trimmed(rest);
    if (!plain_word(*note))
      return "note needs one plain word";
  } else if (verb == "saved") {
    // saved stays an action naming a program, though the recorder's action writes nothing for it.
    action.kind = Action::Kind::saved;
    action.file = trimmed(rest);
    if (!plain_word(action.file))
      return "saved needs the program's name";
  } else if (verb.empty()) {
    return "an action is missing after the tick";
  } else {
    return "unknown action '" + cut_short(verb) + "'";
  }
  return "";
}

} // namespace

bool parse_script_text(const std::string &text, const std::string &path,
                       std::vector<Action> &actions, std::string &error, RecordedRun *run) {
  RecordedRun ignored;
  // With no run given, build, program, file and note lines still parse, into a local copy that is
  // dropped.
  if (!run)
    run = &ignored;
  // At most an action a line: the list never grows beyond that.
  actions.reserve(actions.size() + size_t(std::count(text.begin(), text.end(), '\n')) + 1);
  // Ticks must not decrease, nor fine times within a tick.
  uint32_t last_tick = 0;
  std::optional<pc::Time> last_after;
  std::string line;
  size_t start = 0;
  // The loop runs while text remains, so a final newline adds no empty line. number counts every
  // line, blank and comment included, for messages.
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    line.assign(text, start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    // Control bytes are checked on the whole line before the comment test, so one inside a #
    // comment still fails.
    if (std::optional<char> c = control_byte(line)) {
      error = printable(path) + ":" + std::to_string(number) + ": control character " +
              printable(std::string(1, *c)) + " (a script is plain text)";
      return false;
    }
    std::string content = trimmed(line);
    if (content.empty() || content[0] == '#')
      continue;
    std::string_view rest = content;
    std::string verb = next_word(rest);
    // Lines opened by build, program or file carry no tick and are handled before any tick is
    // parsed.
    if (verb == "build" || verb == "program" || verb == "file") {
      std::string problem = parse_run_line(verb, rest, *run);
      if (!problem.empty()) {
        error = printable(path) + ":" + std::to_string(number) + ": " + printable(problem);
        return false;
      }
      continue;
    }
    Action action{};
    action.line = number;
    // Leading blanks go; the text of `type` keeps its trailing ones.
    std::optional<std::string> note;
    std::string problem =
        parse_line(std::string_view(line).substr(line.find(content[0])), action, note);
    // Ticks compare across lines, while fine times compare only within one tick, because a new
    // tick clears last_after. So 5+300 then 5+200 fails, and 5+300 then 6+100 passes.
    if (problem.empty() && action.tick < last_tick)
      problem =
          "tick " + std::to_string(action.tick) + " comes after tick " + std::to_string(last_tick);
    if (problem.empty() && action.tick > last_tick)
      last_after.reset();
    if (problem.empty() && action.after && last_after && *action.after < *last_after)
      problem = "time " + format_script_time({action.tick, action.after}) + " comes after " +
                format_script_time({action.tick, last_after});
    if (!problem.empty()) {
      error = printable(path) + ":" + std::to_string(number) + ": " + printable(problem);
      return false;
    }
    // Notes take part in the ordering too, since last_tick moves before a note is set aside.
    last_tick = action.tick;
    if (action.after)
      last_after = action.after;
    if (note) {
      run->notes.push_back(*note); // a mark for the reader: nothing to do
      run->note_ticks.push_back(action.tick);
      continue;
    }
    actions.push_back(std::move(action));
  }
  return true;
}

// Unlike parse_script, this has no size limit, and error gets only the system's reason without the
// path. On false, text may hold part of the file.
bool read_whole_file(const std::string &path, std::string &text, std::string &error) {
  // Read to its end, so that a folder or a read error is a file that
  // cannot be read, never an empty one.
  FILE *file = std::fopen(path.c_str(), "rbe");
  int reason = errno;
  text.clear();
  if (file) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      text.append(buffer, n);
    // A read that stopped on an error gives its errno; a clean end of file gives 0.
    reason = std::ferror(file) ? errno : 0;
    std::fclose(file);
  }
  if (!file || reason != 0) {
    error = std::strerror(reason);
    return false;
  }
  return true;
}

bool parse_script(const std::string &path, std::vector<Action> &actions, std::string &error,
                  RecordedRun *run) {
  std::string text;
  // Any status other than read becomes one error line, with the problem worded against
  // kMaxScriptSize.
  RegularFileRead read = read_regular_file(path, kMaxScriptSize, text);
  if (read.status != RegularFileRead::Status::read) {
    error =
        printable(path) + ": cannot read the script: " + regular_file_problem(read, kMaxScriptSize);
    return false;
  }
  return parse_script_text(text, path, actions, error, run);
}

bool check_recorded_times(const std::vector<Action> &actions, const std::string &path,
                          std::string &error) {
  pc::Time before = 0;
  for (const Action &action : actions) {
    // An action's time is its tick's start plus its fine time, zero when it has none.
    pc::Time at = tick_time(action.tick) + action.after.value_or(0);
    std::string problem;
    // The gap is measured only forward, so a time at or before the latest earlier one never fails
    // the quiet limit.
    if (at > kMaxRecordedTime)
      problem = "tick " + std::to_string(action.tick) +
                " is more than a day of game time from the start (a recording or a state "
                "lasts a day at most)";
    else if (at > before && at - before > kMaxQuietTime)
      problem = "tick " + std::to_string(action.tick) +
                " comes more than an hour of game time after the line before it (a recording "
                "or a state waits an hour at most)";
    if (!problem.empty()) {
      error = printable(path) + ":" + std::to_string(action.line) + ": " + problem;
      return false;
    }
    // A fine time may reach past the next tick's start.
    before = std::max(before, at);
  }
  return true;
}

std::string format_file_contents(const std::optional<std::string> &contents) {
  // No contents is written "none", which parse_file_contents reads back as an empty inner
  // optional.
  if (!contents)
    return "none";
  static const char kDigits[] = "0123456789ABCDEF";
  // The byte count comes first, then two uppercase hex digits per byte: bytes 0x0A and 0xFF give
  // "2 0AFF".
  std::string text = std::to_string(contents->size()) + " ";
  for (char c : *contents) {
    auto byte = static_cast<unsigned char>(c);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

} // namespace host
