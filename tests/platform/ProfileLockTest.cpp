// One copy per profile: a lock held by a running other copy keeps a second start out; a lock
// file that names no running other copy (empty, unreadable, a process that ended, a process of
// another program, this very process) is taken over; one naming another computer is not.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/ProfileLock.h"

namespace {

// The lines after the first two of a lock file this process makes (host and machine), so
// that hand-made locks name this computer as QLockFile does.
QByteArray LockTail(const QString& folder) {
  const QString path = folder + "/probe.lock";
  QByteArray tail;
  {
    QLockFile probe(path);
    if (!probe.tryLock(0)) return tail;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) tail = file.readAll();
  }
  const QList<QByteArray> lines = tail.split('\n');
  return lines.mid(2).join('\n');
}

// `tail` naming another computer.
QByteArray OnOtherHost(const QByteArray& tail) {
  QList<QByteArray> lines = tail.split('\n');
  lines[0] = "other-computer-of-the-profile";
  return lines.join('\n');
}

void WriteLock(const QString& path, const QByteArray& bytes, qint64 ageSeconds) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
}

}  // namespace

TEST(ProfileLock, OnlyARunningOtherCopyKeepsAStartOut) {
  QTemporaryDir dir;
  const QByteArray tail = LockTail(dir.path());
  ASSERT_FALSE(tail.isEmpty());

  // A running process of the program "cat" stands in for a running copy; one that ended for a
  // copy that was killed.
  QProcess running;
  running.start("cat", {});
  ASSERT_TRUE(running.waitForStarted());
  QProcess ended;
  ended.start("true", {});
  ASSERT_TRUE(ended.waitForStarted());
  const QByteArray endedPid = QByteArray::number(ended.processId());
  ASSERT_TRUE(ended.waitForFinished());
  const QByteArray runningPid = QByteArray::number(running.processId());
  const QByteArray ownPid = QByteArray::number(QCoreApplication::applicationPid());
  const QByteArray ownName = QCoreApplication::applicationFilePath().section('/', -1).toUtf8();

  struct Case {
    const char* name;
    QByteArray bytes;
    qint64 ageSeconds;
    bool taken;
  } const cases[] = {
      {"a running other copy", runningPid + "\ncat\n" + tail, 3600, false},
      {"an empty lock being written right now", "", 0, false},
      {"an empty lock left behind", "", 60, true},
      {"an unreadable lock left behind", "\x01\xff garbage", 60, true},
      {"a copy that ended", endedPid + "\ncat\n" + tail, 60, true},
      {"another program under the id", runningPid + "\nquillon\n" + tail, 60, true},
      {"this very process", ownPid + '\n' + ownName + '\n' + tail, 60, true},
      {"this process's id on another computer", ownPid + '\n' + ownName + '\n' + OnOtherHost(tail), 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QStringLiteral("%1.lock").arg(&c - cases));
    WriteLock(path, c.bytes, c.ageSeconds);
    CProfileLock lock(path);
    EXPECT_EQ(lock.TryLock(), c.taken);
    EXPECT_EQ(lock.HeldByOther(), !c.taken);
  }
  running.close();
  running.waitForFinished();
}
