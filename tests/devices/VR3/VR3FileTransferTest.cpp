// File contents of the acceleration device and the sensor unit against their simulators
// behind the HID bridge: the read chosen by the cached firmware version, the stop flag,
// row progress, downloads of a known size, the header-record conversion, and the sensor
// unit's recorded samples.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <string>
#include <vector>

#include "devices/VR3/CKL2Device.h"
#include "devices/VR3/CVR3Device.h"
#include "platform/CClock.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimVR3Device.h"
#include "support/MessageRecorder.h"
#include "tml/CTMLFileVR3.h"

namespace {
using testsupport::RECORDEDMESSAGE;

// Judging by the values expected below, this message carries an overall percentage last;
// kRowProgress carries the list row and then that row's own percentage.
constexpr unsigned kVr3Progress = 0x801A;
constexpr unsigned kRowProgress = 0x805E;

// The i / 253 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256 is
// 1. A block copied to the wrong offset therefore shows up in the comparison.
QByteArray Vr3Pattern(int size) {
  QByteArray data(size, Qt::Uninitialized);
  for (int i = 0; i < size; ++i) data[i] = static_cast<char>((i * 11 + i / 253) & 0xFF);
  return data;
}

// Layout is '<', a 4-byte length with the low byte first, the tag, '>' and the data. The length
// counts the data only. With the tag "Measurement" the data starts at 1 + 4 + 11 + 1 = 17, the
// offset the sensor-unit tests use.
QByteArray TransferRecord(const QByteArray& tag, const QByteArray& data) {
  QByteArray record("<");
  const uint32_t n = uint32_t(data.size());
  for (int i = 0; i < 4; ++i) record.append(char(n >> (8 * i)));
  return record + tag + ">" + data;
}

template <class DEVICE, uint16_t productId>
class CTransferTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_bridge.AddDevice(0x10C4, productId, QString("SIM0001"), &m_sim);
    ASSERT_TRUE(m_device.Connect(true, 0));
    // Both ends are put into file-system mode by hand so that the cached flag agrees with the
    // simulator. Version 1.5 is above 1.0, so tests that don't change it read with "DFr".
    m_sim.SetFileSystemMode(true);
    m_device.m_bFileSystemMode = 1;
    m_device.m_fVersion = 1.5f;
  }
  void TearDown() override { m_device.Close(); }

  void OpenFile(const QString& name, const QByteArray& data) {
    m_sim.Files().AddFile(name, data);
    ASSERT_TRUE(m_device.OpenFileForReading(name));
    m_sim.ClearReceived();
  }

  CClockSpeedScope m_speed{4.0};
  QTemporaryDir m_dir;
  // Members are destroyed in reverse order, so the simulator and the bridge outlive the device
  // that talks through them, and m_owner outlives the recorder that holds its address.
  CSimVR3Device m_sim;
  CSimHidBridge m_bridge;
  DEVICE m_device;
  QObject m_owner;
  testsupport::CMessageRecorder m_messages{&m_owner};
};

using VR3Files = CTransferTest<CVR3Device, 0x8982>;
using KL2Files = CTransferTest<CKL2Device, 0x8A79>;

TEST_F(VR3Files, FileSystemModeNeedsTheFullConfirmation) {
  m_device.m_bFileSystemMode = 0;
  // The mask is XORed into byte 3, turning the 'O' of the reply into 'X'. Only one reply is
  // spoiled, so the same call succeeds the second time.
  m_sim.FailNext('D', CSimFault::Corrupt(3, 'O' ^ 'X'));  // "DSMX"
  EXPECT_FALSE(m_device.MakeDirectory("TML"));
  EXPECT_EQ(m_device.m_bFileSystemMode, 0);
  EXPECT_TRUE(m_device.MakeDirectory("TML"));
  EXPECT_EQ(m_device.m_bFileSystemMode, 1);
  EXPECT_TRUE(m_sim.Files().Exists("TML"));
}

