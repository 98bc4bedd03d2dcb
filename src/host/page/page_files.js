// The player's files in the player's hands: the score table downloaded and
// loaded back (checked as the game reads it), recordings made in the page
// (as --record writes them) and played in it (as --script plays them).
(function (page) {
  'use strict';
  const scoreFile = page.gameDir + '/KESTRAX.SCR';
  const said = document.getElementById('scores-said');
  function say(text) { said.textContent = text; }

  // ---- The score table: ten records of a 16-bit little-endian score and a
  // 50-byte name, best first; a name is 25 characters (none of them NUL)
  // and a NUL. Anything else the game did not write.
  page.checkScoreTable = function (bytes) {
    if (bytes.length !== 520) return 'it is ' + bytes.length + ' bytes long, not 520';
    let previous = 0xFFFF;
    for (let i = 0; i < 10; ++i) {
      const at = 52 * i;
      const score = bytes[at] | (bytes[at + 1] << 8);
      if (score > previous) return 'entry ' + (i + 1) + ' scores more than the one above it';
      previous = score;
      for (let c = 0; c < 25; ++c)
        if (bytes[at + 2 + c] === 0) return 'the name of entry ' + (i + 1) + ' is shorter than 25 characters';
      if (bytes[at + 2 + 25] !== 0) return 'the name of entry ' + (i + 1) + ' does not end after 25 characters';
    }
    return null;
  };

  document.getElementById('scores-export').addEventListener('click', function () {
    if (!FS.analyzePath(scoreFile).exists) {
      say('There is no score table yet: "Save score" in the game writes it.');
      return;
    }
    page.download('KESTRAX.SCR', new Blob([FS.readFile(scoreFile)], { type: 'application/octet-stream' }));
  });

  page.importScores = function (bytes) {
    const wrong = page.checkScoreTable(bytes);
    if (wrong) {
      say('Not loaded: this is not a score table (' + wrong + '). The old table is kept.');
      return false;
    }
    if (page.scratch) {
      say('Not loaded: a recording is playing, on files of its own. Load the table in the page without it.');
      return false;
    }
    FS.writeFile(scoreFile, bytes);
    page.persist();
    say('Storing the score table\u2026');
    page.kept(scoreFile).then(function (error) {
      if (error)
        say('Not kept: the browser refused to store the score table (' + page.reason(error) +
            '). The game programs of this page read it until the page is closed.');
      else
        say('Score table loaded. A game program reads it when it starts: reload the page to play with it.');
    });
    return true;
  };
  function readFile(file, then) {
    file.arrayBuffer().then(function (buffer) { then(new Uint8Array(buffer)); });
  }
  document.getElementById('scores-import').addEventListener('change', function (event) {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) readFile(file, page.importScores);
  });

  // ---- Recordings. A recording is a run from the program's start, so
  // Record starts the program again with the recorder on; Stop downloads
  // what it wrote.
  const recordFile = page.recordFile = '/recordings/kestrax.txt';
  const recordButton = document.getElementById('record');
  const recording = page.recording = page.params.has('record');
  function again(params) {
    const url = new URL(location.href);
    ['record', 'replay', 'script', 'headless'].forEach(function (name) { url.searchParams.delete(name); });
    Object.keys(params).forEach(function (name) { url.searchParams.set(name, params[name]); });
    location.href = url.toString();
  }
  if (recording) {
    page.args.push('--record', recordFile);
    recordButton.textContent = 'Stop recording';
    recordButton.setAttribute('aria-pressed', 'true');
  }
  recordButton.addEventListener('click', function () {
    if (recordButton.getAttribute('aria-pressed') !== 'true') {
      again({ record: '', program: page.program });
      return;
    }
    if (FS.analyzePath(recordFile).exists)
      page.download('kestrax-' + page.stamp() + '.txt', new Blob([FS.readFile(recordFile)], { type: 'text/plain' }));
    recordButton.textContent = 'Record';
    recordButton.setAttribute('aria-pressed', 'false');
  });

  // Playing one: the page starts again with it as its script, and the
  // program it names ("recorded by KXEGAHI"), on a folder of its own in
  // memory (page_storage.js).
  const replayKey = 'kestrax-replay';
  function play(text) {
    const named = /^#.*recorded by (KX[A-Z]+)/m.exec(text);
    try { sessionStorage.setItem(replayKey, text); }
    catch (e) { page.say('The recording is too large for the page to play.'); return; }
    again({ replay: '', program: named ? named[1] : page.program });
  }
  page.playRecording = play;
  let replay = null;
  if (page.params.has('replay')) {
    replay = sessionStorage.getItem(replayKey);
    if (replay !== null) page.args.push('--script', '/recordings/replay.txt');
  }
  document.getElementById('replay').addEventListener('change', function (event) {
    const file = event.target.files[0];
    event.target.value = '';
    if (file) file.text().then(play);
  });

  // A file dropped onto the page: a score table or a recording.
  addEventListener('dragover', function (event) {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  addEventListener('dragleave', function () { document.body.classList.remove('dragging'); });
  addEventListener('drop', function (event) {
    event.preventDefault();
    document.body.classList.remove('dragging');
    const file = event.dataTransfer.files[0];
    if (!file) return;
    if (/\.scr$/i.test(file.name)) readFile(file, page.importScores);
    else file.text().then(play);
  });

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir('/recordings');
    if (replay !== null) FS.writeFile('/recordings/replay.txt', replay);
  });
})(Module.kxPage);
