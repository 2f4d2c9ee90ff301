// New hydraulic inspection test sets: the numbered folder, the header file with its project
// block, and the project marked hydraulic.
#include <gtest/gtest.h>

#include <cstring>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/DeviceCharTable.h"
#include "projects/HydraulicTestSet.h"
#include "tml/CTMLFileDOV.h"

namespace {

// Gives each test its own temporary project with an empty NADR folder, in which the code under
// test makes its numbered sets. Written header files are checked by loading them again with
// CTMLFileDOV, partly through its accessors and partly as raw bytes.
class HydraulicTest : public ::testing::Test {
protected:
  void SetUp() override {
    FillDeviceCharTable();
    ASSERT_TRUE(m_dir.isValid());
    m_project = m_dir.filePath("projdt7");
    ASSERT_TRUE(QDir().mkpath(m_project + "/NADR"));
    m_nadr = m_project + "/NADR";
  }

  // The values are picked so that each conversion shows: fractions that get cut, weights that are
  // odd under 2:1 roping, and hydraulic numbers that are non-zero although Elevator_Type is 0, so
  // that a later reset to zero can be told from a default.
  static PROJECTRECORD LiftRecord() {
    PROJECTRECORD r;
    r.DataID = 7;
    r.DataDir = "projdt7";
    r.aFabriknummer = "AB12";
    r.ratedLoad = 1000.7;
    r.ratedSpeed = 1.6;
    r.SuspIn = 2;
    r.SuspOut = 1;
    r.ropeCount = 6;
    r.typeCompensation = 1;
    r.typeRope = 3;
    r.typeBelt = 0x102;  // only the low byte is stored
    r.chainWeight = 1.5;
    r.hoistingHeight = 30.25;
    r.tiedownRopeCount = 4;
    r.tiedownropeDiaZaehl = 3;
    r.tiedownropeDiaNenn = 8;
    r.typeEmergencyBrake = 2;
    r.typeSafeties = 5;
    r.weightCar = 1201.0;
    r.weightCW = 1700.0;
    r.weightTieComp = 301.0;
    r.Elevator_Type = 0;
    r.hyd_static_pressure = 11;
    r.hyd_static_meas_pressure = 12;
    r.hyd_noof_pistons = 2;
    r.hyd_eff_area_piston = 14;
    r.hyd_eff_area_total = 15;
    r.hyd_dia_piston = 16;
    return r;
  }

  // EXPECT is used here because ASSERT needs a function returning void. After a failed load the
  // bytes mean nothing, so the caller checks the size before it indexes them.
  static QByteArray BlockOf(const QString& setFolder) {
    CTMLFileDOV file;
    EXPECT_TRUE(file.Load(setFolder + "/DOV/PROJDATA.TML", 0xFFFFFFFFu));
    const auto payload = file.m_ProjectData.GetPayload();
    return QByteArray(reinterpret_cast<const char*>(payload.data()), static_cast<qsizetype>(payload.size()));
  }

  // The cast to unsigned char keeps bytes from 0x80 up from being sign-extended. U16 takes the low
  // byte first: 1000 is stored as E8 03 and read as 0xE8 | 0x03 << 8.
  static unsigned U8(const QByteArray& b, int at) { return static_cast<unsigned char>(b.at(at)); }
  static unsigned U16(const QByteArray& b, int at) { return U8(b, at) | (U8(b, at + 1) << 8); }
  // Copying the bytes avoids reading a float through a pointer that may not be aligned; the result
  // is in the byte order of the host.
  static float F32(const QByteArray& b, int at) {
    float f = 0;
    std::memcpy(&f, b.constData() + at, 4);
    return f;
  }

