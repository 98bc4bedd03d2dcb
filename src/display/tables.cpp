#include "display/tables.h"

#include "display/build.h"
#include "display/display.h"

namespace {

using RowTable = std::array<uint16_t, kRowTableSize>;

// Row y at y x bytes_per_row.
constexpr RowTable linear_rows(int bytes_per_row) {
  RowTable rows{};
  for (int y = 0; y < kRowTableSize; ++y)
    rows[y] = static_cast<uint16_t>(y * bytes_per_row);
  return rows;
}

// Rows interleaved over banks of 0x2000 bytes: row y lies in bank y mod banks.
constexpr RowTable banked_rows(int banks, int bytes_per_row) {
  RowTable rows{};
  for (int y = 0; y < kRowTableSize; ++y)
    rows[y] = static_cast<uint16_t>((y % banks) * 0x2000 + (y / banks) * bytes_per_row);
  return rows;
}

constexpr auto kEgaRows = linear_rows(80);
constexpr auto kHerculesRows = banked_rows(4, 90);
constexpr auto kCgaRows = banked_rows(2, 80);

} // namespace

const uint16_t *g_row_offset = kEgaRows.data();
int g_row_bytes = 80;
uint16_t g_video_segment = 0xA000;
// Declared with the display operations; every back-end reads them.
uint8_t g_draw_colour = 0;
uint8_t g_background_byte = 0x10;

void select_display_tables(const Build &build) {
  switch (build.adapter) {
  case DisplayAdapter::ega_hi:
  case DisplayAdapter::ega_lo:
    g_row_offset = kEgaRows.data();
    g_video_segment = 0xA000;
    break;
  case DisplayAdapter::hercules:
    g_row_offset = kHerculesRows.data();
    g_video_segment = 0xB000;
    break;
  case DisplayAdapter::cga:
    g_row_offset = kCgaRows.data();
    g_video_segment = 0xB800;
    break;
  }
  g_row_bytes = build.screen_units / 4;
}
