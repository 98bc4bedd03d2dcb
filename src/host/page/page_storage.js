// The game's folder lives in the browser's storage (IndexedDB): read once
// before the program starts, and written as soon as the program (or the
// page) has written, renamed or removed a file in it, so that a tab closed
// right after a save keeps the save. Nothing is written otherwise.
//
// A file closed after a write goes to the store at once, in a transaction
// of its own committed in the same moment (a whole folder's sync takes a
// few round trips, which a tab closing may cut); the folder's sync follows
// for the rest (a new subfolder). A store the browser refuses (its quota
// reached) is said on the note line; the game goes on with the file in
// memory.
//
// A recording played from the Files panel (?replay), or a live run watched
// (?live=ID), is a file from anyone: its run has a folder of its own in
// memory, so that nothing it writes or names reaches the player's stored
// files, and it reads none of them.
(function (page) {
  'use strict';
  let syncing = false, again = false, waiting = [];
  page.storageOk = true;
  page.scratch = !!page.params.get('live') || page.params.has('replay') && (function () {
    try { return sessionStorage.getItem('kestrax-replay') !== null; } catch (e) { return false; }
  })();
  // The last store of each file: a promise of null, or of why it failed.
  const stores = {};
  page.kept = function (path) { return stores[path] || Promise.resolve(null); };

  // A store refused: said on the note line, for a file still there (not
  // one written to be renamed into place).
  function storeFailed(path, error) {
    if (!FS.analyzePath(path).exists) return;
    const name = path.slice(page.gameDir.length + 1);
    page.logLine('kestrax: the browser did not keep ' + name + ': ' + page.reason(error));
    if (page.note) page.note('Not kept: the browser refused to store ' + name + ' (' + page.reason(error) +
      '). It is lost when the page is closed.', 8000);
  }
  page.reason = function (error) {
    if (!error) return 'unknown error';
    if (error.name === 'QuotaExceededError') return 'its storage for this page is full';
    return String(error.message || error.name || error);
  };

  // Writes the game's folder to IndexedDB; `done` runs once it is there.
  page.persist = function (done) {
    if (typeof done === 'function') waiting.push(done);
    if (page.scratch) {
      waiting = [];
      if (typeof done === 'function') setTimeout(done, 0);
      return;
    }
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

  // The file at `path` into the store now, as the folder's sync stores it:
  // a promise of null once it is there, or of the browser's error.
  function storeNow(path, remove) {
    const db = IDBFS.dbs && IDBFS.dbs[page.gameDir];
    const stored = new Promise(function (resolve) {
      if (!db) return resolve(new Error('no storage'));
      const write = function (entry) {
        let transaction;
        try {
          transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
        } catch (e) {
          return resolve(e);
        }
        // Its end says whether the file is there: a store the browser
        // refuses fails its request or aborts the commit, and either way
        // the transaction.
        let failed = null;
        transaction.oncomplete = function () { resolve(failed); };
        transaction.onabort = function () {
          resolve(transaction.error || failed || new Error('the store was cut off'));
        };
        try {
          const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
          const request = remove ? store.delete(path) : store.put(entry, path);
          request.onerror = function () { failed = request.error; };
          if (transaction.commit) transaction.commit();
        } catch (e) {
          // Refused at once (or already aborted, which its abort tells).
          failed = failed || e;
          try { transaction.abort(); } catch (ignored) { /* it has ended */ }
        }
      };
      if (remove) write(null);
      else IDBFS.loadLocalEntry(path, function (error, entry) { if (error) resolve(error); else write(entry); });
    }).then(function (error) {
      if (error && !remove) storeFailed(path, error);
      return error;
    });
    stores[path] = stored;
    return stored;
  }

  // The folder's sync ends when the browser refuses its transaction too
  // (emscripten's waits for an error event, which a full store does not
  // send: the commit is aborted).
  function endSyncOnAbort() {
    const reconcile = IDBFS.reconcile;
    IDBFS.reconcile = function (src, dst, callback) {
      let called = false;
      const once = function (error) {
        if (called) return;
        called = true;
        callback(error);
      };
      const db = src.type === 'remote' ? src.db : dst.db;
      if (!db) return reconcile(src, dst, once);
      db.transaction = function () {
        const transaction = IDBDatabase.prototype.transaction.apply(db, arguments);
        transaction.addEventListener('abort', function () {
          once(transaction.error || new Error('the store was cut off'));
        });
        return transaction;
      };
      try {
        return reconcile(src, dst, once);
      } finally {
        delete db.transaction;
      }
    };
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
    if (page.scratch) {
      FS.chdir(page.gameDir);
      return;
    }
    endSyncOnAbort();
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
