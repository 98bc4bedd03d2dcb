// The score table, the score file and the name entry after a game.
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "scores/frontend_test.h"
#include "world/play_mode.h"

namespace frontend_test {
namespace {

using ScoresTest = FrontendTest;

// Stops at the first NUL or after kNameField bytes, so a name that fills its whole field without a
// NUL comes back at full length, as in the damaged cases below.
std::string name_of(int entry) {
  return std::string(g_scores[entry].name, strnlen(g_scores[entry].name, kNameField));
}

TEST_F(ScoresTest, LoadScoresFromMissingShortDamagedAndFullFiles) {
  std::string full;
  for (int i = 0; i < kScoreEntries; ++i)
    full += score_record(uint16_t(9000 - 100 * i), "NAME" + std::to_string(i) + dots(20));
  // Fifty letters and no NUL in every name.
  std::string damaged;
  // Each damaged record is two score bytes and then 50 letters with no terminator; the case
  // expects every score to be 10000 and every name to keep all 50 letters.
  for (int i = 0; i < kScoreEntries; ++i)
    damaged += std::string("\x10\x27", 2) + std::string(50, 'A');
  struct Case {
    const char *what;
    const char *file_name; // nullptr: no file
    std::string bytes;
    uint16_t high_score, score0, score1, score9;
    std::string name0, name1;
  } cases[] = {
      {"missing", nullptr, "", 500, 500, 500, 500, dots(25), dots(25)},
      // The first 18 letters, then the default name's last dots.
      {"short", "KESTRAX.SCR", score_record(900, "ABCDEFGHIJKLMNOPQRSTUVWXY").substr(0, 20), 900,
       900, 500, 500, "ABCDEFGHIJKLMNOPQR" + dots(7), dots(25)},
      {"full, small letters", "kestrax.scr", full, 9000, 9000, 8900, 8100, "NAME0" + dots(20),
       "NAME1" + dots(20)},
      {"damaged", "KESTRAX.SCR", damaged, 10000, 10000, 10000, 10000, std::string(50, 'A'),
       std::string(50, 'A')},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the directory before each case, so a file left by the previous case, under either
    // letter case, cannot be the one load_scores reads.
    for (const auto &entry : fs::directory_iterator(dir))
      fs::remove(entry.path());
    if (c.file_name != nullptr)
      write_file(c.file_name, c.bytes);
    // Nonzero starting values show that load_scores zeroes the game score and, when it reads a
    // file, clears the unsaved flag.
    g.score = 1234;
    g_unsaved_scores = 0xFF;
    load_scores();
    EXPECT_EQ(g.score, 0);
    // In every case the high score equals entry 0's score.
    EXPECT_EQ(g.high_score, c.high_score);
    EXPECT_EQ(g_scores[0].score, c.score0);
    EXPECT_EQ(g_scores[1].score, c.score1);
    EXPECT_EQ(g_scores[9].score, c.score9);
    EXPECT_EQ(name_of(0), c.name0);
    EXPECT_EQ(name_of(1), c.name1);
    // The flag is not checked for the missing file, because no file was read.
    if (c.file_name != nullptr) {
      EXPECT_EQ(g_unsaved_scores, 0);
    }
  }
}

TEST_F(ScoresTest, AFileThatCannotBeWrittenIsStillReadAndNeverReplaced) {
  // Only the first 52-byte record differs from the default file, so a score of 2000 shows the file
  // was really read.
  std::string file = score_record(2000, "READONLY" + dots(17)) + default_file().substr(52);
  write_file("KESTRAX.SCR", file);
  if (!make_read_only("KESTRAX.SCR"))
    GTEST_SKIP() << "this file system cannot make a file read-only for this user";
  load_scores();
  EXPECT_EQ(g.high_score, 2000);
  EXPECT_EQ(name_of(0), "READONLY" + dots(17));

  g_scores[0].score = 3000;
  g_unsaved_scores = 0xFF;
  std::string before = screen();
  // save_scores returns 0 even when the write fails. The failure shows only in the flag staying
  // 0xFF, the file keeping its old bytes and the screen staying unchanged.
  EXPECT_EQ(save_scores(0), 0);
  EXPECT_EQ(g_unsaved_scores, 0xFF);
  EXPECT_EQ(read_file("KESTRAX.SCR"), file);
  EXPECT_EQ(screen(), before) << "a failed save shows nothing";
}

TEST_F(ScoresTest, SaveWrites520BytesThatReadBackToTheSameTable) {
  load_scores();
  g_scores[3].score = 65535;
  // Clearing the whole field first leaves the four bytes followed only by NULs.
  std::memset(g_scores[3].name, 0, kNameField);
  std::memcpy(g_scores[3].name,
              "\x1b"
              "ZED",
              4);
  g_unsaved_scores = 0xFF;
  EXPECT_EQ(save_scores(0), 0);
  EXPECT_EQ(g_unsaved_scores, 0);
  std::string bytes = read_file("KESTRAX.SCR");
  // Each record takes 52 bytes, as the offset 3 * 52 below relies on.
  ASSERT_EQ(bytes.size(), 520u);
  EXPECT_EQ(bytes.substr(3 * 52, 52), score_record(65535, "\x1b"
                                                          "ZED"));
  // The save must leave no other file next to the score file.
  EXPECT_EQ(files_in_dir(), std::vector<std::string>{"KESTRAX.SCR"}) << "nothing left beside it";

  ScoreEntry saved[kScoreEntries];
  std::memcpy(saved, g_scores, sizeof saved);
  load_scores();
  // A reload must give back the table byte for byte, with the Esc byte and the NUL padding
  // included.
  EXPECT_EQ(std::memcmp(saved, g_scores, sizeof saved), 0);
  // Entry 3 now holds 65535, yet the high score stays at entry 0's 500: loading neither re-sorts
  // the table nor takes the largest score.
  EXPECT_EQ(g.high_score, 500);
}

TEST_F(ScoresTest, AFailedSaveKeepsTheOldFileAndTheUnsavedFlag) {
  write_file("KESTRAX.SCR", default_file());
  load_scores();
  g_scores[0].score = 7777;
  g_unsaved_scores = 0xFF;
  // The disk takes only 100 bytes of the new table.
  int status = in_child(
      [] {
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending
        // the process.
        signal(SIGXFSZ, SIG_IGN);
        // Sets a soft limit of 100 bytes, below the 520 a table needs, and leaves the hard limit
        // open.
        rlimit limit{100, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
          return 1;
        save_scores(0);
        return g_unsaved_scores == 0xFF ? 0 : 2;
      },
      false);
  EXPECT_EQ(status, 0) << "the flag stays set";
  // The old file must survive whole, not cut down to the 100 bytes the limit let through.
  EXPECT_EQ(read_file("KESTRAX.SCR"), default_file());
  EXPECT_EQ(files_in_dir(), std::vector<std::string>{"KESTRAX.SCR"}) << "nothing left beside it";

  // Outside the limited run the same save succeeds; the first two bytes are 7777 with the low byte
  // first.
  save_scores(0);
  EXPECT_EQ(g_unsaved_scores, 0);
  EXPECT_EQ(read_file("KESTRAX.SCR").substr(0, 2), "\x61\x1e");
}

TEST_F(ScoresTest, ReviewShowsTheTableAndNamesStayInTheirField) {
  std::string damaged;
  for (int i = 0; i < kScoreEntries; ++i)
    damaged += score_record(uint16_t(100 + i), std::string(50, char('a' + i)));
  write_file("KESTRAX.SCR", damaged);
  load_scores();
  bool looked = false;
  look_then_key(
      [&] {
        looked = true;
        EXPECT_EQ(text_at(32, 5, 16), "[ Score Review ]");
        for (int i = 0; i < kScoreEntries; ++i) {
          SCOPED_TRACE(i);
          std::string number = std::to_string(i + 1);
          EXPECT_EQ(text_at(7, 7 + i, int(number.size())), number);
          // A row shows 28 name letters, then the three-digit score at column 38 written over the
          // name, then the name's last 19 letters, ending at column 59.
          std::string row = std::string(28, char('a' + i)) + std::to_string(100 + i) +
                            std::string(19, char('a' + i));
          // On row 7 the "Highscore is: 100" text, which starts at column 50, covers the name's
          // last ten columns.
          if (i == 0)
            row.replace(40, 10, "Highscore ");
          EXPECT_EQ(text_at(10, 7 + i, 50), row);
          // Column 60 lies past the 50-byte field. It is blank on every row except row 7, where it
          // holds the 'i' of "is".
          EXPECT_EQ(char_at(60, 7 + i), i == 0 ? 'i' : ' ') << "read past the name";
          EXPECT_EQ(attr_at(10, 7 + i), 0x0E);
        }
        EXPECT_EQ(text_at(50, 7, 17), "Highscore is: 100");
        EXPECT_EQ(text_at(25, 18, 31), "---Press any key to continue---");
      },
      ' ');
  std::string before = screen();
  // After the key, the review returns 0 and restores the screen it covered.
  EXPECT_EQ(show_score_review(0), 0);
  EXPECT_TRUE(looked);
  EXPECT_EQ(screen(), before);
}

TEST_F(ScoresTest, QualifyingScoresGoInAboveEqualOnes) {
  // A score equal to an entry goes in above it: 500 goes to entry 0 of the default table, 100 to
  // entry 9 and 650 to entry 3. A score below the last entry does not qualify.
  const uint16_t table[kScoreEntries] = {900, 800, 700, 650, 600, 500, 400, 300, 200, 100};
  std::string file;
  for (int i = 0; i < kScoreEntries; ++i)
    file += score_record(table[i], "P" + std::to_string(i) + dots(23));
  struct Case {
    bool default_table;
    uint16_t score;
    int entry; // -1: does not qualify
  } cases[] = {{true, 499, -1}, {true, 500, 0},  {false, 99, -1}, {false, 100, 9},
               {false, 650, 3}, {false, 651, 3}, {false, 899, 1}, {false, 65535, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.score);
    write_file("KESTRAX.SCR", c.default_table ? default_file() : file);
    load_scores();
    ScoreEntry before[kScoreEntries];
    std::memcpy(before, g_scores, sizeof before);
    start_play_mode();
    g.score = c.score;
    at_key_wait.clear();
    // The keys are the name NEW, then Enter, then a key for the review; at_key_wait holds the keys
    // not yet read.
    keys({'N', 'E', 'W', 13, ' '});
    check_high_score();
    end_play_mode();
    if (c.entry < 0) {
      EXPECT_EQ(g_unsaved_scores, 0);
      // A score that misses the table reads none of the five queued keys.
      EXPECT_EQ(at_key_wait.size(), 5u) << "no name was asked for";
      EXPECT_EQ(std::memcmp(before, g_scores, sizeof before), 0);
      continue;
    }
    EXPECT_TRUE(at_key_wait.empty());
    EXPECT_EQ(g_unsaved_scores, 0xFF);
    for (int i = 0; i < kScoreEntries; ++i) {
      SCOPED_TRACE(i);
      // Entries above the new one keep their place, those below it move down one, and the old last
      // entry drops out.
      int old = i < c.entry ? i : i - 1;
      uint16_t score = i == c.entry ? c.score : c.default_table ? 500 : table[old];
      std::string name = i == c.entry      ? "NEW" + dots(22)
                         : c.default_table ? dots(25)
                                           : "P" + std::to_string(old) + dots(23);
      EXPECT_EQ(g_scores[i].score, score);
      EXPECT_EQ(name_of(i), name);
    }
  }
}

TEST_F(ScoresTest, NameEntryTakesTheNameInTextModeAndGoesBackToPlay) {
  struct Case {
    const char *what;
    std::vector<uint16_t> keys;
    std::string name;
  } cases[] = {
      {"Enter at once", {13}, "No name" + dots(18)},
      {"Esc", {'A', 'B', 0x011B}, "\x1b" + dots(24)},
      {"three letters", {'J', 'o', 'e', 13}, "Joe" + dots(22)},
      {"backspace", {8, 'A', 'X', 8, 'B', 13}, "AB" + dots(23)},
      {"26 letters", {}, "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      {"Left first", {0x4B00, 'B', 'o', 'b', 13}, "Bob" + dots(22)},
      {"Left within", {'B', 'o', 0x4B00, 'b', 13}, "Bob" + dots(22)},
  };
  // The 26-letter case gets A to Z and then Enter; only 25 letters fit, so Z is dropped.
  for (char c = 'A'; c <= 'Z'; ++c)
    cases[4].keys.push_back(uint16_t(c));
  cases[4].keys.push_back(13);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    load_scores();
    start_play_mode();
    // Being equal to the high score, 1000 goes in at entry 0 of the default table.
    g.score = g.high_score = 1000;
    look_then_key(
        [] {
          // Name entry has switched to text mode by the time the first key is read, and that key
          // is delivered only after these checks.
          EXPECT_EQ(pc::scan_out().kind, pc::Picture::Kind::text);
          EXPECT_EQ(char_at(0, 0), 0xD5);
          EXPECT_EQ(char_at(1, 1), 0xB0);
          EXPECT_EQ(attr_at(1, 1), 0x13);
          EXPECT_EQ(char_at(10, 8), 0xD5);
          EXPECT_EQ(attr_at(11, 9), 0x03);
          EXPECT_EQ(text_at(12, 11, 57),
                    "You've qualified to have your name on the high-score list");
          EXPECT_EQ(text_at(12, 12, 17), "Enter your name: ");
          int column, row;
          get_text_cursor(column, row);
          EXPECT_EQ(column, 28);
          EXPECT_EQ(row, 12);
        },
        c.keys[0]);
    // The remaining keys are queued. Left before any letter does nothing, Left after letters
    // removes one like backspace, and Esc leaves the Esc byte followed by dots as the name.
    for (size_t i = 1; i < c.keys.size(); ++i)
      keys({c.keys[i]});
    bool reviewed = false;
    look_then_key(
        [&] {
          reviewed = true;
          // The new name appears on the first row of the review, padded with dots to 25
          // characters.
          EXPECT_EQ(text_at(10, 7, 25), c.name);
          EXPECT_EQ(text_at(38, 7, 4), "1000");
          EXPECT_EQ(text_at(50, 7, 18), "Highscore is: 1000");
          EXPECT_EQ(text_at(10, 8, 25), dots(25));
        },
        ' ');
    check_high_score();
    EXPECT_TRUE(reviewed);
    EXPECT_TRUE(at_key_wait.empty());
    EXPECT_EQ(name_of(0), c.name);
    // Byte 25 stays NUL, so even a 25-letter name keeps a terminator inside its field.
    EXPECT_EQ(g_scores[0].name[25], '\0');
    EXPECT_EQ(g_scores[1].score, 500);
    EXPECT_EQ(pc::scan_out().kind, pc::Picture::Kind::graphics);
    // Vector 8 pointing at timer_tick again shows that play mode restarted after the review.
    EXPECT_EQ(pc::get_vector(8), &timer_tick) << "play mode was entered again";
    end_play_mode();
  }
}

// Here the names have no NUL and fill all 50 bytes, so each must move down as a whole 50-byte
// field.
TEST_F(ScoresTest, NamesWithoutNulMoveDownWithinTheirFields) {
  std::string damaged;
  for (int i = 0; i < kScoreEntries; ++i)
    damaged += score_record(uint16_t(1000 - i), std::string(50, char('a' + i)));
  write_file("KESTRAX.SCR", damaged);
  load_scores();
  start_play_mode();
  g.score = 5000;
  keys({'Z', 13, ' '});
  check_high_score();
  end_play_mode();
  EXPECT_EQ(name_of(0), "Z" + dots(24));
  for (int i = 1; i < kScoreEntries; ++i) {
    SCOPED_TRACE(i);
    // Every entry moves down one place with its score and all 50 bytes, and the old last entry,
    // 991 with the letter 'j', falls out.
    EXPECT_EQ(g_scores[i].score, 1000 - (i - 1));
    EXPECT_EQ(std::string(g_scores[i].name, kNameField), std::string(50, char('a' + i - 1)));
  }
}

} // namespace
} // namespace frontend_test
