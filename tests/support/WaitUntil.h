#pragma once
// Waiting in tests for a state that another thread, a timer or a child process reaches. A test
// waits for the state itself, never for a time: the time-out is long enough that only a hang
// reaches it, on a busy machine and under the sanitizers.
#include <functional>

namespace testsupport {

// The time-out of every wait: far beyond what any step of a test takes, also when two copies of
// the sanitizer suite share two cores with a busy loop (a row evaluation or a stream that takes
// a second alone then takes a minute).
inline constexpr int kHangTimeoutMs = 180000;

// Runs the user-interface thread's events until done() holds, then delivers what is still
// posted. False when the time-out passed first.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kHangTimeoutMs);

// The same on a thread that must not run the events (a simulator's or a worker's thread, or a
// test that checks what happens while the user-interface thread delivers nothing): polls
// done() and gives the processor to other threads in between.
bool WaitUntilWithoutEvents(const std::function<bool()>& done, int timeoutMs = kHangTimeoutMs);

}  // namespace testsupport
