// Project data of the test-control unit laid over a stored project: units, weights, the
// kinds that count only with their tests, the choice between device and stored values, and
// what gets written.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QDir>

#include <cstring>

#include "ProjectDbFixture.h"
#include "TestDOVFiles.h"
#include "TestDovProjectData.h"
#include "core/DeviceCharTable.h"
#include "projects/CProjectRecordWriter.h"
#include "projects/CProjectSchema.h"
#include "projects/CProjectTable.h"
#include "projects/DeviceProjectData.h"
#include "tml/CTMLFileDOV.h"

namespace {
using tmltest::kEndRecord;
using tmltest::Record;
using dovprojecttest::DovFile;
using dovprojecttest::DovRecord;

// Lays device data over m_stored without a database. The character table is filled once for the
// suite, before the first file is parsed.
class DeviceData : public ::testing::Test {
protected:
  static void SetUpTestSuite() { FillDeviceCharTable(); }
  // Builds the bytes of a device file, parses them and applies the result to a copy, so m_stored
  // is the same for every call within a test. Unit system 0 is metric and 1 imperial; `tests`
  // holds the entries of the tests in the file.
  PROJECTRECORD Apply(const DovRecord& record, int unitSystem = 0, const QByteArray& tests = {}) {
    CTMLFileDOV file;
    EXPECT_TRUE(file.ParseBytes(DovFile(record, unitSystem, tests), 0xFFFF)) << file.LastError().toStdString();
    PROJECTRECORD r = m_stored;
    EXPECT_TRUE(ApplyDovProjectData(file, r));
    return r;
  }
  PROJECTRECORD m_stored = [] {
    PROJECTRECORD r;
    r.DataID = 4;
    r.Name = "Stored";
    // 77 and 88 differ from the kinds the device data yields in these tests, so finding them again
    // proves the stored kind was kept.
    r.typeEmergencyBrake = 77;
    r.typeSafeties = 88;
    r.Bemerkung = "kept";
    return r;
  }();
};

TEST_F(DeviceData, MetricRecord) {
  const PROJECTRECORD r = Apply(DovRecord{});
  EXPECT_EQ(r.Name, "LIFT42");
  EXPECT_EQ(r.aFabriknummer, "S7");
  EXPECT_DOUBLE_EQ(r.ratedSpeed, 1.6);
  EXPECT_DOUBLE_EQ(r.ratedLoad, 630.0);
  EXPECT_DOUBLE_EQ(r.ropeDia_mm, 8.5);
  EXPECT_EQ(r.tiedownropeDia_mm, 10);
  EXPECT_EQ(r.ropeCount, 6);
  EXPECT_EQ(r.typeRope, 3);
  EXPECT_DOUBLE_EQ(r.weightCar, 600.0);
  EXPECT_DOUBLE_EQ(r.weightCW, 900.0);
  EXPECT_DOUBLE_EQ(r.weightTieComp, 100.0);
  // The comment and the DataID do not come from the device, so they survive from the stored
  // record.
  EXPECT_EQ(r.Bemerkung, "kept");
  EXPECT_EQ(r.DataID, 4);
}

TEST_F(DeviceData, ImperialRecord) {
  DovRecord d;
  // Rope diameters are fractions of an inch: 3/8 x 25.4 gives 9.525 mm, and the int field for the
  // tie-down rope keeps 9. A speed of 200 fpm becomes about 1.016 m/s, and 1000 lbs become about
  // 453.6 kg.
  d.ropeA = 3, d.ropeB = 8, d.tieA = 3, d.tieB = 8, d.speed = 200, d.load = 1000;
  const PROJECTRECORD r = Apply(d, 1);
  EXPECT_NEAR(r.ropeDia_mm, 9.525, 1e-9);
  EXPECT_EQ(r.tiedownropeDia_mm, 9);
  EXPECT_NEAR(r.ratedSpeed, 200 / 3.2808399 / 60, 1e-6);  // fpm
  EXPECT_NEAR(r.ratedLoad, 1000 * 44.0 / 97.0, 1e-6);    // lbs
  EXPECT_NEAR(r.weightCar, 600 * 44.0 / 97.0, 1e-6);

  // A zero denominator gives a diameter of 0 instead of a division by zero.
  d.ropeB = 0, d.tieB = 0;
  const PROJECTRECORD zero = Apply(d, 1);
  EXPECT_EQ(zero.ropeDia_mm, 0.0);
  EXPECT_EQ(zero.tiedownropeDia_mm, 0);
}

TEST_F(DeviceData, WeightsPerRopeWithTheCompensationShare) {
  DovRecord d;
  // The suspension ratio 2:1 doubles the weights, and half the compensation weight is taken off
  // again. With 200 for the compensation, the car is 600 x 2 - 100 = 1100 and the counterweight
  // 900 x 2 - 100 = 1700.
  d.flags = 0x01, d.suspIn = 2, d.suspOut = 1, d.compensation = 2;
  PROJECTRECORD r = Apply(d);
  EXPECT_DOUBLE_EQ(r.weightTieComp, 200.0);
  EXPECT_DOUBLE_EQ(r.weightCar, 1100.0);
  EXPECT_DOUBLE_EQ(r.weightCW, 1700.0);

  // Here the share comes from chain weight and height, so the car is 1200 - 30 = 1170.
  d.compensation = 1, d.chain = 2.0f, d.height = 30.0f;  // 2 kg/m x 30 m x 0.5
  r = Apply(d);
  EXPECT_DOUBLE_EQ(r.weightCar, 1170.0);

  // With a zero in the ratio the scaled weight counts as 0, and just the share of 30 remains,
  // subtracted.
  d.suspOut = 0;
  r = Apply(d);
  EXPECT_DOUBLE_EQ(r.weightCar, -30.0);
}

TEST_F(DeviceData, BrakeAndSafetyKindsCountOnlyWithTheirTests) {
  EXPECT_EQ(Apply(DovRecord{}).typeEmergencyBrake, 77);
  EXPECT_EQ(Apply(DovRecord{}).typeSafeties, 88);
  // Stored kinds: 0 machine brake, 1 emergency brake, 2 safeties, 3 traction, 5 UIM.
  EXPECT_EQ(Apply(DovRecord{}, 0, dovtest::TestEntry(0, 1, 2) + dovtest::TestEntry(3, 3, 4)).typeEmergencyBrake, 77);
  EXPECT_EQ(Apply(DovRecord{}, 0, dovtest::TestEntry(5, 1, 2)).typeEmergencyBrake, 5);
  // An emergency brake entry releases the device's brake kind just as the UIM entry does. The
  // result is 5 in both cases, so it is not simply the number of the entry; the traction entry
  // beside it changes nothing.
  const PROJECTRECORD brake = Apply(DovRecord{}, 0, dovtest::TestEntry(1, 1, 2) + dovtest::TestEntry(3, 3, 4));
  EXPECT_EQ(brake.typeEmergencyBrake, 5);
  EXPECT_EQ(brake.typeSafeties, 88);
  const PROJECTRECORD safeties = Apply(DovRecord{}, 0, dovtest::TestEntry(2, 1, 2));
  EXPECT_EQ(safeties.typeEmergencyBrake, 77);
  EXPECT_EQ(safeties.typeSafeties, 6);
}

TEST(ProjectDataCompare, DifferencesAndChoices) {
  PROJECTRECORD stored, device;
  stored.Name = device.Name = "A";
  EXPECT_FALSE(HasProjectDataDifferences(device, stored));
  device.ropeCount = 9;  // not compared
  EXPECT_FALSE(HasProjectDataDifferences(device, stored));
  device.SuspOut = 2;
  EXPECT_TRUE(HasProjectDataDifferences(device, stored));

  // Starts from a fresh record so that the rope count and suspension set above do not leak into
  // the merge.
  device = PROJECTRECORD{};
  device.Name = "dev", device.aFabriknummer = "dsn", device.ratedSpeed = 2, device.SuspIn = 2, device.SuspOut = 1;
  device.ratedLoad = 800;
  stored.Name = "st", stored.aFabriknummer = "ssn", stored.ratedSpeed = 1, stored.SuspIn = 1, stored.SuspOut = 1;
  stored.ratedLoad = 600;
  PROJECTRECORD merged = device;
  // A 1 picks the stored value, a 0 leaves the device's. Speed and suspension therefore come from
  // `stored`, while name and load stay as the device gave them.
  ApplyStoredChoices(merged, stored, PROJDATACHOICES{{0, 0, 1, 1, 0}});
  EXPECT_EQ(merged.Name, "dev");
  EXPECT_EQ(merged.ratedSpeed, 1.0);
  EXPECT_EQ(merged.SuspIn, 1);
  EXPECT_EQ(merged.SuspOut, 1);
  EXPECT_EQ(merged.ratedLoad, 800.0);
}

// ----- the take-over with the database -----
class FakeChooser : public IProjectDataChooser {
public:
  // Keeps the choices as they were offered and hands them back unchanged, so an accepting answer
  // means the presets apply. Answering false stands for cancelling.
  bool ChooseProjectData(const PROJECTRECORD&, const PROJECTRECORD&, PROJDATACHOICES& choices) override {
    ++calls;
    offered = choices;
    return answer;
  }
  bool answer = true;
  int calls = 0;
  PROJDATACHOICES offered;
};

class TakeOver : public ProjectDbFixture {
protected:
  static void SetUpTestSuite() { FillDeviceCharTable(); }
  void SetUp() override {
    ASSERT_TRUE(CProjectSchema::BringUpToDate(m_db));
    m_id = CProjectTable::CreateProjectRow(m_db, "Stored");
    ASSERT_GE(m_id, 0);
    // These values differ from those in the device file, so a take-over has something to ask about
    // and each written field can be recognised.
    ASSERT_TRUE(Exec("UPDATE Projekte SET aFabriknummer = 'old', ratedSpeed = 1.0, ratedLoad = 500, "
                     "ropeCount = 1 WHERE DataID = ?", {m_id}));
  }
  // The default name matters: it is the header file that is looked for when a folder is passed
  // instead of a file.
  QString Write(const QByteArray& bytes, const char* name = "PROJDATA.TML") {
    const QString path = m_dir.filePath(name);
    EXPECT_TRUE(tmltest::WriteFile(path, bytes));
    return path;
  }
  // Reads the row again from the database, so the checks see what was really written.
  PROJECTRECORD Stored() {
    PROJECTRECORD r;
    EXPECT_TRUE(CProjectTable::LoadProjectRecord(m_db, m_id, r));
    return r;
  }
  CProjectDatabase m_db{Settings()};
  int m_id = -1;
  FakeChooser m_chooser;
};

TEST_F(TakeOver, OkWithThePresetChoicesKeepsTheStoredNameAndTakesTheRest) {
  const QString path = Write(DovFile(DovRecord{}, 0, {}));
  EXPECT_EQ(TakeDovProjectData(m_db, path, m_id, m_chooser), DEVICEDATARESULT::Saved);
  EXPECT_EQ(m_chooser.calls, 1);
  // The single 1 preselects the stored name; the other four entries preselect the device's values.
  EXPECT_EQ(m_chooser.offered.take, (std::array<int, 5>{1, 0, 0, 0, 0}));
  const PROJECTRECORD r = Stored();
  EXPECT_EQ(r.Name, "Stored");
  EXPECT_EQ(r.aFabriknummer, "S7");
  EXPECT_DOUBLE_EQ(r.ratedSpeed, 1.6);
  EXPECT_DOUBLE_EQ(r.ratedLoad, 630.0);
  EXPECT_EQ(r.ropeCount, 6);
}

TEST_F(TakeOver, ATestSetFolderStandsForItsHeaderFile) {
  Write(DovFile(DovRecord{}, 0, {}));
  EXPECT_EQ(TakeDovProjectData(m_db, m_dir.path(), m_id, m_chooser), DEVICEDATARESULT::Saved);
  EXPECT_EQ(Stored().aFabriknummer, "S7");
}

TEST_F(TakeOver, CancelWritesNothing) {
  const PROJECTRECORD before = Stored();
  m_chooser.answer = false;
  EXPECT_EQ(TakeDovProjectData(m_db, Write(DovFile(DovRecord{}, 0, {})), m_id, m_chooser),
            DEVICEDATARESULT::Cancelled);
  EXPECT_EQ(Stored(), before);
}

TEST_F(TakeOver, EqualValuesAskNothingButTheWholeRecordIsWritten) {
  // Sets the compared fields to what the device file yields, so no question is due. The rope
  // fields still differ, and their new values show that the record is saved anyway.
  ASSERT_TRUE(Exec("UPDATE Projekte SET Name = 'LIFT42', aFabriknummer = 'S7', ratedSpeed = 1.6, ratedLoad = 630, "
                   "SuspIn = 1, SuspOut = 1 WHERE DataID = ?", {m_id}));
  EXPECT_EQ(TakeDovProjectData(m_db, Write(DovFile(DovRecord{}, 0, {})), m_id, m_chooser), DEVICEDATARESULT::Saved);
  EXPECT_EQ(m_chooser.calls, 0);
  EXPECT_EQ(Stored().ropeCount, 6);
  EXPECT_DOUBLE_EQ(Stored().ropeDia_mm, 8.5);
}

TEST_F(TakeOver, BadFilesAndMissingProjectsWriteNothing) {
  const PROJECTRECORD before = Stored();
  struct Case {
    const char* what;
    QString path;
    int DataID;
  } const cases[] = {
      {"no file", m_dir.filePath("missing.TML"), m_id},
      {"not a test file", Write("garbage", "garbage.TML"), m_id},
      {"no such project", Write(DovFile(DovRecord{}, 0, {})), m_id + 50},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TakeDovProjectData(m_db, c.path, c.DataID, m_chooser), DEVICEDATARESULT::InvalidFile) << c.what;
    EXPECT_EQ(Stored(), before) << c.what;
  }
  EXPECT_EQ(m_chooser.calls, 0);
}

