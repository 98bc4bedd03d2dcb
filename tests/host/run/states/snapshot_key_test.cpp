// A snapshot's key: what a run was given before a moment, and which states
// a snapshot with that key serves.
#include <gtest/gtest.h>

#include <string>

#include "host/run/states/snapshot_key.h"

namespace {

using host::at_interrupt;
using host::snapshot_key;
using host::snapshot_key_digest;

// The head that every run here starts with. A key always begins with it, so before any input the
// key is exactly this text.
const std::string kHead = "# recorded by KXEGAHI; play it again with --script FILE\n"
                          "build kestrax-0123456789abcdef\n"
                          "program KXEGAHI\n"
                          "file KESTRAX.SCR none\n";

// The window's snapshots stand just before an interrupt.
bool serves_at_tick(const std::string &key, uint32_t tick, const std::string &state) {
  // Asks whether a snapshot of KXEGAHI, taken just before interrupt tick, serves a load of state
  // that starts KXEGAHI. The optional count of lines done is reduced to yes or no.
  return host::snapshot_serves({"KXEGAHI", key, at_interrupt(tick)}, "KXEGAHI", state).has_value();
}

// The page's at a fine moment, once what acts then has acted.
host::ScriptTime after(const char *moment) {
  // Parses a fine time such as "35+1200" and dereferences it unchecked, so only well-formed
  // moments may be passed. moment_after places the snapshot after that time, so actions at it
  // count as done.
  return host::moment_after(*host::parse_script_time(moment));
}

// A key at 35+1200 comes before interrupt 36 and is kept. Screen lines never enter a key.
TEST(SnapshotKey, HoldsWhatActedBeforeTheInterruptLeavingCapturesOut) {
  std::string run = kHead + "20 key 0x3920\n" + "35+1200 key 0x1C0D\n" + "36 screen a.png\n" +
                    "36 key 0x4800\n" + "40 key 0x4B00\n";
  // Keys of tick 36 enter at interrupt 36: not yet there; one at a fine
  // time after interrupt 35 has.
  EXPECT_EQ(snapshot_key(run, at_interrupt(36)), kHead + "20 key 0x3920\n35+1200 key 0x1C0D\n");
  // By interrupt 37 the tick-36 key has entered, the capture is still left out and the tick-40 key
  // has not come.
  EXPECT_EQ(snapshot_key(run, at_interrupt(37)),
            kHead + "20 key 0x3920\n35+1200 key 0x1C0D\n36 key 0x4800\n");
  EXPECT_EQ(snapshot_key(run, at_interrupt(5)), kHead);
  // The digest has the key's length and its text_hash, so a key can be matched without building
  // its text.
  host::KeyDigest digest = snapshot_key_digest(run, at_interrupt(37));
  std::string key = snapshot_key(run, at_interrupt(37));
  EXPECT_EQ(digest.size, key.size());
  EXPECT_EQ(digest.hash, host::text_hash(key.data(), key.size()));
}

// A state is served only when its input up to the snapshot equals the key and its saved line is at
// or after the snapshot. An extra key or rewind note before it, another key code, another build or
// no saved line all fail. Captures, quits and later file lines do not count as input.
TEST(SnapshotKey, ServesAStateThatGoesOnFromItAndNoOther) {
  const std::string key = kHead + "20 key 0x3920\n";
  struct Case {
    const char *what;
    std::string state; // the file, ending in its saved line
    bool serves;
  };
  const Case cases[] = {
      {"the same run, later keys", key + "36 key 0x4800\n50 saved KXEGAHI\n", true},
      {"ends just at the snapshot", key + "36 saved KXEGAHI\n", true},
      {"captures and quits are no input",
       kHead + "10 screen x.png\n20 key 0x3920\n30 quit\n" + "40 saved KXEGAHI\n", true},
      {"a file opened later", key + "file OTHER.DAT none\n40 saved KXEGAHI\n", true},
      {"a key before the snapshot", key + "30 key 0x4800\n50 saved KXEGAHI\n", false},
      {"a rewind before it", key + "30 note rewound\n50 saved KXEGAHI\n", false},
      {"ends before it", key + "35+10 saved KXEGAHI\n", false},
      {"another key then", kHead + "20 key 0x3921\n50 saved KXEGAHI\n", false},
      {"another build", "# recorded\nbuild kestrax-ffff\n20 key 0x3920\n50 saved KXEGAHI\n", false},
      {"no end", key, false},
  };
  // SCOPED_TRACE names the failing case in the test output.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(serves_at_tick(key, 36, c.state), c.serves);
  }
}

