#pragma once
// ZIP files written byte by byte, so that a test can make what no ZIP writer makes: entries
// whose stated sizes lie, entries that share packed data, names with a NUL byte. Each file is a
// run of local headers with their data, the central directory and its end record.
#include <QByteArray>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <vector>

// One entry as it stands in both of its headers.
struct HANDMADEENTRY {
  QByteArray name;
  QByteArray packed;         // the bytes after the local header
  quint32 crc = 0;
  quint32 size = 0;          // the stated size once unpacked
  quint32 statedPacked = 0;  // the stated packed size
  quint16 method = 8;        // deflate
};

inline void AppendLe16(QByteArray& bytes, quint16 value) {
  char le[2];
  qToLittleEndian(value, le);
  bytes.append(le, 2);
}
inline void AppendLe32(QByteArray& bytes, quint32 value) {
  char le[4];
  qToLittleEndian(value, le);
  bytes.append(le, 4);
}

// Raw deflate (no zlib header) of `size` zero bytes, at the highest level, by zlib's
// run-length strategy, which packs zeros as small as the default one, six times as fast.
inline QByteArray DeflatedZeros(qint64 size) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_RLE);
  const QByteArray block(1 << 20, '\0');
  QByteArray out;
  char buffer[1 << 16];
  for (qint64 left = size;;) {
    const qint64 now = std::min<qint64>(left, block.size());
    left -= now;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.constData()));
    stream.avail_in = static_cast<uInt>(now);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int status = Z_OK;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      status = deflate(&stream, flush);
      out.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
    } while (stream.avail_out == 0);
    if (left == 0 && status == Z_STREAM_END) break;
  }
  deflateEnd(&stream);
  return out;
}

// The CRC-32 of `size` zero bytes.
inline quint32 CrcOfZeros(qint64 size) {
  const QByteArray block(1 << 20, '\0');
  uLong crc = crc32(0, nullptr, 0);
  for (qint64 left = size; left > 0; left -= block.size())
    crc = crc32(crc, reinterpret_cast<const Bytef*>(block.constData()), static_cast<uInt>(std::min<qint64>(left, block.size())));
  return static_cast<quint32>(crc);
}

inline quint32 CrcOf(const QByteArray& bytes) {
  return static_cast<quint32>(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.constData()),
                                    static_cast<uInt>(bytes.size())));
}

// A stored entry: its content as it is.
inline HANDMADEENTRY StoredEntry(const QByteArray& name, const QByteArray& content) {
  return {name, content, CrcOf(content), static_cast<quint32>(content.size()), static_cast<quint32>(content.size()), 0};
}

// An entry of `size` deflated zero bytes, stating their real sizes.
inline HANDMADEENTRY ZerosEntry(const QByteArray& name, qint64 size) {
  const QByteArray packed = DeflatedZeros(size);
  return {name, packed, CrcOfZeros(size), static_cast<quint32>(size), static_cast<quint32>(packed.size()), 8};
}

// The local header of an entry (no data descriptor, no extra field).
inline QByteArray LocalHeader(const HANDMADEENTRY& entry) {
  QByteArray header;
  AppendLe32(header, 0x04034b50);
  AppendLe16(header, 20);  // version needed
  AppendLe16(header, 0);   // flags
  AppendLe16(header, entry.method);
  AppendLe16(header, 0);       // time
  AppendLe16(header, 0x5a21);  // date: 2025-01-01
  AppendLe32(header, entry.crc);
  AppendLe32(header, entry.statedPacked);
  AppendLe32(header, entry.size);
  AppendLe16(header, static_cast<quint16>(entry.name.size()));
  AppendLe16(header, 0);
  return header + entry.name;
}

