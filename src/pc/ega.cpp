#include "pc/ega.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "pc/bus.h"
#include "pc/changes.h"
#include "pc/palette.h"
#include "pc/text_mode.h"

namespace pc::video::ega {
namespace {

// One 32-bit word per address: plane p in byte p. The four latches are one
// such word too, so a read or a write is a handful of word operations.
uint32_t g_planes[0x10000];
uint32_t g_latches;
uint8_t g_text[0x8000]; // alphanumeric modes: characters and attributes

uint8_t g_gc_index;
uint8_t g_gc[9];
uint8_t g_seq_index;
uint8_t g_seq[5];
uint8_t g_attribute[0x14];
uint8_t g_attribute_index;
bool g_attribute_expects_data;
Crtc g_crtc;
Mode g_mode;

// Derived from the registers whenever one is written.
uint32_t g_window_base;
uint32_t g_window_size;
bool g_alphanumeric;
uint32_t g_set_reset;        // per plane all ones where Set/Reset says 1 and it is enabled
uint32_t g_enable_set_reset; // per plane all ones where Set/Reset is enabled
uint32_t g_cpu_planes;       // the others: the planes that take the processor's data
uint32_t g_color_compare;
uint32_t g_color_dont_care;
uint32_t g_bit_mask;
uint32_t g_map_mask;
int g_rotate;
int g_function;
int g_read_map_shift;
int g_write_mode;
int g_write_path; // rotated * 16 + write mode * 4 + function
bool g_read_compare;
// Whether this card's memory is the one on the bus (it is the fitted adapter).
bool g_on_bus;

// Bit p of the low nibble becomes byte p of all ones.
constexpr auto kPlanesOf = [] {
  std::array<uint32_t, 16> table{};
  for (unsigned nibble = 0; nibble < 16; ++nibble)
    table[nibble] = (nibble & 1 ? 0x000000FFu : 0) | (nibble & 2 ? 0x0000FF00u : 0) |
                    (nibble & 4 ? 0x00FF0000u : 0) | (nibble & 8 ? 0xFF000000u : 0);
  return table;
}();
constexpr uint32_t planes_of(unsigned bits) {
  return kPlanesOf[bits & 15];
}
constexpr uint32_t all_planes(uint8_t byte) {
  return byte * 0x01010101u;
}

void attach_accesses();

int write_path() {
  return (g_rotate != 0) << 4 | g_write_mode << 2 | g_function;
}

void derive_set_reset(uint8_t set_reset, uint8_t enable) {
  g_enable_set_reset = planes_of(enable);
  g_cpu_planes = ~g_enable_set_reset;
  g_set_reset = planes_of(set_reset) & g_enable_set_reset;
}

// Each register write updates only what depends on that register.
void derive_gc(int index) {
  switch (index) {
  case 0:
  case 1:
    derive_set_reset(g_gc[0], g_gc[1]);
    break;
  case 2:
    g_color_compare = planes_of(g_gc[2]);
    break;
  case 3:
    g_rotate = g_gc[3] & 7;
    g_function = g_gc[3] >> 3 & 3;
    g_write_path = write_path();
    attach_accesses();
    break;
  case 4:
    g_read_map_shift = (g_gc[4] & 3) * 8;
    break;
  case 5:
    g_write_mode = g_gc[5] & 3;
    g_write_path = write_path();
    g_read_compare = g_gc[5] & 8;
    attach_accesses();
    break;
  case 6: {
    static constexpr uint32_t kBase[4] = {0xA0000, 0xA0000, 0xB0000, 0xB8000};
    static constexpr uint32_t kSize[4] = {0x20000, 0x10000, 0x8000, 0x8000};
    g_alphanumeric = !(g_gc[6] & 1);
    g_window_base = kBase[g_gc[6] >> 2 & 3];
    g_window_size = kSize[g_gc[6] >> 2 & 3];
    attach_accesses();
    g_changes.mark_all(); // text or graphics
    break;
  }
  case 7:
    g_color_dont_care = planes_of(g_gc[7]);
    break;
  case 8:
    g_bit_mask = all_planes(g_gc[8]);
    break;
  default:
    break;
  }
}

void derive_all() {
  for (int index = 0; index < 9; ++index)
    derive_gc(index);
  g_map_mask = planes_of(g_seq[2]);
}

// Mode 0's data: the processor's byte rotated, in the planes Set/Reset
// leaves to it.
template <bool kRotated> uint32_t processor_data(uint8_t value) {
  uint8_t byte = kRotated ? std::rotr(value, g_rotate) : value;
  return (all_planes(byte) & g_cpu_planes) | g_set_reset;
}

void store(uint32_t offset, uint32_t value) {
  uint32_t &cell = g_planes[offset & 0xFFFF];
  cell = (cell & ~g_map_mask) | (value & g_map_mask);
  g_changes.mark(offset);
}

void attribute_out(uint8_t value) {
  if (!g_attribute_expects_data) {
    g_attribute_index = value & 0x1F;
  } else if (g_attribute_index < sizeof g_attribute) {
    g_attribute[g_attribute_index] = value;
    g_changes.mark_all();
  }
  g_attribute_expects_data = !g_attribute_expects_data;
}

} // namespace

void reset() {
  g_on_bus = false;
  std::memset(g_gc, 0, sizeof g_gc);
  std::memset(g_seq, 0, sizeof g_seq);
  g_gc_index = g_seq_index = 0;
  g_crtc = Crtc{};
  set_mode(Mode::text);
}

void set_mode(Mode mode) {
  g_mode = mode;
  bool text = mode == Mode::text;
  // Set/Reset, Enable Set/Reset, Color Compare, Rotate/Function, Read Map,
  // Mode, Miscellaneous, Color Don't Care, Bit Mask.
  static constexpr uint8_t kGraphicsGc[9] = {0, 0, 0, 0, 0, 0x00, 0x05, 0x0F, 0xFF};
  static constexpr uint8_t kTextGc[9] = {0, 0, 0, 0, 0, 0x10, 0x0E, 0x00, 0xFF};
  std::memcpy(g_gc, text ? kTextGc : kGraphicsGc, sizeof g_gc);
  g_seq[2] = text ? 0x03 : 0x0F;
  g_seq[4] = text ? 0x03 : 0x06;
  std::memcpy(g_attribute, mode == Mode::lines200 ? kEga200LineDefaultPalette : kEgaDefaultPalette,
              16);
  g_attribute[0x10] = text ? 0x08 : 0x01;
  g_attribute[0x11] = 0;
  g_attribute[0x12] = 0x0F;
  g_attribute[0x13] = 0;
  g_attribute_expects_data = false;
  static constexpr uint8_t kText[16] = {0x5B, 0x4F, 0x53, 0x37, 0x52, 0x00, 0x6C, 0x1F,
                                        0x00, 0x0D, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
  static constexpr uint8_t k350[16] = {0x5B, 0x4F, 0x53, 0x37, 0x52, 0x00, 0x6C, 0x1F,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  static constexpr uint8_t k200[16] = {0x70, 0x4F, 0x59, 0x2D, 0x5E, 0x06, 0x04, 0x11,
                                       0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  g_crtc.load(text ? kText : mode == Mode::lines350 ? k350 : k200);
  std::memset(g_planes, 0, sizeof g_planes);
  g_latches = 0;
  text::clear(g_text, sizeof g_text / 2);
  derive_all();
  g_changes.mark_all();
}

Mode mode() {
  return g_mode;
}

namespace {

// The memory accesses, one function for each way the registers set: the
// bus calls the one for the registers as they are (attach_accesses), with
// the offset in the window the Miscellaneous register maps.

// Alphanumeric modes: the text page.
int read_text(uint32_t offset) {
  return g_text[offset & 0x7FFF];
}
bool write_text(uint32_t offset, uint8_t value) {
  g_text[offset & 0x7FFF] = value;
  g_changes.mark(offset & 0x7FFF);
  return true;
}

// Read mode 0: the latches' byte of the plane Read Map Select names.
int read_plane(uint32_t offset) {
  g_latches = g_planes[offset & 0xFFFF];
  return static_cast<uint8_t>(g_latches >> g_read_map_shift);
}

// Read mode 1: a bit set where the pixel's colour matches Color Compare.
int read_compare(uint32_t offset) {
  g_latches = g_planes[offset & 0xFFFF];
  uint32_t differ = (g_latches ^ g_color_compare) & g_color_dont_care;
  differ |= differ >> 16;
  differ |= differ >> 8;
  return static_cast<uint8_t>(~differ);
}

// Rotated * 16 + write mode * 4 + function (replace, AND, OR, XOR with the
// latches).
template <int kPath> bool write_planes(uint32_t offset, uint8_t value) {
  constexpr int kMode = kPath / 4 % 4, kFunction = kPath % 4;
  uint32_t latches = g_latches;
  if constexpr (kMode == 1) {
    store(offset, latches); // the latches as they are
  } else if constexpr (kMode == 0 || kMode == 2) {
    // Mode 0: the processor's byte; mode 2: each plane all of the byte's
    // bit for it.
    uint32_t data = kMode == 0 ? processor_data<(kPath >= 16)>(value) : planes_of(value);
    if constexpr (kFunction == 1)
      data &= latches;
    else if constexpr (kFunction == 2)
      data |= latches;
    else if constexpr (kFunction == 3)
      data ^= latches;
    store(offset, (data & g_bit_mask) | (latches & ~g_bit_mask));
  } // 3 is not an EGA write mode: nothing is stored
  return true;
}

template <size_t... kPaths> constexpr auto write_functions(std::index_sequence<kPaths...>) {
  return std::array<bool (*)(uint32_t, uint8_t), sizeof...(kPaths)>{write_planes<kPaths>...};
}
constexpr auto kWritePlanes = write_functions(std::make_index_sequence<32>());

void attach_accesses() {
  if (!g_on_bus)
    return;
  bus::g_video.start = g_window_base;
  bus::g_video.size = g_window_size;
  if (g_alphanumeric) {
    bus::g_video.read = read_text;
    bus::g_video.write = write_text;
  } else {
    bus::g_video.read = g_read_compare ? read_compare : read_plane;
    bus::g_video.write = kWritePlanes[g_write_path];
  }
}

} // namespace

void attach_memory() {
  g_on_bus = true;
  attach_accesses();
}

bool port_in(uint16_t port, uint8_t &value) {
  switch (port) {
  case 0x3C0:
  case 0x3C4:
  case 0x3C5:
  case 0x3CE:
  case 0x3CF:
  case 0x3D4:
    value = 0xFF; // write-only registers
    return true;
  case 0x3C2:
    value = 0x70; // input status 0: switch sense and feature inputs idle
    return true;
  case 0x3D5:
    value = g_crtc.read();
    return true;
  case 0x3DA: {
    g_attribute_expects_data = false;
    int lines = g_mode == Mode::lines200 ? 200 : 350;
    Beam beam =
        g_mode == Mode::lines200 ? beam_at_now(15700, 262, lines) : beam_at_now(21850, 366, lines);
    value = (beam.display_off ? 0x01 : 0) | (beam.vertical_retrace ? 0x08 : 0);
    return true;
  }
  default:
    return false;
  }
}

bool port_out(uint16_t port, uint8_t value) {
  switch (port) {
  case 0x3C0:
    attribute_out(value);
    return true;
  case 0x3C2:
  case 0x3DA: // miscellaneous output, feature control: nothing to model
    return true;
  case 0x3C4:
    g_seq_index = value & 7;
    return true;
  case 0x3C5:
    if (g_seq_index < sizeof g_seq)
      g_seq[g_seq_index] = value;
    g_map_mask = planes_of(g_seq[2]);
    if (g_seq_index != 2) // clocking and memory mode shape the picture
      g_changes.mark_all();
    return true;
  case 0x3CE:
    return gc_index_out(port, value);
  case 0x3CF:
    return gc_data_out(port, value);
  case 0x3D4:
    g_crtc.select(value);
    return true;
  case 0x3D5:
    g_crtc.write(value);
    g_changes.mark_all();
    return true;
  default:
    return false;
  }
}

bool gc_index_out(uint16_t, uint8_t value) {
  g_gc_index = value & 15;
  return true;
}

bool gc_data_out(uint16_t, uint8_t value) {
  // The two written most first: the bit mask, twice for every byte drawn,
  // and Enable Set/Reset, for every pixel plotted.
  if (g_gc_index == 8) {
    g_gc[8] = value;
    g_bit_mask = all_planes(value);
  } else if (g_gc_index == 1) {
    if (value != g_gc[1]) { // a plot sets it to the colour it already has
      g_gc[1] = value;
      derive_set_reset(g_gc[0], value);
    }
  } else if (g_gc_index < sizeof g_gc) {
    g_gc[g_gc_index] = value;
    derive_gc(g_gc_index);
  }
  return true;
}

Crtc &crtc() {
  return g_crtc;
}

uint8_t *text_page() {
  return g_alphanumeric ? g_text : nullptr;
}

void scan_out(Picture &picture, const RowSelect &rows) {
  if (g_alphanumeric) {
    picture.kind = Picture::Kind::text;
    text::scan_out(g_text, g_crtc, false, picture.text);
    return;
  }
  bool lines350 = g_mode != Mode::lines200;
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) {
    int value = g_attribute[i] & 0x3F;
    colours[i] = lines350 ? ega_colour(value) : ega_200_line_colour(value);
  }
  uint32_t plane_enable = planes_of(g_attribute[0x12] & 15);
  // Each bit of a plane byte moved to the low bit of its pixel's nibble,
  // leftmost pixel in the lowest nibble.
  static const auto kSpread = [] {
    std::array<uint32_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
      for (int bit = 0; bit < 8; ++bit)
        if (byte >> (7 - bit) & 1)
          table[byte] |= 1u << (4 * bit);
    return table;
  }();
  picture.kind = Picture::Kind::graphics;
  picture.width = 640;
  picture.height = lines350 ? 350 : 200;
  picture.pixels.resize(picture.width * picture.height);
  // A picture kept up to date remembers what each 8 pixels were made from.
  std::vector<uint32_t> &from = picture.made_from;
  const size_t groups = static_cast<size_t>(picture.height) * 80;
  bool known = false;
  if (rows.changed) {
    uint32_t with[17];
    std::copy(colours, colours + 16, with);
    with[16] = plane_enable;
    known = from.size() == groups &&
            std::equal(with, with + 17, picture.made_with.begin(), picture.made_with.end());
    if (!known) {
      from.assign(groups, 0);
      picture.made_with.assign(with, with + 17);
    }
  } else {
    from.clear(); // the pixels are made whole, and nothing is known of them
    picture.made_with.clear();
  }
  uint32_t *out = picture.pixels.data();
  int start = g_crtc.start_address();
  for (int y = 0; y < picture.height; ++y, out += picture.width) {
    uint32_t *made = rows.take(y, static_cast<uint32_t>(start + y * 80), 80, out);
    if (!made)
      continue;
    uint32_t *seen = from.empty() ? nullptr : &from[static_cast<size_t>(y) * 80];
    auto at = [&](int column) {
      return g_planes[(start + y * 80 + column) & 0xFFFF] & plane_enable;
    };
    int first = 0, end = 80;
    if (known) {
      while (first < end && at(first) == seen[first])
        ++first;
      while (end > first && at(end - 1) == seen[end - 1])
        --end;
    }
    for (int column = first; column < end; ++column) {
      uint32_t bits = at(column);
      if (seen)
        seen[column] = bits;
      uint32_t nibbles = kSpread[bits & 0xFF] | kSpread[bits >> 8 & 0xFF] << 1 |
                         kSpread[bits >> 16 & 0xFF] << 2 | kSpread[bits >> 24] << 3;
      uint32_t *pixel = made + 8 * column;
      for (int i = 0; i < 8; ++i, nibbles >>= 4)
        *pixel++ = colours[nibbles & 15];
    }
    rows.made(y, out, 8 * first, 8 * end);
  }
}

} // namespace pc::video::ega
