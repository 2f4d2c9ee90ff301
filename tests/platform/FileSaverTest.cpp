// Saving a file through a temporary file: the target changes only when every byte reached the
// disk; a full disk, a missing folder or a cancelled save leave the old file byte for byte and
// no temporary file, and the caller learns why.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>

#include "platform/CFileSaver.h"
#include "support/FullDisk.h"

namespace {
QByteArray SaverRead(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
void SaverWrite(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}
unsigned ModeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}
QStringList AllEntries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
}  // namespace

TEST(FileSaver, TheTargetChangesOnlyOnCommitAndKeepsItsPermissions) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.dat");
  SaverWrite(path, "old");
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
  CFileSaver saver(path);
  ASSERT_TRUE(saver.Open());
  ASSERT_TRUE(saver.Write(QByteArray("new bytes")));
  EXPECT_EQ(SaverRead(path), "old");
  ASSERT_TRUE(saver.Commit()) << saver.Reason().toStdString();
  EXPECT_EQ(SaverRead(path), "new bytes");
  EXPECT_EQ(ModeOf(path), 0640u);
  EXPECT_EQ(AllEntries(dir.path()), QStringList{"a.dat"});
}

TEST(FileSaver, ExplicitPermissionsAndALinkedTarget) {
  QTemporaryDir dir;
  const QString real = dir.filePath("real.dat");
  SaverWrite(real, "old");
  ASSERT_TRUE(QFile::link(real, dir.filePath("link.dat")));
  ASSERT_TRUE(SaveFileBytes(dir.filePath("link.dat"), "new", nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  EXPECT_TRUE(QFileInfo(dir.filePath("link.dat")).isSymLink());
  EXPECT_EQ(SaverRead(real), "new");
  EXPECT_EQ(ModeOf(real), 0600u);
}

TEST(FileSaver, SeekAndPatchWhileWriting) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.dat");
  CFileSaver saver(path);
  ASSERT_TRUE(saver.Open());
  ASSERT_TRUE(saver.Write(QByteArray("0000tail")));
  ASSERT_TRUE(saver.seek(0));
  ASSERT_TRUE(saver.Write(QByteArray("head")));
  EXPECT_EQ(saver.size(), 8);
  ASSERT_TRUE(saver.Commit());
  EXPECT_EQ(SaverRead(path), "headtail");
}

TEST(FileSaver, ACancelledOrDroppedSaveLeavesNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.dat");
  SaverWrite(path, "old");
  {
    CFileSaver dropped(path);
    ASSERT_TRUE(dropped.Open());
    ASSERT_TRUE(dropped.Write(QByteArray("half")));
  }
  CFileSaver cancelled(path);
  ASSERT_TRUE(cancelled.Open());
  ASSERT_TRUE(cancelled.Write(QByteArray("half")));
  cancelled.Cancel();
  EXPECT_FALSE(cancelled.Commit());
  EXPECT_EQ(SaverRead(path), "old");
  EXPECT_EQ(AllEntries(dir.path()), QStringList{"a.dat"});
}

TEST(FileSaver, AMissingFolderIsNamed) {
  QTemporaryDir dir;
  QString reason;
  EXPECT_FALSE(SaveFileBytes(dir.filePath("missing/a.dat"), "x", &reason));
  EXPECT_EQ(reason, SaveFailureReason(ENOENT));
  EXPECT_EQ(FileNotWrittenText("/x/a.dat", reason), "/x/a.dat could not be written: " + reason);
}

// Small and large saves over an existing file on a disk that takes no more bytes: the old file
// stays byte for byte, no temporary file is left, the reason is the disk's; with the space
// freed the same save succeeds.
TEST(FileSaver, AFullDiskKeepsTheOldFileAndSaysWhy) {
  QTemporaryDir dir;
  CFullDisk disk(dir.filePath("disk"));
  const QString path = disk.Folder() + "/a.dat";
  const QByteArray old(710, 'o');
  SaverWrite(path, old);
  for (const qsizetype size : {qsizetype{656}, qsizetype{300000}}) {
    const QByteArray bytes(size, 'n');
    disk.Fill();
    QString reason;
    EXPECT_FALSE(SaveFileBytes(path, bytes, &reason)) << size;
    EXPECT_EQ(reason, SaveFailureReason(disk.FullErrno())) << size;
    EXPECT_EQ(SaverRead(path), old) << size;
    EXPECT_EQ(disk.Entries(), QStringList{"a.dat"}) << size;
    disk.Free();
    EXPECT_TRUE(SaveFileBytes(path, bytes, &reason)) << reason.toStdString();
    EXPECT_EQ(SaverRead(path), bytes) << size;
    SaverWrite(path, old);
  }
}
