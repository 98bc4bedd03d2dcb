#include "host/run/script.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string_view>

#include "host/run/key_names.h"
#include "host/run/printable.h"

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
  rest.remove_prefix(end < rest.size() ? end + 1 : end);
  return word;
}

// A script is plain text: a control byte (a NUL would cut a file name
// short) is a mistake; tab is a blank like space.
std::optional<char> control_byte(const std::string &line) {
  for (char c : line) {
    auto byte = static_cast<unsigned char>(c);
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

// One line into `action`; returns the problem, or "" when it is fine.
std::string parse_line(std::string_view rest, Action &action) {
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
    action.file = trimmed(rest);
    if (action.file.empty())
      return verb + " needs a file name";
  } else if (verb == "quit") {
    action.kind = Action::Kind::quit;
    if (!trimmed(rest).empty())
      return "quit takes nothing after it";
  } else if (verb.empty()) {
    return "an action is missing after the tick";
  } else {
    return "unknown action '" + cut_short(verb) + "'";
  }
  return "";
}

} // namespace

bool parse_script_text(const std::string &text, const std::string &path,
                       std::vector<Action> &actions, std::string &error) {
  std::istringstream in(text);
  std::string line;
  // Ticks must not decrease, nor fine times within a tick.
  uint32_t last_tick = 0;
  std::optional<pc::Time> last_after;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (std::optional<char> c = control_byte(line)) {
      error = printable(path) + ":" + std::to_string(number) + ": control character " +
              printable(std::string(1, *c)) + " (a script is plain text)";
      return false;
    }
    std::string content = trimmed(line);
    if (content.empty() || content[0] == '#')
      continue;
    Action action{};
    action.line = number;
    // Leading blanks go; the text of `type` keeps its trailing ones.
    std::string problem = parse_line(std::string_view(line).substr(line.find(content[0])), action);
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
    last_tick = action.tick;
    if (action.after)
      last_after = action.after;
    actions.push_back(std::move(action));
  }
  return true;
}

bool parse_script(const std::string &path, std::vector<Action> &actions, std::string &error) {
  // Read to its end, so that a folder or a read error is a script that
  // cannot be read, never an empty one.
  FILE *file = std::fopen(path.c_str(), "rbe");
  int reason = errno;
  std::string text;
  if (file) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
      text.append(buffer, n);
    reason = std::ferror(file) ? errno : 0;
    std::fclose(file);
  }
  if (!file || reason != 0) {
    error = printable(path) + ": cannot read the script: " + std::strerror(reason);
    return false;
  }
  return parse_script_text(text, path, actions, error);
}

} // namespace host
