/*
 * Turns the options table into three documents: the roff OPTIONS list, the roff settings list and
 * a whole Markdown page. Each walks option_table() in order and skips what shown() hides. The
 * single off option that carries help stands for every off option in one entry. Help strings
 * become lines through help_lines and are then escaped for their format.
 */
#include "host/run/config/option_docs.h"

#include <vector>

#include "host/run/config/options.h"

namespace host {

namespace {

using Use = OptionSpec::Use;

// Hidden options never appear; an off option appears only when it carries help.
bool shown(const OptionSpec &option) {
  return option.use != Use::hidden && (option.use != Use::off || option.help);
}

// The help as lines to show: a line the usage indents further starts a line
// of its own (a list, an example); any other continues the one before.
std::vector<std::string> help_lines(const char *help) {
  std::vector<std::string> lines;
  std::string text = help;
  size_t start = 0;
  // The loop runs while start <= size, so the last piece after the final newline is still visited.
  // E.g. "a\n  b\nc" gives "a" and "b c": "  b" starts its own line without its indent, and "c"
  // joins it.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.rfind("  ", 0) == 0 || lines.empty())
      lines.push_back(line.substr(line.find_first_not_of(' ')));
    else
      lines.back() += ' ' + line;
  }
  return lines;
}

// The options that turn a lasting flag off, listed together under the first.
std::vector<const char *> off_names() {
  std::vector<const char *> names;
  for (const OptionSpec &option : option_table())
    if (option.use == Use::off)
      names.push_back(option.name);
  return names;
}

// roff: text as itself, never a request, with every backslash shown.
std::string roff_text(const std::string &text) {
  // A leading dot or apostrophe would make roff read the line as a request; the zero-width \&
  // before it keeps it text, and \e prints a backslash.
  std::string out = text[0] == '.' || text[0] == '\'' ? "\\&" : "";
  for (char c : text)
    out += c == '\\' ? std::string("\\e") : std::string(1, c);
  return out;
}

// An option's or setting's name in bold, its minus signs as minus signs.
std::string roff_name(const std::string &name) {
  std::string out = "\\fB";
  for (char c : name)
    out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out + "\\fR";
}

std::string roff_item(const std::string &tag, const char *help) {
  // .TP puts the tag on its own line with the help indented below; .br keeps each help line from
  // being filled into the one before.
  std::string out = ".TP\n" + tag + '\n';
  bool first = true;
  for (const std::string &line : help_lines(help)) {
    out += (first ? "" : ".br\n") + roff_text(line) + '\n';
    first = false;
  }
  return out;
}

// Markdown in a table's cell: a bar ends the cell even in a code span.
std::string md_code(const std::string &text) {
  // Inside backticks only the bar needs a backslash, since a table cell ends at any bar.
  std::string out = "`";
  for (char c : text)
    out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out + '`';
}

std::string md_text(const std::string &text) {
  std::string out;
  for (char c : text) {
    // Markdown markup characters, plus the bar, are each preceded by a backslash.
    if (std::string("\\`*_[]<|").find(c) != std::string::npos)
      out += '\\';
    out += c;
  }
  return out;
}

std::string setting_line(const OptionSpec &option) {
  // A flag setting shows yes|no, the two values the settings file takes for it.
  return std::string(option.name) + '=' + (option.value ? option.value : "yes|no");
}

} // namespace

std::string options_roff() {
  std::string out;
  for (const OptionSpec &option : option_table()) {
    // The page tells of --help with the command's own options.
    if (!shown(option) || option.name == std::string("help"))
      continue;
    std::string tag;
    // All off names are joined with commas under the one shown, e.g. \fB\-\-no\-fullscreen\fR,
    // \fB\-\-fm\fR and so on.
    if (option.use == Use::off) {
      for (const char *name : off_names())
        tag += (tag.empty() ? "" : ", ") + roff_name(std::string("--") + name);
    } else {
      tag = roff_name(std::string("--") + option.name);
      if (option.value)
        tag += std::string(" \\fI") + option.value + "\\fR";
    }
    out += roff_item(tag, option.help);
  }
  return out;
}

std::string settings_roff() {
  std::string out;
  for (const OptionSpec &option : option_table()) {
    if (option.use != Use::setting)
      continue;
    std::string tag = roff_name(option.name) + '=';
    // A flag lists its two literal values in bold; a valued setting shows its placeholder in
    // italic.
    tag += option.value ? std::string("\\fI") + option.value + "\\fR" : "\\fByes\\fR|\\fBno\\fR";
    out += roff_item(tag, option.help);
  }
  return out;
}

std::string options_markdown() {
  std::string out = "# Host options\n"
                    "\n"
                    "<!-- Written by scripts/gen-options-doc from the options table in\n"
                    "src/host/run/config/options.cpp: change the table, then run it. -->\n"
                    "\n"
                    "Every program takes these options, and so does the `kestrax` command,\n"
                    "which passes them on. An option with a setting is also a line of the\n"
                    "settings file, `${XDG_CONFIG_HOME:-~/.config}/kestrax/kestrax.conf`\n"
                    "(`NAME=VALUE`, or `NAME=yes` and `NAME=no` for a flag); the command line\n"
                    "wins over the file. The others belong to one run and are refused there.\n"
                    "\n"
                    "| option | setting | what it does |\n"
                    "|---|---|---|\n";
  for (const OptionSpec &option : option_table()) {
    if (!shown(option))
      continue;
    std::string name, setting;
    if (option.use == Use::off) {
      for (const char *off : off_names())
        name += (name.empty() ? "" : ", ") + md_code(std::string("--") + off);
    } else {
      name = md_code(std::string("--") + option.name + (option.value ? " " : "") +
                     (option.value ? option.value : ""));
    }
    if (option.use == Use::setting)
      setting = md_code(setting_line(option));
    std::string help;
    for (const std::string &line : help_lines(option.help))
      help += (help.empty() ? "" : "<br>") + md_text(line);
    out += "| " + name + " | " + setting + " | " + help + " |\n";
  }
  return out;
}

} // namespace host
