#include "host/run/config/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/run/config/options.h"
#include "host/run/config/printable.h"
#include "host/run/config/regular_file.h"
#include "host/run/config/trimmed.h"

namespace host {

namespace {

// One line's option; false with `problem`. `bindings` gathers the file's
// bindings, so that a key bound on two lines is found.
bool parse_line(const std::string &line, Bindings &bindings, std::string &option,
                std::string &problem) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) {
    problem = "expected name=value, not '" + cut_short(line) + "'";
    return false;
  }
  std::string name = trimmed(line.substr(0, eq));
  std::string value = trimmed(line.substr(eq + 1));
  if (name.rfind("key.", 0) == 0 || name.rfind("button.", 0) == 0) {
    if (!bindings.add(name, value, problem))
      return false;
    option = "--bind=" + name + "=" + value;
    return true;
  }
  const OptionSpec *spec = find_option(name);
  // Bindings are lines of their own, checked against each other above.
  if (name == "bind") {
    problem = "unknown setting 'bind' (a binding is a line of its own: key.Space = J)";
    return false;
  }
  if (!spec || spec->use == OptionSpec::Use::hidden || spec->use == OptionSpec::Use::off) {
    problem = "unknown setting '" + cut_short(name) + "'";
    return false;
  }
  if (spec->use == OptionSpec::Use::run) {
    problem = "'" + name + "' belongs to one run: give it on the command line";
    return false;
  }
  if (!spec->value) {
    if (value != "yes" && value != "no") {
      problem = "bad value '" + cut_short(value) + "' for " + name + " (yes or no)";
      return false;
    }
    // Either way an option: a later line, or the command line, wins.
    option = "--" + std::string(value == "yes" ? spec->name : spec->off);
    return true;
  }
  // The option's own checks of its value, as on the command line.
  Options checked;
  if (!spec->set(checked, value)) {
    problem = "bad value '" + cut_short(value) + "' for " + name;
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
  Bindings bindings;
  size_t start = 0;
  for (int number = 1; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // A value is passed on as a C string, which a NUL would cut short.
    bool has_nul = line.find('\0') != std::string::npos;
    line = trimmed(line.substr(0, line.find('#')));
    if (line.empty() && !has_nul)
      continue;
    std::string option, problem = "a NUL byte in the line";
    if (has_nul || !parse_line(line, bindings, option, problem)) {
      error = printable(path) + ":" + std::to_string(number) + ": " + printable(problem);
      return false;
    }
    options.push_back(option);
  }
  return true;
}

bool read_settings(const std::string &path, std::vector<std::string> &options, std::string &error,
                   std::string &warning) {
  if (path.empty())
    return true;
  std::string text;
  RegularFileRead read = read_regular_file(path, kMaxSettingsSize, text);
  switch (read.status) {
  case RegularFileRead::Status::read:
    break;
  case RegularFileRead::Status::cannot:
    if (!read.found && (read.reason == ENOENT || read.reason == ENOTDIR))
      return true;
    // A folder on the way may not be searched (a HOME of another user):
    // as good as no file, but the player should know.
    if (!read.found && read.reason == EACCES) {
      warning = "cannot look for " + printable(path) + ": " + std::strerror(read.reason) +
                "; going on without settings";
      return true;
    }
    error = "cannot read " + printable(path) + ": " + std::strerror(read.reason);
    return false;
  case RegularFileRead::Status::not_regular:
    error = printable(path) + " is not a regular file";
    return false;
  case RegularFileRead::Status::too_large:
    error = printable(path) + " is larger than " + size_name(kMaxSettingsSize) +
            ": not a settings file";
    return false;
  }
  return parse_settings(text, path, options, error);
}

bool arguments_with_settings(int argc, char **argv, std::vector<std::string> &arguments,
                             std::string &error, std::string &warning) {
  arguments.assign(argv, argv + (argc > 0 ? 1 : 0));
  if (!continues_a_run(argc, argv) && !read_settings(settings_path(), arguments, error, warning))
    return false;
  arguments.insert(arguments.end(), argv + (argc > 0 ? 1 : 0), argv + argc);
  return true;
}

} // namespace host
