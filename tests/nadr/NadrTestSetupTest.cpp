// Building a view's test set: the sync offsets, the one-time alignment of the safeties
// recordings, the files a test can read; the lift data; the report header lines.
#include <gtest/gtest.h>

#include <QSettings>

#include <climits>

#include "../support/FileSizeQuota.h"
#include "NadrViewDataFixture.h"
#include "core/UiTextsForTest.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrHydraulicValues.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/eval/NadrLiftParameters.h"
#include "nadr/report/NadrReportHeaderLines.h"
#include "nadr/eval/NadrSyncOffsets.h"
#include "nadr/eval/NadrTestSetup.h"
#include "projects/ProjectRecord.h"
#include "tml/CTMLFileDOV.h"
#include "tml/TMLRecordFlags.h"

namespace {

using namespace nadrviewtest;

// The measurement's name is the folder's last path part with an underscore and its trailing digits
// cut off. The sync files keep that shorter name, so looking them up under the folder's full name
// would miss them after a move.
TEST(NadrTestSetup, SyncFilesAreNamedWithoutTheSuffixOfAMoveIntoAnOccupiedName) {
  EXPECT_EQ(NadrSyncSetName("/p/NADR/4A3B2C1D"), "4A3B2C1D");
  EXPECT_EQ(NadrSyncSetName("/p/NADR/4A3B2C1D_01"), "4A3B2C1D");
  // The number may have more than two digits, and a closing slash must not leave an empty name.
  EXPECT_EQ(NadrSyncSetName("/p/NADR/4A3B2C1D_100/"), "4A3B2C1D");
  // Letters after the underscore are part of the name itself, so nothing is cut.
  EXPECT_EQ(NadrSyncSetName("/p/NADR/LIFT_A"), "LIFT_A");
}

// Runs three cases through the same call: clocks that agree, clocks that differ in rate, and a
// missing sync file. The middle case uses a folder with a suffix, so it passes only if the sync
// files are found by the name without it.
TEST(NadrTestSetup, OffsetsComeFromTheFirstCommonEventAndTheClockRatio) {
  CSimNadrTestSet set;
  set.AddTest(NADRTEST_SAFETIES, ShortRun());
  {
    // Clocks that agree: nothing to move.
    CNadrMeasurementFolder agreeing(6);
    ASSERT_TRUE(agreeing.Write(set));
    const NADRSYNCOFFSETS same = NadrSyncOffsets(agreeing.m_folder);
    EXPECT_NEAR(same.accel, 0.0, 1e-12);
    EXPECT_NEAR(same.load, 0.0, 1e-12);
  }
  // A set moved into an occupied name: its sync files keep the measurement's name.
  CNadrMeasurementFolder m(7, "4A3B2C1D_01");
  ASSERT_TRUE(m.Write(set));
  // ratio 1 / 1.05, offsets 0.503 s and 0.203 s: (1 − ratio) × offset / ratio = 0.05 × offset.
  ASSERT_TRUE(m.WriteSkewedSyncFiles("4A3B2C1D"));
  // With the formula above, 0.05 × 0.503 = 0.02515 for the acceleration and 0.05 × 0.203 = 0.01015
  // for the load.
  const NADRSYNCOFFSETS skewed = NadrSyncOffsets(m.m_folder);
  EXPECT_NEAR(skewed.accel, 0.02515, 1e-9);
  EXPECT_NEAR(skewed.load, 0.01015, 1e-9);
  ASSERT_TRUE(QFile::remove(m.File("ACC/KL2/4A3B2C1D.SNC")));
  // A missing sync file is told by a named constant, not by an error, so callers have to compare
  // with it before they use the offset as a time.
  EXPECT_EQ(NadrSyncOffsets(m.m_folder).accel, kNadrNoSyncOffset);
}

// Opens the same set twice and compares the files byte by byte. The first opening puts records in
// front of the safeties recordings and sets the time offset marker in the project file; the second
// has to find that marker and leave everything alone.
TEST(NadrTestSetup, SafetiesRecordingsAreAlignedOnTheFirstOpeningOnly) {
  CNadrMeasurementFolder m;
  CSimNadrTestSet set;
  // This test is the control: its acceleration file lies in the same set but must not be moved.
  set.AddTest(NADRTEST_EMERGENCY_BRAKE, ShortRun());
  set.AddTest(NADRTEST_SAFETIES, ShortRun());
  ASSERT_TRUE(m.Write(set));
  ASSERT_TRUE(m.WriteSkewedSyncFiles("4A3B2C1D"));
  const QString accel = m.File("SEITEFAS/ACCEL000.TML");
  const QString load = m.File("SEITEFAS/LOAD0000.TML");
  const QString brake = m.File("EKARBE/ACCEL000.TML");
  const QByteArray accelBefore = FileBytes(accel), loadBefore = FileBytes(load), brakeBefore = FileBytes(brake);

  const NADRTESTSETUP first = PrepareNadrTests(m.m_folder, m.m_DataID, false);
  ASSERT_TRUE(first.projectFileRead);
  EXPECT_TRUE(first.problem.isEmpty()) << first.problem.toStdString();
  EXPECT_TRUE(first.syncCorrectionsApplied);
  // 0.02515 s: 25 records of 24 bytes in front; 0.01015 s: 10 records of 29 bytes.
  EXPECT_EQ(FileBytes(accel).size(), accelBefore.size() + 25 * 24);
  // At one record per millisecond 0.01015 s is 10.15 records, and only whole ones can be added: 10
  // × 29 = 290 bytes.
  EXPECT_EQ(FileBytes(load).size(), loadBefore.size() + 10 * 29);
  EXPECT_EQ(FileBytes(brake), brakeBefore);
  CTMLFileDOV dov;
  ASSERT_TRUE(dov.Load(m.File("DOV/PROJDATA.TML"), kTMLAllRecords));
  EXPECT_TRUE(dov.m_TimeOffset.IsValid());
  EXPECT_EQ(dov.m_TimeOffset.Get(), 1);

  // These copies are taken after the first opening. A second alignment would show as another 600
  // bytes in the acceleration file and 290 in the load file.
  const QByteArray accelAfter = FileBytes(accel), loadAfter = FileBytes(load);
  const QByteArray projectAfter = FileBytes(m.File("DOV/PROJDATA.TML"));
  const NADRTESTSETUP second = PrepareNadrTests(m.m_folder, m.m_DataID, false);
  // The flag is true here too although nothing is written: it says that the set is corrected, not
  // that this call did it.
  EXPECT_TRUE(second.syncCorrectionsApplied);
  EXPECT_EQ(FileBytes(accel), accelAfter);
  EXPECT_EQ(FileBytes(load), loadAfter);
  EXPECT_EQ(FileBytes(m.File("DOV/PROJDATA.TML")), projectAfter);
}

// Recordings that were padded without a saved marker would be padded again at the next opening. A
// failed save therefore has to leave both the recordings and the project file byte for byte as
// they were.
TEST(NadrTestSetup, AMarkerThatCannotBeSavedLeavesTheRecordingsAsTheyAre) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));  // the problem is told in its texts
  CNadrMeasurementFolder m;
  CSimNadrTestSet set;
  set.AddTest(NADRTEST_SAFETIES, ShortRun());
  ASSERT_TRUE(m.Write(set));
  ASSERT_TRUE(m.WriteSkewedSyncFiles("4A3B2C1D"));
  const QString accel = m.File("SEITEFAS/ACCEL000.TML");
  const QByteArray accelBefore = FileBytes(accel);
  const QByteArray projectBefore = FileBytes(m.File("DOV/PROJDATA.TML"));
  NADRTESTSETUP setup;
  {
    // The quota lasts only for this block, while the setup is declared outside it so that the
    // result can be checked afterwards.
    CFileSizeQuota quota(512);  // PROJDATA.TML is larger
    setup = PrepareNadrTests(m.m_folder, m.m_DataID, false);
  }
  EXPECT_FALSE(setup.problem.isEmpty());
  EXPECT_EQ(FileBytes(accel), accelBefore);
  EXPECT_EQ(FileBytes(m.File("DOV/PROJDATA.TML")), projectBefore);
  // The tests still open.
  ASSERT_EQ(setup.tests.size(), 1u);
  EXPECT_TRUE(setup.tests[0].dataValid);
}

