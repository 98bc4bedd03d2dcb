// The window's picture path: from the adapter's finished frame to the
// window's pixels at the cost of what changed. The adapter says which rows
// it wrote; only those are turned into pixels and only the window rows that
// show them are scaled again. Knows nothing of SDL, so that it can be
// measured alone.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "host/picture/calm_filter.h"
#include "host/picture/colour_vision.h"
#include "host/picture/font.h"
#include "host/picture/look_scaler.h"
#include "host/picture/overlay_box.h"
#include "host/picture/render.h"
#include "host/picture/text_strip.h"
#include "pc/machine.h"

namespace host {

class Presenter {
public:
  Presenter(const Font &font, Phosphor phosphor, Look look = Look::sharp)
      : font_(font), phosphor_(phosphor), scaler_(look) {}

  // The window's pixels, 0x00RRGGBB, `pitch` pixels from row to row.
  struct Target {
    uint32_t *pixels = nullptr;
    int pitch = 0, width = 0, height = 0;
    // Not the pixels drawn last time: everything is drawn.
    bool fresh = false;
  };

  // Brings `target` up to date: the picture at 4:3 in the middle, black
  // around it. `blink_on` and `cursor_on` are the text screen's blink
  // phases. `redraw` draws everything (a new or exposed window). Returns the
  // rectangles of the target that were drawn.
  const std::vector<Rect> &present(const Target &target, bool blink_on, bool cursor_on,
                                   bool redraw);

  // The picture at the adapter's own size, brought up to date (the first
  // step of present(), for a host that scales elsewhere, as the page's canvas
  // does). True when it changed; image_rows() then holds, per row of the
  // image, the columns made again.
  bool update_image(bool blink_on, bool cursor_on);
  const Image &image() const { return calm_ ? calm_->shown() : image_; }
  const std::vector<Span> &image_rows() const { return image_rows_; }
  // The picture is text that blinks or shows a cursor: it changes with the
  // blink phases.
  bool blinks() const { return image_is_text_ && text_blinks(picture_.text); }
  // The strip a controller types with, over the picture from the next
  // present() on; null: none.
  void set_strip(const TextStrip *strip);
  // Boxes of text over the picture from the next present() on (banners,
  // lists, the split timer); a change draws everything again.
  void set_overlays(std::vector<OverlayBox> boxes) { overlays_ = std::move(boxes); }

  // The aids: colours for another vision, and a calm picture (no blinking,
  // flashes softened, on a clock of `set_clock`'s seconds). The adapter's
  // own picture is still what captures take.
  void set_aids(bool calm, Vision colours);
  void set_clock(double seconds) { seconds_ = seconds; }
  // A calm fade goes on: present again soon.
  bool calming() const { return calm_ && calm_->calming(); }

private:
  // The picture as the adapter shows it, in the vision's colours.
  bool update_truth(bool blink_on, bool cursor_on);
  void recolour_rows();

  const Font &font_;
  Phosphor phosphor_;
  pc::Picture picture_;
  std::vector<pc::RowSpan> changed_; // per picture row (text: per character row)
  Image image_;
  std::vector<Span> image_rows_; // per image row: the columns drawn again
  bool image_is_text_ = false;
  bool image_is_truth_ = false; // image_ holds the picture's own pixels
  bool shown_blink_ = true, shown_cursor_ = true;
  LookScaler scaler_;
  Rect area_;
  std::vector<Rect> drawn_;
  std::optional<TextStrip> strip_, shown_strip_;
  Vision vision_ = Vision::normal;
  std::optional<CalmFilter> calm_;
  double seconds_ = 0;
  std::vector<OverlayBox> overlays_, shown_overlays_;
};

} // namespace host
