#pragma once
// Hand-overs between threads that go through Qt's event queue (a posted message, a functor
// queued with QMetaObject::invokeMethod) cross locks inside Qt that ThreadSanitizer does not
// see, Qt not being built with it. These make such a hand-over an atomic release and acquire
// that it sees: the handing thread calls MarkHandOver just before it queues the work, the
// receiving side calls TakeHandOver before it reads anything the work carries (a functor as
// its first statement, marked QUILLON_HANDED_OVER). What the handing thread wrote
// before then counts as written before the work runs; a race with anything it does afterwards
// is still reported. The key names the receiver (an object's address, or a constant of the
// code that hands over); keys that share one of the slots only order a little more than needed.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace threadhandover {
constexpr std::size_t kSlots = 64;
inline std::atomic<unsigned> g_slots[kSlots];
inline std::atomic<unsigned>& Slot(const void* key) {
  return g_slots[(reinterpret_cast<std::uintptr_t>(key) >> 4) % kSlots];
}
}  // namespace threadhandover

// An increment, not a store: each hand-over adds to what the next acquire of the key takes
// over, whichever thread handed over last.
inline void MarkHandOver(const void* key) noexcept {
  threadhandover::Slot(key).fetch_add(1, std::memory_order_release);
}

inline void TakeHandOver(const void* key) noexcept {
  (void)threadhandover::Slot(key).load(std::memory_order_acquire);
}

// Marks a functor handed over through Qt's event queue, placed after its parameter list. The
// compiler may read a functor's captures on entry, before its first statement takes the
// hand-over: the functor's own body is left out of ThreadSanitizer's view, everything it calls
// is not. Such a functor takes the hand-over and then only calls.
#define QUILLON_HANDED_OVER __attribute__((no_sanitize("thread")))
