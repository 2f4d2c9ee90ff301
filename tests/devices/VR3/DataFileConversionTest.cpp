// The header records of a measurement file read on the instrument and saved as a local
// acceleration file, against the simulated acceleration device behind the HID bridge.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstring>
#include <string>

#include "devices/VR3/CVR3Device.h"
#include "platform/CClock.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimVR3Device.h"
#include "tml/CTMLFileVR3.h"

namespace {

// One record: '<', length u32 little-endian, tag, '>', data.
QByteArray Record(const QByteArray& tag, const QByteArray& data) {
  QByteArray record("<");
  const uint32_t n = uint32_t(data.size());
  // The length counts the data alone, not the tag or the brackets. An 11-byte version text gives
  // 0B 00 00 00 and a record of 1 + 4 + 7 + 1 + 11 = 24 bytes.
  for (int i = 0; i < 4; ++i) record.append(char(n >> (8 * i)));
  return record + tag + ">" + data;
}

// A 189-byte block: offsets 32768, gains 6553, the identity matrix, a serial; then its sum.
QByteArray Parameters(bool zeroMatrix = false, bool zeroGain = false) {
  QByteArray block(189, '\0');
  for (int k = 0; k < 4; ++k) {
    // Each 16-bit value is stored low byte first: 00 80 is 0x8000 in bytes 0 to 7, and 99 19 is
    // 0x1999 in bytes 8 to 15.
    block[2 * k] = 0x00;
    block[2 * k + 1] = char(0x80);
    block[8 + 2 * k] = char(0x99);
    block[9 + 2 * k] = 0x19;
  }
  // Only the second gain is cleared, so a default put in its place can be told from the gains that
  // were present.
  if (zeroGain) block[10] = block[11] = 0;
  if (!zeroMatrix) {
    const float one = 1.0f;
    // The diagonal of the 3x3 float matrix is elements 0, 4 and 8, so the ones land at bytes 16,
    // 32 and 48.
    for (int d = 0; d < 3; ++d) std::memcpy(block.data() + 16 + 4 * (4 * d), &one, 4);
  }
  const char serial[] = {0x00, 0x36, 0x01, 0x02, 0x03, 0x04};
  std::memcpy(block.data() + 67, serial, 6);
  uint16_t sum = 0;
  // char may be signed, hence the cast. The sum is taken after the zero variants are applied, so
  // they still carry a matching sum.
  for (const char c : block) sum = uint16_t(sum + uint8_t(c));
  block.append(char(sum & 0xFF));
  block.append(char(sum >> 8));
  return block;
}

// The length is given because the bytes contain zeros, where a plain C string would end.
const QByteArray kDate("\x02\x04\x00\x03\x01\x05\x00\x09\x03\x00\x00\x00", 12);

// The extra records go between the parameters and the date, so a conversion has to get past them
// to find the records it still needs.
QByteArray Recording(const QByteArray& version, const QByteArray& parameters = Parameters(),
                     const QByteArray& more = {}) {
  return Record("Version", version) + Record("Parameters", parameters) + more + Record("DateTime", kDate) +
         Record("Measurement", QByteArray(48, 'S'));
}

class DataFileConversion : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_bridge.AddDevice(0x10C4, 0x8982, QString("VR30001"), &m_sim);
    ASSERT_TRUE(m_device.Connect(true, 0));
    // Both ends are put in file system mode directly, without the DSM exchange. The device fields
    // are set after the connect because a quick connect resets the cached version to -1.
    m_sim.SetFileSystemMode(true);
    m_device.m_bFileSystemMode = 1;
    m_device.m_fVersion = 2.42f;
  }
  void TearDown() override { m_device.Close(); }

  // Converts the device file holding `content` into `local`; the result of the conversion.
  bool Convert(const QByteArray& content, uint32_t knownSize = 0) {
    // The file is stored in upper case but asked for in lower case, so a conversion succeeds only
    // if the device object changes the name.
    m_sim.Files().AddFile("ACC00001.TML", content);
    return m_device.ConvertDataFile("acc00001.tml", Local(), knownSize, nullptr);
  }
  QString Local() const { return m_dir.filePath("ACC00001.TML"); }
  bool LocalExists() const { return QFile::exists(Local()); }

  CClockSpeedScope m_speed{4.0};
  QTemporaryDir m_dir;
  // The device object is declared last and so destroyed first, while the bridge and the simulator
  // it talks to still exist.
  CSimVR3Device m_sim;
  CSimHidBridge m_bridge;
  CVR3Device m_device;
};

TEST_F(DataFileConversion, HeaderRecordsBecomeALocalFileWithoutSamples) {
  for (const char* version : {"VR3 V2.41\r\n", "Lumora V2.41\r\n"}) {
    SCOPED_TRACE(version);
    ASSERT_TRUE(Convert(Recording(version)));
    CTMLFileVR3 file;
    ASSERT_TRUE(file.Load(Local(), TMLRecordFlag(-1)));
    // The version comes from the file's own record, not from the 2.42 set on the device in SetUp.
    EXPECT_FLOAT_EQ(file.m_Version.GetVersion(), 2.41f);
    ASSERT_TRUE(file.m_Parameters.IsValid());
    const auto payload = file.m_Parameters.GetPayload();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(payload.data()), qsizetype(payload.size())), Parameters());
    EXPECT_EQ(file.m_DateTime.GetDateTime(), COleDateTime(2024, 3, 15, 9, 30, 0));
    // The recording holds 48 measurement bytes, yet the local file must show no samples.
    EXPECT_EQ(file.m_Measurement.GetSampleCount(0), 0);
    EXPECT_FALSE(m_sim.Files().FileOpen());
    // Without this the second pass could load the file left by the first.
    QFile::remove(Local());
  }
}

