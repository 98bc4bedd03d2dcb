/*
 * Brings the adapter's frame to window pixels at the cost of what changed. update_truth scans out
 * the changed picture rows and turns them into `image_`. Graphics either swap buffers with the
 * picture or recolour only the changed spans. Text re-renders only the character rows that changed
 * or whose blink or cursor phase flipped. `image_rows_` records, per image row, the columns made
 * again. update_image may pass the result through the calm filter. present scales image() into the
 * area the scaler picks, lays the strip and overlay boxes on top, and returns the target
 * rectangles drawn. It remembers the shown strip, overlays, area and phases, so the next call can
 * tell what changed.
 */
#include "host/picture/presenter.h"

#include <algorithm>
#include <cstring>

#include "host/picture/rect_merge.h"

namespace host {

namespace {

constexpr int kTextRows = 25;

// A cell blinks when bit 7 of its attribute byte (the cell's high byte) is set, so only these rows
// need drawing again when the blink phase flips.
bool row_blinks(const pc::TextScreen &screen, int row) {
  const uint16_t *cells = screen.cells + row * 80;
  return std::any_of(cells, cells + 80, [](uint16_t cell) { return (cell & 0x8000) != 0; });
}

} // namespace

void Presenter::set_aids(bool calm, Vision colours) {
  vision_ = colours;
  // emplace builds a fresh filter even when one exists, so turning calm on again restarts its
  // state.
  if (calm)
    calm_.emplace();
  else
    calm_.reset();
}

bool Presenter::update_image(bool blink_on, bool cursor_on) {
  if (!calm_)
    return update_truth(blink_on, cursor_on);
  // Calm: blinking text and the cursor shown steady.
  bool changed = update_truth(true, true);
  if (!calm_->update(image_, seconds_, changed))
    return false;
  // The filter's output may differ anywhere, so every row is marked whole.
  image_rows_.assign(static_cast<size_t>(image_.height), Span{0, image_.width});
  return true;
}

// In place, the rows update_truth made again.
void Presenter::recolour_rows() {
  if (vision_ == Vision::normal)
    return;
  // Caches the last lookup: runs of one colour cost one shown_colour call. Seeding with 0 and its
  // mapping makes a leading black pixel a hit too.
  uint32_t last_in = 0, last_out = shown_colour(vision_, 0);
  for (size_t y = 0; y < image_rows_.size(); ++y) {
    uint32_t *row = &image_.pixels[y * static_cast<size_t>(image_.width)];
    for (int x = image_rows_[y].first; x < image_rows_[y].end; ++x) {
      if (row[x] != last_in) {
        last_in = row[x];
        last_out = shown_colour(vision_, last_in);
      }
      row[x] = last_out;
    }
  }
}

bool Presenter::update_truth(bool blink_on, bool cursor_on) {
  // In the adapter's own colours the image holds the picture's pixels
  // themselves, lent back to the picture for the scan-out: the scan-out
  // writes only the pixels that changed, and nothing is copied again.
  if (image_is_truth_)
    picture_.pixels.swap(image_.pixels);
  bool any = pc::scan_out_changes(picture_, changed_);
  const bool was_text = image_is_text_;
  if (picture_.kind == pc::Picture::Kind::graphics) {
    const bool was_truth = image_is_truth_;
    if (!any) {
      // Nothing changed: the pixels go back to `image_`, which keeps showing them.
      if (was_truth)
        picture_.pixels.swap(image_.pixels);
      return false;
    }
    // Hercules in a coloured phosphor, or any vision other than normal, needs a copy in other
    // colours; otherwise the picture's pixels are shown as they are.
    bool recolour =
        (picture_.hercules && phosphor_ != Phosphor::white) || vision_ != Vision::normal;
    // was_truth == recolour means the image switches between lent pixels and a recoloured copy, so
    // its old contents no longer match and every column is remade.
    bool resized = was_text || image_.width != picture_.width || image_.height != picture_.height ||
                   was_truth == recolour;
    image_is_text_ = false;
    image_is_truth_ = !recolour;
    image_.width = picture_.width;
    image_.height = picture_.height;
    image_.monochrome = picture_.hercules;
    image_rows_.assign(static_cast<size_t>(image_.height), Span{});
    bool any_row = false;
    auto span_of = [&](size_t y) {
      Span span = resized ? Span{0, image_.width} : Span{changed_[y].first, changed_[y].end};
      any_row = any_row || !span.empty();
      return span;
    };
    if (!recolour) {
      image_.pixels.swap(picture_.pixels);
      for (size_t y = 0; y < image_rows_.size(); ++y)
        image_rows_[y] = span_of(y);
      return any_row;
    }
    image_.pixels.resize(picture_.pixels.size());
    // On Hercules every non-zero pixel becomes the phosphor's colour. This includes white, when
    // only the vision asks for recolouring.
    uint32_t lit = picture_.hercules ? phosphor_colour(phosphor_) : 0;
    uint32_t last_in = 0, last_out = shown_colour(vision_, 0);
    auto colour = [&](uint32_t p) {
      if (lit)
        p = p ? lit : 0u;
      if (p != last_in) {
        last_in = p;
        last_out = shown_colour(vision_, p);
      }
      return last_out;
    };
    size_t width = static_cast<size_t>(image_.width);
    for (size_t y = 0; y < image_rows_.size(); ++y) {
      Span span = span_of(y);
      const uint32_t *from = &picture_.pixels[y * width];
      uint32_t *to = &image_.pixels[y * width];
      // max() turns an empty span with end < first into an empty range rather than a negative one.
      std::transform(from + span.first, from + std::max(span.first, span.end), to + span.first,
                     colour);
      image_rows_[y] = span;
    }
    return any_row;
  }
  image_is_truth_ = false;
  uint8_t rows[kTextRows] = {};
  // changed_ holds one span per character row here. It is read only when the scan-out reported
  // changes.
  for (int row = 0; any && row < kTextRows; ++row)
    rows[row] = !changed_[static_cast<size_t>(row)].empty();
  const pc::TextScreen &screen = picture_.text;
  if (blink_on != shown_blink_)
    for (int row = 0; row < kTextRows; ++row)
      rows[row] |= row_blinks(screen, row);
  // Only the cursor's own row is flagged, and only while the cursor is visible.
  if (cursor_on != shown_cursor_ && screen.cursor_visible)
    rows[screen.cursor_row] = 1;
  if (was_text && std::none_of(std::begin(rows), std::end(rows), [](uint8_t r) { return r; }))
    return false;
  image_is_text_ = true;
  // Coming from graphics, null asks render_text_rows for all 25 rows, since the image holds no
  // text yet.
  render_text_rows(screen, font_, RenderSettings{phosphor_, blink_on, cursor_on},
                   was_text ? rows : nullptr, image_);
  shown_blink_ = blink_on;
  shown_cursor_ = cursor_on;
  image_rows_.assign(static_cast<size_t>(image_.height), Span{});
  // For example, a 16-line font gives a 400-row image, so each character row covers 16 image rows.
  int cell_height = image_.height / kTextRows;
  for (int row = 0; row < kTextRows; ++row)
    if (!was_text || rows[row])
      std::fill_n(image_rows_.begin() + row * cell_height, cell_height, Span{0, image_.width});
  // Recolours only the rows just marked, leaving the others already in the vision's colours.
  recolour_rows();
  return true;
}

void Presenter::set_strip(const TextStrip *strip) {
  if (strip)
    strip_ = *strip;
  else
    strip_.reset();
}

const std::vector<Rect> &Presenter::present(const Target &target, bool blink_on, bool cursor_on,
                                            bool redraw) {
  // The returned reference stays valid only until the next present().
  drawn_.clear();
  bool image_changed = update_image(blink_on, cursor_on);
  if (image_.width == 0 || target.width <= 0 || target.height <= 0)
    return drawn_;
  // The largest 4:3 area that fits, centred (whole scanlines for the crt).
  Rect area = scaler_.area(image(), target.width, target.height);
  if (area.w <= 0 || area.h <= 0)
    return drawn_;
  // area_ is stored only on a full draw, so any change of placement forces one.
  bool moved = area.x != area_.x || area.y != area_.y || area.w != area_.w || area.h != area_.h;
  // A new pick in the strip draws the strip alone; a strip that comes, goes
  // or changes its size draws everything.
  bool strip_moved = strip_ != shown_strip_;
  bool strip_stays = strip_ && shown_strip_ &&
                     text_strip_rect(*strip_, font_, area.w, area.h) ==
                         text_strip_rect(*shown_strip_, font_, area.w, area.h);
  // New text in boxes that stay where they were draws the boxes alone.
  bool overlays_moved = overlays_ != shown_overlays_;
  bool overlays_stay = overlays_.size() == shown_overlays_.size();
  for (size_t i = 0; overlays_stay && i < overlays_.size(); ++i)
    overlays_stay = overlay_rect(overlays_[i], font_, area.w, area.h) ==
                    overlay_rect(shown_overlays_[i], font_, area.w, area.h);
  // A full draw is needed for any of these: an asked redraw, a fresh target, a new area, a scaler
  // not set up for this size, or a strip or box that changed its rectangle.
  bool full = redraw || target.fresh || moved || !scaler_.matches(image(), area.w, area.h) ||
              (strip_moved && !strip_stays) || (overlays_moved && !overlays_stay);
  if (!full && !image_changed && !strip_moved && !overlays_moved)
    return drawn_;
  if (full) {
    // The whole target is cleared to black row by row, honouring `pitch`, so the border around the
    // area is black.
    for (int y = 0; y < target.height; ++y)
      std::fill_n(target.pixels + static_cast<size_t>(y) * target.pitch, target.width, 0u);
    area_ = area;
  }
  uint32_t *origin = target.pixels + static_cast<size_t>(area.y) * target.pitch + area.x;
  if (full || image_changed)
    scaler_.draw(image(), full ? nullptr : image_rows_.data(), area.w, area.h, origin, target.pitch,
                 drawn_);
  shown_strip_ = strip_;
  // Scaled pixels may have overwritten the strip, so it is drawn again whenever anything was drawn
  // or the strip itself changed.
  if (strip_ && (!drawn_.empty() || strip_moved)) {
    Rect strip = draw_text_strip(*strip_, font_, origin, target.pitch, area.w, area.h);
    if (!strip.empty())
      drawn_.push_back(strip); // out of order: merge_rects only joins neighbours
  }
  shown_overlays_ = overlays_;
  if (!drawn_.empty() || overlays_moved)
    for (const OverlayBox &box : overlays_) {
      Rect drawn = draw_overlay(box, font_, origin, target.pitch, area.w, area.h);
      if (!drawn.empty())
        drawn_.push_back(drawn);
    }
  if (full) {
    drawn_.assign(1, Rect{0, 0, target.width, target.height});
  } else {
    for (Rect &rect : drawn_) {
      // The scaler, strip and boxes report rectangles relative to the area's origin; they are
      // moved into target coordinates before merging.
      rect.x += area.x;
      rect.y += area.y;
    }
    merge_rects(drawn_);
  }
  return drawn_;
}

} // namespace host
