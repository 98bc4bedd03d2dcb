// The window names the System V segment that holds its surface's pixels;
// the machine's side, another process, attaches it by that id and draws
// there, even after the segment was marked for removal (as SDL marks it).
#include <gtest/gtest.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "host/native/cable/surface_segment.h"

namespace {

struct Segment {
  explicit Segment(size_t bytes) {
    id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    at = id >= 0 ? static_cast<char *>(shmat(id, nullptr, 0)) : nullptr;
    if (id >= 0)
      shmctl(id, IPC_RMID, nullptr);
  }
  ~Segment() {
    if (at && at != reinterpret_cast<char *>(-1))
      shmdt(at);
  }
  int id = -1;
  char *at = nullptr;
};

TEST(SurfaceSegment, TheWindowsPixelsAreFoundAndDrawnOnFromAnotherProcess) {
  Segment surface(1 << 16);
  ASSERT_GE(surface.id, 0);
  EXPECT_EQ(host::sysv_segment_holding(surface.at), surface.id);
  EXPECT_EQ(host::sysv_segment_holding(surface.at + (1 << 16) - 1), surface.id);
  std::vector<char> heap(1 << 16);
  EXPECT_EQ(host::sysv_segment_holding(heap.data()), -1) << "not in a segment";

  pid_t child = fork();
  if (child == 0) {
    shmdt(surface.at); // as a process that never had it
    host::AttachedSegment machine;
    auto *pixels = static_cast<char *>(machine.attach(surface.id));
    bool ok = pixels && machine.size() == (1 << 16) && machine.attach(surface.id) == pixels;
    if (ok)
      std::strcpy(pixels + 100, "drawn");
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_STREQ(surface.at + 100, "drawn");
}

TEST(SurfaceSegment, AnIdThatCannotBeAttachedGivesNoPixels) {
  host::AttachedSegment machine;
  EXPECT_EQ(machine.attach(-1), nullptr);
  Segment gone(4096);
  ASSERT_GE(gone.id, 0);
  int id = gone.id;
  shmdt(gone.at); // its last attachment: the segment is destroyed
  gone.at = nullptr;
  EXPECT_EQ(machine.attach(id), nullptr);
  EXPECT_EQ(machine.size(), 0u);
  Segment other(8192);
  ASSERT_GE(other.id, 0);
  EXPECT_NE(machine.attach(other.id), nullptr) << "another id is tried";
  EXPECT_EQ(machine.size(), 8192u);
}

} // namespace
