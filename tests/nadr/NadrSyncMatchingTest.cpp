// The matching of the test windows onto the sensor unit's and the load device's recordings,
// against the true windows of the three-unit scenario (drifting clocks, offsets of minutes,
// dropped sync events).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <set>

#include "NadrMatchingFolders.h"
#include "core/UiTextsForTest.h"
#include "nadr/files/NadrFolderLayout.h"
#include "nadr/units/NadrSyncMatching.h"
#include "sim/CSimFileSystem.h"
#include "sim/CSimNadrScenario.h"
#include "tml/CTMLFileDOV.h"
#include "tml/NadrCodes.h"

namespace {

// The shared folders, every failure to write them reported by the test.
class MatchingFolders : public nadrtest::NadrMatchingFolders {
public:
  // Hides the base method to add the check. EXPECT is used because ASSERT cannot stand in a
  // function that returns a value; the folder is returned even after a failure, so the caller
  // still runs.
  CNadrMeasurementFolder Put(const QString& d, bool sensorSync = true, bool loadSync = true) {
    const CNadrMeasurementFolder folder = NadrMatchingFolders::Put(d, sensorSync, loadSync);
    EXPECT_TRUE(Error().isEmpty()) << Error().toStdString();
    return folder;
  }
};

// These two predicates restate which unit records which kind, independently of the matching code.
// A safeties test needs both units, a traction test the load device alone, and the other kinds the
// sensor unit alone.
bool UsesSensor(std::uint8_t code) { return code != NADRTEST_TRACTION; }
bool UsesLoad(std::uint8_t code) { return code == NADRTEST_SAFETIES || code == NADRTEST_TRACTION; }

}  // namespace

class NadrMatchingTexts : public ::testing::Test {
protected:
  // Loads the English catalogue once for the suite, because the tests of this fixture check the
  // messages of NadrMatchRow by their text.
  static void SetUpTestSuite() { ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS))); }
};

// ---- windows against the scenario's truth

