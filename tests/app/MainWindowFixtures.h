#pragma once
// Stand-ins shared by the main window's tests: a window with its protected hooks opened up,
// a receiver that records every program message it gets, and UI texts set by the test.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QThread>

#include <algorithm>
#include <vector>

#include "core/AppGlobals.h"
#include "app/CQuillonDlg.h"
#include "core/LanguageStrings.h"
#include "platform/ProgramMessageEvent.h"
#include "projects/ProjectRecord.h"
#include "support/NoTipOfDay.h"

namespace mainwindowtest {

class TestDlg : public CQuillonDlg {
public:
  using CQuillonDlg::OnHotKey;
  using CQuillonDlg::SetPageReceiver;
};

// Sets the UI text of string id `id`.
inline void SetUiText(int id, const QString& text) {
  char16_t* slot = g_szLanguageStrings[LanguageIdToSlot(id)];
  const int length = static_cast<int>(std::min<qsizetype>(text.size(), kLanguageSlotWidth - 1));
  for (int i = 0; i < length; ++i) slot[i] = text[i].unicode();
  slot[length] = 0;
}

// Clears the profile like a new user's, but with the tip of the day switched off: its box is
// modal, and a test that outlasts the window's first second would wait in it for ever.
inline void ClearProfileWithoutTip() {
  QSettings().clear();
  testsupport::SwitchOffTipOfDay();
}

// Delivers everything posted so far, deferred deletions included.
inline void Pump() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

struct RECEIVED {
  unsigned message;
  WPARAM wParam;
  LPARAM lParam;
  const CMessagePayload* payload;  // identity only
  QString text;                    // the payload when it is a QString
  QString projectName;             // the payload's Name when it is a PROJECTRECORD
};

// Records every program message; a sent one is answered with 7.
class CRecorder : public QObject {
public:
  bool event(QEvent* e) override {
    if (e->type() != CProgramMessageEvent::EventType()) return QObject::event(e);
    auto* messageEvent = static_cast<CProgramMessageEvent*>(e);
    PROGRAMMESSAGE& msg = messageEvent->Message();
    RECEIVED received{msg.message, msg.wParam, msg.lParam, msg.payload.get(), {}, {}};
    if (const QString* text = msg.Payload<QString>()) received.text = *text;
    if (const PROJECTRECORD* record = msg.Payload<PROJECTRECORD>()) received.projectName = record->Name;
    // A lent record is written through, as the project page stores a new project's number.
    if (PROJECTRECORD** lent = msg.Payload<PROJECTRECORD*>()) (*lent)->DataID = 42;
    m_received.push_back(received);
    messageEvent->SetResult(7);
    return true;
  }
  std::vector<RECEIVED> m_received;
};

}  // namespace mainwindowtest
