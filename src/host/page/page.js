// The page around the machine: which program to start and with what, the
// canvas, the keyboard queue, Web Audio, the score file in IndexedDB, and
// the captures and exit status of a script run.
(function () {
  'use strict';
  const params = new URLSearchParams(location.search);
  const program = (params.get('program') || 'KXSTART').toUpperCase();
  const script = params.get('script');
  const headless = params.has('headless');
  const gameDir = '/kestrax';
  const scriptDir = '/scripts';

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const note = document.getElementById('note');
  const log = document.getElementById('log');

  const args = [program];
  if (headless) args.push('--headless');
  if (script !== null) {
    // Only a file beside the page: a name, not a path or an address.
    const name = /^[A-Za-z0-9_-][A-Za-z0-9._-]*$/.test(script) ? script : 'invalid-script-name';
    args.push('--script', scriptDir + '/' + name);
  }

  function say(text) { note.textContent = text; }
  function logLine(text) { log.textContent += text + '\n'; console.log(text); }
  Module.print = logLine;
  Module.printErr = logLine;

  // ---- The score file: the game's directory lives in IndexedDB.
  let started = false, syncing = false, waiting = [];
  // Writes the game's directory to IndexedDB; `done` runs once it is there.
  function persist(done) {
    if (typeof done === 'function') waiting.push(done);
    if (!started || syncing) return;
    syncing = true;
    const callbacks = waiting;
    waiting = [];
    FS.syncfs(false, function () {
      syncing = false;
      callbacks.forEach(function (callback) { callback(); });
      if (waiting.length) persist();
    });
  }
  setInterval(persist, 2000);
  addEventListener('pagehide', function () { persist(); });
  document.addEventListener('visibilitychange', function () { persist(); });

  // The embedded font's files are put in place by an earlier preRun.
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(gameDir);
    FS.mount(IDBFS, {}, gameDir);
    FS.chdir(gameDir);
    addRunDependency('kx-storage');
    FS.syncfs(true, function (error) {
      if (error) logLine('kestrax: browser storage unavailable; scores are not kept');
      removeRunDependency('kx-storage');
    });
    if (script !== null && /^[A-Za-z0-9_-][A-Za-z0-9._-]*$/.test(script)) {
      FS.mkdir(scriptDir);
      addRunDependency('kx-script');
      // A script that cannot be fetched is missing, as on the command line.
      fetch(script, { cache: 'no-store' })
        .then(function (response) { return response.ok ? response.arrayBuffer() : null; })
        .then(function (data) { if (data) FS.writeFile(scriptDir + '/' + script, new Uint8Array(data)); })
        .catch(function () {})
        .finally(function () { removeRunDependency('kx-script'); });
    }
  });
  Module.onRuntimeInitialized = function () {
    say(headless ? 'Running ' + program + ' headless' : 'Click or press a key for sound');
    canvas.focus();
    started = true;
    Module.callMain(args);
  };
  Module.kxEnded = function (status) {
    say('The program ended (exit status ' + status + '). Reload the page to start again.');
    persist(function () { document.body.dataset.exit = String(status); });
  };

  // ---- Sleeping until a time or a key (the machine's halt).
  let wake = null;
  Module.kxSleep = function (ms, wakeUp) {
    const timer = setTimeout(function () { wake = null; wakeUp(); }, ms);
    wake = function () { clearTimeout(timer); wake = null; wakeUp(); };
  };

  // ---- Keyboard: physical keys (KeyboardEvent.code) in arrival order,
  // taken at the machine's safe points. Keys the browser needs (with Ctrl or Meta, F11, F12) keep
  // their meaning; all others belong to the game and never scroll the page.
  const keys = [];
  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
      (event.getModifierState('NumLock') ? 8 : 0) | (event.getModifierState('CapsLock') ? 16 : 0);
  }
  addEventListener('keydown', function (event) {
    startSound();
    if (!event.ctrlKey && !event.metaKey && event.code !== 'F11' && event.code !== 'F12')
      event.preventDefault();
    if (keys.length < 64) keys.push([event.code, modifiers(event)]);
    if (wake) wake();
  });
  // The next key's code into `buffer`; its modifiers, or -1 when none waits.
  Module.kxTakeKey = function (buffer, size) {
    if (!keys.length) return -1;
    const key = keys.shift();
    stringToUTF8(key[0], buffer, size);
    return key[1];
  };
  addEventListener('mousedown', startSound);
  addEventListener('touchstart', startSound);

  // ---- The picture: the adapter's own size, shown at 4:3, sharp, by whole
  // multiples of 640x480 when that fills most of the window.
  function layout() {
    const width = innerWidth, height = innerHeight;
    let w = Math.min(width, Math.floor(height * 4 / 3));
    const whole = 640 * Math.floor(w / 640);
    if (whole >= 0.8 * w) w = whole;
    const h = Math.floor(w * 3 / 4);
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    canvas.style.left = Math.floor((width - w) / 2) + 'px';
    canvas.style.top = Math.floor((height - h) / 2) + 'px';
  }
  addEventListener('resize', layout);
  layout();
  Module.kxShow = function (rgba, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    context.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
  };

  // ---- Sound: the FM output, scheduled a little ahead of the audio clock.
  // Browsers let it start only after a key or a click.
  let audio = null, next = 0;
  const lead = 0.06, maxAhead = 0.25;
  function startSound() {
    if (headless) return;
    if (!audio) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      try { audio = new Context({ sampleRate: 49716 }); } catch (e) { audio = new Context(); }
      say('');
    }
    if (audio.state === 'suspended') audio.resume();
  }
  Module.kxSoundWanted = function () { return audio && audio.state === 'running' ? 1 : 0; };
  Module.kxPlay = function (frames, count, rate) {
    if (!audio || audio.state !== 'running') return;
    const now = audio.currentTime;
    if (next < now || next > now + maxAhead) next = now + lead;
    const buffer = audio.createBuffer(2, count, rate);
    const left = buffer.getChannelData(0), right = buffer.getChannelData(1);
    for (let i = 0; i < count; ++i) {
      left[i] = frames[2 * i] / 32768;
      right[i] = frames[2 * i + 1] / 32768;
    }
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    source.start(next);
    next += count / rate;
  };

  // ---- Captures of a script run.
  function base64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }
  Module.kxCapture = function (name, bytes, binary) {
    const pre = document.createElement('pre');
    pre.dataset.capture = name;
    pre.textContent = binary ? base64(bytes) : new TextDecoder().decode(bytes);
    document.body.appendChild(pre);
  };
})();
