/*
 * Checks reading and writing through CFile, where a write becomes visible at the target only when
 * Close succeeds. Until then the old content stays readable under the path, and a writer destroyed
 * without Close leaves neither a change nor a temporary file. The tests look at the folder and the
 * bytes through Qt directly, so they do not depend on the class they check.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/CFile.h"
#include "platform/CFileSaver.h"
#include "support/FileSizeQuota.h"

namespace {
// A file that cannot be opened reads as empty, so compare the result with content that is not
// empty.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
// The QFile closes on return, so the bytes are in the file before the caller goes on. A failed
// ASSERT leaves only this helper, not the test that called it.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}
}  // namespace

TEST(File, WriteReplacesTheTargetOnlyOnClose) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.bin");
  WriteAll(path, "old content");
  CFile file;
  ASSERT_TRUE(file.OpenCreate(path));
  ASSERT_TRUE(file.Write(QByteArray("new")));
  EXPECT_EQ(ReadAll(path), QByteArray("old content"));
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(ReadAll(path), QByteArray("new"));
}

TEST(File, AbortedOrDestroyedWriteLeavesTheTargetAndNoTemporaryFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.bin");
  WriteAll(path, "old content");
  {
    CFile file;
    ASSERT_TRUE(file.OpenCreate(path));
    ASSERT_TRUE(file.Write(QByteArray("half")));
  }
  EXPECT_EQ(ReadAll(path), QByteArray("old content"));
  // Hidden names are listed too, or a leftover temporary file starting with a dot would go
  // unnoticed.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.bin"});
}

TEST(File, CreateInAMissingFolderFails) {
  QTemporaryDir dir;
  CFile file;
  EXPECT_FALSE(file.OpenCreate(dir.filePath("missing/a.bin")));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_FALSE(file.ErrorString().isEmpty());
}

TEST(File, SeekAndPatchWhileWriting) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.bin");
  CFile file;
  ASSERT_TRUE(file.OpenCreate(path));
  ASSERT_TRUE(file.Write(QByteArray("0123456789")));
  ASSERT_TRUE(file.Seek(2));
  ASSERT_TRUE(file.Write(QByteArray("ab")));
  // Back to the end, since the patch left the position at 4; writing there makes the file grow
  // from 10 to 11 bytes.
  ASSERT_TRUE(file.Seek(10));
  ASSERT_TRUE(file.Write(QByteArray("X")));
  EXPECT_EQ(file.GetLength(), 11);
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(ReadAll(path), QByteArray("01ab456789X"));
}

TEST(File, ReadingSkipsWithoutReadingAndStopsAtTheEnd) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.bin");
  QByteArray bytes(100000, 'x');
  bytes[0] = 'A';
  bytes[99999] = 'Z';
  WriteAll(path, bytes);
  CFile file;
  ASSERT_TRUE(file.OpenRead(path));
  std::uint8_t b = 0;
  ASSERT_TRUE(file.ReadByte(b));
  EXPECT_EQ(b, 'A');
  EXPECT_FALSE(file.SkipForward(100000));  // one more than is left
  EXPECT_EQ(file.GetPosition(), 1);
  // One byte is read, so 1 + 99998 = 99999 is the index of the last byte.
  ASSERT_TRUE(file.SkipForward(99998));
  ASSERT_TRUE(file.ReadByte(b));
  EXPECT_EQ(b, 'Z');
  EXPECT_FALSE(file.ReadByte(b));
  // Skipped bytes must not count as read: a skip done by reading would bring this near 100000.
  EXPECT_LT(file.BytesRead(), 1000u);
  EXPECT_TRUE(file.Close());
}

TEST(File, MissingFileDoesNotOpen) {
  CFile file;
  EXPECT_FALSE(file.OpenRead(QStringLiteral("/nonexistent/file.bin")));
  EXPECT_FALSE(file.Close());
}

// A disk that fills in the middle of a write: the save fails with the reason in the UI language,
// never "Unknown error", whether the bytes came in small pieces or large ones, and the old file stays.
TEST(File, AFullDiskIsReportedWithTheSystemsReason) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.bin");
  WriteAll(path, "old content");
  for (const int piece : {100, 300000}) {
    CFile file;
    ASSERT_TRUE(file.OpenCreate(path));
    bool written = true;
    {
      // The limit is 1049576 bytes: the fourth piece of 300000 crosses it, or the 10496th of 100.
      // The quota ends with this block, before the checks.
      CFileSizeQuota quota((1 << 20) + 1000);
      const QByteArray bytes(piece, 'x');
      for (int total = 0; total < (2 << 20) && written; total += piece) written = file.Write(bytes);
      // Close stands first so that it runs even after a failed write; a failure held back by
      // buffering may show only here.
      written = file.Close() && written;
    }
    EXPECT_FALSE(written) << piece;
    EXPECT_EQ(file.ErrorString(), SaveFailureReason(EFBIG)) << piece;
    EXPECT_EQ(ReadAll(path), QByteArray("old content")) << piece;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.bin"}) << piece;
  }
}
