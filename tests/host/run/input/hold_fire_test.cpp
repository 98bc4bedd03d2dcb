// The pace of a held `hold` binding: Space at the press, then at most one
// a timer interrupt and only into an empty BIOS buffer, until every key and
// button holding it is let go.
#include <gtest/gtest.h>

#include "host/run/input/hold_fire.h"

namespace {

TEST(HoldFire, OneSpaceATickIntoAnEmptyBufferWhileHeld) {
  host::HoldFire hold;
  EXPECT_FALSE(hold.due(5, 0)); // nothing held

  EXPECT_TRUE(hold.press_key(0x24, 5));  // the press fires
  EXPECT_FALSE(hold.press_key(0x24, 6)); // its repeat does not
  EXPECT_FALSE(hold.due(5, 0));          // the press's tick already fired
  EXPECT_FALSE(hold.due(6, 1));          // another key waits: it goes first
  EXPECT_TRUE(hold.due(6, 0));
  EXPECT_FALSE(hold.due(6, 0));
  EXPECT_TRUE(hold.due(7, 0));

  // A button holds too; fire goes on until both are let go.
  EXPECT_TRUE(hold.press_button(0, 7));
  hold.release_key(0x24);
  EXPECT_TRUE(hold.due(8, 0));
  hold.release_button(0);
  EXPECT_FALSE(hold.due(9, 0));

  // Pressed again, it fires again at once; losing the keyboard lets go.
  EXPECT_TRUE(hold.press_key(0x24, 9));
  hold.release_all();
  EXPECT_FALSE(hold.held());
  EXPECT_FALSE(hold.due(10, 0));
}

} // namespace
