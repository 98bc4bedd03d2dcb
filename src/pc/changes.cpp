#include "pc/changes.h"

#include <algorithm>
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

} // namespace pc::video