// After 35+0 the tick-35 key has entered, but a key at 35+1200 enters only once the moment is at
// or after 35+1200. So after 35+1199 stops at to_35, and after 35+1200.5 holds both fine keys.
// Captures stay out.
TEST(SnapshotKey, AtAFineMomentHoldsWhatActedThenToo) {
  std::string run = kHead + "20 key 0x3920\n" + "35 key 0x1C0D\n" + "35+1200 key 0x4800\n" +
                    "35+1200 screen a.png\n" + "35+1200.5 key 0x4B00\n" + "36 key 0x4D00\n";
  const std::string to_35 = kHead + "20 key 0x3920\n35 key 0x1C0D\n";
  EXPECT_EQ(snapshot_key(run, after("35+1200")), to_35 + "35+1200 key 0x4800\n");
  EXPECT_EQ(snapshot_key(run, after("35+1199")), to_35);
  EXPECT_EQ(snapshot_key(run, after("35+1200.5")),
            to_35 + "35+1200 key 0x4800\n" + "35+1200.5 key 0x4B00\n");
  // At a fine moment of tick 35, its interrupt has come.
  EXPECT_EQ(snapshot_key(run, after("35+0")), to_35);
  // Just before interrupt 35 its own key has not yet entered.
  EXPECT_EQ(snapshot_key(run, at_interrupt(35)), kHead + "20 key 0x3920\n");
  host::KeyDigest digest = snapshot_key_digest(run, after("35+1200"));
  std::string key = snapshot_key(run, after("35+1200"));
  EXPECT_EQ(digest.size, key.size());
  EXPECT_EQ(digest.hash, host::text_hash(key.data(), key.size()));
}

// When the snapshot serves, the result is the number of state lines it has already done, and a
// failed match gives nullopt. In the capture case the count is 8: the key's 6 lines, then the
// capture at the snapshot's moment and the file line after it. Another key or the end exactly at
// 35+1200 fails, since anything there would already be in the key. So do a key at interrupt 35, a
// missing last key and a load that starts KXSTART.
TEST(SnapshotKey, AtAFineMomentServesWhatGoesOnAfterItWithTheLinesItHasDone) {
  // Taken at 35+1200, once the key of that moment had entered: 6 lines.
  const std::string key = kHead + "20 key 0x3920\n35+1200 key 0x1C0D\n";
  const host::SnapshotPlace snapshot{"KXEGAHI", key, after("35+1200")};
  struct Case {
    const char *what;
    std::string first; // the load's first program
    std::string state;
    std::optional<size_t> lines; // done by the snapshot, when it serves
  };
  const Case cases[] = {
      {"a key later in the tick", "KXEGAHI", key + "35+1300 key 0x4800\n50 saved KXEGAHI\n", 6},
      {"the next interrupt", "KXEGAHI", key + "36 key 0x4800\n50 saved KXEGAHI\n", 6},
      {"ends just after it", "KXEGAHI", key + "35+1200.0009 saved KXEGAHI\n", 6},
      {"a capture then and a file opened later", "KXEGAHI",
       key + "35+1200 screen a.png\nfile OTHER.DAT none\n40 saved KXEGAHI\n", 8},
      {"another key at its very moment", "KXEGAHI", key + "35+1200 key 0x4800\n50 saved KXEGAHI\n",
       std::nullopt},
      {"ends at its very moment", "KXEGAHI", key + "35+1200 saved KXEGAHI\n", std::nullopt},
      {"a key at the tick's interrupt", "KXEGAHI", key + "35 key 0x4800\n50 saved KXEGAHI\n",
       std::nullopt},
      {"without its last key", "KXEGAHI", kHead + "20 key 0x3920\n36 saved KXEGAHI\n",
       std::nullopt},
      {"a load that starts another program", "KXSTART", key + "36 saved KXEGAHI\n", std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(host::snapshot_serves(snapshot, c.first, c.state), c.lines);
  }
}

// The sizes are the lengths of keys, not offsets in the file, because the screen line in the file
// is never part of a key. A digest is given for each size up to the key text's length. The size
// past it adds none, so the digests pair one to one with the four keys.
TEST(SnapshotKey, AStateFilesDigestsAreTheKeysOfItsSnapshots) {
  std::string file = kHead + "10 screen x.png\n20 key 0x3920\n36 key 0x4800\n50 saved KXEGAHI\n";
  std::vector<size_t> sizes;
  std::vector<std::string> keys;
  for (uint32_t tick : {1u, 21u, 37u, 60u}) {
    keys.push_back(snapshot_key(file, at_interrupt(tick)));
    sizes.push_back(keys.back().size());
  }
  sizes.push_back(file.size() + 100); // past the text: no digest
  std::vector<host::KeyDigest> digests = host::file_key_digests(file, sizes);
  ASSERT_EQ(digests.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(digests[i].hash, host::text_hash(keys[i].data(), keys[i].size())) << keys[i];
}

} // namespace
