// The page's process: runs the program the page names with the host options
// it gives, and the programs it executes in place, one after the other.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/page/page_settings.h"
#include "host/page/web_host.h"

int kxstart_main(int argc, char **argv);
int kxegahi_main(int argc, char **argv);
int kxegalo_main(int argc, char **argv);
int kxherc_main(int argc, char **argv);
int kxcolor_main(int argc, char **argv);

// clang-format off
EM_JS(void, kx_ended, (int status), { Module.kxEnded(status); });
// The words joined by NULs: the program, then its options.
EM_JS(void, kx_start_anew, (const char *words, int size), {
  Module.kxStartAnew(new TextDecoder().decode(HEAPU8.slice(words, words + size)).split(String.fromCharCode(0)));
});
// clang-format on

namespace {

struct Program {
  const char *name;
  int (*main)(int argc, char **argv);
};

constexpr Program kPrograms[] = {
    {"KXSTART", kxstart_main}, {"KXEGAHI", kxegahi_main}, {"KXEGALO", kxegalo_main},
    {"KXHERC", kxherc_main},   {"KXCOLOR", kxcolor_main},
};

const Program *find_program(const std::string &name) {
  for (const Program &program : kPrograms)
    if (name == program.name)
      return &program;
  return nullptr;
}

// The game's directory holds the program files, so that the launcher finds
// what it starts.
void place_program_files() {
  for (const Program &program : kPrograms) {
    std::string file = std::string(program.name) + ".EXE";
    if (FILE *made = std::fopen(file.c_str(), "ab"))
      std::fclose(made);
    chmod(file.c_str(), 0755);
  }
}

// Runs the programs until one ends, or until one asks for a fresh start
// (`anew`: the program and its options).
int run_programs(std::string name, std::vector<std::string> args, host::PageExec &anew) {
  for (;;) {
    const Program *program = find_program(name);
    if (!program) {
      std::fprintf(stderr, "kestrax: no program '%s'\n", name.c_str());
      return 2;
    }
    std::vector<std::string> words{name + ".EXE"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    int status = program->main(static_cast<int>(words.size()), argv.data());
    host::PageExec exec;
    if (!host::WebHost::take_exec(exec))
      return status;
    if (exec.anew) {
      anew = std::move(exec);
      return status;
    }
    name = exec.program;
    args = exec.args;
  }
}

} // namespace

// For the page's settings panel: "" or the one-line message. The text's
// bytes as the settings file would hold them, NULs and all.
extern "C" EMSCRIPTEN_KEEPALIVE const char *kx_check_settings(const char *text, int size) {
  static std::string message;
  message = host::check_page_settings(std::string(text, static_cast<size_t>(size)), "kestrax.conf");
  return message.c_str();
}

// argv[1]: the program; the rest: its host options.
int main(int argc, char **argv) {
  place_program_files();
  std::string name = argc > 1 ? argv[1] : "KXSTART";
  std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
  host::PageExec anew;
  int status = run_programs(name, args, anew);
  std::fflush(stdout);
  std::fflush(stderr);
  if (anew.anew) {
    // The page runs main again once this one has returned, on the memory
    // as it was before the first program started: a fresh machine.
    std::string words = anew.program;
    for (const std::string &arg : anew.args)
      words += '\0' + arg;
    kx_start_anew(words.data(), static_cast<int>(words.size()));
    return status;
  }
  kx_ended(status);
  return status;
}
