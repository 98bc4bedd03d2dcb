// DOS files in the current directory, exit, and starting a program in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fake_host.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace fs = std::filesystem;

namespace {

// Runs each test in an empty current directory of its own.
class Dos : public ::testing::Test {
protected:
  // The directory name joins the random seed and the test name so that neither runs nor tests
  // share one, and anything left over from an earlier run is removed first.
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("kx_dos_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    // The machine powers on only after the change of directory, with the fake host that records
    // programs started.
    pc::power_on(pc::MachineConfig{}, &host_);
  }
  void TearDown() override {
    pc::power_on(pc::MachineConfig{}, &host_); // closes what a test left open
    // The old directory is restored first so the temporary one is no longer current when it is
    // removed.
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  static void touch(const fs::path &path, const std::string &content = "x") {
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string contents(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  FakeHost host_;
  fs::path previous_, dir_;
};

TEST_F(Dos, FileRoundTrip) {
  EXPECT_EQ(pc::dos_open("KESTRAX.SCR", "r+b"), -1); // r+b never creates

  int handle = pc::dos_open("KESTRAX.SCR", "w+b");
  ASSERT_GE(handle, 0);
  char table[520];
  for (int i = 0; i < 520; ++i)
    table[i] = static_cast<char>(i * 7);
  EXPECT_EQ(pc::dos_write(handle, table, 520), 520);
  EXPECT_EQ(pc::dos_close(handle), 0);
  // A second close of the same handle fails with -1.
  EXPECT_EQ(pc::dos_close(handle), -1);
  EXPECT_EQ(fs::file_size("KESTRAX.SCR"), 520u);

  handle = pc::dos_open("KESTRAX.SCR", "r+b");
  ASSERT_GE(handle, 0);
  char back[600] = {};
  EXPECT_EQ(pc::dos_read(handle, back, 600), 520); // a short file reads what it has
  EXPECT_EQ(std::string(back, 520), std::string(table, 520));
  EXPECT_EQ(pc::dos_close(handle), 0);

  // w+b empties an existing file.
  handle = pc::dos_open("KESTRAX.SCR", "w+b");
  EXPECT_EQ(pc::dos_close(handle), 0);
  EXPECT_EQ(fs::file_size("KESTRAX.SCR"), 0u);
}

TEST_F(Dos, AFileWrittenAnewTakesTheOldOnesPlaceWhenClosed) {
  touch("SCORES.DAT", "old");
  // Names match regardless of case, so the existing uppercase file is the one being replaced.
  int handle = pc::dos_open("scores.dat", "w+b");
  ASSERT_GE(handle, 0);
  EXPECT_EQ(pc::dos_write(handle, "new!", 4), 4);
  EXPECT_EQ(contents("SCORES.DAT"), "old") << "until it is closed";
  EXPECT_EQ(pc::dos_close(handle), 0);
  EXPECT_EQ(contents("SCORES.DAT"), "new!");
  // Only SCORES.DAT remains afterwards, with no second file left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(Dos, OnlyNamesInTheCurrentDirectory) {
  fs::create_directory("sub");
  touch("sub/FILE.DAT");
  // A separator, a parent reference or an empty name is refused, and nothing in sub is touched.
  for (const char *name : {"sub/FILE.DAT", "sub\\FILE.DAT", "../FILE.DAT", "..", ""}) {
    EXPECT_EQ(pc::dos_open(name, "w+b"), -1) << name;
  }
  EXPECT_TRUE(fs::exists("sub/FILE.DAT"));
  EXPECT_EQ(pc::dos_open("FILE.DAT", "a+b"), -1); // not a mode DOS offers here
}

TEST_F(Dos, ExitThrowsTheCode) {
  try {
    pc::dos_exit(3);
    // Reaching FAIL would mean dos_exit returned instead of throwing.
    FAIL();
  } catch (const pc::ProgramExit &exit) {
    EXPECT_EQ(exit.code, 3);
  }
}

// Files and directories are laid out so that each case reaches one rule of the program lookup.
TEST_F(Dos, ExecuteInPlaceFindsTheProgramAsDosWould) {
  touch("kxcolor.com");
  touch("KXCOLOR.EXE");
  touch("KXEGAHI.EXE");
  touch("kxegalo.exe");
  fs::create_directory("KXDIR.EXE");
  fs::create_directory("bin");
  touch("bin/KXHERC.EXE");

  struct Case {
    const char *name;
    const char *started; // nullptr: nothing
  };
  for (const Case &c :
       {Case{"kxcolor", "kxcolor.com"},                                         // .COM before .EXE
        Case{"KXCOLOR.EXE", "KXCOLOR.EXE"}, Case{"kxegahi.exe", "KXEGAHI.EXE"}, // case-insensitive
        Case{"KXEGALO", "kxegalo.exe"},
        Case{"KXEGAHI.COM", nullptr}, // an extension is tried as given only
        Case{"kxherc", nullptr},      // no search path
        Case{"KXDIR", nullptr},       // directories are not programs
        Case{"bin/KXHERC.EXE", nullptr}, Case{"missing", nullptr}}) {
    host_.execs.clear();
    EXPECT_EQ(pc::execute_in_place(c.name), -1) << c.name; // the fake host starts nothing
    if (c.started) {
      ASSERT_EQ(host_.execs.size(), 1u) << c.name;
      // A program that is found goes to the host by its full path in the test directory, spelled
      // as on disk rather than as asked.
      EXPECT_EQ(fs::path(host_.execs[0]), dir_ / c.started) << c.name;
    } else {
      EXPECT_TRUE(host_.execs.empty()) << c.name;
    }
  }
}

} // namespace
