#include "platform/CFileSaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/LinkChain.h"
#include "platform/PlatformTexts.h"
#include "platform/ReadableFile.h"
#include "platform/SaveTemporary.h"

namespace {
mode_t SaverModeOf(QFileDevice::Permissions permissions) {
  mode_t mode = 0;
  if (permissions & QFileDevice::ReadOwner) mode |= S_IRUSR;
  if (permissions & QFileDevice::WriteOwner) mode |= S_IWUSR;
  if (permissions & QFileDevice::ExeOwner) mode |= S_IXUSR;
  if (permissions & QFileDevice::ReadGroup) mode |= S_IRGRP;
  if (permissions & QFileDevice::WriteGroup) mode |= S_IWGRP;
  if (permissions & QFileDevice::ExeGroup) mode |= S_IXGRP;
  if (permissions & QFileDevice::ReadOther) mode |= S_IROTH;
  if (permissions & QFileDevice::WriteOther) mode |= S_IWOTH;
  if (permissions & QFileDevice::ExeOther) mode |= S_IXOTH;
  return mode;
}

// Makes the folder entry of a rename durable; a folder that cannot be synced changes nothing
// about the save, which has already happened.
void SyncSaverFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
}  // namespace

CFileSaver::CFileSaver(const QString& path) : m_strTarget(path) {}

CFileSaver::~CFileSaver() { Cancel(); }

bool CFileSaver::open(OpenMode mode) {
  if ((mode & ReadOnly) || !(mode & WriteOnly)) return false;
  return Open();
}

bool CFileSaver::Open(QFileDevice::Permissions permissions) {
  if (m_fd >= 0) return false;
  m_strReason.clear();
  m_nErrno = 0;
  m_nEnd = 0;
  m_bSynced = false;
  QString refusal;
  if (const int error = ReplaceRefusal(m_strTarget, refusal)) return FailWith(error, refusal);
  // The mode of the file the save replaces; a link (which the save replaces, not the file it
  // names) or a missing name gives the usual mode of a new file.
  struct stat old {};
  const bool replacesFile = ::lstat(QFile::encodeName(m_strTarget).constData(), &old) == 0 && S_ISREG(old.st_mode);
  mode_t mode = 0;
  if (permissions != QFileDevice::Permissions())
    mode = SaverModeOf(permissions);
  else if (replacesFile)
    mode = old.st_mode & 07777;
  m_fd = CreateSaveTemporary(m_strTarget, 0666, m_strTemporary);
  if (m_fd < 0) return FailWith(errno);
  if (mode != 0 && ::fchmod(m_fd, mode) != 0) {
    FailWith(errno);
    RemoveTemporary();
    return false;
  }
  m_pending.clear();
  m_pending.reserve(2 * kSaverBlock);
  QIODevice::open(WriteOnly | Unbuffered);
  return true;
}

bool CFileSaver::Write(const char* data, qint64 size) {
  if (size < 0 || m_fd < 0 || Failed()) return false;
  return size == 0 || write(data, size) == size;
}

qint64 CFileSaver::readData(char*, qint64) { return -1; }

qint64 CFileSaver::writeData(const char* data, qint64 size) {
  if (m_fd < 0 || Failed()) return -1;
  m_bSynced = false;
  const qint64 start = pos();
  // A write back into the block being collected (an archive writer filling in the head of an
  // entry it has just written) changes the block where it is; the rest goes on at its end.
  const qint64 pendingEnd = m_nPendingAt + static_cast<qint64>(m_pending.size());
  qint64 inside = 0;
  if (!m_pending.empty() && start >= m_nPendingAt && start < pendingEnd) {
    inside = std::min(size, pendingEnd - start);
    std::memcpy(m_pending.data() + (start - m_nPendingAt), data, static_cast<std::size_t>(inside));
  }
  if (inside < size && !Append(data + inside, size - inside, start + inside)) return -1;
  m_nEnd = std::max(m_nEnd, start + size);
  return size;
}

bool CFileSaver::Append(const char* data, qint64 size, qint64 start) {
  // A seek elsewhere ends the block being collected.
  if (!m_pending.empty() && start != m_nPendingAt + static_cast<qint64>(m_pending.size()) && !FlushPending()) return false;
  if (size >= kSaverBlock) {
    // A whole block already: it goes to the system from the caller's bytes, behind the bytes
    // collected before it in the same call, and is never copied.
    const qint64 at = m_pending.empty() ? start : m_nPendingAt;
    const bool written = WriteAt(m_pending.data(), static_cast<qint64>(m_pending.size()), data, size, at);
    m_pending.clear();
    return written;
  }
  if (m_pending.empty()) m_nPendingAt = start;
  m_pending.insert(m_pending.end(), data, data + size);
  return static_cast<qint64>(m_pending.size()) < kSaverBlock || FlushPending();
}

