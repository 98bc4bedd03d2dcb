/*
 * Wraps a stdio file for an output that must not stop the run. The first failure of write, flush
 * or close is kept as a one-line problem; after it, writes are dropped.
 */
#include "host/run/outputs/output_file.h"

#include <cerrno>
#include <cstring>

#include "host/run/config/printable.h"

namespace host {

std::string cannot_write(const std::string &path, int reason) {
  return "cannot write " + printable(path) + ": " + std::strerror(reason);
}

bool OutputFile::open(const std::string &path, bool append, std::string &error) {
  // Reopening closes any earlier file first and clears its problem.
  close();
  path_ = path;
  problem_.clear();
  // The "e" sets close-on-exec; append keeps an earlier log's lines.
  file_ = std::fopen(path.c_str(), append ? "ae" : "we");
  if (!file_)
    error = cannot_write(path, errno);
  return file_ != nullptr;
}

void OutputFile::write(std::string_view text) {
  // After the first failure, later writes are dropped so the first cause stays.
  if (!file_ || !problem_.empty())
    return;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
    failed(errno);
}

void OutputFile::flush() {
  if (file_ && problem_.empty() && std::fflush(file_) != 0)
    failed(errno);
}

void OutputFile::close() {
  if (!file_)
    return;
  // What is still buffered is written here: the last chance to fail.
  if (std::fclose(file_) != 0 && problem_.empty())
    failed(errno);
  // Cleared even when fclose fails, since the FILE is gone either way.
  file_ = nullptr;
}

void OutputFile::failed(int reason) {
  problem_ = cannot_write(path_, reason);
}

} // namespace host
