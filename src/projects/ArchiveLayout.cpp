#include "projects/ArchiveLayout.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <vector>

#include "core/LanguageStrings.h"
#include "projects/ArchiveEntryName.h"
#include "projects/CProjectArchive.h"

namespace {
// "The entry "%1" is refused: %2", "its name holds a NUL byte", "the entries "%1" and "%2"
// overlap ...", "the archive is damaged ...", "%1 cannot be read: %2", "the entry "%1" states
// more packed data than the archive holds", "the archive holds too many entries (%1)".
constexpr int kLayoutEntryRefusedText = 1445;
constexpr int kLayoutNulNameText = 1448;
constexpr int kLayoutOverlapText = 1453;
constexpr int kLayoutDamagedText = 1454;
constexpr int kLayoutCannotReadText = 1462;
constexpr int kLayoutBeyondFileText = 1469;
constexpr int kLayoutTooManyEntriesText = 1452;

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

struct ARCHIVESPAN {
  quint64 begin = 0;   // the local header
  quint64 packed = 0;  // the packed data's stated size
  quint64 end = 0;     // just past the packed data
  QByteArray name;
};

quint16 Le16(const char* at) { return qFromLittleEndian<quint16>(at); }
quint32 Le32(const char* at) { return qFromLittleEndian<quint32>(at); }
quint64 Le64(const char* at) { return qFromLittleEndian<quint64>(at); }

// An entry name as the user may read it, a NUL byte shown as "\0".
QString ShownEntryName(const QByteArray& raw) {
  QByteArray shown = raw;
  shown.replace('\0', "\\0");
  return DecodeArchiveEntryName(shown);
}

class CArchiveLayoutReader {
public:
  explicit CArchiveLayoutReader(const QString& path) : m_file(path) {}

  bool Check(qint64& entryCount, QString& error) {
    if (!m_file.open(QIODevice::ReadOnly)) {
      error = UiTextOfId(kLayoutCannotReadText).arg(m_file.fileName(), m_file.errorString());
      return false;
    }
    m_size = static_cast<quint64>(m_file.size());
    if (!ReadEnd() || !ReadDirectory(error) || !ReadLocalHeaders(error)) {
      if (error.isEmpty()) error = UiTextOfId(kLayoutDamagedText);
      return false;
    }
    entryCount = static_cast<qint64>(m_spans.size());
    std::sort(m_spans.begin(), m_spans.end(),
              [](const ARCHIVESPAN& a, const ARCHIVESPAN& b) { return a.begin < b.begin; });
    for (size_t i = 1; i < m_spans.size(); ++i) {
      if (m_spans[i - 1].end <= m_spans[i].begin) continue;
      error = UiTextOfId(kLayoutOverlapText).arg(ShownEntryName(m_spans[i - 1].name), ShownEntryName(m_spans[i].name));
      return false;
    }
    return true;
  }

private:
  bool ReadAt(quint64 offset, qint64 length, QByteArray& bytes) {
    if (offset > m_size || static_cast<quint64>(length) > m_size - offset) return false;
    if (!m_file.seek(static_cast<qint64>(offset))) return false;
    bytes = m_file.read(length);
    return bytes.size() == length;
  }

  // The end of the central directory, searched from the file's end past a comment of any
  // length; then its zip64 form when the short one cannot hold the figures.
  bool ReadEnd() {
    const quint64 tailSize = std::min<quint64>(m_size, kEndSize + kMaxCommentSize);
    QByteArray tail;
    if (tailSize < static_cast<quint64>(kEndSize) || !ReadAt(m_size - tailSize, static_cast<qint64>(tailSize), tail))
      return false;
    qsizetype at = tail.size() - kEndSize;
    for (; at >= 0; --at)
      if (Le32(tail.constData() + at) == kEndSignature) break;
    if (at < 0) return false;
    const char* end = tail.constData() + at;
    m_endOffset = m_size - tailSize + static_cast<quint64>(at);
    m_count = Le16(end + 10);
    m_directorySize = Le32(end + 12);
    m_directoryOffset = Le32(end + 16);
    if (m_count != 0xFFFF && m_directorySize != 0xFFFFFFFF && m_directoryOffset != 0xFFFFFFFF) return true;
    QByteArray locator;
    if (m_endOffset < static_cast<quint64>(kZip64LocatorSize) ||
        !ReadAt(m_endOffset - kZip64LocatorSize, kZip64LocatorSize, locator) ||
        Le32(locator.constData()) != kZip64LocatorSignature)
      return false;
    QByteArray end64;
    if (!ReadAt(Le64(locator.constData() + 8), kZip64EndSize, end64) || Le32(end64.constData()) != kZip64EndSignature)
      return false;
    m_endOffset = Le64(locator.constData() + 8);
    m_count = Le64(end64.constData() + 32);
    m_directorySize = Le64(end64.constData() + 40);
    m_directoryOffset = Le64(end64.constData() + 48);
    return true;
  }