// The central directory of `entries`, each entry's local header at its offset in `at`; the
// last entry's header carries `lastComment`.
inline QByteArray CentralDirectory(const std::vector<HANDMADEENTRY>& entries, const std::vector<quint32>& at,
                                   const QByteArray& lastComment = {}) {
  QByteArray directory;
  for (size_t i = 0; i < entries.size(); ++i) {
    const HANDMADEENTRY& entry = entries[i];
    const QByteArray comment = i + 1 == entries.size() ? lastComment : QByteArray();
    AppendLe32(directory, 0x02014b50);
    AppendLe16(directory, 0x031e);  // made by: UNIX, 3.0
    AppendLe16(directory, 20);
    AppendLe16(directory, 0);
    AppendLe16(directory, entry.method);
    AppendLe16(directory, 0);
    AppendLe16(directory, 0x5a21);
    AppendLe32(directory, entry.crc);
    AppendLe32(directory, entry.statedPacked);
    AppendLe32(directory, entry.size);
    AppendLe16(directory, static_cast<quint16>(entry.name.size()));
    AppendLe16(directory, 0);  // extra
    AppendLe16(directory, static_cast<quint16>(comment.size()));
    AppendLe16(directory, 0);  // disk
    AppendLe16(directory, 0);  // internal attributes
    AppendLe32(directory, 0100644u << 16);
    AppendLe32(directory, at[i]);
    directory += entry.name + comment;
  }
  return directory;
}

// The end record of a directory of `count` entries, followed by a comment of `commentSize`
// bytes that the caller appends; `disk` is the number of this disk (0 in a single file).
inline QByteArray EndRecord(quint16 count, quint32 directorySize, quint32 directoryOffset, quint16 commentSize = 0,
                            quint16 disk = 0) {
  QByteArray end;
  AppendLe32(end, 0x06054b50);
  AppendLe16(end, disk);
  AppendLe16(end, 0);
  AppendLe16(end, count);
  AppendLe16(end, count);
  AppendLe32(end, directorySize);
  AppendLe32(end, directoryOffset);
  AppendLe16(end, commentSize);
  return end;
}

// The whole file: the entries one after the other, each at the offset its central entry
// states (`offsets`, or where it lands when empty), then the central directory.
inline QByteArray HandMadeZip(const std::vector<HANDMADEENTRY>& entries, const QByteArray& body = {},
                              const std::vector<quint32>& offsets = {}) {
  QByteArray file = body;
  std::vector<quint32> at = offsets;
  if (at.empty()) {
    for (const HANDMADEENTRY& entry : entries) {
      at.push_back(static_cast<quint32>(file.size()));
      file += LocalHeader(entry) + entry.packed;
    }
  }
  const QByteArray directory = CentralDirectory(entries, at);
  const quint32 directoryOffset = static_cast<quint32>(file.size());
  return file + directory +
         EndRecord(static_cast<quint16>(entries.size()), static_cast<quint32>(directory.size()), directoryOffset);
}

// `count` entries whose packed data overlap: the data of each entry quotes the local header of
// the next in a stored deflate block and runs on into the next entry's data, down to one
// shared run of `zeros` deflated zero bytes, so that every entry unpacks to that run again
// (with the headers it quotes) while the file holds it once. `first` comes before them,
// without overlap.
inline QByteArray OverlappingZip(const HANDMADEENTRY& first, int count, qint64 zeros) {
  const QByteArray kernel = DeflatedZeros(zeros);
  std::vector<HANDMADEENTRY> entries(static_cast<size_t>(count));
  QByteArray tail = kernel;  // the packed data of entry i, built from the last entry back
  quint32 size = static_cast<quint32>(zeros);
  quint32 crc = CrcOfZeros(zeros);
  for (int i = count - 1; i >= 0; --i) {
    HANDMADEENTRY& entry = entries[static_cast<size_t>(i)];
    entry.name = QByteArray("/Load/") + QByteArray::number(i).rightJustified(4, '0') + ".TML";
    entry.crc = crc;
    entry.size = size;
    entry.statedPacked = static_cast<quint32>(tail.size());
    const QByteArray header = LocalHeader(entry);
    // What entry i - 1 holds: a stored block quoting this header, then this entry's data.
    QByteArray quote;
    quote.append('\0');
    AppendLe16(quote, static_cast<quint16>(header.size()));
    AppendLe16(quote, static_cast<quint16>(~header.size()));
    crc = static_cast<quint32>(crc32_combine(CrcOf(header), crc, size));
    size += static_cast<quint32>(header.size());
    tail = quote + header + tail;
  }
  // The file in order: every header followed by the quote of the next, the kernel last.
  QByteArray body = LocalHeader(first) + first.packed;
  std::vector<quint32> offsets = {0};
  for (int i = 0; i < count; ++i) {
    offsets.push_back(static_cast<quint32>(body.size()));
    const QByteArray header = LocalHeader(entries[static_cast<size_t>(i)]);
    body += header;
    if (i + 1 < count) {
      const QByteArray next = LocalHeader(entries[static_cast<size_t>(i) + 1]);
      body.append('\0');
      AppendLe16(body, static_cast<quint16>(next.size()));
      AppendLe16(body, static_cast<quint16>(~next.size()));
    }
  }
  body += kernel;
  std::vector<HANDMADEENTRY> all = {first};
  all.insert(all.end(), entries.begin(), entries.end());
  return HandMadeZip(all, body, offsets);
}

