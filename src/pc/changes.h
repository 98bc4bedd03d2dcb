// Which parts of the picture changed since the window last looked: the
// adapters mark every byte of video memory they store (one flag byte per 64
// bytes of a 64 KiB space: a shift and a store) and everything at once when
// a register that shapes the whole picture is written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/picture.h"

namespace pc::video {

class ChangeMap {
public:
  void mark(uint32_t offset) { chunks_[(offset & 0xFFFF) >> kChunkShift] = 1; }
  void mark_all() { all_ = true; }
  bool all() const { return all_; }
  bool any() const;
  // Any byte of [offset, offset + length) marked, wrapping at 64 KiB.
  bool any_in(uint32_t offset, uint32_t length) const;
  void clear();

private:
  static constexpr int kChunkShift = 6;
  static constexpr uint32_t kChunks = 0x10000 >> kChunkShift;
  uint8_t chunks_[kChunks] = {};
  bool all_ = true;
};

inline ChangeMap g_changes;

// What an adapter's scan-out does with each row: every row, or only the
// rows whose memory changed. With `changed`, a row is made aside, compared
// with the one the picture holds, and only the columns that differ are
// copied and named: a row drawn again as it was (XOR drawing erases and
// draws again) names none, and the picture is written only where it
// changed.
struct RowSelect {
  const ChangeMap *changes = nullptr; // null: every row
  std::vector<RowSpan> *changed = nullptr;
  uint32_t *aside = nullptr; // room for one row, with `changed`

  // Where to make row `y`, held in memory at [offset, offset + length) and
  // in the picture at `row`; null when it is left as it is.
  uint32_t *take(int y, uint32_t offset, uint32_t length, uint32_t *row) const {
    if (changes && !changes->any_in(offset, length)) {
      if (changed)
        (*changed)[static_cast<size_t>(y)] = RowSpan{};
      return nullptr;
    }
    return changed ? aside : row;
  }
  // Row `y`, of `width` pixels, made where take() said; with `changed`,
  // only its columns [first, end) need be.
  void made(int y, uint32_t *row, int width) const { made(y, row, 0, width); }
  void made(int y, uint32_t *row, int first, int end) const {
    if (changed)
      (*changed)[static_cast<size_t>(y)] = copy_changes(aside, row, first, end);
  }
  // Copies the columns of [first, end) where `made` differs from `row`, and
  // names the first to the last of them.
  static RowSpan copy_changes(const uint32_t *made, uint32_t *row, int first, int end);
};

} // namespace pc::video
