// Turns the picture the adapter sends to the monitor into pixels: graphics
// as they are (Hercules in the chosen phosphor), the text screen through
// the code page 437 font in 9-dot cells like a VGA.
#pragma once
#include <cstdint>
#include <vector>

#include "host/picture/font.h"
#include "pc/machine.h"

namespace host {

enum class Phosphor { white, green, amber };

struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels; // 0xRRGGBB
  bool monochrome = false;      // from a monochrome adapter (the crt look has no colour mask)

  bool operator==(const Image &) const = default;
};

struct RenderSettings {
  Phosphor phosphor = Phosphor::white;
  // The blink phases: true shows blinking characters and the cursor. Captures
  // keep both on so that they do not depend on the moment.
  bool blink_on = true;
  bool cursor_on = true;
};

// The full-intensity colour of a monochrome monitor.
uint32_t phosphor_colour(Phosphor phosphor);

// Dots per character cell: a VGA adds a ninth column to 8-dot glyphs.
int cell_width(const Font &font);

void render(const pc::Picture &picture, const Font &font, const RenderSettings &settings,
            Image &image);

// Draws the character rows of a text screen flagged in `rows` (25 flags;
// null: all) into `image`, which holds the others from before.
void render_text_rows(const pc::TextScreen &screen, const Font &font,
                      const RenderSettings &settings, const uint8_t *rows, Image &image);

// True when the text screen shows blinking characters or a visible cursor,
// so that a host that redraws whole pictures must redraw it as the phases
// change (the page).
bool text_blinks(const pc::TextScreen &screen);

} // namespace host
