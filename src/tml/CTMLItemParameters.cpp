/*
 * Translates the recorder's parameter block into members and back, and turns its scaling groups
 * into channel factors. Decode checks the byte sum and then reads the fields strictly in sequence,
 * so the order of the reads is the layout; Encode has to write in the same order. The version and
 * the old-layout flag must be set before Decode, because they select the extension and the record
 * widths. ComputeFactors uses the groups and multipliers as they stand, so it has to run again
 * after either changes.
 */
#include "tml/CTMLItemParameters.h"

#include <QDate>

#include <algorithm>


#include "platform/CByteReader.h"
#include "platform/Endian.h"

namespace {

constexpr std::uint32_t kChecksumAt = 1039;
constexpr std::uint32_t kExtensionAt = 1041;
constexpr std::uint32_t kExtensionChecksumAt = 1100;
constexpr int kOldChannelRecords = 32;
constexpr int kOldEntries = 6;
constexpr std::size_t kOldEntrySize = 16;
// Scaling groups of the fixed part, in block order; 7..16 are in the extension.
constexpr int kFixedGroups[] = {0, 1, 2, 3, 4, 5, 6, 17, 18};
constexpr int kFirstExtensionGroup = 7;
constexpr int kExtensionGroups = 10;

double ResolutionOf(std::uint8_t code) noexcept {
  switch (code) {
    case 1: return 1000.0;
    case 2: return 100.0;
    case 3: return 10.0;
    default: return 1.0;
  }
}

// The 16-bit sum of bytes [from, checksumAt) plus the big-endian word at checksumAt is 0.
bool SumIsZero(const std::uint8_t* block, std::uint32_t from, std::uint32_t checksumAt) noexcept {
  std::uint16_t sum = 0;
  for (std::uint32_t i = from; i < checksumAt; ++i) sum = static_cast<std::uint16_t>(sum + block[i]);
  return static_cast<std::uint16_t>(sum + endian::LoadU16BE(block + checksumAt)) == 0;
}

// Gives the two's complement of the byte sum, which makes SumIsZero hold: a sum of 0x1234 gives
// 0xEDCC, and a sum of 0 gives 0x10000, which the cast turns into 0.
std::uint16_t ChecksumOf(const std::uint8_t* block, std::uint32_t from, std::uint32_t checksumAt) noexcept {
  std::uint16_t sum = 0;
  for (std::uint32_t i = from; i < checksumAt; ++i) sum = static_cast<std::uint16_t>(sum + block[i]);
  return static_cast<std::uint16_t>(0x10000 - sum);
}

// Reads big-endian fields one after the other; a read past the end makes ok false.
struct BlockReader {
  CByteReader reader;
  bool ok = true;
  std::uint8_t U8() {
    std::uint8_t v = 0;
    // The read stands before the &&, so it runs even after an earlier failure, while ok can never
    // become true again. One test at the end therefore covers a whole run of reads.
    ok = reader.ReadU8(v) && ok;
    return v;
  }
  std::uint16_t U16() {
    std::uint16_t v = 0;
    ok = reader.ReadU16BE(v) && ok;
    return v;
  }
  std::uint32_t U32() {
    std::uint32_t v = 0;
    ok = reader.ReadU32BE(v) && ok;
    return v;
  }
  void Skip(std::size_t n) { ok = reader.Skip(n) && ok; }
};

// Writes big-endian fields one after the other into a block whose size the caller made sure of.
struct BlockWriter {
  std::uint8_t* p;
  void U8(std::uint8_t v) { *p++ = v; }
  void U16(std::uint16_t v) {
    endian::StoreU16BE(p, v);
    p += 2;
  }
  void U32(std::uint32_t v) {
    endian::StoreU32BE(p, v);
    p += 4;
  }
};

void ReadGroup(BlockReader& in, CTMLItemParameters::SCALINGGROUP& group, bool oldLayout) {
  if (oldLayout) {
    group.wDivisor = in.U16();
    group.wDividend = in.U16();
  } else {
    group.wDividend = in.U16();
    group.wDivisor = in.U16();
  }
  group.byResolution = in.U8();
}

// Knows only the current order, dividend first, so a block read in the old layout is written in
// the new one.
void WriteGroup(BlockWriter& out, const CTMLItemParameters::SCALINGGROUP& group) {
  out.U16(group.wDividend);
  out.U16(group.wDivisor);
  out.U8(group.byResolution);
}

}  // namespace

