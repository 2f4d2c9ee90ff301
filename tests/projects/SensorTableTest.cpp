// The sensor registry read from and written back to table Sensors.
#include <gtest/gtest.h>

#include "ProjectDbFixture.h"
#include "core/SensorRegistry.h"
#include "platform/COleDateTime.h"
#include "projects/CProjectSchema.h"
#include "projects/CSensorTable.h"
#include "support/TimeZoneScope.h"

namespace {
QDateTime At(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// g_arrSensors is global and outlives a test, so it is emptied before and after each one. The
// schema comes first because AddRow needs table Sensors.
class SensorTable : public ProjectDbFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(CProjectSchema::BringUpToDate(m_db));
    g_arrSensors.RemoveAll();
  }
  void TearDown() override { g_arrSensors.RemoveAll(); }
  // Gives no sensorID, so the database assigns it: the first row gets 1, the next 2, and tests
  // rely on these ids. The dates and flags are fixed; only the serial, weeksTillCalib and
  // calibPeriod vary.
  void AddRow(const QString& serial, int weeksTillCalib, int calibPeriod) {
    ASSERT_TRUE(Exec("INSERT INTO Sensors (serial, calibDate, prodDate, lastUseDate, version, type, bShow, bWarn, "
                     "weeksTillCalib, uploaded, calibPeriod) VALUES (?, '2024-03-01', '2020-01-15', "
                     "'2024-06-30 14:05:00', '1.20', 1, 1, 0, ?, 1, ?)",
                     {serial, weeksTillCalib, calibPeriod}));
  }
  CProjectDatabase m_db{Settings()};
};

TEST_F(SensorTable, RegistryRoundTripsThroughTheTable) {
  // One sensor stored earlier, one met during this run.
  AddRow("003600001234", 10, 365);
  ASSERT_TRUE(CSensorTable::LoadSensorRegistry(m_db));
  ASSERT_EQ(g_arrSensors.GetSize(), 1);
  // The serial is passed with a blank but looked up below as '011600000042', so it must be stored
  // without one. No type is passed either, yet the row must hold type 11.
  ASSERT_TRUE(UpdateSensorRegistry("0116 00000042", At(2025, 1, 2), At(2023, 5, 6), At(2025, 2, 3, 9, 30), "3.01", -1,
                                   false, true, false, 730));
  // The row was inserted with bWarn 0. Changing the loaded entry in memory makes the save prove
  // that it updates existing rows as well as adding new ones.
  ASSERT_TRUE(g_arrSensors.Modify(0, [](SENSORREPORTITEM& s) { s.bWarn = true; }));
  // Taken before the save, so the reloaded entries are compared with what memory held, not with
  // anything the save changed.
  const std::vector<SENSORREPORTITEM> before = g_arrSensors.Snapshot();

  ASSERT_TRUE(CSensorTable::SaveSensorRegistry(m_db));
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Sensors").toInt(), 2);
  const int newId = Value("SELECT sensorID FROM Sensors WHERE serial = '011600000042'").toInt();
  EXPECT_GT(newId, 1);
  EXPECT_EQ(Value("SELECT type FROM Sensors WHERE sensorID = ?", {newId}).toInt(), 11);
  EXPECT_EQ(Value("SELECT bWarn FROM Sensors WHERE sensorID = 1").toInt(), 1);
  // Saving also writes the new row's id back into the entry in memory.
  EXPECT_EQ(g_arrSensors.GetAt(1)->sensorID, newId);

  // Emptied so that everything compared below must come from the table.
  g_arrSensors.RemoveAll();
  ASSERT_TRUE(CSensorTable::LoadSensorRegistry(m_db));
  ASSERT_EQ(g_arrSensors.GetSize(), 2);
  for (const SENSORREPORTITEM& expected : before) {
    const std::vector<SENSORREPORTITEM> after = g_arrSensors.Snapshot();
    // Matched by serial, since loading orders by weeksTillCalib and an index could point to the
    // other sensor.
    const auto it = std::find_if(after.begin(), after.end(), [&](auto& s) { return s.serial == expected.serial; });
    ASSERT_NE(it, after.end()) << qPrintable(expected.serial);
    EXPECT_EQ(it->calibDate, expected.calibDate);
    EXPECT_EQ(it->prodDate, expected.prodDate);
    EXPECT_EQ(it->lastUseDate, expected.lastUseDate);
    EXPECT_EQ(it->version, expected.version);
    EXPECT_EQ(it->bShow, expected.bShow);
    EXPECT_EQ(it->bWarn, expected.bWarn);
    EXPECT_EQ(it->uploaded, expected.uploaded);
    EXPECT_EQ(it->calibPeriod, expected.calibPeriod);
    EXPECT_EQ(it->type, expected.type);
    EXPECT_NE(it->sensorID, -1);
  }
}

