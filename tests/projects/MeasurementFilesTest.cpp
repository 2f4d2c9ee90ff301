/*
 * Checks the operations behind moving, importing and exporting measurements by running them on
 * real files in temporary folders, then looking at both the returned result and what is on disk
 * afterwards. The move tests share one fixture that builds a source and a target ride folder
 * before each test. Its boolean parameter goes to MoveMeasurement as the last argument, so the
 * parameterized bodies run once for each value and must end the same way. The remaining tests
 * build their own folders and cover containment in a project, folder lookup by kind, copying and
 * the making of file names.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include "core/AppGlobals.h"
#include "core/UiTextsForTest.h"
#include "projects/MeasurementFiles.h"
#include "projects/ProjectFolders.h"

namespace {

// ASSERT_TRUE returns only from this helper, so a file that cannot be opened marks the test as
// failed but the test body goes on. The bytes reach the disk when f closes at the end of the
// scope.
void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

QByteArray Read(const QString& path) {
  QFile f(path);
  // The marker keeps a file that cannot be opened apart from an empty one, so comparing with
  // expected content fails visibly.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Two projects with the ride folder of each; ride kind is 7.
class MeasurementMove : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadEnglishUiTexts());  // the reasons of a failure are texts of the catalogue
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("projdt1/ACC/VR3"));
    // The target's folders are lower case while the source's are upper case, so the tests show
    // that the lookup by kind finds the folder that exists.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("projdt12/acc/vr3"));
    m_src = m_dir.filePath("projdt1/ACC/VR3");
    m_dst = KindFolderIn(m_dir.filePath("projdt12"), 7);
  }
  QTemporaryDir m_dir;
  QString m_src;
  QString m_dst;
};

TEST_P(MeasurementMove, LandsInTheTargetKindFolderWithItsSyncFile) {
  EXPECT_EQ(m_dst, m_dir.filePath("projdt12/acc/vr3"));
  Write(m_src + "/0000002A.TML", "ride");
  Write(m_src + "/0000002A.SNC", "sync");
  // This name also begins with 0000002A.TML, but it is not the sync file: only 0000002A.SNC
  // travels with the ride.
  Write(m_src + "/0000002A.TML.SND", "sound stays");

  MEASFILERESULT r = MoveMeasurement(m_src + "/0000002A.TML", 7, m_dst, GetParam());
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(r.path, m_dst + "/0000002A.TML");
  EXPECT_EQ(Read(m_dst + "/0000002A.TML"), "ride");
  EXPECT_EQ(Read(m_dst + "/0000002A.SNC"), "sync");
  EXPECT_FALSE(QFileInfo::exists(m_src + "/0000002A.TML"));
  EXPECT_FALSE(QFileInfo::exists(m_src + "/0000002A.SNC"));
  EXPECT_EQ(Read(m_src + "/0000002A.TML.SND"), "sound stays");
}

// The source project's folder name also appears in the target's path ("projdt1" in
// "projdt12"): only the last component is ever renamed.
TEST_P(MeasurementMove, ClashesGiveNumberedNamesAndReplaceNothing) {
  // Three names are taken before the first move: X_00 by a full pair and X_00_02 by a sync file
  // alone.
  Write(m_dst + "/X_00.TML", "old");
  Write(m_dst + "/X_00.SNC", "old sync");
  Write(m_dst + "/X_00_02.snc", "orphan sync");
  // The first move finds X_00 taken and gets _01. The second finds X_00 and _01 taken, passes over
  // _02 and gets _03. The third gets _04. The source pair is written anew each time because the
  // move before took it away.
  for (const char* content : {"first", "second", "third"}) {
    Write(m_src + "/X_00.TML", content);
    // The extension is lower case here and upper case in the target's X_00.SNC, so the sync file
    // must be found in either spelling and keep its own, as in X_00_01.snc.
    Write(m_src + "/X_00.snc", QByteArray(content) + " sync");
    MEASFILERESULT r = MoveMeasurement(m_src + "/X_00.TML", 7, m_dst, GetParam());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
  }
  EXPECT_EQ(Read(m_dst + "/X_00.TML"), "old");
  EXPECT_EQ(Read(m_dst + "/X_00.SNC"), "old sync");
  EXPECT_EQ(Read(m_dst + "/X_00_01.TML"), "first");
  EXPECT_EQ(Read(m_dst + "/X_00_01.snc"), "first sync");
  // _02 is passed over: its sync file name is taken.
  EXPECT_FALSE(QFileInfo::exists(m_dst + "/X_00_02.TML"));
  EXPECT_EQ(Read(m_dst + "/X_00_02.snc"), "orphan sync");
  EXPECT_EQ(Read(m_dst + "/X_00_03.TML"), "second");
  EXPECT_EQ(Read(m_dst + "/X_00_04.TML"), "third");
  EXPECT_EQ(Read(m_dst + "/X_00_04.snc"), "third sync");
}

// The values reach only the TEST_P bodies. The TEST_F tests of this fixture run once and must not
// call GetParam.
INSTANTIATE_TEST_SUITE_P(RenameAndCopy, MeasurementMove, ::testing::Values(false, true));

TEST_F(MeasurementMove, FailedMovesLeaveEverythingInPlace) {
  Write(m_src + "/0000002B.TML", "ride");
  Write(m_src + "/0000002B.SNC", "sync");
  struct Row {
    const char* what;
    int kind;
    QString folder;
  };
  // The row whose target is a file names the ride's own sync file, so a move that wrote over its
  // target would show in the content check below.
  const Row rows[] = {
      {"missing target folder", 7, m_dir.filePath("projdt12/missing")},
      {"no target folder", 7, QString()},
      {"target is a file", 7, m_src + "/0000002B.SNC"},
      {"cloud entry", 19, m_dst},
      {"day group", 18, m_dst},
      {"same folder", 7, m_src},
  };
  // Each row tries the same source pair, which is written only once: a row that moved or damaged
  // it would also fail the rows after it.
  for (const Row& row : rows) {
    MEASFILERESULT r = MoveMeasurement(m_src + "/0000002B.TML", row.kind, row.folder);
    EXPECT_FALSE(r.ok) << row.what;
    EXPECT_FALSE(r.error.isEmpty()) << row.what;
    EXPECT_EQ(Read(m_src + "/0000002B.TML"), "ride") << row.what;
    EXPECT_EQ(Read(m_src + "/0000002B.SNC"), "sync") << row.what;
  }
  // Two of the refused rows did name this folder, so it shows that a refusal by kind leaves
  // nothing half copied.
  EXPECT_TRUE(QDir(m_dst).isEmpty());
  EXPECT_FALSE(MoveMeasurement(m_src + "/none.TML", 7, m_dst).ok);
}

TEST_F(MeasurementMove, AnInspectionTestSetFolderMovesWhole) {
  ASSERT_TRUE(QDir(m_dir.path()).mkpath("projdt1/NADR/set/DOV"));
  // The target already has a folder named set. Even empty it counts as a clash, so the moved
  // folder becomes set_01 and is not merged into it.
  ASSERT_TRUE(QDir(m_dir.path()).mkpath("projdt12/NADR/set"));
  Write(m_dir.filePath("projdt1/NADR/set/DOV/PROJDATA.TML"), "dov");
  const QString target = KindFolderIn(m_dir.filePath("projdt12"), 9);
  MEASFILERESULT r = MoveMeasurement(m_dir.filePath("projdt1/NADR/set"), 9, target);
  ASSERT_TRUE(r.ok) << r.error.toStdString();
  EXPECT_EQ(r.path, target + "/set_01");
  EXPECT_EQ(Read(target + "/set_01/DOV/PROJDATA.TML"), "dov");
  EXPECT_TRUE(QDir(target + "/set").isEmpty());
}

TEST(ProjectFolderContainment, OnlyRealEntriesInsideTheProjectsOwnFolderCount) {
  QTemporaryDir root;
  QTemporaryDir outside;
  const QString oldRoot = g_strDataRoot;
  // The project folder is looked up below this global root, so it points at the temporary folder
  // while the checks run.
  g_strDataRoot = root.path();
  const QDir project(root.filePath("Projects/projdt7"));
  ASSERT_TRUE(project.mkpath("NADR/set/SEITEFAS"));
  const QString file = project.filePath("NADR/set/SEITEFAS/ACCEL000.TML");
  QFile(file).open(QIODevice::WriteOnly);
  QFile(outside.filePath("target.TML")).open(QIODevice::WriteOnly);
  ASSERT_TRUE(QFile::link(outside.path(), project.filePath("NADR/linked")));
  ASSERT_TRUE(QFile::link(outside.filePath("target.TML"), project.filePath("NADR/set/link.TML")));
  // Project 8 gets a real folder, so its check below fails because the file lies elsewhere and not
  // because the project has no folder.
  ASSERT_TRUE(QDir(root.path()).mkpath("Projects/projdt8"));

  EXPECT_TRUE(IsInsideProjectFolder(file, 7));
  // Dots in a path are no reason to refuse it: what counts is where it leads once resolved.
  EXPECT_TRUE(IsInsideProjectFolder(project.filePath("NADR/set/../set/SEITEFAS/ACCEL000.TML"), 7));
  EXPECT_FALSE(IsInsideProjectFolder(file, 8));                                     // another project
  EXPECT_FALSE(IsInsideProjectFolder(project.filePath("NADR/linked/target.TML"), 7));  // through a link
  EXPECT_FALSE(IsInsideProjectFolder(project.filePath("NADR/set/link.TML"), 7));       // a link itself
  EXPECT_FALSE(IsInsideProjectFolder(project.filePath("NADR/set/missing.TML"), 7));
  EXPECT_FALSE(IsInsideProjectFolder(project.path(), 7));                           // the folder itself
  EXPECT_FALSE(IsInsideProjectFolder(outside.filePath("target.TML"), 7));
  g_strDataRoot = oldRoot;
}

TEST(MeasKindFolder, KindsWithAFolderOfTheirOwn) {
  QTemporaryDir dir;
  // Only this folder is created. The ones expected for kinds 11, 23, 16 and 14 do not exist, so
  // the lookup answers without needing them on disk.
  ASSERT_TRUE(QDir(dir.path()).mkpath("p/Load/single"));
  EXPECT_EQ(KindFolderIn(dir.filePath("p"), 3), dir.filePath("p/Load/single"));
  EXPECT_EQ(KindFolderIn(dir.filePath("p"), 11), dir.filePath("p/YX"));
  EXPECT_EQ(KindFolderIn(dir.filePath("p"), 23), dir.filePath("p/Buffer"));
  EXPECT_EQ(KindFolderIn(dir.filePath("p"), 16), dir.filePath("p/BRKForce"));
  EXPECT_EQ(KindFolderIn(dir.filePath("p"), 14, "0000ABCD"), dir.filePath("p/Escalators/0000ABCD/Steps"));
  // Kind 14 is here too: without the third argument, which names the set's folder, it has no path.
  for (int kind : {2, 10, 12, 13, 14, 15, 18, 19, 22, 25})
    EXPECT_TRUE(KindFolderIn(dir.filePath("p"), kind).isEmpty()) << kind;
  EXPECT_TRUE(KindFolderIn(QString(), 7).isEmpty());
}

TEST(ImportCopy, CopiesUnderFreeNamesAndKeepsTheUsersFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("user"));
  ASSERT_TRUE(QDir(dir.path()).mkpath("YX"));
  Write(dir.filePath("user/cal.yxr"), "mine");
  Write(dir.filePath("YX/cal.yxr"), "stored");
  // The same file is copied twice. The first copy finds cal.yxr taken, the second also finds
  // cal_01.yxr.
  for (const char* expected : {"YX/cal_01.yxr", "YX/cal_02.yxr"}) {
    MEASFILERESULT r = CopyIntoFolder(dir.filePath("user/cal.yxr"), dir.filePath("YX"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.path, dir.filePath(expected));
    EXPECT_EQ(Read(r.path), "mine");
  }
  EXPECT_EQ(Read(dir.filePath("YX/cal.yxr")), "stored");
  EXPECT_EQ(Read(dir.filePath("user/cal.yxr")), "mine");

  MEASFILERESULT unreadable = CopyIntoFolder(dir.filePath("user/none.yxr"), dir.filePath("YX"));
  EXPECT_FALSE(unreadable.ok);
  EXPECT_FALSE(unreadable.error.isEmpty());
  // A source that cannot be read must not leave an empty file under the new name.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("YX/none.yxr")));
  EXPECT_FALSE(CopyIntoFolder(dir.filePath("user/cal.yxr"), dir.filePath("nowhere")).ok);
}

TEST(ExportNames, NamesFromFilesArePlainOneComponentNames) {
  struct Row {
    const char* text;
    const char* fallback;
    const char* expected;
  };
  // In the second row the leading dots go and each slash becomes an underscore, which leaves
  // "_.._etc_passwd". A text of only dots and blanks leaves nothing, so the fallback is used, and
  // an underscore when that is empty too.
  const Row rows[] = {
      {"Lift 4", "0000001A", "Lift 4"},
      {"../../etc/passwd", "0000001A", "_.._etc_passwd"},
      {"a\\b:c*d?e\"f<g>h|i", "x", "a_b_c_d_e_f_g_h_i"},
      {"..", "0000001A", "0000001A"},
      {"  . ", "0000001A", "0000001A"},
      {"", "0000001A", "0000001A"},
      {"tab\there\nnl", "x", "tab_here_nl"},
      {"", "", "_"},
      {"Aufzug Süd", "x", "Aufzug Süd"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(PlainFileName(QString::fromUtf8(r.text), QString::fromUtf8(r.fallback)), QString::fromUtf8(r.expected))
        << r.text;
}

TEST(ExportNames, DuplicateIdsAndExistingFilesGetNumberedNames) {
  QTemporaryDir dir;
  Write(dir.filePath("other.dld"), "user's own file");
  // Paths handed out are remembered here, since none of them is written to disk in this test:
  // "lift" gets _01 only because "Lift" is in the set. Case is ignored, so the next "Lift" gets
  // _02, and "OTHER" clashes with other.dld on disk.
  QSet<QString> used;
  EXPECT_EQ(UniqueExportPath(dir.path(), "Lift", ".DLD", used), dir.filePath("Lift.DLD"));
  EXPECT_EQ(UniqueExportPath(dir.path(), "lift", ".DLD", used), dir.filePath("lift_01.DLD"));
  EXPECT_EQ(UniqueExportPath(dir.path(), "Lift", ".DLD", used), dir.filePath("Lift_02.DLD"));
  EXPECT_EQ(UniqueExportPath(dir.path(), "OTHER", ".DLD", used), dir.filePath("OTHER_01.DLD"));
}

}  // namespace
