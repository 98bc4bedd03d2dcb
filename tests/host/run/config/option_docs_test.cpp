// The options table written out for readers: the manual pages' lists and
// docs/options.md show what the usage shows, call settings what the
// settings file takes, and keep their own markup whole.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/run/config/option_docs.h"
#include "host/run/config/options.h"
#include "host/run/config/settings.h"

namespace {

using Use = host::OptionSpec::Use;

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::string roff_name(std::string name) {
  std::string out;
  for (char c : name)
    out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

bool contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

TEST(OptionDocs, ShowWhatTheUsageShowsAndTheSettingsTheFileTakes) {
  const std::string usage = host::usage("KXSTART");
  const std::string options = host::options_roff(), settings = host::settings_roff();
  const std::string markdown = host::options_markdown();
  for (const host::OptionSpec &option : host::option_table()) {
    SCOPED_TRACE(option.name);
    std::string name = option.name;
    bool in_usage = contains(usage, "--" + name + ' ') || contains(usage, "--" + name + ',') ||
                    contains(usage, "--" + name + '\n');
    EXPECT_EQ(contains(markdown, "`--" + name), in_usage);
    if (name != "help") { // the command's page tells of it with its own
      EXPECT_EQ(contains(options, "\\fB\\-\\-" + roff_name(name) + "\\fR"), in_usage);
    }
    // A setting is what the settings file takes: a line of it is refused
    // for its value at most, never for its name.
    std::vector<std::string> parsed;
    std::string error;
    host::parse_settings(name + "=x\n", "kestrax.conf", parsed, error);
    bool file_takes = !contains(error, "unknown setting") && !contains(error, "belongs to one run");
    EXPECT_EQ(contains(settings, "\\fB" + roff_name(name) + "\\fR="), file_takes);
    EXPECT_EQ(contains(markdown, "| `" + name + "="), file_takes);
    EXPECT_EQ(file_takes, option.use == Use::setting);
  }
}

TEST(OptionDocs, HelpTextNeverBreaksTheMarkup) {
  // roff: no line of help text is taken for a request.
  for (const std::string &line : lines_of(host::options_roff() + host::settings_roff())) {
    SCOPED_TRACE(line);
    if (line[0] == '.' || line[0] == '\'') {
      EXPECT_TRUE(line == ".TP" || line == ".br");
    }
  }
  // Markdown: each row of the table has its three cells; a bar in the help
  // ("TICK command|data") stays inside its cell.
  for (const std::string &line : lines_of(host::options_markdown())) {
    if (line.rfind("| `", 0) != 0)
      continue;
    SCOPED_TRACE(line);
    int bars = 0;
    for (size_t i = 0; i < line.size(); ++i)
      bars += line[i] == '|' && (i == 0 || line[i - 1] != '\\');
    EXPECT_EQ(bars, 4);
  }
}

} // namespace
