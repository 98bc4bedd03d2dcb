// The sound: the FM card's frames go to an AudioWorklet (sound_worklet.js)
// that plays them in order, each once; the machine paces itself by what the
// worklet has taken. Browsers hold sound back until a key, click or touch,
// and may suspend it later (a phone switching apps): every such gesture
// brings it back, and the line under the picture says when it is off and why.
(function (page) {
  'use strict';
  const rate = 49716; // the FM card's frames a second
  const keep = page.params.has('soundcheck'); // a test takes every frame back
  let audio = null, node = null, ready = false, stalled = false, why = '';
  let stream = 0, taken = 0, framesBefore = 0, report = null;
  let made = 0; // FM frames the machine made, all programs of the page together

  function status() {
    if (page.headless || !page.running) return;
    let text = '';
    if (why) text = 'Sound is off: ' + why;
    else if (!audio || !ready) text = '';
    else if (stalled) text = 'Sound is off: the browser stopped playing it. A key, click or touch starts it again.';
    else if (audio.state === 'suspended' && !page.activated)
      text = 'Sound is off until a key, click or touch (the browser holds it back until then).';
    else if (audio.state !== 'running')
      text = 'Sound is off: the browser suspended it. A key, click or touch starts it again.';
    if (text !== page.saying()) page.say(text);
  }

  function create() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context || !window.AudioWorkletNode) {
      why = window.isSecureContext ? 'this browser has no audio worklets.'
                                   : 'the page must come from https:// or localhost for sound.';
      return;
    }
    try { audio = new Context({ sampleRate: rate, latencyHint: 'interactive' }); }
    catch (e) { audio = new Context({ latencyHint: 'interactive' }); }
    audio.onstatechange = function () { status(); page.wake(); };
    audio.audioWorklet.addModule('sound_worklet.js').then(function () {
      node = new AudioWorkletNode(audio, 'kestrax-sound', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
        processorOptions: { rate: rate, keep: keep } });
      node.port.onmessage = receive;
      node.connect(audio.destination);
      ready = true;
      status();
      page.wake();
    }).catch(function (error) {
      why = 'the sound worklet did not load (' + error + ').';
      status();
    });
  }

  function receive(event) {
    const message = event.data;
    if (message.stream !== stream) return;
    taken = Math.max(taken, message.taken);
    if (message.kept && report) report(message);
    page.wake();
  }

  // A key, click or touch: the browser lets sound start or go on.
  page.gesture = function () {
    page.activated = true;
    if (page.headless) return;
    stalled = false;
    if (audio && audio.state !== 'running' && audio.state !== 'closed')
      audio.resume().catch(function () {});
    status();
  };
  addEventListener('mousedown', page.gesture);
  addEventListener('touchstart', page.gesture);
  // Back from the background: a browser that remembers the gesture lets it
  // go on without another.
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'visible' && audio && page.activated && audio.state !== 'running')
      audio.resume().catch(function () {});
  });

  page.started = function () {
    if (!page.headless) create();
    status();
  };

  Module.kxSoundRunning = function () {
    return ready && !stalled && audio.state === 'running' ? 1 : 0;
  };
  // The browser lets the sound run (the worklet may still be loading): the
  // machine makes its FM output from power on. Until then it makes none.
  Module.kxSoundMayRun = function () {
    return audio && !why && !stalled && audio.state === 'running' ? 1 : 0;
  };
  Module.kxSoundMade = function (frames) { made += frames; };
  Module.kxSoundBegin = function (before, speed) {
    ++stream;
    taken = 0;
    if (stream === 1) framesBefore = before;
    node.port.postMessage({ stream: stream, start: true, speed: speed });
    status();
  };
  Module.kxSoundPush = function (frames) {
    const copy = frames.slice();
    node.port.postMessage({ stream: stream, frames: copy }, [copy.buffer]);
  };
  Module.kxSoundTaken = function () { return taken; };
  Module.kxSoundWakeAt = function (frame) { node.port.postMessage({ stream: stream, wakeAt: frame }); };
  Module.kxSoundStalled = function () { stalled = true; status(); };

  // A test's check: the frames the worklet took, as raw 16-bit stereo, how
  // many the machine made before the stream began and in all.
  if (keep) {
    page.endings.push(function () {
      if (!node || !stream) {
        page.capture('sound.json', JSON.stringify({ streams: 0, made: made }));
        return Promise.resolve();
      }
      return new Promise(function (resolve) {
        report = function (message) {
          let length = 0;
          message.kept.forEach(function (chunk) { length += chunk.length; });
          const all = new Int16Array(length);
          let at = 0;
          message.kept.forEach(function (chunk) { all.set(chunk, at); at += chunk.length; });
          page.capture('sound.raw', page.base64(new Uint8Array(all.buffer)));
          page.capture('sound.json', JSON.stringify({ before: framesBefore, streams: stream,
                                                      queued: message.queued, made: made }));
          resolve();
        };
        node.port.postMessage({ stream: stream, report: true });
      });
    });
  }
})(Module.kxPage);