bool CFileSaver::WriteAt(const char* head, qint64 headSize, const char* data, qint64 size, qint64 offset) {
  iovec parts[2] = {{const_cast<char*>(head), static_cast<size_t>(headSize)},
                    {const_cast<char*>(data), static_cast<size_t>(size)}};
  iovec* part = headSize > 0 ? parts : parts + 1;
  int count = headSize > 0 ? 2 : 1;
  while (count > 0) {
    const ssize_t written = ::pwritev(m_fd, part, count, offset);
    if (written < 0) {
      if (errno == EINTR) continue;
      return FailWith(errno);
    }
    if (written == 0) return FailShort();
    offset += written;
    // Skips what the system took: whole parts, then the front of the first one left.
    for (size_t taken = static_cast<size_t>(written); taken > 0;) {
      const size_t step = std::min(taken, part->iov_len);
      part->iov_base = static_cast<char*>(part->iov_base) + step;
      part->iov_len -= step;
      taken -= step;
      if (part->iov_len == 0) {
        ++part;
        --count;
      }
    }
  }
  return true;
}

bool CFileSaver::FlushPending() {
  const bool ok = m_pending.empty() || WriteAt(nullptr, 0, m_pending.data(), static_cast<qint64>(m_pending.size()), m_nPendingAt);
  m_pending.clear();
  return ok;
}

bool CFileSaver::WriteCollected() {
  if (m_fd < 0 || Failed()) return false;
  return FlushPending();
}

bool CFileSaver::Sync() {
  if (!WriteCollected()) return false;
  if (::fdatasync(m_fd) != 0) return FailWith(errno);
  m_bSynced = true;
  return true;
}

bool CFileSaver::seek(qint64 pos) {
  if (m_fd < 0 || pos < 0) return false;
  return QIODevice::seek(pos);
}

bool CFileSaver::Commit() {
  if (m_fd < 0) {
    if (!Failed()) FailWith(EBADF);
    return false;
  }
  struct stat written {};
  bool ok = !Failed() && FlushPending();
  // fdatasync makes the bytes and the size durable, which is all the rename relies on; the
  // times and the mode need not be written through before it. Not again after Sync when
  // nothing was written since.
  if (ok && !m_bSynced && ::fdatasync(m_fd) != 0) ok = FailWith(errno);
  if (ok && ::fstat(m_fd, &written) != 0) ok = FailWith(errno);
  // The disk must hold what was written: a file system that dropped bytes without saying so
  // must not replace a good file with a short one.
  if (ok && written.st_size != m_nEnd) ok = FailShort();
  const int fd = m_fd;
  m_fd = -1;
  if (::close(fd) != 0 && ok && errno != EINTR) ok = FailWith(errno);
  // What took the target's name while the bytes were written is looked at again: the rename
  // would put the file in place of a folder's, a device's or a pipe's name.
  if (ok) {
    struct stat now {};
    const int kind = ::lstat(QFile::encodeName(m_strTarget).constData(), &now) == 0 ? ReplacedKindError(now.st_mode) : 0;
    if (kind != 0) ok = FailWith(kind);
  }
  if (ok && ::rename(QFile::encodeName(m_strTemporary).constData(), QFile::encodeName(m_strTarget).constData()) != 0)
    ok = FailWith(errno);
  if (!ok) {
    RemoveTemporary();
    return false;
  }
  m_strTemporary.clear();
  SyncSaverFolder(SystemFolderOf(m_strTarget));
  QIODevice::close();
  return true;
}

void CFileSaver::Cancel() { RemoveTemporary(); }

void CFileSaver::close() {
  // A writer that closes the device it was given must not decide the save: it stays open
  // for the owner's Commit or Cancel.
  qCritical("CFileSaver::close() is refused for %s: a save ends only with Commit() or Cancel()",
            qUtf8Printable(m_strTarget));
}

void CFileSaver::RemoveTemporary() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_strTemporary.isEmpty()) {
    ::unlink(QFile::encodeName(m_strTemporary).constData());
    m_strTemporary.clear();
  }
  if (isOpen()) QIODevice::close();
}

