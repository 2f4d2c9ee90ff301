/*
 * Reads and writes little-endian numbers, length-prefixed texts and element counts in one byte
 * array held in memory. Readers take numbers and length prefixes through Read, which checks the
 * bytes left and advances m_nPos. The first failure is remembered and makes later reads answer
 * false, so a caller can read several fields in a row and test only the last result. Writers
 * append to the end of m_content through Write and do not use m_nPos.
 */
#include "tml/Import/CArchive.h"

#include <bit>
#include <cstring>

#include "platform/Endian.h"
#include "platform/Windows1252.h"

CArchive::CArchive(Mode mode) : m_eMode(mode) {}

CArchive::~CArchive() = default;

std::size_t CArchive::Remaining() const noexcept {
  const auto size = static_cast<std::size_t>(m_content.size());
  // A position at or behind the end gives 0; the unsigned subtraction would otherwise wrap to a
  // huge count.
  return m_nPos < size ? size - m_nPos : 0;
}

void CArchive::SetContent(QByteArray content) {
  m_content = std::move(content);
  // Only the position starts over; a failure recorded earlier stays and still stops reads.
  m_nPos = 0;
}

void CArchive::ClearContent() {
  m_content = QByteArray();
  m_nPos = 0;
}

void CArchive::Fail(const QString& what) {
  if (m_bFailed) return;  // keep the first cause
  m_bFailed = true;
  m_strError = what;
}

bool CArchive::Read(void* data, std::size_t count) {
  if (m_bFailed) return false;
  if (!IsLoading()) {
    Fail(QStringLiteral("the archive is not loading"));
    return false;
  }
  // A read is all or nothing: when too few bytes are left, neither data nor the position changes.
  if (count > Remaining()) {
    Fail(QStringLiteral("offset %1: %2 bytes wanted, %3 left").arg(m_nPos).arg(count).arg(Remaining()));
    return false;
  }
  // A count of 0 skips memcpy, which must not be given a null pointer even for no bytes.
  if (count > 0) std::memcpy(data, m_content.constData() + m_nPos, count);
  m_nPos += count;
  return true;
}

bool CArchive::ReadU8(std::uint8_t& out) { return Read(&out, 1); }

bool CArchive::ReadU16(std::uint16_t& out) {
  std::uint8_t b[2];
  if (!Read(b, 2)) return false;
  // Assembled from single bytes, so the result does not depend on the byte order of the machine.
  out = endian::LoadU16LE(b);
  return true;
}

bool CArchive::ReadU32(std::uint32_t& out) {
  std::uint8_t b[4];
  if (!Read(b, 4)) return false;
  out = endian::LoadU32LE(b);
  return true;
}

bool CArchive::ReadU64(std::uint64_t& out) {
  std::uint8_t b[8];
  if (!Read(b, 8)) return false;
  out = endian::LoadU64LE(b);
  return true;
}

bool CArchive::ReadI32(std::int32_t& out) {
  std::uint32_t u = 0;
  if (!ReadU32(u)) return false;
  out = static_cast<std::int32_t>(u);
  return true;
}

bool CArchive::ReadF32(float& out) {
  std::uint32_t u = 0;
  if (!ReadU32(u)) return false;
  // The bits are taken over unchanged, not converted as a number: 0x3F800000 becomes 1.0f.
  out = std::bit_cast<float>(u);
  return true;
}

bool CArchive::ReadF64(double& out) {
  std::uint64_t u = 0;
  if (!ReadU64(u)) return false;
  out = std::bit_cast<double>(u);
  return true;
}

// The prefix grows with the length: 05 means 5 characters, FF 2C 01 means 300, and FF FE FF 03
// means 3 characters of 16 bits. On failure `out` keeps its old value, but prefix bytes already
// read stay consumed.
bool CArchive::ReadString(QString& out) {
  const std::size_t start = m_nPos;
  std::size_t charSize = 1;
  std::uint64_t length = 0;
  // The length prefix behind its first byte (0xFF) and an optional 16-bit marker.
  const auto readLongLength = [&](std::uint16_t w) {
    if (w < 0xFFFF) {
      length = w;
      return true;
    }
    // 0xFFFF announces a 32-bit length, and 0xFFFFFFFF in that one a 64-bit length.
    std::uint32_t d = 0;
    if (!ReadU32(d)) return false;
    if (d < 0xFFFFFFFFu) {
      length = d;
      return true;
    }
    return ReadU64(length);
  };
  std::uint8_t b = 0;
  std::uint16_t w = 0;
  if (!ReadU8(b)) return false;
  if (b < 0xFF) {
    length = b;
  } else {
    if (!ReadU16(w)) return false;
    if (w != 0xFFFE) {
      if (!readLongLength(w)) return false;
    } else {  // 16-bit characters follow; the length prefix starts again
      charSize = 2;
      if (!ReadU8(b)) return false;
      if (b < 0xFF) {
        length = b;
      } else if (!ReadU16(w) || !readLongLength(w)) {
        return false;
      }
    }
  }
  // Dividing the bytes left avoids the overflow that length x charSize could have with a damaged
  // prefix. With 7 bytes left, 3 characters of 16 bits still fit. The check also comes before any
  // memory is sized by the length.
  if (length > Remaining() / charSize) {
    Fail(QStringLiteral("offset %1: text of %2 characters, only %3 bytes left").arg(start).arg(length).arg(Remaining()));
    return false;
  }
  const auto bytes = static_cast<std::size_t>(length) * charSize;
  const char* p = m_content.constData() + m_nPos;
  if (charSize == 1) {
    out = DecodeWindows1252(p, static_cast<qsizetype>(bytes));
  } else {
    QString text;
    text.resize(static_cast<qsizetype>(length));
    for (std::size_t i = 0; i < length; ++i) {
      text[static_cast<qsizetype>(i)] = QChar(endian::LoadU16LE(reinterpret_cast<const std::uint8_t*>(p) + 2 * i));
    }
    out = std::move(text);
  }
  m_nPos += bytes;
  return true;
}

