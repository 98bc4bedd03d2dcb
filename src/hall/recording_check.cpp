/*
 * Decides whether a submitted recording may be replayed, and builds the text the replay will play.
 * It rejects non-ASCII text, then parses the recording with the script parser. It then walks the
 * raw lines, keeping comments and actions but dropping capture lines, and picks up machine options
 * from a "play it again with" comment. Finally it checks build, program, saved state and length. A
 * failure returns only a status and an error.
 */
#include "hall/recording_check.h"

#include <sstream>

#include "host/run/script/script.h"

namespace hall {

namespace {

CheckedRecording failed(int status, const std::string &error) {
  CheckedRecording r;
  r.status = status;
  r.error = error;
  return r;
}

// The word after the tick: "screen", "key", ...
std::string verb_of(const std::string &line) {
  std::istringstream words(line);
  std::string tick, verb;
  words >> tick >> verb;
  return verb;
}

} // namespace

CheckedRecording check_recording(const std::string &text, const std::string &build,
                                 const std::set<std::string> &programs) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80)
      return failed(422, "a recording is plain ASCII text");
  std::vector<host::Action> actions;
  host::RecordedRun run;
  std::string error;
  if (!host::parse_script_text(text, "recording", actions, error, &run))
    return failed(422, "damaged: " + error);

  CheckedRecording r;
  std::istringstream lines(text);
  bool first = true;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos)
      continue;
    if (line[start] == '#') {
      // Only the first such comment that names an option is read; later ones are ignored once any
      // option has been taken.
      if (r.machine_options.empty() && line.find("play it again with") != std::string::npos) {
        if (line.find("--no-fm") != std::string::npos)
          r.machine_options.push_back("--no-fm");
        if (line.find("--mpu401") != std::string::npos)
          r.machine_options.push_back("--mpu401");
      }
      r.replayed += line + "\n";
      continue;
    }
    // The first line that is neither blank nor a comment must begin with "build ", after any
    // leading blanks.
    if (first && line.compare(start, 6, "build ") != 0)
      return failed(422, "not a recording from power on: it does not start with its build");
    first = false;
    // For "120 screen shot.png" the verb is "screen", so the line is left out.
    std::string verb = verb_of(line.substr(start));
    if (verb == "screen" || verb == "text" || verb == "state")
      continue; // a capture reads the run and names a file: left out
    r.replayed += line + "\n";
  }
  if (run.build.empty() || run.programs.empty())
    return failed(422, "not a recording from power on: no build or no program");
  for (const host::Action &action : actions)
    if (action.kind == host::Action::Kind::saved)
      return failed(422, "a saved state, not a whole run from power on");
  if (run.build != build)
    return failed(409, "recorded by another build (" + run.build + "); this hall replays " + build);
  if (!programs.count(run.programs.front()))
    return failed(409, "no known program: " + run.programs.front());
  // kMaxTicks is 262080: a last tick of 262081 gets 413, while exactly 262080 passes.
  if (!actions.empty() && actions.back().tick > kMaxTicks)
    return failed(413, "longer than the four hours a hall replays");
  r.build = run.build;
  r.first_program = run.programs.front();
  r.ticks = actions.empty() ? 0 : actions.back().tick;
  // A run that carries any notes counts as assisted.
  r.assisted = !run.notes.empty();
  return r;
}

} // namespace hall
