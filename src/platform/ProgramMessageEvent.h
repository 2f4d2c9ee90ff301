#pragma once
// The Qt event that carries a PROGRAMMESSAGE to its receiver. Posted events are deleted by Qt
// after delivery or, when the receiver goes away first, with the receiver's pending events;
// either way the payload goes with the event.
#include <QEvent>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "platform/ProgramMessage.h"

// A sender waiting on another thread for the result of a message it sent.
class CSendCompletion {
public:
  // Records the result and wakes the sender; later calls change nothing.
  void Complete(LRESULT result);
  // Blocks until Complete has been called and returns its result.
  LRESULT Wait();

private:
  std::mutex m_mutex;
  std::condition_variable m_done;
  bool m_bDone = false;
  LRESULT m_result = 0;
};

class CProgramMessageEvent final : public QEvent {
public:
  // The one event type of the program's messages, registered with Qt on first use.
  static QEvent::Type EventType();

  explicit CProgramMessageEvent(PROGRAMMESSAGE message,
                                std::shared_ptr<CSendCompletion> completion = nullptr);
  // Wakes a waiting sender, with 0 when no handler took the message.
  ~CProgramMessageEvent() override;

  // Every reader of the message (the dispatcher, an event filter before it) first pairs with
  // the constructor's release, so that what the posting thread wrote is seen as written.
  PROGRAMMESSAGE& Message() noexcept {
    (void)m_bMade.load(std::memory_order_acquire);
    return m_message;
  }
  // Called by the dispatcher when a handler took the message.
  void SetResult(LRESULT result) noexcept;
  bool IsHandled() const noexcept { return m_bHandled; }
  LRESULT Result() const noexcept { return m_result; }

private:
  PROGRAMMESSAGE m_message;
  std::shared_ptr<CSendCompletion> m_completion;
  bool m_bHandled = false;
  LRESULT m_result = 0;
  // Set last by the constructor (release), read first by Message() and the destructor
  // (acquire): the event is made on the posting thread and read, or freed when Qt drops it
  // undelivered, on another.
  std::atomic<bool> m_bMade{false};
};