// The set really lies in another directory and the measurement folder is only a link to it. The
// skewed sync files make a correction due, so unchanged bytes mean that it was refused, not that
// there was nothing to do.
TEST(NadrTestSetup, RecordingsReachedThroughALinkAreNotRewritten) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
  CNadrMeasurementFolder m;
  QTemporaryDir outside;
  CSimNadrTestSet set;
  set.AddTest(NADRTEST_SAFETIES, ShortRun());
  const QString real = outside.filePath("4A3B2C1D");
  ASSERT_TRUE(set.Write(real, outside.filePath("truth.txt")));
  // Only the parent directory is made, because the link itself has to take the folder's name and
  // cannot replace an existing entry.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(m.m_folder).path()));
  ASSERT_TRUE(QFile::link(real, m.m_folder));
  ASSERT_TRUE(m.WriteSkewedSyncFiles("4A3B2C1D"));
  const QByteArray before = FileBytes(m.File("SEITEFAS/ACCEL000.TML"));
  const NADRTESTSETUP setup = PrepareNadrTests(m.m_folder, m.m_DataID, false);
  // The problem text has to name the file that was left alone.
  EXPECT_TRUE(setup.problem.contains("ACCEL000.TML")) << setup.problem.toStdString();
  EXPECT_EQ(FileBytes(m.File("SEITEFAS/ACCEL000.TML")), before);
}

