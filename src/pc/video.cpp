/*
 * Routes video memory, port accesses and the BIOS int 10h services to the adapter named by the
 * last reset(), which is held in g_adapter. EGA and Hercules have their own code, and every other
 * adapter value, CGA and colour_text alike, is served by the CGA code. reset() must run first: it
 * resets all three adapters, puts only the chosen one's memory functions on bus::g_video and marks
 * every row changed. Mode and cursor services also rewrite the BIOS data area. scan_out_changes
 * turns the change record g_changes into per-row spans against a Picture that the caller keeps
 * from one scan to the next.
 */
#include "pc/video.h"

#include <algorithm>
#include <climits>

#include "pc/bus.h"
#include "pc/cga.h"
#include "pc/ega.h"
#include "pc/hercules.h"
#include "pc/text_mode.h"

namespace pc::video {
namespace {

// Every switch below reads this; it stays EGA until reset() names an adapter.
Adapter g_adapter = Adapter::ega;

// colour_text counts here because the CGA code serves it; on EGA and Hercules this is false, so
// set_palette does nothing there.
bool colour_card() {
  return g_adapter == Adapter::cga || g_adapter == Adapter::colour_text;
}

// Any adapter other than EGA or Hercules falls to the CGA, colour_text included.
Crtc &active_crtc() {
  switch (g_adapter) {
  case Adapter::ega:
    return ega::crtc();
  case Adapter::hercules:
    return hercules::crtc();
  default:
    return cga::crtc();
  }
}

// A null page means a graphics mode is shown; shows_graphics and scroll_up depend on that.
uint8_t *active_text_page() {
  switch (g_adapter) {
  case Adapter::ega:
    return ega::text_page();
  case Adapter::hercules:
    return hercules::text_page();
  default:
    return cga::text_page();
  }
}

// The BIOS's own record of the video state in its data area.
void record_mode(uint8_t mode, bool text, uint16_t crtc_port, uint8_t mode_control,
                 uint8_t palette) {
  bus::ram(kBiosDataSegment, 0x49) = mode;
  // Columns are 40 for modes 0, 1, 4 and 5 and 80 otherwise; for example mode 3 gives 80 and mode
  // 4 gives 40.
  bus::set_ram_word(kBiosDataSegment, 0x4A, mode == 4 || mode == 5 || mode < 2 ? 40 : 80);
  // Page size in bytes: 0x1000 for text, 0x8000 for mode 0x10 and 0x4000 for the other graphics
  // modes.
  bus::set_ram_word(kBiosDataSegment, 0x4C, text ? 0x1000 : mode == 0x10 ? 0x8000 : 0x4000);
  bus::set_ram_word(kBiosDataSegment, 0x4E, 0);
  // Every one of the eight pages has its cursor position reset to zero.
  for (uint16_t page = 0; page < 8; ++page)
    bus::set_ram_word(kBiosDataSegment, kBdaCursorPage0 + 2 * page, 0);
  // This is read after the adapter has set its mode, so the cursor shape copied below is the one
  // the mode just programmed.
  Crtc &crtc = active_crtc();
  // End line (register 11) goes to 0x60 and start line (register 10) to 0x61, the same layout
  // set_cursor_type writes.
  bus::ram(kBiosDataSegment, 0x60) = crtc.regs[11];
  bus::ram(kBiosDataSegment, 0x61) = crtc.regs[10];
  bus::ram(kBiosDataSegment, 0x62) = 0;
  bus::set_ram_word(kBiosDataSegment, 0x63, crtc_port);
  bus::ram(kBiosDataSegment, 0x65) = mode_control;
  bus::ram(kBiosDataSegment, 0x66) = palette;
}

} // namespace

void reset(Adapter adapter) {
  g_adapter = adapter;
  // All three adapters are reset whatever the choice, but only the chosen one's memory is attached
  // below.
  ega::reset();
  cga::reset();
  hercules::reset();
  switch (adapter) {
  case Adapter::ega:
    ega::attach_memory();
    break;
  case Adapter::hercules:
    hercules::attach_memory();
    break;
  default:
    cga::attach_memory();
    break;
  }
  // Everything counts as changed, so the next scan_out_changes returns every row.
  g_changes.mark_all();
}

bool read(uint32_t linear, uint8_t &value) {
  uint32_t offset;
  // A negative result means the offset is not served; the value then reads as 0xFF and false is
  // returned.
  int byte = bus::in_window(linear, offset) ? bus::g_video.read(offset) : -1;
  value = byte < 0 ? 0xFF : static_cast<uint8_t>(byte);
  return byte >= 0;
}

bool write(uint32_t linear, uint8_t value) {
  uint32_t offset;
  // The memory function runs only for addresses inside the window; a false from either step means
  // this is not video memory.
  return bus::in_window(linear, offset) && bus::g_video.write(offset, value);
}

void attach_ports(PortBus &bus) {
  switch (g_adapter) {
  case Adapter::ega:
    bus.attach(0x3B0, 0x3DF, ega::port_in, ega::port_out);
    // The graphics controller ports are attached again with their own output handlers, while their
    // input still goes through ega::port_in.
    bus.attach(0x3CE, ega::port_in, ega::gc_index_out);
    bus.attach(0x3CF, ega::port_in, ega::gc_data_out);
    break;
  case Adapter::hercules:
    bus.attach(0x3B0, 0x3DF, hercules::port_in, hercules::port_out);
    break;
  default:
    bus.attach(0x3B0, 0x3DF, cga::port_in, cga::port_out);
    break;
  }
}

bool port_in(uint16_t port, uint8_t &value) {
  bool ours = false;
  switch (g_adapter) {
  case Adapter::ega:
    ours = ega::port_in(port, value);
    break;
  case Adapter::hercules:
    ours = hercules::port_in(port, value);
    break;
  default:
    ours = cga::port_in(port, value);
    break;
  }
  // A port the adapter does not claim reads as 0xFF.
  if (!ours)
    value = 0xFF;
  return ours;
}

bool port_out(uint16_t port, uint8_t value) {
  switch (g_adapter) {
  case Adapter::ega:
    return ega::port_out(port, value);
  case Adapter::hercules:
    return hercules::port_out(port, value);
  default:
    return cga::port_out(port, value);
  }
}

void set_mode(uint8_t mode) {
  switch (g_adapter) {
  case Adapter::ega: {
    ega::Mode ega_mode;
    // Modes 0 to 3 all become the one EGA text mode and are recorded as mode 3. For example, a
    // request for mode 1 is recorded as mode 3 with 80 columns. Modes 0x10 and 0x0E choose 350 or
    // 200 lines. Any other mode returns at once, leaving the BIOS data area as it was.
    if (mode <= 3)
      ega_mode = ega::Mode::text;
    else if (mode == 0x10)
      ega_mode = ega::Mode::lines350;
    else if (mode == 0x0E)
      ega_mode = ega::Mode::lines200;
    else
      return; // a mode this machine's BIOS does not offer
    ega::set_mode(ega_mode);
    // The CRTC port 0x3D4, mode control 0x29 and palette 0x30 are fixed on EGA whatever the mode.
    record_mode(ega_mode == ega::Mode::text ? 3 : mode, ega_mode == ega::Mode::text, 0x3D4, 0x29,
                0x30);
    break;
  }
  case Adapter::hercules:
    // The monochrome card has one text mode, whatever number is asked for.
    hercules::set_text_mode();
    // Recorded as mode 7 whatever was asked, so the data area shows 80 columns, a 0x1000-byte page
    // and the CRTC at 0x3B4.
    record_mode(7, true, 0x3B4, hercules::mode_control(), 0);
    break;
  default:
    // A mode the CGA code refuses leaves both the card and the data area unchanged.
    if (!cga::set_mode(mode))
      return;
    record_mode(mode, mode <= 3, 0x3D4, cga::mode_control(), cga::colour_select());
    break;
  }
}

void set_cursor_type(uint8_t start, uint8_t end) {
  Crtc &crtc = active_crtc();
  // Start goes in register 10 and end in register 11. The screen is marked changed because the
  // cursor shape is part of the text picture.
  crtc.regs[10] = start;
  crtc.regs[11] = end;
  g_changes.mark_all();
  bus::ram(kBiosDataSegment, 0x60) = end;
  bus::ram(kBiosDataSegment, 0x61) = start;
}

void set_palette(uint8_t id, uint8_t value) {
  if (colour_card()) {
    cga::set_palette(id, value);
    // The data area copy follows the colour select register as it stands after the change.
    bus::ram(kBiosDataSegment, 0x66) = cga::colour_select();
  }
}

void scroll_up(uint8_t lines, uint8_t attribute, uint8_t left, uint8_t top, uint8_t right,
               uint8_t bottom) {
  // In a graphics mode there is no text page, so only the change marking happens.
  if (uint8_t *page = active_text_page())
    text::scroll_up(page, lines, attribute, left, top, right, bottom);
  g_changes.mark_all();
}

namespace {

// An empty RowSelect scans every row; a filled one limits the adapter to the rows g_changes names.
void scan_out(Picture &picture, const RowSelect &rows) {
  switch (g_adapter) {
  case Adapter::ega:
    ega::scan_out(picture, rows);
    break;
  case Adapter::hercules:
    hercules::scan_out(picture, rows);
    break;
  default:
    cga::scan_out(picture, rows);
    break;
  }
}

// More rows, and more columns, than any picture has.
constexpr size_t kMaxRows = 1024;
// Length of the static scratch row handed to the adapter in scan_out_changes.
constexpr size_t kMaxColumns = 1024;

bool same_text_row(const TextScreen &a, const TextScreen &b, int row) {
  const uint16_t *p = a.cells + row * text::kColumns, *q = b.cells + row * text::kColumns;
  // A change of the monochrome flag makes every row count as different.
  return std::equal(p, p + text::kColumns, q) && a.monochrome == b.monochrome;
}

// Any difference in visibility, position or shape counts.
bool same_cursor(const TextScreen &a, const TextScreen &b) {
  return a.cursor_visible == b.cursor_visible && a.cursor_column == b.cursor_column &&
         a.cursor_row == b.cursor_row && a.cursor_start == b.cursor_start &&
         a.cursor_end == b.cursor_end;
}

} // namespace

bool shows_graphics() {
  return active_text_page() == nullptr;
}

Picture scan_out() {
  Picture picture;
  scan_out(picture, RowSelect{});
  return picture;
}

bool scan_out_changes(Picture &picture, std::vector<RowSpan> &changed) {
  // The picture holds the previous scan on entry. A default graphics picture of width 0 marks the
  // first call.
  bool never_scanned = picture.kind == Picture::Kind::graphics && picture.width == 0;
  // When nothing has been marked since the last scan, the function returns false and leaves
  // picture and changed untouched.
  if (!never_scanned && !g_changes.any())
    return false;
  // The old kind, geometry and text screen are kept so they can be compared with the new scan.
  const Picture::Kind kind = picture.kind;
  const int width = picture.width, height = picture.height;
  const bool hercules = picture.hercules;
  const TextScreen text = picture.text;
  // Cleared before scanning, so the flag is true afterwards only if this scan sets it.
  picture.hercules = false;
  // Rows the adapter fills at once (a display switched off) name all their
  // columns.
  changed.assign(kMaxRows, RowSpan{0, INT_MAX});
  // Filtering is used only when a previous picture exists and only some rows were marked;
  // otherwise the whole screen is scanned.
  bool filtered = !never_scanned && !g_changes.all();
  static uint32_t aside[kMaxColumns];
  scan_out(picture, RowSelect{filtered ? &g_changes : nullptr, &changed, aside});
  // Cleared after the scan, so marks made from here on count toward the next call.
  g_changes.clear();
  bool all = never_scanned || kind != picture.kind || hercules != picture.hercules ||
             (picture.kind == Picture::Kind::graphics &&
              (width != picture.width || height != picture.height));
  // A filtered scan keeps the old contents in the rows it skipped, and those do not fit a new kind
  // or size, so every row is scanned again.
  if (all && filtered)
    scan_out(picture, RowSelect{}); // a new geometry: every row anew
  if (picture.kind == Picture::Kind::graphics) {
    // Spans are cut to the picture's height and clipped to its width. For example, {0, INT_MAX} on
    // a 320-wide picture becomes {0, 320}.
    changed.resize(static_cast<size_t>(picture.height));
    for (RowSpan &span : changed)
      span =
          all ? RowSpan{0, picture.width} : RowSpan{span.first, std::min(span.end, picture.width)};
  } else {
    // The text page is small: compare it row by row.
    changed.assign(text::kRows, all || !filtered ? RowSpan{0, text::kColumns} : RowSpan{});
    auto mark = [&](int row) { changed[static_cast<size_t>(row)] = RowSpan{0, text::kColumns}; };
    for (int row = 0; row < text::kRows; ++row)
      if (!same_text_row(text, picture.text, row))
        mark(row);
    // When the cursor changes, the rows of both the old and the new cursor are redrawn, if each
    // was visible.
    if (!same_cursor(text, picture.text)) {
      if (text.cursor_visible)
        mark(text.cursor_row);
      if (picture.text.cursor_visible)
        mark(picture.text.cursor_row);
    }
  }
  // The result is true only if at least one row has a non-empty span.
  return std::any_of(changed.begin(), changed.end(), [](RowSpan span) { return !span.empty(); });
}

} // namespace pc::video
