// SIGTERM and SIGINT end a hall cleanly: a replay under way is killed and
// its folder removed, its submission left to be verified again. The signals
// are blocked in every thread and taken by one thread of their own.
#pragma once
#include <functional>

namespace hall {

// Before any thread starts, so that every thread inherits the block.
void block_stop_signals();

// A thread that waits for one of them, then makes stop_requested() true and
// calls `on_stop` (from that thread).
void watch_stop_signals(std::function<void()> on_stop);

bool stop_requested();

// The signal mask a child should start with: none blocked (in the child,
// after fork; async-signal-safe).
void unblock_signals_in_child();

} // namespace hall
