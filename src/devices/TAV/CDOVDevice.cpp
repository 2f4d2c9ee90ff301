#include "devices/TAV/CDOVDevice.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include "devices/DeviceFormats.h"
#include "platform/CClock.h"
#include "platform/Endian.h"
#include "platform/WallClock.h"

namespace {
constexpr int kDovReplyTimeoutMs = 1000;
constexpr int kParameterTimeoutMs = 5000;
constexpr int kProbeTimeoutMs = 700;
constexpr int kDovVersionReplyLength = 9;
constexpr char kVersionPrefix[] = "DOV V";
constexpr int kVersionPrefixLength = 5;
// The block goes out in pieces the unit can take, with a pause after each but the last.
constexpr int kWritePieces[] = {500, 500, 556};
constexpr int kWritePauseMs = 20;

// Every record of the block's table but the second.
constexpr uint8_t kDefaultRecord[5] = {0x34, 0x1B, 0x44, 0x02, 0x11};
constexpr uint8_t kDefaultSecondRecord[5] = {0x31, 0x16, 0x43, 0x00, 0x1B};
constexpr float kDefaultPairs[8][2] = {{1.1f, 0.75f}, {1.5f, 1.0f}, {2.2f, 1.5f}, {3.0f, 2.0f},
                                       {3.7f, 2.5f},  {4.5f, 3.0f}, {5.2f, 3.5f}, {6.0f, 4.0f}};
}  // namespace

CDOVDevice::CDOVDevice() : CTAVDevice(g_TAVModels[TAVMODEL_DOV]) {
  uint8_t* p = m_UnitParams.data();
  p[0] = 0x00;
  p[1] = 0x02;
  for (int record = 0; record < 44; ++record)
    std::memcpy(p + 2 + 5 * record, record == 1 ? kDefaultSecondRecord : kDefaultRecord, 5);
  p[222] = 0x01;
  p[223] = 0x01;
  p[kUnitBatteryCodeOffset] = 2;
  p[kUnitMemoryCodeOffset] = 2;
  p[230] = 7;
  p[243] = 0x07;
  p[244] = 0x08;
  for (int pair = 0; pair < 8; ++pair) {
    endian::StoreU32LE(p + 248 + 8 * pair, std::bit_cast<uint32_t>(kDefaultPairs[pair][0]));
    endian::StoreU32LE(p + 252 + 8 * pair, std::bit_cast<uint32_t>(kDefaultPairs[pair][1]));
  }
  p[528] = 0x04;
  ComputeParameterChecksum();
}

CDOVDevice::~CDOVDevice() {
  m_pOwnerWnd = nullptr;
  Close();
}

// ---- link

// The probe leaves the version of a unit that answered in the cache; a Connect that
// follows clears it again.
bool CDOVDevice::ProbeComPort(int port) {
  const uint8_t command = 'V';
  uint8_t reply[kDovVersionReplyLength] = {};
  const int got = ProbeSerialPort(port, kBaudRate, &command, 1, reply, kDovVersionReplyLength, kProbeTimeoutMs);
  if (got < 0) return false;  // not opened or not configured: the cache stays as it was
  const std::optional<float> version = VersionOfReply(reply, got);
  m_fVersion = version.value_or(-1.0f);
  return version.has_value();
}

bool CDOVDevice::Connect(bool quick, int mode) {
  if (!OpenLink(mode)) {
    PostLinkState(false);
    return false;
  }
  m_fVersion = -1.0f;
  if (quick) return true;
  SetClock(CurrentLocalDateTime());  // a unit that keeps its old time still works
  PostLinkState(true);
  return true;
}

bool CDOVDevice::Disconnect() {
  m_bFileSystemMode = 0;
  if (!Close()) return false;
  PostLinkState(false);
  return true;
}

// ---- version

// Offset 0..4 "DOV V", 5 major, 7 tenths, 8 hundredths (signed bytes); 6 is not used.
std::optional<float> CDOVDevice::VersionOfReply(const uint8_t* reply, int count) {
  if (count != kDovVersionReplyLength || std::memcmp(reply, kVersionPrefix, kVersionPrefixLength) != 0)
    return std::nullopt;
  return VersionFromReplyBytes(reply[5], reply[7], reply[8]);
}

