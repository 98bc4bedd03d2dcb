/*
 * Runs the DOS launcher headless in a temporary GameDirectory, driven by a script of timed
 * commands. Its "text" commands write screen dumps to files, and each dump is compared with a Grid
 * built here. title_page, menu_page, help_page and error_page each draw on top of the page before
 * them, so a change to an earlier page carries through to every later expected page. Other tests
 * create fake game programs and read the file "started" to see which one the launcher handed over
 * to.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "headless_run.h"
#include "text_grid.h"
#include "textui/banner.h"

namespace launcher_test {
namespace {

// Every test runs this one launcher image; GameDirectory::run starts it with --headless and the
// script from inside the temporary directory.
const std::string kLauncher = KX_DOS_DIR "/KXSTART.EXE";

// Its length, 59, is checked by BannerAndPromptLines, so written at column 11 the prompt ends at
// column 69, inside the 80-column screen.
const char kPrompt[] = "<<< Use \x18\x19 and ENTER  to select an item or `?' for help >>>";

// The whole 80x25 screen is filled with character 0xB0, a blank box is cut at columns 10..69 and
// rows 2..11, the five banner lines are centred from row 4, and the prompt goes on row 23.
Grid title_page() {
  Grid grid;
  grid.panel(0, 0, 79, 24, 0xB0);
  grid.panel(10, 2, 69, 11, ' ');
  for (int line = 0; line < 5; ++line)
    grid.centred(4 + line, kBannerLines[line]);
  grid.text(11, 23, kPrompt);
  return grid;
}

Grid menu_page() {
  Grid grid = title_page();
  // The menu box covers columns 25..56, so the separator on row 18 is 1 + 30 + 1 = 32 characters,
  // exactly that width.
  grid.panel(25, 13, 56, 20, ' ');
  grid.text(29, 13, "[ Select Graphics Mode ]");
  grid.text(27, 14, "         Cga 4 color        ");
  grid.text(27, 15, "Ega 16 Color High Resolution");
  grid.text(27, 16, "eGg 16 Color  Low Resolution");
  grid.text(27, 17, "         Hercules           ");
  grid.text(25, 18, "\xC3" + std::string(30, '\xC4') + "\xB4");
  grid.text(27, 19, "           eXit             ");
  return grid;
}

// The full-width help panel covers rows 11..21, which hides every row of the menu box (13..20);
// rows 22..24 still come from the title page.
Grid help_page() {
  Grid grid = menu_page();
  grid.panel(0, 11, 79, 21, ' ');
  grid.centred(11, "[ Help ]");
  grid.text(4, 13, "This is the graphics select menu to Kestrax. From here you can select");
  grid.text(4, 14, "different types of graphics adapters. Select the graphics adapter that");
  grid.text(4, 15, "best fits your system. To select an item, use the up and down ARROW keys");
  grid.text(4, 16, "and press enter or by pressing the capitalized character of a specific");
  grid.text(4, 17, "item.");
  grid.centred(19, "--- Press any key to return to menu ---");
  return grid;
}

// The panel covers columns 5..74 and rows 10..16 over the menu, and the message always starts at
// column 23, whatever its length.
Grid error_page(const std::string &message) {
  Grid grid = menu_page();
  grid.panel(5, 10, 74, 16, ' ');
  grid.text(36, 10, "[ ERROR ]");
  grid.text(23, 12, message);
  grid.text(28, 14, "Press any key to continue");
  return grid;
}

TEST(Launcher, BannerAndPromptLines) {
  EXPECT_STREQ(kBannerLines[0], "\x10\x10\x10 Kestrax \x11\x11\x11");
  EXPECT_NE(std::string(kBannerLines[1]).find("1.06"), std::string::npos);
  EXPECT_EQ(std::strlen(kPrompt), 59u);
}

// "?" opens help, Space goes back to the menu, and X picks eXit. after.txt must not exist
// afterwards, which shows the launcher ended before tick 7 and not at the quit on tick 20.
TEST(Launcher, TitlePageMenuHelpAndExit) {
  GameDirectory dir;
  int status = dir.run(kLauncher, "1 text menu.txt\n"
                                  "2 key ?\n"
                                  "3 text help.txt\n"
                                  "4 key Space\n"
                                  "5 text again.txt\n"
                                  "6 key X\n"
                                  "7 text after.txt\n"
                                  "20 quit\n");
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(dir.exists("after.txt")) << "eXit did not end the launcher";
  EXPECT_EQ(dir.read("menu.txt"), menu_page().dump());
  EXPECT_EQ(dir.read("help.txt"), help_page().dump());
  EXPECT_EQ(dir.read("again.txt"), menu_page().dump());
}

// Only a .COM file exists for the EGA high item, and its error still names KXEGAHI.EXE. Between
// choices, Space or Enter dismisses each error, and the final "x" picks eXit. Because no program
// ever starts, "started" never appears.
TEST(Launcher, MissingProgramsShowTheirErrorAndTheMenuComesBack) {
  GameDirectory dir;
  // The EGA 640x350 item starts KXEGAHI.EXE and nothing else.
  dir.fake_program("KXEGAHI.COM", "com");
  int status = dir.run(kLauncher, "1 key c\n"
                                  "2 text cga.txt\n"
                                  "3 key Space\n"
                                  "4 text menu.txt\n"
                                  "5 key Down Enter\n"
                                  "6 text egahi.txt\n"
                                  "7 key Enter\n"
                                  "8 key G\n"
                                  "9 text egalo.txt\n"
                                  "10 key Space h\n"
                                  "11 text herc.txt\n"
                                  "12 key Space x\n"
                                  "40 quit\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.read("cga.txt"), error_page("ERROR--> File KXCOLOR.EXE not found").dump());
  EXPECT_EQ(dir.read("menu.txt"), menu_page().dump());
  EXPECT_EQ(dir.read("egahi.txt"), error_page("ERROR--> File KXEGAHI.EXE not found").dump());
  EXPECT_EQ(dir.read("egalo.txt"), error_page("ERROR--> File KXEGALO.EXE not found").dump());
  EXPECT_EQ(dir.read("herc.txt"), error_page("ERROR--> File KXHERC.EXE not found").dump());
  EXPECT_FALSE(dir.exists("started"));
}

TEST(Launcher, ChosenProgramReplacesTheLauncher) {
  struct Case {
    const char *keys;
    std::vector<std::pair<const char *, const char *>> files; // name, marker
    const char *started;
  };
  // These cases show four things. Letter keys work in either case ("g", "H"). A lower-case file
  // name such as kxherc.exe is found. When both exist, kxcolor.com wins over KXCOLOR.EXE. Enter
  // with no movement picks the first item, CGA.
  const Case cases[] = {
      {"Down Enter", {{"KXEGAHI.EXE", "egahi"}}, "egahi\n"},
      {"g", {{"KXEGALO.EXE", "egalo"}}, "egalo\n"},
      {"H", {{"kxherc.exe", "herc"}}, "herc\n"},
      {"c", {{"KXCOLOR.EXE", "exe"}, {"kxcolor.com", "com"}}, "com\n"},
      {"Enter", {{"KXCOLOR.EXE", "exe"}}, "exe\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.keys);
    GameDirectory dir;
    for (auto [name, marker] : c.files)
      dir.fake_program(name, marker);
    int status = dir.run(kLauncher, std::string("1 key ") + c.keys + "\n20 quit\n");
    // The file holds exactly one marker, so only the chosen program ran. The exit status is the
    // fake program's, read after the launcher handed over to it.
    EXPECT_EQ(dir.read("started"), c.started);
    EXPECT_EQ(status, 0);
  }
}

} // namespace
} // namespace launcher_test
