#pragma once
// Posting and sending the program's messages (values in WindowMessages.h).
//
// A receiver is a QObject that dispatches through a CMessageMap. The receiver must outlive
// every thread that posts or sends to it: a page or view stops and joins its workers before
// it goes away, and workers post only to their owner window or the main window.
#include "platform/ProgramMessage.h"

class QObject;

// Queues the message for the receiver's thread and returns at once. The payload is owned by
// the message from now on. False (payload freed) when there is no receiver.
bool PostMessage(QObject* receiver, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0,
                 MessagePayloadPtr payload = nullptr);
bool PostMessage(QObject* receiver, PROGRAMMESSAGE message);

// Delivers the message and returns the handler's result (0 when no handler takes it or there
// is no receiver). On the receiver's own thread this is a direct call; from another thread the
// message is queued and the caller blocks until the receiver's thread has handled or dropped
// it. A sent message may lend the receiver memory of the sender (a payload holding a pointer),
// since the sender waits. A thread that the receiver's thread itself waits for must not send.
LRESULT SendMessage(QObject* receiver, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0,
                    MessagePayloadPtr payload = nullptr);
LRESULT SendMessage(QObject* receiver, PROGRAMMESSAGE message);
