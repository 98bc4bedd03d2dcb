// The picture: a canvas of the adapter's own size (of the screen's pixels
// for the crt look or the controller's strip), shown at 4:3, sharp, by
// whole multiples of 640x480 when that fills most of the window. The
// machine's side says which rectangles changed; only those are put.
(function (page) {
  'use strict';
  const canvas = page.canvas = document.getElementById('screen');
  // Desynchronized: each put goes to the display compositor straight from
  // here, without a commit through the page's own compositor thread.
  const context = canvas.getContext('2d', { alpha: false, desynchronized: true });
  // The touch controls, while shown, keep part of the window for themselves
  // (page.pictureArea gives the rest).
  function layout() {
    const width = innerWidth, height = innerHeight - page.reservedBelow();
    const area = page.pictureArea ? page.pictureArea(width, height)
      : { x: 0, y: 0, width: width, height: height };
    let w = Math.min(area.width, Math.floor(area.height * 4 / 3));
    const whole = 640 * Math.floor(w / 640);
    if (whole >= 0.8 * w) w = whole;
    const h = Math.floor(w * 3 / 4);
    canvas.style.width = w + 'px';
    canvas.style.height = h + 'px';
    // The crt look and the controller's strip are drawn at the screen's
    // own pixels.
    displayWidth = Math.round(w * (window.devicePixelRatio || 1));
    displayHeight = Math.round(h * (window.devicePixelRatio || 1));
    canvas.style.left = area.x + Math.floor((area.width - w) / 2) + 'px';
    canvas.style.top = area.y + Math.floor((area.height - h) / 2) + 'px';
  }
  let displayWidth = 0, displayHeight = 0;
  Module.kxDisplayWidth = function () { return displayWidth; };
  Module.kxDisplayHeight = function () { return displayHeight; };
  page.reservedBelow = page.reservedBelow || function () { return 0; };
  page.layout = layout;
  addEventListener('resize', layout);
  layout();

  // An ImageData over the machine's memory: putting a rectangle of it
  // copies only that rectangle. Made again when the memory grows.
  let image = null, imageAt = 0;
  Module.kxShow = function (rgba, width, height, rects) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    if (!image || image.data.buffer !== HEAPU8.buffer || imageAt !== rgba ||
        image.width !== width || image.height !== height) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
      imageAt = rgba;
    }
    for (let i = 0; i < rects.length; i += 4)
      context.putImageData(image, 0, 0, rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
    page.shown = (page.shown || 0) + 1;
  };
})(Module.kxPage);
