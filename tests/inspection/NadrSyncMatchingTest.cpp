// The matching of the test windows onto the sensor unit's and the load device's recordings,
// against the true windows of the three-unit scenario (drifting clocks, offsets of minutes,
// dropped sync events).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

#include "core/UiTextsForTest.h"
#include "inspection/NadrFolderLayout.h"
#include "inspection/NadrSyncMatching.h"
#include "sim/CSimFileSystem.h"
#include "sim/CSimNadrScenario.h"
#include "tml/CTMLFileDOV.h"
#include "tml/NadrCodes.h"

namespace {

// The units' files of a scenario copied into the temporary measurement folders below
// `nadrFolder`, as the listing and the sync steps leave them; `withSync` per unit (sensor,
// load) leaves that unit's sync table out when false.
class MatchingFolders {
public:
  // Sets the clocks before Put can call Fill, which writes the units' files from them. The drifts
  // of +200 and -200 ppm pull the two units apart, and each loses different sync events, so a
  // match cannot rely on equal event numbers.
  MatchingFolders() {
    auto& sensor = m_scenario.Clock(SIMUNIT_SENSOR);
    sensor = SIMUNITCLOCK{1000, 20000.0 + 180000.0, 200.0, {3, 7}};
    auto& load = m_scenario.Clock(SIMUNIT_LOAD);
    load = SIMUNITCLOCK{100, 700.0 + 12000.0, -200.0, {2, 9}};
  }

  // Tests add their projects through this before the first Put; later additions would not reach
  // the units' files.
  CSimNadrScenario& Scenario() { return m_scenario; }

  // Checks with EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
  // value.
  CNadrMeasurementFolder Put(const QString& d, bool sensorSync = true, bool loadSync = true) {
    // One Fill covers all projects, so later calls only copy from the units already filled.
    if (!m_filled) {
      QString error;
      EXPECT_TRUE(m_scenario.Fill(m_units[0], m_units[1], m_units[2], &error)) << error.toStdString();
      m_filled = true;
    }
    const CNadrMeasurementFolder folder = *CNadrMeasurementFolder::Temporary(m_dir.path(), d);
    EXPECT_TRUE(folder.CreateSkeleton());
    // QFile does not create missing directories, so the parents of both sync files must exist
    // before the copy below.
    QDir().mkpath(QFileInfo(folder.SensorSyncFile()).path());
    QDir().mkpath(QFileInfo(folder.LoadSyncFile()).path());
    // The closing slash keeps a project such as P0001 from also matching a folder named P00010.
    const QString unitFolder = QStringLiteral("PR/") + d + '/';
    for (int unit = 0; unit < 3; ++unit) {
      for (const auto& [path, bytes] : m_units[unit].Files()) {
        if (!path.startsWith(unitFolder)) continue;
        const bool sync = path.endsWith(QStringLiteral("SYNCTABL.TML"));
        QString target;
        // For the test-control unit, whatever is not the sync table goes to the project file. The
        // other two units deliver just their sync tables, and their other files are skipped by the
        // empty target.
        if (unit == 0) target = sync ? folder.ControlSyncFile() : folder.ProjectFile();
        if (unit == 1 && sync && sensorSync) target = folder.SensorSyncFile();
        if (unit == 2 && sync && loadSync) target = folder.LoadSyncFile();
        if (target.isEmpty()) continue;
        QFile file(target);
        // The file closes at the end of each pass, so its bytes are on disk before the caller
        // reads the folder.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << target.toStdString();
      }
    }
    return folder;
  }

private:
  CSimNadrScenario m_scenario;
  CSimFileSystem m_units[3];
  bool m_filled = false;
  // Removed with this object, so a folder returned by Put is usable only while the MatchingFolders
  // lives.
  QTemporaryDir m_dir;
};

// Safeties need both units, traction the load device alone, and the other codes used here the
// sensor unit alone.
bool UsesSensor(std::uint8_t code) { return code != NADRTEST_TRACTION; }
bool UsesLoad(std::uint8_t code) { return code == NADRTEST_SAFETIES || code == NADRTEST_TRACTION; }

}  // namespace

class NadrMatchingTexts : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS))); }
};

// ---- windows against the scenario's truth

