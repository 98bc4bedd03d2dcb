/*
 * Reads a games log into Entry values line by line, finding each field by its quoted key anywhere
 * in the line rather than with a JSON parser. A missing field, a negative count, or a line with
 * neither "finished":true nor "finished":false rejects the whole log, not just that line. Names
 * are cleaned with clean_name before they are stored.
 */
#include "hall/games.h"

#include <sstream>

#include "host/run/outputs/games_log.h"

namespace hall {

namespace {

std::optional<std::string> string_field(const std::string &line, const char *key) {
  // The value is read from just after the first "key":" in the line up to the next unescaped
  // quote; a line that ends before that quote gives nullopt.
  std::string quoted = std::string("\"") + key + "\":\"";
  size_t at = line.find(quoted);
  if (at == std::string::npos)
    return std::nullopt;
  std::string value;
  for (size_t i = at + quoted.size(); i < line.size(); ++i) {
    if (line[i] == '"')
      return value;
    // A backslash makes the next character literal, so \" gives a quote and \n gives a plain n.
    if (line[i] == '\\' && i + 1 < line.size())
      ++i;
    value += line[i];
  }
  return std::nullopt;
}

// A count of the log's: none when absent or negative.
std::optional<long long> count_field(const std::string &line, const char *key) {
  std::optional<long> value = host::number_field(line, key);
  if (!value || *value < 0)
    return std::nullopt;
  return *value;
}

} // namespace

std::optional<std::vector<Entry>> parse_games_log(const std::string &log) {
  std::vector<Entry> games;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty())
      continue;
    Entry e;
    std::optional<std::string> program = string_field(line, "program");
    std::optional<std::string> name = string_field(line, "name");
    std::optional<long long> score = count_field(line, "score");
    std::optional<long long> missions = count_field(line, "missions");
    std::optional<long long> ticks = count_field(line, "ticks");
    bool finished = line.find("\"finished\":true") != std::string::npos;
    if (!program || !name || !score || !missions || !ticks ||
        (!finished && line.find("\"finished\":false") == std::string::npos))
      return std::nullopt;
    // Games are numbered 0, 1, 2... in log order, blank lines not counted.
    e.game = static_cast<int>(games.size());
    e.program = *program;
    e.name = clean_name(*name);
    e.score = *score;
    e.missions = *missions;
    e.ticks = *ticks;
    e.finished = finished;
    games.push_back(e);
  }
  return games;
}

std::string clean_name(const std::string &name) {
  std::string clean;
  for (char c : name)
    clean += c >= 0x20 && c < 0x7F ? c : '?';
  size_t start = clean.find_first_not_of(' ');
  if (start == std::string::npos)
    return "";
  // Spaces are trimmed after the replacement, then the name is cut to 25 characters; a name of
  // only spaces, or an empty one, gives "".
  clean = clean.substr(start, clean.find_last_not_of(' ') - start + 1);
  return clean.substr(0, 25);
}

} // namespace hall