TEST_F(DataFileConversion, TheNameIsSizedAndOpenedInUpperCase) {
  ASSERT_TRUE(Convert(Recording("VR3 V2.41\r\n")));
  const std::vector<uint8_t> sent = m_sim.Received();
  const std::string text(sent.begin(), sent.end());
  // The literal is split after \x10 because the D of DOR is a hex digit and would be read as part
  // of the escape. Searching backwards from position 0 makes this a test of the prefix.
  EXPECT_EQ(text.rfind("DGSACC00001.TML\x10" "DORACC00001.TML\x10", 0), 0u);
  // A size the caller knows is not asked for again.
  m_sim.ClearReceived();
  const QByteArray content = Recording("VR3 V2.41\r\n");
  ASSERT_TRUE(Convert(content, uint32_t(content.size())));
  // The one request counted is from the first conversion, which passed size 0; clearing the
  // received bytes does not reset the count.
  EXPECT_EQ(m_sim.CommandCount("DGS"), 1);
}

TEST_F(DataFileConversion, OtherRecordsAreSkippedWithASeek) {
  const QByteArray comment = Record("Comment", QByteArray(5000, 'c')) + Record("X", {});
  ASSERT_TRUE(Convert(Recording("VR3 V2.41\r\n", Parameters(), comment)));
  EXPECT_EQ(m_sim.CommandCount("DFS"), 2);
}

TEST_F(DataFileConversion, SensorDataAreTakenAsTheyAreAlsoWhenEmpty) {
  const QByteArray sensors = Record("Sensordatax", "abc") + Record("Sensordataz", {});
  ASSERT_TRUE(Convert(Recording("VR3 V2.41\r\n", Parameters(), sensors)));
  CTMLFileVR3 file;
  ASSERT_TRUE(file.Load(Local(), TMLRecordFlag(-1)));
  EXPECT_TRUE(file.m_SensorDataX.IsValid());
  EXPECT_EQ(file.m_SensorDataX.GetLength(), 3u);
  EXPECT_TRUE(file.m_SensorDataZ.IsValid());
  EXPECT_EQ(file.m_SensorDataZ.GetLength(), 0u);
  // An empty record that is present counts as valid with length 0, while one that is absent stays
  // invalid.
  EXPECT_FALSE(file.m_SensorDataY.IsValid());
}

TEST_F(DataFileConversion, AMatchingBlockWithoutMatrixOrGainGetsTheDefaults) {
  ASSERT_TRUE(Convert(Recording("VR3 V2.41\r\n", Parameters(true, true))));
  CTMLFileVR3 file;
  ASSERT_TRUE(file.Load(Local(), TMLRecordFlag(-1)));
  const VR3CONFIGBLOCK& block = file.m_Parameters.m_Block;
  EXPECT_EQ(block.fAxis, (std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(block.wGain[1], 1);
  EXPECT_EQ(block.wGain[0], 0x1999);
}

TEST_F(DataFileConversion, BadFilesGiveFalseAndNoLocalFile) {
  const QByteArray ok = Recording("VR3 V2.41\r\n");
  QByteArray longLength = ok;
  // Byte 3 is the third length byte, so the length grows by 65536, from 11 to 65547, in a file of
  // 322 bytes.
  longLength[3] = 0x01;  // the version record would run past the end of the file
  const struct {
    const char* what;
    QByteArray content;
  } cases[] = {
      {"190-byte parameter block", Recording("VR3 V2.41\r\n", Parameters().left(190))},
      {"wrong block sum", Recording("VR3 V2.41\r\n", Parameters().left(189) + QByteArray(2, '\0'))},
      {"no version number", Recording("Version 2\r\n")},
      {"short date", Record("Version", "VR3 V2.41\r\n") + Record("Parameters", Parameters()) +
                         Record("DateTime", kDate.left(5)) + Record("Measurement", {})},
      {"impossible date", Recording("VR3 V2.41\r\n").replace(kDate, QByteArray(12, '\x09'))},
      {"no measurement record", ok.left(ok.size() - Record("Measurement", QByteArray(48, 'S')).size())},
      {"not a record", "X" + ok},
      {"tag longer than any tag", Record(QByteArray(256, 'T'), "x") + ok},
      {"record past the end", longLength},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Convert(c.content)) << c.what;
    EXPECT_FALSE(LocalExists()) << c.what;
    EXPECT_FALSE(m_sim.Files().FileOpen()) << c.what;
  }
  m_sim.Files().AddFile("EMPTY", "");
  EXPECT_FALSE(m_device.ConvertDataFile("EMPTY", Local(), 0, nullptr));
  // Each bad file was opened once, and the empty one was given up before any open request.
  EXPECT_EQ(m_sim.CommandCount("DOR"), int(std::size(cases)));
}

TEST_F(DataFileConversion, AFailedRecordReadIsAFailure) {
  // The parameter block's read is refused every time; its old bytes must not be used.
  m_sim.Files().AddFile("ACC00001.TML", Recording("VR3 V2.41\r\n"));
  // Version record: mark, length, 7 tag bytes and '>', data; parameter record: mark,
  // length, 10 tag bytes and '>'; then its data.
  m_sim.FailNextCommand("DFr", CSimFault::Latency(0), 11 + 13);
  // Each tag byte is a read of its own, so the zero delay uses up 24 harmless reads and the
  // corruption starts at the parameter data. A change in how records are read moves the fault to
  // another read, and both counts must follow.
  m_sim.FailNextCommand("DFr", CSimFault::Corrupt(0), 17);  // seven halvings, then ten at 256
  EXPECT_FALSE(m_device.ConvertDataFile("ACC00001.TML", Local(), 0, nullptr));
  EXPECT_FALSE(LocalExists());
}

}  // namespace
