// The project file of a measurement folder imported from the older inspection program.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlQuery>

#include "OldNadrFixture.h"
#include "nadr/olddb/NadrOldProjectHeader.h"
#include "platform/Endian.h"
#include "tml/CTMLFileDOV.h"

namespace {

// Writes the project file of an imported measurement folder with WriteOldProjectHeader, loads it
// back through CTMLFileDOV and compares the records with what went in. The helper struct holds the
// inputs (record, creation date, old database) beside the loaded file: a test sets the inputs,
// calls Write, then Read, and only then looks at the file. The cases cover the test records chosen
// by the mask, the converted lift values, the header lines taken from the older database, and
// saves that must fail.
struct OldHeader {
  OldHeader() { record.SuspIn = 1, record.SuspOut = 1; }
  bool Write(std::uint8_t mask, int tests, int oldProject = 5) {
    return WriteOldProjectHeader(fixture.Database(), oldProject, mask, record, Folder(), tests, created);
  }
  QString Folder() const { return fixture.Path(QStringLiteral("P/NADR/00000000")); }
  bool Read() { return file.Load(Folder() + QStringLiteral("/DOV/PROJDATA.TML"), kTMLAllRecords); }
  // Test record i: type byte, start and end value.
  std::array<std::int32_t, 3> Test(int i) const {
    // A record takes 9 bytes, one for the type and four each for start and end in little-endian
    // order, so record 1 begins at byte 9. The index isn't checked here; the caller compares
    // GetLength first.
    const std::uint8_t* p = file.m_TestData.GetData() + 9 * i;
    return {p[0], endian::LoadI32LE(p + 1), endian::LoadI32LE(p + 5)};
  }

