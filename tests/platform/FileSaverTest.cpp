// Saving a file through a temporary file: the target changes only when every byte reached the
// disk; a full disk, a missing folder or a cancelled save leave the old file byte for byte and
// no temporary file, and the caller learns why.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Under AddressSanitizer the heap is the sanitizer's, and it tells what it holds.
#if defined(__SANITIZE_ADDRESS__)
#define QUILLON_SAVER_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLON_SAVER_TEST_ASAN 1
#endif
#endif
#if defined(QUILLON_SAVER_TEST_ASAN)
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

#include "FileDataSyncs.h"
#include "platform/CFileSaver.h"
#include "platform/FileMove.h"
#include "platform/FileSizeSignal.h"
#include "platform/ReadableFile.h"
#include "platform/SaveTemporary.h"
#include "support/FullDisk.h"
#include "support/ProcessBytesRead.h"
#include "support/SaveUnderFileSizeLimit.h"
#include "support/TempHome.h"
#include "support/WithoutFileOverride.h"

namespace {
// The fewest bytes a save hands to the system in one write call, but for its last.
constexpr qint64 kWriteBlock = 32 * 1024;

QByteArray SaverRead(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
void SaverWrite(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}
// `count` pieces of `piece` bytes, each piece of its own byte value.
QByteArray Pieces(int piece, int count) {
  QByteArray bytes;
  for (int i = 0; i < count; ++i) bytes += QByteArray(piece, static_cast<char>('a' + i % 26));
  return bytes;
}
bool WritePieces(CFileSaver& saver, const QByteArray& bytes, int piece) {
  bool ok = true;
  for (qsizetype at = 0; at < bytes.size(); at += piece) ok = saver.Write(bytes.mid(at, piece)) && ok;
  return ok;
}
unsigned ModeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}
QStringList AllEntries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
// The bytes the process's heap holds for its callers now (the sanitizer's allocator when it
// runs, else the C library's).
double HeapBytesInUse() {
#if defined(QUILLON_SAVER_TEST_ASAN)
  return static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = ::mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
#endif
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

TEST(FileSaver, ExplicitPermissionsReplaceTheFilesOwn) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.dat");
  SaverWrite(path, "old");
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
  ASSERT_TRUE(SaveFileBytes(path, "new", nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  EXPECT_EQ(SaverRead(path), "new");
  EXPECT_EQ(ModeOf(path), 0600u);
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

// Many small writes reach the system in blocks: at most one write call for every block of
// 32 KiB (one more where a seek back ends a block early), whatever the size of the
// pieces, and the file holds every byte in its place. A piece whose head is filled in right
// behind it, as an archive writer does for each entry, costs no write of its own.
TEST(FileSaver, SmallWritesReachTheSystemInBlocks) {
  if (!ProcessIoCounted()) GTEST_SKIP() << "the system keeps no write counts of a process (/proc/self/io)";
  struct Case {
    const char* name;
    int piece;
    int count;
    bool patchHead;  // seek back to the start and write 4 bytes before the commit
    bool patchEach;  // the same for each piece, right after it
  } const cases[] = {
      {"17-byte sample records", 17, 20000, false, false},
      {"single bytes", 1, 100000, false, false},
      {"pieces a little smaller than a block", 30000, 20, false, false},
      {"pieces larger than a block", 70000, 5, false, false},
      {"records with their head patched at the end", 17, 20000, true, false},
      {"entries each with its head filled in behind it", 4126, 500, false, true},
  };
  // A first save outside the count: the undefined-behaviour checker writes to a pipe of its
  // own the first time it checks the type of an object of a class.
  {
    QTemporaryDir dir;
    CFileSaver saver(dir.filePath("warm.dat"));
    ASSERT_TRUE(saver.Open() && saver.Write(QByteArray("x")) && saver.Commit());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath("a.dat");
    QByteArray expected = Pieces(c.piece, c.count);
    CFileSaver saver(path);
    ASSERT_TRUE(saver.Open());
    const std::uint64_t before = WriteCallsByProcess();
    if (c.patchEach) {
      for (qsizetype at = 0; at < expected.size(); at += c.piece) {
        ASSERT_TRUE(saver.Write(expected.mid(at, c.piece)));
        ASSERT_TRUE(saver.seek(at));
        ASSERT_TRUE(saver.Write(QByteArray("HEAD")));
        ASSERT_TRUE(saver.seek(at + c.piece));
        expected.replace(at, 4, "HEAD");
      }
    } else {
      ASSERT_TRUE(WritePieces(saver, expected, c.piece));
    }
    if (c.patchHead) {
      ASSERT_TRUE(saver.seek(0));
      ASSERT_TRUE(saver.Write(QByteArray("HEAD")));
      expected.replace(0, 4, "HEAD");
    }
    EXPECT_EQ(saver.size(), expected.size());
    ASSERT_TRUE(saver.Commit()) << saver.Reason().toStdString();
    const std::uint64_t calls = WriteCallsByProcess() - before;
    const qint64 written = expected.size() + (c.patchHead ? 4 : 0);
    const std::uint64_t blocks = (written + kWriteBlock - 1) / kWriteBlock;
    // A head whose piece closed a block goes out alone.
    EXPECT_LE(calls, c.patchEach ? 2 * blocks : blocks + (c.patchHead ? 1 : 0));
    EXPECT_EQ(SaverRead(path), expected);
  }
}

// A large write (a recording's sample record behind its few header bytes) reaches the system
// from the caller's bytes, behind the bytes collected before it: the saver takes no copy of
// it (a copy of the 1 MiB record would hold at least as many bytes more on the heap), and the
// file holds both in their places.
TEST(FileSaver, ALargeWriteIsNotCopied) {
  QTemporaryDir dir;
  const QString path = dir.filePath("ride.TML");
  const QByteArray header = Pieces(137, 2);
  const QByteArray record = Pieces(1 << 16, 16);
  CFileSaver saver(path);
  ASSERT_TRUE(saver.Open());
  ASSERT_TRUE(saver.Write(header));
  const double before = HeapBytesInUse();
  ASSERT_TRUE(saver.Write(record));
  const double grown = HeapBytesInUse() - before;
  ASSERT_TRUE(saver.Commit()) << saver.Reason().toStdString();
  EXPECT_LT(grown, 0.125 * record.size()) << "bytes more on the heap while writing a record of " << record.size() << " bytes";
  EXPECT_EQ(SaverRead(path), header + record);
}

// A save flushed to the disk before its commit (as an archive writer has it done while it reads
// the file back) is flushed once: the commit flushes again only what was written after the
// flush. A flush that fails fails the commit with the disk's reason, and the old file stays.
TEST(FileSaver, AFlushBeforeTheCommitIsNotDoneTwice) {
  const struct {
    const char* name;
    QByteArray afterSync;  // written between Sync and Commit
    int failWith;
    int flushes;
  } cases[] = {
      {"flushed, then committed", "", 0, 1},
      {"flushed, written to, then committed", " and more", 0, 2},
      {"the flush fails", "", EIO, 1},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.dat");
    SaverWrite(path, "old");
    CFileSaver saver(path);
    ASSERT_TRUE(saver.Open());
    ASSERT_TRUE(saver.Write(QByteArray("new")));
    const CFileDataSyncs flushes(c.failWith);
    EXPECT_EQ(saver.Sync(), c.failWith == 0) << c.name;
    if (!c.afterSync.isEmpty()) ASSERT_TRUE(saver.Write(c.afterSync)) << c.name;
    EXPECT_EQ(saver.Commit(), c.failWith == 0) << c.name;
    EXPECT_EQ(flushes.Count(), c.flushes) << c.name;
    if (c.failWith == 0) {
      EXPECT_EQ(SaverRead(path), "new" + c.afterSync) << c.name;
    } else {
      EXPECT_EQ(saver.Reason(), SaveFailureReason(c.failWith)) << c.name;
      EXPECT_EQ(SaverRead(path), "old") << c.name;
    }
    EXPECT_EQ(AllEntries(dir.path()), QStringList{"a.dat"}) << c.name;
  }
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

// Small and large saves over an existing file on a disk that takes no more bytes, written at
// once or in small pieces the saver collects: the old file stays byte for byte, no temporary
// file is left, the reason is the disk's, whether the disk refuses the first block, a block
// midway or the collected rest at the commit; with the space freed the same save succeeds.
TEST(FileSaver, AFullDiskKeepsTheOldFileAndSaysWhy) {
  QTemporaryDir dir;
  CFullDisk disk(dir.filePath("disk"));
  const QString path = disk.Folder() + "/a.dat";
  const QByteArray old(710, 'o');
  SaverWrite(path, old);
  struct Case {
    const char* name;
    int piece;        // bytes a write
    int count;        // writes
    qint64 leftOver;  // bytes the disk still takes, -1 for none
  } const cases[] = {
      {"a small save at once", 656, 1, -1},
      {"a large save at once", 300000, 1, -1},
      {"small pieces refused at the commit", 17, 100, -1},
      {"small pieces refused at a block midway", 17, 20000, 40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = Pieces(c.piece, c.count);
    disk.Fill();
    if (c.leftOver >= 0) disk.Leave(c.leftOver);
    CFileSaver saver(path);
    ASSERT_TRUE(saver.Open()) << saver.Reason().toStdString();
    WritePieces(saver, bytes, c.piece);
    EXPECT_FALSE(saver.Commit());
    EXPECT_EQ(saver.Reason(), SaveFailureReason(disk.FullErrno()));
    EXPECT_EQ(SaverRead(path), old);
    EXPECT_EQ(disk.Entries(), QStringList{"a.dat"});
    disk.Free();
    CFileSaver again(path);
    ASSERT_TRUE(again.Open());
    ASSERT_TRUE(WritePieces(again, bytes, c.piece));
    ASSERT_TRUE(again.Commit()) << again.Reason().toStdString();
    EXPECT_EQ(SaverRead(path), bytes);
    SaverWrite(path, old);
  }
}

// A file the user may not write (the user's own without write permission, or another user's)
// is refused with the reason and stays as it was; the folder's permission, which the rename
// alone needs, does not suffice. A file the user may write is saved as before.
namespace {
struct SAVERRIGHTSCASE {
  const char* name;
  unsigned mode;
  uid_t owner;
  bool saved;
  QString reason;
};

void ExpectSaverRights(const SAVERRIGHTSCASE& c) {
  QTemporaryDir dir;
  const QString path = dir.filePath("PROJDATA.TML");
  SaverWrite(path, "old");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
  ASSERT_EQ(::chown(QFile::encodeName(path).constData(), c.owner, static_cast<gid_t>(-1)), 0);
  QString reason;
  bool saved = false;
  {
    const CWithoutFileOverride user;
    if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
    saved = SaveFileBytes(path, "new", &reason);
  }
  EXPECT_EQ(saved, c.saved) << c.name;
  EXPECT_EQ(reason, c.reason) << c.name;
  EXPECT_EQ(SaverRead(path), c.saved ? "new" : "old") << c.name;
  EXPECT_EQ(ModeOf(path), c.mode) << c.name;
  EXPECT_EQ(AllEntries(dir.path()), QStringList{"PROJDATA.TML"}) << c.name;
}
}  // namespace

TEST(FileSaverRights, AFileOfTheUsersOwnIsSavedOnlyWhenItsModeLetsIt) {
  for (const SAVERRIGHTSCASE& c : {SAVERRIGHTSCASE{"own, read-only", 0444, ::geteuid(), false, WriteProtectedReason()},
                                   SAVERRIGHTSCASE{"own, writable", 0644, ::geteuid(), true, {}}}) {
    ExpectSaverRights(c);
    if (::testing::Test::IsSkipped()) return;
  }
}

// "Another user" is any user but the one running the test; only root can give a file away.
TEST(FileSaverRights, AnotherUsersFileIsSavedOnlyWhenItIsWritableForAll) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "not checked: only root can make a file of another user, and this test runs as user " << ::geteuid();
  const uid_t other = ::geteuid() + 1;
  for (const SAVERRIGHTSCASE& c : {SAVERRIGHTSCASE{"another user's", 0644, other, false, SaveFailureReason(EACCES)},
                                   SAVERRIGHTSCASE{"another user's, writable for all", 0666, other, true, {}}}) {
    ExpectSaverRights(c);
    if (::testing::Test::IsSkipped()) return;
  }
}

// A save never writes into another file through a link: the link in the target's place is
// replaced by the saved file (new, with the usual mode of one), and what it named stays as it
// was: a file of the user's (another project's recording, say), a write-protected one, the
// next link of a chain, a folder, a missing name (which is not made) and a loop.
TEST(FileSaverLinks, ALinkIsReplacedAndWhatItNamesStays) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("other/sub"));
  ASSERT_TRUE(QDir(dir.path()).mkpath("folder"));
  const auto other = [&](const char* name) { return dir.filePath(QStringLiteral("other/") + QLatin1String(name)); };
  SaverWrite(other("ride.TML"), "another recording");
  SaverWrite(other("protected.TML"), "protected");
  ASSERT_EQ(::chmod(QFile::encodeName(other("protected.TML")).constData(), 0444), 0);
  ASSERT_EQ(::symlink("../ride.TML", QFile::encodeName(other("sub/middle.TML")).constData()), 0);
  ASSERT_EQ(::symlink("y.TML", QFile::encodeName(dir.filePath("x.TML")).constData()), 0);
  ASSERT_EQ(::symlink("x.TML", QFile::encodeName(dir.filePath("y.TML")).constData()), 0);
  const struct {
    const char* name;
    const char* target;
  } links[] = {
      {"data.DAT", "other/ride.TML"},      {"protected.DAT", "other/protected.TML"},
      {"chain.DAT", "other/sub/middle.TML"}, {"folder.DAT", "folder"},
      {"missing.DAT", "other/missing.TML"},  {"x.TML", nullptr},
  };
  const mode_t mask = ::umask(022);
  ::umask(mask);
  for (const auto& link : links) {
    if (link.target) ASSERT_EQ(::symlink(link.target, QFile::encodeName(dir.filePath(link.name)).constData()), 0);
    QString reason;
    {
      const CWithoutFileOverride user;
      if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
      EXPECT_TRUE(SaveFileBytes(dir.filePath(link.name), "saved", &reason)) << link.name << ": " << reason.toStdString();
    }
    EXPECT_FALSE(QFileInfo(dir.filePath(link.name)).isSymLink()) << link.name;
    EXPECT_EQ(SaverRead(dir.filePath(link.name)), "saved") << link.name;
    EXPECT_EQ(ModeOf(dir.filePath(link.name)), 0666u & ~mask) << link.name;
  }
  EXPECT_EQ(SaverRead(other("ride.TML")), "another recording");
  EXPECT_EQ(SaverRead(other("protected.TML")), "protected");
  EXPECT_TRUE(QFileInfo(other("sub/middle.TML")).isSymLink());
  EXPECT_TRUE(AllEntries(dir.filePath("folder")).isEmpty());
  EXPECT_TRUE(QFileInfo(dir.filePath("y.TML")).isSymLink());
  EXPECT_EQ(AllEntries(dir.filePath("other")), (QStringList{"protected.TML", "ride.TML", "sub"}));
  EXPECT_EQ(AllEntries(dir.path()), (QStringList{"chain.DAT", "data.DAT", "folder", "folder.DAT", "missing.DAT", "other",
                                                 "protected.DAT", "x.TML", "y.TML"}));
}

// A link reached through a linked folder ("base/alias/link", "alias" -> "real/sub") is
// replaced where it really lies, with the temporary beside it there; the file its text names
// from there ("../target.txt") stays as it was.
TEST(FileSaverLinks, ALinkInALinkedFolderIsReplacedWhereItLies) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("base/real/sub"));
  const QString base = dir.filePath("base");
  SaverWrite(base + "/real/target.txt", "old");
  ASSERT_EQ(::symlink("real/sub", QFile::encodeName(base + "/alias").constData()), 0);
  ASSERT_EQ(::symlink("../target.txt", QFile::encodeName(base + "/real/sub/link").constData()), 0);
  ASSERT_TRUE(SaveFileBytes(base + "/alias/link", "new"));
  EXPECT_EQ(SaverRead(base + "/real/sub/link"), "new");
  EXPECT_FALSE(QFileInfo(base + "/real/sub/link").isSymLink());
  EXPECT_EQ(SaverRead(base + "/real/target.txt"), "old");
  EXPECT_EQ(AllEntries(base), (QStringList{"alias", "real"}));
  EXPECT_EQ(AllEntries(base + "/real"), (QStringList{"sub", "target.txt"}));
  EXPECT_EQ(AllEntries(base + "/real/sub"), QStringList{"link"});
}

// A name that is neither a file nor missing (a folder, a pipe, a socket, a device) is never
// replaced by a save or a copy: refused at once by name with the reason in the UI language,
// also when it took the name while the bytes were written; a pipe is not waited on and stays a
// pipe. (A device is made here, as root only, as a second null device: no test touches the
// system's own.)
TEST(FileSaverTargets, ANameThatIsNeitherAFileNorMissingIsRefusedAndStays) {
  QTemporaryDir dir;
  const auto p = [&](const char* name) { return dir.filePath(QLatin1String(name)); };
  SaverWrite(p("ride.TML"), "ride");
  ASSERT_TRUE(QDir(dir.path()).mkpath("folder.cpf"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(p("target.cpf")).constData(), 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray socketName = QFile::encodeName(p("socket.cpf"));
  ASSERT_LT(static_cast<size_t>(socketName.size()), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketName.constData(), static_cast<size_t>(socketName.size()));
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(sock);
  std::vector<std::pair<const char*, QString>> names = {{"folder.cpf", SaveFailureReason(EISDIR)},
                                                        {"target.cpf", SaveFailureReason(kNotARegularFile)},
                                                        {"socket.cpf", SaveFailureReason(kNotARegularFile)}};
  if (::geteuid() == 0 && ::mknod(QFile::encodeName(p("null")).constData(), S_IFCHR | 0666, ::makedev(1, 3)) == 0)
    names.emplace_back("null", SaveFailureReason(kNotARegularFile));
  EXPECT_EQ(SaveFailureReason(kNotARegularFile), "it is a device or a pipe, not a file");
  for (const auto& [name, reason] : names) {
    struct stat before {};
    ASSERT_EQ(::lstat(QFile::encodeName(p(name)).constData(), &before), 0) << name;
    QString saveReason;
    EXPECT_FALSE(SaveFileBytes(p(name), "new", &saveReason)) << name;
    EXPECT_EQ(saveReason, reason) << name;
    const FILEPLACERESULT copied = CopyFileReplacing(p("ride.TML"), p(name));
    EXPECT_EQ(copied.status, FILEPLACE::Failed) << name;
    EXPECT_EQ(copied.error, FileNotWrittenText(p(name), reason)) << name;
    struct stat after {};
    ASSERT_EQ(::lstat(QFile::encodeName(p(name)).constData(), &after), 0) << name;
    EXPECT_EQ(after.st_ino, before.st_ino) << name;
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << name;
  }
  // A pipe put in the target's place while the save wrote.
  CFileSaver saver(p("late.cpf"));
  ASSERT_TRUE(saver.Open());
  ASSERT_TRUE(saver.Write(QByteArray("new")));
  ASSERT_EQ(::mkfifo(QFile::encodeName(p("late.cpf")).constData(), 0644), 0);
  EXPECT_FALSE(saver.Commit());
  EXPECT_EQ(saver.Reason(), SaveFailureReason(kNotARegularFile));
  struct stat late {};
  ASSERT_EQ(::lstat(QFile::encodeName(p("late.cpf")).constData(), &late), 0);
  EXPECT_TRUE(S_ISFIFO(late.st_mode));
  QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  left.removeAll("null");
  EXPECT_EQ(left, (QStringList{"folder.cpf", "late.cpf", "ride.TML", "socket.cpf", "target.cpf"}));
}

// A name whose ".." follows a linked folder ("base/alias/../x.txt", "alias" -> "real/sub") is
// saved where the system's own open puts it, in "real", with its temporary beside it there,
// not in "base", where folding ".." as text leads and which the user may not write. A copy
// takes the same place.
TEST(FileSaverLinks, ADotDotBehindALinkedFolderLeadsWhereTheSystemGoes) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("base"));
  ASSERT_TRUE(QDir(dir.path()).mkpath("real/sub"));
  const QString base = dir.filePath("base");
  ASSERT_EQ(::symlink("../real/sub", QFile::encodeName(base + "/alias").constData()), 0);
  SaverWrite(dir.filePath("source.TML"), "copied");
  ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0555), 0);
  QString reason;
  bool saved = false;
  FILEPLACERESULT copied;
  {
    const CWithoutFileOverride user;
    if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
    saved = SaveFileBytes(base + "/alias/../x.txt", "saved", &reason);
    copied = CopyFileNoReplace(dir.filePath("source.TML"), base + "/alias/../copy.TML");
  }
  ::chmod(QFile::encodeName(base).constData(), 0755);
  EXPECT_TRUE(saved) << reason.toStdString();
  EXPECT_TRUE(copied.ok()) << copied.error.toStdString();
  EXPECT_EQ(SaverRead(dir.filePath("real/x.txt")), "saved");
  EXPECT_EQ(SaverRead(dir.filePath("real/copy.TML")), "copied");
  EXPECT_EQ(AllEntries(dir.filePath("real")), (QStringList{"copy.TML", "sub", "x.txt"}));
  EXPECT_EQ(AllEntries(base), QStringList{"alias"});
}

