#include "pc/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace pc::host_files {
namespace {

// Never wait for a pipe's other end, never take a terminal as ours. On a
// regular file O_NONBLOCK changes nothing.
constexpr int kSafeOpen = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool is_regular(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file a path names, through any symbolic links: a linked file is
// replaced in its own folder and the link stays.
bool resolve(const std::string &path, std::string &target) {
  char *real = realpath(path.c_str(), nullptr);
  if (!real)
    return false;
  target = real;
  std::free(real);
  return true;
}

// The name of a new file beside `target`, cut where the target's own name
// is so long that the ending would pass the file-name limit.
std::string name_beside(const std::string &target, int n) {
  std::string ending = ".";
  ending += std::to_string(getpid());
  ending += '-';
  ending += std::to_string(n);
  ending += ".tmp";
  size_t slash = target.rfind('/');
  size_t base = slash == std::string::npos ? 0 : slash + 1;
  size_t keep = std::min(target.size() - base, size_t{NAME_MAX} - ending.size());
  return target.substr(0, base + keep) + ending;
}

// A new file beside `target` that only this process uses. -1 with errno set
// when the folder takes none.
int create_beside(const std::string &target, std::string &temp) {
  for (int n = 0; n < 100; ++n) {
    std::string name = name_beside(target, n);
    int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      temp = name;
      return fd;
    }
    if (errno != EEXIST)
      return -1;
  }
  return -1;
}

// Gives the new file the old one's permission bits, and its owner and group
// where they are not already ours. False when that is not allowed.
bool take_properties(int fd, const struct stat &old) {
  uid_t owner = old.st_uid == geteuid() ? uid_t(-1) : old.st_uid;
  gid_t group = old.st_gid == getegid() ? gid_t(-1) : old.st_gid;
  if ((owner != uid_t(-1) || group != gid_t(-1)) && fchown(fd, owner, group) != 0)
    return false;
  return fchmod(fd, old.st_mode & 07777) == 0;
}

// What a file written in place held, so that a write that fails (a size
// limit) can put it back. The table is small; a larger file keeps its front.
constexpr size_t kKeptForRestore = 64 * 1024;

std::string read_front(int fd) {
  std::string front(kKeptForRestore, '\0');
  size_t size = 0;
  while (size < front.size()) {
    ssize_t got = pread(fd, front.data() + size, front.size() - size, static_cast<off_t>(size));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    size += static_cast<size_t>(got);
  }
  front.resize(size);
  return front;
}

void drop(Rewrite &rewrite) {
  close(rewrite.fd);
  unlink(rewrite.temp.c_str());
  rewrite = Rewrite{};
}

// Puts back what a failed write in place overwrote: writes that reached a
// size limit or a full disk got as far as `written`, and so does this.
void restore(const Rewrite &rewrite, off_t written) {
  size_t size = std::min(static_cast<size_t>(written), rewrite.old_contents.size());
  for (size_t done = 0; done < size;) {
    ssize_t n = pwrite(rewrite.fd, rewrite.old_contents.data() + done, size - done,
                       static_cast<off_t>(done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += static_cast<size_t>(n);
  }
  // A file that grew past its old end is cut back to it.
  if (written > rewrite.old_size)
    (void)ftruncate(rewrite.fd, rewrite.old_size);
}

} // namespace

int open_regular(const std::string &path, int flags) {
  // Looked at first so that a device is not even opened; checked again on
  // the open file, in case something else was put there meanwhile.
  if (!is_regular(path))
    return -1;
  int fd = open(path.c_str(), flags | kSafeOpen);
  if (fd < 0)
    return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool begin_rewrite(const std::string &path, int flags, Rewrite &rewrite) {
  rewrite = Rewrite{};
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT)
      return false;
    // A new file is written beside it too, so that a failed write leaves none.
    rewrite.target = path;
    rewrite.fd = create_beside(path, rewrite.temp);
    return rewrite.fd >= 0;
  }
  // A link that names nothing is left alone: there is no file to replace.
  std::string target;
  if (!resolve(path, target))
    return false;
  int existing = open_regular(target, flags);
  if (existing < 0)
    return false;
  struct stat old;
  if (fstat(existing, &old) != 0) {
    close(existing);
    return false;
  }
  // Another hard link to the file would keep the old contents.
  if (old.st_nlink == 1) {
    rewrite.fd = create_beside(target, rewrite.temp);
    if (rewrite.fd >= 0) {
      if (take_properties(rewrite.fd, old)) {
        close(existing);
        rewrite.target = target;
        return true;
      }
      drop(rewrite);
    } else if (errno != EACCES && errno != EPERM && errno != ENAMETOOLONG) {
      close(existing);
      rewrite = Rewrite{};
      return false;
    }
  }
  // Written in place, as DOS itself does: the folder takes no new file, or
  // a new one could not have the old one's owner or links. The old contents
  // are overwritten, not emptied first: the file is cut to its new length
  // only once everything was written.
  rewrite.old_contents = read_front(existing);
  rewrite.old_size = old.st_size;
  rewrite.target = target;
  rewrite.temp.clear();
  rewrite.fd = existing;
  return true;
}

bool end_rewrite(Rewrite &rewrite, bool complete) {
  bool ok = complete;
  if (rewrite.temp.empty()) {
    off_t written = lseek(rewrite.fd, 0, SEEK_CUR);
    if (ok)
      ok = written >= 0 && ftruncate(rewrite.fd, written) == 0;
    else if (written > 0)
      restore(rewrite, written);
    ok = close(rewrite.fd) == 0 && ok;
  } else {
    ok = ok && fsync(rewrite.fd) == 0;
    ok = close(rewrite.fd) == 0 && ok;
    ok = ok && rename(rewrite.temp.c_str(), rewrite.target.c_str()) == 0;
    if (!ok)
      unlink(rewrite.temp.c_str());
  }
  rewrite = Rewrite{};
  return ok;
}

} // namespace pc::host_files
