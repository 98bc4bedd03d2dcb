/*
 * Joins a name to the folder of the running program's file, read through the /proc/self/exe link;
 * empty when unreadable.
 */
#include "host/run/session/beside_program.h"

#include <filesystem>
#include <system_error>

namespace host {

std::string beside_program(const char *name) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    return "";
  return (self.parent_path() / name).string();
}

} // namespace host
