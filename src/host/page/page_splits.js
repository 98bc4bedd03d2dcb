// The split timer over the canvas with --splits (setting `splits`): the
// program sends its lines (the part being played and its time, the time
// against the player's best, the best possible time, the wall time) when
// they change. Never drawn in the machine's screen, so never in a capture.
// The bests are the program's (kestrax-splits.json in the game's folder,
// stored as any file written there).
(function (page) {
  'use strict';
  const timer = document.getElementById('split-timer');
  const canvas = document.getElementById('screen');
  page.splitTimer = ''; // the text shown, for whoever looks

  Module.kxSplitTimer = function (text) {
    page.splitTimer = text;
    timer.textContent = text;
    timer.hidden = !text;
    // The canvas's top right corner, wherever the page has put it.
    const r = canvas.getBoundingClientRect();
    timer.style.top = (r.top + 6) + 'px';
    timer.style.right = (document.documentElement.clientWidth - r.right + 6) + 'px';
  };
})(Module.kxPage);
