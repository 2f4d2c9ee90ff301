#include "projects/ArchiveLayout.h"

#include <QFile>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/LanguageStrings.h"
#include "projects/ArchiveEntryName.h"
#include "projects/CProjectArchive.h"
#include "projects/ZipHelpers.h"

namespace {
// "The entry "%1" is refused: %2", "its name holds a NUL byte", "the entries "%1" and "%2"
// overlap ...", "the archive is damaged ...", "%1 cannot be read: %2", "the entry "%1" states
// more packed data than the archive holds", "the archive holds too many entries (%1)", "the
// archive ends in more than one directory record ...".
constexpr int kLayoutEntryRefusedText = 1445;
constexpr int kLayoutNulNameText = 1448;
constexpr int kLayoutOverlapText = 1453;
constexpr int kLayoutDamagedText = 1454;
constexpr int kLayoutCannotReadText = 1462;
constexpr int kLayoutBeyondFileText = 1469;
constexpr int kLayoutTooManyEntriesText = 1452;
constexpr int kLayoutTwoEndsText = 1678;

constexpr quint32 kEndSignature = 0x06054b50;
constexpr quint32 kZip64EndSignature = 0x06064b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kLocalSignature = 0x04034b50;
constexpr qint64 kEndSize = 22;
constexpr qint64 kZip64LocatorSize = 20;
constexpr qint64 kZip64EndSize = 56;
constexpr qint64 kCentralSize = 46;
constexpr qint64 kLocalSize = 30;
constexpr qint64 kMaxCommentSize = 0xFFFF;
constexpr quint16 kZip64ExtraId = 0x0001;
constexpr quint16 kMax16 = 0xFFFF;
constexpr quint32 kMax32 = 0xFFFFFFFF;

quint16 Le16(const char* at) { return qFromLittleEndian<quint16>(at); }
quint32 Le32(const char* at) { return qFromLittleEndian<quint32>(at); }
quint64 Le64(const char* at) { return qFromLittleEndian<quint64>(at); }

// An entry name as the user may read it, a NUL byte shown as "\0".
QString ShownEntryName(const QByteArray& raw) {
  QByteArray shown = raw;
  shown.replace('\0', "\\0");
  return DecodeArchiveEntryName(shown);
}

// What an end record states about the directory.
struct ENDRECORD {
  quint64 limit = 0;  // where the directory must end: the end record, or its zip64 form
  quint64 count = 0;
  quint64 directorySize = 0;
  quint64 directoryOffset = 0;
};

enum class ENDREAD {
  None,     // no end record: its figures point at no directory
  Damaged,  // an end record whose short and zip64 figures disagree
  Good,
};

class CArchiveLayoutReader {
public:
  explicit CArchiveLayoutReader(const QString& path) : m_file(path) {}

