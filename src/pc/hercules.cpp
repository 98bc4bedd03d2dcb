/*
 * Models a Hercules card's 64 KiB of memory as two 32 KiB pages, its mode control and
 * configuration registers, and its 6845, and turns them into a Picture. The bus reaches the memory
 * through read and write, which refuse page 1 unless the configuration switch enables it. The
 * ports update the CRTC and the two registers and mark the whole picture changed. scan_out hands
 * text to the text module and draws graphics itself, one bit per pixel.
 */
#include "pc/hercules.h"

#include <algorithm>
#include <cstring>

#include "pc/bus.h"
#include "pc/text_mode.h"

namespace pc::video::hercules {
namespace {

constexpr uint32_t kBase = 0xB0000;
// Page 1 sits at offset kPageSize in g_memory, so a bus offset from kBase indexes g_memory
// directly.
constexpr uint32_t kPageSize = 0x8000;

uint8_t g_memory[2 * kPageSize];
// Only the low two bits are kept, from a write to 0x3BF.
uint8_t g_config;
uint8_t g_mode_control;
Crtc g_crtc;

// Configuration switch bits.
constexpr uint8_t kAllowGraphics = 0x01;
constexpr uint8_t kEnablePage1 = 0x02;
// Mode control bits.
constexpr uint8_t kGraphics = 0x02;
constexpr uint8_t kDisplayOn = 0x08;
constexpr uint8_t kPage1 = 0x80;

constexpr int kDefaultWidth = 720;
constexpr int kDefaultHeight = 348;

// Page 0 always answers; offsets 0x8000..0xFFFF answer only while the switch enables page 1.
bool mapped(uint32_t offset) {
  return offset < kPageSize || (offset < 2 * kPageSize && (g_config & kEnablePage1));
}

// Selects the page shown, not the page written; text_page always gives page 0.
const uint8_t *shown_page() {
  return g_memory + (g_mode_control & kPage1 ? kPageSize : 0);
}

void scan_out_graphics(Picture &picture, const RowSelect &select) {
  picture.kind = Picture::Kind::graphics;
  picture.hercules = true;
  int columns = g_crtc.regs[1];     // characters of 16 pixels, 2 bytes each
  int rows = g_crtc.regs[6] & 0x7F; // character rows
  int lines_per_row = (g_crtc.regs[9] & 0x1F) + 1;
  // With at most 4 lines per row, the interleaved banks (up to 3 × 0x2000) stay inside one page.
  bool sane = columns > 0 && columns <= 64 && rows > 0 && lines_per_row <= 4;
  bool on = (g_mode_control & kDisplayOn) && sane;
  picture.width = on ? columns * 16 : kDefaultWidth;
  picture.height = on ? rows * lines_per_row : kDefaultHeight;
  picture.pixels.resize(picture.width * picture.height);
  if (!on) {
    std::fill(picture.pixels.begin(), picture.pixels.end(), 0u);
    return;
  }
  const uint8_t *page = shown_page();
  uint32_t *out = picture.pixels.data();
  int bytes_per_row = columns * 2;
  int start = g_crtc.start_address() * 2;
  for (int y = 0; y < picture.height; ++y) {
    // Each scan line of a character row comes from its own bank. With 45 columns (90 bytes) and 4
    // lines per row, line y = 5 reads bank 1, character row 1: 0x2000 + start + 90.
    int row = (y % lines_per_row) * 0x2000 + start + (y / lines_per_row) * bytes_per_row;
    uint32_t page_start = static_cast<uint32_t>(page - g_memory);
    // first is the row's place in the page; a span running past the page end is reported as the
    // whole page.
    uint32_t first = row & (kPageSize - 1), length = static_cast<uint32_t>(bytes_per_row);
    if (first + length > kPageSize) // the row wraps inside the page: look at all of it
      first = 0, length = kPageSize;
    // The line is drawn only when take gives a buffer; otherwise the earlier pixels stay.
    uint32_t *made = select.take(y, page_start + first, length, out);
    if (made) {
      uint32_t *pixel = made;
      for (int i = 0; i < bytes_per_row; ++i) {
        uint8_t byte = page[(row + i) & (kPageSize - 1)];
        for (int bit = 7; bit >= 0; --bit)
          *pixel++ = byte >> bit & 1 ? 0xFFFFFF : 0;
      }
      select.made(y, out, picture.width);
    }
    out += picture.width;
  }
}

} // namespace

// Clearing the switch first makes set_text_mode's mode write lose the graphics and page 1 bits.
void reset() {
  g_config = 0;
  g_crtc = Crtc{};
  std::memset(g_memory, 0, sizeof g_memory);
  set_text_mode();
}

void set_text_mode() {
  static constexpr uint8_t kText[16] = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19,
                                        0x02, 0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00};
  // 0x28 goes through port_out so that the switch masking applies; the display on bit is set, and
  // the graphics and page 1 bits are clear.
  port_out(0x3B8, 0x28);
  g_crtc.load(kText);
  text::clear(g_memory, kPageSize / 2);
  g_changes.mark_all();
}

