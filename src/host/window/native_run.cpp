#include "host/entry.h"

#include <cstdio>
#include <memory>

#include "host/run/headless_host.h"
#include "host/run/program_setup.h"
#include "host/window/window_host.h"

namespace host {

int run(int argc, char **argv, const ProgramInfo &info, int (*program)()) {
  ProgramSetup setup;
  if (std::optional<int> status = read_setup(argc, argv, info, true, setup))
    return *status;
  const Options &options = setup.options;
  pc::MachineConfig config = machine_config(info, options);

  std::unique_ptr<Session> session;
  if (options.headless) {
    session =
        std::make_unique<HeadlessHost>(info.name, options, std::move(setup.actions), *setup.font);
  } else {
    auto host =
        std::make_unique<WindowHost>(info.name, options, std::move(setup.actions), *setup.font);
    std::string error;
    if (!host->open(error)) {
      std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
      return 1;
    }
    session = std::move(host);
  }
  session->set_recorded(std::move(setup.run), std::move(setup.state));
  return run_session(*session, config, program);
}

} // namespace host