TEST_F(NadrMatchingTexts, EveryWindowLiesWithinOneTickOfTheTruth) {
  MatchingFolders folders;
  const std::vector<std::uint8_t> codes{NADRTEST_EMERGENCY_BRAKE, NADRTEST_SAFETIES, NADRTEST_TRACTION,
                                        NADRTEST_BUFFER, NADRTEST_MACHINE_BRAKE, NADRTEST_UIM};
  for (const QString& d : {QStringLiteral("P0001"), QStringLiteral("P0002"), QStringLiteral("P0003")}) {
    SIMSCENARIOPROJECT& project = folders.Scenario().AddProject(d);
    // The first start leaves room for the 2 s lead-in: the window opens at 1.0 s, after the first
    // sync event at 0.5 s. The extra 7.25 s puts P0002's starts at another place between two
    // events.
    double start = 3.0 + (d == QStringLiteral("P0002") ? 7.25 : 0.0);
    for (std::uint8_t code : codes) {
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
    // Must stop here on a mismatch, since the loop indexes both the row's tests and the codes by
    // this count.
    ASSERT_EQ(row.nTestCount, static_cast<int>(codes.size()));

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
        // Sensor positions are stored as six per counter step, so 1200000 stands for counter
        // 200000. Dividing by 6.0 keeps the fraction for the one-step tolerance.
        EXPECT_NEAR(test.start[NADRMARK_SENSOR] / 6.0, sensor.CounterAt(truth.start - lead), 1.0);
        EXPECT_NEAR(test.end[NADRMARK_SENSOR] / 6.0, truth.to[SIMUNIT_SENSOR], 1.0);
        // Rebuilds the expected size from the matched window, not the true one, so the one-step
        // tolerance cannot upset the exact comparison below. A window of 12000 is 2000 steps,
        // giving 2000 * 24 + 373 = 48373 bytes.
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
        // Load positions are plain counter steps, with no factor of six: 350 steps give 350 * 7 +
        // 619 = 3069 bytes.
        loadBytes += std::uint64_t(test.end[NADRMARK_LOAD] - test.start[NADRMARK_LOAD]) * 7 + 619;
      } else {
        EXPECT_EQ(test.window[NADRMARK_LOAD], NADRWINDOW_NOT_NEEDED);
        EXPECT_EQ(test.end[NADRMARK_LOAD], 0);
      }
      // The duration is in true seconds and includes the lead-in, which is zero for a test that
      // does not use the sensor unit.
      EXPECT_NEAR(test.duration, truth.end - truth.start + lead, 2e-3);
    }
    EXPECT_EQ(row.qwSensorBytesExpected, sensorBytes);
    EXPECT_EQ(row.qwLoadBytesExpected, loadBytes);
    EXPECT_EQ(match.sensorBytes, sensorBytes);

    // Loads the project file again from disk, to show that the mark was really written and that
    // saving it kept the tests.
    CTMLFileDOV reread;
    ASSERT_TRUE(reread.Load(folder.ProjectFile(), kTMLAllRecords));
    EXPECT_TRUE(reread.m_TimeOffset.IsValid());
    EXPECT_EQ(reread.m_TimeOffset.Get(), 1);
    EXPECT_EQ(reread.m_TestData.GetTestCount(0), static_cast<int>(codes.size()));
  }
}

TEST(NadrMatching, TheFirstAndLastCommonEventsMapExactly) {
  MatchingFolders folders;
  // A single long traction test makes a recording that reaches well past the dropped events.
  folders.Scenario().AddProject("P0001").tests = {SIMSCENARIOTEST{NADRTEST_TRACTION, 2.0, 20.0}};
  const CNadrMeasurementFolder folder = folders.Put("P0001");
  const CSyncFileSet set(folder.Path(), folder.Name());
  const NADRSYNCCLOCKS clocks = NadrSyncClocks(set);
  ASSERT_TRUE(clocks.load.bValid);
  // Events every second from 0.5 s; the load device dropped events 2 and 9, so the first and
  // the last event are the common ends.
  const SIMUNITCLOCK& control = folders.Scenario().Clock(SIMUNIT_CONTROL);
  const SIMUNITCLOCK& load = folders.Scenario().Clock(SIMUNIT_LOAD);
  // Events fall on half seconds, so this finds the last one within the recording: an end at 25.3 s
  // gives floor(24.8) + 0.5 = 24.5 s.
  const double last = std::floor((CSimNadrScenario::RecordingEnd(folders.Scenario().Projects()[0]) - 0.5)) + 0.5;
  for (double t : {0.5, last}) {
    SINGLENADRTESTITEM test;
    // Traction gets no lead-in, so the start maps from the event itself and not from 2 s before
    // it.
    test.type = NADRTEST_TRACTION;
    test.start[NADRMARK_CONTROL] = static_cast<std::int32_t>(control.CounterAt(t));
    // An empty window makes both ends map the same counter value, so start and end must agree.
    test.end[NADRMARK_CONTROL] = test.start[NADRMARK_CONTROL];
    NadrMatchTest(clocks, test);
    EXPECT_EQ(test.window[NADRMARK_LOAD], NADRWINDOW_MAPPED) << t;
    // Exact equality holds because a common event needs no interpolation between its neighbours;
    // the first test has to allow one step.
    EXPECT_EQ(test.start[NADRMARK_LOAD], static_cast<std::int32_t>(load.CounterAt(t))) << t;
    EXPECT_EQ(test.end[NADRMARK_LOAD], static_cast<std::int32_t>(load.CounterAt(t))) << t;
  }
}
