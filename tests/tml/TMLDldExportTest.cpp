// The hand-terminal download export of acceleration-device and ride-analyser recordings:
// file layout, counters, words and their limits, serial and dates, sound levels, and an
// independent reader (tests/tools/dld_reader.py) decoding what is written.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

#include "TestTMLFiles.h"
#include "support/ProcessBytesRead.h"
#include "tml/CDldWriter.h"
#include "tml/CTMLFileFenwyn.h"
#include "tml/CTMLFileSound.h"
#include "tml/CTMLFileVR3.h"

using namespace tmltest;

namespace {

constexpr double kG = 9.80665;
// One count of the X, Y and Z words in m/s².
constexpr double kLsb = 2.0 * kG / 32768.0;

// Offsets 32768 and gains 8192 on every channel: a raw count r is (r - 32768) / 4096 g.
void FillRecorder(CTMLFileVR3& file, const std::vector<std::uint16_t>& x, const std::vector<std::uint16_t>& y,
                  const std::vector<std::uint16_t>& z) {
  ASSERT_TRUE(file.m_Version.SetVersion(1.0f));
  VR3CONFIGBLOCK block;
  block.wOffset = {32768, 32768, 32768, 32768};
  block.wGain = {8192, 8192, 8192, 8192};
  block.bySerial = {0x00, 0x36, 0x01, 0x02, 0x03, 0x04};
  block.byCalibDate = {15, 3, 24};
  block.byProdDate = {1, 1, 23};
  ASSERT_TRUE(file.m_Parameters.SetParameters(block));
  ASSERT_TRUE(file.m_DateTime.SetDateTime(COleDateTime(2024, 6, 1, 10, 30, 15)));
  ASSERT_TRUE(file.m_DateTime.Decode());  // the value as a loaded file holds it
  const std::size_t n = std::max({x.size(), y.size(), z.size()});
  std::vector<std::int16_t> c[3];
  const std::vector<std::uint16_t>* in[3] = {&x, &y, &z};
  for (int a = 0; a < 3; ++a) {
    for (std::size_t i = 0; i < n; ++i) {
      c[a].push_back(static_cast<std::int16_t>(i < in[a]->size() ? (*in[a])[i] : 32768));
    }
  }
  ASSERT_TRUE(file.m_Measurement.SetData(c[0].data(), c[1].data(), c[2].data(), nullptr, static_cast<std::uint32_t>(n)));
}

// A car at rest: X and Y at the offset, Z at 1 g.
void FillAtRest(CTMLFileVR3& file, std::size_t n) {
  FillRecorder(file, std::vector<std::uint16_t>(n, 32768), std::vector<std::uint16_t>(n, 32768),
               std::vector<std::uint16_t>(n, 36864));
}

QJsonObject Decode(const QString& path) {
  QProcess python;
  python.start(QStringLiteral(QUILLON_PYTHON), {qEnvironmentVariable("QUILLON_TEST_DATA") + "/../tools/dld_reader.py", path});
  if (!python.waitForFinished(30000) || python.exitCode() != 0) {
    ADD_FAILURE() << python.readAllStandardError().constData();
    return {};
  }
  return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

std::uint16_t U16At(const QByteArray& bytes, qsizetype at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

// 'N', uint32 milliseconds, 8 bytes of level text, LF, CR.
QByteArray Level(std::uint32_t ms, const char* text) {
  return QByteArray("N") + LE32({ms}) + QByteArray(text).leftJustified(8, '\0', true) + QByteArray("\n\r");
}

}  // namespace

TEST(DldExport, EmptyRecordingIsHeaderAndEnd) {
  QTemporaryDir dir;
  const QString path = dir.filePath("empty.dld");
  CTMLFileVR3 file;
  FillRecorder(file, {}, {}, {});
  ASSERT_TRUE(file.ExportDld(path, QString()));
  const QByteArray bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 145);
  QByteArray head = QByteArray("QW7.15D") + LE32({3601020304LL, 0}) + F64LE({45366.0}) +
                    F32LE({32768, 32768, 32768, -32768, 16384, -32768, 32768, -8192, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1}) +
                    QByteArray(36, '\0') + QByteArray("\r");
  ASSERT_EQ(head.size(), 136);
  EXPECT_EQ(bytes.left(136), head);
  // uint32 0, then 10:30 on 1 June 2024: hour, minute, day, month, year - 2000.
  EXPECT_EQ(bytes.mid(136), QByteArray("\0\0\0\0\x0A\x1E\x01\x06\x18", 9));
}

TEST(DldExport, CountersWrapAfter249AndAtRestIsTheOffset) {
  QTemporaryDir dir;
  const QString path = dir.filePath("rest.dld");
  CTMLFileVR3 file;
  FillAtRest(file, 251);
  ASSERT_TRUE(file.ExportDld(path, QString()));
  const QByteArray bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 145 + 17 * 251);
  for (int i = 0; i < 251; ++i) {
    const qsizetype at = 136 + 17 * i;
    ASSERT_EQ(bytes[at], 'N');
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[at + 1]), i < 250 ? i : 0) << i;
    EXPECT_EQ(U16At(bytes, at + 2), 32768);
    EXPECT_EQ(U16At(bytes, at + 4), 32768);
    EXPECT_EQ(U16At(bytes, at + 6), 16384);
    EXPECT_EQ(U16At(bytes, at + 8), 32768);
    EXPECT_EQ(U16At(bytes, at + 10), 32768);
    EXPECT_EQ(U16At(bytes, at + 12), 0);
    EXPECT_EQ(U16At(bytes, at + 14), 0);  // no sound file
    EXPECT_EQ(bytes[at + 16], '\r');
  }
}