// Two directories of the same entries: `data`, /a.TML holding "AAAA" and /b.TML holding
// "BBBB". The honest one places each entry at its own local header; the quoting one places
// /b.TML at a local header of its own whose packed data is the whole entry /a.TML, header and
// all. The file holds the entries, then the honest directory, then the quoting one; the tail
// that says which directory to read is the caller's.
struct TWODIRECTORIES {
  QByteArray file;
  quint32 honestAt = 0;
  quint32 honestSize = 0;
  quint32 quotingAt = 0;
  quint32 quotingSize = 0;
};

inline TWODIRECTORIES TwoDirectories(const HANDMADEENTRY& data) {
  const HANDMADEENTRY a = StoredEntry("/a.TML", "AAAA");
  const HANDMADEENTRY b = StoredEntry("/b.TML", "BBBB");
  const HANDMADEENTRY bQuotingA = StoredEntry("/b.TML", LocalHeader(a) + a.packed);
  TWODIRECTORIES two;
  two.file = LocalHeader(data) + data.packed;
  const quint32 quoting = static_cast<quint32>(two.file.size());
  two.file += LocalHeader(bQuotingA);
  const quint32 atA = static_cast<quint32>(two.file.size());
  two.file += LocalHeader(a) + a.packed;
  const quint32 atB = static_cast<quint32>(two.file.size());
  two.file += LocalHeader(b) + b.packed;
  const QByteArray honest = CentralDirectory({data, a, b}, {0, atA, atB});
  const QByteArray quotingDirectory = CentralDirectory({data, a, bQuotingA}, {0, atA, quoting});
  two.honestAt = static_cast<quint32>(two.file.size());
  two.honestSize = static_cast<quint32>(honest.size());
  two.file += honest;
  two.quotingAt = static_cast<quint32>(two.file.size());
  two.quotingSize = static_cast<quint32>(quotingDirectory.size());
  two.file += quotingDirectory;
  return two;
}

// Two end records, the second as the first one's comment. The second, the last in the file,
// names the honest directory and states a disk number that the ZIP library refuses; the first,
// the only one the library takes, names the quoting directory.
inline QByteArray TwoEndRecordsZip(const HANDMADEENTRY& data) {
  const TWODIRECTORIES two = TwoDirectories(data);
  const QByteArray second = EndRecord(3, two.honestSize, two.honestAt, 0, 1);
  return two.file + EndRecord(3, two.quotingSize, two.quotingAt, static_cast<quint16>(second.size())) + second;
}

