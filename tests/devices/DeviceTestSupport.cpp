/*
 * Catches posted program messages, builds firmware images and sets up the ports and settings that
 * device tests run on. A sink stores each message until Take delivers what is pending and hands
 * the list over. Images are put together record by record, each with a computed checksum. The port
 * map and the firmware folder are kept in the shared settings, so a test that sets them should
 * call ClearProfile afterwards.
 */
#include "DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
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
  // Delivers this object's waiting events at once, without an event loop; it has to run in the
  // sink's own thread.
  QCoreApplication::sendPostedEvents(this);
  std::vector<Posted> posted;
  posted.swap(m_posted);
  return posted;
}

QByteArray HexRecord(const Bytes& bytes) {
  uint8_t sum = 0;
  QByteArray record(":");
  for (uint8_t b : bytes) {
    sum = static_cast<uint8_t>(sum + b);
    record += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
  }
  // The checksum brings the byte sum to 0 modulo 256: 02 00 00 02 10 00 adds up to 14 hex, so EC
  // follows. A sum of 0 gives 00, because the cast cuts 0x100 to one byte.
  record += QByteArray::number(static_cast<uint8_t>(0x100 - sum) & 0xFF, 16).rightJustified(2, '0').toUpper();
  return record;
}

QByteArray MakeHexImage(int dataRecords) {
  QByteArray image = HexRecord({0x02, 0x00, 0x00, 0x02, 0x10, 0x00}) + "\r\n";
  for (int r = 0; r < dataRecords; ++r) {
    // A record address has 16 bits, so it starts again at 0 after 4096 records.
    const int address = (r * 16) & 0xFFFF;
    Bytes record{0x10, static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address & 0xFF), 0x00};
    for (int i = 0; i < 16; ++i) record.push_back(static_cast<uint8_t>(r * 16 + i));
    image += HexRecord(record) + "\r\n";
  }
  image += HexRecord({0x04, 0x00, 0x00, 0x03, 0x10, 0x00, 0x00, 0x00}) + "\r\n";
  image += HexRecord({0x00, 0x00, 0x00, 0x01}) + "\r\n";
  return image;
}

Bytes WithoutLineFeeds(const QByteArray& image) {
  Bytes bytes;
  for (char c : image)
    if (c != '\n') bytes.push_back(static_cast<uint8_t>(c));
  return bytes;
}

void PutFirmwareImage(const QTemporaryDir& dir, int number, const QByteArray& image) {
  QSettings().setValue("Firmware/Folder", dir.filePath("firmware"));
  ASSERT_TRUE(QDir(dir.path()).mkpath("firmware"));
  QFile file(dir.filePath(QStringLiteral("firmware/%1.hex").arg(number)));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(image), image.size());
}

void ClearProfile() {
  QSettings profile;
  profile.remove("SerialPorts");
  profile.remove("Bluetooth");
  profile.remove("Firmware");
}

void MapPort(const QTemporaryDir& dir, const CSimPty& pty, int number, bool bluetooth) {
  const QString link = dir.filePath(QStringLiteral("%1%2").arg(bluetooth ? "rfcomm" : "tty").arg(number));
  ASSERT_TRUE(pty.IsValid());
  // Linking fails if the name exists, so a number can be mapped only once per directory and kind.
  ASSERT_TRUE(QFile::link(pty.Path(), link));
  ASSERT_TRUE(CSerialPortMap::SetPath(number, link));
}

}  // namespace devtest
