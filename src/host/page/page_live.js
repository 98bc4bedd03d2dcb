// Live runs on the hall that serves the page (kxhall --web; the protocol
// is in docs/hall.md). Go live (?stream): the game being played is
// recorded from its start (as Record does) and the recording's lines go to
// the hall as they are written. ?live=ID (where the hall's /live/ID
// sends): a run being played elsewhere is watched as its lines arrive, as
// a recording is (the machine stops at the newest line until the next
// comes).
//
// The hall counts the lines after the opening; a batch says the tick the
// game has reached, every line up to it in the batch or before and none
// after it, so a line of the interrupt being served waits for the next.
(function (page) {
  'use strict';
  const button = document.getElementById('live');
  const watchId = page.params.get('live') || null;
  const going = page.params.has('stream') && page.recording;
  const kBatchMs = 500;
  const kLongestBackOffMs = 5000;

  function timed(line) { return /^[0-9]/.test(line); }
  function plainId(id) { return typeof id === 'string' && /^[A-Za-z0-9_-]{1,64}$/.test(id); }

  // ---- Going live: the button restarts the program recording, then streams.
  if (button && window.fetch && watchId === null) {
    fetch('/api/hall', { cache: 'no-store' })
      .then(function (response) { return response.ok ? response.json() : null; })
      .then(function (answer) { if (answer && answer.hall === true) button.hidden = false; })
      .catch(function () {});
    if (going) {
      button.textContent = 'Stop live';
      button.setAttribute('aria-pressed', 'true');
    }
    button.addEventListener('click', function () {
      const url = new URL(location.href);
      ['record', 'replay', 'script', 'headless', 'live', 'stream'].forEach(function (name) {
        url.searchParams.delete(name);
      });
      url.searchParams.set('program', page.program);
      // Stopping ends the stream where it is; the hall ends the run later.
      if (!going) {
        url.searchParams.set('record', '');
        url.searchParams.set('stream', '');
      }
      location.href = url.toString();
    });
  }

  if (going) {
    const stream = {
      opening: '', openingClosed: false, lines: [], ticks: [], ended: false, endTick: 0,
      reached: 0, read: '', id: null, token: null, have: 0, sentThrough: 0, busy: false,
      failures: 0, next: 0, over: false,
    };
    page.live = stream;
    function add(line) {
      if (!line.trim()) return;
      if (!timed(line) && !stream.openingClosed && !stream.lines.length) {
        stream.opening += line + '\n';
        return;
      }
      stream.lines.push(line);
      stream.ticks.push(timed(line) ? parseInt(line, 10) : -1);
      const quit = /^([0-9]+)\S* quit$/.exec(line);
      if (quit) { stream.ended = true; stream.endTick = Number(quit[1]); }
    }
    function batch() {
      let through = stream.reached > 0 ? stream.reached - 1 : 0;
      if (stream.ended) through = Math.max(through, stream.endTick);
      let end = stream.have;
      while (end < stream.lines.length && stream.ticks[end] <= through) ++end;
      const body = stream.lines.slice(stream.have, end).map(function (line) { return line + '\n'; });
      return { seq: stream.have, count: end - stream.have, body: body.join(''), through: through };
    }
    function stop(text) {
      stream.over = true;
      page.say(text);
    }
    // The recorder's new whole lines; a load rewrites the recording from
    // its state's moment, which the hall cannot take back.
    function readLines() {
      if (!FS.analyzePath(page.recordFile).exists) return;
      const text = new TextDecoder().decode(FS.readFile(page.recordFile));
      if (text.slice(0, stream.read.length) !== stream.read) {
        stop('Not live any more: a state was loaded, and the hall has the run as it was.');
        return;
      }
      const end = text.lastIndexOf('\n') + 1;
      if (end <= stream.read.length) return;
      text.slice(stream.read.length, end - 1).split('\n').forEach(add);
      stream.read = text.slice(0, end);
    }
    function call(target, body, token) {
      const headers = { 'Content-Type': 'text/plain' };
      if (token) headers.Authorization = 'Bearer ' + token;
      return fetch(target, { method: 'POST', body: body, headers: headers, cache: 'no-store' })
        .then(function (response) {
          return response.json().catch(function () { return null; })
            .then(function (answer) { return { status: response.status, answer: answer || {} }; });
        });
    }
    function failed() {
      stream.failures += 1;
      stream.next = performance.now() + Math.min(1000 * stream.failures, kLongestBackOffMs);
      page.say('Live: the connection to the hall is lost; trying again\u2026');
    }
    function refused(reply) {
      stop('Not live: ' + (reply.answer.error !== undefined ? String(reply.answer.error)
                                                              : 'the hall answered HTTP ' + reply.status));
    }
    function open() {
      stream.openingClosed = true;
      return call('/api/live', stream.opening).then(function (reply) {
        if (reply.status === 429 || reply.status >= 500) return failed();
        if (reply.status !== 201) return refused(reply);
        const id = typeof reply.answer.id === 'number' ? String(reply.answer.id) : reply.answer.id;
        if (!plainId(id) || typeof reply.answer.token !== 'string') return stop('Not live: the hall named no run.');
        stream.id = id;
        stream.token = reply.answer.token;
        stream.failures = 0;
        const watch = new URL('/live/' + id, location.href).href;
        stream.watch = watch;
        page.say('Live: watch at ' + watch);
        // The note line's other news may take its place: the link stays.
        const link = document.getElementById('live-link');
        link.href = watch;
        link.hidden = false;
      }, failed);
    }
    function send() {
      const next = batch();
      if (next.body === '' && next.through === stream.sentThrough && !stream.failures) return Promise.resolve();
      const target = '/api/live/' + stream.id + '?seq=' + next.seq + '&through=' + next.through;
      return call(target, next.body, stream.token).then(function (reply) {
        const has = reply.answer.have;
        const known = typeof has === 'number' && has >= 0 && has <= stream.lines.length;
        const whole = stream.ended && next.seq + next.count === stream.lines.length;
        if (reply.status === 200) {
          stream.have = known ? has : next.seq + next.count;
          stream.sentThrough = next.through;
          if (stream.failures) page.say('Live: watch at ' + stream.watch);
          stream.failures = 0;
          if (stream.ended && stream.have === stream.lines.length) stop('Live run sent: ' + stream.watch);
        } else if (reply.status === 410 && whole) {
          stop('Live run sent: ' + stream.watch); // the hall had ended it already
        } else if (reply.status === 409 && known) {
          stream.have = has; // a gap: from the hall's count
        } else if (reply.status === 429 || reply.status >= 500) {
          failed();
        } else {
          refused(reply);
        }
      }, failed);
    }
    function step() {
      if (stream.over || stream.busy || performance.now() < stream.next) return;
      // Between programs (and after the last) the count is not there.
      const ticks = page.running ? _kx_page_ticks() : -1;
      if (ticks >= 0) stream.reached = Math.max(stream.reached, ticks);
      readLines();
      if (stream.over) return;
      // The opening holds the files the program read at its start.
      if (stream.id === null && stream.reached < 2 && !stream.lines.length) return;
      stream.busy = true;
      (stream.id === null ? open() : send()).finally(function () { stream.busy = false; });
    }
    Module.preRun = Module.preRun || [];
    Module.preRun.push(function () { setInterval(step, kBatchMs); });
    page.endings.push(function () { step(); });
  }

  // ---- Watching: ?live=ID.
  if (watchId === null) return;
  const liveFile = '/recordings/live.txt';
  const watched = page.watched = { id: watchId, through: 0, ended: false, version: 0, next: 0, name: null };
  Module.kxLiveVersion = function () { return watched.version; };
  Module.kxLiveThrough = function () { return watched.ended ? -1 : watched.through; };
  // With `through` (the tick the page has), the long poll is also answered
  // by a batch that only moves the game on.
  function fetchFrom(from, through) {
    const since = typeof through === 'number' ? '&through=' + through : '';
    return fetch('/api/live/' + encodeURIComponent(watchId) + '?from=' + from + since,
                 { cache: 'no-store' })
      .then(function (response) {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        return response.json();
      });
  }
  // An answer for lines from `from` on: those past what the page has.
  function take(answer, from) {
    const lines = (Array.isArray(answer.lines) ? answer.lines.map(String) : [])
      .slice(Math.max(0, watched.next - from));
    if (lines.length) {
      const stream = FS.open(liveFile, 'a');
      const bytes = new TextEncoder().encode(lines.join('\n') + '\n');
      FS.write(stream, bytes, 0, bytes.length);
      FS.close(stream);
      watched.version += 1;
    }
    if (typeof answer.next === 'number') watched.next = Math.max(watched.next, answer.next);
    if (typeof answer.through === 'number') watched.through = Math.max(watched.through, answer.through);
    if (answer.ended === true) watched.ended = true;
  }
  // One long poll at a time, answered by each batch: its lines, or only
  // how far the game has come while the player presses nothing.
  function follow() {
    if (watched.ended) return;
    const from = watched.next;
    fetchFrom(from, watched.through).then(function (answer) {
      take(answer, from);
      follow();
    }, function () { setTimeout(follow, 1000); });
  }
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency('kx-live');
    fetchFrom(0).then(function (answer) {
      const opening = Array.isArray(answer.opening) ? answer.opening.map(String) : [];
      const named = opening.map(function (line) { return /^program (KX[A-Z]+)$/.exec(line); })
        .filter(Boolean)[0];
      if (named) page.program = page.args[0] = named[1];
      FS.writeFile(liveFile, opening.join('\n') + '\n');
      take(answer, 0);
      page.args.push('--script', liveFile);
      follow();
      removeRunDependency('kx-live');
    }, function (error) {
      // Nothing starts: the page says why.
      page.say('This live run cannot be watched: ' + error.message + '.');
    });
  });
  // Who plays: the hall's list of live runs names the player when it knows.
  fetch('/api/live', { cache: 'no-store' })
    .then(function (response) { return response.ok ? response.json() : null; })
    .then(function (answer) {
      const runs = answer && (Array.isArray(answer) ? answer : answer.runs);
      (Array.isArray(runs) ? runs : []).forEach(function (run) {
        if (run && String(run.id) === watchId && typeof run.name === 'string' && run.name)
          watched.name = run.name;
      });
    }).catch(function () {});
})(Module.kxPage);
