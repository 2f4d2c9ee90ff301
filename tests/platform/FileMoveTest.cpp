#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/CFileSaver.h"
#include "platform/FileMove.h"
#include "support/WithoutFileOverride.h"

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

// A target folder that refuses the file is named with the reason (the rename names the
// folder, the copy the file it could not make there); the source, a download kept elsewhere,
// stays where it was.
TEST_P(FileMove, ARefusingTargetFolderIsNamedNotTheSource) {
  const bool forceCopy = GetParam();
  ASSERT_TRUE(QDir(m_dir.path()).mkpath("download"));
  ASSERT_TRUE(QDir(m_dir.path()).mkpath("project/ACC/VR3"));
  Write(P("download/ride.tmp"), "ride");
  const QString folder = P("project/ACC/VR3");
  ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
  FILEPLACERESULT moved;
  {
    const CWithoutFileOverride user;
    if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
    moved = MoveFileNoReplace(P("download/ride.tmp"), folder + "/00000000.TML", forceCopy);
  }
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(moved.status, FILEPLACE::Failed);
  EXPECT_EQ(moved.error, FileNotWrittenText(forceCopy ? folder + "/00000000.TML" : folder, SaveFailureReason(EACCES)));
  EXPECT_FALSE(moved.error.contains("ride.tmp")) << moved.error.toStdString();
  EXPECT_EQ(Read(P("download/ride.tmp")), "ride");
  EXPECT_TRUE(QDir(folder).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(RenameAndCopy, FileMove, ::testing::Values(false, true));

// A folder tree, by rename and by the copy taken across file systems.
class FileMoveFolders : public FileMove {
protected:
  void MakeSet() {
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("set/inner/deeper"));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("set/empty"));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("target"));
    Write(P("set/top.tml"), "top");
    Write(P("set/inner/deeper/x.snc"), QByteArray(70000, 'x'));
  }
  void ExpectSetAt(const QString& root) const {
    EXPECT_EQ(Read(root + "/top.tml"), "top");
    EXPECT_EQ(Read(root + "/inner/deeper/x.snc"), QByteArray(70000, 'x'));
    EXPECT_TRUE(QFileInfo(root + "/empty").isDir());
  }
};

TEST_P(FileMoveFolders, TheWholeTreeMovesAndNoExistingFolderIsReplaced) {
  const bool forceCopy = GetParam();
  MakeSet();
  // An empty folder of the target's name is kept, as is the source.
  ASSERT_TRUE(QDir(m_dir.path()).mkpath("target/taken"));
  const FILEPLACERESULT clash = MoveFileNoReplace(P("set"), P("target/taken"), forceCopy);
  EXPECT_EQ(clash.status, FILEPLACE::Exists);
  EXPECT_TRUE(QDir(P("target/taken")).isEmpty());
  ExpectSetAt(P("set"));

  const FILEPLACERESULT moved = MoveFileNoReplace(P("set"), P("target/set"), forceCopy);
  ASSERT_TRUE(moved.ok()) << moved.error.toStdString();
  ExpectSetAt(P("target/set"));
  EXPECT_FALSE(QFileInfo::exists(P("set")));
  // Nothing is left beside the source either.
  EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"target"});
}

TEST_P(FileMoveFolders, ACopyThatFailsLeavesTheSetAtTheSourceAndNothingAtTheTarget) {
  const bool forceCopy = GetParam();
  MakeSet();
  // A pipe inside the tree is nothing a copy may take.
  ASSERT_EQ(::mkfifo(QFile::encodeName(P("set/inner/pipe")).constData(), 0600), 0);
  const FILEPLACERESULT moved = MoveFileNoReplace(P("set"), P("target/set"), true);
  EXPECT_EQ(moved.status, FILEPLACE::Failed);
  EXPECT_FALSE(moved.error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(P("target/set")));
  ExpectSetAt(P("set"));
  // The rename takes the tree as it is.
  if (!forceCopy) {
    EXPECT_TRUE(MoveFileNoReplace(P("set"), P("target/set")).ok());
    ExpectSetAt(P("target/set"));
  }
}

