/*
 * Answers ChangeMap's queries and does RowSelect's row compare. any and any_in check the all flag
 * first and then the flags of the 64-byte chunks. copy_changes trims the pixels that match from
 * both ends of a row and copies only what lies between.
 */
#include "pc/changes.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace pc::video {

bool ChangeMap::any() const {
  return all_ ||
         std::any_of(std::begin(chunks_), std::end(chunks_), [](uint8_t c) { return c != 0; });
}

bool ChangeMap::any_in(uint32_t offset, uint32_t length) const {
  if (all_)
    return true;
  if (length == 0)
    return false;
  // Both ends are reduced to 64 KiB before the shift, so a range past 0xFFFF wraps: offset 0xFFC0
  // with length 0x80 checks chunk 1023 and then chunk 0.
  uint32_t first = (offset & 0xFFFF) >> kChunkShift;
  uint32_t last = ((offset + length - 1) & 0xFFFF) >> kChunkShift;
  for (uint32_t chunk = first;; chunk = (chunk + 1) & (kChunks - 1)) {
    if (chunks_[chunk])
      return true;
    if (chunk == last)
      return false;
  }
}

void ChangeMap::clear() {
  std::fill(std::begin(chunks_), std::end(chunks_), uint8_t{0});
  all_ = false;
}

// Eight pixels a compare where the rows are the same, from either end.
RowSpan RowSelect::copy_changes(const uint32_t *made, uint32_t *row, int first, int end) {
  while (end - first >= 8 && std::memcmp(made + first, row + first, 32) == 0)
    first += 8;
  while (first < end && made[first] == row[first])
    ++first;
  if (first == end)
    return {};
  while (end - first >= 8 && std::memcmp(made + end - 8, row + end - 8, 32) == 0)
    end -= 8;
  // This needs no lower bound, because the forward scan stopped on a differing pixel at first, so
  // end can fall no lower than first + 1.
  while (made[end - 1] == row[end - 1])
    --end;
  std::memcpy(row + first, made + first, static_cast<size_t>(end - first) * 4);
  return {first, end};
}

} // namespace pc::video
