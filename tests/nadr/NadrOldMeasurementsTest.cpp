// Conversion of the older inspection program's measurements into per-test load and
// acceleration files, against an SQLite copy of its tables and graph files written here.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>

#include <cmath>

#include "OldNadrFixture.h"
#include "nadr/olddb/NadrOldFields.h"
#include "nadr/olddb/NadrOldMeasurements.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileVR3.h"

namespace {

constexpr int kLoad = kOldGraphLoad;
constexpr int kAccel = kOldGraphAcceleration;

// Each value tells its own index: with the default start, index 2000 holds 3000. Tests use this to
// see where a window began.
std::vector<float> Ramp(int n, float first = 1000.0f) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = first + static_cast<float>(i);
  return v;
}

// One older measurement and its conversion into a test folder.
struct OldRun {
  // Writes the graphs and a "Diagnose" row for them; `row` gives the other columns.
  bool Add(const std::vector<OLDTESTGRAPH>& graphs, OLDTESTDIAGNOSE row = {}) {
    // Created in upper case with a slash, while Measurement() asks for the same folder in lower
    // case with a backslash, so every conversion that goes through Add() also tests the folder
    // lookup.
    if (!QDir(fixture.DataFolder()).mkpath(QStringLiteral("P1/D1"))) return false;
    if (!WriteOldGraphFile(fixture.DataFolder() + QStringLiteral("/P1/D1/graphs.dat"), graphs)) return false;
    // Overwrites any count given in `row`; a test that needs a wrong count has to change the table
    // after Add().
    row.graphCount = static_cast<int>(graphs.size());
    return fixture.AddDiagnose(row);
  }
  // The window, the file number, the wanted kinds and the rope data stay at their defaults; a test
  // changes its copy before passing it to Convert(). The project's creation time matters just for
  // titles without a date.
  NADROLDMEASUREMENT Measurement() const {
    NADROLDMEASUREMENT m;
    m.measurementId = 1;
    m.oldDataFolder = fixture.DataFolder();
    m.oldFolder = QStringLiteral("p1\\d1");  // the older database's spelling and case
    m.testFolder = TestFile(QString());
    m.projectCreated = COleDateTime(2006, 5, 4, 8, 0, 0);
    return m;
  }
  bool Convert(const NADROLDMEASUREMENT& m, QStringList* notes = nullptr) {
    return ConvertOldMeasurements(fixture.Database(), m, notes);
  }
  bool Convert() { return Convert(Measurement()); }
  // Sorted by name, so expected lists put ACCEL files before LOAD files whatever the graph order.
  // A folder that does not exist also gives an empty list.
  QStringList Files() const { return QDir(TestFile(QString())).entryList(QDir::Files, QDir::Name); }
  QString TestFile(const QString& name) const { return fixture.Path(QStringLiteral("NADR/00000000/SEITEFAS/") + name); }

  COldNadrFixture fixture;
};

// Loads in the constructor; `ok` stays false when the file is missing, which is how tests see that
// no load file was written.
struct LoadFile {
  explicit LoadFile(const QString& path) { ok = file.Load(path, kTMLAllRecords); }
  unsigned Samples() const { return file.m_Measurement.GetSampleCount(); }
  double Value(unsigned s, unsigned c) const { return file.m_Measurement.GetValue(s, c); }
  CTMLFileTAVContinousData file;
  bool ok = false;
};

// Counts are read from channel index 3, the one that carries the accelerations.
struct AccelFile {
  explicit AccelFile(const QString& path) { ok = file.Load(path, kTMLAllRecords); }
  int Counts() const { return file.m_Measurement.GetSampleCount(3); }
  int Count(int i) const { return file.m_Measurement.GetValue(static_cast<std::uint32_t>(i), 3); }
  CTMLFileVR3 file;
  bool ok = false;
};

