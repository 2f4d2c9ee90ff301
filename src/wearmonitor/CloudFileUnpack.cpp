#include "wearmonitor/CloudFileUnpack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <archive.h>
#include <archive_entry.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "core/LanguageStrings.h"
#include "platform/CFileSaver.h"
#include "platform/PathNoCase.h"
#include "platform/ReadableFile.h"
#include "platform/SaveTemporary.h"
#include "projects/WearMonitorUnpack.h"
#include "wearmonitor/CloudFailureTexts.h"

namespace {

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};

// A descriptor closed with the object.
struct OPENFILE {
  int fd = -1;
  ~OPENFILE() {
    if (fd >= 0) ::close(fd);
  }
};

// Replaces `target` by `source` in one step (both in the same folder tree).
bool RenameOver(const QString& source, const QString& target, QString& error) {
  std::error_code ec;
  std::filesystem::rename(std::filesystem::path(source.toStdString()), std::filesystem::path(target.toStdString()), ec);
  if (ec) error = QString::fromStdString(ec.message());
  return !ec;
}

// A private work folder inside `parent`, locked while it is used and gone with the object. It
// has the name of the program's temporaries, so that what a killed unpack leaves is removed
// by the next clean-up and never exported.
class CUnpackWorkFolder {
public:
  explicit CUnpackWorkFolder(const QString& parent)
      : m_fd(CreateSaveTemporaryFolder(QDir(parent).filePath(QStringLiteral("unpack")), 0700, m_path)) {}
  ~CUnpackWorkFolder() {
    if (m_fd < 0) return;
    QDir(m_path).removeRecursively();
    ::close(m_fd);
  }
  CUnpackWorkFolder(const CUnpackWorkFolder&) = delete;
  CUnpackWorkFolder& operator=(const CUnpackWorkFolder&) = delete;
  bool IsValid() const { return m_fd >= 0; }
  const QString& Path() const { return m_path; }

private:
  QString m_path;
  int m_fd;
};

// The existing file of `name` in `folder` whatever its case, else the name as spelt.
QString TargetIn(const QString& folder, const QString& name) { return JoinPathNoCase(folder, name); }

// The member name as the archive spells it, without a leading "./".
QString MemberName(archive_entry* entry) {
  const char* raw = archive_entry_pathname(entry);
  QString name = raw ? QString::fromLocal8Bit(raw) : QString();
  while (name.startsWith(QLatin1String("./"))) name.remove(0, 2);
  return name;
}

}  // namespace

QString CloudLocalName(const QString& listedName) {
  QString name = listedName.mid(listedName.lastIndexOf(QLatin1Char('/')) + 1);
  if (name.endsWith(QChar(0))) name.chop(1);
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]{1,14}$"));
  if (name == QLatin1String(".") || name == QLatin1String("..") || !plain.match(name).hasMatch()) return {};
  return name;
}

bool ExtractTarGzMember(const QString& archivePath, const QString& member, const QString& target,
                        std::uint64_t maxBytes, QString& error, bool* writeFailed) {
  // Declared before the reader, so that the file is closed after the reader is freed.
  const OPENFILE file{OpenFileForReading(archivePath)};
  std::unique_ptr<archive, ArchiveCloser> reader(archive_read_new());
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  if (file.fd < 0 || archive_read_open_fd(reader.get(), file.fd, 64 * 1024) != ARCHIVE_OK) {
    // The library's own reason is English: the box names the archive instead.
    error = UiTextOfId(1284).arg(QFileInfo(archivePath).fileName());
    return false;
  }
  archive_entry* entry = nullptr;
  int rc = ARCHIVE_OK;
  while ((rc = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
    if (MemberName(entry).compare(member, Qt::CaseInsensitive) != 0) continue;
    if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) != nullptr) {
      error = CloudFailureText(kCloudFailNotRegular).arg(member);
      return false;
    }
    if (archive_entry_size_is_set(entry) && static_cast<std::uint64_t>(archive_entry_size(entry)) > maxBytes) {
      error = CloudFailureText(kCloudFailMemberTooLarge).arg(member);
      return false;
    }
    // Written beside the target, which is replaced only by the complete member.
    CFileSaver out(target);
    const auto refused = [&] {
      error = out.Reason();
      if (writeFailed) *writeFailed = true;
      return false;
    };
    if (!out.Open()) return refused();
    std::uint64_t written = 0;
    char buffer[64 * 1024];
    for (;;) {
      const la_ssize_t n = archive_read_data(reader.get(), buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) {
        error = UiTextOfId(1286).arg(QFileInfo(archivePath).fileName());
        return false;
      }
      written += static_cast<std::uint64_t>(n);
      if (written > maxBytes) {
        error = CloudFailureText(kCloudFailMemberTooLarge).arg(member);
        return false;
      }
      if (!out.Write(buffer, n)) return refused();
    }
    return out.Commit() || refused();
  }
  error = rc == ARCHIVE_EOF ? CloudFailureText(kCloudFailNotInArchive).arg(member)
                            : UiTextOfId(1286).arg(QFileInfo(archivePath).fileName());
  return false;
}

CLOUDUNPACKRESULT UnpackCloudFile(const QString& folder, const QString& localName) {
  CLOUDUNPACKRESULT result;
  const QString download = QDir(folder).filePath(localName);
  const QString name = localName.toUpper();
  const QString type = name.right(3);
  if (type == QLatin1String("TGZ") || type == QLatin1String("RGZ")) {
    QString member = name;
    member.replace(QLatin1String("TGZ"), QLatin1String("TML")).replace(QLatin1String("RGZ"), QLatin1String("INV"));
    const QString target = TargetIn(folder, member);
    if (!ExtractTarGzMember(download, member, target, kMaxUnpackedCloudFileBytes, result.error, &result.writeFailed))
      return result;
    QFile::remove(download);
    result.path = target;
  } else if (type == QLatin1String("TPQ") || type == QLatin1String("TC1") || type == QLatin1String("TC2") ||
             type == QLatin1String("TC3")) {
    const CUnpackWorkFolder work(folder);
    if (!work.IsValid()) {
      result.error = UiTextOfId(1285).arg(folder);
      return result;
    }
    const MEASFILERESULT unpacked = UnpackWearMonitorFile(download, work.Path());
    if (!unpacked.ok) {
      result.error = unpacked.error;
      return result;
    }
    const bool tpq = type == QLatin1String("TPQ");
    QString targetName = name;
    if (tpq) targetName.replace(QLatin1String("TPQ"), QLatin1String("TML"));
    const QString target = tpq ? TargetIn(folder, targetName) : download;
    if (!RenameOver(unpacked.path, target, result.error)) return result;
    if (tpq) QFile::remove(download);
    result.path = target;
  } else {
    result.path = download;
  }
  result.ok = true;
  return result;
}
