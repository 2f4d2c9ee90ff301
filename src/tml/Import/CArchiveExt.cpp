/*
 * Loads an archive file into memory and writes one back. Loading happens entirely in the
 * constructor: the file is read whole, unscrambled, checked and inflated, and the result goes to
 * the base class, whose read methods serve it. A storing archive gathers content through the base
 * class until Close compresses, checksums, scrambles and writes it. The file pointer doubles as
 * the open state, and both Close and Abort clear it.
 */
#include "tml/Import/CArchiveExt.h"

#include <zlib.h>

#include <cstring>
#include <limits>

#include "core/AppGlobals.h"
#include "platform/CFile.h"
#include "platform/Endian.h"

// OpenForLoading runs during construction, so its virtual call of ApplyKey reaches this class's
// version, not an override in a derived class.
CArchiveExt::CArchiveExt(CFile* pFile, Mode mode, const QString& key, bool packed)
    : CArchive(mode), m_strKey(key), m_bPacked(packed || !key.isEmpty()), m_pRealFile(pFile) {
  if (m_pRealFile == nullptr) {
    Fail(QStringLiteral("the archive has no file"));
    return;
  }
  if (IsLoading()) OpenForLoading();
}

// The virtual Close resolves to this class here too. Its answer is dropped, so a caller that needs
// to know whether the file was written calls Close first.
CArchiveExt::~CArchiveExt() {
  if (HasFile()) Close();
  ClearContent();
}

void CArchiveExt::AbortWith(const QString& what) {
  Fail(what);
  Abort();
}

void CArchiveExt::Abort() {
  ClearContent();
  // Without the pointer a later Close answers false and the destructor writes nothing.
  m_pRealFile = nullptr;
  if (IsLoading()) Fail(QStringLiteral("the archive was aborted"));
}

bool CArchiveExt::ApplyKey(std::uint8_t* data, std::size_t length, const QString& key) const {
  if (key.isEmpty()) return false;
  // Combining with every key character in turn is combining with their exclusive-or.
  std::uint8_t mask = 0;
  // For the key "AB" the mask is 0x41 ^ 0x42 = 0x03: a byte 0x10 becomes 0x13, and a second pass
  // restores 0x10.
  for (const QChar c : key) mask ^= static_cast<std::uint8_t>(c.unicode() & 0xFF);
  for (std::size_t i = 0; i < length; ++i) data[i] ^= mask;
  return true;
}

void CArchiveExt::OpenForLoading() {
  CFile& file = *m_pRealFile;
  const std::int64_t fileLength = file.GetLength();
  if (fileLength < 0 || static_cast<std::uint64_t>(fileLength) > kMaxContentBytes) {
    AbortWith(QStringLiteral("the file holds %1 bytes, more than an archive may hold").arg(fileLength));
    return;
  }
  const auto readAll = [&](std::int64_t from, QByteArray& out) {
    if (!file.Seek(from)) return false;
    out.resize(static_cast<qsizetype>(fileLength - from));
    return file.ReadExact(out.data(), out.size());
  };

  QByteArray whole;
  if (!readAll(0, whole)) {
    AbortWith(QStringLiteral("the file could not be read: %1").arg(file.ErrorString()));
    return;
  }
  if (!m_bPacked || !whole.startsWith(g_strArchiveSignature.toLatin1().left(3))) {
    // Not packed, or no "akz" signature: the file is the content.
    SetContent(std::move(whole));
    return;
  }
  // A file that begins with the signature is compressed, whatever its length.
  if (whole.size() < static_cast<qsizetype>(kHeaderSize)) {
    AbortWith(QStringLiteral("the archive holds %1 bytes, less than its %2-byte header")
                  .arg(whole.size())
                  .arg(kHeaderSize));
    return;
  }

  std::uint8_t header[kHeaderSize];
  std::memcpy(header, whole.constData(), kHeaderSize);
  const std::uint8_t* h = header;
  const std::uint8_t mode = h[3];
  const std::uint32_t contentLength = endian::LoadU32LE(h + 4);
  const std::uint32_t storedAdler = endian::LoadU32LE(h + 8);
  QByteArray body = whole.mid(static_cast<qsizetype>(kHeaderSize));
  // body is a copy, so the raw file bytes can go before the content buffer is allocated.
  whole.clear();
  auto* bodyData = reinterpret_cast<std::uint8_t*>(body.data());
  const auto bodySize = static_cast<std::size_t>(body.size());

  if (mode == kModeScrambled) {
    // Unscrambling comes first because the checksum covers the zlib stream itself.
    ApplyKey(bodyData, bodySize, m_strKey);
    const uLong adler = adler32_z(adler32(0L, Z_NULL, 0), bodyData, bodySize);
    if (adler != storedAdler) {
      AbortWith(QStringLiteral("archive checksum %1 does not match the stored %2")
                    .arg(adler, 8, 16, QLatin1Char('0'))
                    .arg(storedAdler, 8, 16, QLatin1Char('0')));
      return;
    }
  }
  // Bounds the allocation below before it is made: a 100-byte body can inflate to at most 103200
  // bytes, so a larger stated length is refused.
  if (contentLength > kMaxContentBytes || contentLength > bodySize * kMaxInflateRatio) {
    AbortWith(QStringLiteral("the archive states %1 bytes of content, more than its body of %2 bytes can hold")
                  .arg(contentLength)
                  .arg(bodySize));
    return;
  }
  QByteArray content(static_cast<qsizetype>(contentLength), Qt::Uninitialized);
  // Goes in as the room in content and comes out as the bytes written. A stream longer than stated
  // makes uncompress fail; a shorter one leaves produced below contentLength.
  uLongf produced = contentLength;
  const int rc = uncompress(reinterpret_cast<Bytef*>(content.data()), &produced, bodyData, static_cast<uLong>(bodySize));
  if (rc != Z_OK || produced != contentLength) {
    AbortWith(rc != Z_OK ? QStringLiteral("the archive body does not inflate (zlib error %1)").arg(rc)
                         : QStringLiteral("the archive body inflates to %1 bytes, %2 stated").arg(produced).arg(contentLength));
    return;
  }
  SetContent(std::move(content));
}

