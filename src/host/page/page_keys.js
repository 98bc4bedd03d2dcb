// The keyboard and the machine's sleep: physical keys (KeyboardEvent.code)
// in arrival order, taken at the machine's safe points; a key (or the sound
// worklet) ends the machine's sleep.
(function (page) {
  'use strict';
  let wake = null;
  Module.kxSleep = function (ms, wakeUp) {
    const timer = setTimeout(function () { wake = null; wakeUp(); }, ms);
    wake = function () { clearTimeout(timer); wake = null; wakeUp(); };
  };
  page.wake = function () { if (wake) wake(); };

  // Keys the browser needs (with Ctrl or Meta, F11, F12) keep their
  // meaning; all others belong to the game and never scroll the page.
  const keys = [];
  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
      (event.getModifierState('NumLock') ? 8 : 0) | (event.getModifierState('CapsLock') ? 16 : 0);
  }
  addEventListener('keydown', function (event) {
    if (page.gesture) page.gesture();
    // Keys typed into the page's own controls are theirs.
    if (event.target && event.target.closest && event.target.closest('.controls, dialog')) return;
    if (!event.ctrlKey && !event.metaKey && event.code !== 'F11' && event.code !== 'F12')
      event.preventDefault();
    page.pushKey(event.code, modifiers(event));
  });
  // A key let go, for a `hold` binding that fires while its key is held;
  // leaving the page lets go of every key.
  addEventListener('keyup', function (event) {
    if (event.target && event.target.closest && event.target.closest('.controls, dialog')) return;
    page.pushKey('Up:' + event.code, 0);
  });
  addEventListener('blur', function () { page.pushKey('Up:*', 0); });
  // A key for the machine: a KeyboardEvent.code, "Char:c" for a character
  // typed on the device's own keyboard, "Button:N" for a controller's
  // button (as SDL numbers them); "Up:" before either when it is let go,
  // "Up:*" for all.
  page.pushKey = function (code, modifiers) {
    if (keys.length < 64) keys.push([code, modifiers]);
    page.wake();
  };
  // The next key's code into `buffer`; its modifiers, or -1 when none waits.
  Module.kxTakeKey = function (buffer, size) {
    if (!keys.length) return -1;
    const key = keys.shift();
    stringToUTF8(key[0], buffer, size);
    return key[1];
  };
})(Module.kxPage);