// ----- a recording of the lift inspection measuring device -----
QString CaldrixFixture(const char* name) { return qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/caldrix/" + name; }

TEST_F(TakeOver, AnInspectionDeviceRecordingOffersItsNameAndNominalSpeed) {
  // The recording's name is "Lift 7", its nominal speed 1.6 m/s; the stored values differ.
  EXPECT_EQ(TakeCaldrixProjectData(m_db, CaldrixFixture("v103.yxr"), m_id, m_chooser), DEVICEDATARESULT::Saved);
  EXPECT_EQ(m_chooser.calls, 1);
  EXPECT_EQ(m_chooser.offered.take, (std::array<int, 5>{1, 0, 0, 0, 0}));
  PROJECTRECORD r = Stored();
  EXPECT_EQ(r.Name, "Stored");
  // Compared in single precision, because a speed of 1.6 held as a float is not equal to the
  // double 1.6.
  EXPECT_FLOAT_EQ(static_cast<float>(r.ratedSpeed), 1.6f);
  // Serial number and load keep their stored values, as the recording supplies none, although the
  // choices for them point to the device.
  EXPECT_EQ(r.aFabriknummer, "old");
  EXPECT_DOUBLE_EQ(r.ratedLoad, 500.0);

  // Taking the device's name as well.
  struct TakeDeviceName : FakeChooser {
    // Clears the preset 1 for the name, so that all five values are taken from the device.
    bool ChooseProjectData(const PROJECTRECORD&, const PROJECTRECORD&, PROJDATACHOICES& choices) override {
      choices.take = {0, 0, 0, 0, 0};
      return true;
    }
  } device;
  // The first take-over stored 1.6, so the old speed is put back to make the second one start from
  // a difference again.
  ASSERT_TRUE(Exec("UPDATE Projekte SET ratedSpeed = 1.0 WHERE DataID = ?", {m_id}));
  EXPECT_EQ(TakeCaldrixProjectData(m_db, CaldrixFixture("v105.yxr"), m_id, device), DEVICEDATARESULT::Saved);
  EXPECT_EQ(Stored().Name, "Lift 7");
}

TEST_F(TakeOver, AnInspectionDeviceRecordingThatDoesNotLoadWritesNothing) {
  const PROJECTRECORD before = Stored();
  // The chooser would accept at this point, so an unchanged row is due to the rejected file and
  // not to a cancel.
  for (const QString& path : {CaldrixFixture("v102.yxr"), Write("garbage", "x.yxr"), m_dir.filePath("missing.yxr")}) {
    EXPECT_EQ(TakeCaldrixProjectData(m_db, path, m_id, m_chooser), DEVICEDATARESULT::InvalidFile)
        << path.toStdString();
  }
  EXPECT_EQ(TakeCaldrixProjectData(m_db, CaldrixFixture("v103.yxr"), m_id + 50, m_chooser),
            DEVICEDATARESULT::InvalidFile);
  // Only now does the chooser refuse; the recording and the project are both valid, which makes
  // the result Cancelled and not InvalidFile.
  m_chooser.answer = false;
  EXPECT_EQ(TakeCaldrixProjectData(m_db, CaldrixFixture("v103.yxr"), m_id, m_chooser), DEVICEDATARESULT::Cancelled);
  EXPECT_EQ(Stored(), before);
}
}  // namespace