// An acceleration file takes the number the next load file would get. For acceleration, load,
// acceleration, load that gives ACCEL000, LOAD0000, ACCEL001, LOAD0001; with the load graph first,
// the acceleration graph gets 001.
TEST(OldMeasurementConversion, FilesAreNumberedInGraphOrderAndNeverReplaced) {
  struct Case {
    std::vector<int> kinds;
    QStringList files;
  } cases[] = {
      {{kAccel, kLoad, kAccel, kLoad}, {"ACCEL000.TML", "ACCEL001.TML", "LOAD0000.TML", "LOAD0001.TML"}},
      {{kLoad, kLoad}, {"LOAD0000.TML", "LOAD0001.TML"}},
      {{kLoad, kAccel}, {"ACCEL001.TML", "LOAD0000.TML"}},
      // Two acceleration graphs without a load graph between them would share a number:
      // the second takes the next free one.
      {{kAccel, kAccel}, {"ACCEL000.TML", "ACCEL001.TML"}},
      // Other kinds are read and skipped.
      {{7, kLoad}, {"LOAD0000.TML"}},
  };
  for (const Case& c : cases) {
    OldRun run;
    std::vector<OLDTESTGRAPH> graphs;
    // Twelve values give five load samples or two acceleration records, so no graph goes without a
    // file for being too short.
    for (const int kind : c.kinds) graphs.push_back({kind, 0.001, Ramp(12)});
    ASSERT_TRUE(run.Add(graphs));
    EXPECT_TRUE(run.Convert());
    EXPECT_EQ(run.Files(), c.files) << c.files.join(' ').toStdString();
  }
}

TEST(OldMeasurementConversion, WantedKindsAndFirstNumberChooseTheFiles) {
  OldRun run;
  ASSERT_TRUE(run.Add({{kAccel, 0.001, Ramp(12)}, {kLoad, 0.001, Ramp(12)}}));
  NADROLDMEASUREMENT m = run.Measurement();
  // The unwanted acceleration graph comes first, so the conversion has to get past it to reach the
  // load graph.
  m.accelerationWanted = false;
  m.firstFileNumber = 3;
  EXPECT_TRUE(run.Convert(m));
  EXPECT_EQ(run.Files(), QStringList{"LOAD0003.TML"});
}

// With n values in the window, a load file gets n / 2 - 1 samples and an acceleration file n / 6
// records, both in whole numbers: 13 values give 5 samples and 2 records. Two or three values
// leave a load file without samples, and a single value gives -1, so no file.
TEST(OldMeasurementConversion, WindowSizeGivesSamplesAndRecords) {
  struct Case {
    int values;
    int loadSamples;  // -1: no load file
    int accelRecords;
  } cases[] = {{10, 4, 1}, {3, 0, 0}, {2, 0, 0}, {1, -1, 0}, {5, 1, 0}, {13, 5, 2}};
  for (const Case& c : cases) {
    OldRun run;
    ASSERT_TRUE(run.Add({{kLoad, 0.001, Ramp(c.values)}, {kAccel, 0.001, std::vector<float>(c.values, 0.0f)}}));
    EXPECT_TRUE(run.Convert());
    const LoadFile load(run.TestFile("LOAD0000.TML"));
    EXPECT_EQ(load.ok, c.loadSamples >= 0) << c.values;
    if (load.ok) {
      EXPECT_EQ(load.Samples(), static_cast<unsigned>(c.loadSamples)) << c.values;
    }
    // The acceleration file exists even with no records. Its number is 001 in the one-value case
    // too, so a load graph too short for a file still uses up its number.
    const AccelFile accel(run.TestFile("ACCEL001.TML"));
    ASSERT_TRUE(accel.ok) << c.values << accel.file.LastError().toStdString();
    EXPECT_EQ(accel.Counts(), 6 * c.accelRecords) << c.values;
  }
}

TEST(OldMeasurementConversion, AccelerationsBecomeCountsOfTheFourthChannel) {
  const std::vector<float> a{0.0f, 9.80665f, -146.1f, 146.1f, -1.0e6f, 1.0e6f};
  OldRun run;
  ASSERT_TRUE(run.Add({{kAccel, 0.001, a}}));
  EXPECT_TRUE(run.Convert());
  const AccelFile accel(run.TestFile("ACCEL000.TML"));
  ASSERT_TRUE(accel.ok);
  const int expected[] = {32767, 34967, 0, 65535, 0, 65535};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(accel.Count(i), expected[i]) << i;
  // The other channels are 0.
  EXPECT_EQ(accel.file.m_Measurement.GetValue(0, 0), 0);
}