// A file whose name the framework cannot carry (bytes that are no UTF-8) is never left behind
// by a move: the rename takes the whole tree; the copy across file systems is refused, naming
// it, and the set stays whole where it was.
TEST_P(FileMoveFolders, AFileWhoseNameIsNoUtf8IsNeverLeftBehind) {
  const bool forceCopy = GetParam();
  MakeSet();
  const QByteArray odd = QFile::encodeName(P("set/inner")) + "/M\xFCSPV12.TML";
  const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "ride", 4), 4);
  ::close(fd);
  const FILEPLACERESULT moved = MoveFileNoReplace(P("set"), P("target/set"), forceCopy);
  const QByteArray left = forceCopy ? odd : QFile::encodeName(P("target/set/inner")) + "/M\xFCSPV12.TML";
  if (forceCopy) {
    EXPECT_EQ(moved.status, FILEPLACE::Failed);
    EXPECT_EQ(moved.error.toStdString(),
              (P("set/inner") + QString::fromUtf8("/M\xEF\xBF\xBDSPV12.TML could not be moved: its name is not valid "
                                                  "UTF-8 (please rename it)")).toStdString());
    EXPECT_FALSE(QFileInfo::exists(P("target/set")));
    ExpectSetAt(P("set"));
  } else {
    ASSERT_TRUE(moved.ok()) << moved.error.toStdString();
  }
  struct stat st {};
  EXPECT_EQ(::stat(left.constData(), &st), 0);
  EXPECT_EQ(st.st_size, 4);
  // The framework cannot remove what it cannot name.
  ::unlink(left.constData());
}

INSTANTIATE_TEST_SUITE_P(RenameAndCopy, FileMoveFolders, ::testing::Values(false, true));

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

// A copy that replaces (a measurement exported over a file the user chose) replaces a file
// the user may write and keeps one that is write-protected, naming why; no temporary stays.
TEST(FileMoveCopy, ACopyReplacesOnlyAFileTheUserMayWrite) {
  QTemporaryDir dir;
  Write(dir.filePath("ride.TML"), "new");
  Write(dir.filePath("open.TML"), "old");
  Write(dir.filePath("protected.TML"), "old");
  ASSERT_TRUE(QFile::setPermissions(dir.filePath("protected.TML"), QFileDevice::ReadOwner));
  FILEPLACERESULT replaced, kept;
  {
    const CWithoutFileOverride user;
    if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
    replaced = CopyFileReplacing(dir.filePath("ride.TML"), dir.filePath("open.TML"));
    kept = CopyFileReplacing(dir.filePath("ride.TML"), dir.filePath("protected.TML"));
  }
  EXPECT_TRUE(replaced.ok()) << replaced.error.toStdString();
  EXPECT_EQ(Read(dir.filePath("open.TML")), "new");
  EXPECT_EQ(kept.status, FILEPLACE::Failed);
  EXPECT_EQ(kept.error, FileNotWrittenText(dir.filePath("protected.TML"), WriteProtectedReason()));
  EXPECT_EQ(Read(dir.filePath("protected.TML")), "old");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"open.TML", "protected.TML", "ride.TML"}));
}

