// Touch controls around the picture: a direction pad (eight directions, the
// arrow keys, a held direction repeating as a held key does), Fire (Space),
// and smaller Enter, P and Esc. In landscape they sit in the margins beside
// the picture, in portrait under it; they never cover it. They hide when a
// key is pressed or a controller is used, and come back at the next touch.
// Where the game wants text (the name entry), the device's own keyboard
// opens.
(function (page) {
  'use strict';
  const REPEAT_DELAY = 500, REPEAT_INTERVAL = 100; // as a PC keyboard's typematic
  const SIDE = 160;      // a landscape margin at least this wide
  const BELOW = 210;     // in portrait, this much under the picture
  const DEAD = 0.18;     // of the pad's size: the middle gives no direction

  const style = document.createElement('style');
  style.textContent = `
    #touch { position: fixed; inset: 0; pointer-events: none; user-select: none;
             -webkit-user-select: none; touch-action: none; }
    #touch.hidden { display: none; }
    #touch [role=button] { position: absolute; pointer-events: auto; box-sizing: border-box;
      border: 2px solid #667; border-radius: 12px; background: rgba(90, 90, 110, 0.35);
      color: #ccd; font: bold 16px sans-serif; display: flex; align-items: center;
      justify-content: center; touch-action: none; }
    #touch [role=button].held { background: rgba(150, 150, 190, 0.6); }
    #dpad { position: absolute; pointer-events: auto; touch-action: none; }
    #dpad [role=button] { width: 34%; height: 34%; }
    #touch-text { position: fixed; left: -1000px; top: 0; width: 10px; height: 10px; opacity: 0; }`;
  document.head.appendChild(style);

  const root = document.createElement('div');
  root.id = 'touch';
  const pad = document.createElement('div');
  pad.id = 'dpad';
  root.appendChild(pad);
  function control(parent, key, label, text) {
    const element = document.createElement('div');
    element.setAttribute('role', 'button');
    element.setAttribute('aria-label', key);
    element.dataset.code = label;
    element.textContent = text;
    parent.appendChild(element);
    return element;
  }
  const arrows = {
    Up: control(pad, 'Up', 'ArrowUp', '\u25B2'),
    Down: control(pad, 'Down', 'ArrowDown', '\u25BC'),
    Left: control(pad, 'Left', 'ArrowLeft', '\u25C0'),
    Right: control(pad, 'Right', 'ArrowRight', '\u25B6'),
  };
  arrows.Up.style.cssText = 'left: 33%; top: 0';
  arrows.Down.style.cssText = 'left: 33%; bottom: 0';
  arrows.Left.style.cssText = 'left: 0; top: 33%';
  arrows.Right.style.cssText = 'right: 0; top: 33%';
  const fire = control(root, 'Space', 'Space', 'Fire');
  const small = [control(root, 'Enter', 'Enter', 'Enter'), control(root, 'P', 'KeyP', 'P'),
                 control(root, 'Esc', 'Escape', 'Esc')];
  small.forEach(function (element) { element.style.fontSize = '13px'; });
  // The device's keyboard types into this field, never shown.
  const field = document.createElement('input');
  field.id = 'touch-text';
  field.setAttribute('aria-label', 'Text');
  field.autocomplete = 'off';
  field.autocapitalize = 'off';
  field.spellcheck = false;

  let shown = navigator.maxTouchPoints > 0 || 'ontouchstart' in window;
  function show(visible) {
    if (visible === shown) return;
    shown = visible;
    root.classList.toggle('hidden', !shown);
    page.layout();
  }

  // ---- Where the picture may go, and the controls around it.
  page.pictureArea = function (width, height) {
    if (!shown) return { x: 0, y: 0, width: width, height: height };
    if (width >= height) {
      const side = Math.max(SIDE, Math.floor((width - height * 4 / 3) / 2));
      const w = Math.max(0, width - 2 * side);
      place(true, width, height, side);
      return { x: side, y: 0, width: w, height: height };
    }
    const h = Math.max(0, height - BELOW);
    const picture = Math.min(h, Math.ceil(width * 3 / 4));
    place(false, width, height, picture);
    return { x: 0, y: 0, width: width, height: picture };
  };
  function box(element, x, y, w, h) {
    element.style.left = Math.round(x) + 'px';
    element.style.top = Math.round(y) + 'px';
    element.style.width = Math.round(w) + 'px';
    element.style.height = Math.round(h) + 'px';
  }
  // Landscape: `room` is each margin's width; portrait: the picture's height.
  function place(landscape, width, height, room) {
    let padSize, fireSize, smallW, smallH;
    if (landscape) {
      padSize = Math.min(room - 16, height - 16, 180);
      fireSize = Math.min(room - 24, 110);
      smallW = Math.min((room - 24) / 3 - 4, 56);
      smallH = 40;
      box(pad, (room - padSize) / 2, (height - padSize) / 2, padSize, padSize);
      const right = width - room;
      box(fire, right + (room - fireSize) / 2, (height - fireSize) / 2 + 30, fireSize, fireSize);
      small.forEach(function (element, i) {
        box(element, right + 12 + i * (smallW + 4), 48, smallW, smallH);
      });
    } else {
      const below = height - room;
      padSize = Math.min(below - 16, width / 2 - 40, 180);
      fireSize = Math.min(below - 70, width / 2 - 32, 110);
      smallW = 52;
      smallH = 40;
      box(pad, 8, room + (below - padSize) / 2, padSize, padSize);
      box(fire, width - fireSize - 16, height - fireSize - 12, fireSize, fireSize);
      small.forEach(function (element, i) {
        box(element, width - 3 * (smallW + 6) - 10 + i * (smallW + 6), room + 8, smallW, smallH);
      });
    }
  }

  // ---- Keys.
  function push(code) { page.pushKey(code, 0); }

  // The pad: the touch's place from its middle decides the direction; the
  // eight sectors between the arrows are the diagonals.
  const SECTORS = [['Right'], ['Up', 'Right'], ['Up'], ['Up', 'Left'], ['Left'], ['Down', 'Left'],
                   ['Down'], ['Down', 'Right']];
  function directionsAt(x, y) {
    const r = pad.getBoundingClientRect();
    const dx = (x - r.left) / r.width - 0.5, dy = (y - r.top) / r.height - 0.5;
    if (Math.hypot(dx, dy) < DEAD) return [];
    const sector = Math.round(Math.atan2(-dy, dx) / (Math.PI / 4));
    return SECTORS[(sector + 8) % 8];
  }
  const padTouches = new Map(); // touch id -> its directions
  let held = new Set(), repeatTimer = null;
  function updateDirections() {
    const now = new Set();
    padTouches.forEach(function (directions) { directions.forEach(function (d) { now.add(d); }); });
    const arrived = [];
    now.forEach(function (d) { if (!held.has(d)) arrived.push(d); });
    held = now;
    Object.keys(arrows).forEach(function (d) { arrows[d].classList.toggle('held', held.has(d)); });
    arrived.forEach(function (d) { push(arrows[d].dataset.code); });
    if (arrived.length || !held.size) {
      clearTimeout(repeatTimer);
      repeatTimer = held.size ? setTimeout(repeat, REPEAT_DELAY) : null;
    }
  }
  function repeat() {
    held.forEach(function (d) { push(arrows[d].dataset.code); });
    repeatTimer = setTimeout(repeat, REPEAT_INTERVAL);
  }

  const buttonTouches = new Map(); // touch id -> its button
  function touched(event) {
    event.preventDefault();
    if (page.gesture) page.gesture();
    for (const touch of event.changedTouches) {
      const target = document.elementFromPoint(touch.clientX, touch.clientY);
      if (target && (target === pad || pad.contains(target))) {
        padTouches.set(touch.identifier, directionsAt(touch.clientX, touch.clientY));
      } else if (target && target.dataset && target.dataset.code) {
        buttonTouches.set(touch.identifier, target);
        target.classList.add('held');
        push(target.dataset.code);
      }
    }
    updateDirections();
  }
  function moved(event) {
    event.preventDefault();
    for (const touch of event.changedTouches)
      if (padTouches.has(touch.identifier))
        padTouches.set(touch.identifier, directionsAt(touch.clientX, touch.clientY));
    updateDirections();
  }
  function ended(event) {
    event.preventDefault();
    for (const touch of event.changedTouches) {
      padTouches.delete(touch.identifier);
      const button = buttonTouches.get(touch.identifier);
      if (button) {
        button.classList.remove('held');
        push('Up:' + button.dataset.code); // a `hold` binding fires until here
      }
      buttonTouches.delete(touch.identifier);
    }
    updateDirections();
  }
  [pad, fire].concat(small).forEach(function (element) {
    element.addEventListener('touchstart', touched, { passive: false });
    element.addEventListener('touchmove', moved, { passive: false });
    element.addEventListener('touchend', ended, { passive: false });
    element.addEventListener('touchcancel', ended, { passive: false });
  });

  // ---- Shown at a touch, hidden at a key or a controller.
  addEventListener('touchstart', function (event) {
    show(true);
    // Typing wanted: a touch beside the controls opens the device's keyboard
    // (browsers open it only from a touch).
    if (textWanted && !root.contains(event.target)) field.focus();
  }, { capture: true, passive: true });
  addEventListener('keydown', function (event) { if (event.target !== field) show(false); }, true);
  page.controllerUsed = function () { show(false); };

  // ---- The device's keyboard, while the game wants text.
  let textWanted = false;
  Module.kxTextWanted = function (wanted) {
    textWanted = !!wanted;
    if (textWanted && shown) field.focus();
    else if (!textWanted) field.blur();
  };
  field.addEventListener('keydown', function (event) {
    // Typed into the field: not a keyboard's key for the page (which would
    // hide the controls), but Enter and Backspace are keys of their own.
    event.stopPropagation();
    if (event.key === 'Enter' || event.key === 'Backspace') {
      event.preventDefault();
      push(event.key);
    }
  });
  field.addEventListener('input', function (event) {
    if (event.inputType === 'deleteContentBackward') push('Backspace');
    for (const c of event.data || '')
      if (c >= ' ' && c <= '~') page.pushKey('Char:' + c, 0);
    field.value = '';
  });

  function attach() {
    root.classList.toggle('hidden', !shown);
    document.body.appendChild(root);
    document.body.appendChild(field);
    page.layout();
  }
  if (document.body) attach();
  else addEventListener('DOMContentLoaded', attach);
})(Module.kxPage);
