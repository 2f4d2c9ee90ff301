#include "devices/BQ1/CBQ1Device.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/CClock.h"
#include "devices/SiDeviceSearch.h"

namespace {
constexpr char kSerialString[] = "381926";
constexpr uint8_t kCR = 0x0D;
constexpr uint8_t kLF = 0x0A;

// Replies and frames.
constexpr uint32_t kLetterReplySize = 3;  // the letter, CR, LF
constexpr uint32_t kRegisterReplySize = 6;
constexpr uint32_t kInfoReplySize = 9;     // 'I', 3 bytes, day, month, year - 2000, CR, LF
constexpr uint32_t kVersionPoll = 8;
constexpr uint32_t kVersionReplySize = 9;  // 'V', 1 byte, 7 characters of version text
// 'D', counter (u16 BE), 20 samples (u16 BE), CR, LF; the last sample at 41..42.
constexpr uint32_t kFrameSize = 45;
constexpr size_t kLastSample = 41;

// Polls: exchanges ask the queue up to 21 times 20 ms apart; the frame poll 10 ms apart.
constexpr int kPolls = 20;
constexpr int kPollPauseMs = 20;
constexpr int kFramePollPauseMs = 10;
// Finding the end of a frame in the stream: bytes (or empty looks) examined, 10 ms apart.
constexpr int kSyncAttempts = 226;
constexpr int kSyncPauseMs = 10;

constexpr float kNoPressure = -100.0f;

// Register numbers.
constexpr uint8_t kSerialFirst = 2;          // 2, 3, 4, 5
constexpr uint8_t kSubSerialFirst = 18;      // 18, 19
constexpr uint8_t kProductionFirst = 121;    // 122, 123, 124: day, month, year - 2000
constexpr uint8_t kCalibrationFirst = 124;   // 125, 126, 127

struct EARLY_SENSOR {
  const char* serial;
  const char* subSerial;  // null: any
  int year, month, day;
};

// Sensors built before the dates were kept in their registers.
constexpr EARLY_SENSOR kEarlySensors[] = {
    {"00707016", nullptr, 2007, 11, 16}, {"00707017", nullptr, 2007, 11, 16},
    {"00707006", nullptr, 2007, 10, 15}, {"00707007", nullptr, 2007, 10, 15},
    {"00707008", nullptr, 2007, 10, 15}, {"00707009", nullptr, 2007, 10, 15},
    {"00707010", nullptr, 2007, 10, 15}, {"00707011", nullptr, 2007, 10, 15},
    {"00707012", nullptr, 2007, 10, 15}, {"00707013", nullptr, 2007, 10, 15},
    {"00707014", nullptr, 2007, 10, 15}, {"00707015", nullptr, 2007, 10, 15},
    {"00707019", nullptr, 2007, 1, 22},  {"030EA5C4", "1A65", 2007, 10, 9},
    {"030EA5C4", "09C3", 2007, 8, 29},   {"030EA5C4", "11CC", 2007, 8, 29},
    {"030EA5C4", "12B2", 2007, 8, 27},   {"030EA5C4", "6FDA", 2007, 8, 30},
};
constexpr char kSharedSerial[] = "030EA5C4";

bool Plausible(int day, int month, int year) {
  return day != 0 && month != 0 && year != 0 && day < 32 && month < 13 && year < 100;
}

// 2000 + year, month, day at 00:00; invalid status when that is no calendar date.
COleDateTime DateOf(int day, int month, int year) {
  COleDateTime date;
  date.SetDate(2000 + year, month, day);
  return date;
}

COleDateTime TableDate(const EARLY_SENSOR& row) { return COleDateTime(row.year, row.month, row.day, 0, 0, 0); }

// Failure value of the date operations: the value 0, valid.
COleDateTime ZeroDate() { return COleDateTime(); }

// What a date that could not be read stands for when a later step decides.
COleDateTime InvalidDate() {
  COleDateTime date;
  date.SetStatus(COleDateTime::invalid);
  return date;
}
}  // namespace

