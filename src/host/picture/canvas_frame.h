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
  CanvasFrame(const Font &font, Phosphor phosphor, Look look = Look::sharp)
      : presenter_(font, phosphor, look), look_(look) {}

  // The canvas's size on the screen in device pixels (0x0: not known). The
  // crt look and the strip a controller types with are drawn at that size,
  // as the window draws them; the sharp picture alone is left to the
  // browser to scale.
  void set_display_size(int width, int height);
  void set_strip(const TextStrip *strip);

  // True when the picture changed: rects() then holds where.
  bool update(bool blink_on, bool cursor_on);
  int width() const { return width_; }
  int height() const { return height_; }
  // width() x height() pixels, 4 bytes each: red, green, blue, 255.
  const uint8_t *rgba() const { return rgba_.data(); }
  // The parts of rgba() made again by the last update, joined into a few
  // boxes (each put on the canvas costs a call).
  const std::vector<Rect> &rects() const { return rects_; }
  // The whole picture after a change of size (the canvas is cleared then).
  bool resized() const { return resized_; }
  bool blinks() const { return presenter_.blinks(); }
  // For the aids (Presenter::set_aids, set_clock).
  Presenter &presenter() { return presenter_; }

private:
  bool update_at_display_size(bool blink_on, bool cursor_on);
  void convert(const Rect &rect, const uint32_t *from, int pitch);

  Presenter presenter_;
  Look look_;
  int width_ = 0, height_ = 0;
  int display_w_ = 0, display_h_ = 0;
  bool strip_ = false;
  std::vector<uint32_t> pixels_; // at the display size
  std::vector<uint8_t> rgba_;
  std::vector<Rect> rects_;
  bool resized_ = false;
};

} // namespace host
