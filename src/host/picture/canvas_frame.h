// The page's picture path: the adapter's picture at its own size as the
// RGBA bytes a canvas takes, remade only where the presenter found changes,
// with the rectangles to put on the canvas. The browser scales the canvas;
// a picture that does not change costs nothing and puts nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "host/picture/presenter.h"

namespace host {

class CanvasFrame {
public:
  CanvasFrame(const Font &font, Phosphor phosphor) : presenter_(font, phosphor) {}

  // True when the picture changed: rects() then holds where.
  bool update(bool blink_on, bool cursor_on);
  int width() const { return presenter_.image().width; }
  int height() const { return presenter_.image().height; }
  // width() x height() pixels, 4 bytes each: red, green, blue, 255.
  const uint8_t *rgba() const { return rgba_.data(); }
  // The parts of rgba() made again by the last update, joined into a few
  // boxes (each put on the canvas costs a call).
  const std::vector<Rect> &rects() const { return rects_; }
  // The whole picture after a change of size (the canvas is cleared then).
  bool resized() const { return resized_; }
  bool blinks() const { return presenter_.blinks(); }

private:
  Presenter presenter_;
  std::vector<uint8_t> rgba_;
  std::vector<Rect> rects_;
  bool resized_ = false;
};

} // namespace host
