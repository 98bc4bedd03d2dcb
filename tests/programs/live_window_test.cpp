// --live in the window under Xvfb, against a local kxhall: the hall gets
// the run's lines as they are played, the title says the run is live and
// then that the connection is lost when the hall stops mid-run, and the
// --record file is whole all the same.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "program_run.h"
#include "sanitized.h"
#include "window_run.h"

namespace {

using program_run::GameDirectory;

int free_port() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(s, reinterpret_cast<sockaddr *>(&address), size);
  getsockname(s, reinterpret_cast<sockaddr *>(&address), &size);
  close(s);
  return ntohs(address.sin_port);
}

// The lines of `text` from the first timed one on.
std::string after_opening(const std::string &text) {
  std::istringstream in(text);
  std::string lines;
  bool timed = false;
  for (std::string line; std::getline(in, line);) {
    timed = timed || (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])));
    if (timed)
      lines += line + "\n";
  }
  return lines;
}

TEST(LiveWindow, TheHallGetsTheRunAndTheRecordingStaysWholeWhenTheHallStops) {
  // The hall replays a live run as it comes, under an address-space limit
  // that a sanitizer build's programs cannot start in.
  if (kSanitized)
    GTEST_SKIP() << "the hall's replays cannot start in a sanitizer build";
  if (!window_run::available())
    GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  GameDirectory played;
  std::string port = std::to_string(free_port());
  std::string hall = "http://127.0.0.1:" + port;
  // The hall's lines as a watcher gets them, one a line, through Python's
  // HTTP client (the test's only other client).
  std::string fetch = "python3 -c \"import json,sys,urllib.request; a=json.load(urllib.request."
                      "urlopen('" +
                      hall +
                      "/api/live/'+sys.argv[1]+'?from=0', timeout=10)); "
                      "print('\\n'.join(a['lines']))\"";
  std::string steps = "'" + std::string(KX_BINARY_DIR) +
                      "/kxhall' serve --listen 127.0.0.1:" + port +
                      " --database sqlite:hall.db --programs '" + KX_DOS_DIR +
                      "' --workers 0 >hall.txt 2>&1 &\n"
                      "hall=$!\n"
                      // The program starts only once the hall listens.
                      "for i in $(seq 100); do (echo >/dev/tcp/127.0.0.1/" +
                      port +
                      ") 2>/dev/null && break; sleep 0.1; done\n"
                      "start_program\n"
                      "focus\n"
                      "sleep 1\n"
                      "press p Return Up\n"
                      "sleep 1.5\n"
                      "xdotool getwindowname \"$w\" >title-live.txt\n"
                      "id=$(sed -n 's|.*/live/\\([0-9]*\\)$|\\1|p' err.txt)\n" +
                      fetch +
                      " \"$id\" >hall-lines.txt\n"
                      "kill -TERM $hall; wait $hall\n"
                      "press space Down\n"
                      "for i in $(seq 100); do\n"
                      "  xdotool getwindowname \"$w\" >title-lost.txt\n"
                      "  grep -q lost title-lost.txt && break; sleep 0.2\n"
                      "done\n"
                      "press space\n"
                      "sleep 0.5\n"
                      "close\n";
  int status = window_run::run(played.path().string(), std::string(KX_DOS_DIR) + "/KXEGAHI.EXE",
                               "--live " + hall + " --record run.txt", "KXEGAHI", steps,
                               "SDL_AUDIODRIVER=dummy", true);
  ASSERT_EQ(status, 0) << played.read("err.txt") << played.read("hall.txt");
  EXPECT_NE(played.read("title-live.txt").find("KXEGAHI (live)"), std::string::npos)
      << played.read("title-live.txt");
  EXPECT_NE(played.read("title-lost.txt").find("(live: connection lost, trying again)"),
            std::string::npos)
      << played.read("title-lost.txt");

  // The hall had every line of the run up to its last batch, in order.
  std::string recording = played.read("run.txt");
  std::string sent = played.read("hall-lines.txt");
  // Keys pressed together share a line ("key 0x3920 0x5000").
  ASSERT_NE(sent.find(" 0x4800"), std::string::npos) << sent; // Up, in play
  EXPECT_EQ(after_opening(recording).substr(0, sent.size()), sent) << recording;

  // The recording holds the keys pressed after the hall stopped, and its end.
  EXPECT_NE(recording.find(" 0x5000"), std::string::npos) << recording; // Down
  ASSERT_GT(recording.size(), 6u);
  std::string last = recording.substr(recording.rfind('\n', recording.size() - 2) + 1);
  EXPECT_TRUE(last.size() > 6 && last.compare(last.size() - 6, 6, " quit\n") == 0) << recording;
}