// Inserted as 30, -4, 12 weeks with ids 1, 2, 3; loaded as -4, 12, 30, thus ids 2, 3, 1. A
// negative count, a calibration overdue, sorts first.
TEST_F(SensorTable, StoredRowsAreReadWithTheirIdsInOrderOfWeeksTillCalibration) {
  AddRow("000200000001", 30, 365);
  AddRow("000200000002", -4, 365);
  AddRow("000200000003", 12, 365);
  ASSERT_TRUE(CSensorTable::LoadSensorRegistry(m_db));
  ASSERT_EQ(g_arrSensors.GetSize(), 3);
  EXPECT_EQ(g_arrSensors.GetAt(0)->serial, "000200000002");
  EXPECT_EQ(g_arrSensors.GetAt(0)->sensorID, 2);
  EXPECT_EQ(g_arrSensors.GetAt(1)->serial, "000200000003");
  EXPECT_EQ(g_arrSensors.GetAt(2)->serial, "000200000001");
  const SENSORREPORTITEM s = *g_arrSensors.GetAt(0);
  // A stored date without a time reads as midnight, while lastUseDate keeps its 14:05.
  EXPECT_EQ(s.calibDate, At(2024, 3, 1));
  EXPECT_EQ(s.lastUseDate, At(2024, 6, 30, 14, 5));
  EXPECT_EQ(s.version, "1.20");
  EXPECT_TRUE(s.bShow);
  EXPECT_FALSE(s.bWarn);
  EXPECT_TRUE(s.uploaded);
}

// Both limits belong to the range: 300 and 800 are kept, 299 and 801 become 365, as do 0 and
// negative values.
TEST_F(SensorTable, CalibrationPeriodOutside300To800ReadsAs365) {
  const std::pair<int, int> cases[] = {{0, 365},   {299, 365},  {300, 300},  {730, 730},
                                       {800, 800}, {801, 365}, {1000, 365}, {-7, 365}};
  int n = 0;
  for (const auto& [stored, read] : cases) {
    ++n;
    // n is also the weeksTillCalib, so the load order equals the order of the cases and cases[i]
    // fits entry i. It makes the serials distinct too: 1 gives "003600000001".
    AddRow(QString("0036%1").arg(n, 8, 10, QChar('0')), n, stored);
  }
  ASSERT_TRUE(CSensorTable::LoadSensorRegistry(m_db));
  ASSERT_EQ(g_arrSensors.GetSize(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < g_arrSensors.GetSize(); ++i)
    EXPECT_EQ(g_arrSensors.GetAt(i)->calibPeriod, cases[i].second) << "stored " << cases[i].first;
}

// An invalid QDateTime is stored as NULL and must come back invalid, not as some default date.
TEST_F(SensorTable, DatesNotKnownStayUnknown) {
  ASSERT_TRUE(UpdateSensorRegistry("003700000009", QDateTime(), QDateTime(), QDateTime(), "", -1, true, true, false, 365));
  ASSERT_TRUE(CSensorTable::SaveSensorRegistry(m_db));
  EXPECT_TRUE(Value("SELECT calibDate FROM Sensors").isNull());
  g_arrSensors.RemoveAll();
  ASSERT_TRUE(CSensorTable::LoadSensorRegistry(m_db));
  ASSERT_EQ(g_arrSensors.GetSize(), 1);
  EXPECT_FALSE(g_arrSensors.GetAt(0)->calibDate.isValid());
  EXPECT_FALSE(g_arrSensors.GetAt(0)->lastUseDate.isValid());
}

// Recordings of the night Berlin's clocks spring from 02:00 to 03:00, dated as the files date
// them: a use at the device's 02:30 is stored as recorded and read back so, and a later
// recording still counts as a later use.
TEST_F(SensorTable, AUseInTheSkippedHourIsStoredAsRecorded) {
  const TimeZoneScope zone("Europe/Berlin");
  // At() would build a local time, and 02:30 does not exist in Berlin that night; the recorded
  // clock time has to survive the conversion.
  const auto recorded = [](int day, int hour, int minute) { return COleDateTime(2026, 3, day, hour, minute, 0).ToQDateTime(); };
  AddRow("003600001234", 10, 365);
  ASSERT_TRUE(CSensorTable::LoadSensorRegistry(m_db));
  // A copy, because the lambda below empties the registry between uses.
  const SENSORREPORTITEM stored = *g_arrSensors.GetAt(0);
  // Each use passes through the registry, the table and a fresh load, so lastUse() shows what was
  // really stored. The size of 1 proves that the known serial was updated, not added again.
  const auto use = [&](const QDateTime& when) {
    ASSERT_TRUE(AddSensorReportItem(g_arrSensors, stored.serial, stored.calibDate, stored.prodDate, when, stored.version, 365));
    ASSERT_TRUE(CSensorTable::SaveSensorRegistry(m_db));
    g_arrSensors.RemoveAll();
    ASSERT_TRUE(CSensorTable::LoadSensorRegistry(m_db));
    ASSERT_EQ(g_arrSensors.GetSize(), 1);
  };
  const auto lastUse = [] { return g_arrSensors.GetAt(0)->lastUseDate; };

  use(recorded(29, 2, 30));
  EXPECT_FALSE(Value("SELECT lastUseDate FROM Sensors").isNull());
  EXPECT_TRUE(lastUse().isValid());
  EXPECT_EQ(lastUse().date(), QDate(2026, 3, 29));
  EXPECT_EQ(lastUse().time(), QTime(2, 30));

  use(recorded(29, 2, 10));  // earlier: no change
  EXPECT_EQ(lastUse().time(), QTime(2, 30));
  // Had 02:30 been shifted an hour to 03:30, this 03:10 would count as earlier and be ignored.
  use(recorded(29, 3, 10));
  EXPECT_EQ(lastUse().time(), QTime(3, 10));
}

// A last use stored as unknown (as a recording in the skipped hour left it) is older than any
// use: the next recording sets it again.
TEST_F(SensorTable, AnUnknownLastUseIsSetByTheNextRecording) {
  const TimeZoneScope zone("Europe/Berlin");
  AddRow("003600001234", 10, 365);
  // Needs no WHERE, as the table holds a single row.
  ASSERT_TRUE(Exec("UPDATE Sensors SET lastUseDate = NULL"));
  ASSERT_TRUE(CSensorTable::LoadSensorRegistry(m_db));
  const SENSORREPORTITEM stored = *g_arrSensors.GetAt(0);
  ASSERT_FALSE(stored.lastUseDate.isValid());
  ASSERT_TRUE(AddSensorReportItem(g_arrSensors, stored.serial, stored.calibDate, stored.prodDate, At(2026, 4, 2, 9, 15),
                                  stored.version, 365));
  ASSERT_TRUE(CSensorTable::SaveSensorRegistry(m_db));
  g_arrSensors.RemoveAll();
  ASSERT_TRUE(CSensorTable::LoadSensorRegistry(m_db));
  ASSERT_EQ(g_arrSensors.GetSize(), 1);
  EXPECT_EQ(g_arrSensors.GetAt(0)->lastUseDate, At(2026, 4, 2, 9, 15));
}

// The entry still carries id 1, whose row is gone, so updating by that id would change nothing.
// The save has to insert it again without doubling the other sensor.
TEST_F(SensorTable, AnEntryWhoseRowWasRemovedIsStoredAgain) {
  AddRow("003600000001", 1, 365);
  AddRow("003600000002", 2, 365);
  ASSERT_TRUE(CSensorTable::LoadSensorRegistry(m_db));
  ASSERT_TRUE(Exec("DELETE FROM Sensors WHERE sensorID = 1"));
  ASSERT_TRUE(CSensorTable::SaveSensorRegistry(m_db));
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Sensors").toInt(), 2);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Sensors WHERE serial = '003600000001'").toInt(), 1);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Sensors WHERE serial = '003600000002'").toInt(), 1);
}

