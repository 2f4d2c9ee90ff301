/*
 * Imports an archive in two passes: the first walks all entries and collects the accepted ones
 * with their sizes, the second writes them one by one below a root folder. Extract builds on the
 * first pass, which has split the names into harmless parts, bounded the sizes and refused names
 * that are equal after case folding. One extraction object must serve all entries of an import,
 * since the byte count, the map of made paths and the cancelled state carry over from call to
 * call. A failure leaves behind what was already written; nothing here removes it.
 */
#include "projects/ArchiveExtraction.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "platform/CFileSaver.h"
#include "platform/FileWrite.h"
#include "projects/ProjectDataFile.h"
#include "projects/ProjectFolders.h"
#include "projects/ZipHelpers.h"

namespace {
// The size of one read from an entry, and so also the step at which cancelling is noticed and
// progress reported.
constexpr qint64 kChunk = 256 * 1024;

// The import's reasons, in the UI language.
constexpr int kExtractEntryRefusedText = 1445;     // The entry "%1" is refused: %2
constexpr int kExtractLinkText = 1449;             // it is a link
constexpr int kExtractTooLargeText = 1450;         // it is too large
constexpr int kExtractTwiceText = 1451;            // its name is in the archive twice
constexpr int kExtractTooManyText = 1452;          // the archive holds too many entries (%1)
constexpr int kExtractTooLargeTogetherText = 1455;
constexpr int kExtractDataFileTooLargeText = 1456;
constexpr int kExtractNoDataFileText = 1457;
constexpr int kExtractCancelledText = 1459;
constexpr int kExtractNameTakenText = 1460;        // %1 cannot be written: the name is taken
constexpr int kExtractCannotWriteText = 1461;      // %1 cannot be written: %2
constexpr int kExtractCannotReadText = 1462;       // %1 cannot be read: %2
constexpr int kExtractSizeText = 1463;             // %1 does not have the size the archive states
constexpr int kExtractFreeSpaceText = 1466;        // not enough free space: %1 MB needed, %2 MB free
constexpr int kExtractFolderWithDataText = 1702;  // it names a folder but holds data
constexpr int kExtractMethodText = 1703;          // it is packed with a compression method ... (%1)

// Compares the paths as text, with ".." resolved by cleanPath and without asking the file system.
// The added '/' keeps "/p/ab/x" from counting as inside "/p/a".
bool IsInside(const QString& root, const QString& path) {
  const QString cleanRoot = QDir::cleanPath(root) + QLatin1Char('/');
  return QDir::cleanPath(path).startsWith(cleanRoot);
}

// The key under which both passes compare names: of "Load", "MEAS" a count of 1 gives "load" and 2
// gives "load/meas".
QString Folded(const QStringList& parts, qsizetype count) {
  return parts.mid(0, count).join(QLatin1Char('/')).toCaseFolded();
}

// A compression method as ZIP programs name it, else its number.
QString CompressionMethodName(zip_int32_t method) {
  switch (method) {
    case ZIP_CM_BZIP2: return QStringLiteral("bzip2");
    case ZIP_CM_LZMA: return QStringLiteral("LZMA");
    case ZIP_CM_XZ: return QStringLiteral("XZ");
    case 93: return QStringLiteral("Zstandard");
    case 98: return QStringLiteral("PPMd");
    case ZIP_CM_DEFLATE64: return QStringLiteral("Deflate64");
    default: return UiLanguageLocale().toString(method);
  }
}

QString EntryRefused(const QString& name, int whyText) {
  return UiTextOfId(kExtractEntryRefusedText).arg(name, UiTextOfId(whyText));
}

// "<name> cannot be written: <the system's reason>".
QString CannotWrite(const QString& shown, int systemError) {
  return UiTextOfId(kExtractCannotWriteText).arg(shown, SaveFailureReason(systemError));
}

// A file made new for one entry, written through its descriptor so that a failure keeps the
// system's error number; closed when it goes out of scope.
class CNewFile {
public:
  // O_EXCL makes the call fail if the name exists, even as a link. m_fd must stay declared before
  // m_error, because members are initialised in that order and errno is read after the open.
  explicit CNewFile(const QString& path)
      : m_fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)),
        m_error(m_fd < 0 ? errno : 0) {}
  // Closes only what Close() has not, and drops any error; a file counts as written only through
  // Close().
  ~CNewFile() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CNewFile(const CNewFile&) = delete;
  CNewFile& operator=(const CNewFile&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  int Error() const { return m_error; }
  bool Write(const char* data, qint64 size) { return WriteAllToFd(m_fd, data, size, m_error); }
  // Call it after the last write, which would set the time anew, and before Close(). The access
  // time is left alone, and a failure here does not fail the entry.
  void SetModified(qint64 secondsSinceEpoch) {
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(secondsSinceEpoch), 0}};
    ::futimens(m_fd, times);
  }
  // The descriptor is forgotten first so that the destructor cannot close it again. EINTR counts
  // as closed, since Linux has released the descriptor by then.
  bool Close() {
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) == 0 || errno == EINTR) return true;
    m_error = errno;
    return false;
  }

