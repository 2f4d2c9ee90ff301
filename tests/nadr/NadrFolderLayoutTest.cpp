// The folder tree of an inspection measurement: its three forms, the names inside it and the
// numbering of the per-test files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <vector>

#include "nadr/files/NadrFolderLayout.h"
#include "nadr/files/NadrTestFiles.h"
#include "nadr/files/NadrTestSetMove.h"

namespace {

// The file names of a test list, relative to the measurement folder "/m".
std::vector<std::pair<QString, QString>> Names(std::vector<std::uint8_t> codes) {
  std::vector<std::pair<QString, QString>> names;
  for (const NADRTESTFILEPATHS& files : NadrTestFilePaths(QStringLiteral("/m"), codes))
    names.emplace_back(files.accel.mid(3), files.load.mid(3));
  return names;
}

using NAMES = std::vector<std::pair<QString, QString>>;

TEST(NadrFolderLayout, TestFilesAreNumberedPerFolderAndKindInListOrder) {
  struct CASE {
    std::vector<std::uint8_t> codes;
    NAMES names;
  } cases[] = {
      // Emergency brake and unintended movement share the counter of EKARBE.
      {{2, 2, 64}, {{"EKARBE/ACCEL000.TML", ""}, {"EKARBE/ACCEL001.TML", ""}, {"EKARBE/ACCEL002.TML", ""}}},
      {{2, 64, 2}, {{"EKARBE/ACCEL000.TML", ""}, {"EKARBE/ACCEL001.TML", ""}, {"EKARBE/ACCEL002.TML", ""}}},
      // A safeties test has both files with one number.
      {{4, 8, 4},
       {{"SEITEFAS/ACCEL000.TML", "SEITEFAS/LOAD0000.TML"},
        {"", "NOITCART/LOAD0000.TML"},
        {"SEITEFAS/ACCEL001.TML", "SEITEFAS/LOAD0001.TML"}}},
      {{16, 32, 16}, {{"REFFUB/ACCEL000.TML", ""}, {"ENIGNE/ACCEL000.TML", ""}, {"REFFUB/ACCEL001.TML", ""}}},
      // A code that is no traction-lift test gets no file and uses no number.
      {{0, 8, 'A', 8}, {{"", ""}, {"", "NOITCART/LOAD0000.TML"}, {"", ""}, {"", "NOITCART/LOAD0001.TML"}}},
  };
  for (const CASE& c : cases) EXPECT_EQ(Names(c.codes), c.names) << int(c.codes[0]) << int(c.codes[1]);
}

TEST(NadrFolderLayout, TheThreeFormsKeepTheNameOfTheSyncTables) {
  const std::optional<CNadrMeasurementFolder> temp = CNadrMeasurementFolder::Temporary("/data/NADR", "P1");
  ASSERT_TRUE(temp);
  EXPECT_EQ(temp->Path(), "/data/NADR/Temp/P1");
  EXPECT_EQ(temp->ProjectFile(), "/data/NADR/Temp/P1/DOV/PROJDATA.TML");
  EXPECT_EQ(temp->ControlSyncFile(), "/data/NADR/Temp/P1/DOV/P1.SNC");
  EXPECT_EQ(temp->SensorSyncFile(), "/data/NADR/Temp/P1/ACC/KL2/P1.SNC");
  EXPECT_EQ(temp->LoadSyncFile(), "/data/NADR/Temp/P1/Load/MEAS/P1.SNC");
  EXPECT_EQ(temp->WeighingFile(NADRWEIGHING_TIE), "/data/NADR/Temp/P1/Load/MEAS/tieweigh.tml");
  EXPECT_EQ(temp->TestFolder(64), "/data/NADR/Temp/P1/EKARBE");

  const std::optional<CNadrMeasurementFolder> stored = CNadrMeasurementFolder::Stored("/p/projdt7", "P1", 1);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Path(), "/p/projdt7/NADR/P1_01");
  EXPECT_EQ(stored->SensorSyncFile(), "/p/projdt7/NADR/P1_01/ACC/KL2/P1.SNC");
  EXPECT_EQ(CNadrMeasurementFolder::Stored("/p/projdt7", "P1")->Path(), "/p/projdt7/NADR/P1");

  const CNadrMeasurementFolder imported = CNadrMeasurementFolder::Imported("/p/projdt7");
  EXPECT_EQ(imported.Path(), "/p/projdt7/NADR/00000000");
  EXPECT_EQ(imported.ProjectFile(), "/p/projdt7/NADR/00000000/DOV/PROJDATA.TML");

  // The unit's project file and the control unit's sync copy drop ".TML" from d.
  EXPECT_EQ(NadrProjectFileStem("A.TMLB.TML"), "AB");
  EXPECT_EQ(CNadrMeasurementFolder::Temporary("/n", "X.TML")->ControlSyncFile(), "/n/Temp/X.TML/DOV/X.SNC");
}

