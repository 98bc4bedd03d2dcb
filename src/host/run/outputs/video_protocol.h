// Between a program and its video writer: the program's pictures and sound
// go down a socket to the writer's process, which encodes them off the
// program's thread and outlives an exec in place (the next program goes on
// writing to the same socket). Both ends are of the same build (the writer
// lies beside the programs it was built with), so messages are plain
// structures.
//
// Program to writer: a header, then `bytes` of its kind's content.
//   start    StartContent, then the file's path
//   picture  PictureContent, then for each run of rows that changed since
//            the previous picture: RowRun and its pixels (0x00RRGGBB)
//   sound    interleaved stereo 16-bit frames at the card's rate
//   end      nothing: the run has ended at `time`
// Writer to program, one line each: "ready", "error MESSAGE", "done".
#pragma once
#include <cstdint>
#include <string>

namespace host::video {

enum class MessageKind : uint32_t { start = 1, picture, sound, end };

struct MessageHeader {
  MessageKind kind;
  uint32_t reserved;
  uint64_t time; // of the machine's clock (pc::Time)
  uint64_t bytes;
};

struct StartContent {
  int32_t width, height; // of the video
  int32_t kind;          // VideoKind
  int32_t fm_card;       // 0: the sound is silence
  int32_t sample_rate;   // of the sound messages
  int32_t look;          // Look
};

struct PictureContent {
  int32_t width, height; // of the picture
  int32_t runs;
  int32_t monochrome; // from a monochrome adapter
};

struct RowRun {
  int32_t first, count;
};

// The writer's program, beside the programs, and its end of the socket in
// its process.
constexpr const char *kWriterProgram = "kx-video-writer";
constexpr int kWriterSocket = 3;

// Reads or writes all of `bytes`; false at the end of the stream or on an
// error (errno set; 0 at the end).
bool read_all(int fd, void *data, size_t bytes);
bool write_all(int fd, const void *data, size_t bytes);

} // namespace host::video