TEST_F(NadrMatchingTexts, EveryWindowLiesWithinOneTickOfTheTruth) {
  MatchingFolders folders;
  const std::vector<std::uint8_t> codes{NADRTEST_EMERGENCY_BRAKE, NADRTEST_SAFETIES, NADRTEST_TRACTION,
                                        NADRTEST_BUFFER, NADRTEST_MACHINE_BRAKE, NADRTEST_UIM};
  for (const QString& d : {QStringLiteral("P0001"), QStringLiteral("P0002"), QStringLiteral("P0003")}) {
    SIMSCENARIOPROJECT& project = folders.Scenario().AddProject(d);
    // The first test starts at 3 s, so the 2 s lead-in still leaves its start at about 1 s, inside
    // the recording. The shift for P0002 gives that project windows that differ from the other
    // two.
    double start = 3.0 + (d == QStringLiteral("P0002") ? 7.25 : 0.0);
    for (std::uint8_t code : codes) {
      // The length depends on the code, so swapped tests would show: code 2 lasts 1.5625 s, code
      // 64 lasts 3.5 s. With starts 6 s apart, even the longest test ends before the next one's
      // lead-in begins.
      project.tests.push_back(SIMSCENARIOTEST{code, start, 1.5 + 0.25 * code / 8.0});
      start += 6.0;
    }
  }
  const SIMUNITCLOCK& control = folders.Scenario().Clock(SIMUNIT_CONTROL);
  const SIMUNITCLOCK& sensor = folders.Scenario().Clock(SIMUNIT_SENSOR);
  const SIMUNITCLOCK& load = folders.Scenario().Clock(SIMUNIT_LOAD);
  for (const SIMSCENARIOPROJECT& project : folders.Scenario().Projects()) {
    SCOPED_TRACE(project.name.toStdString());
    const CNadrMeasurementFolder folder = folders.Put(project.name);
    NADRMEASLISTITEM row;
    row.nSyncPercent = 100;
    const NADRROWMATCH match = NadrMatchRow(folder, row);
    ASSERT_TRUE(match.loaded);
    EXPECT_TRUE(match.markSaved);
    EXPECT_TRUE(match.messages.isEmpty()) << match.messages.join('|').toStdString();
    EXPECT_EQ(row.nSyncPercent, 100);
    ASSERT_EQ(row.nTestCount, static_cast<int>(codes.size()));

    // Byte totals are rebuilt from the mapped windows, test by test, and compared with the row's
    // sums after the loop.
    std::uint64_t sensorBytes = 0, loadBytes = 0;
    for (int i = 0; i < row.nTestCount; ++i) {
      SCOPED_TRACE(i);
      const SINGLENADRTESTITEM& test = row.aTests[static_cast<std::size_t>(i)];
      const SIMTESTWINDOW truth = folders.Scenario().TrueWindow(project.name, i);
      ASSERT_EQ(test.type, codes[static_cast<std::size_t>(i)]);
      // The lead-in starts the window 2 s of the test-control unit's clock earlier.
      const double lead = UsesSensor(test.type) ? 2.0 / (1.0 + control.driftPpm * 1e-6) : 0.0;
      if (UsesSensor(test.type)) {
        EXPECT_EQ(test.window[NADRMARK_SENSOR], NADRWINDOW_MAPPED);
        // Sensor positions count six per tick of the sensor unit's counter, hence the division
        // before comparing with the true counter value. Load positions, further down, are counter
        // ticks without a factor.
        EXPECT_NEAR(test.start[NADRMARK_SENSOR] / 6.0, sensor.CounterAt(truth.start - lead), 1.0);
        EXPECT_NEAR(test.end[NADRMARK_SENSOR] / 6.0, truth.to[SIMUNIT_SENSOR], 1.0);
        // Each sensor tick costs 24 bytes and each test 373 bytes on top: a window of 18000
        // positions is 3000 ticks, so 72000 + 373 = 72373 bytes. The widening to 64 bits comes
        // before the multiplication.
        sensorBytes += std::uint64_t(test.end[NADRMARK_SENSOR] - test.start[NADRMARK_SENSOR]) / 6 * 24 + 373;
      } else {
        EXPECT_EQ(test.window[NADRMARK_SENSOR], NADRWINDOW_NOT_NEEDED);
        EXPECT_EQ(test.start[NADRMARK_SENSOR], 0);
        EXPECT_EQ(test.end[NADRMARK_SENSOR], 0);
      }
      if (UsesLoad(test.type)) {
        EXPECT_EQ(test.window[NADRMARK_LOAD], NADRWINDOW_MAPPED);
        EXPECT_NEAR(test.start[NADRMARK_LOAD], load.CounterAt(truth.start - lead), 1.0);
        EXPECT_NEAR(test.end[NADRMARK_LOAD], truth.to[SIMUNIT_LOAD], 1.0);
        // Seven bytes per load tick plus 619 for each test. A safeties test adds to both sums.
        loadBytes += std::uint64_t(test.end[NADRMARK_LOAD] - test.start[NADRMARK_LOAD]) * 7 + 619;
      } else {
        EXPECT_EQ(test.window[NADRMARK_LOAD], NADRWINDOW_NOT_NEEDED);
        EXPECT_EQ(test.end[NADRMARK_LOAD], 0);
      }
      // The duration includes the lead-in, so `lead` is added to the true length; for traction it
      // is 0.
      EXPECT_NEAR(test.duration, truth.end - truth.start + lead, 2e-3);
    }
    EXPECT_EQ(row.qwSensorBytesExpected, sensorBytes);
    EXPECT_EQ(row.qwLoadBytesExpected, loadBytes);
    EXPECT_EQ(match.sensorBytes, sensorBytes);

    // Loading the project file again shows that the matched mark reached the disk and that saving
    // it kept the test records.
    CTMLFileDOV reread;
    ASSERT_TRUE(reread.Load(folder.ProjectFile(), kTMLAllRecords));
    EXPECT_TRUE(reread.m_TimeOffset.IsValid());
    EXPECT_EQ(reread.m_TimeOffset.Get(), 1);
    EXPECT_EQ(reread.m_TestData.GetTestCount(0), static_cast<int>(codes.size()));
  }
}

