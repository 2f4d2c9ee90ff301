#pragma once
// The one way to save a file. The new bytes go to a temporary file beside the target
// (SaveTemporary.h); the target is replaced (one rename) only after every write, the flush to
// the disk (fsync) and the close succeeded and the disk holds exactly as many bytes as were
// written. A save that fails anywhere leaves the target byte for byte as it was, removes the
// temporary file and names the reason in the UI language. An existing target the user may not
// write is refused, and so is one that is neither a file nor missing (a folder, a device, a
// pipe, a socket). A save never writes into another file through a link: a name that is a
// link is replaced by the saved file, and the file the link names stays as it was (nothing is
// lost on either side, and a file the program writes, such as a project's data file, is never
// kept from being saved by a link put in its place).
//
// The saver is a write-only QIODevice, so QTextStream, QPdfWriter and the like can write to
// it. Small writes are collected and reach the system in blocks of at least kSaverBlock bytes
// (the rest before the flush to the disk); a write of a block or more is not copied but goes
// to the system from the caller's bytes, right behind those collected before it. A refused
// block fails the write that handed it on, or Commit, with the reason. (QSaveFile is not used: on a full file system its commit() can
// answer true and leave an empty file in place of the old one.)
#include <QFileDevice>
#include <QIODevice>
#include <QString>

#include <sys/types.h>

#include <vector>

class CFileSaver : public QIODevice {
public:
  explicit CFileSaver(const QString& path);
  ~CFileSaver() override;  // a save not committed is cancelled
  CFileSaver(const CFileSaver&) = delete;
  CFileSaver& operator=(const CFileSaver&) = delete;

  // Creates the temporary file; false with the reason, also when the target exists and the
  // user may not write it. `permissions` replace those the target would get (those of the
  // file it replaces, else the usual ones of a new file).
  bool Open(QFileDevice::Permissions permissions = {});
  bool open(OpenMode mode) override;

  // The smallest block handed to the system, but for the last one before the flush.
  static constexpr qint64 kSaverBlock = 32 * 1024;

  // Writes all bytes (perhaps only into the block being collected); false with the reason (and
  // every later write and Commit fail as well).
  bool Write(const char* data, qint64 size);
  bool Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }

  // Hands the bytes collected so far to the system, so that the temporary file reads back
  // whole before the commit (an archive writer checks what it wrote); false with the reason.
  bool WriteCollected();
  // Writes the collected bytes and flushes the file to the disk now, which Commit then does not
  // do again unless more is written: the owner may have it done on another thread while it
  // reads the temporary file back, as long as nothing else uses the saver meanwhile. False with
  // the reason (and Commit fails with it).
  bool Sync();
  // The temporary file while the save is open; empty before Open and after Commit or Cancel.
  const QString& TemporaryPath() const noexcept { return m_strTemporary; }

  // Flushes, checks and renames onto the target; false with the reason, the target unchanged.
  bool Commit();
  // Gives the save up: the temporary file is removed, the target is untouched.
  void Cancel();

  // The reason of the first failure in the UI language; empty while nothing failed.
  const QString& Reason() const noexcept { return m_strReason; }
  // The system's error number of the first failure (0 for a failure with none).
  int SystemError() const noexcept { return m_nErrno; }
  bool Failed() const noexcept { return !m_strReason.isEmpty(); }
  const QString& TargetPath() const noexcept { return m_strTarget; }

  bool isSequential() const override { return false; }
  bool seek(qint64 pos) override;
  qint64 size() const override { return m_nEnd; }
  // Refused with a message in the log: the save stays open, only Commit or Cancel ends it.
  void close() override;

protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 size) override;

private:
  bool FailWith(int error, const QString& reason = {});
  bool FailShort();
  void RemoveTemporary();
  // Writes `headSize` bytes from `head` and then `size` bytes from `data` at `offset` (in one
  // call where the system takes them all).
  bool WriteAt(const char* head, qint64 headSize, const char* data, qint64 size, qint64 offset);
  // Writes `size` bytes from `data` at `start`, behind the block being collected or in a new
  // one (a large write straight to the system); false when the system refused.
  bool Append(const char* data, qint64 size, qint64 start);
  bool FlushPending();

  QString m_strTarget;
  QString m_strTemporary;
  int m_fd = -1;
  qint64 m_nEnd = 0;  // the furthest byte written
  std::vector<char> m_pending;  // written bytes not yet handed to the system
  qint64 m_nPendingAt = 0;      // the file position of m_pending's first byte
  QString m_strReason;
  int m_nErrno = 0;
  bool m_bSynced = false;  // flushed to the disk by Sync, nothing written since
};

// The reason of a failed save for system error number `error`, in the UI language.
QString SaveFailureReason(int error);

// "the file is write-protected", in the UI language: an existing file of the user's own
// whose mode does not let it be written.
QString WriteProtectedReason();

// Whether a save may put a file in place of the name `path`: 0 for a missing name, a link (the
// link is replaced, never the file it names) and a file the user may write; else the system's
// error number (EISDIR for a folder, kNotARegularFile of ReadableFile.h for a device, a pipe
// or a socket) with the reason in the UI language in `reason`.
int ReplaceRefusal(const QString& path, QString& reason);

// The error of replacing a name of this mode (lstat's): 0 for a regular file and a link, else
// as ReplaceRefusal.
int ReplacedKindError(mode_t mode);

// Saves `bytes` as the file `path` through CFileSaver; false with the reason in `reason`.
bool SaveFileBytes(const QString& path, const QByteArray& bytes, QString* reason = nullptr,
                   QFileDevice::Permissions permissions = {});

// "could not be written: <reason>" for the file at `path`, in the UI language.
QString FileNotWrittenText(const QString& path, const QString& reason);
