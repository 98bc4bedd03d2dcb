// The page as an app: full screen, a screenshot, the settings panel with
// the browser's promise to keep the storage, and the installed page's
// offline files (the service worker, sw.js).
(function (page) {
  'use strict';
  const below = document.getElementById('below');
  page.reservedBelow = function () {
    return document.fullscreenElement || !below ? 0 : below.offsetHeight;
  };
  document.addEventListener('fullscreenchange', function () { page.layout(); });
  page.layout();

  // ---- Full screen: the button, or a double click or double tap on the picture.
  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
    else if (document.documentElement.requestFullscreen)
      document.documentElement.requestFullscreen({ navigationUI: 'hide' }).catch(function () {});
  }
  page.toggleFullScreen = toggleFullScreen;
  document.getElementById('fullscreen').addEventListener('click', toggleFullScreen);
  page.canvas.addEventListener('dblclick', toggleFullScreen);
  let lastTap = 0;
  page.canvas.addEventListener('touchend', function (event) {
    if (event.timeStamp - lastTap < 300) {
      event.preventDefault();
      lastTap = 0;
      toggleFullScreen();
    } else {
      lastTap = event.timeStamp;
    }
  });
  // A button keeps no focus: Space and Enter belong to the game.
  below.addEventListener('click', function () { page.canvas.focus(); });

  // ---- A file for the player: downloaded under `name`.
  page.download = function (name, blob) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  };
  page.stamp = function () {
    return new Date().toISOString().replace(/\..*/, '').replace(/[-:]/g, '').replace('T', '-');
  };

  // ---- Screenshot: the screen at the adapter's own size, as a PNG (as a
  // script's screen capture shows it).
  page.screenshot = function () {
    if (!page.running || !_kx_page_screenshot()) return null;
    const png = FS.readFile('/screenshot.png');
    FS.unlink('/screenshot.png');
    return png;
  };
  document.getElementById('screenshot').addEventListener('click', function () {
    const png = page.screenshot();
    if (png) page.download('kestrax-' + page.stamp() + '.png', new Blob([png], { type: 'image/png' }));
  });

  // ---- The settings panel.
  const files = document.getElementById('files');
  document.getElementById('open-files').addEventListener('click', function () {
    showStorage();
    files.showModal();
  });
  document.getElementById('files-close').addEventListener('click', function () { files.close(); });
  files.addEventListener('close', function () { page.canvas.focus(); });

  // The browser may clear a page's storage when space runs low, unless it
  // promised to keep it: asked once, and said in the panel.
  const storage = document.getElementById('storage');
  let persisted = null;
  function showStorage() {
    if (page.scratch)
      storage.textContent = 'Storage: a recording is playing, on files of its own in memory; ' +
        'the score table and states stored in this browser are kept out of its reach.';
    else if (!page.storageOk)
      storage.textContent = 'Storage: unavailable: the score table and states are not kept.';
    else if (persisted === true)
      storage.textContent = 'Storage: the browser keeps the score table and states (persistent storage granted).';
    else if (persisted === false)
      storage.textContent = 'Storage: kept, but the browser may clear it when space runs low (persistent storage not granted). Download the score table to keep it safe.';
    else
      storage.textContent = 'Storage: this browser cannot promise to keep it.';
  }
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persisted().then(function (already) {
      return already || navigator.storage.persist();
    }).then(function (granted) { persisted = !!granted; showStorage(); })
      .catch(function () { persisted = false; showStorage(); });
  }
  page.persistence = function () { return persisted; };

  // ---- Offline: the service worker keeps the page's files.
  if ('serviceWorker' in navigator && window.isSecureContext && !page.params.has('noworker'))
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.log('kestrax: no offline files: ' + error);
    });
})(Module.kxPage);
