#include "pc/dos.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "pc/pc.h"

namespace pc {
namespace {

// DOS hands out handles from 5 up; 0..4 are the standard devices.
constexpr int kFirstHandle = 5;
constexpr int kMaxFiles = 15;

std::array<std::FILE *, kMaxFiles> g_files{};
Host *g_host = nullptr;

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
// (names compare without regard to case; an exact match wins).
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

// The host name a DOS name stands for: the existing file, or the name as
// given for a file about to be created.
std::string host_name(const char *name) {
  return find_file(name).value_or(name);
}

std::FILE *file_of(int handle) {
  int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kMaxFiles)
    return nullptr;
  return g_files[slot];
}

} // namespace

namespace dos {
void reset(Host *host) {
  g_host = host;
  for (std::FILE *&file : g_files) {
    if (file)
      std::fclose(file);
    file = nullptr;
  }
}
} // namespace dos

int dos_open(const char *name, const char *mode) {
  if (!plain_name(name) || !mode)
    return -1;
  std::string m = mode;
  if (m != "r+b" && m != "w+b" && m != "rb" && m != "wb")
    return -1;
  for (int slot = 0; slot < kMaxFiles; ++slot) {
    if (g_files[slot])
      continue;
    std::FILE *file = std::fopen(host_name(name).c_str(), mode);
    if (!file)
      return -1;
    g_files[slot] = file;
    return kFirstHandle + slot;
  }
  return -1; // too many open files
}

int dos_read(int handle, void *buffer, uint16_t count) {
  std::FILE *file = file_of(handle);
  if (!file)
    return -1;
  size_t n = std::fread(buffer, 1, count, file);
  if (n < count && std::ferror(file))
    return -1;
  return static_cast<int>(n);
}

int dos_write(int handle, const void *buffer, uint16_t count) {
  std::FILE *file = file_of(handle);
  if (!file)
    return -1;
  size_t n = std::fwrite(buffer, 1, count, file);
  if (n < count)
    return -1;
  return static_cast<int>(n);
}

int dos_close(int handle) {
  std::FILE *file = file_of(handle);
  if (!file)
    return -1;
  g_files[handle - kFirstHandle] = nullptr;
  return std::fclose(file) == 0 ? 0 : -1;
}

int dos_rename(const char *from, const char *to) {
  if (!plain_name(from) || !plain_name(to))
    return -1;
  return std::rename(host_name(from).c_str(), host_name(to).c_str()) == 0 ? 0 : -1;
}

int dos_delete(const char *name) {
  if (!plain_name(name))
    return -1;
  return std::remove(host_name(name).c_str()) == 0 ? 0 : -1;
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