// The load is mean * factor / ratio / 10, cut to a whole number. The pair 1000 and 1002 has the
// mean 1001: type 0 with ratio 2 gives 1001 * 4 / 2 / 10 = 200.2, so 200. Type 2 has factor 1, and
// type 3 has factor 2 like type 1.
TEST(OldMeasurementConversion, LoadsArePairMeansOverTheRopeFactorAndRatio) {
  struct Case {
    int ropeSensorType;
    double ratio;
    float first;
    float second;
    double load;
  } cases[] = {
      {2, 2.0, 1000.0f, 1002.0f, 50.0},   // 50.05, cut
      {0, 2.0, 1000.0f, 1002.0f, 200.0},  // factor 4
      {1, 2.0, 1000.0f, 1002.0f, 100.0},  // factor 2
      {3, 1.0, 1000.0f, 1002.0f, 200.0},
      {2, 1.0, -50.0f, -40.0f, 0.0},          // not positive
      {2, 1.0, 4.0e6f, 4.0e6f, 32767.0},      // beyond the channel: held at its top
      {2, 0.0, 1000.0f, 1002.0f, 100.0},      // no usable ratio: 1
  };
  for (const Case& c : cases) {
    OldRun run;
    // Four values are the fewest that give one sample. The pair is repeated so that any two
    // neighbours have the same mean.
    std::vector<float> v{c.first, c.second, c.first, c.second};
    ASSERT_TRUE(run.Add({{kLoad, 0.001, v}}));
    NADROLDMEASUREMENT m = run.Measurement();
    m.ropeSensorType = c.ropeSensorType;
    m.suspensionRatio = c.ratio;
    QStringList notes;
    EXPECT_TRUE(run.Convert(m, &notes));
    // Only the unusable ratio leaves a note; values held at 0 or 32767 pass without one.
    EXPECT_EQ(notes.size(), c.ratio == 0.0 ? 1 : 0);
    const LoadFile load(run.TestFile("LOAD0000.TML"));
    ASSERT_TRUE(load.ok);
    ASSERT_EQ(load.Samples(), 1u);
    // The first ten channels all carry the same load; the last two stay 0.
    for (unsigned ch = 0; ch < 10; ++ch) EXPECT_EQ(load.Value(0, ch), c.load) << c.ropeSensorType << " ch " << ch;
    EXPECT_EQ(load.Value(0, 10), 0.0);
    EXPECT_EQ(load.Value(0, 11), 0.0);
  }
}

TEST(OldMeasurementConversion, DateAndIdComeFromTheTitleAndTheWindowStart) {
  OldRun run;
  ASSERT_TRUE(run.Add({{kLoad, 0.01, Ramp(3000)}, {kAccel, 0.01, Ramp(3000, 0.0f)}}));
  NADROLDMEASUREMENT m = run.Measurement();
  // At 0.01 s per value, 20 s is index 2000, and the same 20 s are added to the title's time of
  // 10:15:00. The ID is the title cut to 16 characters, which ends inside the year.
  m.start = 20.0;
  EXPECT_TRUE(run.Convert(m));
  const LoadFile load(run.TestFile("LOAD0000.TML"));
  ASSERT_TRUE(load.ok);
  EXPECT_EQ(load.file.m_DateTime.GetDateTime(), COleDateTime(2007, 3, 12, 10, 15, 20));
  EXPECT_EQ(load.file.m_ID.GetID(), QStringLiteral("Messung 12.03.20"));
  // The window runs from index 2000 to the graph's end: 1000 values, 499 samples.
  EXPECT_EQ(load.Samples(), 499u);
  // Index 2000 and 2001 hold 3000 and 3001; with the default factor 4 and ratio 1 the result is
  // 1200.2, cut to 1200.
  EXPECT_EQ(load.Value(0, 0), std::trunc((3000.0 + 3001.0) * 0.5 * 4 / 10.0));
  const AccelFile accel(run.TestFile("ACCEL001.TML"));
  ASSERT_TRUE(accel.ok);
  EXPECT_EQ(accel.file.m_DateTime.GetDateTime(), COleDateTime(2007, 3, 12, 10, 15, 20));
  EXPECT_EQ(accel.file.m_ID.GetID(), QStringLiteral("Messung 12.03.20"));
}

// With one value per second, start 0 and end 4 cover four values and give one sample; start 2 with
// no end covers eight and gives three. A negative start adds nothing to the file's time. An end of
// 0 is a real end and not the marker, so that window is empty, yet Convert() still returns true.
TEST(OldMeasurementConversion, NegativeStartAndEndMarkerTakeTheWholeGraph) {
  struct Case {
    double start;
    double end;
    unsigned samples;
    int second;
  } cases[] = {{-1.0, -1.0, 4u, 0}, {0.0, 4.0, 1u, 0}, {2.0, -1.0, 3u, 2}, {0.0, 0.0, 0u, 0}};
  for (const Case& c : cases) {
    OldRun run;
    ASSERT_TRUE(run.Add({{kLoad, 1.0, Ramp(10)}}));
    NADROLDMEASUREMENT m = run.Measurement();
    m.start = c.start;
    m.end = c.end;
    EXPECT_TRUE(run.Convert(m));
    const LoadFile load(run.TestFile("LOAD0000.TML"));
    if (c.samples == 0) {
      EXPECT_FALSE(load.ok);  // an empty window writes no file
      continue;
    }
    ASSERT_TRUE(load.ok) << c.start;
    EXPECT_EQ(load.Samples(), c.samples) << c.start;
    EXPECT_EQ(load.file.m_DateTime.GetDateTime(), COleDateTime(2007, 3, 12, 10, 15, c.second));
  }
}