// The first save inserts the row; the second has to recognise the entry as stored.
TEST_F(SensorTable, SavingTwiceAddsNoSecondRow) {
  ASSERT_TRUE(UpdateSensorRegistry("003600000001", At(2024, 1, 1), At(2020, 1, 1), At(2024, 2, 1), "1.0", -1, true,
                                   true, false, 365));
  ASSERT_TRUE(CSensorTable::SaveSensorRegistry(m_db));
  ASSERT_TRUE(CSensorTable::SaveSensorRegistry(m_db));
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Sensors").toInt(), 1);
}

// Loading must not empty the registry before it knows that the table can be read, or a failed load
// would lose the entries in memory.
TEST_F(SensorTable, AMissingTableOrDatabaseLeavesTheRegistryAndAnswersFalse) {
  ASSERT_TRUE(UpdateSensorRegistry("003600000001", At(2024, 1, 1), At(2020, 1, 1), At(2024, 2, 1), "1.0", 4, true,
                                   true, false, 365));
  ASSERT_TRUE(Exec("DROP TABLE Sensors"));
  EXPECT_FALSE(CSensorTable::LoadSensorRegistry(m_db));
  EXPECT_EQ(g_arrSensors.GetSize(), 1);
  EXPECT_FALSE(CSensorTable::SaveSensorRegistry(m_db));

  // The path uses a name ending in .sqlite as a folder, so opening is expected to fail. This
  // covers a missing database, where the block above covers a missing table.
  PROJECTDBSETTINGS unreachable = Settings();
  unreachable.databaseName = m_dir.filePath("QuillonDB.sqlite/cannot/be/here.sqlite");
  CProjectDatabase missing(unreachable);
  EXPECT_FALSE(CSensorTable::LoadSensorRegistry(missing));
  EXPECT_EQ(g_arrSensors.GetSize(), 1);
  EXPECT_FALSE(CSensorTable::SaveSensorRegistry(missing));
}
}  // namespace
