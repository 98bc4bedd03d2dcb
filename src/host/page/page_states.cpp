// The page's quick saves in the player's hands: a state file brought in from
// outside goes into a slot only when it reads as a state that the page's
// programs can load, as the load key reads it; the slot's old state is kept
// otherwise.
#include <emscripten.h>

#include <string>

#include "host/page/web_host.h"
#include "host/run/config/printable.h"
#include "host/run/script/script.h"
#include "host/run/states/states.h"

namespace {

std::string g_said;

// Exactly the name of one of the page's programs: a state's program names
// its slot's file.
bool is_program(const std::string &name) {
  return host::page_program(name) == name;
}

// "" when the state can be loaded here, else why not.
std::string unknown_program(const host::State &state, const std::string &name) {
  if (!is_program(state.program))
    return host::printable(name) + ": a state of " + host::printable(state.program) +
           ", which is no program here";
  for (const std::string &program : state.run.programs)
    if (!is_program(program))
      return host::printable(name) + ": its run starts " + host::printable(program) +
             ", which is no program here";
  return "";
}

} // namespace

// The file at `path` (what the player chose, called `name`) for `slot` of
// the program that saved it: 1 when it is a state the page can load, and
// kx_state_said() is the slot's file then; 0 when it is refused, and
// kx_state_said() says why. The page writes the slot's file itself: a
// write here would wait for the browser's storage (fsync), which a call
// from the page's events cannot.
extern "C" EMSCRIPTEN_KEEPALIVE int kx_check_state(const char *path, const char *name, int slot) {
  std::string text, error;
  host::State state;
  if (slot < 0 || slot >= host::kSlots) {
    g_said = "there is no slot " + std::to_string(slot);
  } else if (!host::read_whole_file(path, text, error)) {
    g_said = host::printable(name) + ": cannot read it: " + error;
  } else if (!host::read_state_text(text, name, state, error)) {
    g_said = error;
  } else if (std::string unknown = unknown_program(state, name); !unknown.empty()) {
    g_said = unknown;
  } else {
    g_said = host::slot_path(state.program, slot);
    return 1;
  }
  return 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char *kx_state_said() {
  return g_said.c_str();
}
