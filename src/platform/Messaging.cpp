/*
 * Wraps a message in a CProgramMessageEvent and gives it to Qt, queued or, for a send on the
 * receiver's own thread, by direct call.
 */
#include "platform/Messaging.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/ProgramMessageEvent.h"
#include "platform/ThreadHandOver.h"

bool PostMessage(QObject* receiver, unsigned message, WPARAM wParam, LPARAM lParam,
                 MessagePayloadPtr payload) {
  return PostMessage(receiver, PROGRAMMESSAGE{message, wParam, lParam, std::move(payload)});
}

bool PostMessage(QObject* receiver, PROGRAMMESSAGE message) {
  if (!receiver) return false;
  auto* event = new CProgramMessageEvent(std::move(message));
  MarkHandOver(receiver);
  QCoreApplication::postEvent(receiver, event);
  return true;
}

LRESULT SendMessage(QObject* receiver, unsigned message, WPARAM wParam, LPARAM lParam,
                    MessagePayloadPtr payload) {
  return SendMessage(receiver, PROGRAMMESSAGE{message, wParam, lParam, std::move(payload)});
}

LRESULT SendMessage(QObject* receiver, PROGRAMMESSAGE message) {
  if (!receiver) return 0;
  if (receiver->thread() == QThread::currentThread()) {
    CProgramMessageEvent event(std::move(message));
    QCoreApplication::sendEvent(receiver, &event);
    return event.Result();
  }
  // Shared with the event, which is deleted on another thread while this one waits. Its destructor
  // calls Complete, so a dropped message ends the wait too.
  auto completion = std::make_shared<CSendCompletion>();
  auto* event = new CProgramMessageEvent(std::move(message), completion);
  // Marked before the event is queued, because the receiver's thread may run its filter, and with
  // it TakeHandOver, at once.
  MarkHandOver(receiver);
  QCoreApplication::postEvent(receiver, event);
  return completion->Wait();
}