private:
  int m_fd;
  int m_error;
};

QString Megabytes(qint64 bytes) { return PrintfFixedForUser(static_cast<double>(bytes) / 1e6, 1); }
}  // namespace

QString NotEnoughSpaceForArchive(qint64 needed, qint64 available) {
  return UiTextOfId(kExtractFreeSpaceText).arg(Megabytes(needed), Megabytes(available));
}

ZipPtr OpenCheckedImportArchive(const QString& path, std::vector<IMPORTENTRY>& entries, qint64& totalBytes,
                                QString& error) {
  ZipPtr archive = OpenImportArchive(path, error);
  // A refused archive is closed here, so the caller holds either a fully checked archive or null.
  if (archive && !CheckArchiveEntries(archive.get(), entries, totalBytes, error)) archive.reset();
  return archive;
}

// Appends to entries without clearing it, while totalBytes starts at zero; pass an empty vector.
// After false, entries may hold those accepted before the refused one and must not be extracted.
bool CheckArchiveEntries(zip_t* archive, std::vector<IMPORTENTRY>& entries, qint64& totalBytes, QString& error) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0 || count > CProjectArchive::kMaxEntries) {
    error = UiTextOfId(kExtractTooManyText).arg(count);
    return false;
  }
  QSet<QString> names;
  bool dataFile = false;
  totalBytes = 0;
  // Reserved only after the count has passed its limit, so a huge stated count cannot force a huge
  // allocation.
  entries.reserve(static_cast<size_t>(count));
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The raw flag returns the bytes as stored, which leaves the choice of encoding to
    // DecodeArchiveEntryName instead of libzip.
    const char* raw = zip_get_name(archive, i, ZIP_FL_ENC_RAW);
    if (!raw || zip_stat_index(archive, i, 0, &stat) < 0) {
      error = UiTextOfId(kExtractCannotReadText).arg(i).arg(ZipReadReason(zip_get_error(archive)));
      return false;
    }
    const QString decoded = DecodeArchiveEntryName(QByteArray(raw));
    // As the user reads it, made only for a refusal.
    const auto name = [&decoded] { return ShownArchiveEntryName(decoded); };
    IMPORTENTRY entry{i, {}, 0, {}};
    QString why;
    if (!SplitArchiveEntryName(decoded, entry.path, why)) {
      error = UiTextOfId(kExtractEntryRefusedText).arg(name(), why);
      return false;
    }
    // Never imported, as never exported; whatever it holds stays out of the new project.
    if (!entry.path.folder && entry.path.parts.size() == 2 &&
        IsWearMonitorSettingsEntry(entry.path.parts.join(QLatin1Char('/')))) continue;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, i, 0, &system, &attributes) < 0) {
      error = UiTextOfId(kExtractCannotReadText).arg(name(), ZipReadReason(zip_get_error(archive)));
      return false;
    }
    // ZIP keeps the Unix mode in the upper 16 bits of the external attributes. They mean that only
    // if the entry was made on Unix, hence the test of both.
    const zip_uint32_t unixType = (attributes >> 16) & kZipUnixTypeMask;
    if (system == ZIP_OPSYS_UNIX && unixType == kZipUnixLink) {
      error = EntryRefused(name(), kExtractLinkText);
      return false;
    }
    // A folder is what the name says, as unzip, Python and the library take it: an entry
    // without the trailing '/' is a file whatever its attributes claim, and one with it that
    // holds data would lose that data.
    if (entry.path.folder && (!(stat.valid & ZIP_STAT_SIZE) || stat.size != 0)) {
      error = EntryRefused(name(), kExtractFolderWithDataText);
      return false;
    }
    if (!entry.path.folder) {
      // The 0 asks whether libzip can decompress the method. Asking here refuses the archive
      // before any file is written, not in the middle of the extraction.
      if ((stat.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(stat.comp_method, 0)) {
        const QString method = CompressionMethodName(stat.comp_method);
        error = UiTextOfId(kExtractEntryRefusedText).arg(name(), UiTextOfId(kExtractMethodText).arg(method));
        return false;
      }
      // Compared unsigned before the cast below, so an enormous stated size cannot turn into a
      // negative one.
      if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > static_cast<zip_uint64_t>(CProjectArchive::kMaxTotalBytes)) {
        error = EntryRefused(name(), kExtractTooLargeText);
        return false;
      }
      entry.size = static_cast<qint64>(stat.size);
      // Each size is within the limit and the sum is tested after each file, so it never passes
      // twice the limit.
      totalBytes += entry.size;
      if (totalBytes > CProjectArchive::kMaxTotalBytes) {
        error = UiTextOfId(kExtractTooLargeTogetherText);
        return false;
      }
      // Only a file at the top level counts as the data file, in any case; one of the same name in
      // a subfolder does not.
      if (entry.path.parts.size() == 1 &&
          entry.path.parts.front().compare(QLatin1String(kProjectDataFileName), Qt::CaseInsensitive) == 0) {
        dataFile = true;
        if (entry.size > CProjectArchive::kMaxDataFileBytes) {
          error = UiTextOfId(kExtractDataFileTooLargeText);
          return false;
        }
      }
    }
    if (stat.valid & ZIP_STAT_MTIME) entry.modified = static_cast<qint64>(stat.mtime);
    // The key has no trailing slash, so the folder "Load/" and a file "load" collide here. A file
    // "a" beside "A/b" does not, as the keys are "a" and "a/b"; Extract refuses that pair through
    // m_made.
    const QString key = Folded(entry.path.parts, entry.path.parts.size());
    if (names.contains(key)) {
      error = EntryRefused(name(), kExtractTwiceText);
      return false;
    }
    names.insert(key);
    entries.push_back(std::move(entry));
  }
  if (!dataFile) {
    error = UiTextOfId(kExtractNoDataFileText);
    return false;
  }
  return true;
}