TEST(LiveWindow, AConnectionCutMidRunIsResumedAndTheHallGetsTheWholeRun) {
  if (kSanitized)
    GTEST_SKIP() << "the hall's replays cannot start in a sanitizer build";
  if (!window_run::available())
    GTEST_SKIP() << "xvfb-run or xdotool is not installed";
  GameDirectory played;
  std::string port = std::to_string(free_port()), proxy_port = std::to_string(free_port());
  std::string hall = "http://127.0.0.1:" + port;
  // Between the window and the hall: its third batch is taken but its
  // answer lost, then nothing gets through for 3 s.
  std::string proxy = "python3 '" + std::string(KX_SOURCE_DIR) + "/tests/cutting_proxy.py' " +
                      proxy_port + " " + port + " --after 3 --outage 3";
  // Once the run has ended (its quit taken), every line the hall has.
  std::string fetch = "python3 -c \"import json,sys,time,urllib.request\n"
                      "for i in range(150):\n"
                      "  a=json.load(urllib.request.urlopen('" +
                      hall +
                      "/api/live/'+sys.argv[1]+'?from=0', timeout=10))\n"
                      "  if a['ended']: break\n"
                      "  time.sleep(0.1)\n"
                      "print('\\n'.join(a['lines']))\"";
  std::string steps = "'" + std::string(KX_BINARY_DIR) +
                      "/kxhall' serve --listen 127.0.0.1:" + port +
                      " --database sqlite:hall.db --programs '" + KX_DOS_DIR +
                      "' --workers 0 >hall.txt 2>&1 &\n"
                      "hall=$!\n" +
                      proxy +
                      " >proxy.txt 2>&1 &\n"
                      "proxy=$!\n"
                      "for i in $(seq 100); do (echo >/dev/tcp/127.0.0.1/" +
                      port + ") 2>/dev/null && (echo >/dev/tcp/127.0.0.1/" + proxy_port +
                      ") 2>/dev/null && break; sleep 0.1; done\n"
                      "start_program\n"
                      "focus\n"
                      "sleep 1\n"
                      "press p Return Up\n"
                      // The title says so while the hall is out of reach.
                      "for i in $(seq 150); do\n"
                      "  xdotool getwindowname \"$w\" | grep lost >>title-lost.txt\n"
                      "  grep -q mended proxy.txt && break; sleep 0.2\n"
                      "done\n"
                      "press space Down\n"
                      // Live again: the lost batch sent again, and what came since.
                      "for i in $(seq 100); do\n"
                      "  xdotool getwindowname \"$w\" >title.txt\n"
                      "  grep -q '(live)' title.txt && break; sleep 0.2\n"
                      "done\n"
                      "press space\n"
                      "sleep 1\n"
                      "close\n"
                      "id=$(sed -n 's|.*/live/\\([0-9]*\\)$|\\1|p' err.txt)\n"
                      "while kill -0 $pid 2>/dev/null && ! grep -q quit run.txt; do sleep 0.1; "
                      "done\n" +
                      fetch +
                      " \"$id\" >hall-lines.txt\n"
                      "kill $proxy; kill -TERM $hall; wait $hall\n";
  int status = window_run::run(played.path().string(), std::string(KX_DOS_DIR) + "/KXEGAHI.EXE",
                               "--live http://127.0.0.1:" + proxy_port + " --record run.txt",
                               "KXEGAHI", steps, "SDL_AUDIODRIVER=dummy", true);
  ASSERT_EQ(status, 0) << played.read("err.txt") << played.read("hall.txt");
  ASSERT_NE(played.read("proxy.txt").find("mended"), std::string::npos) << played.read("proxy.txt");
  EXPECT_NE(played.read("title-lost.txt").find("(live: connection lost"), std::string::npos);
  EXPECT_NE(played.read("title.txt").find("KXEGAHI (live)"), std::string::npos)
      << played.read("title.txt");

  // Nothing lost, nothing twice: the hall's lines are the recording's.
  std::string recording = played.read("run.txt");
  ASSERT_NE(recording.find(" 0x5000"), std::string::npos) << recording; // Down, after the cut
  EXPECT_EQ(played.read("hall-lines.txt"), after_opening(recording));
  ASSERT_GT(recording.size(), 6u);
  EXPECT_EQ(recording.compare(recording.size() - 6, 6, " quit\n"), 0) << recording;
}

} // namespace