TEST(NadrMatching, TheFirstAndLastCommonEventsMapExactly) {
  MatchingFolders folders;
  folders.Scenario().AddProject("P0001").tests = {SIMSCENARIOTEST{NADRTEST_TRACTION, 2.0, 20.0}};
  const CNadrMeasurementFolder folder = folders.Put("P0001");
  // The folder must have been written by Put before the set is built from it, and the clocks are
  // derived from the set.
  const CSyncFileSet set(folder.Path(), folder.Name());
  const NADRSYNCCLOCKS clocks = NadrSyncClocks(set);
  ASSERT_TRUE(clocks.load.bValid);
  // Events every second from 0.5 s; the load device dropped events 2 and 9, so the first and
  // the last event are the common ends.
  const SIMUNITCLOCK& control = folders.Scenario().Clock(SIMUNIT_CONTROL);
  const SIMUNITCLOCK& load = folders.Scenario().Clock(SIMUNIT_LOAD);
  // Events fall at 0.5, 1.5, 2.5 and so on, so the last one is found by rounding down on that
  // grid: an end at 25.3 s gives floor(24.8) + 0.5 = 24.5 s.
  const double last = std::floor((CSimNadrScenario::RecordingEnd(folders.Scenario().Projects()[0]) - 0.5)) + 0.5;
  for (double t : {0.5, last}) {
    SINGLENADRTESTITEM test;
    // Traction has no lead-in, so the start stays exactly on the event. Another kind would be
    // moved 2 s earlier and miss it.
    test.type = NADRTEST_TRACTION;
    test.start[NADRMARK_CONTROL] = static_cast<std::int32_t>(control.CounterAt(t));
    // Start and end are the same count; a window of zero length still has to be mapped.
    test.end[NADRMARK_CONTROL] = test.start[NADRMARK_CONTROL];
    NadrMatchTest(clocks, test);
    EXPECT_EQ(test.window[NADRMARK_LOAD], NADRWINDOW_MAPPED) << t;
    EXPECT_EQ(test.start[NADRMARK_LOAD], static_cast<std::int32_t>(load.CounterAt(t))) << t;
    EXPECT_EQ(test.end[NADRMARK_LOAD], static_cast<std::int32_t>(load.CounterAt(t))) << t;
  }
}

// ---- tests that cannot be mapped