double CTMLItemParameters::SCALINGGROUP::GetFactor() const noexcept {
  // Dividend 5, divisor 2 and code 2 give 5 / 2 / 100 = 0.025.
  return static_cast<double>(wDividend) / (wDivisor == 0 ? 1.0 : static_cast<double>(wDivisor)) / ResolutionOf(byResolution);
}

CTMLItemParameters::CTMLItemParameters() : CTMLItem("Parameters") {}

bool CTMLItemParameters::Decode() {
  m_bValid = false;
  if (!m_pData || m_nLength < kBlockSize) return false;
  const std::uint8_t* block = m_pData.get();
  // A bad sum returns here, before any member other than the valid flag has changed.
  if (!SumIsZero(block, 0, kChecksumAt)) return false;

  BlockReader in{CByteReader(block, kBlockSize)};
  m_wDistanceDivisor = in.U16();
  m_wHeaderWord1 = in.U16();
  m_dwHeaderValue2 = in.U32();
  for (auto& w : m_wHeaderWords3) w = in.U16();
  m_wHeaderWord4 = in.U16();
  m_dwHeaderValue5 = in.U32();
  for (const int g : kFixedGroups) ReadGroup(in, m_Groups[g], m_bOldLayout);

  // Both layouts meet again at byte 966, so the tail needs only one reading path: 69 + 16 * 45 + 1
  // + 44 * 4 = 966 and 69 + 32 * 25 + 1 + 6 * 16 = 966.
  const int records = m_bOldLayout ? kOldChannelRecords : kChannelCount;
  for (int r = 0; r < records; ++r) {
    // The old layout holds 32 records; only the first 16 belong to channels.
    CHANNEL scratch;
    // Records 16 to 31 are still read field by field, to bring the reader to the byte behind them.
    CHANNEL& channel = r < kChannelCount ? m_Channels[r] : scratch;
    channel.byKind = in.U8();
    channel.wWord1 = in.U16();
    // A record takes 1 + 2 + 10 * 2 + 2 = 25 bytes in the old layout and 1 + 2 + 10 * 4 + 2 = 45
    // in the current one.
    for (auto& v : channel.dwValues1) v = m_bOldLayout ? in.U16() : in.U32();
    for (auto& v : channel.dwValues2) v = m_bOldLayout ? in.U16() : in.U32();
    channel.wWord2 = in.U16();
    // These three values are not in the block and start again from 0; the channel's names are left
    // alone.
    channel.dValue = 0.0;
    channel.fValue = 0.0f;
    channel.sValue = 0;
  }
  m_byAfterChannels = in.U8();
  if (m_bOldLayout) {
    for (int e = 0; e < kEntryCount; ++e) {
      if (e < kOldEntries) {
        // A braced list is evaluated from left to right, so the three bytes arrive in block order.
        // The fourth is the entry's own index, not a stored byte.
        m_Entries[e] = {in.U8(), in.U8(), in.U8(), static_cast<std::uint8_t>(e)};
        in.Skip(kOldEntrySize - 3);
      } else {
        m_Entries[e] = {};
      }
    }
  } else {
    for (auto& entry : m_Entries) {
      for (auto& b : entry) b = in.U8();
    }
  }
  m_byAfterEntries = in.U8();
  for (auto& b : m_byIdentification) b = in.U8();
  m_dwTailValue0 = in.U32();
  m_byActiveChannel = in.U8();
  m_byVelocityUnit = in.U8();
  m_byAccelerationUnit = in.U8();
  m_byJerkUnit = in.U8();
  m_byTailByte = in.U8();
  m_byKeyboardLayout = in.U8();
  for (auto& w : m_wTailWords) w = in.U16();
  for (auto& v : m_dwTailValues) v = in.U32();
  m_wChecksum = in.U16();
  if (!in.ok) return false;
  // Encode writes only the velocity flag, so a change to this copy alone is not stored.
  m_byDistanceUnit = m_byVelocityUnit;

  if (m_fVersion >= kExtensionFrom) {
    if (m_nLength < kExtendedSize || !SumIsZero(block, kExtensionAt, kExtensionChecksumAt)) return false;
    // The reader spans exactly the extension: 1 + 4 * 2 + 10 * 5 + 2 = 61 bytes.
    BlockReader ext{CByteReader(block + kExtensionAt, kExtendedSize - kExtensionAt)};
    m_byExtension = ext.U8();
    for (auto& w : m_wExtensionWords) w = ext.U16();
    // Extension groups are read dividend first, whatever the old-layout flag says.
    for (int g = 0; g < kExtensionGroups; ++g) ReadGroup(ext, m_Groups[kFirstExtensionGroup + g], false);
    m_wExtensionChecksum = ext.U16();
    if (!ext.ok) return false;
  } else {
    // A file without the extension has no scaling for these groups: factor 1.
    for (int g = 0; g < kExtensionGroups; ++g) m_Groups[kFirstExtensionGroup + g] = SCALINGGROUP{};
  }
  m_bValid = true;
  return true;
}

