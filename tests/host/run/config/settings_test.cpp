// The settings file: its lines, where it is, and how it meets the command
// line and exec in place.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/fixture_runner.h"
#include "host/run/config/options.h"
#include "host/run/config/settings.h"

namespace {

using Options = std::vector<std::string>;
using namespace std::string_literals;

TEST(Settings, GoodLinesBecomeOptions) {
  struct Case {
    const char *text;
    Options options;
  };
  const Case cases[] = {
      {"", {}},
      {"scale=3\n", {"--scale=3"}},
      {"  scale = 3  \n", {"--scale=3"}},
      {"fullscreen=yes", {"--fullscreen"}},
      {"fullscreen=no\n", {"--no-fullscreen"}},
      {"phosphor=amber # the old monitor\n", {"--phosphor=amber"}},
      {"# a comment\n\n   \n\t# another\n", {}},
      {"no-fm=yes\r\nmpu401=yes\r\n", {"--no-fm", "--mpu401"}},
      {"pause-unfocused=yes\n", {"--pause-unfocused"}},
      {"scale=2\nscale=4\n", {"--scale=2", "--scale=4"}}, // the last one wins
      // A flag that is off is an option too, so that the last line wins.
      {"no-fm=yes\nno-fm=no\n", {"--no-fm", "--fm"}},
      {"mpu401=yes\nmpu401=no\n", {"--mpu401", "--no-mpu401"}},
      {"pause-unfocused=no\n", {"--no-pause-unfocused"}},
  };
  for (const Case &c : cases) {
    Options options;
    std::string error;
    EXPECT_TRUE(host::parse_settings(c.text, "k.conf", options, error)) << c.text << error;
    EXPECT_EQ(options, c.options) << c.text;
  }
}

TEST(Settings, ABadLineIsNamedWithItsFileAndNumber) {
  struct Case {
    const char *text;
    const char *error;
  };
  const Case cases[] = {
      {"scale=3\nsacle=2\n", "k.conf:2: unknown setting 'sacle'"},
      {"\n\nscale\n", "k.conf:3: expected name=value, not 'scale'"},
      {"scale=0\n", "k.conf:1: bad value '0' for scale"},
      {"scale=two\n", "k.conf:1: bad value 'two' for scale"},
      {"scale=\n", "k.conf:1: bad value '' for scale"},
      {"phosphor=blue\n", "k.conf:1: bad value 'blue' for phosphor"},
      {"fullscreen=1\n", "k.conf:1: bad value '1' for fullscreen (yes or no)"},
      {"fullscreen\n", "k.conf:1: expected name=value, not 'fullscreen'"},
      {"--scale=3\n", "k.conf:1: unknown setting '--scale'"},
      {"=3\n", "k.conf:1: unknown setting ''"},
      {"# one run only\nscript=s.txt\n",
       "k.conf:2: 'script' belongs to one run: give it on the command line"},
      {"headless=yes\n", "k.conf:1: 'headless' belongs to one run"},
      {"wav=a.wav\n", "k.conf:1: 'wav' belongs to one run"},
      {"opl-log=o.log\n", "k.conf:1: 'opl-log' belongs to one run"},
      {"mpu-log=m.log\n", "k.conf:1: 'mpu-log' belongs to one run"},
      {"record=r.kxr\n", "k.conf:1: 'record' belongs to one run"},
  };
  for (const Case &c : cases) {
    Options options;
    std::string error;
    EXPECT_FALSE(host::parse_settings(c.text, "k.conf", options, error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// A NUL anywhere in a line is a mistake, as it would cut the value short;
// a line or a name of megabytes is quoted cut short.
TEST(Settings, NulBytesAndHugeLinesAreBadLinesShownShort) {
  const std::string huge(10 << 20, 'z');
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"phosphor=amber\0junk\n"s, "k.conf:1: a NUL byte in the line"},
      {"fullscreen=yes\0\n"s, "k.conf:1: a NUL byte in the line"},
      {"# fine\n\0\n"s, "k.conf:2: a NUL byte in the line"},
      {"# a comment \0\n"s, "k.conf:1: a NUL byte in the line"},
      {huge + "\n", "k.conf:1: expected name=value, not '" + std::string(80, 'z') + "...'"},
      {huge + "=1\n", "k.conf:1: unknown setting '" + std::string(80, 'z') + "...'"},
      {"scale=" + huge + "\n", "k.conf:1: bad value '" + std::string(80, 'z') + "...' for scale"},
  };
  for (const Case &c : cases) {
    Options options;
    std::string error;
    EXPECT_FALSE(host::parse_settings(c.text, "k.conf", options, error));
    EXPECT_EQ(error, c.error);
  }
}

// Runs with XDG_CONFIG_HOME and HOME set as given, restoring them after.
class SettingsEnvironment : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char *name : {"XDG_CONFIG_HOME", "HOME"}) {
      const char *value = std::getenv(name);
      saved_.push_back({name, value ? value : "", value != nullptr});
    }
    dir_ = fixture::scratch_dir();
  }
  void TearDown() override {
    for (const Saved &s : saved_) {
      if (s.set)
        setenv(s.name, s.value.c_str(), 1);
      else
        unsetenv(s.name);
    }
  }
  void set(const char *name, const char *value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // The settings file `text` in a config folder of the scratch directory.
  void write_settings(const std::string &text) {
    mkdir((dir_ + "/config").c_str(), 0700);
    mkdir((dir_ + "/config/kestrax").c_str(), 0700);
    fixture::write_file(dir_ + "/config/kestrax/kestrax.conf", text);
    setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
  }

  struct Saved {
    const char *name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved_;
  std::string dir_;
};

TEST_F(SettingsEnvironment, PathFollowsTheBaseDirectoryRules) {
  struct Case {
    const char *config, *home, *path;
  };
  const Case cases[] = {
      {"/x/cfg", "/home/u", "/x/cfg/kestrax/kestrax.conf"},
      {nullptr, "/home/u", "/home/u/.config/kestrax/kestrax.conf"},
      {"", "/home/u", "/home/u/.config/kestrax/kestrax.conf"},
      {"relative", "/home/u", "/home/u/.config/kestrax/kestrax.conf"},
      {nullptr, nullptr, ""},
  };
  for (const Case &c : cases) {
    set("XDG_CONFIG_HOME", c.config);
    set("HOME", c.home);
    EXPECT_EQ(host::settings_path(), c.path);
  }
}

TEST_F(SettingsEnvironment, AMissingFileIsNoErrorAnUnreadableOneIs) {
  Options options;
  std::string error, warning;
  EXPECT_TRUE(host::read_settings(dir_ + "/none/kestrax.conf", options, error, warning));
  fixture::write_file(dir_ + "/plain", "");
  EXPECT_TRUE(host::read_settings(dir_ + "/plain/kestrax.conf", options, error, warning));
  EXPECT_TRUE(options.empty());
  EXPECT_EQ(warning, "");
  EXPECT_FALSE(host::read_settings(dir_, options, error, warning)); // a folder
  EXPECT_NE(error.find(dir_), std::string::npos) << error;
}

// Only a regular file of at most 64 KiB is read, and never in a way that
// could wait (a named pipe) or read without end (a device).
TEST_F(SettingsEnvironment, OnlyASmallRegularFileIsRead) {
  const std::string path = dir_ + "/kestrax.conf";
  const std::string comment = "# " + std::string(1021, '-') + "\n"; // 1 KiB
  std::string full;
  for (int i = 0; i < 64; ++i)
    full += comment;
  struct Case {
    const char *what;
    std::function<void()> make;
    const char *error; // "" when it is read
  } cases[] = {
      {"named pipe", [&] { mkfifo(path.c_str(), 0600); }, " is not a regular file"},
      {"link to a device", [&] { symlink("/dev/zero", path.c_str()); }, " is not a regular file"},
      {"folder", [&] { mkdir(path.c_str(), 0700); }, " is not a regular file"},
      {"64 KiB", [&] { fixture::write_file(path, full); }, ""},
      {"64 KiB and a byte", [&] { fixture::write_file(path, full + "\n"); },
       " is larger than 64 KiB: not a settings file"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(path);
    c.make();
    Options options;
    std::string error, warning;
    EXPECT_EQ(host::read_settings(path, options, error, warning), *c.error == '\0');
    EXPECT_EQ(error, *c.error ? path + c.error : "");
  }
}

// A folder on the way that may not be searched (a HOME of another user) is
// as good as no file, with one warning line. Run as a user without
// privileges, so that the permission bits count under root too.
TEST_F(SettingsEnvironment, AFolderThatCannotBeSearchedGivesAWarning) {
  std::string closed = dir_ + "/closed";
  mkdir(closed.c_str(), 0700);
  fixture::write_file(closed + "/kestrax.conf", "scale=3\n");
  chmod(closed.c_str(), 0);
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
      _exit(3);
    Options options;
    std::string error, warning;
    bool ok = host::read_settings(closed + "/kestrax.conf", options, error, warning);
    std::string expected =
        "cannot look for " + closed + "/kestrax.conf: Permission denied; going on without settings";
    _exit(ok && options.empty() && warning == expected ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  chmod(closed.c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3)
    GTEST_SKIP() << "cannot run as another user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not read as a missing file with the warning";
}

// The options parsed from the command line `args` with the settings file.
host::Options parse_with_settings(std::vector<std::string> args, std::string &error) {
  args.insert(args.begin(), "KXTEST");
  std::vector<char *> argv;
  for (std::string &arg : args)
    argv.push_back(arg.data());
  std::vector<std::string> arguments;
  host::Options options;
  std::string warning;
  if (!host::arguments_with_settings(static_cast<int>(argv.size()), argv.data(), arguments, error,
                                     warning))
    return options;
  std::vector<char *> merged;
  for (std::string &arg : arguments)
    merged.push_back(arg.data());
  if (!host::parse_options(static_cast<int>(merged.size()), merged.data(), options, error))
    return options;
  error.clear();
  return options;
}

TEST_F(SettingsEnvironment, TheCommandLineWinsAndExecPassesTheSettingsOn) {
  write_settings("scale=3\nphosphor=amber\nno-fm=yes\npause-unfocused=yes\n");
  std::string error;
  host::Options options = parse_with_settings({"--scale", "2"}, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(options.scale, 2);
  EXPECT_EQ(options.phosphor, host::Phosphor::amber);
  EXPECT_FALSE(options.fm_card);
  EXPECT_TRUE(options.pause_unfocused);
  // What an exec passes on holds the settings, the command line after them.
  EXPECT_EQ(options.passed_on, (Options{"--scale=3", "--phosphor=amber", "--no-fm",
                                        "--pause-unfocused", "--scale", "2"}));

  // The program started by exec reads no file: only what was passed on.
  write_settings("phosphor=green\nmpu401=yes\n");
  Options args = options.passed_on;
  args.push_back("--kx-continue=0,0,0");
  host::Options continued = parse_with_settings(args, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(continued.scale, 2);
  EXPECT_EQ(continued.phosphor, host::Phosphor::amber);
  EXPECT_FALSE(continued.mpu401);
}

// Every setting of yes can be turned off for one run on the command line.
TEST_F(SettingsEnvironment, TheCommandLineTurnsSettingsOff) {
  write_settings("fullscreen=yes\nno-fm=yes\nmpu401=yes\npause-unfocused=yes\n");
  std::string error;
  host::Options options = parse_with_settings(
      {"--no-fullscreen", "--fm", "--no-mpu401", "--no-pause-unfocused"}, error);
  ASSERT_EQ(error, "");
  EXPECT_FALSE(options.fullscreen);
  EXPECT_TRUE(options.fm_card);
  EXPECT_FALSE(options.mpu401);
  EXPECT_FALSE(options.pause_unfocused);
}

TEST_F(SettingsEnvironment, ABadFileStopsTheProgramWithStatus2) {
  std::string run_dir = fixture::scratch_dir();
  write_settings("scale=3\nwav=all.wav\n");
  fixture::Result r = fixture::run(run_dir, "--headless", "");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors, "KXFIXTURE: " + dir_ +
                          "/config/kestrax/kestrax.conf:2: 'wav' belongs to one run: give it "
                          "on the command line\n");
}

TEST_F(SettingsEnvironment, SettingsReachTheMachineAndSurviveExec) {
  // The second program is started through a wrapper that points it at a
  // broken settings file: reading it would stop the run.
  std::string run_dir = fixture::scratch_dir();
  write_settings("mpu401=yes\n");
  std::string broken = dir_ + "/broken";
  mkdir(broken.c_str(), 0700);
  mkdir((broken + "/kestrax").c_str(), 0700);
  fixture::write_file(broken + "/kestrax/kestrax.conf", "bogus=1\n");
  fixture::write_file(run_dir + "/AGAIN.EXE", "#!/bin/sh\nXDG_CONFIG_HOME='" + broken + "' exec '" +
                                                  fixture::binary() + "' \"$@\"\n");
  ASSERT_EQ(chmod((run_dir + "/AGAIN.EXE").c_str(), 0755), 0);
  fixture::Result r =
      fixture::run(run_dir, "--headless --script s.txt --mpu-log mpu.log", "22 key x Enter\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  // Both programs had the MPU-401 the settings asked for.
  EXPECT_EQ(fixture::read_file(run_dir + "/mpu.log"),
            "0 command 0x3F\n0 data 0x90\n22 command 0x3F\n22 data 0x90\n");
}

} // namespace
