/*
 * Checks check_recording on a run that passes from KXSTART to KXEGAHI: what it reads from the
 * text, what it keeps for replay and which status each refused text gets.
 */
#include <gtest/gtest.h>

#include "hall/recording_check.h"

namespace {

const std::set<std::string> kPrograms{"KXSTART", "KXEGAHI"};

// Its screen and state lines point outside the run, so the tests can show that captures are
// dropped from what is replayed.
const std::string kRecording = "# recorded by KXSTART; play it again with --script FILE --no-fm\n"
                               "build kestrax-test\n"
                               "program KXSTART\n"
                               "2 key 0x1265\n"
                               "# KXEGAHI continues the run\n"
                               "program KXEGAHI\n"
                               "file KESTRAX.SCR none\n"
                               "8 key 0x1970\n"
                               "30 screen ../../escape.png\n"
                               "40 state /etc/owned.json\n"
                               "95 quit\n";

TEST(RecordingCheck, AWholeRunIsReplayedWithoutItsCaptures) {
  hall::CheckedRecording r = hall::check_recording(kRecording, "kestrax-test", kPrograms);
  ASSERT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.first_program, "KXSTART");
  // The length is the quit line's tick, 95, and the machine option comes from the --no-fm in the
  // opening comment.
  EXPECT_EQ(r.ticks, 95u);
  EXPECT_FALSE(r.assisted);
  EXPECT_EQ(r.machine_options, std::vector<std::string>{"--no-fm"});
  EXPECT_EQ(r.replayed.find("escape"), std::string::npos) << r.replayed;
  EXPECT_EQ(r.replayed.find("owned"), std::string::npos) << r.replayed;
  EXPECT_NE(r.replayed.find("8 key 0x1970\n95 quit\n"), std::string::npos) << r.replayed;
}

TEST(RecordingCheck, NotesMarkTheRunAssisted) {
  std::string noted = kRecording;
  // One note line before the first 8 key line is enough to mark the run assisted.
  noted.insert(noted.find("8 key"), "8 note rewound\n");
  hall::CheckedRecording r = hall::check_recording(noted, "kestrax-test", kPrograms);
  ASSERT_EQ(r.status, 0) << r.error;
  EXPECT_TRUE(r.assisted);
}

TEST(RecordingCheck, RefusesWhatItCannotReplayAsRecorded) {
  // Replaces the first occurrence of from and returns the changed copy.
  auto replace = [](std::string text, const std::string &from, const std::string &to) {
    return text.replace(text.find(from), from.size(), to);
  };
  struct Case {
    const char *what;
    std::string text;
    int status;
  };
  // A mismatch with the hall, another build or an unknown program, gives 409; text that is
  // malformed or cannot be replayed as written gives 422; a run too long gives 413.
  const Case cases[] = {
      {"another build", replace(kRecording, "kestrax-test", "kestrax-other"), 409},
      {"no known program", replace(kRecording, "program KXSTART", "program KXFOO"), 409},
      {"damaged", replace(kRecording, "8 key 0x1970", "8 key 0xZZ"), 422},
      {"cut in a file line", replace(kRecording, "none", "52 00"), 422},
      {"ticks going back", replace(kRecording, "95 quit", "7 quit"), 422},
      {"not from power on", replace(kRecording, "build kestrax-test\n", ""), 422},
      {"keys before the build",
       replace(kRecording, "build kestrax-test\n", "1 key Up\nbuild kestrax-test\n"), 422},
      {"a saved state", replace(kRecording, "95 quit", "95 saved KXEGAHI"), 422},
      {"not ASCII",
       replace(kRecording, "# recorded",
               "# r\xC3\xA9"
               "corded"),
       422},
      {"empty", "", 422},
      {"over four hours", replace(kRecording, "95 quit", "262081 quit"), 413},
  };
  for (const Case &c : cases) {
    hall::CheckedRecording r = hall::check_recording(c.text, "kestrax-test", kPrograms);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.error;
    // Every refusal must also say why.
    EXPECT_FALSE(r.error.empty()) << c.what;
  }
}

} // namespace