TEST(DldExport, WordsAreHeldToTheirRange) {
  struct Case {
    double ax, ay, az;
    std::uint16_t x, y, z;
  };
  const Case cases[] = {
      {0, 0, 0, 32768, 32768, 16384},
      {kG, kG, kG, 49152, 16384, 32768},
      {3 * kG, 3 * kG, 3 * kG, 65535, 0, 65535},     // beyond the range: held, not wrapped
      {-3 * kG, -3 * kG, -3 * kG, 0, 65535, 0},
      {-kG / 2, 0.0, -kG / 2, 24576, 32768, 8192},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CDldWriter::XWord(c.ax), c.x) << c.ax;
    EXPECT_EQ(CDldWriter::YWord(c.ay), c.y) << c.ay;
    EXPECT_EQ(CDldWriter::ZWord(c.az), c.z) << c.az;
  }
  EXPECT_EQ(CDldWriter::SoundWord(66.0), 2047);
  EXPECT_EQ(CDldWriter::SoundWord(-5.0), 0);
  EXPECT_EQ(CDldWriter::SoundWord(1e9), 65535);
  EXPECT_EQ(CDldWriter::XWord(std::nan("")), 0);

  // A recording of 3 g on every axis through the export.
  QTemporaryDir dir;
  CTMLFileVR3 file;
  FillRecorder(file, {45056}, {45056}, {49152});
  ASSERT_TRUE(file.ExportDld(dir.filePath("3g.dld"), QString()));
  const QByteArray bytes = ReadFile(dir.filePath("3g.dld"));
  EXPECT_EQ(U16At(bytes, 138), 65535);
  EXPECT_EQ(U16At(bytes, 140), 0);
  EXPECT_EQ(U16At(bytes, 142), 65535);
}

TEST(DldExport, SerialNumbers) {
  struct Case {
    const char* text;
    std::uint32_t value;
  };
  const Case cases[] = {
      {"003601020304", 3601020304u}, {"0036AB020304", 36u}, {"", 0u}, {"GK-1", 0u},
      {"  42x", 42u}, {"4294967297", 1u},  // low 32 bits
      {"99999999999999999999999", 0xFFFFFFFFu},
  };
  for (const Case& c : cases) EXPECT_EQ(CDldWriter::SerialNumber(c.text), c.value) << c.text;

  // A recorder serial with a letter in its hexadecimal text is read up to the letter.
  QTemporaryDir dir;
  CTMLFileVR3 file;
  FillAtRest(file, 1);
  file.m_Parameters.m_Block.bySerial = {0x00, 0x36, 0xAB, 0x02, 0x03, 0x04};
  ASSERT_TRUE(file.ExportDld(dir.filePath("s.dld"), QString()));
  EXPECT_EQ(ReadFile(dir.filePath("s.dld")).mid(7, 4), LE32({36}));
}

