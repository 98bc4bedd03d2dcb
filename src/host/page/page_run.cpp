// The page's start of a program: as on the command line, with the web
// host. The settings file is the page's own (its settings panel), put
// where XDG_CONFIG_HOME names by the page when it is good for the page.
#include "host/page/web_host.h"
#include "host/run/program_setup.h"

namespace host {

int run(int argc, char **argv, const ProgramInfo &info, int (*program)()) {
  ProgramSetup setup;
  if (std::optional<int> status = read_setup(argc, argv, info, true, setup))
    return *status;
  pc::MachineConfig config = machine_config(info, setup.options);
  WebHost session(info.name, setup.options, std::move(setup.actions), *setup.font);
  session.set_recorded(std::move(setup.run), std::move(setup.state));
  return run_session(session, config, program);
}

} // namespace host
