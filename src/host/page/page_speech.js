// Speech in the page (the setting speech=yes): what the programs decide to
// say goes to the browser's speech synthesis, queued in order. The words
// said last are kept for the page's tests, a few hundred at most.
(function (page) {
  'use strict';
  const KEEP = 500;
  page.spoken = [];
  Module.kxSay = function (words) {
    page.spoken.push(words);
    if (page.spoken.length > KEEP) page.spoken.shift();
    if (page.headless || !window.speechSynthesis || !window.SpeechSynthesisUtterance) return;
    window.speechSynthesis.speak(new SpeechSynthesisUtterance(words));
  };
})(Module.kxPage);