bool CTMLItemParameters::Encode() {
  const bool extended = m_fVersion >= kExtensionFrom;
  // A longer payload keeps its length, so bytes behind the written blocks are not cut off.
  const std::uint32_t size = std::max(m_nLength, extended ? kExtendedSize : kBlockSize);
  if (!SetLength(size)) return false;
  std::uint8_t* block = m_pData.get();
  BlockWriter out{block};
  out.U16(m_wDistanceDivisor);
  out.U16(m_wHeaderWord1);
  out.U32(m_dwHeaderValue2);
  for (const auto w : m_wHeaderWords3) out.U16(w);
  out.U16(m_wHeaderWord4);
  out.U32(m_dwHeaderValue5);
  for (const int g : kFixedGroups) WriteGroup(out, m_Groups[g]);
  for (const CHANNEL& channel : m_Channels) {
    out.U8(channel.byKind);
    out.U16(channel.wWord1);
    for (const auto v : channel.dwValues1) out.U32(v);
    for (const auto v : channel.dwValues2) out.U32(v);
    out.U16(channel.wWord2);
  }
  out.U8(m_byAfterChannels);
  for (const auto& entry : m_Entries) {
    for (const auto b : entry) out.U8(b);
  }
  out.U8(m_byAfterEntries);
  for (const auto b : m_byIdentification) out.U8(b);
  out.U32(m_dwTailValue0);
  out.U8(m_byActiveChannel);
  out.U8(m_byVelocityUnit);
  out.U8(m_byAccelerationUnit);
  out.U8(m_byJerkUnit);
  out.U8(m_byTailByte);
  out.U8(m_byKeyboardLayout);
  for (const auto w : m_wTailWords) out.U16(w);
  for (const auto v : m_dwTailValues) out.U32(v);
  // The sum is taken from the buffer, so it has to follow the writes of bytes 0 to 1038.
  m_wChecksum = ChecksumOf(block, 0, kChecksumAt);
  out.U16(m_wChecksum);
  if (extended) {
    BlockWriter ext{block + kExtensionAt};
    ext.U8(m_byExtension);
    for (const auto w : m_wExtensionWords) ext.U16(w);
    for (int g = 0; g < kExtensionGroups; ++g) WriteGroup(ext, m_Groups[kFirstExtensionGroup + g]);
    // This sum starts at 1041 and is independent of the first one.
    m_wExtensionChecksum = ChecksumOf(block, kExtensionAt, kExtensionChecksumAt);
    ext.U16(m_wExtensionChecksum);
  }

  QString name;
  // The name comes from the channel table, not from m_strActiveName. Both numbers are bytes and
  // can exceed the 16 channels or 14 layouts; the name then stays empty.
  if (m_byActiveChannel < kChannelCount && m_byKeyboardLayout < kNameCount) {
    name = m_Channels[m_byActiveChannel].strNames[m_byKeyboardLayout];
  }
  return AppendTextSubRecord("ActGWSName", name);
}