TEST(NadrTestSetup, TestsWhoseFilesCannotBeReadAreNotValidAndReadableOnesCarryTheirTime) {
  CNadrMeasurementFolder m;
  CSimNadrTestSet set;
  set.SetStandard(1);
  set.AddTest(NADRTEST_EMERGENCY_BRAKE, ShortRun());
  set.AddTest(NADRTEST_TRACTION, ShortRun());
  ASSERT_TRUE(m.Write(set));
  // The traction test needs its load file. Without it the test stays in the list at its place,
  // marked as not valid, and the brake test before it is unaffected.
  ASSERT_TRUE(QFile::remove(m.File("NOITCART/LOAD0000.TML")));
  const NADRTESTSETUP setup = PrepareNadrTests(m.m_folder, m.m_DataID, true);
  ASSERT_EQ(setup.tests.size(), 2u);
  EXPECT_TRUE(setup.tests[0].dataValid);
  EXPECT_FALSE(setup.tests[0].date.isEmpty());
  EXPECT_FALSE(setup.tests[1].dataValid);
  EXPECT_EQ(setup.standard, 1);

  // Nothing is written to this folder, so there is no project file to read.
  CNadrMeasurementFolder empty(8);
  EXPECT_FALSE(PrepareNadrTests(empty.m_folder, 8, false).projectFileRead);
}

// The static pressure at rated load a static-pressure test measured with the car empty: its
// mean plus 630 kg × g / (area / 1000) × out / in, each truncated; a direct hydraulic lift is
// 1:1 whatever ratio is stored. Without the area or a ratio there is none, and the numbers that
// lack are named; a set without a static-pressure result has none either.
TEST(NadrLiftData, StaticPressureAtRatedLoad) {
  struct CASE {
    int elevatorType, suspIn, suspOut, area;
    double mean;
    NADRNUMBER pressure;
    unsigned missing;
  };
  // The fourth row shows where the truncation happens: 308.9 × 2 = 617.8 gives 617, while cutting
  // 308.9 first would give 616. The sum is cut again: 617 + 100.4 = 717.4 gives 717.
  const CASE cases[] = {
      {2, 2, 1, 5000, 100.4, 717.0, 0},                     // 1235.6 × 1 / 2 → 617, + 100.4
      {1, 2, 1, 5000, 100.4, 1335.0, 0},                    // direct: 1:1 → 1235 + 100.4
      {2, 1, 1, 999, 0.0, 6184.0, 0},                       // an area below 1000 mm² divides as a decimal
      {2, 1, 2, 20000, 0.0, 617.0, 0},                      // 308.9 × 2 / 1
      {2, 0, 1, 5000, 0.0, std::nullopt, NADRNUMBER_SUSPENSION},  // no ratio in: nothing
      {2, 1, 0, 5000, 0.0, std::nullopt, NADRNUMBER_SUSPENSION},
      {2, 1, 1, 0, 0.0, std::nullopt, NADRNUMBER_PISTON_AREA},
      {2, 1, 1, 1, 1e12, double{INT_MAX}, 0},               // held to the int range
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area << " " << c.suspIn << ":" << c.suspOut);
    PROJECTRECORD record;
    record.ratedLoad = 630.0;
    record.Elevator_Type = c.elevatorType;
    record.SuspIn = c.suspIn;
    record.SuspOut = c.suspOut;
    record.hyd_eff_area_total = c.area;
    // Starts at a value that no row expects, so a call that succeeds must also write the 0.
    unsigned missing = 99;
    EXPECT_EQ(NadrMeasuredStaticPressure(c.mean, NadrProjectNumbersOf(record), &missing), c.pressure);
    EXPECT_EQ(missing, c.missing);
  }
  PROJECTRECORD unloaded;
  unloaded.hyd_eff_area_total = 5000;
  unsigned missing = 0;
  EXPECT_FALSE(NadrMeasuredStaticPressure(100.0, NadrProjectNumbersOf(unloaded), &missing));
  // The result is a bit mask: both gaps are reported at once, and the first one found does not
  // hide the other.
  EXPECT_EQ(missing, unsigned{NADRWEIGHT_RATED_LOAD | NADRNUMBER_SUSPENSION});
  EXPECT_FALSE(NadrSetMeasuredStaticPressure(NADRHYDNUMBERS{}, &missing));
  EXPECT_EQ(missing, unsigned{NADRNUMBER_MEASURED_STATIC_PRESSURE});
}