// The archive is only borrowed and must stay open as long as Extract is called.
CArchiveExtraction::CArchiveExtraction(zip_t* archive, QString root, qint64 total, qint64 freeSpace,
                                       ProjectArchiveProgress progress, const std::atomic<bool>* cancel)
    : m_pArchive(archive), m_strRoot(std::move(root)), m_nTotal(total), m_nFreeSpace(freeSpace), m_progress(std::move(progress)),
      m_pCancel(cancel), m_buffer(static_cast<size_t>(kChunk)) {}

// Once seen, the request sticks, even if the flag is cleared later.
bool CArchiveExtraction::IsCancelRequested() {
  if (m_pCancel && m_pCancel->load()) m_bCancelled = true;
  return m_bCancelled;
}

// Goes down one part at a time, taking known folders from m_made in the spelling they were made
// with: after "Load/a", the entry "LOAD/b" lands in "Load". A count of 0, for a file at the top
// level, returns the root.
QString CArchiveExtraction::Folder(const QStringList& parts, qsizetype count, QString& error) {
  QString folder = m_strRoot;
  for (qsizetype i = 0; i < count; ++i) {
    const QString key = Folded(parts, i + 1);
    const auto made = m_made.constFind(key);
    if (made != m_made.constEnd()) {
      // An empty path marks a file, which cannot hold anything.
      if (made->isEmpty()) {
        error = UiTextOfId(kExtractNameTakenText).arg(ShownArchiveEntryName(parts.mid(0, i + 1).join('/')));
        return {};
      }
      folder = *made;
      continue;
    }
    const QString next = QDir(folder).filePath(parts.at(i));
    // A folder that already exists is an error too: the root started empty, so whatever m_made
    // does not know was not made by this import.
    if (::mkdir(QFile::encodeName(next).constData(), 0777) != 0) {
      error = FolderNotMadeText(ShownArchiveEntryName(next), errno);
      return {};
    }
    folder = next;
    m_made.insert(key, folder);
  }
  return folder;
}

