// Quick saves in the page: the host's notes ("saved to slot 3") on the line
// under the picture for a few seconds, and the states in the player's
// hands: each slot's state downloaded as the file the window writes
// (saves/KXEGAHI-slot3.txt), a state file loaded into a slot once the
// programs' own reader takes it. The states live in the game's folder, so
// the browser's storage keeps them.
(function (page) {
  'use strict';
  const NOTE_MS = 3000;
  const savesDir = page.gameDir + '/saves';
  const uploaded = '/tmp/kestrax-state-upload.txt';

  // ---- The notes: for a while in place of what the line says (the
  // sound's state, which comes back after).
  const style = document.createElement('style');
  style.textContent = `
    #host-note { flex: 1; text-align: center; white-space: nowrap; overflow: hidden;
                 text-overflow: ellipsis; color: #ddd; }
    #host-note[hidden], #note[hidden] { display: none; }`;
  document.head.appendChild(style);
  const line = document.getElementById('note');
  const noteLine = document.createElement('div');
  noteLine.id = 'host-note';
  noteLine.hidden = true;
  noteLine.setAttribute('role', 'status');
  if (line) line.parentNode.insertBefore(noteLine, line);
  let noteTimer = null;
  // `text` on the line for `ms`, or until the next note without `ms`.
  page.note = function (text, ms) {
    clearTimeout(noteTimer);
    noteLine.textContent = text;
    noteLine.hidden = false;
    if (line) line.hidden = true;
    noteTimer = ms ? setTimeout(function () {
      noteLine.hidden = true;
      noteLine.textContent = '';
      if (line) line.hidden = false;
    }, ms) : null;
  };
  page.noting = function () { return noteLine.textContent; };
  Module.kxNote = function (text) { page.note(text, NOTE_MS); };

  // ---- The panel's part.
  const section = document.createElement('div');
  section.id = 'states';
  let choices = '';
  for (let slot = 0; slot < 10; ++slot) choices += '<option>' + slot + '</option>';
  section.innerHTML =
    '<p>Quick saves: F2 saves the game to the current slot, F4 loads it, F6 and F7 choose ' +
    'the slot, F8 steps back. <span id="states-slot"></span></p>' +
    '<ul id="states-list"></ul>' +
    '<p>Load a state file into slot <select id="states-into" aria-label="Slot">' + choices +
    '</select> <label class="file">Choose&hellip;<input id="states-import" type="file" ' +
    'accept=".txt,text/plain"></label></p>' +
    '<p id="states-said" role="status"></p>';
  const list = section.querySelector('#states-list');
  const said = section.querySelector('#states-said');
  const into = section.querySelector('#states-into');

  function currentSlot() { return page.running && Module.calledRun ? _kx_page_slot() : -1; }

  // "KXEGAHI-slot3.txt" -> where the run was when it was saved, from its
  // last line ("TICK[+US] saved KXEGAHI").
  function savedAt(bytes) {
    const text = new TextDecoder().decode(bytes.subarray(Math.max(0, bytes.length - 200)));
    const end = /(\d+)(?:\+\d+)? saved \S+\s*$/.exec(text);
    if (!end) return '';
    const seconds = Math.floor(Number(end[1]) * 65536 / 1193182);
    return ', saved at ' + Math.floor(seconds / 60) + ':' + String(seconds % 60).padStart(2, '0') +
      ' of its run';
  }

  function show() {
    const slot = currentSlot();
    section.querySelector('#states-slot').textContent =
      slot >= 0 ? 'The current slot is ' + slot + '.' : '';
    if (slot >= 0) into.value = String(slot);
    list.textContent = '';
    let names = [];
    try { names = FS.readdir(savesDir); } catch (e) { /* none saved yet */ }
    names = names.filter(function (name) { return /^KX[A-Z]+-slot\d\.txt$/.test(name); }).sort();
    if (!names.length) {
      const item = document.createElement('li');
      item.textContent = 'No state saved yet.';
      list.appendChild(item);
    }
    names.forEach(function (name) {
      const bytes = FS.readFile(savesDir + '/' + name);
      const item = document.createElement('li');
      const [, program, number] = /^(KX[A-Z]+)-slot(\d)/.exec(name);
      item.textContent = program + ', slot ' + number + savedAt(bytes) + ' ';
      const button = document.createElement('button');
      button.textContent = 'Download';
      button.dataset.state = name;
      button.addEventListener('click', function () {
        page.download(name, new Blob([FS.readFile(savesDir + '/' + name)], { type: 'text/plain' }));
      });
      item.appendChild(button);
      list.appendChild(item);
    });
  }

  // A file for a slot: the programs' reader checks it; a refused file
  // leaves the slot as it was. A new state takes the slot's place whole.
  // Called straight, not by ccall: the machine sleeps in the middle of its
  // run, and ccall would wait for the run's end.
  function cString(text) {
    const size = lengthBytesUTF8(text) + 1;
    const pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    return pointer;
  }
  page.importState = function (name, bytes, slot) {
    FS.writeFile(uploaded, bytes);
    const path = cString(uploaded), named = cString(name);
    const taken = _kx_check_state(path, named, slot);
    _free(path);
    _free(named);
    const text = UTF8ToString(_kx_state_said());
    FS.unlink(uploaded);
    if (taken && page.scratch) {
      said.textContent = 'Not loaded: a recording is playing, on files of its own. Load the state in the page without it.';
      return false;
    }
    if (taken) {
      // Beside the slot's file, then in its place in one step; said once
      // the browser has stored it.
      const beside = savesDir + '/upload.tmp', target = page.gameDir + '/' + text;
      FS.mkdirTree(savesDir);
      FS.writeFile(beside, bytes);
      FS.rename(beside, target);
      said.textContent = 'Storing ' + text + '\u2026';
      page.kept(target).then(function (error) {
        said.textContent = error
          ? 'Not kept: the browser refused to store ' + text + ' (' + page.reason(error) +
            '). F4 loads it in this page until the page is closed.'
          : 'Loaded into ' + text + ': F4 loads it in that program and slot.';
        show();
      });
    } else {
      said.textContent = 'Not loaded: ' + text + '. The slot keeps its state.';
    }
    show();
    return !!taken;
  };
  section.querySelector('#states-import').addEventListener('change', function (event) {
    const file = event.target.files[0];
    event.target.value = '';
    if (!file) return;
    if (!Module.calledRun) {
      said.textContent = 'The page is still loading.';
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      page.importState(file.name, new Uint8Array(buffer), Number(into.value));
    });
  });

  const files = document.getElementById('files');
  if (files) {
    files.insertBefore(section, document.getElementById('settings') || files.lastElementChild);
    document.getElementById('open-files').addEventListener('click', function () {
      said.textContent = '';
      if (Module.calledRun) show();
    });
  }
})(Module.kxPage);
