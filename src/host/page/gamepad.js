// Game controllers through the Gamepad API, as the window's: the buttons
// go to the machine as SDL numbers them (the host maps them to keys, the
// player's bindings applied), the d-pad and the left stick as the d-pad's
// buttons, a held direction repeating as a held key does, the stick with
// the window's dead zones. Plugged in before or after the page loads; the
// line under the picture says when one is connected.
(function (page) {
  'use strict';
  const REPEAT_DELAY = 500, REPEAT_INTERVAL = 100;
  // The window's thresholds, of SDL's axis range (32767).
  const PUSHED = 16000 / 32767, RELEASED = 8000 / 32767;
  // The standard mapping's buttons as SDL's game controller numbers them:
  // a b x y, the shoulders, (triggers none), back start, the sticks, the
  // d-pad, guide.
  const SDL_BUTTON = [0, 1, 2, 3, 9, 10, -1, -1, 4, 6, 7, 8, 11, 12, 13, 14, 5];
  const DPAD = [12, 13, 14, 15]; // up down left right, standard numbering
  const UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3;
  if (!navigator.getGamepads) return;

  const pads = new Map(); // index -> { id, buttons: [bool], stick: [bool x4] }
  let held = [false, false, false, false], repeating = -1, repeatDue = 0;
  let timer = 0; // the poll's, while a controller is connected

  function locks() {
    return 0; // the page cannot read NumLock or CapsLock without a key event
  }
  function pressButton(button) { page.pushKey('Button:' + button, locks()); }

  function poll() {
    const now = performance.now();
    let list = [];
    try { list = Array.from(navigator.getGamepads() || []); } catch (e) { return; }
    const seen = new Set();
    let used = false;
    list.forEach(function (gamepad, index) {
      if (!gamepad || gamepad.connected === false) return;
      seen.add(index);
      let pad = pads.get(index);
      if (!pad) {
        pad = { id: gamepad.id, buttons: [], stick: [false, false, false, false] };
        pads.set(index, pad);
        announce();
      }
      gamepad.buttons.forEach(function (state, i) {
        const down = typeof state === 'object' ? state.pressed : state > 0.5;
        const was = !!pad.buttons[i];
        pad.buttons[i] = down;
        if (down && !was) {
          used = true;
          if (DPAD.indexOf(i) < 0 && SDL_BUTTON[i] >= 0) pressButton(SDL_BUTTON[i]);
        }
        if (!down && was && DPAD.indexOf(i) < 0 && SDL_BUTTON[i] >= 0)
          page.pushKey('Up:Button:' + SDL_BUTTON[i], 0);
      });
      const x = gamepad.axes[0] || 0, y = gamepad.axes[1] || 0;
      const before = pad.stick.slice();
      moveStick(pad.stick, LEFT, RIGHT, x);
      moveStick(pad.stick, UP, DOWN, y);
      if (pad.stick.some(function (on, d) { return on && !before[d]; })) used = true;
    });
    pads.forEach(function (pad, index) {
      if (!seen.has(index)) { pads.delete(index); announce(); }
    });
    if (used && page.controllerUsed) page.controllerUsed();
    updateDirections(now);
    if (repeating >= 0 && now >= repeatDue) {
      repeatDue += REPEAT_INTERVAL;
      if (repeatDue <= now) repeatDue = now + REPEAT_INTERVAL; // after a pause: one, not a burst
      pressButton(SDL_BUTTON[DPAD[repeating]]);
    }
    // The browser says when a controller comes (gamepadconnected): without
    // one the page does not wake 60 times a second to look.
    if (pads.size && !timer) timer = setInterval(poll, 16);
    else if (!pads.size && timer) { clearInterval(timer); timer = 0; }
  }

  // Past PUSHED it is pushed; it stays pushed until it falls below RELEASED.
  function moveStick(stick, minus, plus, value) {
    if (value >= PUSHED) { stick[plus] = true; stick[minus] = false; }
    else if (value <= -PUSHED) { stick[minus] = true; stick[plus] = false; }
    else {
      stick[plus] = stick[plus] && value >= RELEASED;
      stick[minus] = stick[minus] && value <= -RELEASED;
    }
  }

  function updateDirections(now) {
    const after = [false, false, false, false];
    pads.forEach(function (pad) {
      for (let d = 0; d < 4; ++d) after[d] = after[d] || !!pad.buttons[DPAD[d]] || pad.stick[d];
    });
    for (let d = 0; d < 4; ++d) {
      if (after[d] && !held[d]) {
        pressButton(SDL_BUTTON[DPAD[d]]);
        repeating = d;
        repeatDue = now + REPEAT_DELAY;
      } else if (!after[d] && held[d] && repeating === d) {
        repeating = -1; // as on a PC keyboard: the key still held does not take over
      }
    }
    held = after;
  }

  function announce() {
    const names = Array.from(pads.values(), function (pad) { return pad.id; });
    page.say(names.length ? 'Controller connected: ' + names.join(', ') : '');
  }

  // A controller plugged in before the page loaded comes as an event too,
  // at its first button press: the page never asks before then.
  addEventListener('gamepadconnected', poll);
  addEventListener('gamepaddisconnected', poll);
})(Module.kxPage);