bool CArchiveExt::Close() {
  if (!HasFile()) return false;
  CFile& file = *m_pRealFile;
  // Detached before any write, so the destructor does not repeat a failed Close. Failures below
  // set only the error text and leave m_bFailed as it was.
  m_pRealFile = nullptr;
  if (IsLoading()) {
    ClearContent();
    return true;
  }
  QByteArray content = GetContent();
  ClearContent();
  if (!m_bPacked) {
    if (!file.Write(content)) {
      m_strError = QStringLiteral("the archive could not be written: %1").arg(file.ErrorString());
      return false;
    }
    return true;
  }
  if (static_cast<std::uint64_t>(content.size()) > std::numeric_limits<std::uint32_t>::max()) {
    m_strError = QStringLiteral("the content of %1 bytes does not fit an archive").arg(content.size());
    return false;
  }
  const auto contentLength = static_cast<uLong>(content.size());
  // compressBound gives the worst case, so incompressible content still fits; compress then lowers
  // bodyLength from that capacity to the real size.
  QByteArray body(static_cast<qsizetype>(compressBound(contentLength)), Qt::Uninitialized);
  uLongf bodyLength = static_cast<uLongf>(body.size());
  const int rc = compress(reinterpret_cast<Bytef*>(body.data()), &bodyLength,
                          reinterpret_cast<const Bytef*>(content.constData()), contentLength);
  if (rc != Z_OK) {
    m_strError = QStringLiteral("the content could not be compressed (zlib error %1)").arg(rc);
    return false;
  }
  body.truncate(static_cast<qsizetype>(bodyLength));
  auto* bodyData = reinterpret_cast<std::uint8_t*>(body.data());
  // Must precede ApplyKey, since loading compares the checksum after unscrambling.
  const uLong adler = adler32_z(adler32(0L, Z_NULL, 0), bodyData, static_cast<z_size_t>(bodyLength));
  ApplyKey(bodyData, static_cast<std::size_t>(bodyLength), m_strKey);

  std::uint8_t header[kHeaderSize] = {};
  const QByteArray signature = g_strArchiveSignature.toLatin1();
  for (int i = 0; i < 3 && i < signature.size(); ++i) header[i] = static_cast<std::uint8_t>(signature[i]);
  header[3] = m_strKey.isEmpty() ? kModePlain : kModeScrambled;
  endian::StoreU32LE(header + 4, static_cast<std::uint32_t>(contentLength));
  endian::StoreU32LE(header + 8, static_cast<std::uint32_t>(adler));
  if (!file.Write(header, kHeaderSize) || !file.Write(body)) {
    m_strError = QStringLiteral("the archive could not be written: %1").arg(file.ErrorString());
    return false;
  }
  return true;
}
