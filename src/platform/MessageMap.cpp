#include "platform/MessageMap.h"

#include "platform/ProgramMessageEvent.h"
#include "platform/ThreadHandOver.h"

// A child of its receiver, so that it moves to another thread with it.
CMessageMap::CMessageMap(QObject* receiver) : QObject(receiver), m_pReceiver(receiver) {
  receiver->installEventFilter(this);
}

bool CMessageMap::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_pReceiver) return false;
  // Before the event is read: it may come from another thread (Messaging.cpp).
  TakeHandOver(watched);
  if (event->type() != CProgramMessageEvent::EventType()) return false;
  auto* messageEvent = static_cast<CProgramMessageEvent*>(event);
  auto handler = m_handlers.find(messageEvent->Message().message);
  if (handler == m_handlers.end()) return false;
  messageEvent->SetResult(handler->second(messageEvent->Message()));
  return true;
}
