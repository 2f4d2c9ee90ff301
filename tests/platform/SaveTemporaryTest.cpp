// The temporary files of saves and copies: a save or copy killed while it writes leaves the
// old file, or nothing, under the name and only a temporary of the one hidden pattern beside
// it, which the clean-up removes unless a running save still writes it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ctime>

#include "platform/CFileSaver.h"
#include "platform/FileMove.h"
#include "platform/SaveTemporary.h"
#include "support/KilledWhileWriting.h"

namespace {
QByteArray TempRead(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
void TempWrite(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}
QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
QStringList Temporaries(const QString& folder) {
  QStringList found;
  for (const QString& name : Entries(folder))
    if (IsSaveTemporaryName(name)) found << name;
  return found;
}
// A cut-off after everything the test has made, so that its leftovers count as old.
qint64 AfterNow() { return static_cast<qint64>(std::time(nullptr)) + 2; }
}  // namespace

TEST(SaveTemporary, OnlyTheTemporariesOfSavesAreRecognised) {
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {".quillon-0123abcd.tmp", true},
      // Names of the pattern the saver of earlier versions used are a user's names.
      {".qvset.dat.save-1a2b3c4d", false},
      {".PROJDATA.TML.save-7", false},
      {".photos.save-2026", false},
      {"ride.TML", false},
      {".hidden", false},
      {"quillon-0123abcd.tmp", false},
      {".quillon-0123abcd.tmp.TML", false},
      {".quillon-0123ABCD.tmp", false},
      {".quillon-0123abc.tmp", false},
      {".quillon-0123abcd.tmp.save-1", false},
      {".ride.TML.save-xyz", false},
      {"ride.save-1a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSaveTemporaryName(QString::fromLatin1(c.name)), c.temporary) << c.name;
}

// 1.3 MB into the writing of 4 MB: a save over an old file, a copy into a folder, a move of a
// file and of a folder across file systems. Nothing but the old file (or nothing) is under
// the name, the source stays, and what is left beside it is one temporary that the clean-up
// removes.
TEST(SaveTemporary, AKillWhileWritingLeavesTheOldFileAndOnlyATemporary) {
  const QByteArray ride(4 << 20, 'r');
  const struct {
    const char* name;
    std::function<void(const QString& source, const QString& target)> write;
    bool oldTarget;
    const char* written;  // the file or folder
  } cases[] = {
      {"save", [&ride](const QString&, const QString& target) { SaveFileBytes(target, ride); }, true, "big-ride.TML"},
      {"copy", [](const QString& source, const QString& target) { CopyFileNoReplace(source, target); }, false, "big-ride.TML"},
      {"move", [](const QString& source, const QString& target) { MoveFileNoReplace(source, target, true); }, false, "big-ride.TML"},
      {"folder move", [](const QString& source, const QString& target) { MoveFileNoReplace(source, target, true); }, false, "set"},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("project"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("set"));
    TempWrite(dir.filePath("big-ride.TML"), ride);
    TempWrite(dir.filePath("set/big-ride.TML"), ride);
    const QString source = dir.filePath(c.written);
    const QString target = dir.filePath("project/") + c.written;
    if (c.oldTarget) TempWrite(target, "old");
    EXPECT_TRUE(KilledWhileWriting(1300000, [&] { c.write(source, target); })) << c.name;
    EXPECT_EQ(TempRead(target), c.oldTarget ? QByteArray("old") : QByteArray("<missing>")) << c.name;
    EXPECT_FALSE(!c.oldTarget && QFileInfo::exists(target)) << c.name;
    EXPECT_EQ(TempRead(dir.filePath("big-ride.TML")), ride) << c.name;
    EXPECT_EQ(TempRead(dir.filePath("set/big-ride.TML")), ride) << c.name;
    const QStringList left = Temporaries(dir.filePath("project"));
    EXPECT_EQ(left.size(), 1) << c.name;
    EXPECT_EQ(Entries(dir.filePath("project")).size(), left.size() + (c.oldTarget ? 1 : 0)) << c.name;
    EXPECT_EQ(RemoveLeftoverTemporaries(dir.filePath("project"), AfterNow()), 1) << c.name;
    EXPECT_EQ(Temporaries(dir.filePath("project")), QStringList{}) << c.name;
    // Done once more, the whole takes the name itself.
    c.write(source, target);
    EXPECT_EQ(TempRead(QFileInfo(target).isDir() ? target + "/big-ride.TML" : target), ride) << c.name;
  }
}

// The clean-up removes leftover files and folders of the pattern, also below a folder, but
// not what a running save still writes, nothing younger than the process by default, and no
// other file.
TEST(SaveTemporary, TheCleanUpSparesRunningSavesAndOtherFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("Load/MEAS"));
  const QString meas = dir.filePath("Load/MEAS");
  TempWrite(meas + "/.quillon-00000001.tmp", "left by a killed save");
  ASSERT_TRUE(QDir(meas).mkpath(".quillon-00000002.tmp/inner"));
  TempWrite(meas + "/.hidden", "kept");
  TempWrite(meas + "/00000001.TML", "kept");
  CFileSaver running(meas + "/00000002.TML");
  ASSERT_TRUE(running.Open());
  ASSERT_TRUE(running.Write(QByteArray("still writing")));

  EXPECT_EQ(RemoveLeftoverTemporaries(meas), 0);  // all made after the process started
  EXPECT_EQ(RemoveLeftoverTemporariesBelow(dir.path(), AfterNow()), 2);
  EXPECT_EQ(Temporaries(meas).size(), 1);  // the running save's
  EXPECT_EQ(Entries(meas).size(), 3);
  ASSERT_TRUE(running.Commit()) << running.Reason().toStdString();
  EXPECT_EQ(TempRead(meas + "/00000002.TML"), "still writing");
  EXPECT_EQ(Entries(meas), (QStringList{".hidden", "00000001.TML", "00000002.TML"}));
}

// Hidden files and folders of the user whose names look like the temporaries of the saver of
// earlier versions (".NAME.save-<hex>") are the user's: the clean-up that every start runs
// over the data root leaves them, with everything inside, and takes only the temporary that
// a killed save left beside them.
TEST(SaveTemporary, TheStartsCleanUpLeavesTheUsersFilesOfEveryOtherName) {
  QTemporaryDir root;
  const QString notes = root.filePath("Notes");
  ASSERT_TRUE(QDir().mkpath(notes + "/.photos.save-2026/site"));
  ASSERT_TRUE(QDir().mkpath(notes + "/.quillon-0123abcd.tmp.d"));
  TempWrite(notes + "/.photos.save-2026/site/lift.jpg", "the user's photo");
  TempWrite(notes + "/.todo.save-42", "the user's list");
  TempWrite(notes + "/.a.save-1a2b3c4d", "the user's");
  TempWrite(notes + "/todo.txt", "old");
  EXPECT_TRUE(KilledWhileWriting(100000, [&] { SaveFileBytes(notes + "/todo.txt", QByteArray(1 << 20, 'n')); }));
  ASSERT_EQ(Temporaries(notes).size(), 1);
  const QStringList users = {".a.save-1a2b3c4d", ".photos.save-2026", ".quillon-0123abcd.tmp.d", ".todo.save-42", "todo.txt"};
  EXPECT_EQ(Entries(notes).size(), users.size() + 1);

  EXPECT_EQ(RemoveLeftoverTemporariesBelow(root.path(), AfterNow()), 1);
  EXPECT_EQ(Entries(notes), users);
  EXPECT_EQ(TempRead(notes + "/.photos.save-2026/site/lift.jpg"), "the user's photo");
  EXPECT_EQ(TempRead(notes + "/.todo.save-42"), "the user's list");
  EXPECT_EQ(TempRead(notes + "/todo.txt"), "old");
}
