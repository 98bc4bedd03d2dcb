// kx_manual: the options table as documentation.
//   kx_manual markdown          docs/options.md, on standard output
//   kx_manual check FILE        whether FILE is what `markdown` prints
//   kx_manual page TEMPLATE OUT a manual page: TEMPLATE with its lines
//                               `.\" kx_manual: options` and
//                               `.\" kx_manual: settings` replaced by the lists
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "host/run/config/option_docs.h"

namespace {

// Reads bytes without newline translation, so check compares byte for byte. An empty file gives
// empty text and success; false comes only from a failed stream, such as a path that cannot be
// opened.
bool read_file(const std::string &path, std::string &text) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return static_cast<bool>(in);
}

int check(const std::string &path) {
  std::string text, wanted = host::options_markdown();
  if (!read_file(path, text)) {
    std::fprintf(stderr, "kx_manual: cannot read %s\n", path.c_str());
    return 1;
  }
  if (text == wanted)
    return 0;
  // Finds the first differing byte. When one text is a prefix of the other, it stops at the end of
  // the shorter one.
  size_t at = 0;
  while (at < text.size() && at < wanted.size() && text[at] == wanted[at])
    ++at;
  // Counts newlines before the difference, from 1: a difference on the first byte of the third
  // line passes two newlines and gives 3.
  int line = 1;
  for (size_t i = 0; i < at; ++i)
    line += text[i] == '\n';
  std::fprintf(stderr,
               "kx_manual: %s:%d differs from the options table (src/host/run/config/options.cpp): "
               "run scripts/gen-options-doc\n",
               path.c_str(), line);
  return 1;
}

int page(const std::string &template_path, const std::string &out_path) {
  std::string text;
  if (!read_file(template_path, text)) {
    std::fprintf(stderr, "kx_manual: cannot read %s\n", template_path.c_str());
    return 1;
  }
  std::string out;
  std::istringstream lines(text);
  // getline drops each newline, so the newline is added back. A template whose last line has none
  // gains one. A marker line with trailing spaces or a carriage return is not recognised and is
  // copied unchanged.
  for (std::string line; std::getline(lines, line);) {
    if (line == ".\\\" kx_manual: options")
      out += host::options_roff();
    else if (line == ".\\\" kx_manual: settings")
      out += host::settings_roff();
    else
      out += line + '\n';
  }
  std::ofstream file(out_path, std::ios::binary);
  file << out;
  // Closing before the test makes a failed final write count as a failure.
  file.close();
  if (!file) {
    std::fprintf(stderr, "kx_manual: cannot write %s\n", out_path.c_str());
    return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  // With no argument the command is empty, which leads to the usage message and exit status 2.
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "markdown" && argc == 2) {
    std::fputs(host::options_markdown().c_str(), stdout);
    // The exit status also reports whether standard output could be flushed.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (command == "check" && argc == 3)
    return check(argv[2]);
  if (command == "page" && argc == 4)
    return page(argv[2], argv[3]);
  std::fprintf(stderr, "usage: kx_manual markdown | check FILE | page TEMPLATE OUT\n");
  return 2;
}
