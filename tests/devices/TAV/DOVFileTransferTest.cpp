// File contents of the test-control unit against its simulator behind the HID bridge: every
// firmware reads in checksummed chunks, and progress goes out as the unit's own messages.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <vector>

#include "devices/TAV/CDOVDevice.h"
#include "platform/CClock.h"
#include "sim/CSimDOVDevice.h"
#include "sim/CSimHidBridge.h"
#include "support/MessageRecorder.h"

namespace {
using testsupport::RECORDEDMESSAGE;

// Joins a real device object to a simulated unit through the simulated bridge. The tests put files
// into the simulator and read them back through the device.
class DOVFiles : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_bridge.AddDevice(0x10C4, 0x8A78, QString("SIM0001"), &m_sim);
    ASSERT_TRUE(m_device.Connect(true, 0));
    // File mode is set by hand on both ends, so the tests start in it without a mode change by the
    // device.
    m_sim.SetFileSystemMode(true);
    m_device.m_bFileSystemMode = 1;
  }
  void TearDown() override { m_device.Close(); }

  // Waits run four times faster, so a 1000 ms time-out costs 250 ms.
  CClockSpeedScope m_speed{4.0};
  QTemporaryDir m_dir;
  CSimDOVDevice m_sim;
  CSimHidBridge m_bridge;
  CDOVDevice m_device;
  QObject m_owner;
  testsupport::CMessageRecorder m_messages{&m_owner};
};

TEST_F(DOVFiles, DownloadReadsChunksWithoutAskingTheVersion) {
  QByteArray data(40000, Qt::Uninitialized);
  // The i / 257 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 and byte 512 is
  // 1, so misplaced chunks show.
  for (int i = 0; i < data.size(); ++i) data[i] = char(i * 5 + i / 257);
  m_sim.Files().AddFile("PROJDATA.TML", data);
  uint32_t size = 0;
  ASSERT_TRUE(m_device.DownloadFile("projdata.tml", m_dir.filePath("p.tml"), size, &m_owner, 0, 100, 0));
  EXPECT_EQ(size, 40000u);
  EXPECT_EQ(m_sim.CommandCount('V'), 0);
  EXPECT_EQ(m_sim.CommandCount("DFr"), 2);
  QFile local(m_dir.filePath("p.tml"));
  ASSERT_TRUE(local.open(QIODevice::ReadOnly));
  EXPECT_EQ(local.readAll(), data);
  // One message per read: 81 percent after the first chunk, 100 after the second.
  EXPECT_EQ(m_messages.Messages(), (std::vector<RECORDEDMESSAGE>{{0x803E, 0, 81}, {0x803E, 0, 100}}));
}

TEST_F(DOVFiles, ACorruptChunkIsReadAgainFromWhereTheGoodBytesEnd) {
  QByteArray data(1000, Qt::Uninitialized);
  for (int i = 0; i < data.size(); ++i) data[i] = char(i * 3);
  m_sim.Files().AddFile("F", data);
  ASSERT_TRUE(m_device.OpenFileForReading("F"));
  ASSERT_TRUE(m_device.SeekFile(100));
  m_sim.FailNextCommand("DFr", CSimFault::Corrupt(7, 0x10));
  QByteArray buffer(900, 0);
  // From position 100, 900 bytes reach exactly the end of the file, so the comparison below covers
  // seek and retry together.
  ASSERT_TRUE(m_device.ReadFileBlock(reinterpret_cast<uint8_t*>(buffer.data()), 900, nullptr, 0, 0, 0));
  EXPECT_EQ(buffer, data.mid(100));
}

}  // namespace
