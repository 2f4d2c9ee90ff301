/*
 * Translates the test-control unit's parameter block between its stored bytes and DOVPARAMETERS,
 * with a checksum over the block. Decode checks length and checksum before ReadBlock fills the
 * structure; SetParameters goes the other way through WriteBlock and then seals the payload.
 * SetStandardCode patches the stored bytes directly. The getters read m_Parameters and not the
 * payload, so whatever changes one must change the other and the checksum with it.
 */
#include "tml/CTMLDOVItemParameters.h"

#include <bit>
#include <cstring>

#include "platform/Endian.h"

namespace {
// Byte positions in the stored block. Bytes 2..221, ahead of the first of them, hold the five-byte
// settings groups.
constexpr std::size_t kOffUnitSystem = 222;
constexpr std::size_t kOffStandard = 223;
constexpr std::size_t kOffOptions = 224;
constexpr std::size_t kOffSettings228 = 228;
constexpr std::size_t kOffSerial = 231;
constexpr std::size_t kOffCalibDate = 237;
constexpr std::size_t kOffProdDate = 240;
constexpr std::size_t kOffSettings243 = 243;
constexpr std::size_t kOffFloats = 248;
constexpr std::size_t kOffSettings528 = 528;
constexpr std::size_t kOffReserved = 530;
constexpr std::size_t kOffSetting1553 = 1553;
constexpr std::size_t kOffChecksum = 1554;
// These tie the offsets to the field sizes: 248 + 35 pairs * 8 bytes = 528, and 530 + 1023 = 1553.
static_assert(kOffFloats + 35 * 2 * 4 == kOffSettings528);
static_assert(kOffReserved + 1023 == kOffSetting1553);
static_assert(kOffChecksum == DOVPARAMETERS::kSize);

// The array's own size decides how many bytes move, so resizing a field in DOVPARAMETERS shifts
// what is read unless the offsets follow.
template <std::size_t N>
void CopyIn(std::array<std::uint8_t, N>& to, const std::uint8_t* from) {
  std::memcpy(to.data(), from, N);
}
template <std::size_t N>
void CopyOut(std::uint8_t* to, const std::array<std::uint8_t, N>& from) {
  std::memcpy(to, from.data(), N);
}

// The 16-bit sum of the stored block, complemented.
std::uint16_t BlockChecksum(const std::uint8_t* block) {
  std::uint16_t sum = 0;
  // The cast wraps the sum at 16 bits: a sum of 0x11234 is kept as 0x1234 and its complement
  // 0xEDCB is stored. A block of zeros needs 0xFFFF, so a record of nothing but zeros fails the
  // check.
  for (std::size_t i = 0; i < DOVPARAMETERS::kSize; ++i) sum = static_cast<std::uint16_t>(sum + block[i]);
  return static_cast<std::uint16_t>(~sum);
}

// Needs kSize readable bytes at `p`; Decode has checked the length before.
void ReadBlock(const std::uint8_t* p, DOVPARAMETERS& out) {
  out.byCharSet = p[0];
  out.bySetting1 = p[1];
  for (std::size_t i = 0; i < out.bySettings.size(); ++i) CopyIn(out.bySettings[i], p + 2 + 5 * i);
  out.byUnitSystem = p[kOffUnitSystem];
  out.byStandard = p[kOffStandard];
  out.nOptions = endian::LoadI32LE(p + kOffOptions);
  CopyIn(out.bySettings228, p + kOffSettings228);
  CopyIn(out.bySerial, p + kOffSerial);
  CopyIn(out.byCalibDate, p + kOffCalibDate);
  CopyIn(out.byProdDate, p + kOffProdDate);
  CopyIn(out.bySettings243, p + kOffSettings243);
  for (std::size_t i = 0; i < out.fPairs.size(); ++i) {
    for (std::size_t j = 0; j < 2; ++j) {
      // The floats are stored big-endian, unlike the option word and the checksum. The second
      // value of pair 1 lies at 248 + 8 + 4 = 260.
      out.fPairs[i][j] = std::bit_cast<float>(endian::LoadU32BE(p + kOffFloats + 8 * i + 4 * j));
    }
  }
  CopyIn(out.bySettings528, p + kOffSettings528);
  const std::size_t last = out.byReserved.size() - 1;
  // This area is stored back to front: byte 530 becomes the last element and byte 1552 the first.
  for (std::size_t k = 0; k <= last; ++k) out.byReserved[last - k] = p[kOffReserved + k];
  out.bySetting1553 = p[kOffSetting1553];
}

// The exact mirror of ReadBlock, including the big-endian floats and the reversed area. A change
// in one needs the same change in the other, or a block read and written again would differ. The
// checksum is left to the caller.
void WriteBlock(const DOVPARAMETERS& in, std::uint8_t* p) {
  p[0] = in.byCharSet;
  p[1] = in.bySetting1;
  for (std::size_t i = 0; i < in.bySettings.size(); ++i) CopyOut(p + 2 + 5 * i, in.bySettings[i]);
  p[kOffUnitSystem] = in.byUnitSystem;
  p[kOffStandard] = in.byStandard;
  endian::StoreI32LE(p + kOffOptions, in.nOptions);
  CopyOut(p + kOffSettings228, in.bySettings228);
  CopyOut(p + kOffSerial, in.bySerial);
  CopyOut(p + kOffCalibDate, in.byCalibDate);
  CopyOut(p + kOffProdDate, in.byProdDate);
  CopyOut(p + kOffSettings243, in.bySettings243);
  for (std::size_t i = 0; i < in.fPairs.size(); ++i) {
    for (std::size_t j = 0; j < 2; ++j) {
      endian::StoreU32BE(p + kOffFloats + 8 * i + 4 * j, std::bit_cast<std::uint32_t>(in.fPairs[i][j]));
    }
  }
  CopyOut(p + kOffSettings528, in.bySettings528);
  const std::size_t last = in.byReserved.size() - 1;
  for (std::size_t k = 0; k <= last; ++k) p[kOffReserved + k] = in.byReserved[last - k];
  p[kOffSetting1553] = in.bySetting1553;
}

COleDateTime InvalidDate() {
  COleDateTime date;
  date.SetStatus(COleDateTime::invalid);
  return date;
}

COleDateTime DateOfBytes(const std::array<std::uint8_t, 3>& dmy) {
  COleDateTime date;
  // The bytes are day, month, year: {15, 6, 21} gives 15 June 2021.
  date.SetDate(2000 + dmy[2], dmy[1], dmy[0]);
  return date;
}
}  // namespace

