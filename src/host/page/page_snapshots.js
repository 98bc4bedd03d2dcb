// Snapshots of the machine for quick loads. At the start of a halt the
// module's memory is the whole machine: the game's, the machine's and the
// host's state, and the program's frames, which the sleep has put away in
// it (asyncify's data) with the stack pointer beside. The page keeps such
// snapshots as the run goes, in memory only (a new page, and so a new
// build, starts without them): one a second for the last 30 s of game time,
// one each 30 s back to 10 minutes, one each 2 minutes before, the oldest
// dropped first past the budget. Each is kept against the one before: the
// pages of 4 KB that did not change are shared, an all-zero page is none.
//
// A load (F4, a rewind step) is served from the latest snapshot that the
// module finds serves it (snapshot_key.h, as the window's snapshots: the
// key of what the run had been given is the start of the state, which goes
// on with nothing more before the snapshot's moment): the memory goes
// back, the program's frames are woken where they slept, and the host
// makes its session for the load there (page_resume.h), which runs on to
// the state's end without pictures. Any other load starts from power on
// (page_restart.js).
(function (page) {
  'use strict';
  const PAGE = 4096;
  const BUDGET = 128 * 1024 * 1024;
  const LIVE_EVERY = 1, LOADING_EVERY = 30; // seconds of game time
  let snapshots = []; // oldest first, by game time
  let last = null; // the memory at the last snapshot taken (Int32Array)
  let lastPages = []; // and its pages
  let lastTaken = null; // the game time of the last snapshot of this run
  let resumed = null; // what the woken program asks for
  page.snapshotStats = { taken: 0, served: 0, takeMs: 0, resumeMs: 0 };

  function openFiles() {
    const open = [];
    FS.streams.forEach(function (stream, fd) { if (stream) open.push(fd); });
    return open.join(',');
  }

  // Whether a snapshot is due at `seconds` of game time: at most `seconds`
  // when it is, else the game time from which to ask again (the answer
  // holds until then, or until the run goes back). `end`: where the load
  // being made ends (-1 in play); far from it, only as many are taken as
  // the cache would keep.
  Module.kxSnapshotDue = function (seconds, end) {
    if (!page.freshStart || !page.freshStart()) return seconds + LIVE_EVERY;
    const every = end < 0 ? LIVE_EVERY : Math.max(LOADING_EVERY, span(end - seconds) || 0);
    if (lastTaken === null || Math.abs(seconds - lastTaken) >= every) return seconds;
    return lastTaken + every;
  };

  // The pages that changed since the last snapshot are copied; the rest
  // are the last one's. Past the heap's end (`top`) the program keeps
  // nothing: no page there.
  function takePages(top) {
    const words = new Int32Array(HEAPU8.buffer, 0, HEAPU8.length >> 2);
    if (!last || last.length < words.length) {
      const grown = new Int32Array(words.length);
      if (last) grown.set(last);
      last = grown;
    }
    const count = HEAPU8.length / PAGE, perPage = PAGE >> 2;
    const used = Math.min(count, Math.ceil(top / PAGE));
    const pages = lastPages.slice();
    for (let p = used; p < pages.length; ++p) {
      if (pages[p]) last.fill(0, p * perPage, (p + 1) * perPage);
      pages[p] = null;
    }
    for (let p = 0; p < used; ++p) {
      const from = p * perPage, to = from + perPage;
      let i = from;
      while (i < to && words[i] === last[i]) ++i;
      if (i === to && p < lastPages.length) continue;
      let zero = true;
      for (let j = from; j < to; ++j) if (words[j]) { zero = false; break; }
      last.set(words.subarray(from, to), from);
      pages[p] = zero ? null : HEAPU8.slice(p * PAGE, (p + 1) * PAGE);
    }
    lastPages = pages;
    return pages;
  }

  // The bytes the cache holds: each page once (the last snapshot's too,
  // kept or not), the texts, the last memory.
  function cacheBytes() {
    const seen = new Set();
    let bytes = last ? last.byteLength : 0;
    lastPages.forEach(function (pageBytes) {
      if (pageBytes && !seen.has(pageBytes)) {
        seen.add(pageBytes);
        bytes += pageBytes.length;
      }
    });
    snapshots.forEach(function (snapshot) {
      bytes += snapshot.key.length;
      snapshot.pages.forEach(function (pageBytes) {
        if (pageBytes && !seen.has(pageBytes)) {
          seen.add(pageBytes);
          bytes += pageBytes.length;
        }
      });
    });
    return bytes;
  }
  page.snapshotBytes = cacheBytes;
  page.snapshotCount = function () { return snapshots.length; };

  // Wider apart the further back they lie from `now`; the newest of each
  // span stays.
  function span(age) {
    if (age <= 30) return null; // each kept
    return age <= 600 ? 30 : 120;
  }
  function thin(now) {
    const kept = new Map();
    const out = [];
    for (let i = snapshots.length - 1; i >= 0; --i) {
      const snapshot = snapshots[i];
      const width = span(Math.abs(now - snapshot.seconds));
      if (width === null) { out.push(snapshot); continue; }
      const key = width + ':' + Math.floor(snapshot.seconds / width);
      if (kept.has(key)) continue;
      kept.set(key, true);
      out.push(snapshot);
    }
    snapshots = out.reverse();
    while (snapshots.length > 1 && cacheBytes() > BUDGET) snapshots.shift();
  }

  function insert(snapshot) {
    let at = snapshots.length;
    while (at > 0 && snapshots[at - 1].seconds > snapshot.seconds) --at;
    snapshots.splice(at, 0, snapshot);
    thin(snapshot.seconds);
  }

  // Called as the program sleeps; the memory is whole once the sleep has
  // put the frames away, at the end of this task.
  Module.kxSnapshot = function (taken, wakeUp) {
    lastTaken = taken.seconds;
    queueMicrotask(function () {
      const begin = performance.now();
      if (Asyncify.state === Asyncify.State.Normal && Asyncify.currData &&
          !Asyncify.exportCallStack.length && openFiles() === page.freshStart().files &&
          FS.cwd() === page.freshStart().folder) {
        taken.pages = takePages(taken.top);
        taken.length = HEAPU8.length;
        taken.stack = stackSave();
        taken.data = Asyncify.currData;
        insert(taken);
        page.snapshotStats.taken++;
        page.snapshotStats.takeMs += performance.now() - begin;
      }
      wakeUp(0);
    });
  };

  // Copies for the module, called straight (not by ccall) while its memory
  // is still the ended run's: what is put back next replaces them.
  function cString(text) {
    const size = lengthBytesUTF8(text) + 1;
    const pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    return pointer;
  }
  function cBytes(bytes) {
    const pointer = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, pointer);
    return pointer;
  }

  // The snapshot a load of `args` (the program, then its options) may
  // start from, with the count of its state's lines it has done, or null.
  // The module decides (kx_snapshot_serves), as the window's snapshots are
  // decided, before anything of the snapshot is put back.
  function usable(args) {
    let path = null;
    for (let i = 1; i < args.length; ++i) {
      const word = args[i];
      if (/^--kx-keyboard(=|$)/.test(word)) return null;
      if (word.indexOf('--load=') === 0) path = word.slice(7);
      else if (word === '--load') path = args[i + 1];
    }
    if (!path || !snapshots.length) return null;
    let state;
    try { state = FS.readFile(path); } catch (e) { return null; }
    const file = cBytes(state), first = cString(args[0]);
    const longest = Math.max.apply(null, snapshots.map(function (s) { return s.key.length; }));
    const key = _malloc(longest + 1); // each key in turn
    let found = null;
    for (let i = snapshots.length - 1; i >= 0 && !found; --i) {
      const snapshot = snapshots[i];
      HEAPU8.set(snapshot.key, key);
      const moment = cString(snapshot.moment), program = cString(snapshot.program);
      const lines = _kx_snapshot_serves(key, snapshot.key.length, moment, program, first, file,
                                        state.length);
      _free(moment);
      _free(program);
      if (lines >= 0) found = { snapshot: snapshot, lines: lines };
    }
    [file, first, key].forEach(function (pointer) { _free(pointer); });
    return found;
  }

  // Called where a load would start the program from power on, with the
  // page's files set back: true when the load goes on from a snapshot.
  page.resumeSnapshot = function (args) {
    const begin = performance.now();
    const found = usable(args);
    if (!found) return false;
    const snapshot = found.snapshot;
    if (HEAPU8.length < snapshot.length) return false;
    HEAPU8.fill(0);
    snapshot.pages.forEach(function (bytes, p) { if (bytes) HEAPU8.set(bytes, p * PAGE); });
    stackRestore(snapshot.stack);
    lastTaken = snapshot.seconds;
    resumed = { words: new TextEncoder().encode(args.join('\0')), lines: found.lines };
    page.snapshotStats.served++;
    page.snapshotStats.resumeMs += performance.now() - begin;
    // As the sleep's own wake would, with 1 for an answer.
    Asyncify.currData = snapshot.data;
    Asyncify.handleSleepReturnValue = 1;
    Asyncify.state = Asyncify.State.Rewinding;
    Module['_asyncify_start_rewind'](snapshot.data);
    Asyncify.doRewind(snapshot.data);
    return true;
  };
  Module.kxResumeWords = function () { return resumed.words; };
  Module.kxResumeLines = function () { return resumed.lines; };
  // A fresh start is a run of its own: its first snapshot comes at once.
  page.runStarts = function () { lastTaken = null; };
})(Module.kxPage);
