/*
 * Turns the presenter's picture into the RGBA bytes a canvas takes, with the boxes that changed.
 * When the display size is known and the crt look or a strip is in play, the presenter draws
 * straight into `pixels_` at that size and its changed rectangles are converted. Otherwise the
 * presenter's own image is used and only the row spans it reports as changed are copied.
 */
#include "host/picture/canvas_frame.h"

#include <algorithm>

#include "host/picture/rect_merge.h"

namespace host {

void CanvasFrame::set_display_size(int width, int height) {
  // Negative sizes become 0, which update() takes as not known, so it falls back to the picture's
  // own size.
  display_w_ = std::max(0, width);
  display_h_ = std::max(0, height);
}

void CanvasFrame::set_strip(const TextStrip *strip) {
  strip_ = strip != nullptr;
  presenter_.set_strip(strip);
}

void CanvasFrame::convert(const Rect &rect, const uint32_t *from, int pitch) {
  for (int y = rect.y; y < rect.y + rect.h; ++y) {
    const uint32_t *row = from + static_cast<size_t>(y) * pitch;
    // The source steps by `pitch` and the destination by `width_`.
    uint8_t *to = rgba_.data() + (static_cast<size_t>(y) * width_) * 4;
    for (int x = rect.x; x < rect.x + rect.w; ++x) {
      uint32_t pixel = row[x];
      to[4 * x] = static_cast<uint8_t>(pixel >> 16);
      to[4 * x + 1] = static_cast<uint8_t>(pixel >> 8);
      to[4 * x + 2] = static_cast<uint8_t>(pixel);
      to[4 * x + 3] = 0xFF;
    }
  }
}

bool CanvasFrame::update_at_display_size(bool blink_on, bool cursor_on) {
  // The presenter is told of a resize so that it redraws the whole target, not just what changed.
  resized_ = width_ != display_w_ || height_ != display_h_ ||
             pixels_.size() != static_cast<size_t>(display_w_) * display_h_;
  width_ = display_w_;
  height_ = display_h_;
  pixels_.resize(static_cast<size_t>(width_) * height_);
  rgba_.resize(pixels_.size() * 4);
  Presenter::Target target{pixels_.data(), width_, width_, height_};
  rects_ = presenter_.present(target, blink_on, cursor_on, resized_);
  for (const Rect &rect : rects_)
    convert(rect, pixels_.data(), width_);
  return !rects_.empty();
}

bool CanvasFrame::update(bool blink_on, bool cursor_on) {
  rects_.clear();
  if (display_w_ > 0 && display_h_ > 0 && (look_ == Look::crt || strip_))
    return update_at_display_size(blink_on, cursor_on);
  // `pixels_` is only filled on the display-size path, so coming back from it leaves `rgba_` at
  // the wrong size and must be rewritten even when the presenter sees no change.
  bool was_at_display = !pixels_.empty();
  pixels_.clear();
  if (!presenter_.update_image(blink_on, cursor_on) && !was_at_display)
    return false;
  const Image &image = presenter_.image();
  size_t size = image.pixels.size() * 4;
  resized_ = image.width != width_ || image.height != height_ || rgba_.size() != size;
  width_ = image.width;
  height_ = image.height;
  rgba_.resize(size);
  const std::vector<Span> &rows = presenter_.image_rows();
  for (int y = 0; y < image.height; ++y) {
    // After a resize or that switch, every row is copied whole, since the old bytes no longer
    // match.
    Span span = resized_ || was_at_display ? Span{0, image.width} : rows[static_cast<size_t>(y)];
    if (span.empty())
      continue;
    size_t at = static_cast<size_t>(y) * static_cast<size_t>(image.width);
    const uint32_t *from = image.pixels.data() + at;
    uint8_t *to = rgba_.data() + at * 4;
    for (int x = span.first; x < span.end; ++x) {
      uint32_t pixel = from[x];
      to[4 * x] = static_cast<uint8_t>(pixel >> 16);
      to[4 * x + 1] = static_cast<uint8_t>(pixel >> 8);
      to[4 * x + 2] = static_cast<uint8_t>(pixel);
      to[4 * x + 3] = 0xFF;
    }
    rects_.push_back(Rect{span.first, y, span.end - span.first, 1});
  }
  // The one-row rectangles are joined into fewer boxes, each costing a canvas call.
  merge_rects(rects_);
  return !rects_.empty();
}

} // namespace host
