#include "host/entry.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "host/run/headless_host.h"
#include "host/run/program_setup.h"
#include "host/run/video_sink.h"
#include "host/window/linked_monitor.h"
#include "host/window/window_host.h"
#include "host/window/window_link.h"
#include "host/window/window_process.h"

namespace host {

int run(int argc, char **argv, const ProgramInfo &info, int (*program)()) {
  // A write past the file-size limit then fails as a full disk does, and
  // the run ends with its one-line message instead of being killed with
  // a cut file behind it.
  std::signal(SIGXFSZ, SIG_IGN);
  // The program started again to write a video (--video).
  if (argc >= 2 && std::string(argv[1]) == kVideoWriterOption && video_support().writer_main) {
    WindowLink::close_inherited(); // the machine's process started it: not the window's
    return video_support().writer_main(argc, argv);
  }
  ProgramSetup setup;
  if (std::optional<int> status = read_setup(argc, argv, info, true, setup))
    return *status;
  const Options &options = setup.options;
  pc::MachineConfig config = machine_config(info, options);

  std::unique_ptr<Session> session;
  if (options.headless) {
    auto host =
        std::make_unique<HeadlessHost>(info.name, options, std::move(setup.actions), *setup.font);
    host->set_player_keys(std::move(setup.keyboard));
    session = std::move(host);
  } else {
    // The window's process shows the run; the machine runs in its child.
    if (std::optional<int> status = run_window_process(info.name, options))
      return *status;
    WindowLink link;
    std::string error;
    if (!WindowLink::attach(std::getenv(kWindowLinkVariable), link, error)) {
      std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
      return 1;
    }
    auto host =
        std::make_unique<WindowHost>(info.name, options, std::move(setup.actions), *setup.font);
    host->use_monitor(std::make_unique<LinkedMonitor>(link));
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