bool CArchiveExtraction::Extract(const IMPORTENTRY& entry, QString& error) {
  if (IsCancelRequested()) {
    error = UiTextOfId(kExtractCancelledText);
    return false;
  }
  const QStringList& parts = entry.path.parts;
  const QString shown = ShownArchiveEntryName(parts.join(QLatin1Char('/')));
  // A folder made earlier as a file's parent is simply found again, so "Load/a" followed by
  // "Load/" succeeds.
  if (entry.path.folder) return !Folder(parts, parts.size(), error).isEmpty();
  const QString parent = Folder(parts, parts.size() - 1, error);
  if (parent.isEmpty()) return false;
  const QString key = Folded(parts, parts.size());
  const QString target = QDir(parent).filePath(parts.back());
  // The map holds files and folders alike, so a file "A" is refused after "a/b" has made the
  // folder "a".
  if (m_made.contains(key) || !IsInside(m_strRoot, target)) {
    error = UiTextOfId(kExtractNameTakenText).arg(shown);
    return false;
  }
  ZipFilePtr source(zip_fopen_index(m_pArchive, entry.index, 0));
  if (!source) {
    error = UiTextOfId(kExtractCannotReadText).arg(shown, ZipReadReason(zip_get_error(m_pArchive)));
    return false;
  }
  // Created as new: a name that exists after all is refused, never replaced.
  CNewFile file(target);
  if (!file.IsOpen()) {
    error = CannotWrite(shown, file.Error());
    return false;
  }
  // Entered as soon as the file exists, before its data, so that the name is taken even if a write
  // fails.
  m_made.insert(key, QString());
  qint64 written = 0;
  for (;;) {
    if (IsCancelRequested()) {
      error = UiTextOfId(kExtractCancelledText);
      return false;
    }
    // Read on until 0 even when all stated bytes have come: libzip compares the checksum at the
    // end of the data and reports a mismatch as a failed read.
    const zip_int64_t read = zip_fread(source.get(), m_buffer.data(), static_cast<zip_uint64_t>(m_buffer.size()));
    if (read < 0) {
      error = UiTextOfId(kExtractCannotReadText).arg(shown, ZipReadReason(zip_file_get_error(source.get())));
      return false;
    }
    if (read == 0) break;
    // Tested before writing, so the file never grows past its stated size. With full blocks,
    // 300000 bytes arrive as 262144, then 37856, then 0.
    if (written + read > entry.size) {
      error = UiTextOfId(kExtractSizeText).arg(shown);
      return false;
    }
    // Both numbers span the whole import: m_nDone counts the bytes of all entries, and the free
    // space is the figure given at the start, not asked again.
    if (m_nFreeSpace >= 0 && m_nDone + read > m_nFreeSpace) {
      error = NotEnoughSpaceForArchive(m_nTotal, m_nFreeSpace);
      return false;
    }
    if (!file.Write(m_buffer.data(), read)) {
      error = CannotWrite(shown, file.Error());
      return false;
    }
    written += read;
    m_nDone += read;
    if (m_progress) m_progress(m_nDone, m_nTotal);
  }
  // Catches data that ended early; too much data was refused in the loop.
  if (written != entry.size) {
    error = UiTextOfId(kExtractSizeText).arg(shown);
    return false;
  }
  if (entry.modified) file.SetModified(*entry.modified);
  // The system may report a delayed write error only on closing, so the entry succeeds only if
  // this does.
  if (!file.Close()) {
    error = CannotWrite(shown, file.Error());
    return false;
  }
  return true;
}