bool CArchive::ReadCount(std::size_t elementSize, std::size_t& count) {
  // Kept so that the error names the offset of the count itself, not the place behind it.
  const std::size_t start = m_nPos;
  std::uint64_t n = 0;
  std::uint16_t w = 0;
  if (!ReadU16(w)) return false;
  if (w != 0xFFFF) {
    n = w;
  } else {
    std::uint32_t d = 0;
    if (!ReadU32(d)) return false;
    if (d != 0xFFFFFFFFu) {
      n = d;
    } else if (!ReadU64(n)) {
      return false;
    }
  }
  // Stops a damaged count before a caller uses it to reserve memory or to loop: 4 elements of 4
  // bytes are refused when 15 bytes are left. An element size of 0 turns the check off.
  if (elementSize > 0 && n > Remaining() / elementSize) {
    Fail(QStringLiteral("offset %1: %2 elements of %3 bytes, only %4 bytes left")
             .arg(start)
             .arg(n)
             .arg(elementSize)
             .arg(Remaining()));
    return false;
  }
  count = static_cast<std::size_t>(n);
  return true;
}

void CArchive::Write(const void* data, std::size_t count) {
  // Without effect unless the archive is storing; unlike Read, this records no failure.
  if (!IsStoring() || count == 0) return;
  m_content.append(static_cast<const char*>(data), static_cast<qsizetype>(count));
}

void CArchive::WriteU8(std::uint8_t value) { Write(&value, 1); }

void CArchive::WriteU16(std::uint16_t value) {
  std::uint8_t b[2];
  endian::StoreU16LE(b, value);
  Write(b, 2);
}

void CArchive::WriteU32(std::uint32_t value) {
  std::uint8_t b[4];
  endian::StoreU32LE(b, value);
  Write(b, 4);
}

void CArchive::WriteU64(std::uint64_t value) {
  std::uint8_t b[8];
  endian::StoreU64LE(b, value);
  Write(b, 8);
}

void CArchive::WriteI32(std::int32_t value) { WriteU32(static_cast<std::uint32_t>(value)); }

void CArchive::WriteF32(float value) { WriteU32(std::bit_cast<std::uint32_t>(value)); }

void CArchive::WriteF64(double value) { WriteU64(std::bit_cast<std::uint64_t>(value)); }

void CArchive::WriteString(const QString& text) {
  const QByteArray bytes = EncodeWindows1252(text);
  // Counts the encoded bytes, not the characters of the QString, because bytes are what follows
  // the prefix.
  const auto length = static_cast<std::uint64_t>(bytes.size());
  // 0xFF itself is the mark for a longer prefix, so 254 is the largest length in one byte; 255 is
  // written as FF FF 00.
  if (length < 0xFF) {
    WriteU8(static_cast<std::uint8_t>(length));
  } else {
    WriteU8(0xFF);
    if (length < 0xFFFF) {
      WriteU16(static_cast<std::uint16_t>(length));
    } else {
      // A length of 70000 is written as FF FF FF 70 11 01 00.
      WriteU16(0xFFFF);
      if (length < 0xFFFFFFFFu) {
        WriteU32(static_cast<std::uint32_t>(length));
      } else {
        WriteU32(0xFFFFFFFFu);
        WriteU64(length);
      }
    }
  }
  Write(bytes.constData(), bytes.size());
}

void CArchive::WriteCount(std::uint64_t count) {
  // The same stepping without the one-byte stage: 65534 is written as FE FF, while 65535 equals
  // the mark and becomes FF FF FF FF 00 00.
  if (count < 0xFFFF) {
    WriteU16(static_cast<std::uint16_t>(count));
    return;
  }
  WriteU16(0xFFFF);
  if (count < 0xFFFFFFFFu) {
    WriteU32(static_cast<std::uint32_t>(count));
    return;
  }
  WriteU32(0xFFFFFFFFu);
  WriteU64(count);
}
