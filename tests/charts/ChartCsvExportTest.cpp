// The CSV export of force, sound and load recordings.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "ChartTestFiles.h"
#include "UiTextsForTest.h"
#include "charts/CChartCsvExport.h"
#include "projects/MeasKind.h"

namespace {

// Each test gets its own folder, which is removed together with the fixture. Recordings are
// written there first, then Export turns one into out.csv and Lines splits the bytes for
// comparison.
class ChartCsvExport : public testing::Test {
protected:
  // The heading of the first column comes from the text table, so it has to be filled before
  // anything is exported.
  void SetUp() override { SetUiText(190, QStringLiteral("Time")); }

  // Loads `path` as `kind` and writes the CSV; answers the file's bytes.
  QByteArray Export(int kind, const QString& path, const CSVSEPARATORS& separators, const QString& unit = QStringLiteral("kg"),
                    double factor = 1.0) {
    CChartCsvExport csv;
    // EXPECT is needed here: the ASSERT macros return without a value and do not compile in a
    // function that returns one. After a failure the helper therefore runs on and the caller
    // compares whatever bytes there are.
    EXPECT_TRUE(csv.Load(kind, path));
    QString error;
    EXPECT_TRUE(csv.Write(m_dir.filePath("out.csv"), unit, factor, separators, error)) << error.toStdString();
    QFile file(m_dir.filePath("out.csv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }

  static QStringList Lines(const QByteArray& bytes) {
    QStringDecoder decode(QStringConverter::Utf16LE);
    QString text = decode(bytes);
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
    // Without this the split would add an empty last entry, and 21 samples would count as 23 lines
    // instead of 22.
    text.chop(1);
    return text.split(QLatin1Char('\n'));
  }

  QTemporaryDir m_dir;
};

// The list separator also ends each line, so every expected line closes with one. It must differ
// from the decimal separator, or a number would fall into two columns.
const CSVSEPARATORS kPoint{QStringLiteral(","), QStringLiteral(".")};
const CSVSEPARATORS kComma{QStringLiteral(";"), QStringLiteral(",")};

}  // namespace

TEST(CsvSeparators, FollowTheLocalesDecimalSeparator) {
  const CSVSEPARATORS german = CsvSeparatorsFor(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(german.strDecimal, QStringLiteral(","));
  EXPECT_EQ(german.strList, QStringLiteral(";"));
  const CSVSEPARATORS english = CsvSeparatorsFor(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(english.strDecimal, QStringLiteral("."));
  EXPECT_EQ(english.strList, QStringLiteral(","));
}

TEST_F(ChartCsvExport, ForceRecordingOf21SamplesGives22LinesOfUtf16WithoutByteOrderMark) {
  std::vector<double> values;
  for (int i = 0; i < 21; ++i) values.push_back(i * 1.5 - 3.0);
  ASSERT_TRUE(charttest::WriteForceFile(m_dir.filePath("force.TML"), values));
  // Export passes kg as the unit by default, yet the heading below stays at N: the display unit
  // does not apply to force.
  const QByteArray bytes = Export(MEASKIND_FORCE, m_dir.filePath("force.TML"), kPoint);
  ASSERT_GE(bytes.size(), 4);
  // The length is given because the text holds zero bytes; without it the array would end after
  // the T.
  EXPECT_EQ(bytes.left(4), QByteArray("T\0i\0", 4)) << "no byte-order mark, little-endian";
  EXPECT_FALSE(bytes.contains(QByteArray("\r\0", 2)));
  const QStringList lines = Lines(bytes);
  // This has to stop the test on a wrong count, since lines[21] is read below.
  ASSERT_EQ(lines.size(), 22);
  EXPECT_EQ(lines[0], QStringLiteral("Time [s],Force [N],"));
  EXPECT_EQ(lines[1], QStringLiteral("0.000000,-3.000000,"));
  // Samples are 4/21 s apart, so the last one stands at 20 × 4/21 = 3.809524 s, with the value 20
  // × 1.5 − 3 = 27.
  EXPECT_EQ(lines[21], QStringLiteral("3.809524,27.000000,"));
}

TEST_F(ChartCsvExport, CommaLocaleSeparatesWithSemicolonsAndWritesDecimalCommas) {
  ASSERT_TRUE(charttest::WriteForceFile(m_dir.filePath("force.TML"), {1.25, -0.5}));
  const QStringList lines = Lines(Export(MEASKIND_FORCE, m_dir.filePath("force.TML"), kComma));
  // The second sample stands at 4/21 = 0.190476 s here as well, although there are only two: the
  // spacing does not follow from the number of samples.
  EXPECT_EQ(lines, (QStringList{QStringLiteral("Time [s];Force [N];"), QStringLiteral("0,000000;1,250000;"),
                                QStringLiteral("0,190476;-0,500000;")}));
}

TEST_F(ChartCsvExport, LoadRecordingWritesTheActiveChannelsRawInTheDisplayUnit) {
  // Channels 1 and 3 active; channel 2 carries data but no sensor. Values change every sample,
  // so smoothed values would differ from the raw ones.
  ASSERT_TRUE(charttest::WriteLoadFile(m_dir.filePath("load.TML"), {0, 2}, 3,
                                       [](int ch, unsigned i) { return (ch + 1) * 100 + static_cast<int>(i * i) * 10; }));
  // The factor 0.5 is applied to each value: the third sample of channel 1 is 100 + 2 × 2 × 10 =
  // 140 and is written as 70. Samples are 0.01 s apart.
  const QStringList lines = Lines(Export(MEASKIND_LOAD_MEAS, m_dir.filePath("load.TML"), kComma, QStringLiteral("tn.sh."), 0.5));
  EXPECT_EQ(lines, (QStringList{QStringLiteral("Time [s];CH 01 [tn.sh.];CH 03 [tn.sh.];"),
                                QStringLiteral("0,000000;50,000000;150,000000;"),
                                QStringLiteral("0,010000;55,000000;155,000000;"),
                                QStringLiteral("0,020000;70,000000;170,000000;")}));
}

TEST_F(ChartCsvExport, SoundRecordLeavesOutRecordsWithoutTime) {
  // Overwriting the first byte spoils the record but keeps its length, so the record after it
  // still starts where it should. The times are in milliseconds: 1250 becomes 1.250000.
  const QByteArray broken = charttest::SoundRecord(500, "99.0").replace(0, 1, "X");
  ASSERT_TRUE(charttest::WriteSoundFile(m_dir.filePath("sound.TML"),
                                        charttest::SoundRecord(0, "61.5") + broken + charttest::SoundRecord(1250, "70.25")));
  const QStringList lines = Lines(Export(MEASKIND_SOUND, m_dir.filePath("sound.TML"), kPoint));
  EXPECT_EQ(lines, (QStringList{QStringLiteral("Time [s],Sound [dB],"), QStringLiteral("0.000000,61.500000,"),
                                QStringLiteral("1.250000,70.250000,")}));
}

TEST_F(ChartCsvExport, FileThatCannotBeWrittenIsReportedAndAnExistingOneStaysAsItWas) {
  ASSERT_TRUE(charttest::WriteForceFile(m_dir.filePath("force.TML"), {1.0}));
  CChartCsvExport csv;
  ASSERT_TRUE(csv.Load(MEASKIND_FORCE, m_dir.filePath("force.TML")));
  QString error;
  EXPECT_FALSE(csv.Write(m_dir.filePath("no/such/folder/out.csv"), {}, 1.0, kPoint, error));
  EXPECT_FALSE(error.isEmpty());

  const QString kept = m_dir.filePath("kept.csv");
  ASSERT_TRUE(charttest::WriteFile(kept, "old"));
  // The folder loses its write permission, not the file. Some accounts and platforms do not
  // enforce this, so the write may still succeed; the old content is compared only when it was
  // refused.
  QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
  error.clear();
  const bool written = csv.Write(kept, {}, 1.0, kPoint, error);
  // The permission is given back before the checks, because a failing ASSERT would leave the test
  // at once and the temporary folder could not be emptied.
  QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (!written) {
    EXPECT_FALSE(error.isEmpty());
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
  }
}

TEST_F(ChartCsvExport, UnreadableOrUnsupportedRecordingsAreNotLoaded) {
  CChartCsvExport csv;
  EXPECT_FALSE(csv.Load(MEASKIND_FORCE, m_dir.filePath("missing.TML")));
  ASSERT_TRUE(charttest::WriteForceFile(m_dir.filePath("force.TML"), {1.0}));
  // The file is a readable force recording, so it is the kind that gets refused here.
  EXPECT_FALSE(csv.Load(MEASKIND_RIDE, m_dir.filePath("force.TML")));
  EXPECT_FALSE(CChartCsvExport::IsExportable(MEASKIND_RIDE));
}
