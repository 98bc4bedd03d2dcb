// The clock, the safe points and interrupt 8.
#include <gtest/gtest.h>

#include <utility>

#include "fake_host.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

uint32_t bios_tick_count() {
  return pc::peekw(pc::kBiosDataSegment, pc::kBdaTickCount) |
         static_cast<uint32_t>(pc::peekw(pc::kBiosDataSegment, pc::kBdaTickCount + 2)) << 16;
}

TEST(MachineClock, PortAccessesAndDelayLoopsCostTheirTime) {
  FakeHost host;
  pc::power_on(pc::MachineConfig{}, &host);
  pc::in(0x80);
  pc::out(0x80, 0);
  EXPECT_EQ(pc::now(), 2 * pc::kPortAccessCost);
  pc::delay_iterations(260 * 100);
  EXPECT_EQ(pc::now(), 2 * pc::kPortAccessCost + 26000 * pc::kDelayIterationCost);
}

TEST(MachineClock, TicksArriveOnTheGridAtSafePointsOnly) {
  FakeHost host;
  pc::power_on(pc::MachineConfig{}, &host);
  std::vector<pc::Time> seen;
  host.on_tick = [&](uint32_t) { seen.push_back(pc::now()); };

  pc::delay_iterations(200000); // ~0.2 s: three boundaries
  ASSERT_EQ(host.ticks, (std::vector<uint32_t>{1, 2, 3}));
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], (i + 1) * pc::kTickPeriod);
  EXPECT_EQ(pc::ticks(), 3u);
  EXPECT_EQ(bios_tick_count(), 3u);

  // With interrupts disabled nothing is delivered; the controller keeps one
  // request, served at the first safe point after sti.
  pc::cli();
  pc::delay_iterations(200000);
  EXPECT_EQ(host.ticks.size(), 3u);
  pc::sti();
  EXPECT_EQ(host.ticks.size(), 3u);
  pc::in(0x80);
  EXPECT_EQ(host.ticks, (std::vector<uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(bios_tick_count(), 4u);
}

// Each kind of access costs its slice, and the tick falling within one is
// served at the first access that reaches it, at the boundary itself.
TEST(MachineClock, EveryAccessCostsItsTimeAndStopsAtTheTick) {
  struct Access {
    const char *name;
    void (*run)();
    pc::Time cost;
  };
  const Access accesses[] = {
      {"in", [] { pc::in(0x80); }, pc::kPortAccessCost},
      {"out", [] { pc::out(0x80, 0); }, pc::kPortAccessCost},
      {"video read", [] { pc::peek(0xB800, 0); }, pc::kVideoAccessCost},
      {"video write", [] { pc::poke(0xB800, 0, 0x41); }, pc::kVideoAccessCost},
      {"memory read", [] { pc::peek(0x1000, 0); }, 0},
  };
  for (const Access &access : accesses) {
    FakeHost host;
    pc::power_on(pc::MachineConfig{}, &host);
    std::vector<pc::Time> seen;
    host.on_tick = [&](uint32_t) { seen.push_back(pc::now()); };
    access.run();
    EXPECT_EQ(pc::now(), access.cost) << access.name;
    if (access.cost == 0)
      continue;
    pc::Time first_after_tick = (pc::kTickPeriod + access.cost - 1) / access.cost * access.cost;
    while (pc::now() < first_after_tick) {
      EXPECT_TRUE(seen.empty()) << access.name;
      access.run();
    }
    EXPECT_EQ(seen, (std::vector<pc::Time>{pc::kTickPeriod})) << access.name;
    EXPECT_EQ(pc::now(), first_after_tick) << access.name;
    EXPECT_EQ(host.polls, static_cast<int>(first_after_tick / (pc::kTimePerSecond / 200)))
        << access.name;
  }
}

TEST(MachineClock, ExecedProgramContinuesTheTimeline) {
  FakeHost host;
  pc::MachineConfig config;
  config.start_time = 10 * pc::kTickPeriod + 12345;
  config.start_ticks = 10;
  pc::power_on(config, &host);
  EXPECT_EQ(bios_tick_count(), 10u);
  pc::halt();
  EXPECT_EQ(host.ticks, (std::vector<uint32_t>{11}));
  EXPECT_EQ(pc::now(), 11 * pc::kTickPeriod);
  EXPECT_EQ(bios_tick_count(), 11u);
}

// The game's hook: a handler installed under cli that does its own work and
// chains to the handler it replaced.
int g_hook_calls;
pc::Isr g_previous;
void hook() {
  ++g_hook_calls;
  g_previous();
}

TEST(MachineClock, HookedHandlerChainsAndTheBiosStillCounts) {
  FakeHost host;
  pc::power_on(pc::MachineConfig{}, &host);
  g_hook_calls = 0;
  pc::cli();
  g_previous = pc::get_vector(8);
  pc::set_vector(8, hook);
  pc::sti();
  for (int i = 0; i < 5; ++i)
    pc::halt();
  EXPECT_EQ(g_hook_calls, 5);
  EXPECT_EQ(bios_tick_count(), 5u);

  pc::cli();
  pc::set_vector(8, g_previous);
  pc::sti();
  pc::halt();
  EXPECT_EQ(g_hook_calls, 5);
  EXPECT_EQ(bios_tick_count(), 6u);
}

TEST(MachineClock, HaltWaitsForTheNextInterrupt) {
  FakeHost host;
  pc::power_on(pc::MachineConfig{}, &host);
  pc::in(0x80);
  pc::halt(); // headless: the clock jumps to the tick
  EXPECT_EQ(pc::now(), pc::kTickPeriod);
  EXPECT_EQ(host.ticks.size(), 1u);
  EXPECT_EQ(host.frames, 1);

  // A window that wakes early without a key sleeps again until the tick.
  bool woken = false;
  host.on_idle = [&](pc::Time until) { return std::exchange(woken, true) ? until : until - 1000; };
  pc::halt();
  EXPECT_EQ(pc::now(), 2 * pc::kTickPeriod);
  EXPECT_EQ(host.ticks.size(), 2u);
  EXPECT_EQ(host.frames, 2);

  // A key arriving while idle wakes the CPU at the time the host reports.
  host.on_idle = [](pc::Time until) {
    pc::key_arrive(0x1C0D);
    return until - pc::kTickPeriod / 2;
  };
  pc::halt();
  EXPECT_EQ(pc::now(), 3 * pc::kTickPeriod - pc::kTickPeriod / 2);
  EXPECT_EQ(host.ticks.size(), 2u);
  host.on_idle = nullptr;

  // With interrupts off the halt cannot be woken: it moves to the next tick
  // without serving it.
  pc::cli();
  pc::halt();
  EXPECT_EQ(pc::now(), 3 * pc::kTickPeriod);
  EXPECT_EQ(host.ticks.size(), 2u);
  pc::sti();
}

TEST(MachineClock, HostIsPolledDuringLongStretches) {
  FakeHost host;
  pc::power_on(pc::MachineConfig{}, &host);
  pc::delay_iterations(1000000); // about a second
  EXPECT_GE(host.polls, 100);
}

TEST(MachineClock, StateReporter) {
  FakeHost host;
  pc::power_on(pc::MachineConfig{}, &host);
  EXPECT_EQ(pc::report_state(), "{}");
  pc::set_state_reporter(
      [](const std::set<std::string> *) { return std::string("{\"score\":5}"); });
  EXPECT_EQ(pc::report_state(), "{\"score\":5}");
}

} // namespace