  // Removes the whole tree when the fixture goes, so it must still be deletable at the end of each
  // test.
  QTemporaryDir m_dir;
  QString m_project;
  QString m_nadr;
};

TEST_F(HydraulicTest, SetsTakeTheFirstFreeNumberFromZero) {
  // Starting at 99 and getting 0 shows that the number is purely a result, not a place to start
  // searching from.
  std::uint32_t n = 99;
  QString folder;
  ASSERT_TRUE(CreateHydraulicTestFolder(m_nadr, n, folder));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(folder, m_nadr + "/00000000");
  ASSERT_TRUE(CreateHydraulicTestFolder(m_nadr, n, folder));
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(folder, m_nadr + "/00000001");

  // Sets 0..0x0B exist, 5 was deleted: the gap is filled first; hexadecimal upper case.
  for (int i = 2; i < 12; ++i) QDir(m_nadr).mkdir(QString::asprintf("%08X", i));
  // Now 0 to 4 and 6 to 11 are taken, so the next two calls must give 5 and then 12, whose folder
  // name ends in 0C.
  QDir(m_nadr + "/00000005").removeRecursively();
  ASSERT_TRUE(CreateHydraulicTestFolder(m_nadr, n, folder));
  EXPECT_EQ(n, 5u);
  ASSERT_TRUE(CreateHydraulicTestFolder(m_nadr, n, folder));
  EXPECT_EQ(n, 12u);
  EXPECT_EQ(folder, m_nadr + "/0000000C");
}

// Ten folders take 0 to 9, the lower-case folder takes 10 and a plain file takes 11, which leaves
// 12. On a case-sensitive file system, making 0000000A beside 0000000a would succeed, so the
// expected 12 proves that names are compared without regard to case.
TEST_F(HydraulicTest, TakenNamesInAnyCaseOrAsFilesArePassedOver) {
  QDir(m_nadr).mkdir("0000000a");
  for (int i = 0; i < 10; ++i) QDir(m_nadr).mkdir(QString::asprintf("%08X", i));
  QFile file(m_nadr + "/0000000B");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("keep");
  file.close();

  std::uint32_t n = 0;
  QString folder;
  ASSERT_TRUE(CreateHydraulicTestFolder(m_nadr, n, folder));
  EXPECT_EQ(n, 12u);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("keep"));
}

