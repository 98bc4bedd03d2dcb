/*
 * Runs play mode. start_play_mode chains timer_tick onto the timer interrupt and enters graphics.
 * frame_loop then calls every update once per frame and paces itself with wait_frame, which sleeps
 * until timer_tick clears g.frame_flag. The tick also flips g.blink_phase, which the mission
 * controller uses to blink its message. When a life ends, the loop either restarts at base or,
 * with no jets left, runs game over, the high-score check and the pre-game screen. Esc leaves the
 * loop, and end_play_mode then restores text mode and the saved timer vector.
 */
#include "engine/play.h"

#include "display/build.h"
#include "display/display.h"
#include "display/text.h"
#include "engine/game_state.h"
#include "engine/keys.h"
#include "engine/landscape.h"
#include "engine/missions.h"
#include "engine/player.h"
#include "engine/score.h"
#include "engine/screens.h"
#include "engine/state_report.h"
#include "frontend/scores.h"
#include "objects/objects.h"
#include "pc/pc.h"
#include "sound/effects.h"

namespace {

constexpr uint8_t kTimerInterrupt = 8;
pc::Isr previous_timer_handler = nullptr;

} // namespace

void timer_tick() {
  g.frame_flag = 0;
  // Starting from 9, the countdown goes 8 down to 1, and the next tick reaches 0, flips the phase
  // and sets it back to 9. So the phase flips every ninth tick.
  uint16_t countdown = uint16_t(g.blink_countdown - 1);
  if (countdown == 0) {
    g.blink_phase = g.blink_phase == 0 ? kAllOnes : 0;
    countdown = 9;
  }
  g.blink_countdown = countdown;
  // The BIOS handler keeps the time of day and acknowledges the interrupt.
  previous_timer_handler();
}

void start_play_mode() {
  install_state_report();
  // Interrupts are off while the vector is read and replaced, so no tick can arrive between the
  // two steps.
  pc::cli();
  previous_timer_handler = pc::get_vector(kTimerInterrupt);
  // The old handler is saved before the new one goes in, because timer_tick calls it on every
  // tick.
  pc::set_vector(kTimerInterrupt, timer_tick);
  pc::sti();
  g.frame_flag = 10000; // the first wait_frame waits for a real tick
  set_graphics_mode();
  draw_ground_band();
  draw_status_line();
  g_midi_present = kAllOnes;
  sound_start_play();
  g.jets = 0;
}

void end_play_mode() {
  set_text_mode();
  mpu_command(0xFF);
  pc::cli();
  pc::set_vector(kTimerInterrupt, previous_timer_handler);
  pc::sti();
}

void wait_frame() {
  // Setting the flag to kAllOnes makes the next wait block until a tick clears it. If a tick
  // already came during the frame's work, the wait returns at once.
  while (g.frame_flag != 0)
    pc::halt();
  g.frame_flag = kAllOnes;
  ++g.frames;
}

void disable_all_kinds() {
  g.enable = EnableFlags{};
}

void clear_play_area(uint8_t colour) {
  set_draw_colour(colour);
  // Rows are filled from row 20 down to the ground's top, and then the ground band is drawn again.
  fill_rows(20, v(330, 180));
  draw_ground_band();
}

void reset_object_set() {
  generate_landscape();
  draw_landscape();
  g.scroll_speed = 0;
  g.last_scroll_speed = 1;
  clear_smoke();
  init_tanks();
  clear_ground_blasts();
  init_bombers();
  init_enemy_jets();
  clear_debris();
  init_oil_tankers();
  init_flak_guns();
  init_head_of_doom();
  init_spores();
  init_soldiers();
  init_saucers();
  init_home_base();
  init_launchers();
  init_target_indicator();
  init_trees();
  init_quarters();
  clear_shots();
}

void pre_game_screen() {
  g_screen = Screen::pre_game;
  clear_play_area(0);
  set_draw_colour(3);
  set_text_position(0, v(145, 70));
  centre_text_large("KESTRAX");
  g.player_alive = 0;
  disable_all_kinds();
  reset_object_set();
  g.scroll_speed = 3;
  turn_on(g.enable.tanks);
  turn_on(g.enable.bombers);
  turn_on(g.enable.soldiers);
  uint16_t key;
  // Tanks, bombers and soldiers run a demo until any key arrives, while the player is marked not
  // alive.
  do {
    scroll_landscape();
    update_tanks();
    update_ground_blasts();
    update_bombers();
    update_soldiers();
    wait_frame();
    key = poll_key();
  } while (key == 0);
  // Only the low byte is compared with 27, the Esc character. frame_loop reads kEscOnPreGame to
  // leave play.
  if ((key & 0xFF) == 27)
    g.key_code = kEscOnPreGame;
}

void new_game() {
  add_jets(5); // jets are 0 here: after start_play_mode or the last jet lost
  g.score = 0;
  add_score(0);
  g.targets_left = 0;
  g.mission = 1;
  restart_at_base();
}

void restart_at_base() {
  // Both the player and the runway are at x 100 and restart is set, so mission_controller skips
  // the return-to-base message and goes straight to its landing check.
  g.scroll_speed = 0;
  g.player_x = 100;
  g.player_y = v(330, 180);
  g.runway_x = 100;
  g.player_alive = kAllOnes;
  g.restart = kAllOnes;
  g.briefing_due = kAllOnes;
  mission_controller();
}

void frame_loop() {
  for (;;) {
    mission_controller();
    read_keys();
    scroll_keys();
    scroll_landscape();
    update_trees();
    update_smoke();
    update_player();
    update_home_base();
    update_tanks();
    update_ground_blasts();
    update_bombers();
    update_enemy_jets();
    update_debris();
    update_oil_tankers();
    update_flak_guns();
    update_head_of_doom();
    update_spores();
    update_soldiers();
    update_saucers();
    update_launchers();
    update_quarters();
    wait_frame();

    // After a lost life, the jets left decide between a restart at base and the game-over path.
    if (g.key_code == kEndOfLife) {
      add_jets(255);
      if (g.jets != 0) {
        restart_at_base();
      } else {
        game_over();
        check_high_score();
        pre_game_screen();
        // Esc on the pre-game screen ends play; any other key starts a fresh game.
        if (g.key_code == kEscOnPreGame)
          break;
        new_game();
      }
    }
    // Esc during play also ends the loop, checked on the low byte alone.
    if ((g.key_code & 0xFF) == 27)
      break;
  }
  silence_all();
}
