// The page's settings: the settings file's text, edited in a panel (the
// Settings button beside the picture), checked by the programs' own parser
// compiled into the page, with its messages, and kept in the browser's
// storage. The programs read it as their settings file when the page
// loads; settings that mean nothing in a page are refused, saying why.
(function () {
  'use strict';
  const STORE = 'kestrax.conf';
  const CONFIG_HOME = '/config';

  function stored() {
    try { return localStorage.getItem(STORE) || ''; } catch (e) { return ''; }
  }
  function check(text) {
    return Module.ccall('kx_check_settings', 'string', ['string'], [text]);
  }

  // Before the first program starts: the stored text becomes the settings
  // file, when it is still good for the page.
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () { ENV.XDG_CONFIG_HOME = CONFIG_HOME; });
  Module.kxBeforeMain = function () {
    const text = stored();
    if (!text) return;
    const problem = check(text);
    if (problem) {
      console.log('kestrax: the stored settings are not used: ' + problem);
      return;
    }
    FS.mkdirTree(CONFIG_HOME + '/kestrax');
    FS.writeFile(CONFIG_HOME + '/kestrax/kestrax.conf', text);
  };

  const style = document.createElement('style');
  style.textContent = `
    #settings-button { position: fixed; z-index: 2; font: 13px sans-serif; padding: 4px 8px;
      background: #223; color: #ccd; border: 1px solid #556; border-radius: 6px; }
    #settings-panel { position: fixed; z-index: 3; left: 50%; top: 50%;
      transform: translate(-50%, -50%); width: min(560px, 94vw); background: #1c1c24;
      color: #ccd; border: 1px solid #556; border-radius: 8px; padding: 12px;
      font: 13px sans-serif; box-sizing: border-box; }
    #settings-panel[hidden] { display: none; }
    #settings-panel textarea { width: 100%; height: 12em; box-sizing: border-box;
      font: 13px monospace; background: #000; color: #ddd; border: 1px solid #445; }
    #settings-message { min-height: 1.4em; margin: 6px 0; }
    #settings-message.problem { color: #f84; }`;
  document.head.appendChild(style);

  const button = document.createElement('button');
  button.id = 'settings-button';
  button.textContent = 'Settings';
  button.setAttribute('aria-label', 'Settings');
  const panel = document.createElement('div');
  panel.id = 'settings-panel';
  panel.hidden = true;
  panel.setAttribute('role', 'dialog');
  panel.setAttribute('aria-label', 'Settings');
  panel.innerHTML =
    '<div>The settings file, as <code>kestrax.conf</code>: <code>phosphor</code>, ' +
    '<code>no-fm</code>, <code>mpu401</code>, <code>pause-unfocused</code> (the tab hidden), ' +
    'and bindings such as <code>key.Space = Left Ctrl</code> or <code>button.Space = x</code>. ' +
    'They apply when the page is loaded again.</div>' +
    '<textarea spellcheck="false" aria-label="Settings text"></textarea>' +
    '<div id="settings-message" role="status"></div>' +
    '<button data-do="save">Save</button> <button data-do="close">Close</button>';
  const textarea = panel.querySelector('textarea');
  const message = panel.querySelector('#settings-message');
  function tell(text, problem) {
    message.textContent = text;
    message.classList.toggle('problem', !!problem);
  }
  button.addEventListener('click', function () {
    textarea.value = stored();
    tell('');
    panel.hidden = false;
    textarea.focus();
  });
  panel.addEventListener('click', function (event) {
    const what = event.target.dataset && event.target.dataset.do;
    if (what === 'close') panel.hidden = true;
    if (what !== 'save') return;
    if (!Module.calledRun) return tell('The page is still loading.', true);
    const text = textarea.value;
    const problem = check(text);
    if (problem) return tell(problem, true);
    try { localStorage.setItem(STORE, text); } catch (e) {
      return tell('The browser keeps no storage for this page.', true);
    }
    tell('Saved. The settings apply when the page is loaded again.');
  });

  // Beside the picture where there is room, else under it, else in the
  // window's corner.
  Module.kxPlaceSettingsButton = function (x, y, w, h) {
    let left = innerWidth - 80, top = 4;
    if (innerWidth - (x + w) >= 90) left = x + w + 8, top = y + 4;
    else if (innerHeight - (y + h) >= 36) left = x + 8, top = y + h + 4;
    button.style.left = left + 'px';
    button.style.top = top + 'px';
  };
  function attach() {
    document.body.appendChild(button);
    document.body.appendChild(panel);
    if (Module.kxLayout) Module.kxLayout();
  }
  if (document.body) attach();
  else addEventListener('DOMContentLoaded', attach);
})();
