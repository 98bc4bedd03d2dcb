// The page around the machine: which program to start and with what, the
// line under the picture, the start and end of the run, and the captures
// of a script run. Its neighbours (page_*.js) each keep one subject: keys,
// picture, sound, storage; they meet in Module.kxPage.
(function () {
  'use strict';
  const params = new URLSearchParams(location.search);
  const page = Module.kxPage = {
    params: params,
    program: (params.get('program') || 'KXSTART').toUpperCase(),
    script: params.get('script'),
    headless: params.has('headless'),
    gameDir: '/kestrax',
    scriptDir: '/scripts',
    // Things to finish before the page says the run ended (a test's sound).
    endings: [],
  };
  const note = document.getElementById('note');
  const log = document.getElementById('log');

  // Only a file beside the page: a name, not a path or an address.
  page.plainName = function (name) { return /^[A-Za-z0-9_-][A-Za-z0-9._-]*$/.test(name); };

  const args = page.args = [page.program];
  if (page.headless) args.push('--headless');
  if (page.script !== null)
    args.push('--script', page.scriptDir + '/' + (page.plainName(page.script) ? page.script : 'invalid-script-name'));

  // The line under the picture: what the page is doing, or why the sound is off.
  let saying = 'Loading\u2026';
  page.say = function (text) { saying = text; note.textContent = text; };
  page.saying = function () { return saying; };
  page.logLine = function (text) { log.textContent += text + '\n'; console.log(text); };
  // A program's last message about a mistake, for the line when it ends.
  let lastError = '';
  Module.print = page.logLine;
  Module.printErr = function (text) {
    if (text) lastError = text;
    page.logLine(text);
  };

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    if (page.script !== null && page.plainName(page.script)) {
      FS.mkdir(page.scriptDir);
      addRunDependency('kx-script');
      // A script that cannot be fetched is missing, as on the command line.
      fetch(page.script, { cache: 'no-store' })
        .then(function (response) { return response.ok ? response.arrayBuffer() : null; })
        .then(function (data) { if (data) FS.writeFile(page.scriptDir + '/' + page.script, new Uint8Array(data)); })
        .catch(function () {})
        .finally(function () { removeRunDependency('kx-script'); });
    }
  });
  Module.onRuntimeInitialized = function () {
    page.running = true;
    if (page.headless) page.say('Running ' + page.program + ' headless');
    else if (page.started) page.started();
    if (page.beforeMain) page.beforeMain();
    Module.callMain(args);
  };
  Module.kxEnded = function (status) {
    // Nothing else takes the line after this (the sound's state).
    page.running = false;
    if (status === 0)
      page.say('The program ended (exit status 0). Reload the page to start again.');
    else
      page.say('The program ended with an error (exit status ' + status + ')' +
               (lastError ? ': ' + lastError : '') + '. Reload the page to start again.');
    Promise.all(page.endings.map(function (ending) { return ending(); })).then(function () {
      document.body.dataset.exit = String(status);
    });
  };

  // ---- Captures of a script run.
  page.base64 = function (bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
  page.capture = function (name, text) {
    const pre = document.createElement('pre');
    pre.dataset.capture = name;
    pre.textContent = text;
    document.body.appendChild(pre);
  };
  Module.kxCapture = function (name, bytes, binary) {
    page.capture(name, binary ? page.base64(bytes) : new TextDecoder().decode(bytes));
  };
})();