  bool ReadDirectory(QString& error) {
    if (m_count > static_cast<quint64>(CProjectArchive::kMaxEntries)) {
      error = UiTextOfId(kLayoutTooManyEntriesText).arg(m_count);
      return false;
    }
    if (m_directoryOffset > m_endOffset || m_directorySize > m_endOffset - m_directoryOffset) return false;
    if (!m_file.seek(static_cast<qint64>(m_directoryOffset))) return false;
    m_spans.reserve(static_cast<size_t>(m_count));
    for (quint64 i = 0; i < m_count; ++i) {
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
      quint64 packed = Le32(h + 20);
      quint64 offset = Le32(h + 42);
      if (!ApplyZip64Extra(extra, Le32(h + 24) == 0xFFFFFFFF, packed, offset)) return false;
      if (static_cast<quint64>(m_file.pos()) > m_directoryOffset + m_directorySize) return false;
      m_spans.push_back({offset, packed, 0, name});
    }
    return true;
  }

  // The figures that did not fit their short fields, in the zip64 extra field's order.
  static bool ApplyZip64Extra(const QByteArray& extra, bool sizeFollows, quint64& packed, quint64& offset) {
    if (packed != 0xFFFFFFFF && offset != 0xFFFFFFFF) return true;
    for (qsizetype at = 0; at + 4 <= extra.size();) {
      const quint16 id = Le16(extra.constData() + at);
      const qsizetype length = Le16(extra.constData() + at + 2);
      if (at + 4 + length > extra.size()) return false;
      if (id == kZip64ExtraId) {
        qsizetype field = at + 4;
        const auto next = [&](quint64& value) {
          if (field + 8 > at + 4 + length) return false;
          value = Le64(extra.constData() + field);
          field += 8;
          return true;
        };
        quint64 size = 0;
        if (sizeFollows && !next(size)) return false;
        if (packed == 0xFFFFFFFF && !next(packed)) return false;
        if (offset == 0xFFFFFFFF && !next(offset)) return false;
        return true;
      }
      at += 4 + length;
    }
    return false;
  }

  // Each span: the local header with its name and extra field and the packed data after it,
  // which must end before the central directory.
  bool ReadLocalHeaders(QString& error) {
    for (ARCHIVESPAN& span : m_spans) {
      QByteArray header;
      if (!ReadAt(span.begin, kLocalSize, header) || Le32(header.constData()) != kLocalSignature) return false;
      const quint64 dataBegin = span.begin + kLocalSize + Le16(header.constData() + 26) + Le16(header.constData() + 28);
      if (dataBegin > m_directoryOffset || span.packed > m_directoryOffset - dataBegin) {
        error = UiTextOfId(kLayoutBeyondFileText).arg(ShownEntryName(span.name));
        return false;
      }
      span.end = dataBegin + span.packed;
    }
    return true;
  }

  QFile m_file;
  quint64 m_size = 0;
  quint64 m_endOffset = 0;
  quint64 m_count = 0;
  quint64 m_directorySize = 0;
  quint64 m_directoryOffset = 0;
  std::vector<ARCHIVESPAN> m_spans;
};
}  // namespace

bool CheckArchiveLayout(const QString& path, qint64& entryCount, QString& error) {
  entryCount = 0;
  error.clear();
  CArchiveLayoutReader reader(path);
  return reader.Check(entryCount, error);
}
