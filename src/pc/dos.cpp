#include "pc/dos.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "pc/host_files.h"
#include "pc/memory_files.h"
#include "pc/pc.h"

namespace pc {
namespace {

// DOS hands out handles from 5 up; 0..4 are the standard devices.
constexpr int kFirstHandle = 5;
constexpr int kMaxFiles = 15;

// An open file: a descriptor, and for a file opened "w+b" the rewrite that
// puts the new contents in place when it is closed.
struct OpenFile {
  bool open = false;
  bool rewriting = false;
  bool write_failed = false;
  int fd = -1;
  host_files::Rewrite rewrite;
  bool in_memory = false;
  memory_files::Handle memory;
  // A host file written anew: its name and what was written, as memory
  // files would keep it.
  std::string name, written;
};

std::array<OpenFile, kMaxFiles> g_files{};
Host *g_host = nullptr;
std::set<std::string> g_opened; // names opened on this machine, upper case
MemoryFiles g_written;          // whole files written on this machine
bool g_written_unknown = false; // and one whose contents cannot be told

// The programs name files of the current directory only, never paths.
bool plain_name(const char *name) {
  return name && *name && !std::strchr(name, '/') && !std::strchr(name, '\\') &&
         !std::strstr(name, "..");
}

bool same_dos_name(const std::string &a, const std::string &b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The regular file of the current directory that DOS would open for `name`
// (names compare without regard to case; an exact match wins). Anything
// else under the name, a pipe, a device or a folder, is not a file to DOS.
std::optional<std::string> find_file(const std::string &name) {
  std::error_code error;
  if (std::filesystem::is_regular_file(name, error))
    return name;
  std::optional<std::string> found;
  for (const auto &entry : std::filesystem::directory_iterator(".", error)) {
    std::string candidate = entry.path().filename().string();
    if (same_dos_name(candidate, name) && entry.is_regular_file(error)) {
      found = candidate;
      break;
    }
  }
  return found;
}

OpenFile *file_of(int handle) {
  int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kMaxFiles || !g_files[slot].open)
    return nullptr;
  return &g_files[slot];
}

void close_file(OpenFile &file, bool &ok) {
  if (file.in_memory) {
    if (file.memory.writable)
      g_written[file.memory.name] = file.memory.data;
    memory_files::close(file.memory);
  } else if (file.rewriting) {
    if (file.write_failed)
      g_written_unknown = true;
    else
      g_written[file.name] = std::move(file.written);
    ok = host_files::end_rewrite(file.rewrite, !file.write_failed) && ok;
  } else {
    ok = close(file.fd) == 0 && ok;
  }
  file = OpenFile{};
}

} // namespace

namespace dos {
void reset(Host *host) {
  g_host = host;
  // Files a program left open are closed as DOS closes them at its end.
  for (OpenFile &file : g_files) {
    bool ignored = true;
    if (file.open)
      close_file(file, ignored);
  }
  g_opened.clear();
  g_written.clear();
  g_written_unknown = false;
  memory_files::set({});
}

void set_host(Host *host) {
  g_host = host;
}

bool written_files(MemoryFiles &files) {
  files = g_written;
  return !g_written_unknown;
}

int open_files() {
  int count = 0;
  for (const OpenFile &file : g_files)
    count += file.open ? 1 : 0;
  return count;
}
} // namespace dos

namespace {

// What the file under `name` holds as the program first opens it.
std::optional<std::string> contents_now(const std::string &name) {
  if (memory_files::holds(name))
    return memory_files::contents(name);
  std::optional<std::string> path = find_file(name);
  int fd = path ? host_files::open_regular(*path, O_RDONLY) : -1;
  if (fd < 0)
    return std::nullopt;
  std::string data;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      break;
    data.append(buffer, size_t(n));
  }
  close(fd);
  return data;
}

void note_first_open(const std::string &name) {
  std::string key = memory_files::dos_key(name);
  if (!g_host || !g_opened.insert(key).second)
    return;
  g_host->file_first_opened(key, contents_now(name));
}

} // namespace

int dos_open(const char *name, const char *mode) {
  if (!plain_name(name) || !mode)
    return -1;
  std::string m = mode;
  bool rewrite = m == "w+b" || m == "wb";
  if (!rewrite && m != "r+b" && m != "rb")
    return -1;
  int flags = m == "rb" ? O_RDONLY : m == "wb" ? O_WRONLY : O_RDWR;
  note_first_open(name);
  for (OpenFile &file : g_files) {
    if (file.open)
      continue;
    if (memory_files::holds(name)) {
      if (!memory_files::open(name, rewrite, flags != O_RDONLY, file.memory))
        return -1;
      file.in_memory = true;
      file.open = true;
      return kFirstHandle + int(&file - g_files.data());
    }
    std::optional<std::string> existing = find_file(name);
    if (rewrite) {
      // A name that is taken by something other than a file stays as it is.
      if (!host_files::begin_rewrite(existing.value_or(name), flags, file.rewrite))
        return -1;
      file.fd = file.rewrite.fd;
      file.rewriting = true;
      file.name = memory_files::dos_key(name);
    } else {
      if (!existing || (file.fd = host_files::open_regular(*existing, flags)) < 0)
        return -1;
    }
    file.open = true;
    return kFirstHandle + int(&file - g_files.data());
  }
  return -1; // too many open files
}

int dos_read(int handle, void *buffer, uint16_t count) {
  OpenFile *file = file_of(handle);
  if (!file)
    return -1;
  auto *bytes = static_cast<uint8_t *>(buffer);
  if (file->in_memory)
    return memory_files::read(file->memory, bytes, count);
  int done = 0;
  while (done < count) {
    ssize_t n = read(file->fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return -1;
    if (n == 0)
      break; // the end of the file
    done += int(n);
  }
  return done;
}

// A short count means the disk is full; a file being rewritten then keeps
// its old contents when it is closed.
int dos_write(int handle, const void *buffer, uint16_t count) {
  OpenFile *file = file_of(handle);
  if (!file)
    return -1;
  const auto *bytes = static_cast<const uint8_t *>(buffer);
  if (file->in_memory)
    return memory_files::write(file->memory, bytes, count);
  if (!file->rewriting)
    g_written_unknown = true; // written in place: a run on memory files differs
  int done = 0;
  while (done < count) {
    ssize_t n = write(file->fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      file->write_failed = true;
      return done > 0 ? done : -1;
    }
    file->written.append(reinterpret_cast<const char *>(bytes + done), size_t(n));
    done += int(n);
  }
  return done;
}

int dos_close(int handle) {
  OpenFile *file = file_of(handle);
  if (!file)
    return -1;
  bool ok = true;
  close_file(*file, ok);
  return ok ? 0 : -1;
}

void dos_exit(uint8_t code) {
  throw ProgramExit{code};
}

int execute_in_place(const char *name) {
  if (!plain_name(name))
    return -1;
  std::string given = name;
  std::optional<std::string> file;
  if (given.find('.') != std::string::npos) {
    file = find_file(given);
  } else {
    file = find_file(given + ".COM");
    if (!file)
      file = find_file(given + ".EXE");
  }
  if (!file)
    return -1;
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(*file, error);
  if (error)
    return -1;
  if (g_host)
    g_host->exec_program(path.string());
  return -1; // the host could not start it
}

} // namespace pc
