#pragma once
// The table that routes a receiver's program messages to its member functions.
//
//   class CSomeDlg : public QWidget {
//     LRESULT OnTabClose(WPARAM wParam, LPARAM lParam);
//     LRESULT OnOpenRideView(PROGRAMMESSAGE& msg);   // a handler that needs the payload
//     CMessageMap m_messageMap{this, {
//         {WM_TAB_CLOSE, &CSomeDlg::OnTabClose},
//         {WM_OPEN_RIDE_VIEW, &CSomeDlg::OnOpenRideView},
//     }};
//   };
//
// The map filters the receiver's events, so the receiver needs no event() of its own. A
// message without an entry passes on to the receiver's next map (a derived class's map is
// asked before its base class's) and is otherwise dropped with its payload. When a message
// appears twice in one table, the first entry counts.
#include <QObject>

#include <functional>
#include <initializer_list>
#include <unordered_map>

#include "platform/ProgramMessage.h"

class CMessageMap final : public QObject {
public:
  template <class T>
  struct Entry {
    Entry(unsigned m, LRESULT (T::*handler)(WPARAM, LPARAM))
        : message(m), call([handler](T* self, PROGRAMMESSAGE& msg) {
            return (self->*handler)(msg.wParam, msg.lParam);
          }) {}
    Entry(unsigned m, LRESULT (T::*handler)(PROGRAMMESSAGE&))
        : message(m),
          call([handler](T* self, PROGRAMMESSAGE& msg) { return (self->*handler)(msg); }) {}
    unsigned message;
    std::function<LRESULT(T*, PROGRAMMESSAGE&)> call;
  };

  template <class T>
  CMessageMap(T* receiver, std::initializer_list<Entry<T>> entries)
      : CMessageMap(static_cast<QObject*>(receiver)) {
    for (const Entry<T>& entry : entries) {
      m_handlers.emplace(entry.message, [receiver, call = entry.call](PROGRAMMESSAGE& msg) {
        return call(receiver, msg);
      });
    }
  }

  // Whether the table has an entry for the message.
  bool Handles(unsigned message) const { return m_handlers.count(message) != 0; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  explicit CMessageMap(QObject* receiver);

  QObject* m_pReceiver;
  std::unordered_map<unsigned, std::function<LRESULT(PROGRAMMESSAGE&)>> m_handlers;
};
