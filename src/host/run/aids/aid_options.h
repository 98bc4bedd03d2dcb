// run/aids/: what the host does for players the game alone would shut out:
// speech (speech.h, deciding in speech_decider.h), the one-switch scan
// (one_switch.h) and the binding presets (control_presets.h). They act on
// what the player sees, hears and presses, never on the run's outputs.
//
// The aids as the options and the settings file give them.
#pragma once
#include <string>

#include "host/picture/colour_vision.h"

namespace host {

enum class Controls { keyboard, one_hand_left, one_hand_right, one_switch };

struct AidOptions {
  bool speech = false;    // say the screens through the speech device
  std::string speech_log; // each utterance as a line with its tick
  int speed = 100;        // the machine's pace in a window or page, in percent
  bool calm = false;      // no full-screen flashes, no blinking, in what is shown
  Vision colours = Vision::normal;
  Controls controls = Controls::keyboard;
  int scan_ms = 1000; // one switch: how long each choice is offered
  // Headless: the flashes of the pictures as shown (calm, colours), counted.
  std::string flash_log;
};

} // namespace host
