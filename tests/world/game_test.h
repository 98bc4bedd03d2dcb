// A fixture for the game's own functions: a fresh machine in graphics mode
// with the game state as at program start.
#pragma once
#include <cstdint>
#include <gtest/gtest.h>

#include "display/build.h"
#include "display/display.h"
#include "pc/fake_host.h"
#include "pc/machine.h"
#include "pc/palette.h"
#include "world/game_state.h"
#include "world/player.h"

class GameTest : public ::testing::Test {
protected:
  FakeHost host;

  void power_on(DisplayAdapter build) {
    pc::MachineConfig config;
    switch (build) {
    case DisplayAdapter::ega_hi:
    case DisplayAdapter::ega_lo:
      config.adapter = pc::Adapter::ega;
      break;
    case DisplayAdapter::hercules:
      config.adapter = pc::Adapter::hercules;
      break;
    case DisplayAdapter::cga:
      config.adapter = pc::Adapter::cga;
      break;
    }
    config.fm_card = false;
    config.fm_output = false;
    pc::power_on(config, &host);
    select_build(build);
    reset_game_state();
    clear_shots();
    clear_smoke();
    for (WreckPiece &piece : g_wreck)
      piece = WreckPiece{};
    set_graphics_mode();
  }
  void SetUp() override { power_on(DisplayAdapter::ega_hi); }

  // Pixels of EGA colour `index` in the screen rectangle (pixels, ends included).
  static int count_colour(int index, int left, int top, int right, int bottom) {
    return count_in(pc::scan_out(), index, left, top, right, bottom);
  }
  // The same in a picture taken earlier.
  static int count_in(const pc::Picture &picture, int index, int left, int top, int right,
                      int bottom) {
    uint32_t rgb = pc::video::ega_colour(pc::video::kEgaDefaultPalette[index]);
    int n = 0;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        n += picture.pixels[y * picture.width + x] == rgb;
    return n;
  }

  // A jet flying right at rest in the middle of the play area.
  static void place_jet(int16_t x = 109, int16_t y = 150) {
    g.player_alive = 1;
    g.player_x = g.player_target_x = x;
    g.player_y = y;
    g.player_image = 0;
    g.last_scroll_speed = 1;
  }
};
