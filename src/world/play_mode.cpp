/*
 * Switches the machine into and out of play. start_play_mode puts timer_tick in front of the saved
 * timer handler and sets up graphics, the status line and sound; end_play_mode restores text mode
 * and the handler. Each tick clears g.frame_flag, which wait_frame sets again after halting until
 * it is cleared, so frames follow the timer.
 */
#include "world/play_mode.h"

#include "display/display.h"
#include "pc/pc.h"
#include "sound/effects.h"
#include "world/game_state.h"
#include "world/score.h"

namespace {

constexpr uint8_t kTimerInterrupt = 8;
pc::Isr previous_timer_handler = nullptr;

} // namespace

void timer_tick() {
  g.frame_flag = 0;
  // blink_phase toggles each time the countdown reaches 0, and the countdown then reloads with 9,
  // so the phase changes every 9 ticks.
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
  pc::cli();
  previous_timer_handler = pc::get_vector(kTimerInterrupt);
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
  while (g.frame_flag != 0)
    pc::halt();
  g.frame_flag = kAllOnes;
  ++g.frames;
}