CBQ1Device::~CBQ1Device() { Close(); }

double CBQ1Device::PressureFromCounts(uint16_t counts) { return (double(counts) - 4950.0) * 250.0 / 52624.0; }

void CBQ1Device::Close() {
  if (m_hDevice) SI_Close(m_hDevice);
  m_hDevice = nullptr;
}

int CBQ1Device::FindDevice() {
  Close();
  return FindSiDeviceBySerial([](const std::string& serial) { return serial == kSerialString; });
}

bool CBQ1Device::Open(int index) {
  Close();
  if (index < 0) return false;
  if (SI_Open(static_cast<uint32_t>(index), &m_hDevice) != SI_SUCCESS) {
    m_hDevice = nullptr;
    return false;
  }
  return true;
}

bool CBQ1Device::FindAndOpen() {
  if (m_hDevice) return true;
  const int index = FindDevice();
  if (index < 0 || !Open(index)) {
    Close();
    return false;
  }
  return true;
}

bool CBQ1Device::Flush() { return SI_FlushBuffers(m_hDevice, true, true) == SI_SUCCESS; }

bool CBQ1Device::Write(std::span<const uint8_t> bytes) {
  uint32_t written = 0;
  return SI_Write(m_hDevice, bytes.data(), static_cast<uint32_t>(bytes.size()), &written) == SI_SUCCESS &&
         written == bytes.size();
}

bool CBQ1Device::ReadExact(std::span<uint8_t> buffer) {
  uint32_t read = 0;
  return SI_Read(m_hDevice, buffer.data(), static_cast<uint32_t>(buffer.size()), &read) == SI_SUCCESS &&
         read == buffer.size();
}

std::optional<uint32_t> CBQ1Device::PollQueue(uint32_t want, int pauses, int pauseMs, bool finalAsk) {
  uint32_t queued = 0;
  uint32_t status = 0;
  for (int ask = 0;; ++ask) {
    if (SI_CheckRXQueue(m_hDevice, &queued, &status) != SI_SUCCESS) return std::nullopt;
    if (queued >= want) return queued;
    if (ask == pauses) break;
    CClock::Get().SleepMs(pauseMs);
  }
  if (finalAsk && SI_CheckRXQueue(m_hDevice, &queued, &status) != SI_SUCCESS) return std::nullopt;
  return queued;
}

bool CBQ1Device::LetterExchange(uint8_t letter) {
  if (!Flush()) return false;
  const uint8_t command[1] = {letter};
  if (!Write(command)) return false;
  const auto queued = PollQueue(kLetterReplySize, kPolls, kPollPauseMs, true);
  if (!queued || *queued < kLetterReplySize) return false;
  std::array<uint8_t, kLetterReplySize> reply{};
  return ReadExact(reply) && reply[0] == letter;
}

bool CBQ1Device::RegisterExchange(std::span<const uint8_t> command, std::vector<uint8_t>& reply) {
  if (!Flush() || !Write(command)) return false;
  // The reply is read as far as it came: the bytes the queue holds after the poll.
  const auto queued = PollQueue(kRegisterReplySize, kPolls, kPollPauseMs, false);
  if (!queued || *queued == 0) return false;
  reply.assign(*queued, 0);
  return ReadExact(reply) && reply.size() >= 2 && reply[0] == command[0] && reply[1] == command[1];
}

// Two exchanges: 'C' 0x02 a b selects the registers ('C' 0x02 ... comes back), then 'C' ' '
// reads them: 'C' ' ' value-a value-b ...
bool CBQ1Device::ReadRegisterPair(uint8_t a, uint8_t b, uint8_t& valueA, uint8_t& valueB) {
  if (!m_hDevice) return false;
  std::vector<uint8_t> reply;
  const uint8_t select[] = {'C', 0x02, a, b};
  if (!RegisterExchange(select, reply)) return false;
  const uint8_t read[] = {'C', ' '};
  if (!RegisterExchange(read, reply) || reply.size() < 4) return false;
  valueA = reply[2];
  valueB = reply[3];
  return true;
}