// A zip64 end record of a directory of `count` entries, `size` bytes at `at`, and its locator
// naming the record at `recordAt`.
inline QByteArray Zip64EndAndLocator(quint64 count, quint64 size, quint64 at, quint64 recordAt) {
  QByteArray bytes;
  AppendLe32(bytes, 0x06064b50);
  AppendLe32(bytes, 44);  // the size of the rest of the record, 64 bits
  AppendLe32(bytes, 0);
  AppendLe16(bytes, 45);  // made by
  AppendLe16(bytes, 45);  // needed
  AppendLe32(bytes, 0);   // disk
  AppendLe32(bytes, 0);   // disk of the directory
  for (quint64 value : {count, count, size, at}) {
    AppendLe32(bytes, static_cast<quint32>(value));
    AppendLe32(bytes, static_cast<quint32>(value >> 32));
  }
  AppendLe32(bytes, 0x07064b50);
  AppendLe32(bytes, 0);  // disk of the zip64 end record
  AppendLe32(bytes, static_cast<quint32>(recordAt));
  AppendLe32(bytes, static_cast<quint32>(recordAt >> 32));
  AppendLe32(bytes, 1);  // disks in all
  return bytes;
}

// An archive of more than 64 KiB with two end records whose directories list the same names
// and sizes: `data`, /big.TML (`fill` stored bytes), /a.TML and /b.TML. The last end record,
// which unzip and Python read, names the honest directory, in which /b.TML holds "BBBB". The
// honest directory's last header carries in its comment another directory and an earlier end
// record in the zip64 form, whose directory runs on over its own zip64 end record and locator
// (the last header's comment) up to that end record: ZIP libraries whose bound for it counts
// from the start of their tail buffer take it, and in it /b.TML is a second local header
// behind the honest entries, holding "CCCC".
inline QByteArray EarlierZip64EndInACommentZip(const HANDMADEENTRY& data, int fill) {
  const HANDMADEENTRY big = StoredEntry("/big.TML", QByteArray(fill, 'F'));
  const HANDMADEENTRY a = StoredEntry("/a.TML", "AAAA");
  const HANDMADEENTRY b = StoredEntry("/b.TML", "BBBB");
  const HANDMADEENTRY c = StoredEntry("/b.TML", "CCCC");
  std::vector<quint32> at;
  QByteArray file;
  for (const HANDMADEENTRY* entry : {&data, &big, &a, &b, &c}) {
    at.push_back(static_cast<quint32>(file.size()));
    file += LocalHeader(*entry) + entry->packed;
  }
  const quint32 honestAt = static_cast<quint32>(file.size());
  // The honest directory up to its last header's comment: its size fixes where the other starts.
  const QByteArray honestHead = CentralDirectory({data, big, a, b}, {at[0], at[1], at[2], at[3]}, "");
  const quint64 otherAt = honestAt + static_cast<quint64>(honestHead.size());
  const QByteArray otherHead = CentralDirectory({data, big, a, c}, {at[0], at[1], at[2], at[4]}, "");
  const quint64 end64At = otherAt + static_cast<quint64>(otherHead.size());
  const QByteArray tail64 = Zip64EndAndLocator(4, static_cast<quint64>(otherHead.size()) + 76, otherAt, end64At);
  const QByteArray other = CentralDirectory({data, big, a, c}, {at[0], at[1], at[2], at[4]}, tail64);
  const QByteArray earlierEnd = EndRecord(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
  const QByteArray honest = CentralDirectory({data, big, a, b}, {at[0], at[1], at[2], at[3]}, other + earlierEnd);
  return file + honest + EndRecord(4, static_cast<quint32>(honest.size()), honestAt);
}

// A zip64 end record and its locator before an end record whose own figures, not at their
// maximum, name the honest directory while the zip64 ones, which the ZIP library reads
// whenever the locator is there, name the quoting one.
inline QByteArray Zip64EndElsewhereZip(const HANDMADEENTRY& data) {
  const TWODIRECTORIES two = TwoDirectories(data);
  return two.file + Zip64EndAndLocator(3, two.quotingSize, two.quotingAt, static_cast<quint64>(two.file.size())) +
         EndRecord(3, two.honestSize, two.honestAt);
}
