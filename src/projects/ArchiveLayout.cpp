#include "projects/ArchiveLayout.h"

#include <QStringDecoder>
#include <QtEndian>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>

#include "core/LanguageStrings.h"
#include "platform/ReadableFile.h"
#include "projects/ArchiveEntryName.h"
#include "projects/ArchiveFileBlocks.h"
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
// "it is encrypted", "its name is flagged as UTF-8 but is not valid UTF-8", "its comment is
// flagged as UTF-8 but is not valid UTF-8 or holds control characters", "its extra fields are
// damaged (one runs past their end)", "its zip64 extra field is missing or does not fit the
// figures it must hold", "its position in the archive's directory leads to no local header".
constexpr int kLayoutEncryptedText = 1756;
constexpr int kLayoutNameNotUtf8Text = 1848;
constexpr int kLayoutCommentNotUtf8Text = 1849;
constexpr int kLayoutExtraDamagedText = 1850;
constexpr int kLayoutZip64FieldText = 1851;
constexpr int kLayoutNoLocalHeaderText = 1852;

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

// Whether the extra fields fill `extra` as the ZIP library reads them: each field within the
// block, at most three zero bytes after the last (the padding Android's zipalign writes).
bool ExtraFieldsWhole(const QByteArray& extra) {
  qsizetype at = 0;
  while (extra.size() - at >= 4) {
    const qsizetype length = Le16(extra.constData() + at + 2);
    if (length > extra.size() - at - 4) return false;
    at += 4 + length;
  }
  return std::all_of(extra.begin() + at, extra.end(), [](char c) { return c == 0; });
}

// Whether the ZIP library takes `text`, flagged as UTF-8, for UTF-8: printable ASCII, CR, LF and
// TAB, and sequences of a lead byte and the continuation bytes it announces.
bool LibraryTakesForUtf8(const QByteArray& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text.at(i));
    if ((byte >= 0x20 && byte < 0x80) || byte == '\r' || byte == '\n' || byte == '\t') continue;
    const int following = (byte & 0xE0) == 0xC0 ? 1 : (byte & 0xF0) == 0xE0 ? 2 : (byte & 0xF8) == 0xF0 ? 3 : -1;
    if (following < 0 || following > text.size() - i - 1) return false;
    for (int j = 1; j <= following; ++j)
      if ((static_cast<unsigned char>(text.at(i + j)) & 0xC0) != 0x80) return false;
    i += following;
  }
  return true;
}