TEST(DldExport, ChannelsOfDifferentLengthsAndAnIndependentReader) {
  QTemporaryDir dir;
  const QString path = dir.filePath("ramp.dld");
  CTMLFileVR3 file;
  std::vector<std::uint16_t> x;
  std::vector<std::uint16_t> y;
  std::vector<std::uint16_t> z;
  for (int i = 0; i < 40; ++i) {
    x.push_back(static_cast<std::uint16_t>(32768 + 97 * i - 1900));
    y.push_back(static_cast<std::uint16_t>(32768 - 53 * i + 700));
    z.push_back(static_cast<std::uint16_t>(36864 + 31 * i - 600));
  }
  FillRecorder(file, x, y, z);
  // Channel 1 at half and channel 2 at a quarter of the rate: 40, 20 and 10 samples.
  file.m_Measurement.SetSampleRates(1000, 500, 250, 6000);
  file.m_Measurement.m_nFastPerRecord = 6;
  ASSERT_EQ(file.m_Measurement.GetSampleCount(2), 10);
  ASSERT_TRUE(file.ExportDld(path, QString()));

  const QJsonObject dld = Decode(path);
  ASSERT_FALSE(dld.isEmpty());
  EXPECT_EQ(dld["serial"].toInteger(), 3601020304LL);
  EXPECT_DOUBLE_EQ(dld["calib"].toDouble(), 45366.0);
  const QJsonArray records = dld["records"].toArray();
  ASSERT_EQ(records.size(), 40);
  for (int i = 0; i < 40; ++i) {
    const QJsonArray acc = records[i].toObject()["acc"].toArray();
    const QJsonArray words = records[i].toObject()["words"].toArray();
    const auto index = static_cast<std::uint32_t>(i);
    const auto raw = [&](int ch) { return static_cast<std::uint16_t>(file.m_Measurement.GetValue(index, ch)); };
    const double ax = file.m_Parameters.RawToAcceleration(0, raw(0), raw(1), raw(2), 0, false);
    EXPECT_NEAR(acc[0].toDouble(), ax, kLsb) << i;
    if (i < 20) {
      EXPECT_NEAR(acc[1].toDouble(), file.m_Parameters.RawToAcceleration(1, raw(0), raw(1), raw(2), 0, false), kLsb);
    } else {
      EXPECT_EQ(words[1].toInt(), 32768) << i;  // past the end of a shorter channel
    }
    if (i < 10) {
      // The terminal's Z word counts the other way round: a reader gets -az.
      EXPECT_NEAR(-acc[2].toDouble(), file.m_Parameters.RawToAcceleration(2, raw(0), raw(1), raw(2), 0, false), kLsb);
    } else {
      EXPECT_EQ(words[2].toInt(), 16384) << i;
    }
  }
}

