#pragma once
// What the tests of the device pages share: waiting for a page's worker, the values of one
// recorded message, and synthetic firmware images with the serial port of a Bluetooth link.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/CSerialPortMap.h"
#include "sim/CSimPty.h"
#include "support/MessageRecorder.h"
#include "support/WaitUntil.h"

// Lets the page run until `running` answers false, then handles what the worker posted.
inline void WaitForPageWorker(const std::function<bool()>& running) {
  ASSERT_TRUE(testsupport::WaitUntil([&running] { return !running(); }));
  QCoreApplication::processEvents();
}

// The lParam values of every recorded `message`, in order.
inline std::vector<LPARAM> RecordedValues(testsupport::CMessageRecorder& recorder, unsigned message) {
  std::vector<LPARAM> values;
  for (const testsupport::RECORDEDMESSAGE& m : recorder.Messages()) {
    if (m.message == message) values.push_back(m.lParam);
  }
  return values;
}

// The record ":" + hex of `bytes` + the checksum that makes their sum 0, then "\r\n".
inline QByteArray FirmwareHexRecord(const std::vector<uint8_t>& bytes) {
  uint8_t sum = 0;
  QByteArray record(":");
  for (uint8_t b : bytes) {
    sum = static_cast<uint8_t>(sum + b);
    record += QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
  }
  return record + QByteArray::number((0x100 - sum) & 0xFF, 16).rightJustified(2, '0').toUpper() + "\r\n";
}

// `count` data records of 16 bytes at addresses 0, 16, 32, ..., each byte its own address:
// a ramp, so that a line out of place shows.
inline QByteArray RampHexRecords(int count) {
  QByteArray records;
  for (int r = 0; r < count; ++r) {
    std::vector<uint8_t> record{0x10, 0x00, static_cast<uint8_t>(r * 16), 0x00};
    for (int i = 0; i < 16; ++i) record.push_back(static_cast<uint8_t>(r * 16 + i));
    records += FirmwareHexRecord(record);
  }
  return records;
}

// An image as a boot loader receives it: the lines without their line feeds.
inline std::vector<uint8_t> WithoutLineFeeds(const QByteArray& image) {
  std::vector<uint8_t> bytes;
  for (char c : image)
    if (c != '\n') bytes.push_back(static_cast<uint8_t>(c));
  return bytes;
}

// Makes the pseudo-terminal of `pty` the serial port number `port` through a link named
// `link`, as an rfcomm port of a Bluetooth link.
inline void PutOnSerialPort(const CSimPty& pty, const QString& link, int port) {
  ASSERT_TRUE(pty.IsValid());
  ASSERT_TRUE(QFile::link(pty.Path(), link));
  ASSERT_TRUE(CSerialPortMap::SetPath(port, link));
}
