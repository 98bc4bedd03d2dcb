// The sprite sheet's list: every sprite table of the game appears once.
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "tools/sprite_list.h"

namespace {

TEST(SpriteList, EachGroupAppearsOnce) {
  std::set<std::string> names;
  std::set<const Sprite *> tables;
  for (const SpriteGroup &group : kSpriteList) {
    EXPECT_TRUE(names.insert(group.name).second) << group.name;
    EXPECT_TRUE(tables.insert(group.sprites).second) << group.name;
  }
}

} // namespace