bool CBQ1Device::StartMeasurement() {
  if (!FindAndOpen()) return false;
  m_bStopAnswered = false;
  for (const uint8_t letter : {uint8_t('X'), uint8_t('Z'), uint8_t('S')})
    if (!LetterExchange(letter)) return false;
  return Flush();
}

bool CBQ1Device::StopMeasurement() {
  if (!m_hDevice) return false;
  m_bStopAnswered = LetterExchange('X');
  return m_bStopAnswered;
}

bool CBQ1Device::SendStop() {
  m_bStopAnswered = false;
  const uint8_t command[1] = {'X'};
  return m_hDevice && Write(command);
}

bool CBQ1Device::ReadDateRegisters(uint8_t first, uint8_t last3[3]) {
  uint8_t unused = 0;
  return ReadRegisterPair(first, first + 1, unused, last3[0]) && ReadRegisterPair(first + 2, first + 3, last3[1], last3[2]);
}

std::optional<COleDateTime> CBQ1Device::EarlySensorDate(const COleDateTime& fallback) {
  uint8_t reg[4] = {};
  if (!ReadRegisterPair(kSerialFirst, kSerialFirst + 1, reg[0], reg[1]) ||
      !ReadRegisterPair(kSerialFirst + 2, kSerialFirst + 3, reg[2], reg[3]))
    return std::nullopt;
  char serial[16];
  std::snprintf(serial, sizeof serial, "%02X%02X%02X%02X", reg[1], reg[0], reg[3], reg[2]);

  if (std::strcmp(serial, kSharedSerial) == 0) {
    uint8_t low = 0, high = 0;
    if (!ReadRegisterPair(kSubSerialFirst, kSubSerialFirst + 1, low, high)) return fallback;
    char subSerial[8];
    std::snprintf(subSerial, sizeof subSerial, "%02X%02X", high, low);
    for (const EARLY_SENSOR& row : kEarlySensors)
      if (row.subSerial && std::strcmp(row.serial, serial) == 0 && std::strcmp(row.subSerial, subSerial) == 0)
        return TableDate(row);
    return fallback;
  }
  for (const EARLY_SENSOR& row : kEarlySensors)
    if (!row.subSerial && std::strcmp(row.serial, serial) == 0) return TableDate(row);
  return fallback;
}

COleDateTime CBQ1Device::GetProductionDate() {
  if (!FindAndOpen()) return ZeroDate();
  if (!Flush()) {
    Close();
    return ZeroDate();
  }
  uint8_t dmy[3] = {};
  const bool read = ReadDateRegisters(kProductionFirst, dmy);
  if (read && Plausible(dmy[0], dmy[1], dmy[2])) {
    Close();
    return DateOf(dmy[0], dmy[1], dmy[2]);
  }
  const auto date = EarlySensorDate(read ? DateOf(dmy[0], dmy[1], dmy[2]) : InvalidDate());
  Close();
  return date.value_or(ZeroDate());
}

