// A file the host writes as the run goes: a log or the recording. The first
// write that fails (a full disk, a file-size limit) is kept, and nothing is
// written after it, so that the run can end naming the file and the reason
// instead of leaving a cut file behind.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

namespace host {

class OutputFile {
public:
  OutputFile() = default;
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;
  ~OutputFile() { close(); }

  // Creates the file, or with `append` adds to it. Returns false with a
  // one-line `error`.
  bool open(const std::string &path, bool append, std::string &error);
  bool is_open() const { return file_ != nullptr; }
  void write(std::string_view text);
  void flush();
  void close();
  // "cannot write FILE: REASON" once a write has failed; empty until then.
  const std::string &problem() const { return problem_; }

private:
  void failed(int reason);

  FILE *file_ = nullptr;
  std::string path_;
  std::string problem_;
};

// The message for a file that could not be written.
std::string cannot_write(const std::string &path, int reason);

} // namespace host
