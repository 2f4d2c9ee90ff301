// The test list of a measurement: which records become tests, and which files they open.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "nadr/files/NadrTestFiles.h"
#include "nadr/eval/NadrTestList.h"
#include "nadr/files/NadrTestTypes.h"
#include "sim/CSimNadrTestSet.h"
#include "tml/CTMLFileVR3.h"
#include "tml/CTMLFileDOV.h"

namespace {

// Stored kinds of the unit's test records, written out: 0 machine brake, 1 emergency brake,
// 2 safeties, 3 traction, 4 buffer, 5 UIM.
void SetKinds(CTMLFileDOV& file, const std::vector<std::uint8_t>& kinds) {
  // Builds the raw record bytes by hand, nine per test: the kind, then start and end as 32-bit
  // numbers with the lowest byte first.
  QByteArray payload;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    payload.append(static_cast<char>(kinds[i]));
    // Record i covers counts 100 * i to 100 * i + 50, so a start also tells which record an item
    // came from: 200 belongs to record 2.
    const auto start = static_cast<std::int32_t>(100 * i), end = static_cast<std::int32_t>(100 * i + 50);
    for (std::int32_t v : {start, end})
      for (int b = 0; b < 4; ++b) payload.append(static_cast<char>((v >> (8 * b)) & 0xFF));
  }
  // The payload is only bytes until Decode has read it into test records, so the order of the two
  // calls matters.
  EXPECT_TRUE(file.m_TestData.SetPayload(payload.constData(), static_cast<std::uint32_t>(payload.size())));
  EXPECT_TRUE(file.m_TestData.Decode());
}

// "/m/set" is a made-up folder; the items carry paths below it, and these tests compare only the
// names.
std::vector<SINGLENADRTESTITEM> ItemsOfKinds(const std::vector<std::uint8_t>& kinds) {
  CTMLFileDOV file;
  SetKinds(file, kinds);
  return BuildNadrTestItems(file, "/m/set");
}

// Keeps the last folder and the file name: "/m/set/EKARBE/ACCEL000.TML" gives
// "EKARBE/ACCEL000.TML". A path without a slash comes back unchanged.
QString Tail(const QString& path) {
  const QStringList parts = path.split('/');
  return parts.size() < 2 ? path : parts[parts.size() - 2] + "/" + parts.back();
}

}  // namespace

TEST(NadrTestList, FilesOfEachTestInRecordOrder) {
  struct CASE {
    const char* name;
    std::vector<std::uint8_t> kinds;
    // Per list item: type, accel file, load file (folder/name), record index.
    std::vector<std::tuple<int, QString, QString, int>> items;
  };
  // File numbers count per folder in record order, while the list puts UIM tests behind the
  // others. For kinds 1, 5, 1 the UIM test is record 1 and owns ACCEL001, yet it is listed third,
  // after the brake test with ACCEL002. Kinds 6 and 9 give no item and use up no file number, but
  // they still count in the record index.
  const std::vector<CASE> cases = {
      {"safeties around a traction test", {2, 3, 2},
       {{4, "SEITEFAS/ACCEL000.TML", "SEITEFAS/LOAD0000.TML", 0},
        {8, "", "NOITCART/LOAD0000.TML", 1},
        {4, "SEITEFAS/ACCEL001.TML", "SEITEFAS/LOAD0001.TML", 2}}},
      {"emergency brake, UIM, emergency brake share one counter", {1, 5, 1},
       {{2, "EKARBE/ACCEL000.TML", "", 0}, {2, "EKARBE/ACCEL002.TML", "", 2}, {64, "EKARBE/ACCEL001.TML", "", 1}}},
      {"UIM after two emergency brakes", {1, 1, 5},
       {{2, "EKARBE/ACCEL000.TML", "", 0}, {2, "EKARBE/ACCEL001.TML", "", 1}, {64, "EKARBE/ACCEL002.TML", "", 2}}},
      {"unknown kind skipped, numbering intact", {4, 6, 0, 9, 4, 0},
       {{16, "REFFUB/ACCEL000.TML", "", 0}, {32, "ENIGNE/ACCEL000.TML", "", 2},
        {16, "REFFUB/ACCEL001.TML", "", 4}, {32, "ENIGNE/ACCEL001.TML", "", 5}}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<SINGLENADRTESTITEM> items = ItemsOfKinds(c.kinds);
    ASSERT_EQ(items.size(), c.items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto& [type, accel, load, record] = c.items[i];
      EXPECT_EQ(items[i].type, type) << i;
      EXPECT_EQ(items[i].accelFile.isEmpty() ? QString() : Tail(items[i].accelFile), accel) << i;
      EXPECT_EQ(items[i].loadFile.isEmpty() ? QString() : Tail(items[i].loadFile), load) << i;
      EXPECT_EQ(items[i].recordIndex, record) << i;
      EXPECT_EQ(items[i].start[0], 100 * record);
      EXPECT_EQ(items[i].end[0], 100 * record + 50);
      // Pictures are numbered by position in the list, not by record, so skipped records leave no
      // gap in them.
      EXPECT_EQ(items[i].chartPicture, QString::asprintf("tmpBMP%02d.bmp", static_cast<int>(i)));
    }
  }
}

TEST(NadrTestList, OnlyTheFirstFiftyRecordsAreRead) {
  // 45 emergency brakes, then 15 UIM tests: only the UIM records 45..49 are tests.
  std::vector<std::uint8_t> kinds(45, 1);
  kinds.insert(kinds.end(), 15, 5);
  const std::vector<SINGLENADRTESTITEM> items = ItemsOfKinds(kinds);
  ASSERT_EQ(items.size(), 50u);
  EXPECT_EQ(items.back().type, NADRTEST_UIM);
  EXPECT_EQ(items.back().recordIndex, 49);
  // The shared counter of the EKARBE folder has passed 45 brake tests and four UIM tests before
  // this one, hence number 49.
  EXPECT_EQ(Tail(items.back().accelFile), "EKARBE/ACCEL049.TML");
  EXPECT_EQ(std::count_if(items.begin(), items.end(), [](const auto& t) { return t.type == NADRTEST_UIM; }), 5);
}

TEST(NadrTestList, SafetiesOfGearTypeThreeHaveNoA17Verdict) {
  CTMLFileDOV file;
  SetKinds(file, {2, 1});
  DOVPROJECTDATA project;
  // Only the safeties item may carry the flag; the emergency brake in the same project has to stay
  // without it.
  project.byTypeSafeties = 3;
  ASSERT_TRUE(file.m_ProjectData.SetProjectData(project));
  const auto items = BuildNadrTestItems(file, "/m/set");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0].noA17Verdict);
  EXPECT_FALSE(items[1].noA17Verdict);
  // The same records with another type show that the flag follows the project data and not the
  // kind of test alone.
  project.byTypeSafeties = 2;
  ASSERT_TRUE(file.m_ProjectData.SetProjectData(project));
  EXPECT_FALSE(BuildNadrTestItems(file, "/m/set")[0].noA17Verdict);
}