TEST(DldExport, SoundLevelOfEachSampleIsTheOneRecordedAtItsTime) {
  QTemporaryDir dir;
  const QString soundPath = dir.filePath("sound.TML");
  CTMLFileSound sound;
  ASSERT_TRUE(sound.m_Version.SetVersion(1.0f));
  ASSERT_TRUE(sound.m_DateTime.SetDateTime(COleDateTime(2024, 6, 1, 10, 30, 15)));
  ASSERT_TRUE(sound.m_ID.SetID("S"));
  // Levels at 0, 3, 5 (no number) and 8 ms.
  const QByteArray levels = Level(0, ":50dB") + Level(3, ":60dB") + Level(5, ":--dB") + Level(8, ":70dB");
  ASSERT_TRUE(sound.m_Measurement.SetPayload(levels.constData(), static_cast<std::uint32_t>(levels.size())));
  ASSERT_TRUE(sound.m_Measurement.Decode());
  ASSERT_TRUE(sound.Save(soundPath));

  CTMLFileVR3 file;
  FillAtRest(file, 12);  // 1000 Hz: sample i at i ms
  const QString path = dir.filePath("sound.dld");
  ASSERT_TRUE(file.ExportDld(path, soundPath));
  const QByteArray bytes = ReadFile(path);
  // trunc(dB / 132 x 4095): 50 -> 1551, 60 -> 1861, 70 -> 2171.
  const std::uint16_t expected[12] = {1551, 1551, 1551, 1861, 1861, 0, 0, 0, 2171, 0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(U16At(bytes, 136 + 17 * i + 14), expected[i]) << i;

  // A sound file that does not load leaves every level at 0.
  ASSERT_TRUE(file.ExportDld(path, dir.filePath("missing.TML")));
  EXPECT_EQ(U16At(ReadFile(path), 136 + 14), 0);
}

TEST(DldExport, RefusedExportsCreateNoFile) {
  QTemporaryDir dir;
  CTMLFileVR3 noVersion;
  EXPECT_FALSE(noVersion.ExportDld(dir.filePath("a.dld"), QString()));
  EXPECT_FALSE(QFile::exists(dir.filePath("a.dld")));
  CTMLFileVR3 file;
  FillAtRest(file, 2);
  EXPECT_FALSE(file.ExportDld(QString(), QString()));
  EXPECT_FALSE(file.ExportDld(dir.filePath("no/such/folder/a.dld"), QString()));
  // An invalid date gives the bytes of an invalid date's fields: -1 each, year -1 - 2000.
  file.m_DateTime.SetValid(false);
  ASSERT_TRUE(file.ExportDld(dir.filePath("b.dld"), QString()));
  EXPECT_EQ(ReadFile(dir.filePath("b.dld")).right(5), QByteArray("\xFF\xFF\xFF\xFF\x2F"));
}

TEST(DldExport, RideAnalyserRecordingWithItsSoundLevels) {
  const QByteArray bytes = Record("GK_Version", "GK V1.05\r\n") + Record("GK_Serial", "003612345678") +
                           Record("GK_Date", LE32({1717237815})) + Record("GK_SampleRate", LE32({500})) +
                           Record("GK_RawData", LE16({0, 0, 0, 0, 0, 0, 0, 0, 0})) +
                           Record("GK_OFFSET", LE16({0, 0, 0})) + Record("GK_FACTOR", LE32({8192, 8192, 8192})) +
                           Record("GK_AccDoubles", F64LE({0.5, -1.25, 0.0, 2.0, 0.75, -0.3, -30.0, 0.0, 0.1})) +
                           Record("GK_SndData", F32LE({55.0f, 65.5f})) + Record("GK_CalibDate", "2024-03-15") +
                           kEndRecord;
  CTMLFileFenwyn file;
  ASSERT_TRUE(file.ParseBytes(bytes, 0xFFFFFFFF)) << file.LastError().toStdString();
  QTemporaryDir dir;
  const QString path = dir.filePath("gk.dld");
  ASSERT_TRUE(file.ExportDld(path));
  const QJsonObject dld = Decode(path);
  ASSERT_FALSE(dld.isEmpty());
  EXPECT_EQ(dld["serial"].toInteger(), 3612345678LL);
  EXPECT_DOUBLE_EQ(dld["calib"].toDouble(), 45366.0);
  const QJsonArray records = dld["records"].toArray();
  ASSERT_EQ(records.size(), 3);
  const double expected[3][3] = {{0.5, -1.25, 0.0}, {2.0, 0.75, -0.3}, {-30.0, 0.0, 0.1}};
  for (int i = 0; i < 3; ++i) {
    const QJsonArray acc = records[i].toObject()["acc"].toArray();
    const double x = expected[i][0] < -2 * kG ? -2 * kG : expected[i][0];  // held at the end of the range
    EXPECT_NEAR(acc[0].toDouble(), x, kLsb) << i;
    EXPECT_NEAR(acc[1].toDouble(), expected[i][1], kLsb) << i;
    EXPECT_NEAR(-acc[2].toDouble(), expected[i][2], kLsb) << i;
  }
  // 55 dB -> 1706, 65.5 dB -> 2031, then no level.
  EXPECT_EQ(records[0].toObject()["words"].toArray()[6].toInt(), 1706);
  EXPECT_EQ(records[1].toObject()["words"].toArray()[6].toInt(), 2031);
  EXPECT_EQ(records[2].toObject()["words"].toArray()[6].toInt(), 0);
  // 2024-06-01 10:30:15 from the seconds count.
  EXPECT_EQ(dld["time"].toArray(), (QJsonArray{10, 30, 1, 6, 24}));

  CTMLFileFenwyn empty;
  EXPECT_FALSE(empty.ExportDld(dir.filePath("none.dld")));
  EXPECT_FALSE(QFile::exists(dir.filePath("none.dld")));
}

// A long recording is written in blocks of at least 32 KiB, not a system call for each
// 17-byte record.
TEST(DldExport, ManySamplesAreWrittenInBlocks) {
  constexpr qint64 kWriteBlock = 32 * 1024;
  if (!ProcessIoCounted()) GTEST_SKIP() << "the system keeps no write counts of a process (/proc/self/io)";
  QTemporaryDir dir;
  const QString path = dir.filePath("long.dld");
  CTMLFileVR3 file;
  // A first export outside the count: the undefined-behaviour checker writes to a pipe of its
  // own the first time it checks the type of an object of a class.
  FillAtRest(file, 1);
  ASSERT_TRUE(file.ExportDld(path, QString()));
  FillAtRest(file, 20000);
  const std::uint64_t before = WriteCallsByProcess();
  ASSERT_TRUE(file.ExportDld(path, QString()));
  const std::uint64_t calls = WriteCallsByProcess() - before;
  const qint64 size = 145 + 17 * 20000;
  EXPECT_EQ(ReadFile(path).size(), size);
  EXPECT_LE(calls, std::uint64_t((size + kWriteBlock - 1) / kWriteBlock));
}