bool CFileSaver::FailWith(int error, const QString& reason) {
  if (m_strReason.isEmpty()) {
    m_nErrno = error;
    m_strReason = reason.isEmpty() ? SaveFailureReason(error) : reason;
    setErrorString(m_strReason);
  }
  return false;
}

bool CFileSaver::FailShort() { return FailWith(0); }

QString SaveFailureReason(int error) {
  switch (error) {
    case ENOSPC: return PlatformText(1411, "no space is left on the disk");
    case EDQUOT: return PlatformText(1412, "the disk quota is used up");
    case EACCES:
    case EPERM: return PlatformText(1413, "access is denied");
    case EROFS: return PlatformText(1414, "the disk is write-protected");
    case EIO: return PlatformText(1415, "the disk reported a read or write error");
    case EFBIG: return PlatformText(1416, "the file is larger than this system allows");
    case EEXIST: return PlatformText(1664, "a file of that name exists");
    case ELOOP: return PlatformText(1665, "the links lead round in a circle");
    case ENAMETOOLONG: return PlatformText(1666, "the name is too long");
    case ENOENT:
    case ENOTDIR: return PlatformText(1417, "the folder does not exist");
    case EISDIR: return PlatformText(1633, "it is a folder, not a file");
    case ENODEV: return PlatformText(1601, "the device is not available");
    case ENXIO: return PlatformText(1602, "the device is not connected or not ready");
    case ETXTBSY: return PlatformText(1603, "a running program uses the file");
    case EBUSY: return PlatformText(1604, "the file or the device is in use");
    case EAGAIN: return PlatformText(1605, "the file is in use; try again later");
    case EMFILE:
    case ENFILE: return PlatformText(1606, "too many files are open");
    case ENOMEM: return PlatformText(1607, "not enough memory is free");
    case EINVAL: return PlatformText(1608, "the file system does not allow this name or this operation");
    case EOPNOTSUPP: return PlatformText(1609, "the file system does not support this");
    case EMLINK: return PlatformText(1610, "the folder cannot take another entry");
    case ENOTEMPTY: return PlatformText(1611, "the folder is not empty");
    case EXDEV: return PlatformText(1612, "the file would have to move to another disk");
    case ESTALE: return PlatformText(1613, "the file on the network drive is no longer there");
    case ETIMEDOUT: return PlatformText(1614, "the network drive did not answer in time");
    case ENOTCONN:
    case ECONNRESET:
    case ECONNREFUSED:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH: return PlatformText(1615, "the network drive cannot be reached");
    case EOVERFLOW: return PlatformText(1616, "the file is too large for this program");
    case EBADF: return PlatformText(1617, "the file is not open");
    case EUCLEAN: return PlatformText(1618, "the file system is damaged");
    case kNotARegularFile: return PlatformText(1619, "it is a device or a pipe, not a file");
    case 0: return PlatformText(1418, "the disk kept fewer bytes than were written");
    default: return PlatformText(1419, "the system refused it (error %1)").arg(error);
  }
}

QString WriteProtectedReason() { return PlatformText(1663, "the file is write-protected"); }

int ReplacedKindError(mode_t mode) { return S_ISLNK(mode) ? 0 : RegularFileError(mode); }

int ReplaceRefusal(const QString& path, QString& reason) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  // The name itself is looked at, not what a link names: the rename replaces a link and leaves
  // the file it names as it was. A folder, a device, a pipe or a socket is never replaced.
  if (::lstat(name.constData(), &st) != 0 || S_ISLNK(st.st_mode)) return 0;
  if (const int kind = ReplacedKindError(st.st_mode)) {
    reason = SaveFailureReason(kind);
    return kind;
  }
  // A rename needs only the folder's permission: a file the user may not write is refused
  // here, as the system would refuse to open it for writing.
  if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) == 0) return 0;
  const int error = errno;
  reason = error == EACCES && st.st_uid == ::geteuid() ? WriteProtectedReason() : SaveFailureReason(error);
  return error;
}

bool SaveFileBytes(const QString& path, const QByteArray& bytes, QString* reason, QFileDevice::Permissions permissions) {
  CFileSaver saver(path);
  if (saver.Open(permissions) && saver.Write(bytes) && saver.Commit()) return true;
  if (reason) *reason = saver.Reason();
  return false;
}

QString FileNotWrittenText(const QString& path, const QString& reason) {
  return PlatformText(1410, "%1 could not be written: %2").arg(QDir::toNativeSeparators(path), reason);
}