COleDateTime CBQ1Device::GetCalibrationDate() {
  if (!FindAndOpen()) return ZeroDate();
  const uint8_t info[1] = {'I'};
  if (!Flush() || !Write(info)) {
    Close();
    return ZeroDate();
  }
  const auto queued = PollQueue(kInfoReplySize, kPolls, kPollPauseMs, true);
  if (!queued) {
    Close();
    return ZeroDate();
  }
  if (*queued >= kInfoReplySize) {
    // 'I', three bytes, day, month, year - 2000 (signed bytes), CR, LF.
    std::array<uint8_t, kInfoReplySize> reply{};
    const bool good = ReadExact(reply) && reply[0] == 'I' && reply[7] == kCR && reply[8] == kLF;
    Close();
    if (!good) return ZeroDate();
    return DateOf(int8_t(reply[4]), int8_t(reply[5]), int8_t(reply[6]));
  }

  // Sensors without the info command keep the date in registers 125..127.
  uint8_t dmy[3] = {};
  const bool read = ReadDateRegisters(kCalibrationFirst, dmy);
  if (read && Plausible(dmy[0], dmy[1], dmy[2])) return DateOf(dmy[0], dmy[1], dmy[2]);
  const auto date = EarlySensorDate(read ? DateOf(dmy[0], dmy[1], dmy[2]) : InvalidDate());
  if (!date) {
    Close();
    return ZeroDate();
  }
  return *date;
}

QString CBQ1Device::GetSerialNumber() {
  if (!FindAndOpen()) return {};
  uint8_t reg[4] = {};
  const bool read = ReadRegisterPair(kSerialFirst, kSerialFirst + 1, reg[0], reg[1]) &&
                    ReadRegisterPair(kSerialFirst + 2, kSerialFirst + 3, reg[2], reg[3]);
  Close();
  if (!read) return {};
  char text[16];
  std::snprintf(text, sizeof text, "0116%02X%02X%02X%02X", reg[1], reg[0], reg[3], reg[2]);
  return QString::fromLatin1(text);
}

float CBQ1Device::ReadPressure() {
  if (!StartMeasurement()) return kNoPressure;
  float result = kNoPressure;
  bool failed = false;

  // Find the end of a frame: single bytes until an LF. The stream is looked at every 10 ms
  // rather than waited for with the process-wide read time-out, so that a sensor that stops
  // sending holds the caller for about two seconds at most.
  for (int attempt = 0; attempt < kSyncAttempts && !failed; ++attempt) {
    uint32_t queued = 0, status = 0;
    if (SI_CheckRXQueue(m_hDevice, &queued, &status) != SI_SUCCESS) {
      failed = true;
      break;
    }
    if (queued == 0) {
      CClock::Get().SleepMs(kSyncPauseMs);
      continue;
    }
    uint8_t byte = 0;
    if (!ReadExact(std::span(&byte, 1))) failed = true;
    else if (byte == kLF) break;
  }

  if (!failed) {
    const auto queued = PollQueue(kFrameSize, kPolls, kFramePollPauseMs, false);
    std::array<uint8_t, kFrameSize> frame{};
    if (queued && ReadExact(frame) && frame[0] == 'D' && frame[kFrameSize - 2] == kCR && frame[kFrameSize - 1] == kLF)
      result = static_cast<float>(PressureFromCounts(static_cast<uint16_t>(frame[kLastSample] << 8 | frame[kLastSample + 1])));
  }
  StopMeasurement();
  return result;
}

float CBQ1Device::GetFirmwareVersion() {
  if (!FindAndOpen()) return 0.0f;
  const uint8_t version[1] = {'V'};
  if (!Flush() || !Write(version)) {
    Close();
    return 0.0f;
  }
  const auto queued = PollQueue(kVersionPoll, kPolls, kPollPauseMs, true);
  std::array<uint8_t, kVersionReplySize> reply{};
  if (!queued || *queued < kVersionReplySize || !ReadExact(reply) || reply[0] != 'V') {
    Close();
    return 0.0f;
  }
  Close();
  // Bytes 2..8: the version as text, leading blanks allowed, anything after the number ignored.
  const char* p = reinterpret_cast<const char*>(reply.data()) + 2;
  const char* end = reinterpret_cast<const char*>(reply.data()) + reply.size();
  end = std::find(p, end, '\0');
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')) ++p;
  if (p < end && *p == '+') {
    ++p;
    if (p < end && *p == '-') return 0.0f;
  }
  float value = 0.0f;
  const auto [stop, ec] = std::from_chars(p, end, value);
  return ec == std::errc() ? value : 0.0f;
}
