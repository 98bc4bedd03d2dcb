#include "host/run/config/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host {

RegularFileRead read_regular_file(const std::string &path, size_t limit, std::string &text) {
  using Status = RegularFileRead::Status;
  text.clear();
  // Looked at before it is opened, so that a device is never opened, and
  // opened so that a named pipe put in its place meanwhile cannot wait.
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    return {Status::cannot, errno, false};
  if (!S_ISREG(st.st_mode))
    return {Status::not_regular, 0};
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return {Status::cannot, errno};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return {Status::not_regular, 0};
  }
  if (static_cast<unsigned long long>(st.st_size) > limit) {
    close(fd);
    return {Status::too_large, 0};
  }
  // Read to its end: a file that grows meanwhile is still held to the
  // limit, one byte more than it telling a file that is too large.
  text.resize(static_cast<size_t>(st.st_size) + 1);
  size_t size = 0;
  for (;;) {
    if (size == text.size()) {
      if (size > limit)
        break;
      text.resize(std::min(limit + 1, size * 2 + 4096));
    }
    ssize_t got = read(fd, text.data() + size, text.size() - size);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      int reason = errno;
      close(fd);
      text.clear();
      return {Status::cannot, reason};
    }
    if (got == 0)
      break;
    size += static_cast<size_t>(got);
  }
  close(fd);
  if (size > limit) {
    text.clear();
    return {Status::too_large, 0};
  }
  text.resize(size);
  return {};
}

std::string size_name(size_t bytes) {
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0)
    return std::to_string(bytes / 1024) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::string regular_file_problem(const RegularFileRead &result, size_t limit) {
  switch (result.status) {
  case RegularFileRead::Status::read:
    return "";
  case RegularFileRead::Status::cannot:
    return std::strerror(result.reason);
  case RegularFileRead::Status::not_regular:
    return "not a regular file";
  case RegularFileRead::Status::too_large:
    return "larger than " + size_name(limit);
  }
  return "";
}

} // namespace host
