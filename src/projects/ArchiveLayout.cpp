#include "projects/ArchiveLayout.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cerrno>

#include "core/LanguageStrings.h"
#include "platform/ReadableFile.h"
#include "projects/ArchiveEntryName.h"
#include "projects/CProjectArchive.h"
#include "projects/ZipHelpers.h"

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
// "its Unicode name field names another file (%1), so ZIP programs list it under different
// names", "its Unicode name field belongs to another name, ...", "it carries more than one
// Unicode name field, ...", "its Unicode name field is not valid UTF-8, ...".
constexpr int kLayoutUnicodeOtherFileText = 1700;
constexpr int kLayoutUnicodeStaleText = 1701;
constexpr int kLayoutUnicodeTwiceText = 1754;
constexpr int kLayoutUnicodeNotUtf8Text = 1755;

constexpr char kEndSignatureBytes[] = {'P', 'K', 5, 6};
constexpr quint32 kZip64EndSignature = 0x06064b50;
constexpr quint32 kZip64LocatorSignature = 0x07064b50;
constexpr quint32 kCentralSignature = 0x02014b50;
constexpr quint32 kLocalSignature = 0x04034b50;
constexpr qint64 kEndSize = 22;
constexpr qint64 kZip64LocatorSize = 20;
constexpr qint64 kZip64EndSize = 56;
constexpr qint64 kCentralSize = 46;
constexpr qint64 kLocalSize = 30;
constexpr qint64 kEndSearchSize = (1 << 16) + kEndSize;  // Python's zipfile looks this far back
constexpr quint16 kZip64ExtraId = 0x0001;
constexpr quint16 kUnicodePathExtraId = 0x7075;
constexpr quint16 kUtf8NameFlag = 0x0800;
constexpr quint16 kDataDescriptorFlag = 0x0008;
constexpr quint16 kMax16 = 0xFFFF;
constexpr quint32 kMax32 = 0xFFFFFFFF;

quint16 Le16(const char* at) { return qFromLittleEndian<quint16>(at); }
quint32 Le32(const char* at) { return qFromLittleEndian<quint32>(at); }
quint64 Le64(const char* at) { return qFromLittleEndian<quint64>(at); }

// The first extra field of `id` in `extra`, and how many there are.
int FindExtraField(const QByteArray& extra, quint16 id, QByteArray& field) {
  int found = 0;
  for (qsizetype at = 0; at + 4 <= extra.size();) {
    const qsizetype length = Le16(extra.constData() + at + 2);
    if (at + 4 + length > extra.size()) break;
    if (Le16(extra.constData() + at) == id && found++ == 0) field = extra.mid(at + 4, length);
    at += 4 + length;
  }
  return found;
}

