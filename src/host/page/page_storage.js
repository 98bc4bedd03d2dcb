// The game's folder lives in the browser's storage (IndexedDB): read once
// before the program starts, and written as soon as the program (or the
// page) has written, renamed or removed a file in it, so that a tab closed
// right after a save keeps the save. Nothing is written otherwise.
//
// A file closed after a write goes to the store at once, in a transaction
// of its own committed in the same moment (a whole folder's sync takes a
// few round trips, which a tab closing may cut); the folder's sync follows
// for the rest (a new subfolder).
(function (page) {
  'use strict';
  let syncing = false, again = false, waiting = [];
  page.storageOk = true;

  // Writes the game's folder to IndexedDB; `done` runs once it is there.
  page.persist = function (done) {
    if (typeof done === 'function') waiting.push(done);
    if (syncing) { again = true; return; }
    syncing = true;
    again = false;
    const callbacks = waiting;
    waiting = [];
    FS.syncfs(false, function (error) {
      syncing = false;
      if (error) page.storageOk = false;
      page.stored = (page.stored || 0) + 1;
      callbacks.forEach(function (callback) { callback(); });
      if (again || waiting.length) page.persist();
    });
  };
  page.endings.push(function () { return new Promise(function (resolve) { page.persist(resolve); }); });

  // The file at `path` into the store now, as the folder's sync stores it.
  function storeNow(path, remove) {
    const db = IDBFS.dbs && IDBFS.dbs[page.gameDir];
    if (!db) return;
    const write = function (entry) {
      try {
        const transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
        if (remove) IDBFS.removeRemoteEntry(store, path, function () {});
        else IDBFS.storeRemoteEntry(store, path, entry, function () {});
        if (transaction.commit) transaction.commit();
      } catch (e) {
        // The folder's sync that follows stores it.
      }
    };
    if (remove) write(null);
    else IDBFS.loadLocalEntry(path, function (error, entry) { if (!error) write(entry); });
  }

  function inGameDir(path) { return typeof path === 'string' && path.indexOf(page.gameDir + '/') === 0; }

  // Watches the file system's calls: a file written in the game's folder
  // is stored when it is closed.
  function watch() {
    const write = FS.write, close = FS.close, unlink = FS.unlink, rename = FS.rename;
    FS.write = function (stream) {
      stream.kxWritten = true;
      return write.apply(this, arguments);
    };
    FS.close = function (stream) {
      const result = close.apply(this, arguments);
      if (stream.kxWritten && inGameDir(stream.path)) {
        storeNow(stream.path, false);
        page.persist();
      }
      return result;
    };
    FS.unlink = function (path) {
      const result = unlink.apply(this, arguments);
      const resolved = PATH_FS.resolve(path);
      if (inGameDir(resolved)) {
        storeNow(resolved, true);
        page.persist();
      }
      return result;
    };
    FS.rename = function (from, to) {
      const result = rename.apply(this, arguments);
      // A file saved through a new one renamed into place.
      const source = PATH_FS.resolve(from), target = PATH_FS.resolve(to);
      if (inGameDir(source)) storeNow(source, true);
      if (inGameDir(target)) storeNow(target, false);
      if (inGameDir(source) || inGameDir(target)) page.persist();
      return result;
    };
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(page.gameDir);
    FS.mount(IDBFS, {}, page.gameDir);
    FS.chdir(page.gameDir);
    addRunDependency('kx-storage');
    FS.syncfs(true, function (error) {
      if (error) {
        page.storageOk = false;
        page.logLine('kestrax: browser storage unavailable; scores are not kept');
      }
      watch();
      removeRunDependency('kx-storage');
    });
  });
})(Module.kxPage);