TEST(NadrFolderLayout, NamesThatLeaveTheFolderAreRefused) {
  for (const char* d : {"", ".", "..", "a/b", "../x", "a\\b", "c:x", "a\x01"}) {
    EXPECT_FALSE(CNadrMeasurementFolder::Temporary("/n", QString::fromLatin1(d))) << d;
    EXPECT_FALSE(CNadrMeasurementFolder::Stored("/p", QString::fromLatin1(d))) << d;
  }
  EXPECT_TRUE(CNadrMeasurementFolder::Temporary("/n", "P 01"));
}

TEST(NadrFolderLayout, SkeletonHoldsTheTestFoldersAndDov) {
  QTemporaryDir dir;
  const std::optional<CNadrMeasurementFolder> folder = CNadrMeasurementFolder::Temporary(dir.path(), "P1");
  ASSERT_TRUE(folder && folder->CreateSkeleton());
  QStringList made = QDir(folder->Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  EXPECT_EQ(made, QStringList({"DOV", "EKARBE", "ENIGNE", "NOITCART", "REFFUB", "SEITEFAS"}));
  // Existing folders are no failure.
  EXPECT_TRUE(folder->CreateSkeleton());
}

}  // namespace

// ---- a temporary set moved into a project

namespace {
class NadrSetMove : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir().mkpath(Nadr() + "/Temp/P.1/DOV"));
    ASSERT_TRUE(QDir().mkpath(Nadr() + "/Temp/P.1/ACC/KL2"));
    ASSERT_TRUE(QDir().mkpath(Project()));
    Write(Nadr() + "/Temp/P.1/DOV/PROJDATA.TML", "project");
    Write(Nadr() + "/Temp/P.1/ACC/KL2/P.1.SNC", "sync");
  }
  static void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  QString Nadr() const { return m_dir.filePath("NADRDATA"); }
  QString Project() const { return m_dir.filePath("Projects/projdt4"); }
  void ExpectSetAt(const QString& folder) const {
    EXPECT_EQ(Read(folder + "/DOV/PROJDATA.TML"), "project");
    EXPECT_EQ(Read(folder + "/ACC/KL2/P.1.SNC"), "sync");
  }
  QTemporaryDir m_dir;
};
}  // namespace

// By rename and by the copy across file systems: taken names (also empty folders) are
// passed over; the suffix goes after the whole name, dot and all.
TEST_P(NadrSetMove, TheSetTakesTheFirstFreeNumberedName) {
  for (const char* taken : {"NADR/P.1", "NADR/P.1_01/DOV"}) ASSERT_TRUE(QDir(Project()).mkpath(taken));
  const NADRSETMOVE moved = NadrMoveTestSetToProject(Nadr(), "P.1", Project(), GetParam());
  ASSERT_TRUE(moved.result.ok()) << moved.result.error.toStdString();
  EXPECT_EQ(moved.target, Project() + "/NADR/P.1_02");
  ExpectSetAt(moved.target);
  EXPECT_FALSE(QFileInfo::exists(Nadr() + "/Temp/P.1"));
  EXPECT_TRUE(QDir(Project() + "/NADR/P.1").isEmpty());
}

TEST_P(NadrSetMove, AFailedMoveLeavesTheSetWholeAndNothingInTheProject) {
  // A pipe inside the set: no copy takes it; the rename is refused by a missing project.
  ASSERT_EQ(::mkfifo(QFile::encodeName(Nadr() + "/Temp/P.1/DOV/pipe").constData(), 0600), 0);
  const QString project = GetParam() ? Project() : m_dir.filePath("Projects/projdt5");
  const NADRSETMOVE moved = NadrMoveTestSetToProject(Nadr(), "P.1", project, GetParam());
  EXPECT_EQ(moved.result.status, FILEPLACE::Failed);
  EXPECT_FALSE(moved.result.error.isEmpty());
  EXPECT_TRUE(moved.target.isEmpty());
  ExpectSetAt(Nadr() + "/Temp/P.1");
  EXPECT_TRUE(QDir(Project() + "/NADR").isEmpty());
  // A set that is gone is named as such.
  EXPECT_FALSE(NadrMoveTestSetToProject(Nadr(), "P2", Project(), GetParam()).result.ok());
}

INSTANTIATE_TEST_SUITE_P(RenameAndCopy, NadrSetMove, ::testing::Values(false, true));

TEST(NadrFolderLayout, StoredNamesGoOnPastNinetyNine) {
  EXPECT_EQ(CNadrMeasurementFolder::Stored("/p", "P1", 99)->Path(), "/p/NADR/P1_99");
  EXPECT_EQ(CNadrMeasurementFolder::Stored("/p", "P1", 100)->Path(), "/p/NADR/P1_100");
  EXPECT_FALSE(CNadrMeasurementFolder::Stored("/p", "P1", -1));
}