TEST(NadrLiftData, SuspensionDefaultsAndTheParametersEveryEvaluationGets) {
  PROJECTRECORD record;
  record.SuspIn = 0;
  record.SuspOut = 0;
  record.stichmass = 1200.0;
  record.ratedLoad = 630.0;
  // Returns whether it changed the record, so the second call below, with both numbers already 1,
  // returns false.
  EXPECT_TRUE(ApplyNadrSuspensionDefaults(record));
  EXPECT_EQ(record.SuspIn, 1);
  EXPECT_EQ(record.SuspOut, 1);
  EXPECT_FALSE(ApplyNadrSuspensionDefaults(record));
  record.SuspIn = 3;
  record.SuspOut = 2;
  CNadrEval eval;
  ApplyNadrLiftParameters(eval, NadrLiftParametersOf(record, 3));
  EXPECT_TRUE(eval.paramsSet);
  EXPECT_EQ(eval.safetyGearType, 3);
  // The record's stichmass arrives as the rail distance, under another name.
  EXPECT_EQ(eval.numbers.railDistance, 1200.0);
  EXPECT_DOUBLE_EQ(eval.suspensionRatio, 1.0);  // 3 / 2 as integers
  EXPECT_DOUBLE_EQ(eval.testLoadFactor, 1.25);
  EXPECT_EQ(eval.numbers.ratedLoad, 630.0);
}

TEST(NadrHeaderLines, SavedToTheFileAndTheInspectorsLinesToTheProfile) {
  CNadrMeasurementFolder m;
  ASSERT_TRUE(m.Write(CSimNadrTestSet()));
  // The profile outlives a test run, so lines left by an earlier one have to go first or the
  // checks below could pass on old values.
  QSettings().remove("NadrReport");
  NADRHEADERLINES lines;
  ASSERT_TRUE(ReadNadrHeaderLines(m.m_folder, lines));
  EXPECT_EQ(lines[NADRLINE_COMPANY1], "Simulated Lifts Ltd");
  lines[NADRLINE_COMPANY1] = "Lift Check GmbH";
  lines[NADRLINE_CERT2] = "Cert 22";
  lines[NADRLINE_WITNESS1] = "New witness";
  lines[NADRLINE_CONDUCTOR1] = "";  // stored as an empty record
  EXPECT_EQ(SaveNadrHeaderLines(m.m_folder, lines, true), NADRHEADERSAVE::Saved);

  CTMLFileDOV dov;
  ASSERT_TRUE(dov.Load(m.File("DOV/PROJDATA.TML"), kTMLAllRecords));
  EXPECT_EQ(dov.m_CompanyLine1.Get(), "Lift Check GmbH");
  EXPECT_EQ(dov.m_WitnessLine1.Get(), "New witness");
  // An emptied line is still a valid record with empty text, which differs from a record that is
  // absent.
  EXPECT_TRUE(dov.m_ConductorLine1.IsValid());
  EXPECT_EQ(dov.m_ConductorLine1.Get(), "");
  EXPECT_TRUE(dov.m_Comment.IsValid());
  QSettings profile;
  EXPECT_EQ(profile.value("NadrReport/CompanyLine1").toString(), "Lift Check GmbH");
  EXPECT_EQ(profile.value("NadrReport/CertLine2").toString(), "Cert 22");
  // Witness lines and the comment go to the measurement's file only, while the company and
  // certificate lines are also kept in the profile.
  EXPECT_FALSE(profile.contains("NadrReport/WitnessLine1"));
  EXPECT_FALSE(profile.contains("NadrReport/Comment"));

  // Without the file nothing is written, also not to the profile.
  profile.remove("NadrReport");
  CNadrMeasurementFolder none(9);
  EXPECT_EQ(SaveNadrHeaderLines(none.m_folder, lines, true), NADRHEADERSAVE::NoProjectFile);
  EXPECT_FALSE(QSettings().contains("NadrReport/CompanyLine1"));
}

}  // namespace
