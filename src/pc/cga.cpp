/*
 * Emulates the CGA: 16 KiB of memory answering across a 32 KiB window at 0xB8000, the mode control
 * and colour select registers, and a 6845 reached through ports 0x3D0..0x3D7. set_mode,
 * set_palette and the register port writes mark the whole picture in g_changes, while each memory
 * write marks only its own 64-byte chunk. scan_out turns the memory into a text picture or a 320
 * or 640 by 200 pixel picture, asking the RowSelect which rows to make. attach_memory hooks read
 * and write into bus::g_video so that the processor can reach the memory.
 */
#include "pc/cga.h"

#include <algorithm>

#include "pc/bus.h"
#include "pc/palette.h"
#include "pc/text_mode.h"

namespace pc::video::cga {
namespace {

constexpr uint32_t kBase = 0xB8000;
// Masking folds the 32 KiB window onto the 16 KiB of memory, so offset 0x4005 reaches byte 5.
constexpr uint32_t kMask = 0x3FFF;

uint8_t g_memory[0x4000];
uint8_t g_mode_control;
uint8_t g_colour_select;
Crtc g_crtc;

// Mode control bits.
constexpr uint8_t kGraphics = 0x02;
constexpr uint8_t kMonochrome = 0x04;
constexpr uint8_t kEnable = 0x08;
constexpr uint8_t kHighResolution = 0x10;

bool graphics() {
  return g_mode_control & kGraphics;
}

} // namespace

void reset() {
  g_crtc = Crtc{};
  set_mode(3);
}

bool set_mode(uint8_t mode) {
  if (mode > 6)
    return false;
  // One mode control value for each BIOS mode 0..6, indexed by the mode itself.
  static constexpr uint8_t kModeControl[7] = {0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2E, 0x1E};
  static constexpr uint8_t kText40[16] = {0x38, 0x28, 0x2D, 0x0A, 0x1F, 0x06, 0x19, 0x1C,
                                          0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
  static constexpr uint8_t kText80[16] = {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C,
                                          0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
  static constexpr uint8_t kGraphics[16] = {0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06, 0x64, 0x70,
                                            0x02, 0x01, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
  g_mode_control = kModeControl[mode];
  // The BIOS selects palette 1 at high intensity; 640x200 draws in white.
  g_colour_select = mode == 6 ? 0x3F : 0x30;
  // Modes 4..6 share the graphics table, 2 and 3 take the 80-column text table, and 0 and 1 take
  // the 40-column one.
  g_crtc.load(mode >= 4 ? kGraphics : mode >= 2 ? kText80 : kText40);
  if (mode >= 4)
    std::fill(std::begin(g_memory), std::end(g_memory), uint8_t{0});
  else
    text::clear(g_memory, sizeof g_memory / 2);
  g_changes.mark_all();
  return true;
}

void set_palette(uint8_t id, uint8_t value) {
  g_changes.mark_all();
  // Id 0 replaces the low five bits and keeps the top three; id 1 sets or clears bit 5 from the
  // value's low bit only, so a value of 3 selects it.
  if (id == 0)
    g_colour_select = (g_colour_select & 0xE0) | (value & 0x1F);
  else if (id == 1)
    g_colour_select = (g_colour_select & 0xDF) | (value & 1 ? 0x20 : 0);
}

namespace {

// The window is twice the memory's size, so its upper half repeats the lower half.
int read(uint32_t offset) {
  return g_memory[offset & kMask];
}

bool write(uint32_t offset, uint8_t value) {
  g_memory[offset & kMask] = value;
  g_changes.mark(offset & kMask);
  return true;
}

} // namespace

void attach_memory() {
  // Only the window and the handlers change; the access cost already on the bus is kept.
  bus::g_video = {bus::g_video.cost, kBase, 0x8000, read, write};
}

bool port_in(uint16_t port, uint8_t &value) {
  if (port < 0x3D0 || port > 0x3DF)
    return false;
  // Across 0x3D0..0x3D7, each odd port reads the CRTC data register and each even port reads 0xFF,
  // so 0x3D4 and 0x3D5 repeat through the range.
  if (port <= 0x3D7) {
    value = port & 1 ? g_crtc.read() : 0xFF;
  } else if (port == 0x3DA) {
    // Status bit 0 is set while the display is off and bit 3 during vertical retrace, both worked
    // out from the beam's position now.
    Beam beam = beam_at_now(15700, 262, 200);
    value = (beam.display_off ? 0x01 : 0) | (beam.vertical_retrace ? 0x08 : 0);
  } else {
    value = 0xFF; // mode control and colour select are write-only
  }
  return true;
}

bool port_out(uint16_t port, uint8_t value) {
  if (port < 0x3D0 || port > 0x3DF)
    return false;
  if (port <= 0x3D7) {
    if (port & 1)
      g_crtc.write(value);
    else
      g_crtc.select(value);
  } else if (port == 0x3D8) {
    g_mode_control = value & 0x3F;
  } else if (port == 0x3D9) {
    g_colour_select = value & 0x3F;
  }
  // A CRTC register select and a write to any other port leave the picture as it is, so none of
  // them marks a change.
  if ((port <= 0x3D7 && (port & 1)) || port == 0x3D8 || port == 0x3D9)
    g_changes.mark_all();
  return true;
}

Crtc &crtc() {
  return g_crtc;
}
uint8_t *text_page() {
  return graphics() ? nullptr : g_memory;
}
uint8_t mode_control() {
  return g_mode_control;
}
uint8_t colour_select() {
  return g_colour_select;
}

void scan_out(Picture &picture, const RowSelect &rows) {
  // A text picture takes no pixels; when the enable bit is clear, the text is blanked.
  if (!graphics()) {
    picture.kind = Picture::Kind::text;
    if (g_mode_control & kEnable)
      text::scan_out(g_memory, g_crtc, false, picture.text);
    else
      text::blank(false, picture.text);
    return;
  }
  bool high_resolution = g_mode_control & kHighResolution;
  picture.kind = Picture::Kind::graphics;
  picture.width = high_resolution ? 640 : 320;
  picture.height = 200;
  picture.pixels.resize(picture.width * picture.height);
  // With video disabled the picture is all black, and RowSelect is never asked about any row.
  if (!(g_mode_control & kEnable)) {
    std::fill(picture.pixels.begin(), picture.pixels.end(), 0u);
    return;
  }
  uint32_t colours[4];
  if (high_resolution) {
    // In 640 mode a 0 bit is black and a 1 bit takes the colour in the low four bits of colour
    // select.
    colours[0] = 0;
    colours[1] = rgbi_colour(g_colour_select & 15);
  } else {
    // In 320 mode value 0 is the background and values 1..3 take 2, 4 and 6 plus the palette and
    // intensity bits; at the default 0x30 that gives 11, 13 and 15.
    colours[0] = rgbi_colour(g_colour_select & 15);
    int intensity = g_colour_select & 0x10 ? 8 : 0;
    int cyan_magenta_white = g_colour_select & 0x20 ? 1 : 0;
    for (int value = 1; value <= 3; ++value)
      colours[value] = rgbi_colour(value * 2 + cyan_magenta_white + intensity);
    if (g_mode_control & kMonochrome) { // on an RGB monitor: cyan, red, white
      colours[1] = rgbi_colour(3 + intensity);
      colours[2] = rgbi_colour(4 + intensity);
      colours[3] = rgbi_colour(7 + intensity);
    }
  }
  uint32_t *out = picture.pixels.data();
  for (int y = 0; y < 200; ++y) {
    // Even rows start at 0 and odd rows at 0x2000, 80 bytes each; row 3, for example, starts at
    // 0x2000 + 80.
    uint32_t offset = (y & 1) * 0x2000 + (y >> 1) * 80;
    uint32_t *made = rows.take(y, offset, 80, out);
    if (made) {
      const uint8_t *row = g_memory + offset;
      uint32_t *pixel = made;
      for (int column = 0; column < 80; ++column) {
        uint8_t byte = row[column];
        if (high_resolution) {
          // The top bit is the leftmost pixel, and in 320 mode the top pair of bits is.
          for (int bit = 7; bit >= 0; --bit)
            *pixel++ = colours[byte >> bit & 1];
        } else {
          for (int shift = 6; shift >= 0; shift -= 2)
            *pixel++ = colours[byte >> shift & 3];
        }
      }
      rows.made(y, out, picture.width);
    }
    // The output advances by a full row even for rows take() skipped, so every row stays at its
    // own place in the picture.
    out += picture.width;
  }
}

} // namespace pc::video::cga
