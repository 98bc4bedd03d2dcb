// KXEGAHI run headless in a directory of its own: the title page, the main
// menu and its pages, the score file and leaving the program.
#include <gtest/gtest.h>

#include "frontend_pages.h"
#include "launcher/headless_run.h"

namespace frontend_test {
namespace {

using launcher_test::GameDirectory;

// KX_DOS_DIR is a string literal macro, so the path is joined by literal concatenation.
const std::string kGame = KX_DOS_DIR "/KXEGAHI.EXE";

// This is the table the tests expect the program to show and save when it starts without a score
// file: ten entries of score 500 and 25 dots. The constructor of fill_defaults fills it before any
// test runs.
Entry default_entries[10];
struct DefaultEntries {
  DefaultEntries() {
    for (Entry &entry : default_entries)
      entry = {500, std::string(25, '.')};
  }
} fill_defaults;

// A score file of ten records: the score little-endian, then 50 name bytes.
std::string score_file(const Entry (&entries)[10], char after_nul = 0) {
  // Each record is 52 bytes: for example, 500 gives 0xF4 0x01, and a 25-dot name plus its NUL is
  // padded to 50 with after_nul.
  std::string bytes;
  for (const Entry &entry : entries) {
    bytes += static_cast<char>(entry.score & 0xFF);
    bytes += static_cast<char>(entry.score >> 8);
    std::string name = entry.name + '\0';
    name.resize(50, after_nul);
    bytes += name;
  }
  return bytes;
}

TEST(GameProgram, MenuPagesQuestionsAndExit) {
  GameDirectory dir;
  // Each script line gives a tick and an action: key presses keys, text saves the page on screen
  // to a file, state saves the program's state and quit ends the run.
  int status = dir.run(kGame, "3 text menu.txt\n"
                              "4 key ?\n"
                              "5 text help.txt\n"
                              "6 key Space\n"
                              "7 text again.txt\n"
                              "8 key i\n"
                              "9 text introduction.txt\n"
                              "10 key Space\n"
                              "11 key Down Down Enter\n"
                              "12 text review.txt\n"
                              "13 key Space\n"
                              "14 key Down\n"
                              "15 key Enter\n"
                              "16 text exit.txt\n"
                              "17 key n\n"
                              "18 text stayed.txt\n"
                              "19 key E\n"
                              "20 key y\n"
                              "21 text after.txt\n"
                              "40 quit\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.read("menu.txt"), menu_page().dump());
  EXPECT_EQ(dir.read("help.txt"), help_page().dump());
  EXPECT_EQ(dir.read("again.txt"), menu_page().dump());
  EXPECT_EQ(dir.read("introduction.txt"), introduction_page().dump());
  // Down Down Enter at tick 11 picks the third menu item, the score review, which shows the
  // default table with a high score of 500.
  EXPECT_EQ(dir.read("review.txt"), review_page(default_entries, 500).dump());
  EXPECT_EQ(dir.read("exit.txt"), exit_question(false).dump());
  EXPECT_EQ(dir.read("stayed.txt"), menu_page().dump());
  // The script runs on to tick 40, so after.txt at tick 21 would exist only if the program
  // outlived the y.
  EXPECT_FALSE(dir.exists("after.txt")) << "\"Y\" did not end the program";
  EXPECT_FALSE(dir.exists("KESTRAX.SCR")) << "nothing was saved";
}

TEST(GameProgram, ScoreFileIsReadShownAndSavedBack) {
  GameDirectory dir;
  Entry entries[10];
  // Scores fall by 5000 a step from 60000, and each name is PLAYERn plus 18 dots, 25 characters
  // like the defaults.
  for (int i = 0; i < 10; ++i)
    entries[i] = {unsigned(60000 - 5000 * i), "PLAYER" + std::to_string(i) + std::string(18, '.')};
  // Bytes after a name's NUL are the file's own and go back as they came.
  std::string file = score_file(entries, 'x');
  dir.write("kestrax.scr", file);
  int status = dir.run(kGame, "3 state start.json\n"
                              "4 key r\n"
                              "5 text review.txt\n"
                              "6 key Space s\n"
                              "7 state saved.json\n"
                              "20 quit\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.read("review.txt"), review_page(entries, 60000).dump());
  std::string state = dir.read("start.json");
  // The state JSON is checked by substrings: the high score comes from the top record, and nothing
  // is unsaved just after loading.
  EXPECT_NE(state.find("\"high_score\":60000,"), std::string::npos) << state;
  EXPECT_NE(state.find("\"unsaved_scores\":0"), std::string::npos) << state;
  EXPECT_NE(state.find("\"scores\":[[60000,\"PLAYER0..................\"],[55000,"),
            std::string::npos)
      << state;
  // Key s saved the table back, and it must match the file byte for byte, including the 'x'
  // padding after each NUL.
  EXPECT_EQ(dir.read("kestrax.scr"), file);
  EXPECT_FALSE(dir.exists("KESTRAX.$$$"));
}

TEST(GameProgram, SaveScoreWritesTheDefaultTable) {
  GameDirectory dir;
  int status = dir.run(kGame, "3 key s\n"
                              "20 quit\n");
  EXPECT_EQ(status, 0);
  // With no score file, s writes the default table in the 52-byte record layout, with zero padding
  // after each name.
  EXPECT_EQ(dir.read("KESTRAX.SCR"), score_file(default_entries));
}

TEST(GameProgram, WithoutASoundCardTheTitlePageSaysSo) {
  GameDirectory dir;
  dir.write("test.script", "3 text menu.txt\n20 quit\n");
  // Calls the executable directly rather than through dir.run so the command can pass --no-fm; the
  // script file sits in the game directory.
  std::string command = "cd '" + dir.path().string() + "' && '" + kGame +
                        "' --headless --no-fm --script test.script > /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(dir.read("menu.txt"), menu_page(false).dump());
}

TEST(GameProgram, PlayComesBackToTheMenuAsItWas) {
  GameDirectory dir;
  int status = dir.run(kGame, "3 key P\n"
                              "6 key Space\n"
                              "10 key Enter\n"
                              "14 key Esc\n"
                              "24 text menu.txt\n"
                              "25 key Down Enter\n"
                              "26 text introduction.txt\n"
                              "40 quit\n");
  // P starts play, the keys from tick 6 to 14 step through it and Esc leaves; by tick 24 the menu
  // must be back, the same as its first showing.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.read("menu.txt"), menu_page().dump());
  // The menu goes on from the play item.
  EXPECT_EQ(dir.read("introduction.txt"), introduction_page().dump());
}

} // namespace
} // namespace frontend_test
