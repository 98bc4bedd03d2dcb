// Runs a program in its window under Xvfb and plays it as a person would:
// xdotool types into the window, and closing it is SIGTERM, which SDL turns
// into the same quit event as the window's close button.
#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace window_run {

inline bool available() {
  return std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") ==
         0;
}

// Runs `program` with `options` from `dir` (its output in out.txt and
// err.txt) and the shell `steps` beside it, which may use:
//   focus        wait for the window named `title` and give it the keyboard
//   press KEY..  xdotool key names (x, Return, space, Up)
//   close        close the window
// `sound`: the environment that picks SDL's sound driver. `deferred`: the
// program starts where the steps say `start_program` (after a server they
// start), not first.
// Returns the program's exit status, or -1 when it did not end.
inline int run(const std::string &dir, const std::string &program, const std::string &options,
               const std::string &title, const std::string &steps,
               const std::string &sound = "SDL_AUDIODRIVER=dummy", bool deferred = false) {
  std::ofstream(dir + "/drive.sh")
      << "start_program() {\n"
      << "  '" << program << "' " << options << " >out.txt 2>err.txt &\n"
      << "  pid=$!\n"
      << "}\n"
      << (deferred ? "" : "start_program\n") << "focus() {\n"
      << "  w=$(timeout 30 xdotool search --sync --onlyvisible --name '" << title
      << "' | head -1)\n"
      << "  xdotool windowfocus \"$w\"\n"
      << "}\n"
      << "press() { xdotool key --delay 40 \"$@\"; }\n"
      << "close() { kill -TERM $pid; }\n"
      << steps << "\n"
      << "wait $pid\n"
      << "echo $? >status.txt\n";
  std::string command =
      "cd '" + dir + "' && ASAN_OPTIONS=detect_leaks=0 " + sound +
      " timeout 120 xvfb-run -a -s '-screen 0 1024x768x24' bash drive.sh >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0)
    return -1;
  std::ifstream status(dir + "/status.txt");
  int code = -1;
  status >> code;
  return code;
}

} // namespace window_run