// A copy over a chosen file is written as a save writes: a link is replaced by the copy and
// the file it names stays as it was; the replaced file keeps its mode; a new file gets the
// usual mode of a new file, not the source's, so that a read-only source can be copied over
// the same file a second time.
TEST(FileMoveCopy, ACopyOverAFileReplacesALinkAndKeepsTheFilesMode) {
  QTemporaryDir dir;
  const auto p = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
  const auto modeOf = [](const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
  };
  Write(p("ride.TML"), "new");
  ASSERT_EQ(::chmod(QFile::encodeName(p("ride.TML")).constData(), 0444), 0);
  Write(p("real.TML"), "old");
  ASSERT_EQ(::symlink("real.TML", QFile::encodeName(p("link.TML")).constData()), 0);
  Write(p("private.TML"), "old");
  ASSERT_EQ(::chmod(QFile::encodeName(p("private.TML")).constData(), 0600), 0);
  FILEPLACERESULT throughLink, overPrivate, first, second;
  {
    const CWithoutFileOverride user;
    if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
    throughLink = CopyFileReplacing(p("ride.TML"), p("link.TML"));
    overPrivate = CopyFileReplacing(p("ride.TML"), p("private.TML"));
    first = CopyFileReplacing(p("ride.TML"), p("export.TML"));
    second = CopyFileReplacing(p("ride.TML"), p("export.TML"));
  }
  for (const FILEPLACERESULT& result : {throughLink, overPrivate, first, second})
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
  EXPECT_FALSE(QFileInfo(p("link.TML")).isSymLink());
  EXPECT_EQ(Read(p("link.TML")), "new");
  EXPECT_EQ(Read(p("real.TML")), "old");
  EXPECT_EQ(Read(p("private.TML")), "new");
  EXPECT_EQ(modeOf(p("private.TML")), 0600u);
  EXPECT_EQ(Read(p("export.TML")), "new");
  EXPECT_NE(modeOf(p("export.TML")) & 0200, 0u);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            (QStringList{"export.TML", "link.TML", "private.TML", "real.TML", "ride.TML"}));
}

// A copy to a new name is a new file: it gets the usual mode of one (what the umask leaves of
// 0666), not the source's, so a write-protected recording makes no write-protected copy. A
// move, also one that copies across file systems, keeps the mode of what it moves.
TEST(FileMoveCopy, ANewCopyGetsTheUsualModeAndAMoveKeepsItsOwn) {
  QTemporaryDir dir;
  const auto modeOf = [](const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0u;
  };
  const mode_t mask = ::umask(022);
  ::umask(mask);
  Write(dir.filePath("ride.TML"), "ride");
  ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("ride.TML")).constData(), 0444), 0);
  const FILEPLACERESULT copied = CopyFileNoReplace(dir.filePath("ride.TML"), dir.filePath("copy.TML"));
  ASSERT_TRUE(copied.ok()) << copied.error.toStdString();
  EXPECT_EQ(modeOf(dir.filePath("copy.TML")), 0666u & ~mask);
  for (const bool forceCopy : {false, true}) {
    const QString moved = dir.filePath(forceCopy ? "moved-by-copy.TML" : "moved.TML");
    ASSERT_TRUE(MoveFileNoReplace(dir.filePath("ride.TML"), moved, forceCopy).ok());
    EXPECT_EQ(modeOf(moved), 0444u) << forceCopy;
    ASSERT_TRUE(MoveFileNoReplace(moved, dir.filePath("ride.TML")).ok());
  }
}