// The numbers of the last Decode remain. The old-layout flag has to be set again before another
// old block is decoded.
void CTMLItemParameters::Clear() {
  CTMLItem::Clear();
  m_strActiveName.clear();
  for (CHANNEL& channel : m_Channels) {
    for (QString& name : channel.strNames) name.clear();
  }
  m_bOldLayout = false;
}

QString CTMLItemParameters::GetSerialText() const {
  QString text;
  for (int i = 0; i < 6; ++i) text += QStringLiteral("%1").arg(static_cast<uint>(m_byIdentification[i]), 2, 16, QLatin1Char('0'));
  return text;
}

COleDateTime CTMLItemParameters::GetCalibDate() const {
  // "%02x.%02x.%02x%02x": BCD bytes read as decimal digits, a date in the German form.
  const auto hex = [this](int i) { return QStringLiteral("%1").arg(static_cast<uint>(m_byIdentification[i]), 2, 16, QLatin1Char('0')); };
  // Bytes 0x24 0x12 0x20 0x05 give "24.12.2005"; a byte such as 0x1A gives "1a", which does not
  // parse as a day.
  const QString text = hex(6) + u'.' + hex(7) + u'.' + hex(8) + hex(9);
  const QDate date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
  COleDateTime result;
  if (!date.isValid() || result.SetDate(date.year(), date.month(), date.day()) != 0) {
    result.SetStatus(COleDateTime::invalid);
  }
  return result;
}

void CTMLItemParameters::SetActiveName(const QString& name) {
  m_strActiveName = name;
  // The target slot depends on the channel and layout read from the block, so Decode has to come
  // first. The uncut name is kept in either case.
  if (m_byActiveChannel >= kChannelCount || m_byKeyboardLayout >= kNameCount) return;
  QString cut = name.left(kNameLength);
  // Never keep half of a surrogate pair at the cut.
  if (cut.size() == kNameLength && name.size() > kNameLength && cut.back().isHighSurrogate()) cut.chop(1);
  m_Channels[m_byActiveChannel].strNames[m_byKeyboardLayout] = cut;
}

void CTMLItemParameters::ComputeFactors() {
  m_dFactorZ = m_Groups[2].GetFactor();
  m_dFactorX = m_Groups[7].GetFactor();
  m_dFactorY = m_Groups[12].GetFactor();
  const SCALINGGROUP& velocity = m_Groups[0];
  // The same quotient as GetFactor, times the first distance multiplier: 1 / 1 with multiplier 2
  // and code 1 gives 0.002.
  m_dFactorVelocity = static_cast<double>(velocity.wDividend) / (velocity.wDivisor == 0 ? 1.0 : velocity.wDivisor) *
                      m_wDistanceMultiplier1 / ResolutionOf(velocity.byResolution);
  m_dFactorJerk = m_Groups[17].GetFactor();
  const double rate = m_bySampleRate;
  // The leading cast makes the whole product floating-point, so two large multipliers cannot
  // overflow an int. With multipliers and divisor 1 at 50 Hz the result is 2 * 9.8065 / 2500 =
  // 0.0078452.
  m_dFactorDistance = static_cast<double>(m_wDistanceMultiplier2) * m_wDistanceMultiplier1 * 2.0 * kGravity / (rate * rate) /
                      (m_wDistanceDivisor == 0 ? 1.0 : m_wDistanceDivisor);
  m_dFactorDistanceFeet = m_dFactorDistance / 0.3048;
}
