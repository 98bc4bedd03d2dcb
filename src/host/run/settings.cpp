/*
 * Builds the argument list a run starts with by putting options from a settings file between the
 * program path and the command line's own arguments. The file lives under XDG_CONFIG_HOME, or else
 * HOME/.config. Each line of the form name=value is turned into the option text the command line
 * would give, after the same checks that option's setter makes. A run that continues another run
 * reads no settings file.
 */
#include "host/run/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/run/options.h"
#include "host/run/printable.h"

namespace host {

namespace {

// Strips spaces, tabs and carriage returns from both ends, so files with CRLF line endings parse
// too. A line that is all blank gives "".
std::string trimmed(const std::string &text) {
  const char *space = " \t\r";
  size_t first = text.find_first_not_of(space);
  if (first == std::string::npos)
    return "";
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// One line's option ("" for a flag that is off); false with `problem`.
bool parse_line(const std::string &line, std::string &option, std::string &problem) {
  // Splits at the first '=', so the value may hold more: "a=b=c" names a with the value "b=c".
  size_t eq = line.find('=');
  if (eq == std::string::npos) {
    problem = "expected name=value, not '" + line + "'";
    return false;
  }
  std::string name = trimmed(line.substr(0, eq));
  std::string value = trimmed(line.substr(eq + 1));
  const OptionSpec *spec = find_option(name);
  if (!spec || spec->use == OptionSpec::Use::hidden) {
    problem = "unknown setting '" + name + "'";
    return false;
  }
  if (spec->use == OptionSpec::Use::run) {
    problem = "'" + name + "' belongs to one run: give it on the command line";
    return false;
  }
  // For a flag, "yes" becomes "--name" and "no" becomes "", which parse_settings drops.
  if (!spec->value) {
    if (value != "yes" && value != "no") {
      problem = "bad value '" + value + "' for " + name + " (yes or no)";
      return false;
    }
    option = value == "yes" ? "--" + name : "";
    return true;
  }
  // The option's own checks of its value, as on the command line.
  Options checked;
  // Options is a throwaway here: only whether the setter accepts the value counts, and the option
  // is passed on as text.
  if (!spec->set(checked, value)) {
    problem = "bad value '" + value + "' for " + name;
    return false;
  }
  option = "--" + name + "=" + value;
  return true;
}

} // namespace

std::string settings_path() {
  std::string folder;
  const char *config = std::getenv("XDG_CONFIG_HOME");
  const char *home = std::getenv("HOME");
  // Relative folders are ignored, as the base directory rules say.
  if (config && config[0] == '/')
    folder = config;
  else if (home && home[0] == '/')
    folder = std::string(home) + "/.config";
  else
    return "";
  return folder + "/kestrax/kestrax.conf";
}

bool parse_settings(const std::string &text, const std::string &path,
                    std::vector<std::string> &options, std::string &error) {
  size_t start = 0;
  // Every line is counted, blank and comment lines too, so an error names the file's own line. A
  // last line without a newline ends at the text's end.
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // A '#' anywhere starts a comment, so no value can hold '#'.
    line = trimmed(line.substr(0, line.find('#')));
    if (line.empty())
      continue;
    std::string option, problem;
    if (!parse_line(line, option, problem)) {
      error = printable(path) + ":" + std::to_string(number) + ": " + printable(problem);
      return false;
    }
    if (!option.empty())
      options.push_back(option);
  }
  return true;
}

bool read_settings(const std::string &path, std::vector<std::string> &options, std::string &error) {
  if (path.empty())
    return true;
  FILE *file = std::fopen(path.c_str(), "re");
  if (!file) {
    // A missing file, or a path part that is not a folder, means no settings rather than an error.
    if (errno == ENOENT || errno == ENOTDIR)
      return true;
    error = "cannot read " + printable(path) + ": " + std::strerror(errno);
    return false;
  }
  std::string text;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    text.append(buffer, got);
  bool failed = std::ferror(file);
  // errno is kept before fclose, which may change it.
  int reason = errno;
  std::fclose(file);
  if (failed) {
    error = "cannot read " + printable(path) + ": " + std::strerror(reason);
    return false;
  }
  return parse_settings(text, path, options, error);
}

bool arguments_with_settings(int argc, char **argv, std::vector<std::string> &arguments,
                             std::string &error) {
  // With argv {prog, --x} and settings giving --y, the result is {prog, --y, --x}.
  arguments.assign(argv, argv + (argc > 0 ? 1 : 0));
  if (!continues_a_run(argc, argv) && !read_settings(settings_path(), arguments, error))
    return false;
  arguments.insert(arguments.end(), argv + (argc > 0 ? 1 : 0), argv + argc);
  return true;
}

} // namespace host
