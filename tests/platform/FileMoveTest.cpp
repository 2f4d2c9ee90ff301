#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/FileMove.h"

namespace {

void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class FileMove : public ::testing::TestWithParam<bool> {
protected:
  QTemporaryDir m_dir;
  QString P(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
};

// Both the rename and the copy path (the one taken across file systems).
TEST_P(FileMove, MovesAndNeverReplaces) {
  const bool forceCopy = GetParam();
  ASSERT_TRUE(QDir(m_dir.path()).mkpath("b"));
  QByteArray big(200000, '\0');
  for (int i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  Write(P("a.tml"), big);
  Write(P("b/taken.tml"), "keep");

  FILEPLACERESULT clash = MoveFileNoReplace(P("a.tml"), P("b/taken.tml"), forceCopy);
  EXPECT_EQ(clash.status, FILEPLACE::Exists);
  EXPECT_EQ(Read(P("b/taken.tml")), "keep");
  EXPECT_EQ(Read(P("a.tml")), big);

  FILEPLACERESULT moved = MoveFileNoReplace(P("a.tml"), P("b/a.tml"), forceCopy);
  EXPECT_TRUE(moved.ok()) << moved.error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(P("a.tml")));
  EXPECT_EQ(Read(P("b/a.tml")), big);
}

TEST_P(FileMove, FailuresLeaveTheSourceAndNoTarget) {
  const bool forceCopy = GetParam();
  ASSERT_TRUE(QDir(m_dir.path()).mkpath("set/inner"));
  Write(P("a.tml"), "data");

  FILEPLACERESULT noFolder = MoveFileNoReplace(P("a.tml"), P("missing/a.tml"), forceCopy);
  EXPECT_EQ(noFolder.status, FILEPLACE::Failed);
  EXPECT_FALSE(noFolder.error.isEmpty());
  EXPECT_EQ(Read(P("a.tml")), "data");

  FILEPLACERESULT noSource = MoveFileNoReplace(P("gone.tml"), P("set/gone.tml"), forceCopy);
  EXPECT_EQ(noSource.status, FILEPLACE::Failed);
  EXPECT_FALSE(QFileInfo::exists(P("set/gone.tml")));
}

INSTANTIATE_TEST_SUITE_P(RenameAndCopy, FileMove, ::testing::Values(false, true));

TEST(FileMoveFolders, AFolderMovesByRenameOnly) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("set/inner"));
  ASSERT_TRUE(QDir(dir.path()).mkpath("target"));
  Write(dir.filePath("set/inner/x"), "x");

  FILEPLACERESULT copied = MoveFileNoReplace(dir.filePath("set"), dir.filePath("target/set"), true);
  EXPECT_EQ(copied.status, FILEPLACE::Failed);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("target/set")));
  EXPECT_EQ(Read(dir.filePath("set/inner/x")), "x");

  FILEPLACERESULT moved = MoveFileNoReplace(dir.filePath("set"), dir.filePath("target/set"));
  EXPECT_TRUE(moved.ok());
  EXPECT_EQ(Read(dir.filePath("target/set/inner/x")), "x");
}

TEST(FileMoveCopy, CopyKeepsTheSourceAndRefusesAnExistingTarget) {
  QTemporaryDir dir;
  Write(dir.filePath("src.yxr"), "new");
  Write(dir.filePath("old.yxr"), "old");
  EXPECT_EQ(CopyFileNoReplace(dir.filePath("src.yxr"), dir.filePath("old.yxr")).status, FILEPLACE::Exists);
  EXPECT_EQ(Read(dir.filePath("old.yxr")), "old");
  EXPECT_TRUE(CopyFileNoReplace(dir.filePath("src.yxr"), dir.filePath("copy.yxr")).ok());
  EXPECT_EQ(Read(dir.filePath("copy.yxr")), "new");
  EXPECT_EQ(Read(dir.filePath("src.yxr")), "new");
  // A folder is no file to copy, and nothing is left at the target.
  ASSERT_TRUE(QDir(dir.path()).mkpath("f"));
  EXPECT_EQ(CopyFileNoReplace(dir.filePath("f"), dir.filePath("f2")).status, FILEPLACE::Failed);
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("f2")));
}

TEST(FileMoveNames, NumberedPathActsOnTheLastComponentOnly) {
  struct Row {
    const char* path;
    int counter;
    const char* expected;
  };
  const Row rows[] = {
      {"/p/projdt3/ACC/VR3/0000001A.TML", 0, "/p/projdt3/ACC/VR3/0000001A.TML"},
      {"/p/projdt3/ACC/VR3/0000001A.TML", 1, "/p/projdt3/ACC/VR3/0000001A_01.TML"},
      {"/p/projdt3/ACC/VR3/0000001A.TML", 2, "/p/projdt3/ACC/VR3/0000001A_02.TML"},
      {"/p/a_00.b/x_00.tml", 1, "/p/a_00.b/x_00_01.tml"},
      {"/p/v1.2/NADR/set", 1, "/p/v1.2/NADR/set_01"},
      {"/p/dir/.hidden", 3, "/p/dir/.hidden_03"},
      {"/p/dir/a.tar.gz", 12, "/p/dir/a.tar_12.gz"},
      {"/p/dir/a.tml", 100, "/p/dir/a_100.tml"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(NumberedPath(QString::fromLatin1(r.path), r.counter), QString::fromLatin1(r.expected)) << r.path;
}

}  // namespace
