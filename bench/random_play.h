// Random play as a script: a key every 2 to 8 ticks, Enter and Space often
// enough to pass every briefing, game over and pre-game screen; F2 at the
// end saves the run as a state.
#pragma once
#include <cstdint>
#include <iterator>
#include <random>
#include <string>

inline std::string random_play_script(uint32_t ticks) {
  const char *keys[] = {"Up", "Down", "Left", "Right", "Space", "Space", "Enter", "Home", "PgUp"};
  std::mt19937 random(24);
  std::string script = "5 key p\n10 key Space\n";
  for (uint32_t tick = 20; tick < ticks; tick += 2 + random() % 7)
    script += std::to_string(tick) + " key " + keys[random() % std::size(keys)] + "\n";
  return script + std::to_string(ticks) + " key F2\n" + std::to_string(ticks + 1) + " quit\n";
}
