#pragma once
// What the device tests share: the messages a device posts, the profile sections a search
// changes, simulated instruments behind serial ports, and byte helpers.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/CClock.h"
#include "platform/ProgramMessage.h"
#include "platform/WallClock.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimPty.h"
#include "support/AnsweredClock.h"
#include "support/WaitUntil.h"

namespace devtest {

using Bytes = std::vector<uint8_t>;
using Posted = std::tuple<unsigned, WPARAM, LPARAM>;

inline Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Collects the program messages posted to it.
class CMessageSink : public QObject {
public:
  bool event(QEvent* e) override;
  // Everything posted so far, in order.
  std::vector<Posted> Take();

private:
  std::vector<Posted> m_posted;
};

// A synthetic Intel-HEX firmware image in the form the instruments take: an extended
// segment address record, `dataRecords` records of 16 bytes (a counter pattern), a start
// segment address record and the end record, each line ending "\r\n".
QByteArray MakeHexImage(int dataRecords);
// The record ":" + hex of `bytes` + its checksum (no line end).
QByteArray HexRecord(const Bytes& bytes);

// The image as a boot loader must receive it: every line without its line feed.
Bytes WithoutLineFeeds(const QByteArray& image);
// Writes `image` as firmware image `number` into a "firmware" folder of `dir`, and makes
// that folder the program's firmware folder.
void PutFirmwareImage(const QTemporaryDir& dir, int number, const QByteArray& image);

// Removes the profile sections the tests change ("SerialPorts", "Bluetooth").
void ClearProfile();

// Maps port `number` to the pseudo-terminal through a link in `dir`; a link named like an
// rfcomm device makes the port list show a Bluetooth serial port.
void MapPort(const QTemporaryDir& dir, const CSimPty& pty, int number, bool bluetooth);

// A simulated instrument of type `SIM` behind serial port `number`.
template <class SIM>
class CSerialInstrument {
public:
  CSerialInstrument(const QTemporaryDir& dir, int number, bool bluetooth = true) {
    MapPort(dir, m_pty, number, bluetooth);
  }
  SIM sim;
  // Every byte the instrument has sent is in the host's input queue or was read.
  bool HasHandedOverAll() const { return m_pty.HasHandedOverAll(); }
  // What the instrument received, once every byte the host wrote has reached it: a byte that
  // is not there was never sent.
  std::vector<uint8_t> ReceivedAll() const {
    EXPECT_TRUE(testsupport::WaitUntilWithoutEvents([this] { return m_pty.HasTakenAllFromHost(); }));
    return sim.Received();
  }

private:
  CSimPty m_pty{sim};
};

// The two links a device test runs on.
enum class Link { Hid, Bluetooth };
inline std::string LinkName(const ::testing::TestParamInfo<Link>& info) {
  return info.param == Link::Hid ? "Hid" : "Bluetooth";
}

// An instrument of type `SIM` driven by a `DEVICE` over the link of the test's parameter:
// behind the simulated bridge with the ids `vendorId`/`productId`, or behind Bluetooth serial
// port `port`. The wall clock reads 14 December 2026 09:30:05. For instruments whose
// Bluetooth probe sends 'V'.
template <class SIM, class DEVICE, uint16_t vendorId, uint16_t productId, int port>
class CLinkTest : public ::testing::TestWithParam<Link> {
protected:
  void SetUp() override {
    ClearProfile();
    SetWallClock([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30, 5)); });
    ASSERT_TRUE(m_dir.isValid());
    if (Hid()) {
      m_path = m_bridge.AddDevice(vendorId, productId, QString("SIM0001"), &m_sim);
    } else {
      m_pty = std::make_unique<CSimPty>(m_sim);
      MapPort(m_dir, *m_pty, port, true);
    }
    m_device.m_pOwnerWnd = &m_sink;
  }
  void TearDown() override {
    m_device.m_pOwnerWnd = nullptr;
    m_device.Close();
    SetWallClock({});
    ClearProfile();
  }

  bool Hid() const { return GetParam() == Link::Hid; }
  int Mode() const { return Hid() ? 0 : 1; }
  // What the search sends before the link is opened: the Bluetooth probe asks for the version.
  Bytes SearchBytes() const { return Hid() ? Bytes{} : Text("V"); }

  // A quick connect, then a clean log and no messages. The search's probe must be answered,
  // so it runs on the answered clock.
  void ConnectQuick() {
    {
      const testsupport::CAnsweredClockScope answered;
      ASSERT_TRUE(m_device.Connect(true, Mode()));
    }
    m_sim.WaitReceived(SearchBytes().size());
    m_sim.ClearReceived();
    m_sink.Take();
  }

  // Fast enough for the time-outs that tests wait out. A step whose outcome rests on a reply
  // runs on the answered clock (`testsupport::CAnsweredClockScope`) instead.
  CClockSpeedScope m_speed{3.0};
  QTemporaryDir m_dir;
  SIM m_sim;
  CSimHidBridge m_bridge;
  std::string m_path;
  std::unique_ptr<CSimPty> m_pty;
  CMessageSink m_sink;
  DEVICE m_device;
};

}  // namespace devtest
