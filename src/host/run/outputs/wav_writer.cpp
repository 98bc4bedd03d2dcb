/*
 * Writes 16-bit stereo PCM as a WAV file whose 44-byte header carries the sizes. Samples are
 * appended at the end, and write_header() rewrites the header in place, which flush() and close()
 * do and abandon() skips. An append reopens such a file, counts its whole frames and goes on after
 * them. The first failure becomes problem_, and every later write is skipped.
 */
#include "host/run/outputs/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/run/outputs/output_file.h"

namespace host {

namespace {

constexpr long kHeaderBytes = 44;
constexpr int kChannels = 2;

// Little-endian, as WAV stores its numbers.
void put16(uint8_t *at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t *at, uint32_t value) {
  put16(at, value & 0xFFFF);
  put16(at + 2, value >> 16);
}

} // namespace

bool WavWriter::open(const std::string &path, int sample_rate, bool append) {
  close();
  path_ = path;
  problem_.clear();
  sample_rate_ = sample_rate;
  data_bytes_ = 0;
  if (append) {
    // "r+" keeps the content for an append; anything not starting "RIFF....WAVE" is recreated from
    // scratch below.
    file_ = std::fopen(path.c_str(), "r+be");
    if (file_) {
      uint8_t header[kHeaderBytes];
      bool ours = std::fread(header, 1, sizeof header, file_) == sizeof header &&
                  std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0;
      if (ours && std::fseek(file_, 0, SEEK_END) == 0) {
        long size = std::ftell(file_);
        // Only whole frames are kept: a 54-byte file holds 10 data bytes, counted as 8, and
        // writing resumes at byte 52 over the partial frame.
        long data = std::clamp<long>(size - kHeaderBytes, 0, largest_data_);
        data_bytes_ = static_cast<uint32_t>(data) / kBytesPerFrame * kBytesPerFrame;
        std::fseek(file_, kHeaderBytes + static_cast<long>(data_bytes_), SEEK_SET);
        return true;
      }
      std::fclose(file_);
    }
  }
  file_ = std::fopen(path.c_str(), "w+be");
  if (!file_)
    return false;
  write_header();
  return true;
}

void WavWriter::write(const int16_t *frames, size_t count) {
  if (!file_ || !problem_.empty() || full())
    return;
  // Example with largest_data_ 16, 8 bytes held and 5 frames given: room is 2 frames, so 4 samples
  // and 8 bytes are written, the file is full, and the header is brought up to date.
  size_t room = (largest_data_ - data_bytes_) / kBytesPerFrame;
  size_t samples = std::min(count, room) * kChannels;
  uint8_t buffer[4096];
  for (size_t i = 0; i < samples;) {
    size_t n = 0;
    // 4096 bytes take 2048 samples per fwrite.
    for (; n < sizeof buffer && i < samples; n += 2, ++i)
      put16(buffer + n, static_cast<uint16_t>(frames[i]));
    if (std::fwrite(buffer, 1, n, file_) != n) {
      failed(errno);
      return;
    }
    data_bytes_ += static_cast<uint32_t>(n);
  }
  if (full())
    flush(); // valid as it stands from now on
}

void WavWriter::write_header() {
  uint8_t header[kHeaderBytes];
  std::memcpy(header, "RIFF", 4);
  // RIFF's size counts all after its first 8 bytes: 36 header bytes plus the data; kLargestData
  // keeps it within 32 bits.
  put32(header + 4, 36 + data_bytes_);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put32(header + 16, 16);
  put16(header + 20, 1); // PCM
  put16(header + 22, kChannels);
  put32(header + 24, static_cast<uint32_t>(sample_rate_));
  put32(header + 28, static_cast<uint32_t>(sample_rate_) * kBytesPerFrame);
  put16(header + 32, kBytesPerFrame);
  put16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  put32(header + 40, data_bytes_);
  // Back to the end afterwards, so the next samples append.
  if (std::fseek(file_, 0, SEEK_SET) != 0 ||
      std::fwrite(header, 1, sizeof header, file_) != sizeof header ||
      std::fseek(file_, 0, SEEK_END) != 0)
    failed(errno);
}

void WavWriter::flush() {
  if (!file_ || !problem_.empty())
    return;
  write_header();
  if (problem_.empty() && std::fflush(file_) != 0)
    failed(errno);
}

void WavWriter::close() {
  if (!file_)
    return;
  // After a failure the header is left as it was; a close error is kept only when nothing failed
  // before.
  if (problem_.empty())
    write_header();
  if (std::fclose(file_) != 0 && problem_.empty())
    failed(errno);
  file_ = nullptr;
}

void WavWriter::abandon() {
  if (file_)
    std::fclose(file_);
  file_ = nullptr;
}

void WavWriter::failed(int reason) {
  problem_ = cannot_write(path_, reason);
}

} // namespace host