TEST(NadrTestList, KindTextsAndFolders) {
  EXPECT_EQ(NadrTestListText(NADRTEST_UIM), "UIM");
  EXPECT_EQ(NadrTestTextId(NADRTEST_EMERGENCY_BRAKE), 394);
  EXPECT_EQ(NadrTestTextId(NADRTEST_MACHINE_BRAKE), 398);
  EXPECT_EQ(NadrTestTextId(NADRTEST_STATIC_PRESSURE), 574);
  EXPECT_EQ(NadrTestTextId(NADRTEST_WEIGHT_BY_PRESSURE), 760);
  // 3 is not the code of a kind and yields an empty text, as 'K' below yields an empty folder, so
  // callers can detect an unknown code.
  EXPECT_TRUE(NadrTestListText(3).isEmpty());
  EXPECT_EQ(NadrTestFolder('A'), "REVO");
  EXPECT_EQ(NadrTestFolder('D'), "GNILLEVELER");
  EXPECT_EQ(NadrTestFolder('J'), "THGIEW");
  EXPECT_TRUE(NadrTestFolder('K').empty());
  EXPECT_EQ(NadrStandardSuffix(1), "A17");
  EXPECT_TRUE(NadrStandardSuffix(NADRSTANDARD_NONE).empty());
}

// The list opens the files the download wrote: in a generated set with tests 2, 64, 2 the
// UIM item's file is the recording of the UIM run (its own length), found whatever the case
// of the folders on disk.
TEST(NadrTestList, InterleavedUimOpensTheFileTheDownloadWrote) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("20261103");
  CSimNadrTestSet set;
  SIMKINEMATICS brake;
  SIMKINEMATICS uim;
  uim.runTime = 1.7;  // a longer recording than the brake tests
  set.AddTest(NADRTEST_EMERGENCY_BRAKE, brake);
  set.AddTest(NADRTEST_UIM, uim);
  set.AddTest(NADRTEST_EMERGENCY_BRAKE, brake);
  ASSERT_TRUE(set.Write(folder, dir.filePath("truth.txt")));
  // On a file system that distinguishes case, a path spelled EKARBE no longer matches the folder,
  // so the list has to search for it without regard to case.
  ASSERT_TRUE(QDir(folder).rename("EKARBE", "ekarbe"));

  CTMLFileDOV dov;
  ASSERT_TRUE(dov.Load(NadrProjectFilePath(folder), kTMLAllRecords));
  const auto items = BuildNadrTestItems(dov, folder);
  ASSERT_EQ(items.size(), 3u);
  // The UIM run was recorded second but is listed last. Numbering by list position would make it
  // open ACCEL002, a shorter brake recording, and the length check below would fail.
  ASSERT_EQ(items[2].type, NADRTEST_UIM);
  for (const auto& item : items) {
    CTMLFileVR3 file;
    ASSERT_TRUE(file.Load(item.accelFile, kTMLAllRecords)) << item.accelFile.toStdString();
    const double seconds = file.m_Measurement.GetSampleCount(3) / 6000.0;
    // The truth is stored in the order the tests were added, so the record index selects it, not
    // the list position. The tolerance of 0.002 s is 12 samples at 6000 per second.
    const double expected = set.Truth()[static_cast<std::size_t>(item.recordIndex)].duration;
    EXPECT_NEAR(seconds, expected, 0.002) << item.accelFile.toStdString();
  }
}