// The start offset is added to the creation time as well: 8:00:00 plus 3 s. The title has 15
// characters and so fits the ID whole.
TEST(OldMeasurementConversion, ATitleWithoutDateTakesTheProjectsCreation) {
  OldRun run;
  OLDTESTDIAGNOSE row;
  row.title = QStringLiteral("Lift drive Nord");
  ASSERT_TRUE(run.Add({{kLoad, 1.0, Ramp(10)}}, row));
  NADROLDMEASUREMENT m = run.Measurement();
  m.start = 3.0;
  QStringList notes;
  EXPECT_TRUE(run.Convert(m, &notes));
  EXPECT_EQ(notes.size(), 1);
  const LoadFile load(run.TestFile("LOAD0000.TML"));
  ASSERT_TRUE(load.ok);
  EXPECT_EQ(load.file.m_DateTime.GetDateTime(), COleDateTime(2006, 5, 4, 8, 0, 3));
  EXPECT_EQ(load.file.m_ID.GetID(), QStringLiteral("Lift drive Nord"));
}

TEST(OldMeasurementConversion, FailuresStopWithFalseAndKeepWrittenFiles) {
  {  // A graph shorter than the window: the file before it stays, none for it.
    OldRun run;
    ASSERT_TRUE(run.Add({{kLoad, 1.0, Ramp(10)}, {kAccel, 1.0, Ramp(4)}, {kLoad, 1.0, Ramp(10)}}));
    NADROLDMEASUREMENT m = run.Measurement();
    // Eight values are wanted: the first graph has ten, the second only four. The third would be
    // long enough but is no longer reached.
    m.end = 8.0;
    EXPECT_FALSE(run.Convert(m));
    EXPECT_EQ(run.Files(), QStringList{"LOAD0000.TML"});
  }
  {  // Windows longer than any graph holds: an end of 2e9, 3e9 or 2^31 samples, and an end of
     // 3 s in steps of 1e-9 s, are refused like a window past the graph's values.
    struct WINDOW {
      double step, end;
    };
    // 2e9 still fits a signed 32-bit count while the others do not, so both sides of that limit
    // are covered.
    for (const WINDOW w : {WINDOW{1.0, 2e9}, WINDOW{1.0, 3e9}, WINDOW{1.0, 2147483648.0}, WINDOW{1e-9, 3.0}}) {
      SCOPED_TRACE(w.end);
      OldRun run;
      ASSERT_TRUE(run.Add({{kLoad, w.step, Ramp(10)}}));
      NADROLDMEASUREMENT m = run.Measurement();
      m.end = w.end;
      EXPECT_FALSE(run.Convert(m));
      EXPECT_TRUE(run.Files().isEmpty());
    }
  }
  {  // More records announced than the file holds.
    OldRun run;
    ASSERT_TRUE(run.Add({{kLoad, 1.0, Ramp(10)}}));
    NADROLDMEASUREMENT m = run.Measurement();
    // Changed after Add(), which sets the count from the graphs. The first graph is converted
    // before the second is found missing, so its file remains.
    QSqlQuery(run.fixture.Database()).exec(QStringLiteral("UPDATE Diagnose SET graphanz = 2"));
    EXPECT_FALSE(run.Convert(m));
    EXPECT_EQ(run.Files(), QStringList{"LOAD0000.TML"});
  }
  {  // No row, and a graph without a usable interval.
    OldRun run;
    // Steps of 0 and -1 cannot turn seconds into indexes; such graphs are passed over without
    // failing the conversion, unlike the missing row below.
    ASSERT_TRUE(run.Add({{kLoad, 0.0, Ramp(10)}, {kLoad, -1.0, Ramp(10)}}));
    NADROLDMEASUREMENT m = run.Measurement();
    EXPECT_TRUE(run.Convert(m));
    EXPECT_TRUE(run.Files().isEmpty());
    m.measurementId = 2;
    EXPECT_FALSE(run.Convert(m));
  }
}