TEST_F(VR3Files, TheCachedVersionChoosesTheReadWithoutAskingTheInstrument) {
  const QByteArray data = Vr3Pattern(3000);
  const struct {
    // The boundary lies just above 1.0: 1.0 itself and the unknown version -1 still use "DFR", and
    // 1.01 is the first to use "DFr".
    float version;
    const char* command;
  } cases[] = {{-1.0f, "DFR"}, {1.0f, "DFR"}, {1.01f, "DFr"}, {2.42f, "DFr"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    m_device.m_fVersion = c.version;
    OpenFile("F", data);
    // Two cases share each command, so the count is compared with its value before this read.
    const int before = m_sim.CommandCount(c.command);
    QByteArray buffer(3000, 0);
    ASSERT_TRUE(m_device.ReadFileBlock(reinterpret_cast<uint8_t*>(buffer.data()), 3000, nullptr, 0, 0, 0));
    EXPECT_EQ(buffer, data);
    EXPECT_EQ(m_sim.CommandCount(c.command), before + 1);
    EXPECT_EQ(m_sim.CommandCount('V'), 0);
  }
}

TEST_F(VR3Files, RowProgressFollowsEachGoodChunkWhenARowIsGiven) {
  OpenFile("F", Vr3Pattern(40000));
  QByteArray buffer(40000, 0);
  auto* target = reinterpret_cast<uint8_t*>(buffer.data());
  // Progress starts at 10 and spans 50. The expected values fit a first chunk of 32768 bytes:
  // 32768 / 40000 is 81 % of the row, and 10 + 0.8192 * 50 gives 50. The last chunk ends at 100
  // and 60.
  ASSERT_TRUE(m_device.ReadFileBlock(target, 40000, &m_owner, 10, 50, 0, 3));
  EXPECT_EQ(m_messages.Messages(), (std::vector<RECORDEDMESSAGE>{
                                       {kVr3Progress, 0, 50}, {kRowProgress, 3, 81}, {kVr3Progress, 0, 60}, {kRowProgress, 3, 100}}));
  // No row, or the streamed read: progress only.
  for (const float version : {1.5f, -1.0f}) {
    m_device.m_fVersion = version;
    m_messages.Clear();
    // The previous read left the position at the end of the file.
    ASSERT_TRUE(m_device.SeekFile(0));
    ASSERT_TRUE(m_device.ReadFileBlock(target, 40000, &m_owner, 0, 100, 0, version < 0 ? 3 : -1));
    for (const RECORDEDMESSAGE& m : m_messages.Messages()) EXPECT_EQ(m.message, kVr3Progress);
    EXPECT_EQ(m_messages.Messages().back(), (RECORDEDMESSAGE{kVr3Progress, 0, 100}));
  }
}

TEST_F(VR3Files, ASetStopFlagEndsTheReadBeforeTheNextChunk) {
  OpenFile("F", Vr3Pattern(1000));
  std::atomic<uint8_t> stop{1};
  uint8_t buffer[1000] = {};
  EXPECT_FALSE(m_device.ReadFileBlock(buffer, 1000, nullptr, 0, 0, 0, -1, &stop));
  EXPECT_EQ(m_sim.CommandCount("DFr"), 0);
  EXPECT_EQ(m_device.m_dwFilePosition, 0u);
  uint32_t size = 0;
  // The size is 0 here, which would normally be asked for, but the stop flag is looked at before
  // that request.
  EXPECT_FALSE(m_device.DownloadFile("F", m_dir.filePath("f"), size, nullptr, 0, 0, 0, -1, &stop));
  EXPECT_EQ(m_sim.CommandCount("DGS"), 0);
  stop = 0;
  EXPECT_TRUE(m_device.DownloadFile("F", m_dir.filePath("f"), size, nullptr, 0, 0, 0, -1, &stop));
}

TEST_F(VR3Files, DownloadTakesAKnownSizeWithoutAsking) {
  const QByteArray data = Vr3Pattern(5000);
  m_sim.Files().AddFile("ACC00002.TML", data);
  uint32_t size = 5000;
  // The lower-case name must still find the file stored in upper case.
  ASSERT_TRUE(m_device.DownloadFile("acc00002.tml", m_dir.filePath("a.tml"), size, nullptr, 0, 0, 0));
  EXPECT_EQ(m_sim.CommandCount("DGS"), 0);
  QFile local(m_dir.filePath("a.tml"));
  ASSERT_TRUE(local.open(QIODevice::ReadOnly));
  EXPECT_EQ(local.readAll(), data);
  // A size of 0 is asked for; a missing file gives false and no local file.
  size = 0;
  EXPECT_FALSE(m_device.DownloadFile("NONE", m_dir.filePath("n.tml"), size, nullptr, 0, 0, 0));
  EXPECT_EQ(m_sim.CommandCount("DGS"), 1);
  EXPECT_FALSE(QFile::exists(m_dir.filePath("n.tml")));
}

TEST_F(VR3Files, ConvertDataFileSavesTheHeaderRecords) {
  QByteArray block(189, '\0');
  block[8] = 1;
  // The block ends with the 16-bit sum of its bytes, low byte first. Only block[8] is set, so the
  // sum is 1 and the bytes 01 00 follow.
  uint16_t sum = 0;
  for (const char c : block) sum = uint16_t(sum + uint8_t(c));
  block.append(char(sum & 0xFF)).append(char(sum >> 8));
  // Each DateTime byte is one decimal digit in the order YYMMDDhhmmss: 2 4 0 3 1 5 0 9 3 0 0 0 is
  // 15 March 2024, 9:30:00. The explicit length 12 keeps the zero bytes in the array.
  const QByteArray content = TransferRecord("Version", "VR3 V2.41\r\n") + TransferRecord("ID_Index", "LIFT 7") +
                             TransferRecord("Parameters", block) +
                             TransferRecord("DateTime", QByteArray("\x02\x04\x00\x03\x01\x05\x00\x09\x03\x00\x00\x00", 12)) +
                             TransferRecord("Measurement", Vr3Pattern(240));
  m_sim.Files().AddFile("TML/ACC00001.TML", content);
  ASSERT_TRUE(m_device.ChangeDirectory("TML"));
  const QString local = m_dir.filePath("ACC00001.TML");
  ASSERT_TRUE(m_device.ConvertDataFile("acc00001.tml", local, 0, &m_owner));
  CTMLFileVR3 file;
  // The value -1 sets every flag bit, so no record kind is left out of the load.
  ASSERT_TRUE(file.Load(local, TMLRecordFlag(-1)));
  EXPECT_FLOAT_EQ(file.m_Version.GetVersion(), 2.41f);
  EXPECT_EQ(file.m_ID.GetID(), "LIFT 7");
  EXPECT_EQ(file.m_DateTime.GetDateTime(), COleDateTime(2024, 3, 15, 9, 30, 0));
  // Progress of the reads of marks, lengths and tags goes to the window given.
  EXPECT_FALSE(m_messages.Messages().empty());
  EXPECT_FALSE(m_sim.Files().FileOpen());
}

// A "Measurement" record of `records` sensor-unit records numbered from `base`.
QByteArray SampleFile(int records, uint32_t base) {
  QByteArray data;
  for (int r = 0; r < records; ++r) {
    // The filler byte is the record's index, so swapped records differ in more than their sequence
    // number.
    QByteArray record(24, char(r));
    record[0] = 'S';
    for (int i = 0; i < 4; ++i) record[1 + i] = char((base + uint32_t(r)) >> (8 * i));
    record[23] = 0x13;
    data += record;
  }
  return TransferRecord("Measurement", data);
}

TEST_F(KL2Files, RecordedSamplesAreReadByTheirSequenceNumbers) {
  const QByteArray file = SampleFile(40, 1000);
  OpenFile("S", file);
  std::vector<uint8_t> buffer(50 * 24);
  int count = 50, total = 0;
  // count goes in as the room in the buffer and comes back as the records delivered. The file
  // holds 1000 to 1039, so starting at 1010 yields 30, while total reports all 40.
  ASSERT_TRUE(m_device.ReadMeasurementSamples(1010, count, buffer.data(), total));
  EXPECT_EQ(total, 40);
  EXPECT_EQ(count, 30);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.data()), 30 * 24), file.mid(17 + 10 * 24, 30 * 24));

  ASSERT_TRUE(m_device.SeekFile(0));
  count = 5;
  // 1050 lies beyond the last number, 1039, so nothing can be delivered.
  EXPECT_FALSE(m_device.ReadMeasurementSamples(1050, count, buffer.data(), total));
  EXPECT_EQ(count, 0);
}

TEST_F(KL2Files, ARecordWithoutItsEndMarkFailsTheWholeRead) {
  QByteArray file = SampleFile(10, 0);
  // This is the last byte of the fourth record, at 17 + 72 + 23 = 112.
  file[17 + 3 * 24 + 23] = 0x14;
  OpenFile("S", file);
  std::vector<uint8_t> buffer(10 * 24);
  int count = 10, total = 0;
  EXPECT_FALSE(m_device.ReadMeasurementSamples(0, count, buffer.data(), total));
  // Unlike a start beyond the end, this failure doesn't zero count, so callers must go by the
  // return value.
  EXPECT_EQ(count, 10);
  EXPECT_EQ(total, 10);
}

}  // namespace
