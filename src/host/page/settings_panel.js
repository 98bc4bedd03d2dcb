// The page's settings: the settings file's text, edited in the page's
// panel of the player's files, checked by the programs' own parser
// compiled into the page, with its messages, and kept in the browser's
// storage. The programs read it as their settings file when the page
// loads; settings that mean nothing in a page are refused, saying why.
(function (page) {
  'use strict';
  const STORE = 'kestrax.conf';
  const CONFIG_HOME = '/config';

  function stored() {
    try { return localStorage.getItem(STORE) || ''; } catch (e) { return ''; }
  }
  // Called straight, not by ccall: while a program runs, the machine sleeps
  // in the middle of its run, and ccall would give a promise of its end.
  // The text goes in as the bytes the settings file would hold (a NUL is
  // one of them, which the programs refuse).
  function check(text) {
    const bytes = new TextEncoder().encode(text);
    const pointer = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, pointer);
    const problem = UTF8ToString(_kx_check_settings(pointer, bytes.length));
    _free(pointer);
    return problem;
  }

  // Before the first program starts: the stored text becomes the settings
  // file, when it is still good for the page.
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () { ENV.XDG_CONFIG_HOME = CONFIG_HOME; });
  page.beforeMain = function () {
    const text = stored();
    if (!text) return;
    const problem = check(text);
    if (problem) {
      page.logLine('kestrax: the stored settings are not used: ' + problem);
      return;
    }
    FS.mkdirTree(CONFIG_HOME + '/kestrax');
    FS.writeFile(CONFIG_HOME + '/kestrax/kestrax.conf', text);
  };

  const style = document.createElement('style');
  style.textContent = `
    #settings textarea { width: 100%; height: 9em; box-sizing: border-box;
      font: 12px monospace; background: #000; color: #ddd; border: 1px solid #555; }
    #settings-message.problem { color: #f84; }`;
  document.head.appendChild(style);

  const section = document.createElement('div');
  section.id = 'settings';
  section.innerHTML =
    '<p>Settings (the settings file, <code>kestrax.conf</code>): <code>phosphor</code>, <code>look</code>, ' +
    '<code>no-fm</code>, <code>mpu401</code>, ' +
    'and bindings such as <code>key.Space = Left Ctrl</code> or <code>button.Space = x</code>. ' +
    'They apply when the page is loaded again.</p>' +
    '<p><code>splits = yes</code>: a timer over the picture splits the game at each mission\'s ' +
    'and bonus round\'s end: the part and its time, the time against your best for it, the best ' +
    'possible time, and the wall time. Your bests are kept in this browser.</p>' +
    '<p>Aids (docs/accessibility.md says what each does and does not do):</p><ul>' +
    '<li><code>speech = yes</code>: the browser says the screens, the menu\'s choice and each ' +
    'letter of a name; F5 in play says the score, jets, mission and targets left.</li>' +
    '<li><code>speed = 50</code>: the game runs at 25 to 100 percent of its pace, its sound ' +
    'slower and lower with it.</li>' +
    '<li><code>calm = yes</code>: no full-screen flashes and no blinking text.</li>' +
    '<li><code>colours = deutan</code>: colours kept apart for protan, deutan, tritan or ' +
    'mono vision.</li>' +
    '<li><code>controls = one-switch</code>: Space or Enter gives the key on offer, which ' +
    'changes every <code>scan-ms</code> milliseconds; <code>one-hand-left</code>, ' +
    '<code>one-hand-right</code>: every key of play under one hand, fire while held.</li>' +
    '<li><code>key.Space = hold Left Ctrl</code>: fire once a game frame while the key is ' +
    'held.</li></ul>' +
    '<textarea spellcheck="false" aria-label="Settings"></textarea>' +
    '<p id="settings-message" role="status"></p>' +
    '<p><button id="settings-save">Save settings</button></p>';
  const textarea = section.querySelector('textarea');
  const message = section.querySelector('#settings-message');
  function tell(text, problem) {
    message.textContent = text;
    message.classList.toggle('problem', !!problem);
  }
  section.querySelector('#settings-save').addEventListener('click', function () {
    if (!Module.calledRun) return tell('The page is still loading.', true);
    const text = textarea.value;
    const problem = check(text);
    if (problem) return tell(problem, true);
    try { localStorage.setItem(STORE, text); } catch (e) {
      return tell('The browser keeps no storage for this page.', true);
    }
    tell('Saved. The settings apply when the page is loaded again.');
  });
  const files = document.getElementById('files');
  if (files) {
    files.insertBefore(section, files.lastElementChild);
    document.getElementById('open-files').addEventListener('click', function () {
      textarea.value = stored();
      tell('');
    });
  }
})(Module.kxPage);
