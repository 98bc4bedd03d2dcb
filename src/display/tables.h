// The address tables of the drawing operations and the state of the adapter
// they draw on. Drawing finds every address by lookup, never by multiplying.
//
// The tables run on past the screen (rows up to 1023, units up to 511) by the
// same rules, and lookups wrap into them, so a caller that strays off the
// screen draws into neighbouring video memory as the adapter would, never
// outside the tables.
#pragma once
#include <array>
#include <cstdint>

constexpr int kRowTableSize = 1024;
constexpr int kUnitTableSize = 512;

namespace display_tables {
template <typename F> constexpr std::array<uint8_t, kUnitTableSize> unit_table(F entry) {
  std::array<uint8_t, kUnitTableSize> table{};
  for (int x = 0; x < kUnitTableSize; ++x)
    table[x] = static_cast<uint8_t>(entry(x));
  return table;
}
inline constexpr auto kUnitByte = unit_table([](int x) { return x / 4; });
inline constexpr auto kUnitShift = unit_table([](int x) { return (x % 4) * 2; });
inline constexpr auto kUnitMask = unit_table([](int x) { return 0xC0 >> ((x % 4) * 2); });
} // namespace display_tables

// Offset of each row's first byte in video memory, for the selected build.
extern const uint16_t *g_row_offset;
// Bytes in one row of video memory: 80, or 90 on Hercules.
extern int g_row_bytes;
// Segment that all drawing goes to, chosen by set_graphics_mode.
extern uint16_t g_video_segment;

inline uint16_t row_offset(int y) {
  return g_row_offset[y & (kRowTableSize - 1)];
}
// A unit's byte in its row (x / 4), its bit shift counted from the most
// significant bit ((x mod 4) x 2) and its two-bit mask; four units to a byte
// on every adapter.
inline uint8_t unit_byte(int x) {
  return display_tables::kUnitByte[x & (kUnitTableSize - 1)];
}
inline uint8_t unit_shift(int x) {
  return display_tables::kUnitShift[x & (kUnitTableSize - 1)];
}
inline uint8_t unit_mask(int x) {
  return display_tables::kUnitMask[x & (kUnitTableSize - 1)];
}

// Points the tables at those of the build's adapter.
struct Build;
void select_display_tables(const Build &build);