  COldNadrFixture fixture;
  PROJECTRECORD record;
  COleDateTime created{2006, 5, 4, 8, 30, 0};
  CTMLFileDOV file;
};

TEST(OldProjectHeader, TestRecordsFollowTheMaskInTheirFixedOrder) {
  using Test = std::array<std::int32_t, 3>;
  // Bits 2, 4, 8 and 16 give types 1, 2, 3 and 4; bit 32 gives type 0 and comes last. So 4 | 16
  // yields type 2 with 4 and 5, then type 4 with 8 and 9.
  struct Case {
    std::uint8_t mask;
    int tests;
    std::vector<Test> records;
  } cases[] = {
      {4 | 16, 2, {{2, 4, 5}, {4, 8, 9}}},
      {2 | 4 | 8 | 16 | 32, 5, {{1, 2, 3}, {2, 4, 5}, {3, 6, 7}, {4, 8, 9}, {0, 10, 11}}},
      {2 | 4 | 8, 2, {{1, 2, 3}, {2, 4, 5}}},  // fewer records than bits: the first bits fill them
      {32, 2, {{0, 10, 11}, {0, 0, 0}}},       // more records than bits: the rest stay zero
      {2, 256 + 1, {{1, 2, 3}}},               // only the low byte of the count counts
  };
  for (const Case& c : cases) {
    OldHeader h;
    ASSERT_TRUE(h.Write(c.mask, c.tests));
    ASSERT_TRUE(h.Read()) << h.file.LastError().toStdString();
    ASSERT_TRUE(h.file.m_TestData.IsValid());
    ASSERT_EQ(h.file.m_TestData.GetLength(), 9u * c.records.size()) << int(c.mask);
    for (std::size_t i = 0; i < c.records.size(); ++i) EXPECT_EQ(h.Test(int(i)), c.records[i]) << int(c.mask) << " " << i;
    // The flags keep the whole mask even where the count leaves fewer records than bits.
    EXPECT_EQ(h.file.m_ProjectData.m_ProjectData.byFlags, c.mask);
  }
  OldHeader none;
  ASSERT_TRUE(none.Write(0, 0));
  ASSERT_TRUE(none.Read());
  EXPECT_FALSE(none.file.m_TestData.IsValid());
}

TEST(OldProjectHeader, ProjectRecordCarriesTheLiftData) {
  // The expected weights are weight * SuspOut / SuspIn without the fraction: 1000.4 * 2 / 1 =
  // 2000.8 gives 2000, and 1000 * 1 / 2 gives 500. 9000 * 4 = 36000 exceeds 32767 and is held
  // there, while the counterweight of 100 still becomes 400.
  struct Case {
    int suspIn;
    int suspOut;
    double car;
    double counterweight;
    std::uint16_t carField;
    std::uint16_t cwField;
  } cases[] = {
      {1, 2, 1000.4, 800.0, 2000, 1600},
      {2, 1, 1000.0, 800.0, 500, 400},
      {0, 2, 1000.0, 800.0, 1000, 800},    // no SuspIn: the weight itself
      {1, 4, 9000.0, 100.0, 32767, 400},   // held at the field's top
  };
  for (const Case& c : cases) {
    OldHeader h;
    h.record.SuspIn = c.suspIn;
    h.record.SuspOut = c.suspOut;
    h.record.weightCar = c.car;
    h.record.weightCW = c.counterweight;
    h.record.ratedSpeed = 1.005;
    h.record.ratedLoad = 630.9;
    h.record.weightTieComp = 301.0;
    h.record.ropeCount = 6;
    h.record.ropeDiaZaehl = 10;
    h.record.ropeDiaNenn = 3;
    h.record.typeSafeties = 2;
    h.record.hoistingHeight = 21.5;
    ASSERT_TRUE(h.Write(4, 1));
    ASSERT_TRUE(h.Read());
    const DOVPROJECTDATA& d = h.file.m_ProjectData.m_ProjectData;
    EXPECT_EQ(d.wWeightCar, c.carField) << c.suspIn << ":" << c.suspOut;
    EXPECT_EQ(d.wWeightCW, c.cwField) << c.suspIn << ":" << c.suspOut;
    // Speed is stored in hundredths, so 1.005 becomes 100; the load loses its fraction.
    EXPECT_EQ(d.wRatedSpeed, 100);
    EXPECT_EQ(d.wRatedLoad, 630);
    // Half of 301 without the fraction, the same for each suspension in the table.
    EXPECT_EQ(d.wWeightTieComp, 150);
    EXPECT_EQ(d.dwNumber, 0u);
    EXPECT_EQ(d.bySuspIn, c.suspIn);
    EXPECT_EQ(d.bySuspOut, c.suspOut);
    EXPECT_EQ(d.byRopeCount, 6);
    EXPECT_EQ(d.byRopeDiaZaehl, 10);
    EXPECT_EQ(d.byRopeDiaNenn, 3);
    EXPECT_EQ(d.byTypeSafeties, 2);
    // 21.5 has an exact float form, so plain equality holds; 1.21 below has none and needs the
    // tolerant comparison.
    EXPECT_EQ(d.fHoistingHeight, 21.5f);
    for (const std::uint8_t b : d.byProjectName) EXPECT_EQ(b, 0xFF);
    for (const std::uint8_t b : d.byLiftSerialNo) EXPECT_EQ(b, 0xFF);
    EXPECT_FLOAT_EQ(h.file.m_Version.GetVersion(), 1.21f);
    EXPECT_EQ(h.file.m_DateTime.GetDateTime(), COleDateTime(2006, 5, 4, 8, 30, 0));
  }
}

TEST(OldProjectHeader, HeaderLinesComeFromTheOlderProject) {
  OldHeader h;
  // Project 4 goes in first, so a lookup that ignored the id and took the first row would show
  // texts ending in -4.
  ASSERT_TRUE(h.fixture.AddProjectExt(4));
  ASSERT_TRUE(h.fixture.AddProjectExt(5));
  ASSERT_TRUE(h.Write(4, 1, 5));
  ASSERT_TRUE(h.Read());
  EXPECT_EQ(h.file.m_CompanyLine1.Get(), "company1-5");
  EXPECT_EQ(h.file.m_CompanyLine4.Get(), "company4-5");
  EXPECT_EQ(h.file.m_ConductorLine1.Get(), "conducting1-5");
  EXPECT_EQ(h.file.m_ConductorLine3.Get(), "conducting3-5");
  EXPECT_EQ(h.file.m_WitnessLine1.Get(), "witnessing1-5");
  EXPECT_EQ(h.file.m_WitnessLine3.Get(), "witnessing3-5");
  EXPECT_EQ(h.file.m_Comment.Get(), "comments-5");
  EXPECT_TRUE(h.file.m_ConductorCertLine1.Get().isEmpty());

  // No row, no table: the file is written without header lines.
  OldHeader missing;
  ASSERT_TRUE(missing.Write(4, 1, 6));
  ASSERT_TRUE(missing.Read());
  EXPECT_TRUE(missing.file.m_CompanyLine1.Get().isEmpty());
  QSqlQuery(missing.fixture.Database()).exec(QStringLiteral("DROP TABLE ProjekteExt"));
  ASSERT_TRUE(missing.Write(4, 1, 5));
  ASSERT_TRUE(missing.Read());
  EXPECT_TRUE(missing.file.m_Comment.Get().isEmpty());
}

TEST(OldProjectHeader, FailedSaveAnswersFalse) {
  OldHeader h;
  // A file where the measurement folder should be.
  ASSERT_TRUE(QDir().mkpath(h.fixture.Path(QStringLiteral("P/NADR"))));
  // This file takes the very path that Write needs as a folder, so nothing can be created below
  // it.
  QFile blocker(h.Folder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(h.Write(4, 1));
  // An invalid creation date leaves the mandatory date record out.
  OldHeader undated;
  undated.created = COleDateTime();
  // The date is made unusable through its status, which the writer has to respect instead of
  // storing some default day.
  undated.created.SetStatus(COleDateTime::invalid);
  EXPECT_FALSE(undated.Write(4, 1));
}

}  // namespace
