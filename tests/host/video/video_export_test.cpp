// --video, read back with Debian's ffmpeg and ffprobe: the lossless .mkv
// at the adapter's own size holds the `screen` captures pixel for pixel at
// their moments and the --wav samples; .mp4 and .webm have the streams, size,
// rate and length players expect; the errors end the run as other outputs'.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/picture/look_scaler.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using program_run::GameDirectory;

bool have_ffmpeg() {
  return std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") ==
         0;
}

std::string command_output(const std::string &command) {
  std::string out;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe)
    return out;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The file's frames as RGB pixels, 0xRRGGBB, one vector per frame.
std::vector<std::vector<uint32_t>> decoded_frames(const fs::path &video, int width, int height) {
  std::string rgb = command_output("ffmpeg -loglevel error -i '" + video.string() +
                                   "' -map 0:v -pix_fmt rgb24 -f rawvideo -");
  size_t frame_bytes = size_t(width) * height * 3;
  std::vector<std::vector<uint32_t>> frames;
  for (size_t at = 0; at + frame_bytes <= rgb.size(); at += frame_bytes) {
    std::vector<uint32_t> &frame = frames.emplace_back(size_t(width) * height);
    for (size_t i = 0; i < frame.size(); ++i) {
      const auto *p = reinterpret_cast<const uint8_t *>(rgb.data() + at + 3 * i);
      frame[i] = uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
    }
  }
  return frames;
}

// Stream fields by ffprobe, "codec_type.field" -> value.
std::map<std::string, std::string> probe(const fs::path &video) {
  std::string text = command_output(
      "ffprobe -v error -count_packets -show_entries "
      "stream=codec_type,codec_name,width,height,pix_fmt,r_frame_rate,sample_rate,channels,"
      "duration,nb_read_packets:stream_tags=DURATION -of flat '" +
      video.string() + "'");
  // streams.stream.N.FIELD, and streams.stream.N.tags.FIELD
  std::map<std::string, std::map<std::string, std::string>> streams;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    size_t eq = line.find('=');
    if (eq == std::string::npos)
      continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"')
      value = value.substr(1, value.size() - 2);
    size_t index_end = key.find('.', sizeof "streams.stream." - 1);
    std::string index = key.substr(0, index_end), field = key.substr(key.rfind('.') + 1);
    // Matroska gives a stream's length as a tag, H:MM:SS.fraction.
    if (key.ends_with("tags.DURATION")) {
      int h = 0, m = 0;
      double sec = 0;
      std::sscanf(value.c_str(), "%d:%d:%lf", &h, &m, &sec);
      value = std::to_string(h * 3600 + m * 60 + sec);
      field = "duration";
    } else if (value == "N/A") {
      continue;
    }
    streams[index][field] = value;
  }
  std::map<std::string, std::string> fields;
  for (auto &[index, stream] : streams)
    for (auto &[field, value] : stream)
      fields[stream["codec_type"] + "." + field] = value;
  return fields;
}

// The decoded sound as the file's own interleaved 16-bit samples.
std::string decoded_sound(const fs::path &video) {
  return command_output("ffmpeg -loglevel error -i '" + video.string() +
                        "' -map 0:a -f s16le -acodec pcm_s16le -");
}

constexpr double kTickSeconds = 65536.0 / 1193182.0;

