#include "host/native/machine/window_start.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/native/cable/window_link.h"
#include "host/run/session/beside_program.h"

namespace host {

std::optional<int> start_window_process(const char *program_name, const Options &options) {
  if (std::getenv(kWindowLinkVariable))
    return std::nullopt;
  std::string window_program = beside_program(kWindowProgram);
  if (window_program.empty() || access(window_program.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "%s: cannot open the window: no %s beside the program\n", program_name,
                 kWindowProgram);
    return 1;
  }
  WindowLink window;
  int machine_socket = -1, memory = -1;
  std::string error;
  if (!WindowLink::make(window, machine_socket, memory, error)) {
    std::fprintf(stderr, "%s: %s\n", program_name, error.c_str());
    return 1;
  }
  pid_t parent = getpid();
  // The machine's snapshots, which outlive the machine that took them, are
  // the window's children to reap (the flag stays across the exec).
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  std::fflush(nullptr);
  pid_t machine = fork();
  if (machine < 0) {
    std::fprintf(stderr, "%s: cannot start the machine: %s\n", program_name, std::strerror(errno));
    return 1;
  }
  if (machine == 0) {
    // The machine never outlives its window, however the window ends.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
      _exit(1);
    // Ctrl+C reaches both: the window's closes it, and the machine ends its
    // run in order as for any close.
    std::signal(SIGINT, SIG_IGN);
    close(window.socket);
    std::string value = std::to_string(machine_socket) + "," + std::to_string(memory);
    setenv(kWindowLinkVariable, value.c_str(), 1);
    return std::nullopt;
  }
  close(machine_socket);
  // The window's process keeps its end of the cable and the shared memory.
  fcntl(window.socket, F_SETFD, 0);
  std::vector<std::string> args{
      window_program,
      "--kx-link=" + std::to_string(window.socket) + "," + std::to_string(memory),
      "--kx-machine=" + std::to_string(machine),
      "--kx-name=" + std::string(program_name),
      "--kx-scale=" + std::to_string(options.scale),
  };
  if (options.fullscreen)
    args.push_back("--kx-fullscreen");
  std::vector<char *> argv;
  for (std::string &arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  execv(window_program.c_str(), argv.data());
  std::fprintf(stderr, "%s: cannot open the window: %s: %s\n", program_name, kWindowProgram,
               std::strerror(errno));
  kill(machine, SIGKILL);
  waitpid(machine, nullptr, 0);
  return 1;
}

} // namespace host
