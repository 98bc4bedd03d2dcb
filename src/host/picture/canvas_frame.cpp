#include "host/picture/canvas_frame.h"

#include "host/picture/rect_merge.h"

namespace host {

bool CanvasFrame::update(bool blink_on, bool cursor_on) {
  rects_.clear();
  int old_width = width(), old_height = height();
  if (!presenter_.update_image(blink_on, cursor_on))
    return false;
  const Image &image = presenter_.image();
  size_t size = image.pixels.size() * 4;
  resized_ = image.width != old_width || image.height != old_height || rgba_.size() != size;
  rgba_.resize(size);
  const std::vector<Span> &rows = presenter_.image_rows();
  for (int y = 0; y < image.height; ++y) {
    Span span = resized_ ? Span{0, image.width} : rows[static_cast<size_t>(y)];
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
  merge_rects(rects_);
  return !rects_.empty();
}

} // namespace host
