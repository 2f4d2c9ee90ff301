/*
 * Checks that ContentDigest gives equal results for equal files or folder trees and different ones
 * once a byte or a name differs. An empty digest means that none could be made, as for a missing
 * path or a pipe. Two failures would therefore compare equal, which is why the tests first make
 * sure that the reference digest is not empty.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "platform/FileDigest.h"

namespace {

// Missing parent folders are made first, so a test can name a nested path at once.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A copy that differs from its source in any way gives another digest; an equal one the same.
TEST(FileDigest, ACopyMatchesOnlyWhenItHoldsEveryByteOfItsSource) {
  QTemporaryDir dir;
  const QByteArray ramp = [] {
    QByteArray b;
    // The cast keeps the low 8 bits, so the values wrap and the pattern repeats every 256 bytes.
    for (int i = 0; i < 70000; ++i) b.append(static_cast<char>(i * 7));
    return b;
  }();
  const QString source = dir.filePath("source.TML");
  WriteBytes(source, ramp);
  const QByteArray digest = ContentDigest(source);
  ASSERT_FALSE(digest.isEmpty());

  struct CASE {
    const char* name;
    QByteArray bytes;
    bool same;
  };
  QByteArray flipped = ramp;
  // Only the lowest bit of one byte changes, so the size stays the same and only the content can
  // tell the copies apart.
  flipped[40000] = static_cast<char>(flipped[40000] ^ 1);
  const CASE cases[] = {{"whole", ramp, true},
                        {"cut short", ramp.left(ramp.size() - 1), false},
                        {"one bit", flipped, false},
                        {"empty", QByteArray(), false}};
  for (const CASE& c : cases) {
    const QString copy = dir.filePath(QStringLiteral("copy_%1").arg(QString::fromLatin1(c.name)));
    WriteBytes(copy, c.bytes);
    EXPECT_EQ(ContentDigest(copy) == digest, c.same) << c.name;
  }
  EXPECT_TRUE(ContentDigest(dir.filePath("missing")).isEmpty());
}

TEST(FileDigest, AFolderMatchesOnlyWithTheSameNamesAndContents) {
  QTemporaryDir dir;
  const auto makeSet = [&](const QString& root, const char* secondName, const QByteArray& second) {
    WriteBytes(root + "/P1.TML", "test set");
    WriteBytes(root + "/sub/" + QString::fromLatin1(secondName), second);
  };
  makeSet(dir.filePath("a"), "ACC_DATA.TML", "samples");
  makeSet(dir.filePath("b"), "ACC_DATA.TML", "samples");
  // Here only a file name differs, and in the next set only a content, one byte shorter.
  makeSet(dir.filePath("c"), "ACC_DATX.TML", "samples");
  makeSet(dir.filePath("d"), "ACC_DATA.TML", "sample");
  const QByteArray digest = ContentDigest(dir.filePath("a"));
  ASSERT_FALSE(digest.isEmpty());
  EXPECT_EQ(ContentDigest(dir.filePath("b")), digest);
  EXPECT_NE(ContentDigest(dir.filePath("c")), digest);
  EXPECT_NE(ContentDigest(dir.filePath("d")), digest);
  // A folder with a pipe in it cannot be proven whole, and the pipe is never opened.
  makeSet(dir.filePath("e"), "ACC_DATA.TML", "samples");
  // Apart from the pipe this set equals the first one, so the pipe alone accounts for the empty
  // digest.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("e/sub/pipe")).constData(), 0600), 0);
  EXPECT_TRUE(ContentDigest(dir.filePath("e")).isEmpty());
  EXPECT_TRUE(ContentDigest(dir.filePath("e/sub/pipe")).isEmpty());
}

}  // namespace
