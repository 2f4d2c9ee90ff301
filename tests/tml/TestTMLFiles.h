#pragma once
// Small file classes built from the shared pieces, and a builder of raw record bytes, for
// the tests of the record container. The wire format is written out here on purpose.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "tml/CTMLFileBase.h"
#include "tml/CTMLItemDateTime.h"
#include "tml/CTMLItemShortArray.h"
#include "tml/CTMLItemStringEx.h"
#include "tml/CTMLItemVersion.h"

namespace tmltest {

// '<', uint32 little-endian length, tag, '>', payload.
inline QByteArray Record(std::string_view tag, const QByteArray& payload, std::int64_t declared = -1) {
  const auto n = static_cast<std::uint32_t>(declared >= 0 ? declared : payload.size());
  QByteArray out;
  out.append('<');
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((n >> (8 * i)) & 0xFF));
  out.append(tag.data(), static_cast<qsizetype>(tag.size()));
  out.append('>');
  out.append(payload);
  return out;
}

// Bytes from a list of values 0..255.
inline QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

inline const QByteArray kEndRecord("<\x00\x00\x00\x00" "EndOfFile>", 15);
inline const QByteArray kVersion100 = Record("Version", "V1.00\r\n");

inline QByteArray Samples(int count, int start = 0) {
  QByteArray out;
  for (int i = 0; i < count; ++i) {
    const auto v = static_cast<std::uint16_t>(start + i);
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
  }
  return out;
}

// Little-endian numbers: 16-bit and 32-bit values (signed or not, taken modulo their
// width), float32 and float64.
inline QByteArray LE16(std::initializer_list<long long> values) {
  QByteArray out;
  for (long long v : values) {
    for (int i = 0; i < 2; ++i) out.append(static_cast<char>((static_cast<unsigned long long>(v) >> (8 * i)) & 0xFF));
  }
  return out;
}
inline QByteArray LE32(std::initializer_list<long long> values) {
  QByteArray out;
  for (long long v : values) {
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((static_cast<unsigned long long>(v) >> (8 * i)) & 0xFF));
  }
  return out;
}
inline QByteArray F32LE(std::initializer_list<float> values) {
  QByteArray out;
  for (float f : values) out += LE32({std::bit_cast<std::uint32_t>(f)});
  return out;
}
inline QByteArray F64LE(std::initializer_list<double> values) {
  QByteArray out;
  for (double d : values) {
    const auto v = std::bit_cast<std::uint64_t>(d);
    out += LE32({static_cast<long long>(v & 0xFFFFFFFFu), static_cast<long long>(v >> 32)});
  }
  return out;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A device file: "Version" 0x1, "DateTime" 0x8, "Measurement" 0x100, "ID_Index" 0x200,
// "Comment" whatever the word says. Save needs version, date, measurement and id.
class CTestDeviceFile : public CTMLFileBase {
public:
  CTestDeviceFile() {
    AddRecord(m_Version, 0x1);
    AddRecord(m_DateTime, 0x8);
    AddRecord(m_Measurement, 0x100);
    AddRecord(m_ID, 0x200);
    AddRecord(m_Comment, 0);
    SetVersionItem(m_Version);
  }
  bool Save(const QString& path) override {
    return SaveItems(path, {&m_Version, &m_DateTime, &m_Measurement, &m_ID}, {&m_Comment});
  }
  bool BeginStreamingSave(const QString& path) override {
    return BeginStreamingItems(path, {&m_Version, &m_DateTime, &m_ID}, {}, m_Measurement);
  }

  CTMLItemVersion m_Version;
  CTMLItemDateTime m_DateTime;
  CTMLItemShortArray m_Measurement{"Measurement"};
  CTMLItemStringEx m_ID{"ID_Index", true};
  CTMLItemStringEx m_Comment{"Comment", true};
  int m_nEndSteps = 0;

protected:
  void OnEndOfFile(TMLRecordFlag) override { ++m_nEndSteps; }
};

// The same records read in the open form (to the end of the file, "EndOfFile" skipped).
class CTestOpenFile : public CTestDeviceFile {
public:
  CTestOpenFile() { SetParseForm(ParseForm::Open); }
};

}  // namespace tmltest
