// Submitting the recording being made to the hall of fame, when a hall
// (kxhall --web) serves the page: it answers GET /api/hall. Anywhere else
// (a plain server, a file, offline) the probe fails and no button shows.
(function (page) {
  'use strict';
  const button = document.getElementById('submit');
  if (!page.recording || !window.fetch) return;

  fetch('/api/hall', { cache: 'no-store' })
    .then(function (response) { return response.ok ? response.json() : null; })
    .then(function (answer) { if (answer && answer.hall === true) button.hidden = false; })
    .catch(function () {});

  // The line for the hall's answer: ranks and address, or its error as it
  // gave it (shown as text).
  function said(status, answer) {
    if (!answer || typeof answer !== 'object')
      return 'Not submitted: the hall answered HTTP ' + status + '.';
    if (answer.error !== undefined) return 'Not submitted: ' + String(answer.error);
    const address = typeof answer.url === 'string' ? new URL(answer.url, location.href).href : '';
    if (answer.state !== 'verified') return 'Submitted: waiting to be verified, ' + address;
    const entries = Array.isArray(answer.entries) ? answer.entries : [];
    if (!entries.length) return 'Submitted: verified, no game to rank, ' + address;
    return 'Submitted: ' + entries.map(function (entry) {
      return 'rank ' + entry.rank + ' of ' + entry.program;
    }).join(', ') + ', ' + address;
  }

  let sending = false;
  button.addEventListener('click', function () {
    if (sending) return;
    if (!FS.analyzePath(page.recordFile).exists) {
      page.say('Not submitted: nothing is recorded yet.');
      return;
    }
    sending = true;
    button.disabled = true;
    page.say('Submitting the recording to the hall\u2026');
    const body = FS.readFile(page.recordFile);
    let status = 0;
    // The hall waits for the verification a while; 202 if it takes longer.
    fetch('/api/runs?wait=60', { method: 'POST', body: body, headers: { 'Content-Type': 'text/plain' } })
      .then(function (response) {
        status = response.status;
        return response.json().catch(function () { return null; });
      })
      .then(function (answer) { page.say(said(status, answer)); },
            function () { page.say('Not submitted: the hall did not answer.'); })
      .finally(function () {
        sending = false;
        button.disabled = false;
      });
  });
})(Module.kxPage);
