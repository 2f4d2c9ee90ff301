// The ride analyser's file: record selection, scaling of raw samples and the stored doubles,
// the date texts, and Save.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>

#include "TestTMLFiles.h"
#include "tml/CTMLFileFenwyn.h"

using tmltest::kEndRecord;
using tmltest::Record;

namespace {
// With every bit set each selectable record is read, and the version record becomes mandatory. A
// test whose bytes hold no version clears that bit.
constexpr std::uint32_t kRideAll = 0xFFFFFFFF;

// Version, serial, date, rate, raw samples (X, Y, Z) = (100, -50, 0) and (-100, 50, 0),
// offsets, factors.
QByteArray MinimalFile(const QByteArray& offsets = tmltest::LE16({10, -10, 0}), const QByteArray& factors = tmltest::LE32({8192, 4096, 0})) {
  // The end record is left out so that a test can append records, or cut one out with replace(),
  // before closing the sequence with kEndRecord. The order here is also the order Save writes,
  // because one test compares a saved file with these bytes as a whole.
  return Record("GK_Version", "GK V1.05\r\n") + Record("GK_Serial", "GK-1") + Record("GK_Date", tmltest::LE32({0})) +
         Record("GK_SampleRate", tmltest::LE32({500})) + Record("GK_RawData", tmltest::LE16({100, -50, 0, -100, 50, 0})) +
         Record("GK_OFFSET", offsets) + Record("GK_FACTOR", factors);
}

// The folder comes from the environment. If the variable is not set, the path starts at
// "/tml/wearmon/" and the Load in the test that uses it fails.
QString DataPath(const char* name) { return qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/wearmon/" + name; }
}  // namespace

TEST(TMLRideAnalyserFile, RawSamplesAreScaledByOffsetAndFactor) {
  CTMLFileFenwyn file;
  ASSERT_TRUE(file.ParseBytes(MinimalFile() + kEndRecord, kRideAll));
  EXPECT_EQ(file.m_RawData.GetSampleCount(), 2);
  // The offset is subtracted before scaling: raw X 100 - 10 = 90, then 90 * 19.6133 / 8192, about
  // 0.2155. In the next line raw Y 50 - (-10) = 60, which gives about 0.2873 with factor 4096.
  EXPECT_DOUBLE_EQ(file.m_RawData.GetValue(0, 0), 90 * 19.6133 / 8192);
  EXPECT_DOUBLE_EQ(file.m_RawData.GetValue(1, 1), 60 * 19.6133 / 4096);
  EXPECT_EQ(file.m_RawData.GetValue(0, 2), 0.0);  // factor 0
  // There are two samples and three axes, so sample 2 and axis 3 are both out of range. Either one
  // answers 0.0.
  EXPECT_EQ(file.m_RawData.GetValue(2, 0), 0.0);
  EXPECT_EQ(file.m_RawData.GetValue(0, 3), 0.0);
  EXPECT_EQ(file.m_SampleRate.m_nValue, 500);
}

TEST(TMLRideAnalyserFile, ShortOffsetAndFactorRecordsFillWhatTheyHold) {
  CTMLFileFenwyn file;
  // The offset record holds two 16-bit values and one odd byte, the factor record one 32-bit value
  // and three odd bytes. Only whole values are taken, so the leftover bytes must not appear in the
  // next axis, which stays 0.
  ASSERT_TRUE(file.ParseBytes(MinimalFile(tmltest::LE16({10, -10}).append('\x07'), tmltest::LE32({8192}) + QByteArray(3, '\x01')) + kEndRecord, kRideAll));
  EXPECT_EQ(file.m_RawData.m_nOffset, (std::array<std::int16_t, 3>{10, -10, 0}));
  // One GK_OFFSET record serves both raw streams, so a change to how it is handed out has to reach
  // both.
  EXPECT_EQ(file.m_AccRaw.m_nOffset, (std::array<std::int16_t, 3>{10, -10, 0}));
  EXPECT_EQ(file.m_RawData.m_nFactor, (std::array<std::int32_t, 3>{8192, 0, 0}));
  // The Y factor was cut off and is 0. Such an axis reads as 0.0 instead of being divided by zero.
  EXPECT_EQ(file.m_RawData.GetValue(0, 1), 0.0);
}

TEST(TMLRideAnalyserFile, StoredDoublesTakePrecedenceOverRawSamples) {
  CTMLFileFenwyn file;
  ASSERT_TRUE(file.ParseBytes(MinimalFile() + Record("GK_AccDoubles", tmltest::F64LE({1.5, -2.5, 9.81, 0.25})) + kEndRecord, kRideAll));
  EXPECT_EQ(file.m_RawData.GetSampleCount(), 1);  // whole triples of the doubles
  EXPECT_EQ(file.m_RawData.GetValue(0, 2), 9.81);
  // The doubles are indexed as sample * 3 + axis, so (1, 0) is index 3, the fourth and last one.
  // It is answered although GetSampleCount() is 1, since 4 / 3 gives one whole triple.
  EXPECT_EQ(file.m_RawData.GetValue(1, 0), 0.25);
  // Beyond the doubles the raw sample answers.
  EXPECT_DOUBLE_EQ(file.m_RawData.GetValue(1, 1), 60 * 19.6133 / 4096);
  // The second raw stream does not use them.
  EXPECT_EQ(file.m_AccRaw.m_pAccDoubles, nullptr);
}

TEST(TMLRideAnalyserFile, RecordSelection) {
  // Word 0: nothing but the end record, and Parse answers true.
  CTMLFileFenwyn none;
  ASSERT_TRUE(none.ParseBytes(MinimalFile() + Record("GK_Speed", tmltest::F64LE({1.0})) + kEndRecord, 0));
  EXPECT_FALSE(none.m_Version.IsValid());
  EXPECT_FALSE(none.m_Speed.IsValid());
  // -1 marks a sample rate that was not read, which keeps it apart from a stored 0.
  EXPECT_EQ(none.m_SampleRate.m_nValue, -1);
  // Any bit reads the instrument's results; the version is required only with its bit.
  CTMLFileFenwyn results;
  // These bytes hold no version record, yet parsing succeeds because only the comment bit is set.
  // The same bytes fail below once the version bit asks for the missing record.
  ASSERT_TRUE(results.ParseBytes(Record("GK_Speed", tmltest::F64LE({1.6})) + kEndRecord, GKRecord::Comment));
  EXPECT_EQ(results.m_Speed.m_dValue, 1.6);
  EXPECT_FALSE(results.ParseBytes(Record("GK_Speed", tmltest::F64LE({1.6})) + kEndRecord, GKRecord::Version));

  QTemporaryDir dir;
  const QString path = dir.filePath("00000003.TML");
  ASSERT_TRUE(tmltest::WriteFile(path, MinimalFile() + kEndRecord));
  CTMLFileFenwyn loaded;
  ASSERT_TRUE(loaded.Load(path, GKRecord::Version | GKRecord::SampleRate));
  // Raw data and serial are in the file but their bits are not set, so both items stay invalid
  // while the load as a whole succeeds.
  EXPECT_FALSE(loaded.m_RawData.IsValid());
  EXPECT_FALSE(loaded.m_Serial.IsValid());
  EXPECT_EQ(loaded.m_SampleRate.m_nValue, 500);
  EXPECT_EQ(loaded.m_strPath, path);
}

TEST(TMLRideAnalyserFile, DateTexts) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {{"2024-03-15", true}, {"2024/03/15", true}, {"2024.12.01", true}, {"20240315", false},
               {"2024-02-30", false}, {"2024", false},     {"abc-de-fg", false}, {"2024-03-1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CTMLFileFenwyn file;
    // The version bit is cleared because the file consists of the date record alone. Parsing
    // succeeds for the bad dates too: an unreadable date makes its own item invalid, not the file.
    ASSERT_TRUE(file.ParseBytes(Record("GK_CalibDate", c.text) + kEndRecord, kRideAll & ~GKRecord::Version));
    EXPECT_EQ(file.m_CalibDate.IsValid(), c.valid);
    if (c.valid) {
      EXPECT_EQ(file.m_CalibDate.GetDate().GetYear(), QByteArray(c.text).left(4).toInt());
    }
  }
}

TEST(TMLRideAnalyserFile, SaveNeedsTheHeaderRecordsAndSamples) {
  QTemporaryDir dir;
  const QString path = dir.filePath("00000004.TML");
  CTMLFileFenwyn withoutFactor;
  // replace() finds the record only if these bytes equal the ones MinimalFile writes, so a changed
  // default there must be changed here as well. Parsing accepts the gap; Save is what refuses it.
  ASSERT_TRUE(withoutFactor.ParseBytes(MinimalFile().replace(Record("GK_FACTOR", tmltest::LE32({8192, 4096, 0})), "") + kEndRecord, kRideAll));
  EXPECT_FALSE(withoutFactor.Save(path));
  EXPECT_FALSE(QFile::exists(path));

  CTMLFileFenwyn withoutSamples;
  // Here the factor is present and the samples are missing, so this refusal rests on the samples
  // alone.
  ASSERT_TRUE(withoutSamples.ParseBytes(MinimalFile().replace(Record("GK_RawData", tmltest::LE16({100, -50, 0, -100, 50, 0})), "") + kEndRecord, kRideAll));
  EXPECT_FALSE(withoutSamples.Save(path));
  EXPECT_FALSE(QFile::exists(path));
}

TEST(TMLRideAnalyserFile, SaveWritesWhatWasReadButTheSecondRawStream) {
  QTemporaryDir dir;
  CTMLFileFenwyn file;
  ASSERT_TRUE(file.Load(DataPath("GK_DOUBLES.TML"), kRideAll));
  // The source must really hold the second raw stream, otherwise the later check that GK_ACCRaw is
  // absent would prove nothing.
  ASSERT_TRUE(file.m_AccRaw.IsValid());
  // A result block of the wrong size stays invalid but is carried back.
  ASSERT_TRUE(file.ParseBytes(tmltest::ReadFile(DataPath("GK_DOUBLES.TML")).chopped(15) +
                                  Record("GK_Limitresult", QByteArray(100, '\x09')) + kEndRecord,
                              kRideAll));
  // The item is invalid but keeps its 100 bytes. Save therefore cannot go by IsValid() alone for
  // this record, or the block would be lost; the length is checked again after reloading.
  ASSERT_FALSE(file.m_LimitResult.IsValid());
  ASSERT_TRUE(file.m_ID.Set(QStringLiteral("Batch 7")));
  const QString path = dir.filePath("00000005.TML");
  ASSERT_TRUE(file.Save(path)) << file.LastError().toStdString();

  const QByteArray saved = tmltest::ReadFile(path);
  EXPECT_TRUE(saved.endsWith(kEndRecord));
  EXPECT_FALSE(saved.contains("GK_ACCRaw"));
  EXPECT_TRUE(saved.startsWith(Record("GK_Version", "GK V1.23\r\n") + Record("GK_AppVersion", "GK AV2.5\r\n")));

  CTMLFileFenwyn again;
  ASSERT_TRUE(again.Load(path, kRideAll));
  EXPECT_FALSE(again.m_AccRaw.IsValid());
  EXPECT_EQ(again.m_ID.Get(), QStringLiteral("Batch 7"));
  EXPECT_EQ(again.m_LimitResult.GetLength(), 100u);
  EXPECT_EQ(again.m_Comment.Get(), file.m_Comment.Get());
  EXPECT_EQ(again.m_PeaksZConst10_75.m_nCount, file.m_PeaksZConst10_75.m_nCount);
  ASSERT_EQ(again.m_RawData.GetSampleCount(), file.m_RawData.GetSampleCount());
  // The loop runs three samples past the count. When doubles are stored the count covers only
  // their whole triples, so the extra rows also compare leftover doubles, raw samples behind them
  // and the 0.0 given out of range.
  for (int i = 0; i < file.m_RawData.GetSampleCount() + 3; ++i) {
    for (int axis = 0; axis < 3; ++axis) EXPECT_EQ(again.m_RawData.GetValue(i, axis), file.m_RawData.GetValue(i, axis));
  }
}

TEST(TMLRideAnalyserFile, SaveOfAFileWithoutOptionalRecordsWritesTheirDefaults) {
  QTemporaryDir dir;
  CTMLFileFenwyn file;
  ASSERT_TRUE(file.ParseBytes(MinimalFile() + kEndRecord, kRideAll));
  const QString path = dir.filePath("00000006.TML");
  ASSERT_TRUE(file.Save(path));
  // The software and hardware versions are one 0 until read; nothing else is invented.
  EXPECT_EQ(tmltest::ReadFile(path), MinimalFile() + Record("GK_SW", tmltest::LE32({0})) + Record("GK_HW", tmltest::LE32({0})) + kEndRecord);
}

TEST(TMLRideAnalyserFile, FileObjectReadAgainForgetsTheDoubles) {
  CTMLFileFenwyn file;
  ASSERT_TRUE(file.ParseBytes(MinimalFile() + Record("GK_AccDoubles", tmltest::F64LE({1, 2, 3})) + kEndRecord, kRideAll));
  ASSERT_EQ(file.m_RawData.GetValue(0, 0), 1.0);
  // The same object parses a file without doubles. Had the old pointer survived, the count would
  // still be 1 and the first value 1.0 instead of the scaled raw sample.
  ASSERT_TRUE(file.ParseBytes(MinimalFile() + kEndRecord, kRideAll));
  EXPECT_EQ(file.m_RawData.m_pAccDoubles, nullptr);
  EXPECT_EQ(file.m_RawData.GetSampleCount(), 2);
  EXPECT_DOUBLE_EQ(file.m_RawData.GetValue(0, 0), 90 * 19.6133 / 8192);
}