// Under a limit on the size of a file (ulimit -f), a save past it fails with the reason and
// keeps the old file, once the signal that the limit raises is ignored (the program does so
// at its start); by default that signal would end the process in the middle of the save.
TEST(FileSaverLimits, ASavePastTheFileSizeLimitIsRefusedWithItsReason) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const QStringList homeBefore = AllEntries(testsupport::TempHome());
  EXPECT_EXIT(testsupport::SaveUnderFileSizeLimit([] { IgnoreFileSizeSignal(); }), ::testing::ExitedWithCode(0),
              "refused: " + SaveFailureReason(EFBIG).toStdString());
  // The child, which ends without cleaning up, kept its private home below this process's,
  // which goes when this process ends; it left nothing in the folder of temporary files.
  const QStringList homeAfter = AllEntries(testsupport::TempHome());
  EXPECT_EQ(homeAfter.size(), homeBefore.size() + 1) << homeAfter.join(' ').toStdString();
}

// Every name the file system takes can be saved, up to its longest (255 bytes, also of
// two-byte characters); a longer one is refused with the reason.
TEST(FileSaverNames, EveryNameTheFileSystemTakesCanBeSaved) {
  const struct {
    QString name;
    bool saved;
  } cases[] = {
      {QString(241, QLatin1Char('a')), true},
      {QString(251, QLatin1Char('b')) + ".TML", true},
      {QString(127, QChar(0xFC)) + "c", true},  // 127 two-byte characters and one of one byte
      {QString(256, QLatin1Char('d')), false},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QString path = dir.filePath(c.name);
    QString reason;
    EXPECT_EQ(SaveFileBytes(path, "bytes", &reason), c.saved) << c.name.size() << " " << reason.toStdString();
    EXPECT_EQ(reason, c.saved ? QString() : SaveFailureReason(ENAMETOOLONG));
    EXPECT_EQ(AllEntries(dir.path()), c.saved ? QStringList{c.name} : QStringList{});
    EXPECT_EQ(SaverRead(path), c.saved ? QByteArray("bytes") : QByteArray());
  }
}

// A writer that closes the device it was given does not end the save: the close is refused
// with a message in the log, and the owner's Commit still keeps every byte.
TEST(FileSaverClose, ACloseIsRefusedLoudlyAndTheSaveGoesOn) {
  static QStringList logged;
  logged.clear();
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg) logged << text;
  });
  QTemporaryDir dir;
  const QString path = dir.filePath("a.csv");
  SaverWrite(path, "old");
  CFileSaver saver(path);
  ASSERT_TRUE(saver.Open());
  QIODevice& device = saver;
  ASSERT_EQ(device.write("new"), 3);
  device.close();
  qInstallMessageHandler(previous);
  EXPECT_EQ(logged.size(), 1);
  EXPECT_TRUE(device.isOpen());
  EXPECT_EQ(SaverRead(path), "old");
  ASSERT_TRUE(saver.Commit()) << saver.Reason().toStdString();
  EXPECT_EQ(SaverRead(path), "new");
  EXPECT_EQ(AllEntries(dir.path()), QStringList{"a.csv"});
}
