// The programs and the host's two helper programs beside them: a game
// program loads neither SDL nor FFmpeg (the window's process and the video
// writer do), and a program whose helper is missing says so in one line
// instead of running without it.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using program_run::GameDirectory;

std::string command_output(const std::string &command) {
  std::string out;
  if (FILE *pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

TEST(HelperPrograms, NoProgramLoadsSdlOrFfmpeg) {
  for (const char *program : {"KXSTART", "KXEGAHI", "KXEGALO", "KXHERC", "KXCOLOR"}) {
    std::string libraries = command_output("ldd '" KX_DOS_DIR "/" + std::string(program) + ".EXE'");
    ASSERT_NE(libraries.find("libc.so"), std::string::npos) << program << ": " << libraries;
    for (const char *heavy : {"libSDL2", "libavcodec", "libavformat", "libswresample", "libavutil"})
      EXPECT_EQ(libraries.find(heavy), std::string::npos) << program << " loads " << heavy;
  }
  EXPECT_NE(command_output("ldd '" KX_DOS_DIR "/kx-window'").find("libSDL2"), std::string::npos);
  EXPECT_NE(command_output("ldd '" KX_DOS_DIR "/kx-video-writer'").find("libavcodec"),
            std::string::npos);
}

// KXEGAHI copied alone into a folder: its helpers are not beside it.
TEST(HelperPrograms, AMissingHelperIsNamed) {
  GameDirectory dir;
  fs::copy_file(KX_DOS_DIR "/KXEGAHI.EXE", dir.path() / "KXEGAHI.EXE");
  struct Case {
    const char *options, *said;
  } cases[] = {
      {"--script script.txt", "cannot open the window: no kx-window beside the program"},
      {"--headless --script script.txt --video run.mkv", "cannot start the video writer"},
  };
  std::ofstream(dir.path() / "script.txt") << "10 quit\n";
  for (const Case &c : cases) {
    std::string command =
        "cd '" + dir.path().string() + "' && ./KXEGAHI.EXE " + c.options + " > log.txt 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0) << c.options;
    std::string log = program_run::read_file(dir.path() / "log.txt");
    EXPECT_NE(log.find(c.said), std::string::npos) << c.options << ": " << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  }
}

} // namespace
