// Which parts of the picture changed since the window last looked: the
// adapters mark every byte of video memory they store (one flag byte per 64
// bytes of a 64 KiB space: a shift and a store) and everything at once when
// a register that shapes the whole picture is written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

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
// rows whose memory changed, noting which those were.
struct RowSelect {
  const ChangeMap *changes = nullptr; // null: every row
  std::vector<uint8_t> *changed = nullptr;

  // True when row `y`, held in memory at [offset, offset + length), is to
  // be scanned out.
  bool take(int y, uint32_t offset, uint32_t length) const {
    if (changes && !changes->any_in(offset, length))
      return false;
    if (changed)
      (*changed)[static_cast<size_t>(y)] = 1;
    return true;
  }
};

} // namespace pc::video
