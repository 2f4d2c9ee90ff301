#pragma once
// Hand-overs between threads that go through Qt's event queue (a posted message, a functor
// queued with QMetaObject::invokeMethod) cross locks inside Qt that ThreadSanitizer does not
// see, Qt not being built with it. These make such a hand-over an atomic release and acquire
// that it sees. What the handing thread wrote before the hand-over counts as written before
// the work runs; a race with anything it does afterwards is still reported.
//
// A functor for another thread is queued with HandOverTo (never with invokeMethod itself): it
// takes the hand-over before the functor runs, so the functor's body is checked like any other
// code. A posted message marks the hand-over (Messaging.cpp) and the receiver's event filter
// takes it before it reads the message (MessageMap.cpp). The key names the receiver (an
// object's address); keys that share one of the slots only order a little more than needed.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <future>
#include <type_traits>
#include <utility>

#include <QMetaObject>
#include <QObject>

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

namespace threadhandover {

// The work and its key live in a block of their own, filled before the hand-over. Qt moves
// the small holder below into storage of its own after the hand-over, and its unchecked code
// passes it on: the holder's two functions that run on the receiving side read its members
// before they can take the hand-over, so ThreadSanitizer leaves just those two out. They only
// take the hand-over and call on; the work, its destruction and the hand back run in checked
// code. A blocking hand-over waits for the block's promise, which the block's end keeps
// whether the work ran or Qt dropped it: Qt's own blocking call would read the caller's stack
// after the work returned, which no hand-over can order.
template <class Work>
struct HANDEDOVERWORK {
  Work work;
  const void* key;
  std::promise<void> ended;
};

template <class Work>
[[gnu::noinline]] void RunHandedOver(HANDEDOVERWORK<Work>* block) {
  block->work();
  MarkHandOver(block->key);  // what the work wrote, for a caller that waits
  block->ended.set_value();
  delete block;
}

template <class Work>
[[gnu::noinline]] void DropHandedOver(HANDEDOVERWORK<Work>* block) {
  MarkHandOver(block->key);
  delete block;  // a waiting caller sees the broken promise
}

template <class Work>
class CHandedOverHolder {
public:
  explicit CHandedOverHolder(HANDEDOVERWORK<Work>* block) noexcept : m_pBlock(block), m_pKey(block->key) {}
  CHandedOverHolder(CHandedOverHolder&& other) noexcept : m_pBlock(other.m_pBlock), m_pKey(other.m_pKey) {
    other.m_pBlock = nullptr;
  }
  CHandedOverHolder(const CHandedOverHolder&) = delete;
  CHandedOverHolder& operator=(const CHandedOverHolder&) = delete;
  CHandedOverHolder& operator=(CHandedOverHolder&&) = delete;

  // A queued call Qt drops unrun (its receiver deleted first) still frees the work.
  __attribute__((no_sanitize("thread"))) ~CHandedOverHolder() {
    HANDEDOVERWORK<Work>* block = m_pBlock;
    if (block == nullptr) return;
    TakeHandOver(m_pKey);
    DropHandedOver(block);
  }

  __attribute__((no_sanitize("thread"))) void operator()() {
    HANDEDOVERWORK<Work>* block = m_pBlock;
    m_pBlock = nullptr;
    if (block == nullptr) return;
    TakeHandOver(m_pKey);
    RunHandedOver(block);
  }

private:
  HANDEDOVERWORK<Work>* m_pBlock;
  const void* m_pKey;
};

}  // namespace threadhandover

// Queues `work` (a functor without parameters) to run on the thread of `receiver` through its
// event queue, dropped unrun when the receiver is deleted first. With
// Qt::BlockingQueuedConnection the calling thread (never the receiver's) waits until the work
// has run or was dropped, and then sees what the work wrote. Answers false where Qt refuses the
// call.
template <class Work>
bool HandOverTo(QObject* receiver, Work&& work, Qt::ConnectionType type = Qt::QueuedConnection) {
  using WORK = std::decay_t<Work>;
  auto* block = new threadhandover::HANDEDOVERWORK<WORK>{std::forward<Work>(work), receiver, {}};
  std::future<void> ended = block->ended.get_future();
  const bool blocking = type == Qt::BlockingQueuedConnection;
  MarkHandOver(receiver);
  const bool queued = QMetaObject::invokeMethod(receiver, threadhandover::CHandedOverHolder<WORK>(block),
                                                blocking ? Qt::QueuedConnection : type);
  if (blocking && queued) {
    ended.wait();
    TakeHandOver(receiver);
  }
  return queued;
}
