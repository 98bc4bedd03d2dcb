// The window's own pixels as the machine's side can reach them. On X11 with
// MIT-SHM, SDL keeps a window's surface in a System V shared memory segment,
// which another process of the same user attaches by its id (Linux allows
// it after the segment was marked for removal, as SDL marks it at once).
// The machine's side then draws straight into the window's pixels, and the
// window sends them to the display without copying them first.
#pragma once
#include <cstddef>

namespace host {

// The id of the System V segment that holds `address` in this process (in
// /proc/self/maps such a mapping is named /SYSV... and its inode is the
// id), or -1.
int sysv_segment_holding(const void *address);

// One segment attached in this process at a time.
class AttachedSegment {
public:
  AttachedSegment() = default;
  AttachedSegment(const AttachedSegment &) = delete;
  AttachedSegment &operator=(const AttachedSegment &) = delete;
  ~AttachedSegment() { detach(); }

  // Segment `id`'s address, attached unless it is already; null when it
  // cannot be (then not tried again until another id comes).
  void *attach(int id);
  void detach();
  // The bytes of the segment attached (0: none).
  size_t size() const { return size_; }

private:
  int id_ = -1, refused_ = -1;
  void *at_ = nullptr;
  size_t size_ = 0;
};

} // namespace host
