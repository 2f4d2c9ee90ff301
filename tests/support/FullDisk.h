#pragma once
// A folder on a file system the test fills and frees again. Where the process may mount (root
// in the test container), a small tmpfs is mounted over the folder and Fill() writes a filler
// file until the system answers "No space left on device"; elsewhere Fill() sets a file-size
// limit of 0 bytes, so every write fails with "File too large". Either way a save into the
// folder meets a disk that takes no more bytes, and Free() gives the space back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include "support/FileSizeQuota.h"

class CFullDisk {
public:
  // Makes `folder` (created when missing) a small file system of `bytes`.
  explicit CFullDisk(const QString& folder, qint64 bytes = 1 << 20) : m_strFolder(folder) {
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes);
    m_bMounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
  }
  ~CFullDisk() {
    Free();
    if (m_bMounted) ::umount2(QFile::encodeName(m_strFolder).constData(), MNT_DETACH);
  }
  CFullDisk(const CFullDisk&) = delete;
  CFullDisk& operator=(const CFullDisk&) = delete;

  const QString& Folder() const noexcept { return m_strFolder; }
  // A real full file system (tmpfs), or the file-size limit in its place.
  bool IsMounted() const noexcept { return m_bMounted; }
  // The system error a write meets while the disk is full.
  int FullErrno() const noexcept { return m_bMounted ? ENOSPC : EFBIG; }

  // Takes all space that is left.
  void Fill() {
    if (!m_bMounted) {
      m_pQuota = std::make_unique<CFileSizeQuota>(0);
      return;
    }
    const int fd = ::open(QFile::encodeName(FillerPath()).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray block(4096, '\0');
    while (::write(fd, block.constData(), static_cast<size_t>(block.size())) > 0) {
    }
    const int error = errno;
    ::close(fd);
    EXPECT_EQ(error, ENOSPC);
  }
  // Gives back a little of the space taken by Fill(): the pages that hold `bytes` on the tmpfs,
  // a file-size limit of `bytes` in its place. A save that small fits; a larger one does not.
  void Leave(qint64 bytes) {
    if (!m_bMounted) {
      m_pQuota.reset();
      m_pQuota = std::make_unique<CFileSizeQuota>(static_cast<rlim_t>(bytes));
      return;
    }
    constexpr qint64 kPage = 4096;
    const qint64 size = QFileInfo(FillerPath()).size();
    ASSERT_EQ(::truncate(QFile::encodeName(FillerPath()).constData(), std::max<qint64>(0, (size - bytes) / kPage * kPage)), 0);
  }
  // Gives the space back.
  void Free() {
    m_pQuota.reset();
    if (m_bMounted) ::unlink(QFile::encodeName(FillerPath()).constData());
  }
  // The names in the folder other than the filler, to prove a failed save left nothing behind.
  QStringList Entries(const QString& sub = QString()) const {
    QStringList names = QDir(m_strFolder + '/' + sub).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QString::fromLatin1(kFiller));
    return names;
  }

private:
  static constexpr const char* kFiller = ".filler";
  QString FillerPath() const { return m_strFolder + '/' + QLatin1String(kFiller); }

  QString m_strFolder;
  bool m_bMounted = false;
  std::unique_ptr<CFileSizeQuota> m_pQuota;
};