  bool Read(std::vector<ARCHIVELAYOUTENTRY>& entries, QString& error) {
    const int fd = ::open(QFile::encodeName(m_file.fileName()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      error = UiTextOfId(kLayoutCannotReadText).arg(m_file.fileName(), ArchiveReadReason(errno));
      return false;
    }
    if (!m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      ::close(fd);
      error = UiTextOfId(kLayoutCannotReadText).arg(m_file.fileName(), UiTextOfId(kLayoutDamagedText));
      return false;
    }
    m_size = static_cast<quint64>(m_file.size());
    if (!FindEnd(error) || !ReadDirectory(error) || !ReadLocalHeaders(error)) {
      if (error.isEmpty()) error = UiTextOfId(kLayoutDamagedText);
      return false;
    }
    std::vector<const ARCHIVELAYOUTENTRY*> byOffset;
    byOffset.reserve(m_entries.size());
    for (const ARCHIVELAYOUTENTRY& entry : m_entries) byOffset.push_back(&entry);
    std::sort(byOffset.begin(), byOffset.end(),
              [](const ARCHIVELAYOUTENTRY* a, const ARCHIVELAYOUTENTRY* b) { return a->offset < b->offset; });
    for (size_t i = 1; i < byOffset.size(); ++i) {
      if (byOffset[i - 1]->dataOffset + byOffset[i - 1]->packed <= byOffset[i]->offset) continue;
      error = UiTextOfId(kLayoutOverlapText).arg(ShownEntryName(byOffset[i - 1]->name), ShownEntryName(byOffset[i]->name));
      return false;
    }
    entries = std::move(m_entries);
    return true;
  }

private:
  bool ReadAt(quint64 offset, qint64 length, QByteArray& bytes) {
    if (offset > m_size || static_cast<quint64>(length) > m_size - offset) return false;
    if (!m_file.seek(static_cast<qint64>(offset))) return false;
    bytes = m_file.read(length);
    return bytes.size() == length;
  }

  // Whether the figures name a directory in the file before its end record: empty, or
  // beginning with a central header.
  bool PointsAtDirectory(const ENDRECORD& end) {
    if (end.directoryOffset > end.limit || end.directorySize > end.limit - end.directoryOffset) return false;
    if (end.count == 0) return true;
    QByteArray signature;
    return ReadAt(end.directoryOffset, 4, signature) && Le32(signature.constData()) == kCentralSignature;
  }

  // The end record at `at`, in its zip64 form when a locator stands before it. The short
  // figures that are not at their maximum must agree with the zip64 ones: else two readers
  // may take two directories.
  ENDREAD ReadEndAt(quint64 at, const char* record, ENDRECORD& end) {
    const quint16 count = Le16(record + 10);
    const quint32 size = Le32(record + 12);
    const quint32 offset = Le32(record + 16);
    const ENDRECORD shortForm{at, count, size, offset};
    const bool shortPoints = PointsAtDirectory(shortForm);
    QByteArray locator;
    QByteArray end64;
    if (at < static_cast<quint64>(kZip64LocatorSize) || !ReadAt(at - kZip64LocatorSize, kZip64LocatorSize, locator) ||
        Le32(locator.constData()) != kZip64LocatorSignature) {
      end = shortForm;
      return shortPoints ? ENDREAD::Good : ENDREAD::None;
    }
    const quint64 end64At = Le64(locator.constData() + 8);
    if (end64At > at - kZip64LocatorSize || !ReadAt(end64At, kZip64EndSize, end64) ||
        Le32(end64.constData()) != kZip64EndSignature)
      return shortPoints ? ENDREAD::Damaged : ENDREAD::None;
    end = {end64At, Le64(end64.constData() + 32), Le64(end64.constData() + 40), Le64(end64.constData() + 48)};
    const bool longPoints = PointsAtDirectory(end);
    if (!shortPoints && !longPoints) return ENDREAD::None;
    const bool agree = (count == kMax16 || count == end.count) && (size == kMax32 || size == end.directorySize) &&
                       (offset == kMax32 || offset == end.directoryOffset);
    return agree && longPoints ? ENDREAD::Good : ENDREAD::Damaged;
  }

  // The end of the central directory, searched in the file's tail past a comment of any
  // length. Exactly one record there may point at a directory: one in the comment of another
  // would let the ZIP library read one directory and this reader another.
  bool FindEnd(QString& error) {
    const quint64 tailSize = std::min<quint64>(m_size, kEndSize + kMaxCommentSize + kZip64LocatorSize);
    QByteArray tail;
    if (tailSize < static_cast<quint64>(kEndSize) || !ReadAt(m_size - tailSize, static_cast<qint64>(tailSize), tail))
      return false;
    const quint64 tailBegin = m_size - tailSize;
    int found = 0;
    ENDREAD chosen = ENDREAD::None;
    for (qsizetype at = tail.size() - kEndSize; at >= 0; --at) {
      if (Le32(tail.constData() + at) != kEndSignature) continue;
      ENDRECORD end;
      const ENDREAD read = ReadEndAt(tailBegin + static_cast<quint64>(at), tail.constData() + at, end);
      if (read == ENDREAD::None) continue;
      if (++found > 1) {
        error = UiTextOfId(kLayoutTwoEndsText);
        return false;
      }
      chosen = read;
      m_end = end;
    }
    return chosen == ENDREAD::Good;
  }

  bool ReadDirectory(QString& error) {
    if (m_end.count > static_cast<quint64>(CProjectArchive::kMaxEntries)) {
      error = UiTextOfId(kLayoutTooManyEntriesText).arg(m_end.count);
      return false;
    }
    const quint64 directoryEnd = m_end.directoryOffset + m_end.directorySize;
    if (!m_file.seek(static_cast<qint64>(m_end.directoryOffset))) return false;
    m_entries.reserve(static_cast<size_t>(m_end.count));
    for (quint64 i = 0; i < m_end.count; ++i) {
      const QByteArray header = m_file.read(kCentralSize);
      if (header.size() != kCentralSize || Le32(header.constData()) != kCentralSignature) return false;
      const char* h = header.constData();
      const qint64 nameSize = Le16(h + 28);
      const qint64 extraSize = Le16(h + 30);
      const qint64 commentSize = Le16(h + 32);
      const QByteArray name = m_file.read(nameSize);
      const QByteArray extra = m_file.read(extraSize);
      if (name.size() != nameSize || extra.size() != extraSize || m_file.skip(commentSize) != commentSize) return false;
      if (name.contains('\0')) {
        error = UiTextOfId(kLayoutEntryRefusedText).arg(ShownEntryName(name), UiTextOfId(kLayoutNulNameText));
        return false;
      }
      ARCHIVELAYOUTENTRY entry{name, Le32(h + 42), 0, Le32(h + 20), Le32(h + 24)};
      if (!ApplyZip64Extra(extra, entry)) return false;
      if (static_cast<quint64>(m_file.pos()) > directoryEnd) return false;
      m_entries.push_back(std::move(entry));
    }
    return true;
  }

  // The figures that did not fit their short fields, in the zip64 extra field's order.
  static bool ApplyZip64Extra(const QByteArray& extra, ARCHIVELAYOUTENTRY& entry) {
    if (entry.size != kMax32 && entry.packed != kMax32 && entry.offset != kMax32) return true;
    for (qsizetype at = 0; at + 4 <= extra.size();) {
      const quint16 id = Le16(extra.constData() + at);
      const qsizetype length = Le16(extra.constData() + at + 2);
      if (at + 4 + length > extra.size()) return false;
      if (id == kZip64ExtraId) {
        qsizetype field = at + 4;
        const auto next = [&](quint64& value) {
          if (value != kMax32) return true;
          if (field + 8 > at + 4 + length) return false;
          value = Le64(extra.constData() + field);
          field += 8;
          return true;
        };
        return next(entry.size) && next(entry.packed) && next(entry.offset);
      }
      at += 4 + length;
    }
    return false;
  }

  // Each entry: the local header with its name and extra field and the packed data after it,
  // which must end before the central directory.
  bool ReadLocalHeaders(QString& error) {
    const quint64 directory = m_end.directoryOffset;
    for (ARCHIVELAYOUTENTRY& entry : m_entries) {
      QByteArray header;
      if (!ReadAt(entry.offset, kLocalSize, header) || Le32(header.constData()) != kLocalSignature) return false;
      entry.dataOffset = entry.offset + kLocalSize + Le16(header.constData() + 26) + Le16(header.constData() + 28);
      if (entry.dataOffset > directory || entry.packed > directory - entry.dataOffset) {
        error = UiTextOfId(kLayoutBeyondFileText).arg(ShownEntryName(entry.name));
        return false;
      }
    }
    return true;
  }

  QFile m_file;
  quint64 m_size = 0;
  ENDRECORD m_end;
  std::vector<ARCHIVELAYOUTENTRY> m_entries;
};
}  // namespace

bool ReadArchiveLayout(const QString& path, std::vector<ARCHIVELAYOUTENTRY>& entries, QString& error) {
  entries.clear();
  error.clear();
  CArchiveLayoutReader reader(path);
  return reader.Read(entries, error);
}
