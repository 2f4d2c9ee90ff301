#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include "platform/CSerialPortMap.h"
#include "platform/ProgramMessageEvent.h"

namespace devtest {

bool CMessageSink::event(QEvent* e) {
  if (e->type() != CProgramMessageEvent::EventType()) return QObject::event(e);
  const PROGRAMMESSAGE& m = static_cast<CProgramMessageEvent*>(e)->Message();
  m_posted.emplace_back(m.message, m.wParam, m.lParam);
  return true;
}

std::vector<Posted> CMessageSink::Take() {
  QCoreApplication::sendPostedEvents(this);
  std::vector<Posted> posted;
  posted.swap(m_posted);
  return posted;
}

void ClearProfile() {
  QSettings profile;
  profile.remove("SerialPorts");
  profile.remove("Bluetooth");
}

void MapPort(const QTemporaryDir& dir, const CSimPty& pty, int number, bool bluetooth) {
  const QString link = dir.filePath(QStringLiteral("%1%2").arg(bluetooth ? "rfcomm" : "tty").arg(number));
  ASSERT_TRUE(pty.IsValid());
  ASSERT_TRUE(QFile::link(pty.Path(), link));
  ASSERT_TRUE(CSerialPortMap::SetPath(number, link));
}

}  // namespace devtest