bool IsAscii(const QByteArray& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsUtf8(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  (void)utf8(bytes);
  return !utf8.hasError();
}

// Whether the sizes a local header states agree with the directory's. A size at its 32-bit
// maximum stands in the local zip64 extra field: the unpacked size first, then the packed one,
// as APPNOTE and the ZIP library read it; unzip takes the figures one after the other for the
// sizes at their maximum, so a packed size alone at its maximum is read from either place, and
// both must agree.
template <typename AGREE>
bool LocalSizesAgree(const char* header, const QByteArray& extra, const ARCHIVELAYOUTENTRY& entry, const AGREE& agree) {
  const quint32 packed = Le32(header + 18);
  const quint32 size = Le32(header + 22);
  if (packed != kMax32 && size != kMax32) return agree(packed, entry.packed) && agree(size, entry.size);
  QByteArray field;
  FindExtraField(extra, kZip64ExtraId, field);
  const auto slot = [&](qsizetype index, quint64 central) {
    return field.size() >= (index + 1) * 8 && agree(Le64(field.constData() + index * 8), central);
  };
  if (size == kMax32) return slot(0, entry.size) && (packed == kMax32 ? slot(1, entry.packed) : agree(packed, entry.packed));
  return agree(size, entry.size) && slot(0, entry.packed) && (field.size() < 16 || slot(1, entry.packed));
}

// Where the local header (30 bytes) with its name and extra field disagrees with the entry of
// the directory. With a data descriptor (flag bit 3) the CRC and sizes follow the data, and
// the local header may state 0 in their place.
LOCALHEADERFIELD LocalHeaderDisagreement(const char* header, QByteArrayView name, const QByteArray& extra,
                                         const ARCHIVELAYOUTENTRY& entry) {
  if (Le16(header + 8) != entry.method) return LOCALHEADERFIELD::Method;
  if (name != QByteArrayView(entry.storedName)) return LOCALHEADERFIELD::Name;
  const quint16 flags = Le16(header + 6);
  if (flags != entry.flags) return LOCALHEADERFIELD::Flags;
  const bool described = (flags & kDataDescriptorFlag) != 0;
  const auto agree = [described](quint64 local, quint64 central) { return local == central || (described && local == 0); };
  if (!LocalSizesAgree(header, extra, entry, agree)) return LOCALHEADERFIELD::Size;
  if (!agree(Le32(header + 14), entry.crc)) return LOCALHEADERFIELD::Crc;
  return LOCALHEADERFIELD::None;
}

// What the end record states about the directory, the zip64 figures applied.
struct ENDRECORD {
  quint64 count = 0;
  quint64 directorySize = 0;
  quint64 directoryOffset = 0;  // from the archive's first byte, which may follow other bytes
};

class CArchiveLayoutReader {
public:
  explicit CArchiveLayoutReader(const QString& path) : m_file(path) {}

  bool Read(std::vector<ARCHIVELAYOUTENTRY>& entries, QString& error) {
    QString reason;
    if (!OpenFileForReading(m_file, &reason)) {
      error = UiTextOfId(kLayoutCannotReadText).arg(m_file.fileName(), reason);
      return false;
    }
    m_size = static_cast<quint64>(m_file.size());
    if (!FindEnd() || !ReadDirectory(error) || !ReadLocalHeaders(error)) {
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
      error = UiTextOfId(kLayoutOverlapText)
                  .arg(ShownArchiveEntryName(byOffset[i - 1]->name), ShownArchiveEntryName(byOffset[i]->name));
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

  // The end record as unzip and Python's zipfile take it: the last 22 bytes of the file when
  // they are an end record without a comment, else the last end signature in the file,
  // searched backwards from the end through the tail a comment may fill (Python looks no
  // further than 65,558 bytes back). Signature bytes before it, in an entry's data or in a
  // comment, are data, not a record. The record must be whole, its comment must lie in the
  // file, and it must describe a single disk, as the ZIP library and unzip require.
  // The directory ends where the end record, or its zip64 form, begins: that is where Python
  // and unzip look for it, so that bytes in front of the archive shift every offset alike.
  bool FindEnd() {
    const quint64 tailSize = std::min<quint64>(m_size, kEndSearchSize);
    QByteArray tail;
    if (!ReadAt(m_size - tailSize, static_cast<qint64>(tailSize), tail)) return false;
    const QByteArray signature = QByteArray::fromRawData(kEndSignatureBytes, 4);
    // A record without a comment right at the end comes first: the signature may also stand in
    // its own offset field (a directory at byte 0x06054B50), later in the file than the record.
    const qsizetype last = tail.size() - kEndSize;
    const bool plainEnd = last >= 0 && tail.mid(last, 4) == signature && Le16(tail.constData() + last + 20) == 0;
    const qsizetype found = plainEnd ? last : tail.lastIndexOf(signature);
    if (found < 0 || tail.size() - found < kEndSize) return false;
    const quint64 at = m_size - tailSize + static_cast<quint64>(found);
    const char* record = tail.constData() + found;
    if (static_cast<quint64>(Le16(record + 20)) > m_size - at - kEndSize) return false;
    const quint16 count = Le16(record + 10);
    if (Le16(record + 4) != 0 || Le16(record + 6) != 0 || Le16(record + 8) != count) return false;
    m_end = {count, Le32(record + 12), Le32(record + 16)};
    quint64 directoryEnd = at;
    QByteArray locator;
    const bool zip64 = at >= static_cast<quint64>(kZip64LocatorSize) &&
                       ReadAt(at - kZip64LocatorSize, kZip64LocatorSize, locator) &&
                       Le32(locator.constData()) == kZip64LocatorSignature;
    if (zip64) {
      if (!ReadZip64End(at, locator)) return false;
      directoryEnd = at - kZip64LocatorSize - kZip64EndSize;
    }
    if (m_end.directorySize > directoryEnd || m_end.directoryOffset > directoryEnd - m_end.directorySize) return false;
    m_begin = directoryEnd - m_end.directorySize - m_end.directoryOffset;
    // The locator names the zip64 end record from the archive's first byte: right behind the
    // directory, where Python reads it.
    return !zip64 || Le64(locator.constData() + 8) == m_end.directoryOffset + m_end.directorySize;
  }

  // The zip64 end record in front of the locator before the end record at `at`. Its figures
  // replace the short ones, which must agree with them where they are not at their maximum:
  // else two readers may take two directories.
  bool ReadZip64End(quint64 at, const QByteArray& locator) {
    QByteArray end64;
    if (Le32(locator.constData() + 4) != 0 || Le32(locator.constData() + 16) != 1) return false;
    if (at < static_cast<quint64>(kZip64LocatorSize + kZip64EndSize) ||
        !ReadAt(at - kZip64LocatorSize - kZip64EndSize, kZip64EndSize, end64))
      return false;
    const char* e = end64.constData();
    if (Le32(e) != kZip64EndSignature || Le64(e + 4) != kZip64EndSize - 12 || Le32(e + 16) != 0 || Le32(e + 20) != 0 ||
        Le64(e + 24) != Le64(e + 32))
      return false;
    const ENDRECORD end{Le64(e + 32), Le64(e + 40), Le64(e + 48)};
    const bool agree = (m_end.count == kMax16 || m_end.count == end.count) &&
                       (m_end.directorySize == kMax32 || m_end.directorySize == end.directorySize) &&
                       (m_end.directoryOffset == kMax32 || m_end.directoryOffset == end.directoryOffset);
    m_end = end;
    return agree;
  }

  bool ReadDirectory(QString& error) {
    if (m_end.count > static_cast<quint64>(CProjectArchive::kMaxEntries)) {
      error = UiTextOfId(kLayoutTooManyEntriesText).arg(m_end.count);
      return false;
    }
    const quint64 directory = m_begin + m_end.directoryOffset;
    const quint64 directoryEnd = directory + m_end.directorySize;
    if (!m_file.seek(static_cast<qint64>(directory))) return false;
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
      ARCHIVELAYOUTENTRY entry{name, name, Le32(h + 42), 0, Le32(h + 20), Le32(h + 24)};
      entry.method = Le16(h + 10);
      entry.flags = Le16(h + 8);
      entry.crc = Le32(h + 16);
      entry.system = static_cast<quint8>(Le16(h + 4) >> 8);
      entry.attributes = Le32(h + 38);
      if (!ApplyUnicodePath(extra, entry, error)) return false;
      if (entry.name.contains('\0')) {
        error = UiTextOfId(kLayoutEntryRefusedText).arg(ShownArchiveEntryName(entry.name), UiTextOfId(kLayoutNulNameText));
        return false;
      }
      if (!ApplyZip64Extra(extra, entry)) return false;
      if (static_cast<quint64>(m_file.pos()) > directoryEnd) return false;
      m_entries.push_back(std::move(entry));
    }
    // The stated entries fill the stated size exactly: Python reads headers as long as the size
    // lasts, the others as many as the count says.
    return static_cast<quint64>(m_file.pos()) == directoryEnd;
  }

  // The name from an Info-ZIP Unicode Path extra field, which Info-ZIP and WinZip add to a name
  // they store in code page 437 (or as it is on Unix): the ZIP library and unzip list the
  // entry under the field's name whenever the field's CRC is that of the stored name and the
  // field names something, and ignore the field otherwise; of two fields the library takes
  // the first, unzip the last; Python's zipfile lists the stored name. The field is taken
  // when it names the stored name in UTF-8; refused, with the reason, when the readers would
  // list the entry under different names: a second field, a field that names another file or
  // is no UTF-8 (unzip writes its bytes as they are), or one whose CRC belongs to another name
  // while the stored name is read differently by the readers (unzip writes its bytes as they
  // are, the others read them in code page 437).
  static bool ApplyUnicodePath(const QByteArray& extra, ARCHIVELAYOUTENTRY& entry, QString& error) {
    QByteArray field;
    const int found = FindExtraField(extra, kUnicodePathExtraId, field);
    if (found == 0) return true;
    const bool utf8Flag = (entry.flags & kUtf8NameFlag) != 0;
    const QString storedText = utf8Flag ? QString::fromUtf8(entry.name) : DecodeCodePage437(entry.name);
    const QString stored = ShownArchiveEntryName(storedText);
    const auto refuse = [&error](const QString& shown, const QString& why) {
      error = UiTextOfId(kLayoutEntryRefusedText).arg(shown, why);
      return false;
    };
    if (found > 1) return refuse(stored, UiTextOfId(kLayoutUnicodeTwiceText));
    // The readers pass over a field of another version, too short to carry a CRC, or empty.
    if (field.size() <= 5 || field.at(0) != 1) return true;
    const QByteArray listed = field.mid(5);
    const auto crc = static_cast<quint32>(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(entry.name.constData()),
                                                static_cast<uInt>(entry.name.size())));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString listedText = utf8(listed);
    if (Le32(field.constData() + 1) != crc) {
      if (IsAscii(entry.name) || (utf8Flag && IsUtf8(entry.name))) return true;
      return refuse(stored, UiTextOfId(kLayoutUnicodeStaleText));
    }
    if (utf8.hasError()) return refuse(stored, UiTextOfId(kLayoutUnicodeNotUtf8Text));
    if (listed.contains('\0')) return refuse(ShownArchiveEntryName(listedText), UiTextOfId(kLayoutNulNameText));
    if (listed != entry.name && (utf8Flag || listedText != storedText))
      return refuse(stored, UiTextOfId(kLayoutUnicodeOtherFileText).arg(ShownArchiveEntryName(listedText)));
    entry.name = listed;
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
  // which must end before the central directory; where the local header disagrees with the
  // directory is recorded.
  // Offsets are stated from the archive's first byte; from here on they count from the file's.
  bool ReadLocalHeaders(QString& error) {
    const quint64 directory = m_begin + m_end.directoryOffset;
    for (ARCHIVELAYOUTENTRY& entry : m_entries) {
      if (entry.offset > directory - m_begin) return false;
      entry.offset += m_begin;
      // One buffer for every header, its name and its extra field, each at most 64 KiB.
      char* const header = m_local.data();
      if (entry.offset > m_size || kLocalSize > m_size - entry.offset || !m_file.seek(static_cast<qint64>(entry.offset)) ||
          m_file.read(header, kLocalSize) != kLocalSize || Le32(header) != kLocalSignature)
        return false;
      const qint64 nameSize = Le16(header + 26);
      const qint64 extraSize = Le16(header + 28);
      entry.dataOffset = entry.offset + kLocalSize + nameSize + extraSize;
      if (entry.dataOffset > directory || entry.packed > directory - entry.dataOffset) {
        error = UiTextOfId(kLayoutBeyondFileText).arg(ShownArchiveEntryName(entry.name));
        return false;
      }
      if (m_file.read(header + kLocalSize, nameSize + extraSize) != nameSize + extraSize) return false;
      const QByteArrayView localName(header + kLocalSize, nameSize);
      const QByteArray extra = QByteArray::fromRawData(header + kLocalSize + nameSize, extraSize);
      entry.localDisagrees = LocalHeaderDisagreement(header, localName, extra, entry);
      if (entry.localDisagrees == LOCALHEADERFIELD::Name) entry.localName = localName.toByteArray();
    }
    return true;
  }

  QFile m_file;
  quint64 m_size = 0;
  quint64 m_begin = 0;  // the bytes in front of the archive
  ENDRECORD m_end;
  std::vector<ARCHIVELAYOUTENTRY> m_entries;
  std::vector<char> m_local = std::vector<char>(kLocalSize + 2 * kMax16);
};
}  // namespace

bool ReadArchiveLayout(const QString& path, std::vector<ARCHIVELAYOUTENTRY>& entries, QString& error) {
  entries.clear();
  error.clear();
  CArchiveLayoutReader reader(path);
  return reader.Read(entries, error);
}