TEST(OldMeasurementConversion, GraphFileNamesStayInsideTheChosenFolder) {
  // A file outside the data folder that the names below would reach.
  OldRun run;
  // Holds a valid graph, so a name that did reach it would convert and return true.
  ASSERT_TRUE(WriteOldGraphFile(run.fixture.Path("outside.dat"), {{kLoad, 1.0, Ramp(10)}}));
  const QString outside = run.fixture.Path("outside.dat");
  const QString names[] = {"..\\outside.dat", "../outside.dat", "C:\\outside.dat", "\\outside.dat", outside,
                           "sub\\..\\..\\outside.dat", ""};
  int id = 1;
  for (const QString& name : names) {
    // Rows are added directly, each with its own id, because OldRun::Add() would also write a
    // graph file inside the data folder.
    OLDTESTDIAGNOSE row;
    row.dataId = id;
    row.file = name;
    row.graphCount = 1;
    ASSERT_TRUE(run.fixture.AddDiagnose(row));
    NADROLDMEASUREMENT m = run.Measurement();
    m.measurementId = id++;
    m.oldFolder = QString();
    EXPECT_FALSE(run.Convert(m)) << name.toStdString();
    // Here the folder itself climbs out, so even a plain relative name would start outside the
    // data folder.
    m.oldFolder = QStringLiteral("..");
    EXPECT_FALSE(run.Convert(m)) << name.toStdString();
  }
  EXPECT_TRUE(run.Files().isEmpty());
}

// Slashes mean month/day/year and dots day.month.year, so 12/3/05 is 3 December. Text that is too
// short gives 1, 1, 1, while text of the right shape without digits gives zeros. A four-digit year
// is reduced to two digits: 2007 gives 7.
TEST(OldMeasurementFields, CalibrationDatesInBothForms) {
  struct Case {
    const char* text;
    std::array<std::uint8_t, 3> dayMonthYear;
  } cases[] = {
      {"1/2/05", {2, 1, 5}}, {"12/3/05", {3, 12, 5}}, {"12/31/05", {31, 12, 5}}, {"12.03.07", {12, 3, 7}},
      {"", {1, 1, 1}},       {"1.2.3", {1, 1, 1}},    {"ab.cd.ef", {0, 0, 0}},   {"01.02.2007", {1, 2, 7}},
  };
  for (const Case& c : cases) EXPECT_EQ(OldCalibrationDate(QString::fromLatin1(c.text)), c.dayMonthYear) << c.text;
}

// Short text is aligned to the right, so 1A2B fills the last two bytes; of longer text the first
// six bytes are kept. The first pair that is not hex ends the reading: the 2B behind XX is lost
// too.
TEST(OldMeasurementFields, SensorSerialFromHexDigits) {
  struct Case {
    const char* text;
    std::array<std::uint8_t, 6> serial;
  } cases[] = {
      {"1A2B", {0, 0, 0, 0, 0x1A, 0x2B}},
      {"0036010203040506", {0x00, 0x36, 0x01, 0x02, 0x03, 0x04}},
      {"0000001AXX2B", {0, 0, 0, 0x1A, 0, 0}},
      {"", {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(OldSensorSerial(QString::fromLatin1(c.text)), c.serial) << c.text;
}

// The date may follow one word or two, so its place in the title is not fixed. The C locale cases
// rest on the day.month.year form alone. A title without a date gives an invalid result, the case
// in which the conversion turns to the project's creation time.
TEST(OldMeasurementFields, TitleDates) {
  const QLocale german(QLocale::German, QLocale::Germany);
  EXPECT_EQ(OldMeasurementDate("Messung 12.03.2007 10:15:00", german), QDateTime(QDate(2007, 3, 12), QTime(10, 15)));
  EXPECT_EQ(OldMeasurementDate("Lift drive 12.03.2007 10:15:00", QLocale::c()),
            QDateTime(QDate(2007, 3, 12), QTime(10, 15)));
  // Two-digit years lie around today, in the user's form and in the day.month.year one.
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  EXPECT_EQ(OldMeasurementDate("Messung 17.12.26 10:15:00", german), QDateTime(QDate(2026, 12, 17), QTime(10, 15)));
  EXPECT_EQ(OldMeasurementDate("Lift drive 12/17/99 10:15:00 AM", english),
            QDateTime(QDate(1999, 12, 17), QTime(10, 15)));
  EXPECT_EQ(OldMeasurementDate("Messung 17.12.26 10:15:00", QLocale::c()), QDateTime(QDate(2026, 12, 17), QTime(10, 15)));
  EXPECT_FALSE(OldMeasurementDate("Messung", german).isValid());
  EXPECT_FALSE(OldMeasurementDate("", QLocale::c()).isValid());
}

}  // namespace
