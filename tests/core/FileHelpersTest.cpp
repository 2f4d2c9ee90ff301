/*
 * Exercises the file helpers against real files in a temporary folder: finding the highest
 * hexadecimal file number in a tree, deleting a tree, and writing a built-in resource to disk.
 * Each test builds its own tree with WriteFile and Link, calls the helper, and then looks at what
 * is left on disk. Symbolic links get special attention, since following one could leave the tree
 * or run in circles. UndeletableFile provokes a failed deletion and must be undone before the
 * temporary folder is cleaned up.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/FileHelpers.h"

namespace {
// Creates missing parent folders first, so tests can name deep paths directly. The ASSERT needs a
// void function and leaves just this helper, not the calling test. The file is closed, and its
// bytes flushed, when the QFile goes out of scope.
void WriteFile(const QString& path, const QByteArray& bytes = "x") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

// The target is stored as text and need not exist, which lets a test create a dangling link.
void Link(const QString& target, const QString& link) {
  QDir().mkpath(QFileInfo(link).absolutePath());
  ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0)
      << link.toStdString();
}

// A file that cannot be opened reads as empty, the same as an empty file. Tests that check for
// survival therefore give their files some content.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes a file impossible to delete until the guard goes: a write-protected parent folder
// for an ordinary user, the immutable attribute for root (who ignores permissions).
class UndeletableFile {
public:
  // Protects the file at once, so the file must already exist, and further files for the same
  // folder must be written before the guard.
  explicit UndeletableFile(const QString& path) : m_strPath(path), m_strFolder(QFileInfo(path).absolutePath()) {
    if (::geteuid() != 0) {
      // Removing a name needs write permission on the folder that holds it, not on the file
      // itself, hence the chmod on the parent.
      m_bReadOnlyFolder = ::chmod(QFile::encodeName(m_strFolder).constData(), 0555) == 0;
    } else {
      m_bImmutable = SetImmutable(true);
    }
  }
  // Undoes just the step that succeeded. A guard local to a test body is destroyed before the
  // fixture's m_dir, which could otherwise not remove the folder.
  ~UndeletableFile() {
    if (m_bReadOnlyFolder) ::chmod(QFile::encodeName(m_strFolder).constData(), 0755);
    if (m_bImmutable) SetImmutable(false);
  }
  // False when neither protection took hold, for example on a file system without the immutable
  // attribute. The test then has to skip, since the deletion would succeed.
  bool Active() const { return m_bReadOnlyFolder || m_bImmutable; }

private:
  bool SetImmutable(bool on) {
    const int fd = ::open(QFile::encodeName(m_strPath).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    // The present flags are read first so that setting or clearing the immutable bit leaves the
    // file's other attributes as they were.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }

  QString m_strPath;
  QString m_strFolder;
  bool m_bReadOnlyFolder = false;
  bool m_bImmutable = false;
};

class FileHelpersTest : public ::testing::Test {
protected:
  QString Path(const QString& relative) const { return QDir(m_dir.path()).filePath(relative); }
  // GoogleTest builds a new fixture per test, so each test starts with an empty folder, which is
  // removed again with the fixture.
  QTemporaryDir m_dir;
};
}  // namespace

TEST_F(FileHelpersTest, HighestNumberComesFromTheWholeTreeIncludingSyncFiles) {
  WriteFile(Path("tree/0000000A.TML"));
  WriteFile(Path("tree/0000000C.SNC"));
  WriteFile(Path("tree/sub/00000003.TML"));
  // The .SNC file holds the highest number, 0x0C against 0x0A and 0x03, so looking at .TML files
  // alone would give 0x0A.
  EXPECT_EQ(FindHighestTMLNumber(0, Path("tree")), 0x0Cu);
  EXPECT_EQ(FindHighestTMLNumber(0x100, Path("tree")), 0x100u);  // a higher start stays

  WriteFile(Path("deep/00000002.TML"));
  WriteFile(Path("deep/a/b/c/0000001F.TML"));
  EXPECT_EQ(FindHighestTMLNumber(0, Path("deep")), 0x1Fu);
}

TEST_F(FileHelpersTest, EmptyOrMissingFoldersGiveTheStartValue) {
  QDir().mkpath(Path("empty"));
  EXPECT_EQ(FindHighestTMLNumber(0, Path("empty")), 0u);
  EXPECT_EQ(FindHighestTMLNumber(7, Path("empty")), 7u);
  EXPECT_EQ(FindHighestTMLNumber(7, Path("missing")), 7u);
  WriteFile(Path("plain.TML"));
  EXPECT_EQ(FindHighestTMLNumber(7, Path("plain.TML")), 7u);  // not a folder
}

TEST_F(FileHelpersTest, NamesCountByTheirLeadingHexadecimalDigits) {
  // Reading stops at the first character that is no hexadecimal digit or after eight digits:
  // "desktop.ini" gives "de" = 0xDE, "123456789" gives 0x12345678. A leading sign or blank
  // disqualifies the name.
  const struct {
    const char* name;
    std::uint32_t expected;  // 0: the name does not count
  } cases[] = {
      {"0000000A.TML", 0x0A},      {"desktop.ini", 0xDE},       {"0000001f.tml", 0x1F},
      {"FFFFFFFF.TML", 0xFFFFFFFF}, {"123456789.TML", 0x12345678}, {"abc", 0xABC},
      {"readme.txt", 0},           {"-1.TML", 0},               {" 5.TML", 0},
      {"x1.TML", 0},
  };
  int folder = 0;
  for (const auto& c : cases) {
    // Each name gets its own folder, because the highest number of a shared one would hide the
    // smaller results.
    const QString dir = Path(QStringLiteral("names%1").arg(folder++));
    WriteFile(dir + "/" + QString::fromLatin1(c.name));
    EXPECT_EQ(FindHighestTMLNumber(0, dir), c.expected) << c.name;
  }
  // Folders count by what they hold, not by their names.
  QDir().mkpath(Path("folders/000000FF"));
  EXPECT_EQ(FindHighestTMLNumber(0, Path("folders")), 0u);
}

TEST_F(FileHelpersTest, HighestNumberNeverFollowsLinksAndEndsOnLoops) {
  WriteFile(Path("outside/000000FF.TML"));
  WriteFile(Path("tree/00000004.TML"));
  WriteFile(Path("tree/sub/00000005.TML"));
  Link(Path("outside"), Path("tree/000000EE"));  // a link to a folder has no number
  Link(Path("tree"), Path("tree/sub/loop"));
  Link(Path("tree/sub"), Path("tree/sub/self"));
  // Counting the link name would give 0xEE and following the link 0xFF, so 5 shows that neither
  // happened. The links loop and self would make a search that follows them go round without end.
  EXPECT_EQ(FindHighestTMLNumber(0, Path("tree")), 5u);

  // A link whose own name is a measurement file name still occupies that name.
  Link(Path("nowhere"), Path("tree/00000009.TML"));
  EXPECT_EQ(FindHighestTMLNumber(0, Path("tree")), 9u);
}

TEST_F(FileHelpersTest, DeletingAFolderTreeRemovesEverything) {
  WriteFile(Path("tree/a.TML"));
  // Qt's folder listings leave out hidden entries unless asked for them, and a folder that still
  // holds one cannot be removed.
  WriteFile(Path("tree/.hidden"));
  WriteFile(Path("tree/sub/b.TML"));
  WriteFile(Path("tree/sub/deeper/c.SNC"));
  QDir().mkpath(Path("tree/emptysub"));
  EXPECT_TRUE(DeleteFolderTree(Path("tree")));
  EXPECT_FALSE(QFileInfo::exists(Path("tree")));

  QDir().mkpath(Path("empty"));
  EXPECT_TRUE(DeleteFolderTree(Path("empty")));
  EXPECT_FALSE(QFileInfo::exists(Path("empty")));
}

TEST_F(FileHelpersTest, DeletingAMissingFolderOrAFileFails) {
  EXPECT_FALSE(DeleteFolderTree(Path("missing")));
  WriteFile(Path("file.TML"));
  // A plain file is refused and left in place, although a link to a folder is accepted, as a later
  // test shows.
  EXPECT_FALSE(DeleteFolderTree(Path("file.TML")));
  EXPECT_TRUE(QFileInfo::exists(Path("file.TML")));
}

TEST_F(FileHelpersTest, DeletingNeverFollowsLinksOutOfTheTree) {
  WriteFile(Path("outside/keep.TML"), "outside data");
  WriteFile(Path("outside/sub/keep2.TML"), "more");
  WriteFile(Path("lonely.TML"), "single file");
  WriteFile(Path("tree/a.TML"));
  Link(Path("outside"), Path("tree/linked-folder"));
  Link(Path("lonely.TML"), Path("tree/sub/linked-file.TML"));
  // This link points back at the tree being deleted, so a deletion that follows links would meet
  // its own root again.
  Link(Path("tree"), Path("tree/sub/loop"));
  EXPECT_TRUE(DeleteFolderTree(Path("tree")));
  EXPECT_FALSE(QFileInfo::exists(Path("tree")));
  EXPECT_EQ(ReadFile(Path("outside/keep.TML")), "outside data");
  EXPECT_EQ(ReadFile(Path("outside/sub/keep2.TML")), "more");
  EXPECT_EQ(ReadFile(Path("lonely.TML")), "single file");

  // Handed a link itself, only the link goes.
  Link(Path("outside"), Path("link-to-outside"));
  EXPECT_TRUE(DeleteFolderTree(Path("link-to-outside")));
  // QFileInfo::exists follows links and would also be false for a dangling one. isSymLink looks at
  // the link itself and so proves that it is gone.
  EXPECT_FALSE(QFileInfo(Path("link-to-outside")).isSymLink());
  EXPECT_EQ(ReadFile(Path("outside/keep.TML")), "outside data");
}

TEST_F(FileHelpersTest, AFileThatCannotBeDeletedMakesTheWholeDeletionFail) {
  WriteFile(Path("tree/sub/locked/stuck.TML"), "stuck");
  WriteFile(Path("tree/top.TML"));
  // Created after both files are written, and alive until the test ends, so the checks below still
  // see the protected state.
  const UndeletableFile guard(Path("tree/sub/locked/stuck.TML"));
  if (!guard.Active()) GTEST_SKIP() << "cannot make a file undeletable here";

  EXPECT_FALSE(DeleteFolderTree(Path("tree")));
  EXPECT_EQ(ReadFile(Path("tree/sub/locked/stuck.TML")), "stuck");
  // The folders above the stuck file cannot be empty and so must remain. Whether top.TML survives
  // is left open.
  EXPECT_TRUE(QFileInfo(Path("tree")).isDir());
  EXPECT_TRUE(QFileInfo(Path("tree/sub")).isDir());
}

TEST_F(FileHelpersTest, ResourcesAreWrittenOutWhole) {
  QFile fixture(QString::fromUtf8(qgetenv("QUILLON_TEST_DATA")) + "/core/resource253.bin");
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  const QByteArray expected = fixture.readAll();
  // Fixes the size of the reference data, so that the byte counts of 1000 below are compared with
  // something known.
  ASSERT_EQ(expected.size(), 1000);

  EXPECT_EQ(ExtractResourceToFile("TESTBLOB", Path("out.bin")), 1000);
  EXPECT_EQ(ReadFile(Path("out.bin")), expected);

  // An existing longer file is replaced, not overwritten in part.
  WriteFile(Path("longer.bin"), QByteArray(5000, 'z'));
  EXPECT_EQ(ExtractResourceToFile("TESTBLOB", Path("longer.bin")), 1000);
  EXPECT_EQ(ReadFile(Path("longer.bin")), expected);
}

TEST_F(FileHelpersTest, MissingResourcesAndUnwritableTargetsGiveZero) {
  EXPECT_EQ(ExtractResourceToFile("NOSUCHTYPE", Path("none.bin")), 0);
  // A failed look-up must not leave an empty file behind.
  EXPECT_FALSE(QFileInfo::exists(Path("none.bin")));
  EXPECT_EQ(ExtractResourceToFile("", Path("none.bin")), 0);
  // Missing parent folders are not created for the caller; the result is 0 as for a missing
  // resource.
  EXPECT_EQ(ExtractResourceToFile("TESTBLOB", Path("no/such/folder/out.bin")), 0);
  QDir().mkpath(Path("a-folder"));
  EXPECT_EQ(ExtractResourceToFile("TESTBLOB", Path("a-folder")), 0);
  EXPECT_TRUE(QFileInfo(Path("a-folder")).isDir());
}