// What a move copies keeps every mode bit of what it moves, as `mv` does: those the umask would
// cut from a new file (a group-writable recording stays group-writable), the set-user-ID,
// set-group-ID and sticky bits, a read-only folder's; and a link moves as the link itself, its
// text unchanged, alone or inside a set. By the copy the move forces and across a real
// file-system boundary where the test can reach one (/dev/shm), as a user who may not write
// every file: the source goes whole, also what lay in its read-only folder.
TEST(FileMoveCopy, AMoveByCopyKeepsEveryModeBitAndMovesLinksAsLinks) {
  QTemporaryDir dir;
  const auto modeOf = [](const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };
  const auto deviceOf = [](const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : dev_t{0};
  };
  const auto chmodOf = [](const QString& path, mode_t mode) { return ::chmod(QFile::encodeName(path).constData(), mode); };
  const auto linkText = [](const QString& path) {
    char text[256] = {};
    const ssize_t size = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
    return size < 0 ? QByteArray("<no link>") : QByteArray(text, static_cast<qsizetype>(size));
  };
  std::vector<std::pair<const char*, QString>> places = {{"forced copy", dir.filePath("moved")}};
  QTemporaryDir other(QStringLiteral("/dev/shm/quillon-move-XXXXXX"));
  if (other.isValid() && deviceOf(other.path()) != deviceOf(dir.path())) places.emplace_back("other file system", other.path());
  struct UMASK {
    const mode_t old = ::umask(022);
    ~UMASK() { ::umask(old); }
  } umask022;
  for (const auto& [what, place] : places) {
    // Across the boundary the rename fails and the move copies on its own.
    const bool forced = place == dir.filePath("moved");
    ASSERT_TRUE(QDir().mkpath(place));
    for (const mode_t mode : {0664u, 0666u, 0620u, 0444u, 02755u, 04755u, 01777u}) {
      const QString name = QStringLiteral("ride%1.TML").arg(mode, 0, 8);
      Write(dir.filePath(name), "ride");
      ASSERT_EQ(chmodOf(dir.filePath(name), mode), 0);
      FILEPLACERESULT moved;
      {
        const CWithoutFileOverride user;
        if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
        moved = MoveFileNoReplace(dir.filePath(name), place + "/" + name, forced);
      }
      ASSERT_TRUE(moved.ok()) << what << ": " << moved.error.toStdString();
      EXPECT_EQ(modeOf(place + "/" + name), mode) << what << " " << name.toStdString();
      EXPECT_EQ(Read(place + "/" + name), "ride") << what << " " << name.toStdString();
    }
    // A set of folders of every kind of mode, a read-only one among them, and links.
    ASSERT_TRUE(QDir(dir.path()).mkpath("set/sub"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("set/inner"));
    Write(dir.filePath("set/a.TML"), "ride");
    Write(dir.filePath("set/sub/x.snc"), "sync");
    ASSERT_EQ(::symlink("../a.TML", QFile::encodeName(dir.filePath("set/sub/rel.TML")).constData()), 0);
    ASSERT_EQ(::symlink("/nowhere/gone.TML", QFile::encodeName(dir.filePath("set/abs.TML")).constData()), 0);
    ASSERT_EQ(chmodOf(dir.filePath("set/sub/x.snc"), 0664), 0);
    ASSERT_EQ(chmodOf(dir.filePath("set/sub"), 0555), 0);
    ASSERT_EQ(chmodOf(dir.filePath("set/inner"), 0775), 0);
    ASSERT_EQ(chmodOf(dir.filePath("set"), 02775), 0);
    ASSERT_EQ(::symlink("set/a.TML", QFile::encodeName(dir.filePath("alone.TML")).constData()), 0);
    FILEPLACERESULT set, alone;
    {
      const CWithoutFileOverride user;
      set = MoveFileNoReplace(dir.filePath("set"), place + "/set", forced);
      alone = MoveFileNoReplace(dir.filePath("alone.TML"), place + "/alone.TML", forced);
    }
    ASSERT_TRUE(set.ok()) << what << ": " << set.error.toStdString();
    ASSERT_TRUE(alone.ok()) << what << ": " << alone.error.toStdString();
    EXPECT_EQ(modeOf(place + "/set"), 02775u) << what;
    EXPECT_EQ(modeOf(place + "/set/sub"), 0555u) << what;
    EXPECT_EQ(modeOf(place + "/set/inner"), 0775u) << what;
    EXPECT_EQ(modeOf(place + "/set/sub/x.snc"), 0664u) << what;
    EXPECT_EQ(linkText(place + "/set/sub/rel.TML"), "../a.TML") << what;
    EXPECT_EQ(Read(place + "/set/sub/rel.TML"), "ride") << what;
    EXPECT_EQ(linkText(place + "/set/abs.TML"), "/nowhere/gone.TML") << what;
    EXPECT_EQ(linkText(place + "/alone.TML"), "set/a.TML") << what;
    EXPECT_EQ(Read(place + "/alone.TML"), "ride") << what;
    // The sources are gone, and nothing is left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"moved"})
        << what;
    ASSERT_EQ(chmodOf(place + "/set/sub", 0755), 0);  // for the test's own clean-up
  }
}

// A name taken by a link that leads to no file is not copied over, and the refusal names the
// link and what is wrong with it: where it leads, or that its links lead round in a circle.
TEST(FileMoveCopy, ALinkToNoFileIsNamedWithWhatIsWrongWithIt) {
  QTemporaryDir dir;
  const QString real = QFileInfo(dir.path()).canonicalFilePath();
  Write(dir.filePath("ride.TML"), "ride");
  ASSERT_EQ(::symlink("gone/ride.TML", QFile::encodeName(dir.filePath("dangling.TML")).constData()), 0);
  ASSERT_EQ(::symlink("loop-b.TML", QFile::encodeName(dir.filePath("loop-a.TML")).constData()), 0);
  ASSERT_EQ(::symlink("loop-a.TML", QFile::encodeName(dir.filePath("loop-b.TML")).constData()), 0);
  const struct {
    const char* name;
    QString error;
  } cases[] = {
      {"dangling.TML", FileNotWrittenText(dir.filePath("dangling.TML"),
                                          "it is a link to " + real + "/gone/ride.TML, which does not exist")},
      {"loop-a.TML", FileNotWrittenText(dir.filePath("loop-a.TML"), SaveFailureReason(ELOOP))},
  };
  for (const auto& c : cases) {
    const FILEPLACERESULT result = CopyFileNoReplace(dir.filePath("ride.TML"), dir.filePath(c.name));
    EXPECT_EQ(result.status, FILEPLACE::Exists) << c.name;
    EXPECT_EQ(result.error.toStdString(), c.error.toStdString());
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            (QStringList{"dangling.TML", "loop-a.TML", "loop-b.TML", "ride.TML"}));
  EXPECT_TRUE(QFileInfo(dir.filePath("dangling.TML")).isSymLink());
}

// Only a file whose bytes can be read passes; everything else is named with its reason, a
// pipe without waiting for a writer.
TEST(FileMoveRead, AFileThatCannotBeReadIsNamedWithItsReason) {
  QTemporaryDir dir;
  Write(dir.filePath("ride.TML"), "ride");
  Write(dir.filePath("locked.TML"), "ride");
  ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath("locked.TML")).constData(), 0), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.TML")).constData(), 0644), 0);
  ASSERT_TRUE(QDir(dir.path()).mkpath("folder.TML"));
  const struct {
    QString path;
    QString refusal;
  } cases[] = {
      {dir.filePath("ride.TML"), {}},
      {dir.filePath("missing.TML"), dir.filePath("missing.TML") + " could not be read: the file does not exist"},
      {dir.filePath("folder.TML"), dir.filePath("folder.TML") + " could not be read: it is a folder, not a file"},
      {dir.filePath("pipe.TML"), dir.filePath("pipe.TML") + " could not be read: it is a device or a pipe, not a file"},
      {"/dev/null", "/dev/null could not be read: it is a device or a pipe, not a file"},
      {dir.filePath("locked.TML"), dir.filePath("locked.TML") + " could not be read: access is denied"},
  };
  const CWithoutFileOverride user;
  if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
  for (const auto& c : cases) EXPECT_EQ(FileReadRefusal(c.path), c.refusal);
}

// Every reason a user can meet has words of its own; none is left as a bare error number.
TEST(FileMoveReasons, EveryReasonAUserCanMeetHasWords) {
  const int errors[] = {ENOSPC, EDQUOT, EACCES, EPERM, EROFS, EIO, EFBIG, EEXIST, ELOOP, ENAMETOOLONG, ENOENT, ENOTDIR,
                        EISDIR, ENODEV, ENXIO, ETXTBSY, EBUSY, EAGAIN, EMFILE, ENFILE, ENOMEM, EINVAL, EOPNOTSUPP, EMLINK,
                        ENOTEMPTY, EXDEV, ESTALE, ETIMEDOUT, ENOTCONN, EHOSTDOWN, EHOSTUNREACH, ENETDOWN, ENETUNREACH,
                        ECONNRESET, ECONNREFUSED, EOVERFLOW, EBADF, EUCLEAN};
  for (const int error : errors) {
    const QString reason = SaveFailureReason(error);
    EXPECT_FALSE(reason.contains(QString::number(error))) << error << ": " << reason.toStdString();
  }
  EXPECT_EQ(SaveFailureReason(EISDIR), "it is a folder, not a file");
  EXPECT_EQ(SaveFailureReason(ENODEV), "the device is not available");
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