namespace {

// -1 tells the bus that no memory answers at this offset.
int read(uint32_t offset) {
  return mapped(offset) ? g_memory[offset] : -1;
}

bool write(uint32_t offset, uint8_t value) {
  if (!mapped(offset))
    return false;
  g_memory[offset] = value;
  g_changes.mark(offset);
  return true;
}

} // namespace

void attach_memory() {
  bus::g_video = {bus::g_video.cost, kBase, 2 * kPageSize, read, write};
}

bool port_in(uint16_t port, uint8_t &value) {
  if (port >= 0x3B0 && port <= 0x3B7) {
    // Odd ports read the CRTC data register; even ports read 0xFF.
    value = port & 1 ? g_crtc.read() : 0xFF;
  } else if (port == 0x3BA) {
    Beam beam = beam_at_now(18430, 370, 348);
    // Bit 7 is low during the vertical retrace on this card.
    value = (beam.display_off ? 0x01 : 0) | (beam.vertical_retrace ? 0 : 0x80);
  } else if (port == 0x3B8 || port == 0x3BF) {
    value = 0xFF; // write-only
  } else {
    return false;
  }
  return true;
}

// Even ports choose the CRTC index and odd ports write its data. Any register write that can
// change the picture marks all of it changed; choosing an index does not.
bool port_out(uint16_t port, uint8_t value) {
  if (port >= 0x3B0 && port <= 0x3B7) {
    if (port & 1)
      g_crtc.write(value);
    else
      g_crtc.select(value);
  } else if (port == 0x3B8) {
    // The configuration switch locks the graphics and page 1 bits at 0.
    if (!(g_config & kAllowGraphics))
      value &= ~kGraphics;
    if (!(g_config & kEnablePage1))
      value &= ~kPage1;
    // The stored value stays masked: enabling graphics on 0x3BF later does not bring back a bit
    // dropped here until the mode is written again.
    g_mode_control = value;
  } else if (port == 0x3BF) {
    g_config = value & 3;
  } else {
    return port == 0x3BA; // no register behind a write to the status port
  }
  if ((port <= 0x3B7 && (port & 1)) || port == 0x3B8 || port == 0x3BF)
    g_changes.mark_all();
  return true;
}

Crtc &crtc() {
  return g_crtc;
}
uint8_t *text_page() {
  return g_mode_control & kGraphics ? nullptr : g_memory;
}
uint8_t mode_control() {
  return g_mode_control;
}

void scan_out(Picture &picture, const RowSelect &rows) {
  // The graphics bit can only be set while the switch allows graphics, because port_out masks it
  // otherwise.
  if (g_mode_control & kGraphics) {
    scan_out_graphics(picture, rows);
    return;
  }
  picture.kind = Picture::Kind::text;
  picture.hercules = true;
  if (g_mode_control & kDisplayOn)
    text::scan_out(shown_page(), g_crtc, true, picture.text);
  else
    text::blank(true, picture.text);
}

} // namespace pc::video::hercules
