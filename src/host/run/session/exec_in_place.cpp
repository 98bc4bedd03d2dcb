/*
 * Builds the argument list (path, passed-on options, continuation options, then `more`) and
 * replaces the process with execv.
 */
#include "host/run/session/exec_in_place.h"

#include <unistd.h>

#include <cerrno>

namespace host {

int exec_in_place(const std::string &path, const std::vector<std::string> &passed_on,
                  const Continuation &continuation, const std::vector<std::string> &more) {
  std::vector<std::string> args{path};
  args.insert(args.end(), passed_on.begin(), passed_on.end());
  for (std::string &option : continuation_options(continuation))
    args.push_back(std::move(option));
  args.insert(args.end(), more.begin(), more.end());
  std::vector<char *> argv;
  // The pointers point into `args`, which lives until execv.
  for (std::string &arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  // execv returns only on failure, leaving errno set.
  return errno;
}

} // namespace host
