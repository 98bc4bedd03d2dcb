#include "pc/changes.h"

#include <algorithm>
#include <iterator>

namespace pc::video {

bool ChangeMap::any() const {
  return all_ || std::any_of(std::begin(bits_), std::end(bits_), [](uint64_t w) { return w != 0; });
}

bool ChangeMap::any_in(uint32_t offset, uint32_t length) const {
  if (all_)
    return true;
  if (length == 0)
    return false;
  uint32_t first = (offset & 0xFFFF) >> kChunkShift;
  uint32_t last = ((offset + length - 1) & 0xFFFF) >> kChunkShift;
  for (uint32_t chunk = first;; chunk = (chunk + 1) & ((0x10000 >> kChunkShift) - 1)) {
    if (bits_[chunk >> 6] >> (chunk & 63) & 1)
      return true;
    if (chunk == last)
      return false;
  }
}

void ChangeMap::clear() {
  std::fill(std::begin(bits_), std::end(bits_), uint64_t{0});
  all_ = false;
}

} // namespace pc::video
