// A fresh start in the same page, for a load: the program starts from power
// on as the page's first program started, on the module's memory as it was
// then. Everything a program keeps (the game's, the machine's, the host's)
// lives in that memory and the stack pointer; the files live in the page's
// file system, which stays, as a disk does. What the page's own code keeps
// for a run (open files, the folder, the touch keyboard) is set back too.
// A load that a snapshot of the machine serves goes on from there instead
// (page_snapshots.js).
(function (page) {
  'use strict';
  let fresh = null;

  function openFiles() {
    const open = new Set();
    FS.streams.forEach(function (stream, fd) { if (stream) open.add(fd); });
    return open;
  }
  // The files open and the folder at the start: a snapshot is taken only
  // when the page's own state is that.
  page.freshStart = function () {
    return fresh && { files: Array.from(fresh.files).join(','), folder: fresh.folder };
  };

  // The moment before the first program's main: kept once.
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    const callMain = Module.callMain;
    Module.callMain = function (args) {
      if (!fresh)
        fresh = { memory: HEAPU8.slice(), stack: stackSave(), folder: FS.cwd(), files: openFiles() };
      return callMain(args);
    };
  });

  // `args`: the program and its options. Called as main returns; the
  // module's memory is set back once nothing of it runs any more.
  Module.kxStartAnew = function (args) {
    // Until the load's note ("loaded slot 3") says it is done.
    if (page.note) page.note('Loading\u2026');
    setTimeout(function () {
      FS.streams.forEach(function (stream, fd) {
        if (stream && !fresh.files.has(fd)) FS.close(stream);
      });
      FS.chdir(fresh.folder);
      if (Module.kxTextWanted) Module.kxTextWanted(0);
      if (page.resumeSnapshot && page.resumeSnapshot(args)) return;
      if (page.runStarts) page.runStarts();
      HEAPU8.set(fresh.memory);
      HEAPU8.fill(0, fresh.memory.length);
      stackRestore(fresh.stack);
      Module.callMain(args);
    }, 0);
  };
})(Module.kxPage);