bool CTMLDOVItemParameters::Decode() {
  m_bValid = false;
  if (!m_pData || m_nLength < kRecordSize) return false;
  const std::uint8_t* p = m_pData.get();
  const std::uint16_t stored = endian::LoadU16LE(p + kOffChecksum);
  // Checked before ReadBlock, so a damaged record leaves m_Parameters and m_wChecksum as they
  // were, with the item invalid.
  if (stored != BlockChecksum(p)) return false;
  ReadBlock(p, m_Parameters);
  m_wChecksum = stored;
  m_bValid = true;
  return true;
}

bool CTMLDOVItemParameters::SetParameters(const DOVPARAMETERS& parameters) {
  m_bValid = false;
  if (!SetLength(kRecordSize)) return false;
  std::uint8_t* p = m_pData.get();
  WriteBlock(parameters, p);
  // The sum is taken from the payload bytes, so the block must have been written before.
  m_wChecksum = BlockChecksum(p);
  endian::StoreU16LE(p + kOffChecksum, m_wChecksum);
  m_Parameters = parameters;
  m_bValid = true;
  return true;
}

bool CTMLDOVItemParameters::SetStandardCode(std::uint8_t standard) {
  if (!m_bValid || !m_pData || m_nLength < kRecordSize) return false;
  std::uint8_t* p = m_pData.get();
  p[kOffStandard] = standard;
  // Summed anew over the whole block after the byte has changed; with the old checksum the next
  // Decode would reject the record.
  m_wChecksum = BlockChecksum(p);
  endian::StoreU16LE(p + kOffChecksum, m_wChecksum);
  m_Parameters.byStandard = standard;
  return true;
}

QString CTMLDOVItemParameters::GetSerialText() const {
  if (!m_bValid) return {};
  QString text;
  // Two digits with a leading zero for each byte, so 0x0A gives "0A" and the blank inserted below
  // always falls after the second byte.
  for (std::uint8_t b : m_Parameters.bySerial) text += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
  text.insert(4, QLatin1Char(' '));
  return text;
}

int CTMLDOVItemParameters::CharLayoutOfCode(std::uint8_t code) noexcept {
  switch (code) {
    case 2: return 12;
    case 3: return 4;
    default: return code;
  }
}

int CTMLDOVItemParameters::GetCharLayout() const noexcept {
  // 0 is also the answer for a stored code 0, so it does not by itself tell that the item is
  // invalid.
  return m_bValid ? CharLayoutOfCode(m_Parameters.byCharSet) : 0;
}

COleDateTime CTMLDOVItemParameters::GetCalibDate() const noexcept {
  if (!m_bValid) return InvalidDate();
  return DateOfBytes(m_Parameters.byCalibDate);
}

COleDateTime CTMLDOVItemParameters::GetProdDate() const noexcept {
  if (!m_bValid) return InvalidDate();
  return DateOfBytes(m_Parameters.byProdDate);
}