TEST(VideoExport, LosslessVideoHoldsTheCapturesAndTheWavSamples) {
  if (!have_ffmpeg())
    GTEST_SKIP() << "ffmpeg is not installed";
  struct Case {
    const char *program, *options;
    int width, height; // the adapter's own size
    bool moving;       // the picture changes at every tick
    std::string script;
    std::vector<std::pair<int, std::string>> captures; // tick, file
  };
  // Play on EGA, moving every tick; Hercules in amber; the launcher's text
  // screen, then the game it starts in place, in the same file.
  const std::string play = "40 key Enter\n70 key Enter\n100 key Enter\n110 key Right Right Up\n";
  const Case cases[] = {
      {"KXEGAHI",
       "",
       640,
       350,
       true,
       play + "130 screen p130.png\n131 screen p131.png\n150 screen p150.png\n160 quit\n",
       {{130, "p130.png"}, {131, "p131.png"}, {150, "p150.png"}}},
      {"KXHERC",
       "--phosphor amber",
       720,
       348,
       true,
       play + "130 screen h130.png\n145 screen h145.png\n150 quit\n",
       {{130, "h130.png"}, {145, "h145.png"}}},
      {"KXSTART",
       "",
       720,
       400,
       false,
       "5 screen launcher.png\n12 key Down Enter\n40 screen title.png\n50 quit\n",
       {{5, "launcher.png"}, {40, "title.png"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.program);
    GameDirectory dir;
    if (std::string(c.program) == "KXSTART")
      fs::create_symlink(KX_DOS_DIR "/KXEGAHI.EXE", dir.path() / "KXEGAHI.EXE");
    const std::string &script = c.script;
    std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    ASSERT_EQ(program_run::run_program(dir.path(), c.program, script,
                                       std::string(c.options) + " --video v.mkv --video-size " +
                                           size + " --wav w.wav"),
              0)
        << program_run::read_file(dir.path() / "log.txt");

    auto frames = decoded_frames(dir.path() / "v.mkv", c.width, c.height);
    ASSERT_FALSE(frames.empty());
    for (const auto &[tick, file] : c.captures) {
      program_run::Png png;
      ASSERT_TRUE(program_run::read_png(dir.path() / file, png)) << file;
      ASSERT_EQ(png.width, c.width);
      // The capture is taken at the first halt after interrupt `tick`: the
      // first frame after that moment shows it, until the next picture.
      size_t first = size_t(std::ceil(tick * kTickSeconds * 60));
      size_t end = size_t((tick + 1) * kTickSeconds * 60) + 1;
      bool shown = false;
      for (size_t k = first; k <= end && k < frames.size(); ++k)
        shown = shown || frames[k] == png.pixels;
      EXPECT_TRUE(shown) << file << ": no frame " << first << ".." << end << " shows it";
      if (c.moving) {
        EXPECT_NE(frames[first - 2], png.pixels) << file << ": shown before its moment";
      }
    }
    std::string wav = program_run::read_file(dir.path() / "w.wav");
    ASSERT_GT(wav.size(), 44u);
    std::string sound = decoded_sound(dir.path() / "v.mkv");
    EXPECT_TRUE(sound == wav.substr(44))
        << "sound " << sound.size() << " bytes, wav " << wav.size() - 44;
  }
}

// --look crt: the video's frame is the crt pass over the capture's pixels
// into a black frame, the pass the window and the page draw (their test:
// CanvasFrame.AtTheDisplaySizeTheCanvasIsTheWindowsPicture).
TEST(VideoExport, TheCrtLookIsThePassTheWindowDraws) {
  if (!have_ffmpeg())
    GTEST_SKIP() << "ffmpeg is not installed";
  GameDirectory dir;
  ASSERT_EQ(program_run::run_program(dir.path(), "KXEGALO", "5 key p\n20 screen t.png\n23 quit\n",
                                     "--look crt --video v.mkv --video-size 800x600"),
            0)
      << program_run::read_file(dir.path() / "log.txt");
  program_run::Png png;
  ASSERT_TRUE(program_run::read_png(dir.path() / "t.png", png));
  ASSERT_EQ(png.height, 200); // 3 rows a line in 600: the crt look
  host::Image image{png.width, png.height, png.pixels, false};
  host::LookScaler scaler(host::Look::crt);
  host::Rect area = scaler.area(image, 800, 600);
  std::vector<uint32_t> expected(size_t(800) * 600, 0);
  std::vector<host::Rect> drawn;
  scaler.draw(image, nullptr, area.w, area.h, expected.data() + size_t(area.y) * 800 + area.x, 800,
              drawn);
  ASSERT_TRUE(scaler.crt());
  auto frames = decoded_frames(dir.path() / "v.mkv", 800, 600);
  size_t first = size_t(std::ceil(20 * kTickSeconds * 60));
  size_t end = size_t(21 * kTickSeconds * 60) + 1;
  bool shown = false;
  for (size_t k = first; k <= end && k < frames.size(); ++k)
    shown = shown || frames[k] == expected;
  EXPECT_TRUE(shown) << "no frame " << first << ".." << end << " shows it";
}

// The web's forms: the streams, the picture's size, 60 frames a second, the
// sound at 48 kHz (silence without an FM card) as long as the picture to
// within a frame, both as long as the run.
TEST(VideoExport, Mp4AndWebmHaveTheStreamsPlayersTake) {
  if (!have_ffmpeg())
    GTEST_SKIP() << "ffmpeg is not installed";
  struct Case {
    const char *file, *options;
    std::map<std::string, std::string> expected;
  };
  const Case cases[] = {
      {"v.mp4",
       "",
       {{"video.codec_name", "h264"},
        {"video.pix_fmt", "yuv420p"},
        {"video.width", "1440"},
        {"video.height", "1080"},
        {"video.r_frame_rate", "60/1"},
        {"audio.codec_name", "aac"},
        {"audio.sample_rate", "48000"},
        {"audio.channels", "2"}}},
      {"v.webm",
       "--no-fm --video-size 640x480",
       {{"video.codec_name", "vp9"},
        {"video.pix_fmt", "yuv420p"},
        {"video.width", "640"},
        {"video.height", "480"},
        {"video.r_frame_rate", "60/1"},
        {"audio.codec_name", "opus"},
        {"audio.sample_rate", "48000"},
        {"audio.channels", "2"}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    GameDirectory dir;
    ASSERT_EQ(program_run::run_program(dir.path(), "KXEGAHI", "40 key Enter\n80 quit\n",
                                       std::string("--video ") + c.file + " " + c.options),
              0)
        << program_run::read_file(dir.path() / "log.txt");
    auto fields = probe(dir.path() / c.file);
    for (const auto &[key, value] : c.expected)
      EXPECT_EQ(fields[key], value) << key;
    // Quit at the first halt after interrupt 80.
    double frames = std::stod(fields["video.nb_read_packets"]);
    EXPECT_GE(frames, std::ceil(80 * kTickSeconds * 60));
    EXPECT_LE(frames, std::ceil(81 * kTickSeconds * 60));
    double picture = std::stod(fields["video.duration"]);
    double sound = std::stod(fields["audio.duration"]);
    EXPECT_NEAR(picture, frames / 60, 0.01); // WebM counts whole milliseconds
    EXPECT_LT(std::abs(picture - sound), 1.0 / 60) << picture << " s against " << sound << " s";
  }
}

// A video that cannot be written ends the run with one line and status 1,
// as the other outputs do; a name or size it cannot take, before the run
// starts, with status 2.
TEST(VideoExport, MistakesAndWriteErrorsEndTheRun) {
  struct Case {
    std::string options, prefix;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"--video v.avi", "", 2, "KXEGAHI: bad value 'v.avi' for option --video\n"},
      {"--video v.mp4 --video-size 640x351", "", 2,
       "KXEGAHI: bad value '640x351' for option --video-size\n"},
      {"--video full.mp4", "", 1, "KXEGAHI: cannot write full.mp4: No space left on device\n"},
      {"--video no/such/v.mkv", "", 1,
       "KXEGAHI: cannot write no/such/v.mkv: No such file or directory\n"},
      // Cut at 100 KiB; the run stops there (the late capture is never taken).
      {"--video cut.mkv --video-size 640x350",
       "sh -c 'trap \"\" XFSZ; ulimit -f 200; exec \"$@\"' sh ", 1,
       "KXEGAHI: cannot write cut.mkv: File too large\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.options);
    GameDirectory dir;
    fs::create_symlink("/dev/full", dir.path() / "full.mp4");
    dir.write("script.txt",
              "40 key Enter\n70 key Enter\n100 key Enter\n400 screen late.png\n410 quit\n");
    std::string command = "cd '" + dir.path().string() + "' && " + c.prefix +
                          "'" KX_DOS_DIR "/KXEGAHI.EXE' --headless --script script.txt " +
                          c.options + " 2>errors.txt >/dev/null";
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status);
    std::string errors = dir.read("errors.txt");
    EXPECT_EQ(errors.substr(0, errors.find('\n') + 1), c.message);
    EXPECT_FALSE(dir.exists("late.png"));
  }
}

} // namespace
