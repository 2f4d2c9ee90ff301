#include "platform/ProgramMessageEvent.h"

void CSendCompletion::Complete(LRESULT result) {
  {
    std::lock_guard lock(m_mutex);
    if (m_bDone) return;
    m_bDone = true;
    m_result = result;
  }
  m_done.notify_all();
}

LRESULT CSendCompletion::Wait() {
  std::unique_lock lock(m_mutex);
  m_done.wait(lock, [this] { return m_bDone; });
  return m_result;
}

QEvent::Type CProgramMessageEvent::EventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

CProgramMessageEvent::CProgramMessageEvent(PROGRAMMESSAGE message,
                                           std::shared_ptr<CSendCompletion> completion)
    : QEvent(EventType()), m_message(std::move(message)), m_completion(std::move(completion)) {
  m_bMade.store(true, std::memory_order_release);
}

CProgramMessageEvent::~CProgramMessageEvent() {
  (void)m_bMade.load(std::memory_order_acquire);
  // Free the payload before the sender continues, so that a sender that lent memory through
  // it may reuse that memory as soon as it wakes.
  m_message.payload.reset();
  if (m_completion) m_completion->Complete(m_result);
}

void CProgramMessageEvent::SetResult(LRESULT result) noexcept {
  m_bHandled = true;
  m_result = result;
}
