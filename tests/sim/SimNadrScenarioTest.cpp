// The three-unit scenario: what it leaves on the simulated units reads back through the
// program's file classes, with the sizes the units use and a clock model the sync tables
// carry.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

#include "sim/CSimFileSystem.h"
#include "sim/CSimNadrScenario.h"
#include "tml/CSyncFileSet.h"
#include "tml/CTMLFileDOV.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/CTMLFileTAVWeight.h"
#include "tml/CTMLFileVR3.h"

namespace {

constexpr TMLRecordFlag kAll = 0xFFFF;

// One file system per unit. Fill writes all three, and a test then reads its files back through
// File().
struct Units {
  CSimFileSystem control, sensor, load;
};

::testing::AssertionResult Filled(const CSimNadrScenario& scenario, Units& units) {
  // Returning an AssertionResult lets ASSERT_TRUE print the scenario's own error text when filling
  // fails.
  QString error;
  if (scenario.Fill(units.control, units.sensor, units.load, &error)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << error.toStdString();
}

// A project "P1" with a safeties, a traction and an emergency-brake test.
CSimNadrScenario ThreeTests() {
  CSimNadrScenario scenario;
  SIMSCENARIOPROJECT& project = scenario.AddProject("P1");
  // Each entry is a test code, its start and its duration in seconds, so the windows are 1.0 to
  // 3.0, 3.5 to 5.0 and 5.5 to 6.5. The gaps between them are used below as times at rest, and the
  // tests expect recordings of 7.5 s.
  project.tests = {{4, 1.0, 2.0}, {8, 3.5, 1.5}, {2, 5.5, 1.0}};
  project.tieWeighing = true;
  return scenario;
}

// A missing file comes back as empty bytes, the same as a file without content.
QByteArray File(const CSimFileSystem& files, const QString& path) { return files.File(path).value_or(QByteArray()); }

// The sample record's length field, read at the end of a header of `headerSize` bytes.
std::uint32_t SampleBytes(const QByteArray& recording, int headerSize) {
  // The record begins with one byte, then four length bytes and the twelve characters of its name,
  // so its data starts 17 bytes after the header.
  EXPECT_EQ(recording.mid(headerSize + 5, 12), QByteArray("Measurement>"));
  std::uint32_t length = 0;
  // The length is stored low byte first: the bytes 10 27 00 00 (hex) give 0x2710, which is 10000.
  for (int b = 0; b < 4; ++b) length |= std::uint32_t(std::uint8_t(recording[headerSize + 1 + b])) << (8 * b);
  return length;
}

TEST(SimNadrScenario, ProjectFileHoldsTheTestsInControlCounts) {
  const CSimNadrScenario scenario = ThreeTests();
  Units units;
  ASSERT_TRUE(Filled(scenario, units));

  CTMLFileDOV dov;
  ASSERT_TRUE(dov.ParseBytes(File(units.control, "PR/P1/P1.TML"), kAll)) << dov.LastError().toStdString();
  EXPECT_EQ(dov.m_ProjectData.GetProjectName(), "SIM LIFT");
  EXPECT_EQ(dov.m_ProjectData.m_ProjectData.byFlags & 1, 1);
  EXPECT_EQ(dov.m_ProjectData.m_ProjectData.byTypeCompensation & 2, 2);
  ASSERT_EQ(dov.m_TestData.GetTestCount(0), 3);
  // The same codes in the same order as in ThreeTests(); the file must keep the order in which the
  // tests were added, not sort them by code.
  const std::uint8_t codes[] = {4, 8, 2};
  for (int i = 0; i < 3; ++i) {
    std::uint8_t code = 0;
    std::int32_t start = 0, end = 0;
    ASSERT_TRUE(dov.m_TestData.GetTest(i, code, start, end));
    const SIMTESTWINDOW window = scenario.TrueWindow("P1", i);
    EXPECT_EQ(code, codes[i]);
    // GetTest() hands out signed counts while the window holds unsigned ones, hence the cast
    // before comparing.
    EXPECT_EQ(std::uint32_t(start), window.from[SIMUNIT_CONTROL]);
    EXPECT_EQ(std::uint32_t(end), window.to[SIMUNIT_CONTROL]);
  }
}

TEST(SimNadrScenario, AccelerationRecordingHasTheUnitsHeaderAndOneRecordPerTick) {
  CSimNadrScenario scenario = ThreeTests();
  scenario.SetFirstAccelTick(1000);
  Units units;
  ASSERT_TRUE(Filled(scenario, units));
  const QByteArray recording = File(units.sensor, "PR/P1/ACC_DATA.TML");
  const SIMUNITCLOCK& clock = scenario.Clock(SIMUNIT_SENSOR);
  // Taken as a difference of two counter readings, so whatever value the counter has at time 0
  // cancels out.
  const std::uint32_t ticks = clock.CounterAt(7.5) - clock.CounterAt(0.0);
  ASSERT_EQ(SampleBytes(recording, CSimNadrScenario::kAccelHeaderSize), ticks * 24);
  const QByteArray first = recording.mid(CSimNadrScenario::kAccelHeaderSize + 17, 24);
  EXPECT_EQ(first[0], 'S');
  // The tick number follows the 'S', low byte first: 1000 is 0x03E8, so the bytes are E8 and 03.
  EXPECT_EQ(std::uint8_t(first[1]) | std::uint8_t(first[2]) << 8, 1000);
  EXPECT_EQ(first[23], '\x13');

  CTMLFileVR3 file;
  ASSERT_TRUE(file.ParseBytes(recording, kAll)) << file.LastError().toStdString();
  // Channel 3 holds six samples for each 24-byte tick record, which is why the lambda below
  // multiplies ticks by 6: 1000 ticks after the start is sample 6000.
  EXPECT_EQ(file.m_Measurement.GetSampleCount(3), int(ticks * 6));
  // The emergency-brake test brakes at 6 m/s² in the middle of its window, at rest before.
  const auto fast = [&](double t) {
    const auto index = std::uint32_t((clock.CounterAt(t) - clock.CounterAt(0.0)) * 6);
    return file.m_Parameters.RawToAcceleration(3, 0, 0, 0, file.m_Measurement.GetValue(index, 3), false);
  };
  // 6.0 s is the middle of the window from 5.5 to 6.5 s, and 5.2 s lies in the gap after the test
  // before it ended at 5.0 s.
  EXPECT_NEAR(fast(6.0), -6.0, 0.01);
  EXPECT_NEAR(fast(5.2), 0.0, 0.01);
}

TEST(SimNadrScenario, LoadRecordsFollowTheFirmware) {
  struct CASE {
    float firmware;
    int recordSize;
  } cases[] = {{3.74f, 7}, {3.34f, 7}, {3.0f, 24}, {3.2f, 29}, {0.41f, 29}};
  for (const CASE& c : cases) {
    CSimNadrScenario scenario = ThreeTests();
    // The firmware has to be set before Filled(), which writes the recording whose record size is
    // checked. A fresh scenario per case keeps the versions apart.
    scenario.SetLoadFirmware(c.firmware);
    Units units;
    ASSERT_TRUE(Filled(scenario, units)) << c.firmware;
    const QByteArray recording = File(units.load, "PR/P1/LOADDATA.TML");
    const SIMUNITCLOCK& clock = scenario.Clock(SIMUNIT_LOAD);
    const std::uint32_t ticks = clock.CounterAt(7.5) - clock.CounterAt(0.0);
    // The record size does not simply grow or shrink with the version: 3.0 expects 24 bytes, yet
    // 0.41 below it and 3.2 above it both expect 29. A hundred ticks would take 700 bytes at 7
    // bytes each and 2900 at 29.
    EXPECT_EQ(SampleBytes(recording, CSimNadrScenario::kLoadHeaderSize), ticks * std::uint32_t(c.recordSize))
        << c.firmware;
    CTMLFileTAVContinousData file;
    ASSERT_TRUE(file.ParseBytes(recording, kAll)) << c.firmware << file.LastError().toStdString();
    // Whatever the record size, the parser must find one sample per tick.
    EXPECT_EQ(file.m_Measurement.GetSampleCount(), ticks) << c.firmware;
  }
}

TEST(SimNadrScenario, TheLoadRecordingCountsOneRecordPerTickFromTheOtherUnitsStart) {
  const CSimNadrScenario scenario = ThreeTests();
  Units units;
  ASSERT_TRUE(Filled(scenario, units));
  CTMLFileTAVContinousData load;
  ASSERT_TRUE(load.ParseBytes(File(units.load, "PR/P1/LOADDATA.TML"), kAll)) << load.LastError().toStdString();
  CTMLFileVR3 accel;
  ASSERT_TRUE(accel.ParseBytes(File(units.sensor, "PR/P1/ACC_DATA.TML"), kAll)) << accel.LastError().toStdString();
  // The recording's own rate is the unit's counter rate, so a window of ticks is as many
  // seconds of samples as the test lasts.
  EXPECT_EQ(load.m_Measurement.m_dRate, double(scenario.Clock(SIMUNIT_LOAD).rate));
  // Equal header dates place both recordings at the same starting moment.
  EXPECT_EQ(load.m_DateTime.GetDateTime().ToQDateTime(), accel.m_DateTime.GetDateTime().ToQDateTime());
}

TEST(SimNadrScenario, WeighingFilesNameTheirSensors) {
  const CSimNadrScenario scenario = ThreeTests();
  Units units;
  ASSERT_TRUE(Filled(scenario, units));
  for (const char* name : {"CW_WEIGH.TML", "CARWEIGH.TML", "TIEWEIGH.TML"}) {
    CTMLFileTAVWeight file;
    ASSERT_TRUE(file.ParseBytes(File(units.load, QStringLiteral("PR/P1/") + name), kAll)) << name;
    // These are EXPECTs, so a wrong sensor list in one file still lets the remaining files be
    // checked, whereas a file that does not parse ends the test.
    EXPECT_TRUE(file.m_bSensorsRead) << name;
    EXPECT_EQ(file.m_arrSensors.Snapshot().size(), 5u) << name;  // the device and four ropes
  }
}

// The sync tables, put where a measurement keeps them, map every test's control counts
// onto the sensor unit's and the load device's counters of its true window.
TEST(SimNadrScenario, SyncTablesMapTheTrueWindows) {
  struct CASE {
    std::set<int> droppedBySensor;
    bool valid;
  } cases[] = {{{}, true}, {{0, 3, 7}, true}, {{0, 1, 2, 3, 4, 5, 6}, false}};
  for (const CASE& c : cases) {
    CSimNadrScenario scenario = ThreeTests();
    // Set before Filled(), because the sync tables are written there. Only the sensor unit drops
    // entries, so the load device's mapping must stay valid in every case, even when losing
    // entries 0 to 6 leaves the sensor's invalid.
    scenario.Clock(SIMUNIT_SENSOR).dropped = c.droppedBySensor;
    Units units;
    ASSERT_TRUE(Filled(scenario, units));
    QTemporaryDir dir;
    const QDir folder(dir.filePath("P1"));
    const std::pair<const char*, CSimFileSystem*> copies[] = {
        {"DOV", &units.control}, {"ACC/KL2", &units.sensor}, {"Load/MEAS", &units.load}};
    for (const auto& [sub, files] : copies) {
      ASSERT_TRUE(folder.mkpath(sub));
      // The file object lives for one pass of the loop, so its destructor closes and flushes it
      // before CSyncFileSet reads the folder.
      QFile out(folder.filePath(QStringLiteral("%1/P1.SNC").arg(sub)));
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(File(*files, "PR/P1/SYNCTABL.TML"));
    }
    const CSyncFileSet set(folder.path(), "P1");
    const SYNCTIMEMAPPING& sensor = set.GetMapping(CSyncFileSet::TestControl, CSyncFileSet::SensorUnit);
    const SYNCTIMEMAPPING& load = set.GetMapping(CSyncFileSet::TestControl, CSyncFileSet::Load);
    EXPECT_EQ(sensor.bValid, c.valid);
    ASSERT_TRUE(load.bValid);
    // An invalid mapping has no meaningful offset or factor, so the numbers are compared only in
    // the valid cases.
    for (int test = 0; test < 3 && c.valid; ++test) {
      const SIMTESTWINDOW window = scenario.TrueWindow("P1", test);
      const double ts = window.from[SIMUNIT_CONTROL] / 1000.0;
      // The mapping reads control seconds = offset + factor * other unit's seconds, and is
      // inverted here. With offset 2 and factor 1, control count 5000 is 5 s, which gives 3 s or
      // count 3000 on the other unit. The result may be off by two counts.
      EXPECT_NEAR((ts - sensor.dOffset) / sensor.dFactor * 1000.0, window.from[SIMUNIT_SENSOR], 2.0) << test;
      EXPECT_NEAR((ts - load.dOffset) / load.dFactor * 1000.0, window.from[SIMUNIT_LOAD], 2.0) << test;
    }
  }
}

}  // namespace