TEST_F(NadrMatchingTexts, AUnitWithoutTwoCommonEventsLeavesEveryTestOfItUnmapped) {
  struct Case {
    const char* name;
    bool sensorTable;              // the sensor unit's sync table was copied
    std::set<int> sensorDropped;   // events the sensor unit did not log
  };
  // One shared event could fix an offset between two clocks but not their relative rate, so a
  // mapping takes at least two. A missing table and a single event must therefore end in the same
  // result.
  const Case cases[] = {{"no sensor table", false, {}}, {"one common event", true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchingFolders folders;
    // The dropped events have to be set before Put, which writes the recordings.
    folders.Scenario().Clock(SIMUNIT_SENSOR).dropped = c.sensorDropped;
    folders.Scenario().AddProject("P0001").tests = {SIMSCENARIOTEST{NADRTEST_SAFETIES, 3.0, 2.0},
                                                   SIMSCENARIOTEST{NADRTEST_TRACTION, 6.0, 2.0},
                                                   SIMSCENARIOTEST{NADRTEST_BUFFER, 9.0, 2.0}};
    const CNadrMeasurementFolder folder = folders.Put("P0001", c.sensorTable);
    NADRMEASLISTITEM row;
    // A value other than 0, so that the 0 expected below must have been set by the matching.
    row.nSyncPercent = 5;
    const NADRROWMATCH match = NadrMatchRow(folder, row);
    ASSERT_TRUE(match.loaded);
    // One message for each test that needs the sensor unit, here safeties and buffer. The traction
    // test adds none.
    EXPECT_EQ(match.messages, QStringList({"Unable to sync KL2 data.", "Unable to sync KL2 data."}));
    EXPECT_EQ(row.nSyncPercent, 0);
    // A failed window adds nothing to the expected size, not even the fixed 373 bytes of a test.
    EXPECT_EQ(row.qwSensorBytesExpected, 0u);
    for (int i : {0, 2}) {
      const SINGLENADRTESTITEM& test = row.aTests[static_cast<std::size_t>(i)];
      EXPECT_EQ(test.window[NADRMARK_SENSOR], NADRWINDOW_NO_MAPPING);
      EXPECT_EQ(test.start[NADRMARK_SENSOR], 0);
      EXPECT_EQ(test.end[NADRMARK_SENSOR], 0);
    }
    // The load device's windows do not depend on the sensor unit's table.
    EXPECT_EQ(row.aTests[0].window[NADRMARK_LOAD], NADRWINDOW_MAPPED);
    EXPECT_EQ(row.aTests[1].window[NADRMARK_LOAD], NADRWINDOW_MAPPED);
    EXPECT_GT(row.qwLoadBytesExpected, 0u);
  }
}

TEST(NadrMatching, WindowsOutsideTheRecordingAreUnmappableNotClamped) {
  NADRSYNCCLOCKS clocks;
  // With a rate of 1000, control counts read as milliseconds, which keeps the cases below easy to
  // follow.
  clocks.controlRate = 1000;
  clocks.sensorRate = 1000;
  clocks.loadRate = 100;
  // The sensor unit started 10 s after the test-control unit; the load device at the same time.
  clocks.sensor = SYNCTIMEMAPPING{1.0, 0, 0, 10.0, true};
  clocks.load = SYNCTIMEMAPPING{1.0, 0, 0, 0.0, true};
  struct Case {
    const char* name;
    std::int32_t start, end;
    NADRWINDOWSTATE sensor, load;
  };
  // The lead-in takes 2000 counts off each start first. 9000 becomes 7 s, which is 3 s before the
  // sensor recording; 20000 becomes 18000, which lies after the end at 17000. The end -1 acts as
  // the unsigned count 4294967295, about 4294967 s: at six positions per tick the sensor end
  // passes the 32-bit limit, while the load end, about 429 million at 100 per second, still fits.
  const Case cases[] = {
      {"before the sensor recording", 9000, 14000, NADRWINDOW_OUT_OF_RANGE, NADRWINDOW_MAPPED},
      {"starting with the sensor recording", 12000, 13000, NADRWINDOW_MAPPED, NADRWINDOW_MAPPED},
      {"end before start (after the lead-in)", 20000, 17000, NADRWINDOW_OUT_OF_RANGE, NADRWINDOW_OUT_OF_RANGE},
      {"beyond a 32-bit window", 20000, -1, NADRWINDOW_OUT_OF_RANGE, NADRWINDOW_MAPPED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SINGLENADRTESTITEM test;
    test.type = NADRTEST_SAFETIES;
    test.start[NADRMARK_CONTROL] = c.start;
    test.end[NADRMARK_CONTROL] = c.end;
    const NADRTESTMATCH match = NadrMatchTest(clocks, test);
    EXPECT_EQ(test.window[NADRMARK_SENSOR], c.sensor);
    EXPECT_EQ(test.window[NADRMARK_LOAD], c.load);
    // The returned flags have to agree with the window states stored in the test.
    EXPECT_EQ(match.sensorFailed, c.sensor != NADRWINDOW_MAPPED);
    EXPECT_EQ(match.loadFailed, c.load != NADRWINDOW_MAPPED);
    // An unmappable window leaves its end at 0 instead of a clamped or half-computed position.
    if (c.sensor != NADRWINDOW_MAPPED) EXPECT_EQ(test.end[NADRMARK_SENSOR], 0);
    if (c.load != NADRWINDOW_MAPPED) EXPECT_EQ(test.end[NADRMARK_LOAD], 0);
  }
  // A window that starts at the recording's first sample is a window.
  SINGLENADRTESTITEM first;
  // 12000 less the lead-in is 10 s, the sensor unit's first sample, and 13000 is 3 s into its
  // recording, so 3000 ticks times 6. A start of 0 is thus a valid position; only the window state
  // tells it from a failed mapping.
  first.type = NADRTEST_SAFETIES;
  first.start[NADRMARK_CONTROL] = 12000;
  first.end[NADRMARK_CONTROL] = 13000;
  NadrMatchTest(clocks, first);
  EXPECT_EQ(first.start[NADRMARK_SENSOR], 0);
  EXPECT_EQ(first.end[NADRMARK_SENSOR], 6 * 3000);
}

// ---- the control counts, rates and byte counts

TEST(NadrMatching, TheLeadInStartsTheTestTwoSecondsEarlierButNeverBeforeZero) {
  NADRSYNCCLOCKS clocks;
  clocks.controlRate = 1000;
  struct Case {
    std::uint8_t code;
    std::int32_t start, expected;
  };
  // 2000 and 2001 lie on both sides of the limit, 500 would go negative and is held at 0, and
  // traction keeps its start.
  const Case cases[] = {{NADRTEST_SAFETIES, 2000, 0},  {NADRTEST_SAFETIES, 2001, 1},     {NADRTEST_UIM, 500, 0},
                        {NADRTEST_BUFFER, 7500, 5500}, {NADRTEST_TRACTION, 1500, 1500}};
  for (const Case& c : cases) {
    SINGLENADRTESTITEM test;
    test.type = c.code;
    test.start[NADRMARK_CONTROL] = c.start;
    test.end[NADRMARK_CONTROL] = 9000;
    NadrMatchTest(clocks, test);
    EXPECT_EQ(test.start[NADRMARK_CONTROL], c.expected) << int(c.code) << " " << c.start;
    // The duration counts from the moved start: a buffer test from 7500 to 9000 lasts (9000 -
    // 5500) / 1000 = 3.5 s.
    EXPECT_DOUBLE_EQ(test.duration, (9000 - c.expected) / 1000.0);
  }
}

TEST(NadrMatching, MissingCounterRatesCountAsOne) {
  // The folder does not exist, so no rate can be read. Durations are counts divided by the rate,
  // and 1.0 keeps that division defined.
  const CSyncFileSet empty(QStringLiteral("/nowhere"), QStringLiteral("P0001"));
  const NADRSYNCCLOCKS clocks = NadrSyncClocks(empty);
  EXPECT_EQ(clocks.controlRate, 1.0);
  EXPECT_EQ(clocks.sensorRate, 1.0);
  EXPECT_EQ(clocks.loadRate, 1.0);
  EXPECT_FALSE(clocks.sensor.bValid);
  EXPECT_FALSE(clocks.load.bValid);
}

TEST(NadrMatching, ExpectedBytesOfLongWindowsDoNotOverflow) {
  NADRSYNCCLOCKS clocks;
  clocks.controlRate = 1000;
  clocks.loadRate = 1000;
  clocks.load = SYNCTIMEMAPPING{1.0, 0, 0, 0.0, true};
  SINGLENADRTESTITEM test;
  test.type = NADRTEST_TRACTION;
  test.start[NADRMARK_CONTROL] = 0;
  test.end[NADRMARK_CONTROL] = 1'000'000'000;  // 11.6 days: 7 GB of load data
  const NADRTESTMATCH match = NadrMatchTest(clocks, test);
  // The product is 7000000619, above the 32-bit limit of 4294967295, although the count of the
  // window itself still fits a signed 32-bit number.
  EXPECT_EQ(match.loadBytes, 1'000'000'000ull * 7 + 619);
}

TEST(NadrMatching, OnlyTheFirstFiftyTestRecordsAreRead) {
  MatchingFolders folders;
  SIMSCENARIOPROJECT& project = folders.Scenario().AddProject("P0001");
  // Sixty short tests, each 0.25 s long and starting 0.5 s after the one before; the ten beyond
  // the limit must be left out without making the load fail.
  for (int i = 0; i < 60; ++i) project.tests.push_back(SIMSCENARIOTEST{NADRTEST_TRACTION, 3.0 + 0.5 * i, 0.25});
  const CNadrMeasurementFolder folder = folders.Put("P0001");
  NADRMEASLISTITEM row;
  ASSERT_TRUE(NadrMatchRow(folder, row).loaded);
  EXPECT_EQ(row.nTestCount, 50);
  EXPECT_EQ(row.aTests[49].recordIndex, 49);
}

TEST(NadrMatching, ARowWhoseProjectFileDoesNotLoadStaysAsItWas) {
  QTemporaryDir dir;
  const CNadrMeasurementFolder folder = *CNadrMeasurementFolder::Temporary(dir.path(), "P0001");
  // The skeleton holds the folders but no project file, so loading fails.
  ASSERT_TRUE(folder.CreateSkeleton());
  NADRMEASLISTITEM row;
  // Values set beforehand show that a failed load leaves the row untouched. The last check shows
  // that no project file is created along the way.
  row.nTestCount = 3;
  row.nSyncPercent = 66;
  const NADRROWMATCH match = NadrMatchRow(folder, row);
  EXPECT_FALSE(match.loaded);
  EXPECT_FALSE(match.markSaved);
  EXPECT_EQ(row.nTestCount, 3);
  EXPECT_EQ(row.nSyncPercent, 66);
  EXPECT_FALSE(QFileInfo::exists(folder.ProjectFile()));
}
