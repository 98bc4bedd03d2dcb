// Over the picture of a run being watched (a recording, or a live run):
// who plays, the program, the score so far and the game time; for a
// recording, a seek bar and buttons that do what F1, F3, Shift+F3, F9 and
// F10 do. It is the page's own element: the machine's screen, a
// screenshot and a capture never show it.
(function (page) {
  'use strict';
  const overlay = document.getElementById('overlay');
  if (!overlay || page.headless) return;
  const who = document.getElementById('overlay-who');
  const what = document.getElementById('overlay-what');
  const bar = document.getElementById('seek');
  const done = document.getElementById('seek-done');
  const controls = document.getElementById('replay-controls');
  const live = !!page.params.get('live');
  const kTickSeconds = 65536 / 1193182;
  // A run the hall's Watch link opened (?script=ID.txt): the hall names
  // who played it.
  let recordedBy = null;
  const hallRun = /^([0-9]{1,18})\.txt$/.exec(page.script || '');
  if (hallRun && window.fetch) {
    fetch('/api/runs/' + hallRun[1], { cache: 'no-store' })
      .then(function (response) { return response.ok ? response.json() : null; })
      .then(function (answer) {
        const entries = answer && Array.isArray(answer.entries) ? answer.entries : [];
        const named = entries.filter(function (e) { return e && typeof e.name === 'string' && e.name; })[0];
        if (named) recordedBy = named.name;
      }).catch(function () {});
  }

  function clock(seconds) {
    const whole = Math.floor(seconds);
    const m = Math.floor(whole / 60) % 60, s = whole % 60, h = Math.floor(whole / 3600);
    return (h ? h + ':' + String(m).padStart(2, '0') : String(m).padStart(2, '0')) + ':' +
      String(s).padStart(2, '0');
  }
  // The replay's own line ("replay 01:23 / 05:40 x4 paused") says where
  // the recording is and how long it is.
  function position() {
    const said = /replay (\S+) \/ (\S+)/.exec(page.replayNow || '');
    if (!said) return null;
    function seconds(text) {
      return text.split(':').reduce(function (sum, part) { return sum * 60 + Number(part); }, 0);
    }
    return { at: seconds(said[1]), length: seconds(said[2]) };
  }
  // A recording being watched says so in its line (however it came: the
  // Files panel, the hall's Watch link, ?script); a live run from the start.
  function watching() {
    return live || /^replay /.test(page.replayNow || '');
  }
  function update() {
    overlay.hidden = !watching();
    if (!page.running || overlay.hidden) return;
    const report = UTF8ToString(_kx_page_report());
    const score = /"score":(-?[0-9]+)/.exec(report);
    const ticks = _kx_page_ticks();
    const name = live ? (page.watched && page.watched.name) : recordedBy;
    who.textContent = (live ? 'LIVE \u00b7 ' : 'Recording \u00b7 ') + (name || 'player not named');
    const program = UTF8ToString(_kx_page_program()) || page.program;
    what.textContent = program + ' \u00b7 score ' + (score ? score[1] : '\u2013') +
      ' \u00b7 ' + clock(Math.max(ticks, 0) * kTickSeconds);
    const where = position();
    if (where && where.length > 0)
      done.style.width = Math.min(100, 100 * where.at / where.length) + '%';
    page.overlayShown = { who: who.textContent, what: what.textContent };
  }
  setInterval(update, 250);

  // The buttons are the replay keys; pointer events serve mouse and touch.
  function press(code, shift) {
    page.pushKey(code, shift ? 1 : 0);
  }
  controls.hidden = live;
  overlay.classList.toggle('steering', !live);
  const keyOf = {
    'replay-back': ['F3', false], 'replay-pause': ['F1', false], 'replay-slower': ['F9', false],
    'replay-faster': ['F10', false], 'replay-forward': ['F3', true],
  };
  Object.keys(keyOf).forEach(function (id) {
    const element = document.getElementById(id);
    element.addEventListener('pointerup', function (event) {
      event.preventDefault();
      press(keyOf[id][0], keyOf[id][1]);
      page.canvas.focus();
    });
  });
  // A touch or click on the bar: the recording goes there, taken by the
  // machine at its next look at the keys.
  let seek = -1;
  Module.kxTakeSeek = function () {
    const asked = seek;
    seek = -1;
    return asked;
  };
  bar.addEventListener('pointerup', function (event) {
    if (live) return;
    const where = position();
    if (!where || !where.length) return;
    const box = bar.getBoundingClientRect();
    seek = where.length * Math.min(1, Math.max(0, (event.clientX - box.left) / box.width));
    page.wake();
    page.canvas.focus();
  });
})(Module.kxPage);
