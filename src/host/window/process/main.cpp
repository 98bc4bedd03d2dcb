// kx-window: the window's process of a windowed run, started by the first
// program's process, which forked the machine's and became this by exec
// (host/native/machine/window_start.h). Its options are that program's
// private word, not the player's.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/native/cable/window_link.h"
#include "host/window/process/window_process.h"

namespace {

bool value_of(const std::string &arg, const char *name, std::string &value) {
  std::string prefix = std::string(name) + "=";
  if (arg.rfind(prefix, 0) != 0)
    return false;
  value = arg.substr(prefix.size());
  return true;
}

} // namespace

int main(int argc, char **argv) {
  std::string link_value, machine_value, name = "Kestrax", value;
  host::Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (value_of(arg, "--kx-link", value))
      link_value = value;
    else if (value_of(arg, "--kx-machine", value))
      machine_value = value;
    else if (value_of(arg, "--kx-name", value))
      name = value;
    else if (value_of(arg, "--kx-scale", value))
      options.scale = std::atoi(value.c_str());
    else if (arg == "--kx-fullscreen")
      options.fullscreen = true;
  }
  host::WindowLink link;
  std::string error;
  long machine = std::strtol(machine_value.c_str(), nullptr, 10);
  if (machine <= 0 || !host::WindowLink::attach(link_value, link, error)) {
    std::fprintf(stderr,
                 "kx-window: started by a Kestrax program, which names its machine and cable%s%s\n",
                 error.empty() ? "" : ": ", error.c_str());
    return 2;
  }
  return host::run_window(name.c_str(), link, static_cast<pid_t>(machine), options);
}