float CDOVDevice::GetVersion() {
  if (m_fVersion > 0.0f) return m_fVersion;
  const uint8_t command = 'V';
  uint8_t reply[kDovVersionReplyLength] = {};
  const int got = Exchange(&command, 1, reply, kDovVersionReplyLength, kDovReplyTimeoutMs);
  if (const std::optional<float> version = VersionOfReply(reply, got)) m_fVersion = *version;
  return m_fVersion;
}

QString CDOVDevice::GetVersionText() {
  const uint8_t command = 'V';
  uint8_t reply[kDovVersionReplyLength] = {};
  const int got = Exchange(&command, 1, reply, kDovVersionReplyLength, kDovReplyTimeoutMs);
  if (!VersionOfReply(reply, got)) return {};
  const auto text = reinterpret_cast<const char*>(reply);
  return QString::fromLatin1(text, static_cast<qsizetype>(strnlen(text, kDovVersionReplyLength)));
}

// ---- the parameter block

uint16_t CDOVDevice::UnitChecksum() const {
  uint16_t sum = 0;
  for (const uint8_t b : m_UnitParams) sum = static_cast<uint16_t>(sum + b);
  return static_cast<uint16_t>(~sum);
}

bool CDOVDevice::VerifyParameterChecksum() { return UnitChecksum() == m_wUnitChecksum; }

bool CDOVDevice::ComputeParameterChecksum() {
  m_wUnitChecksum = UnitChecksum();
  return true;
}

// Reply: offset 0 'P', 1..1554 the block, 1555..1556 its checksum, low byte first. One try:
// a reply of any other length fails without a second request.
bool CDOVDevice::ReadParameters() {
  constexpr int kReplyLength = 1 + kUnitBlockSize + 2;
  const uint8_t command = 'P';
  std::vector<uint8_t> reply(kReplyLength);
  if (Exchange(&command, 1, reply.data(), kReplyLength, kParameterTimeoutMs) != kReplyLength || reply[0] != 'P')
    return false;
  std::copy_n(reply.begin() + 1, kUnitBlockSize, m_UnitParams.begin());
  m_wUnitChecksum = endian::LoadU16LE(reply.data() + 1 + kUnitBlockSize);
  return VerifyParameterChecksum();
}

// 'W' alone, then the block followed by its checksum, low byte first, in three pieces;
// the answer is "WO".
bool CDOVDevice::WriteParameters() {
  ComputeParameterChecksum();
  std::vector<uint8_t> data(m_UnitParams.begin(), m_UnitParams.end());
  data.resize(kUnitBlockSize + 2);
  endian::StoreU16LE(data.data() + kUnitBlockSize, m_wUnitChecksum);
  const uint8_t command = 'W';
  if (!SendCommand(&command, 1)) return false;
  const uint8_t* next = data.data();
  for (size_t i = 0; i < std::size(kWritePieces); ++i) {
    if (i > 0) CClock::Get().SleepMs(kWritePauseMs);
    if (Write(next, kWritePieces[i]) != kWritePieces[i]) return false;
    next += kWritePieces[i];
  }
  uint8_t reply[2] = {};
  return ReadWithTimeout(reply, 2, kDovReplyTimeoutMs) == 2 && reply[0] == 'W' && reply[1] == 'O';
}

// ---- identity

bool CDOVDevice::GetDeviceId(uint8_t* id) {
  if (!id) return false;
  std::copy_n(m_UnitParams.begin() + kUnitDeviceIdOffset, 6, id);
  return true;
}

QString CDOVDevice::GetDeviceIdText() { return IdentityText(m_UnitParams.data() + kUnitDeviceIdOffset); }

QDateTime CDOVDevice::GetCalibrationDate() {
  const uint8_t* d = m_UnitParams.data() + kUnitCalibrationDayOffset;
  return DateFromBytes(d[0], d[1], d[2]);
}

QDateTime CDOVDevice::GetSecondDate() {
  const uint8_t* d = m_UnitParams.data() + kUnitSecondDateDayOffset;
  return DateFromBytes(d[0], d[1], d[2]);
}

double CDOVDevice::GetMemorySize() { return MemoryFromCode(m_UnitParams[kUnitMemoryCodeOffset]); }

double CDOVDevice::GetBatteryCapacity() { return BatteryFromCode(m_UnitParams[kUnitBatteryCodeOffset]); }

// ---- display languages

int CDOVDevice::ApplyLanguageRecords(int version) {
  return CopyLanguageRecords(m_UnitParams.data(), kUnitLanguageRecordsOffset, -1, version);
}
