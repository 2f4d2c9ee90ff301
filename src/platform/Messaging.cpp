#include "platform/Messaging.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/ProgramMessageEvent.h"

bool PostMessage(QObject* receiver, unsigned message, WPARAM wParam, LPARAM lParam,
                 MessagePayloadPtr payload) {
  return PostMessage(receiver, PROGRAMMESSAGE{message, wParam, lParam, std::move(payload)});
}

bool PostMessage(QObject* receiver, PROGRAMMESSAGE message) {
  if (!receiver) return false;
  QCoreApplication::postEvent(receiver, new CProgramMessageEvent(std::move(message)));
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
  auto completion = std::make_shared<CSendCompletion>();
  QCoreApplication::postEvent(receiver, new CProgramMessageEvent(std::move(message), completion));
  return completion->Wait();
}
