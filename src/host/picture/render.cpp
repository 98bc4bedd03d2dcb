/*
 * Turns the adapter's picture into pixels. Each text cell's attribute byte picks its colours by
 * the colour-card or monochrome rules, and the glyph's dots come from the font in cells one dot
 * wider for 8-dot fonts. Blinking cells lose their dots in the off phase. The cursor is painted
 * last, with its programmed lines scaled to the font height. Graphics are copied as they are, with
 * Hercules pixels lit in the phosphor's colour. text_blinks tells a host that redraws whole
 * pictures whether the phases matter.
 */
#include "host/picture/render.h"

#include "pc/palette.h"

namespace host {

namespace {

constexpr int kColumns = 80, kRows = 25;

// Scales each channel by level/255. For example, at 170 green 0x33FF66 becomes 0x22AA44.
uint32_t dim(uint32_t colour, int level) { // level 0..255
  uint32_t r = (colour >> 16 & 0xFF) * level / 255;
  uint32_t g = (colour >> 8 & 0xFF) * level / 255;
  uint32_t b = (colour & 0xFF) * level / 255;
  return r << 16 | g << 8 | b;
}

struct CellColours {
  uint32_t foreground, background;
  bool underline, blink;
};

CellColours colour_cell(uint8_t attribute) {
  // The low nibble gives the foreground through the RGBI palette; bits 4–6 give the background, so
  // bit 7 blinks instead of brightening it. Colour cells are never underlined.
  return {pc::video::rgbi_colour(attribute & 0x0F), pc::video::rgbi_colour(attribute >> 4 & 7),
          false, (attribute & 0x80) != 0};
}

// A monochrome monitor knows black, normal and bright, reverse video and
// underline; other colour combinations fall into these.
CellColours monochrome_cell(uint8_t attribute, uint32_t phosphor) {
  uint32_t normal = dim(phosphor, 170);
  uint32_t bright = phosphor;
  int fore = attribute & 7, back = attribute >> 4 & 7;
  bool intense = attribute & 0x08;
  CellColours cell{0, 0, false, (attribute & 0x80) != 0};
  // Background 7 is reverse video: black on normal, or a normal block when the foreground is 7
  // too, with intensity ignored. Foreground 0 on any other background is black on black.
  // Foreground 1 is underlined.
  if (back == 7) {
    cell.background = normal;
    cell.foreground = fore == 7 ? normal : 0;
  } else if (fore != 0) {
    cell.foreground = intense ? bright : normal;
    cell.underline = fore == 1;
  }
  return cell;
}

} // namespace

void render_text_rows(const pc::TextScreen &screen, const Font &font,
                      const RenderSettings &settings, const uint8_t *rows, Image &image) {
  const int cw = cell_width(font), ch = font.height;
  // A new size leaves the old pixels meaningless, so the image is cleared and every row is drawn
  // whatever `rows` asked.
  if (image.width != kColumns * cw || image.height != kRows * ch) {
    image.width = kColumns * cw;
    image.height = kRows * ch;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    rows = nullptr;
  }
  image.monochrome = screen.monochrome;
  uint32_t phosphor = phosphor_colour(settings.phosphor);
  for (int row = 0; row < kRows; ++row) {
    if (rows && !rows[row])
      continue;
    for (int column = 0; column < kColumns; ++column) {
      uint16_t cell = screen.cells[row * kColumns + column];
      uint8_t character = static_cast<uint8_t>(cell);
      uint8_t attribute = static_cast<uint8_t>(cell >> 8);
      CellColours colours =
          screen.monochrome ? monochrome_cell(attribute, phosphor) : colour_cell(attribute);
      // In the off phase a blinking cell shows only its background, underline included.
      bool hidden = colours.blink && !settings.blink_on;
      // Line-drawing characters continue into the ninth column.
      bool joins = character >= 0xC0 && character <= 0xDF;
      for (int y = 0; y < ch; ++y) {
        uint32_t *out =
            &image.pixels[static_cast<size_t>(row * ch + y) * image.width + column * cw];
        // The underline sits on the cell's second-to-last line.
        bool underline = colours.underline && y == ch - 2;
        for (int x = 0; x < cw; ++x) {
          int gx = x < font.width ? x : (joins ? font.width - 1 : -1);
          bool on = underline || (gx >= 0 && font.dot(character, gx, y));
          out[x] = on && !hidden ? colours.foreground : colours.background;
        }
      }
    }
  }
  // A start line after the end hides the cursor. An unredrawn cursor row keeps its pixels from
  // before.
  if (!screen.cursor_visible || !settings.cursor_on || screen.cursor_start > screen.cursor_end ||
      (rows && !rows[screen.cursor_row]))
    return;
  // The cursor lines are programmed for the adapter's own cell height (8 on
  // a colour card, 14 on a monochrome one); scale them to the font.
  int reference = screen.monochrome || screen.cursor_end >= 8 ? 14 : 8;
  int first = screen.cursor_start * ch / reference;
  int last = (screen.cursor_end + 1) * ch / reference - 1;
  // End lines above the reference would run past the cell, so they are cut at its last line.
  if (last >= ch)
    last = ch - 1;
  uint16_t cell = screen.cells[screen.cursor_row * kColumns + screen.cursor_column];
  uint8_t attribute = static_cast<uint8_t>(cell >> 8);
  // On a monochrome screen the cursor is always normal intensity, whatever the cell's attribute.
  uint32_t colour = screen.monochrome ? dim(phosphor, 170) : colour_cell(attribute).foreground;
  for (int y = first; y <= last; ++y) {
    uint32_t *out = &image.pixels[static_cast<size_t>(screen.cursor_row * ch + y) * image.width +
                                  screen.cursor_column * cw];
    for (int x = 0; x < cw; ++x)
      out[x] = colour;
  }
}

uint32_t phosphor_colour(Phosphor phosphor) {
  switch (phosphor) {
  case Phosphor::green:
    return 0x33FF66;
  case Phosphor::amber:
    return 0xFFB000;
  default:
    return 0xFFFFFF;
  }
}

int cell_width(const Font &font) {
  // An 8-dot font gives 9-dot cells, so 80 columns are 720 pixels wide.
  return font.width == 8 ? 9 : font.width;
}

void render(const pc::Picture &picture, const Font &font, const RenderSettings &settings,
            Image &image) {
  if (picture.kind == pc::Picture::Kind::text) {
    render_text_rows(picture.text, font, settings, nullptr, image);
    return;
  }
  image.width = picture.width;
  image.height = picture.height;
  image.monochrome = picture.hercules;
  // Graphics replace the image whole; the copy leaves the picture's own pixels untouched.
  image.pixels = picture.pixels;
  if (picture.hercules && settings.phosphor != Phosphor::white) {
    uint32_t lit = phosphor_colour(settings.phosphor);
    for (uint32_t &pixel : image.pixels)
      pixel = pixel ? lit : 0;
  }
}

bool text_blinks(const pc::TextScreen &screen) {
  // A visible cursor alone is enough, whether or not any cell blinks.
  if (screen.cursor_visible)
    return true;
  for (uint16_t cell : screen.cells)
    if (cell & 0x8000)
      return true;
  return false;
}

} // namespace host
