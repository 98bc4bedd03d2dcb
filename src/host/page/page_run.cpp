// The page's start of a program: as on the command line, with the web
// host. The settings file is the page's own (its settings panel), put
// where XDG_CONFIG_HOME names by the page when it is good for the page.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>
#include <string_view>

#include "host/page/page_resume.h"
#include "host/page/web_host.h"
#include "host/run/config/build_identity.h"
#include "host/run/outputs/run_outputs.h"
#include "host/run/script/script_time.h"
#include "host/run/session/program_setup.h"
#include "host/run/states/snapshot_key.h"

// The load's words (the program, then its options) joined by NULs, and the
// lines of the state that the snapshot's run has done.
// clang-format off
EM_JS(int, kx_resume_size, (), { return Module.kxResumeWords().length; });
EM_JS(void, kx_resume_copy, (char *words), { HEAPU8.set(Module.kxResumeWords(), words); });
EM_JS(double, kx_resume_lines, (), { return Module.kxResumeLines(); });
// clang-format on

namespace host {

namespace {

// The program running now, as its start made it.
struct Running {
  const ProgramInfo *info = nullptr;
  ProgramSetup *setup = nullptr;
};
Running g_running_program;

std::optional<int> read_words(std::vector<std::string> words, const ProgramInfo &info,
                              ProgramSetup &setup) {
  words.front() += ".EXE";
  std::vector<char *> argv;
  for (std::string &word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  return read_setup(static_cast<int>(words.size()), argv.data(), info, true, setup);
}

// The load's words for its first program (`words`), which executed the
// running program in place before the snapshot: the words that program
// gives the running one (WebHost::exec_program), with the hand-over as the
// running program had it (the machine's time and keys are the load's).
std::vector<std::string> continued_load(const std::vector<std::string> &words,
                                        const ProgramInfo &running, const Options &options) {
  ProgramInfo first_info{words.front().c_str(), running.adapter};
  ProgramSetup first;
  if (std::optional<int> status = read_words(words, first_info, first))
    throw pc::ProgramExit{*status};
  Continuation continuation = options.continuation;
  continuation.script_next = 0;
  continuation.script_due.clear();
  const StateOptions &loaded = first.options.states;
  StateOptions states;
  states.slot = loaded.slot;
  states.load = loaded.load;
  states.loaded = loaded.loaded;
  states.rewound = loaded.rewound;
  states.script_at = loaded.script_at;
  // The run so far as the first program kept it while it loaded: the
  // state's text and what its outputs opened with, nothing written.
  Options quiet = first.options;
  quiet.record.clear();
  quiet.opl_log.clear();
  quiet.mpu_log.clear();
  quiet.wav.clear();
  quiet.games_log.clear();
  quiet.video.clear();
  RunOutputs outputs(first_info.name, quiet);
  std::string error;
  if (!first.state || !outputs.open(first.state->text, build_identity(), error))
    throw pc::ProgramExit{1};
  states.run_file = write_handed_file(outputs.recorder().text());
  outputs.close();
  std::vector<std::string> out{running.name};
  out.insert(out.end(), first.options.passed_on.begin(), first.options.passed_on.end());
  for (std::string &option : continuation_options(continuation))
    out.push_back(std::move(option));
  for (std::string &option : state_options(states))
    out.push_back(std::move(option));
  return out;
}

} // namespace

int run(int argc, char **argv, const ProgramInfo &info, int (*program)()) {
  ProgramSetup setup;
  if (std::optional<int> status = read_setup(argc, argv, info, true, setup))
    return *status;
  pc::MachineConfig config = machine_config(info, setup.options);
  WebHost session(info.name, setup.options, std::move(setup.actions), *setup.font);
  session.set_recorded(std::move(setup.run), std::move(setup.state));
  g_running_program = {&info, &setup};
  return run_session(session, config, program);
}

pc::Time resume_as_load(WebHost &session, pc::Time until) {
  std::string joined(static_cast<size_t>(kx_resume_size()), '\0');
  kx_resume_copy(joined.data());
  auto lines = static_cast<size_t>(kx_resume_lines());
  std::vector<std::string> words;
  for (size_t from = 0;;) {
    size_t end = joined.find('\0', from);
    words.push_back(joined.substr(from, end == std::string::npos ? end : end - from));
    if (end == std::string::npos)
      break;
    from = end + 1;
  }
  const ProgramInfo &info = *g_running_program.info;
  ProgramSetup &setup = *g_running_program.setup;
  if (words.front() != info.name)
    words = continued_load(words, info, setup.options);
  ProgramSetup fresh;
  if (std::optional<int> status = read_words(words, info, fresh))
    throw pc::ProgramExit{*status};
  // The session, its options and its font are made anew where the running
  // ones were: the program's frames and the machine hold their places.
  session.~WebHost();
  setup = std::move(fresh);
  new (&session) WebHost(info.name, setup.options, std::move(setup.actions), *setup.font);
  session.set_recorded(std::move(setup.run), std::move(setup.state));
  std::string error;
  if (!session.open_outputs(error)) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    throw pc::ProgramExit{1};
  }
  session.begin();
  return session.resume_load(lines, until);
}

} // namespace host

namespace {

// The programs a snapshot's run has started, in order: its key's lines.
std::vector<std::string_view> key_programs(std::string_view key) {
  constexpr std::string_view kProgram = "program ";
  std::vector<std::string_view> programs;
  for (size_t at = 0; at < key.size();) {
    size_t end = std::min(key.find('\n', at), key.size());
    std::string_view line = key.substr(at, end - at);
    if (line.substr(0, kProgram.size()) == kProgram)
      programs.push_back(line.substr(kProgram.size()));
    at = end + 1;
  }
  return programs;
}

} // namespace

// Asked by the page before it puts a snapshot back (page_snapshots.js):
// whether the snapshot of `running` keyed `key` at `moment` serves the
// load that starts `load_first` on the state whose file is `file`. The
// count of the state's lines the snapshot has done (resume_as_load's), or
// -1. The page takes up runs of one program, or of a game the launcher
// handed over to.
extern "C" EMSCRIPTEN_KEEPALIVE int kx_snapshot_serves(const char *key, int key_size,
                                                       const char *moment, const char *running,
                                                       const char *load_first, const char *file,
                                                       int file_size) {
  std::string_view key_text(key, static_cast<size_t>(key_size));
  std::vector<std::string_view> programs = key_programs(key_text);
  std::optional<host::ScriptTime> stands = host::parse_script_time(moment);
  if (programs.empty() || programs.size() > 2 || programs.back() != running || !stands)
    return -1;
  std::optional<size_t> lines =
      host::snapshot_serves({programs.front(), key_text, *stands}, load_first,
                            std::string_view(file, static_cast<size_t>(file_size)));
  return lines ? static_cast<int>(*lines) : -1;
}
