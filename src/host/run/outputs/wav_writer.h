// A 16-bit stereo WAV file that grows as the FM output arrives. The header
// is brought up to date on flush() and close(), so a file stays valid across
// an exec in place, where the next program appends to it.
//
// Its sizes are 32-bit: the file stops taking samples when one more frame
// would not fit them (about 4 GiB, 6 hours of sound), and is left valid
// there. The first write that fails is kept (problem()) and ends writing.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

class WavWriter {
public:
  static constexpr uint32_t kBytesPerFrame = 4; // left and right, 16 bits each
  // The most sample bytes the header can count: RIFF's size is 36 more.
  static constexpr uint32_t kLargestData = (UINT32_MAX - 36) / kBytesPerFrame * kBytesPerFrame;

  // `largest_data`: where the file is full (tests take a small one).
  explicit WavWriter(uint32_t largest_data = kLargestData) : largest_data_(largest_data) {}
  WavWriter(const WavWriter &) = delete;
  WavWriter &operator=(const WavWriter &) = delete;
  ~WavWriter() { close(); }

  // Creates the file, or with `append` continues one this writer made.
  // Returns false with errno set.
  bool open(const std::string &path, int sample_rate, bool append);
  bool is_open() const { return file_ != nullptr; }
  // `count` interleaved stereo frames; those past a full file are dropped.
  void write(const int16_t *frames, size_t count);
  // The file holds all the samples it can.
  bool full() const { return largest_data_ - data_bytes_ < kBytesPerFrame; }
  void flush();
  void close();
  // Closed as it stands, its header not brought up to date.
  void abandon();
  // "cannot write FILE: REASON" once a write has failed; empty until then.
  const std::string &problem() const { return problem_; }

private:
  void write_header();
  void failed(int reason);

  uint32_t largest_data_;
  FILE *file_ = nullptr;
  std::string path_;
  std::string problem_;
  int sample_rate_ = 0;
  uint32_t data_bytes_ = 0;
};

} // namespace host
