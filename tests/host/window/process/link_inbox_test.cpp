// The machine's messages reach the window's thread in order and all of
// them, whether or not the wake-ups (SDL events) could be queued.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/window/process/link_inbox.h"

namespace {

using host::LinkInbox;
using host::LinkMessage;

LinkMessage numbered(int n) {
  LinkMessage message;
  message.type = LinkMessage::Type::sound_drain;
  message.a = n;
  return message;
}

TEST(LinkInbox, KeepsEveryMessageInOrderAndWakesOncePerBatch) {
  struct Case {
    const char *name;
    bool wake_works; // false: SDL's queue is full
  };
  for (const Case &c : {Case{"wakes queued", true}, Case{"queue full", false}}) {
    SCOPED_TRACE(c.name);
    int wakes = 0;
    LinkInbox inbox([&] {
      ++wakes;
      return c.wake_works;
    });
    for (int n = 0; n < 3; ++n)
      inbox.put(numbered(n));
    // A wake given covers the batch; one that failed is tried again.
    EXPECT_EQ(wakes, c.wake_works ? 1 : 3);
    std::vector<LinkMessage> taken = inbox.take_all();
    ASSERT_EQ(taken.size(), 3u);
    for (int n = 0; n < 3; ++n)
      EXPECT_EQ(taken[n].a, n);
    EXPECT_TRUE(inbox.take_all().empty());
    inbox.put(numbered(3)); // after a take, the next message wakes again
    EXPECT_EQ(wakes, c.wake_works ? 2 : 4);
  }
}

TEST(LinkInbox, LosesNothingBetweenTwoThreads) {
  std::atomic<int> wakes{0};
  LinkInbox inbox([&] { return ++wakes % 2 == 0; }); // every other wake fails
  constexpr int kMessages = 5000;
  std::thread reader([&] {
    for (int n = 0; n < kMessages; ++n)
      inbox.put(numbered(n));
  });
  std::vector<int> got;
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (got.size() < size_t(kMessages) && std::chrono::steady_clock::now() < give_up)
    for (const LinkMessage &message : inbox.take_all())
      got.push_back(message.a);
  reader.join();
  for (const LinkMessage &message : inbox.take_all())
    got.push_back(message.a);
  ASSERT_EQ(got.size(), size_t(kMessages));
  for (int n = 0; n < kMessages; ++n)
    ASSERT_EQ(got[n], n) << "out of order";
}

} // namespace