TEST_F(HydraulicTest, AFolderThatCannotBeMadeEndsTheSearch) {
  std::uint32_t n = 0;
  QString folder;
  EXPECT_FALSE(CreateHydraulicTestFolder(m_project + "/missing", n, folder));
  EXPECT_FALSE(CreateHydraulicTestFolder(QString(), n, folder));

  // A folder that refuses new entries fails at once instead of trying every number.
  ASSERT_TRUE(QFile::setPermissions(m_nadr, QFile::ReadOwner | QFile::ExeOwner));
  // Permission bits do not stop a privileged user such as root, so a trial folder finds out
  // whether the refusal is real here; if it is not, the check is skipped.
  const bool writable = QDir(m_nadr).mkdir("probe");
  if (!writable) {
    EXPECT_FALSE(CreateHydraulicTestFolder(m_nadr, n, folder));
  }
  // Write permission has to come back before the temporary directory is removed, or its contents
  // could not be deleted.
  QFile::setPermissions(m_nadr, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(HydraulicTest, TheHeaderFileDescribesTheLift) {
  PROJECTRECORD record = LiftRecord();
  ASSERT_TRUE(QDir(m_nadr).mkdir("00000003"));
  const QString set = m_nadr + "/00000003";
  ASSERT_TRUE(WriteHydraulicTestFile(set, 3, record, "unnamed", COleDateTime(2026, 12, 14, 10, 5, 7)));

  CTMLFileDOV file;
  ASSERT_TRUE(file.Load(set + "/DOV/PROJDATA.TML", 0xFFFFFFFFu));
  EXPECT_FLOAT_EQ(file.m_Version.GetVersion(), 1.22f);
  // The record still says Elevator_Type 0, so the hydraulic type 1 in the file comes from the
  // writer, not from the record.
  EXPECT_TRUE(file.IsHydraulicLift());
  EXPECT_EQ(file.m_ElevatorType.Get(), 1);
  EXPECT_EQ(file.m_DateTime.GetDateTime(), COleDateTime(2026, 12, 14, 10, 5, 7));
  EXPECT_EQ(file.m_ProjectData.GetLiftSerialNo(), "AB12");
  EXPECT_EQ(file.m_ProjectData.GetProjectName(), "unnamed");

  const QByteArray b = BlockOf(set);
  // Fatal on purpose: the reads below index up to byte 71 and would run past a shorter block.
  ASSERT_EQ(b.size(), 72);
  // The set's number fills the first four bytes, low half first, and matches the folder 00000003.
  EXPECT_EQ(U16(b, 0) | (U16(b, 2) << 16), 3u);
  EXPECT_EQ(U16(b, 36), 1000u);   // rated load cut to a whole number
  EXPECT_EQ(U16(b, 38), 160u);    // 1.6 m/s in cm/s
  EXPECT_EQ(U8(b, 40), 2u);
  EXPECT_EQ(U8(b, 41), 1u);
  EXPECT_EQ(U8(b, 42), 6u);
  EXPECT_EQ(U8(b, 43), 1u);
  EXPECT_EQ(U8(b, 44), 0u);
  EXPECT_EQ(U8(b, 45), 3u);
  EXPECT_EQ(U16(b, 46), 0u);
  // typeBelt 0x102 leaves 0x02 here, and the zero in the next byte shows that its high part did
  // not spill over.
  EXPECT_EQ(U8(b, 48), 2u);
  EXPECT_EQ(U8(b, 49), 0u);
  EXPECT_EQ(U16(b, 50), 0u);
  EXPECT_FLOAT_EQ(F32(b, 52), 1.5f);
  EXPECT_FLOAT_EQ(F32(b, 56), 30.25f);
  EXPECT_EQ(U8(b, 60), 0u);
  EXPECT_EQ(U8(b, 61), 4u);
  EXPECT_EQ(U8(b, 62), 3u);
  EXPECT_EQ(U8(b, 63), 8u);
  EXPECT_EQ(U8(b, 64), 2u);
  EXPECT_EQ(U8(b, 65), 5u);
  EXPECT_EQ(U16(b, 66), 600u);  // 1201 kg x 1 / 2, cut
  EXPECT_EQ(U16(b, 68), 850u);  // 1700 kg x 1 / 2
  EXPECT_EQ(U16(b, 70), 150u);  // 301 kg x 0.5, cut
}

TEST_F(HydraulicTest, BlockValuesFollowRopingAndSpeed) {
  struct Case {
    double speed;
    int suspIn, suspOut;
    double weightCar;
    unsigned speedField, carField;
  };
  // The car weight is multiplied by SuspOut / SuspIn and then cut: 700 x 2 / 1 gives 1400, 1000 x
  // 1 / 4 gives 250. In the last case 99999 x 1 / 2 is 49999.5, above 32767, so the limit is
  // stored. With SuspIn 0 there is no usable ratio and the weight stays as it is.
  const Case cases[] = {
      {0.63, 1, 1, 900.9, 63, 900},    // 1:1 roping: the weight itself
      {1.0, 0, 2, 800.0, 100, 800},    // no SuspIn: the weight itself
      {2.5, 1, 2, 700.0, 250, 1400},   // 1:2
      {0.0, 4, 1, 1000.0, 0, 250},     // 4:1
      {1.25, 2, 1, 99999.0, 125, 32767},  // beyond the signed field: held at its limit
  };
  for (const Case& c : cases) {
    PROJECTRECORD r;
    r.ratedSpeed = c.speed;
    r.SuspIn = c.suspIn;
    r.SuspOut = c.suspOut;
    r.weightCar = c.weightCar;
    const DOVPROJECTDATA d = HydraulicTestProjectData(r, 0);
    EXPECT_EQ(d.wRatedSpeed, c.speedField) << c.speed;
    EXPECT_EQ(d.wWeightCar, c.carField) << c.suspIn << ":" << c.suspOut << " " << c.weightCar;
  }
}

TEST_F(HydraulicTest, AnExistingHeaderFileIsNotReplaced) {
  const QString set = m_nadr + "/00000000";
  ASSERT_TRUE(QDir().mkpath(set + "/DOV"));
  // The lower-case name differs from the PROJDATA.TML that the writer uses, so on a case-sensitive
  // file system a check for the exact name alone would miss it and leave two header files side by
  // side.
  QFile old(set + "/DOV/projdata.tml");
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  EXPECT_FALSE(WriteHydraulicTestFile(set, 0, LiftRecord(), "unnamed", COleDateTime(2026, 1, 1, 0, 0, 0)));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("old"));
}

TEST_F(HydraulicTest, ANewTestMarksTheProjectHydraulicWithEmptyValues) {
  PROJECTRECORD record = LiftRecord();
  std::vector<PROJECTRECORD> saved;
  HYDRAULICTEST made;
  // The set's number in the path is the count of records saved before this call, 0 the first time,
  // so the push_back has to come after the check.
  const auto save = [&](const PROJECTRECORD& r) {
    // The record is stored before the header file is written.
    EXPECT_FALSE(QFile::exists(QString::asprintf("%s/%08zX/DOV/PROJDATA.TML", qPrintable(m_nadr), saved.size())));
    saved.push_back(r);
  };
  ASSERT_TRUE(CreateHydraulicTest(m_project, record, "unnamed", COleDateTime(2026, 1, 1, 0, 0, 0), save, made));
  EXPECT_EQ(made.number, 0u);
  EXPECT_EQ(made.folder, m_nadr + "/00000000");
  EXPECT_TRUE(QFile::exists(m_nadr + "/00000000/DOV/PROJDATA.TML"));
  ASSERT_EQ(saved.size(), 1u);
  // Equality with the final record shows that saving came after the type and the hydraulic numbers
  // were changed, and that nothing changed afterwards.
  EXPECT_EQ(saved[0], record);
  EXPECT_EQ(record.Elevator_Type, 1);
  EXPECT_EQ(record.hyd_static_pressure, 0);
  EXPECT_EQ(record.hyd_static_meas_pressure, 0);
  EXPECT_EQ(record.hyd_noof_pistons, 0);
  EXPECT_EQ(record.hyd_eff_area_piston, 0);
  EXPECT_EQ(record.hyd_eff_area_total, 0);
  EXPECT_EQ(record.hyd_dia_piston, 0);
  EXPECT_EQ(record.weightCar, 1201.0);  // the rest of the record is kept

}

// The lift's next inspection: a project that is hydraulic already, direct or indirect, keeps
// its type and its hydraulic numbers, and nothing is saved for it.
TEST_F(HydraulicTest, ALaterTestKeepsTheHydraulicLiftsNumbers) {
  for (const int type : {1, 2}) {
    SCOPED_TRACE(type);
    PROJECTRECORD record = LiftRecord();
    record.Elevator_Type = type;
    // A copy of the whole record, so that a change to any compared field shows, not just to the
    // hydraulic ones.
    const PROJECTRECORD before = record;
    int saves = 0;
    HYDRAULICTEST made;
    ASSERT_TRUE(CreateHydraulicTest(m_project, record, "unnamed", COleDateTime(2026, 1, 1, 0, 0, 0),
                                    [&](const PROJECTRECORD&) { ++saves; }, made));
    EXPECT_EQ(record, before);
    EXPECT_EQ(saves, 0);
    // Both rounds share one project folder, so the second makes set 1; the path is therefore taken
    // from the result instead of being fixed.
    EXPECT_TRUE(QFile::exists(made.folder + "/DOV/PROJDATA.TML"));
  }
}

// The set's folder must exist before the project is touched: when it cannot be made, nothing is
// saved and the record in memory is not marked hydraulic either.
TEST_F(HydraulicTest, AProjectWithoutItsInspectionFolderGetsNoSet) {
  QDir(m_nadr).removeRecursively();
  PROJECTRECORD record = LiftRecord();
  HYDRAULICTEST made;
  int saves = 0;
  EXPECT_FALSE(CreateHydraulicTest(m_project, record, "unnamed", COleDateTime(2026, 1, 1, 0, 0, 0),
                                   [&](const PROJECTRECORD&) { ++saves; }, made));
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(record.Elevator_Type, 0);
}

}  // namespace
