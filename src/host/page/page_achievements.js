// Achievements in the page: a banner over the canvas when one is unlocked
// (the program's evaluator says which, and keeps the unlocks in the game
// folder, kestrax-achievements.json, which the page stores with the score
// table), and the list of them all, with their dates, in the Files panel.
(function (page) {
  'use strict';
  const unlocksFile = page.gameDir + '/kestrax-achievements.json';
  const banner = document.getElementById('unlock-banner');
  const table = document.getElementById('achievements-list');
  const BANNER_MS = 4000;
  let list = [];
  const thisRun = {}; // unlocked in this page's run: kept or not (a recording's)
  page.banners = [];  // every banner shown, for whoever looks
  let queue = [];
  let showing = false;

  function kept() {
    try {
      if (!FS.analyzePath(unlocksFile).exists) return {};
      return JSON.parse(FS.readFile(unlocksFile, { encoding: 'utf8' })).unlocked || {};
    } catch (e) {
      return {};
    }
  }

  function showList() {
    const unlocked = kept();
    table.textContent = '';
    for (const a of list) {
      const row = table.insertRow();
      const u = unlocked[a.id];
      const now = thisRun[a.id];
      row.insertCell().textContent = u || now ? '\u2713' : '';
      row.insertCell().textContent = a.title;
      row.insertCell().textContent = a.description;
      row.insertCell().textContent =
        u ? u.date + (u.hardcore ? ' (hardcore)' : ' (assisted)')
          : now ? 'this run' + (now.hardcore ? ' (hardcore)' : ' (assisted)') : 'not yet';
      row.className = u || now ? 'unlocked' : 'locked';
    }
  }

  function next() {
    if (showing || !queue.length) return;
    showing = true;
    banner.textContent = queue.shift();
    page.banners.push(banner.textContent);
    banner.hidden = false;
    setTimeout(function () {
      banner.hidden = true;
      showing = false;
      next();
    }, BANNER_MS);
  }

  Module.kxAchievementList = function (json) {
    list = JSON.parse(json);
    showList();
  };
  Module.kxUnlocked = function (id, title, hardcore) {
    thisRun[id] = { hardcore: !!hardcore };
    queue.push('Achievement unlocked: ' + title + (hardcore ? '  [hardcore]' : '  (assisted)'));
    next();
    showList(); // the program has written the file; the page stores it as any other
  };
  document.getElementById('achievements').addEventListener('toggle', showList);
})(Module.kxPage);