bool IsAscii(const QByteArray& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsUtf8(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoder's result converts only when it is taken: discarded, nothing would be decoded.
  const QString text = utf8(bytes);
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
  explicit CArchiveLayoutReader(const QString& path) : m_path(path) {}
  ~CArchiveLayoutReader() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CArchiveLayoutReader(const CArchiveLayoutReader&) = delete;
  CArchiveLayoutReader& operator=(const CArchiveLayoutReader&) = delete;

  bool Read(std::vector<ARCHIVELAYOUTENTRY>& entries, QString& error) {
    int refused = 0;
    m_fd = OpenFileForReading(m_path, &refused);
    struct stat file {};
    if (m_fd >= 0 && ::fstat(m_fd, &file) != 0) refused = errno;
    if (m_fd < 0 || refused != 0) {
      error = UiTextOfId(kLayoutCannotReadText).arg(m_path, FileReadFailureReason(refused));
      return false;
    }
    m_blocks.SetFile(m_fd);
    m_size = static_cast<quint64>(file.st_size);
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
  // Reads `length` bytes at `offset` into `data`; false when the file holds fewer or the read
  // fails.
  bool ReadAt(quint64 offset, qint64 length, char* data) {
    if (offset > m_size || static_cast<quint64>(length) > m_size - offset) return false;
    return m_blocks.ReadAt(data, static_cast<quint64>(length), offset) == length;
  }
  bool ReadAt(quint64 offset, qint64 length, QByteArray& bytes) {
    bytes.resize(length);
    return ReadAt(offset, length, bytes.data());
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
    m_entries.reserve(static_cast<size_t>(m_end.count));
    quint64 at = directory;
    // The extra field and the comment of one entry at a time.
    QByteArray extra;
    QByteArray comment;
    for (quint64 i = 0; i < m_end.count; ++i) {
      char h[kCentralSize];
      if (!ReadAt(at, kCentralSize, h) || Le32(h) != kCentralSignature) return false;
      const qint64 nameSize = Le16(h + 28);
      const qint64 extraSize = Le16(h + 30);
      const qint64 commentSize = Le16(h + 32);
      at += kCentralSize;
      QByteArray name;
      if (!ReadAt(at, nameSize, name) || !ReadAt(at + nameSize, extraSize, extra) ||
          !ReadAt(at + nameSize + extraSize, commentSize, comment))
        return false;
      at += nameSize + extraSize + commentSize;
      if (at > directoryEnd) return false;
      ARCHIVELAYOUTENTRY entry{name, name, Le32(h + 42), 0, Le32(h + 20), Le32(h + 24)};
      entry.method = Le16(h + 10);
      entry.flags = Le16(h + 8);
      entry.crc = Le32(h + 16);
      entry.system = static_cast<quint8>(Le16(h + 4) >> 8);
      entry.attributes = Le32(h + 38);
      if (!CheckEntry(extra, comment, Le16(h + 34), entry, error)) return false;
      m_entries.push_back(std::move(entry));
    }
    // The stated entries fill the stated size exactly: Python reads headers as long as the size
    // lasts, the others as many as the count says.
    return at == directoryEnd;
  }

  // One entry of the directory, each fault refused naming the entry and why, before the ZIP
  // library reads the directory and refuses the whole archive for it, or the readers take the
  // entry differently: extra fields that run past their block; a name flagged as UTF-8 that is
  // none (Python refuses the archive, unzip writes the bytes), a comment so flagged that the
  // library does not take for UTF-8; the name the Unicode Path field gives (ApplyUnicodePath);
  // a NUL byte in the name; a name that unzip writes otherwise (UnzipWritesNameAsListed);
  // encryption, by its flag or WinZip's AES method, which no reader unpacks without the password
  // (the library refuses the archive for an AES entry without its AES field); a figure at its
  // 32-bit maximum whose zip64 field is missing or does not fit (ApplyZip64Extra).
  // `disk` is the entry's disk number.
  static bool CheckEntry(const QByteArray& extra, const QByteArray& comment, quint16 disk, ARCHIVELAYOUTENTRY& entry,
                         QString& error) {
    const auto refuse = [&](const QString& why) {
      error = UiTextOfId(kLayoutEntryRefusedText).arg(ShownArchiveEntryName(entry.name), why);
      return false;
    };
    if (!ExtraFieldsWhole(extra)) return refuse(UiTextOfId(kLayoutExtraDamagedText));
    if ((entry.flags & kUtf8NameFlag) != 0) {
      if (!IsUtf8(entry.name)) return refuse(UiTextOfId(kLayoutNameNotUtf8Text));
      if (!LibraryTakesForUtf8(comment)) return refuse(UiTextOfId(kLayoutCommentNotUtf8Text));
    }
    if (!ApplyUnicodePath(extra, entry, error)) return false;
    if (entry.name.contains('\0')) return refuse(UiTextOfId(kLayoutNulNameText));
    if (QString why; !UnzipWritesNameAsListed(entry.name, why)) return refuse(why);
    if ((entry.flags & kZipEncryptedFlag) != 0 || entry.method == kZipAesMethod) return refuse(UiTextOfId(kLayoutEncryptedText));
    if (!ApplyZip64Extra(extra, disk, entry)) return refuse(UiTextOfId(kLayoutZip64FieldText));
    return true;
  }

  // The name from an Info-ZIP Unicode Path extra field, which Info-ZIP and WinZip add (version
  // 1) to a name they store in code page 437 (or as it is on Unix): the ZIP library lists the
  // entry under the field's name when the field is of version 1, its CRC is that of the stored
  // name and it names something; unzip does so for a field of version 0 or 1 unless the name is
  // flagged as UTF-8; both ignore the field otherwise; of two fields the library takes the
  // first, unzip the last; Python's zipfile lists the stored name. A field of version 1 is taken
  // when it names the stored name in UTF-8. Refused, with the reason, where the readers would
  // list or write the entry under different names: a second field; a field that names another
  // file than the others list (for one of version 0, which only unzip reads, the stored name as
  // the library lists it and this program reads it) or is no UTF-8 (unzip writes its bytes as
  // they are); one of version 1 whose CRC belongs to another name while the stored name is read
  // differently by the readers (unzip writes its bytes as they are, the others read them in code
  // page 437).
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
    // The readers pass over a field of a later version, too short to carry a CRC, or empty.
    if (field.size() <= 5 || static_cast<unsigned char>(field.at(0)) > 1) return true;
    const bool unzipOnly = field.at(0) == 0;
    if (unzipOnly && utf8Flag) return true;
    const QByteArray listed = field.mid(5);
    const auto crc = static_cast<quint32>(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(entry.name.constData()),
                                                static_cast<uInt>(entry.name.size())));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString listedText = utf8(listed);
    if (Le32(field.constData() + 1) != crc) {
      if (unzipOnly || IsAscii(entry.name) || (utf8Flag && IsUtf8(entry.name))) return true;
      return refuse(stored, UiTextOfId(kLayoutUnicodeStaleText));
    }
    if (listed == entry.name) return true;
    if (utf8.hasError()) return refuse(stored, UiTextOfId(kLayoutUnicodeNotUtf8Text));
    if (listed.contains('\0')) return refuse(ShownArchiveEntryName(listedText), UiTextOfId(kLayoutNulNameText));
    const QString othersList = unzipOnly ? DecodeArchiveEntryName(entry.name) : storedText;
    if (utf8Flag || listedText != othersList)
      return refuse(stored, UiTextOfId(kLayoutUnicodeOtherFileText).arg(ShownArchiveEntryName(listedText)));
    if (!unzipOnly) entry.name = listed;
    return true;
  }

  // The figures that did not fit their short fields, from the first zip64 extra field: the
  // unpacked size, the packed size and the offset where they stand at their 32-bit maximum,
  // then the disk number where it stands at its 16-bit maximum. Without a figure at its
  // maximum the field is not read; else it must hold exactly those figures, as the ZIP library
  // requires.
  static bool ApplyZip64Extra(const QByteArray& extra, quint16 disk, ARCHIVELAYOUTENTRY& entry) {
    if (entry.size != kMax32 && entry.packed != kMax32 && entry.offset != kMax32) return true;
    QByteArray field;
    if (FindExtraField(extra, kZip64ExtraId, field) == 0) return false;
    const qsizetype needed = (entry.size == kMax32 ? 8 : 0) + (entry.packed == kMax32 ? 8 : 0) +
                             (entry.offset == kMax32 ? 8 : 0) + (disk == kMax16 ? 4 : 0);
    if (field.size() != needed) return false;
    qsizetype at = 0;
    for (quint64* value : {&entry.size, &entry.packed, &entry.offset}) {
      if (*value != kMax32) continue;
      *value = Le64(field.constData() + at);
      at += 8;
    }
    return true;
  }

  // Each entry: the local header with its name and extra field and the packed data after it,
  // which must end before the central directory; where the local header disagrees with the
  // directory is recorded.
  // Offsets are stated from the archive's first byte; from here on they count from the file's.
  bool ReadLocalHeaders(QString& error) {
    const quint64 directory = m_begin + m_end.directoryOffset;
    for (ARCHIVELAYOUTENTRY& entry : m_entries) {
      const auto noLocalHeader = [&] {
        error = UiTextOfId(kLayoutEntryRefusedText).arg(ShownArchiveEntryName(entry.name), UiTextOfId(kLayoutNoLocalHeaderText));
        return false;
      };
      if (entry.offset > directory - m_begin || static_cast<quint64>(kLocalSize) > directory - m_begin - entry.offset)
        return noLocalHeader();
      entry.offset += m_begin;
      // One buffer for every header, its name and its extra field, each at most 64 KiB.
      char* const header = m_local.data();
      if (!ReadAt(entry.offset, kLocalSize, header)) return false;
      if (Le32(header) != kLocalSignature) return noLocalHeader();
      const qint64 nameSize = Le16(header + 26);
      const qint64 extraSize = Le16(header + 28);
      entry.dataOffset = entry.offset + kLocalSize + nameSize + extraSize;
      if (entry.dataOffset > directory || entry.packed > directory - entry.dataOffset) {
        error = UiTextOfId(kLayoutBeyondFileText).arg(ShownArchiveEntryName(entry.name));
        return false;
      }
      if (!ReadAt(entry.offset + kLocalSize, nameSize + extraSize, header + kLocalSize)) return false;
      const QByteArrayView localName(header + kLocalSize, nameSize);
      const QByteArray extra = QByteArray::fromRawData(header + kLocalSize + nameSize, extraSize);
      entry.localDisagrees = LocalHeaderDisagreement(header, localName, extra, entry);
      if (entry.localDisagrees == LOCALHEADERFIELD::Name) entry.localName = localName.toByteArray();
    }
    return true;
  }

  QString m_path;
  int m_fd = -1;
  // The directory's entries and the local headers, a few bytes each, are read from blocks.
  CArchiveFileBlocks m_blocks;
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
