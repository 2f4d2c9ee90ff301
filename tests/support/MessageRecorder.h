#pragma once
// Records the program messages that reach an object, in arrival order, without taking them:
// the object's own message map still sees every message.
#include <QCoreApplication>
#include <QObject>

#include <ostream>
#include <vector>

#include "platform/ProgramMessageEvent.h"
#include "platform/ThreadHandOver.h"

namespace testsupport {

struct RECORDEDMESSAGE {
  unsigned message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  bool operator==(const RECORDEDMESSAGE&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const RECORDEDMESSAGE& m) {
  return out << "{0x" << std::hex << m.message << std::dec << ", " << m.wParam << ", " << m.lParam << "}";
}

class CMessageRecorder : public QObject {
public:
  explicit CMessageRecorder(QObject* target) : m_pTarget(target) { target->installEventFilter(this); }

  // The messages received so far, after delivering the posted ones.
  const std::vector<RECORDEDMESSAGE>& Messages() {
    QCoreApplication::sendPostedEvents();
    return m_messages;
  }
  void Clear() {
    QCoreApplication::sendPostedEvents();
    m_messages.clear();
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != m_pTarget) return false;
    // Before the event is read: a message posted from another thread (Messaging.cpp).
    TakeHandOver(watched);
    if (event->type() == CProgramMessageEvent::EventType()) {
      const PROGRAMMESSAGE& m = static_cast<CProgramMessageEvent*>(event)->Message();
      m_messages.push_back({m.message, m.wParam, m.lParam});
    }
    return false;
  }

private:
  QObject* m_pTarget;
  std::vector<RECORDEDMESSAGE> m_messages;
};

}  // namespace testsupport
