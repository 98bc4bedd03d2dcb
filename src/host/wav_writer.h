// A 16-bit stereo WAV file that grows as the FM output arrives. The header
// is brought up to date on flush() and close(), so a file stays valid across
// an exec in place, where the next program appends to it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

class WavWriter {
public:
  WavWriter() = default;
  WavWriter(const WavWriter &) = delete;
  WavWriter &operator=(const WavWriter &) = delete;
  ~WavWriter() { close(); }

  // Creates the file, or with `append` continues one this writer made.
  bool open(const std::string &path, int sample_rate, bool append);
  bool is_open() const { return file_ != nullptr; }
  // `count` interleaved stereo frames.
  void write(const int16_t *frames, size_t count);
  void flush();
  void close();

private:
  void write_header();
  FILE *file_ = nullptr;
  int sample_rate_ = 0;
  uint32_t data_bytes_ = 0;
};

} // namespace host
