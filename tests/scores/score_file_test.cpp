// The score file among the host's files: other things under its name,
// permissions, links and folders that take no new file. Each load and save
// runs in a child process, which a program that blocks cannot hang, and
// where permissions matter as a user without privileges, so that
// permission bits count under root too.
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "scores/frontend_test.h"

namespace frontend_test {
namespace {

using ScoreFileTest = FrontendTest;

// In the child: reads the table, enters a better first score and saves.
// Returns 0 when the unsaved flag then is `flag_after`.
int load_better_score_and_save(uint8_t flag_after) {
  load_scores();
  g_scores[0].score = 4321;
  g_unsaved_scores = 0xFF;
  save_scores(0);
  return g_unsaved_scores == flag_after ? 0 : 1;
}

// A score file whose first entry is `score`; and the same with 4321 there.
std::string file_with(uint16_t score) {
  return score_record(score, "OLD" + dots(22)) + default_file().substr(52);
}

mode_t mode_of(const fs::path &path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST_F(ScoreFileTest, SomethingElseUnderTheNameCountsAsMissingAndIsNeverWaitedOn) {
  struct Case {
    const char *what;
    std::function<void(const fs::path &)> make;
    std::function<bool(const fs::path &)> unchanged;
  } cases[] = {
      {"named pipe", [](const fs::path &p) { mkfifo(p.c_str(), 0666); },
       [](const fs::path &p) { return fs::is_fifo(fs::symlink_status(p)); }},
      {"link to a device", [](const fs::path &p) { fs::create_symlink("/dev/zero", p); },
       [](const fs::path &p) { return fs::read_symlink(p) == "/dev/zero"; }},
      {"link that names nothing", [](const fs::path &p) { fs::create_symlink("GONE.SCR", p); },
       [](const fs::path &p) { return fs::is_symlink(p) && !fs::exists(p); }},
      {"folder", [](const fs::path &p) { fs::create_directory(p); },
       [](const fs::path &p) { return fs::is_directory(p) && fs::is_empty(p); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    fs::path path = dir / "KESTRAX.SCR";
    fs::remove_all(path);
    c.make(path);
    int status = in_child(
        [] {
          load_scores();
          if (g.high_score != 500 || g_scores[9].score != 500)
            return 2; // something was read
          return load_better_score_and_save(0xFF);
        },
        false);
    EXPECT_EQ(status, 0) << "-1: blocked or killed, 1: flag cleared, 2: read";
    EXPECT_TRUE(c.unchanged(path));
    EXPECT_EQ(files_in_dir(), std::vector<std::string>{"KESTRAX.SCR"});
  }
}

TEST_F(ScoreFileTest, AFileThatCannotBeReadIsNeverReplaced) {
  fs::path path = dir / "KESTRAX.SCR";
  write_file("KESTRAX.SCR", file_with(2000));
  give_to_unprivileged_user(dir);
  give_to_unprivileged_user(path);
  chmod(path.c_str(), 0200); // may be written, not read
  int status = in_child(
      [] {
        load_scores();
        if (g.high_score != 500)
          return 2; // it was read after all
        return load_better_score_and_save(0xFF);
      },
      true);
  if (status == kCannotDropPrivileges)
    GTEST_SKIP() << "cannot run as another user";
  EXPECT_EQ(status, 0) << "1: flag cleared, 2: read";
  EXPECT_EQ(mode_of(path), 0200u);
  chmod(path.c_str(), 0600);
  EXPECT_EQ(read_file("KESTRAX.SCR"), file_with(2000));
  EXPECT_EQ(files_in_dir(), std::vector<std::string>{"KESTRAX.SCR"});
}

const std::string kLongName(249, 'L');

TEST_F(ScoreFileTest, ASaveKeepsTheFilesModeLinksAndPlace) {
  struct Case {
    const char *what;
    const char *saved;          // where the new table must be
    const char *also_saved;     // another name that must show it, or nullptr
    mode_t mode;                // of the saved file, before and after
    std::function<void()> make; // around the file `saved`, already written
    bool folder_read_only;
  } cases[] = {
      {"mode 0640", "KESTRAX.SCR", nullptr, 0640, [] {}, false},
      {"symbolic link into another folder", "elsewhere/scores.dat", nullptr, 0600,
       [] { fs::create_symlink("elsewhere/scores.dat", "KESTRAX.SCR"); }, false},
      {"hard link", "KESTRAX.SCR", "COPY.SCR", 0644,
       [] { fs::create_hard_link("KESTRAX.SCR", "COPY.SCR"); }, false},
      {"folder that takes no new file", "KESTRAX.SCR", nullptr, 0644, [] {}, true},
      // The file-name limit is 255 bytes: the new file's name must still fit.
      {"symbolic link to a name of 249 bytes", kLongName.c_str(), nullptr, 0600,
       [] { fs::create_symlink(kLongName, "KESTRAX.SCR"); }, false},
      {"the same in a folder that takes no new file", kLongName.c_str(), nullptr, 0600,
       [] { fs::create_symlink(kLongName, "KESTRAX.SCR"); }, true},
  };
  give_to_unprivileged_user(dir);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto &entry : fs::directory_iterator(dir))
      fs::remove_all(entry.path());
    fs::create_directory(dir / "elsewhere");
    give_to_unprivileged_user(dir / "elsewhere");
    write_file(c.saved, file_with(2000));
    give_to_unprivileged_user(dir / c.saved);
    chmod((dir / c.saved).c_str(), c.mode);
    c.make();
    std::vector<std::string> names = files_in_dir();
    if (c.folder_read_only)
      chmod(dir.c_str(), 0555);
    int status = in_child([] { return load_better_score_and_save(0); }, true);
    chmod(dir.c_str(), 0700);
    if (status == kCannotDropPrivileges)
      GTEST_SKIP() << "cannot run as another user";
    EXPECT_EQ(status, 0) << "the flag stays set";
    EXPECT_EQ(read_file(c.saved), file_with(4321));
    if (c.also_saved) {
      EXPECT_EQ(read_file(c.also_saved), file_with(4321));
    }
    EXPECT_EQ(mode_of(dir / c.saved), c.mode);
    EXPECT_EQ(files_in_dir(), names) << "links stay links, nothing is left beside";
    EXPECT_EQ(names_in(dir / "elsewhere").size(),
              std::string(c.saved).find('/') != std::string::npos ? 1u : 0u);
  }
}

// Where the folder takes no new file the table is written over the old one:
// a write that fails (a size limit) leaves the old table, never an emptied
// or half-written file, and a longer old file is cut to the table's size.
TEST_F(ScoreFileTest, ASaveInPlaceKeepsTheOldTableWhenTheWriteFails) {
  const std::string longer = file_with(2000) + std::string(80, 'x');
  struct Case {
    const char *what;
    rlim_t limit; // bytes a file may reach
    std::string before, after;
    uint8_t flag_after;
  } cases[] = {
      {"nothing may be written", 0, file_with(2000), file_with(2000), 0xFF},
      {"100 bytes may be written", 100, file_with(2000), file_with(2000), 0xFF},
      {"512 bytes may be written", 512, longer, longer, 0xFF},
      {"no limit, a longer old file", RLIM_INFINITY, longer, file_with(4321), 0},
  };
  give_to_unprivileged_user(dir);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto &entry : fs::directory_iterator(dir))
      fs::remove_all(entry.path());
    write_file("KESTRAX.SCR", c.before);
    give_to_unprivileged_user(dir / "KESTRAX.SCR");
    chmod((dir / "KESTRAX.SCR").c_str(), 0644);
    chmod(dir.c_str(), 0555);
    int status = in_child(
        [&c] {
          signal(SIGXFSZ, SIG_IGN);
          rlimit limit{c.limit, RLIM_INFINITY};
          if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 3;
          return load_better_score_and_save(c.flag_after);
        },
        true);
    chmod(dir.c_str(), 0700);
    if (status == kCannotDropPrivileges)
      GTEST_SKIP() << "cannot run as another user";
    EXPECT_EQ(status, 0) << "1: the flag is wrong";
    EXPECT_EQ(read_file("KESTRAX.SCR"), c.after);
    EXPECT_EQ(files_in_dir(), std::vector<std::string>{"KESTRAX.SCR"});
  }
}

} // namespace
} // namespace frontend_test
