#include "devices/VR3/CVR3Device.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "devices/DeviceFormats.h"
#include "platform/CClock.h"
#include "platform/Endian.h"
#include "platform/Messaging.h"
#include "platform/WallClock.h"
#include "platform/WindowMessages.h"

namespace {
constexpr uint32_t kBaudRate = 460800;
constexpr uint32_t kFastBaudRate = 921600;
constexpr int kReplyTimeoutMs = 1000;
constexpr int kParameterTimeoutMs = 5000;
constexpr int kStatusTimeoutMs = 200;
constexpr int kProbeTimeoutMs = 4000;
constexpr int kVersionReplyLength = 9;
constexpr char kVersionPrefix[] = "VR3 V";
constexpr int kVersionPrefixLength = 5;
constexpr int kFileSystemReplyMax = 10;
constexpr int kFileSystemSettleMs = 200;
constexpr uint8_t kOptionTwoYearCalibration = 0x10;  // bit 4 of the option word
// The parameter write begins with these four bytes; 0xBF = 191 bytes follow.
constexpr uint8_t kWriteHeader[] = {'W', 0x00, 0x00, 0xBF};

// The version in a 9-byte reply: offset 0..4 "VR3 V", 5 major, 7 tenths, 8 hundredths
// (signed bytes); 6 is not used.
std::optional<float> VersionOfReply(const uint8_t* reply, int count) {
  if (count != kVersionReplyLength || std::memcmp(reply, kVersionPrefix, kVersionPrefixLength) != 0)
    return std::nullopt;
  return VersionFromReplyBytes(reply[5], reply[7], reply[8]);
}

// The search and open tries of Connect, in order: the product id searched for and the ids
// the link is opened with (0: the object's own).
struct CONNECTVARIANT {
  uint16_t wSearchProductId;
  uint16_t wOpenVendorId;
  uint16_t wOpenProductId;
};
// The file system of the family: "DMD" answered within 1000 ms, streamed reads with 1000 ms
// per piece, and a progress message per list row.
constexpr FILESYSTEMMODEL kVR3FileSystem{1000, 1000, WM_VR3_PROGRESS, WM_VR3_TIME_LEFT, WM_VR3_ROW_PROGRESS};

constexpr CONNECTVARIANT kConnectVariants[] = {
    {0x8982, 0, 0},
    {0x8A79, 0x10C4, 0x8A79},
    {0x8982, 0x10C4, 0x8982},
};
}  // namespace

CVR3Device::CVR3Device() : CFileSystemDevice(kVR3FileSystem) { SetModel(g_VR3Models[VR3MODEL_VR3]); }

CVR3Device::~CVR3Device() {
  m_RxBuffer = {};
  if (IsOpen()) CloseLink();
}

void CVR3Device::SetModel(const VR3MODEL& model) {
  m_wVendorId = model.wVendorId;
  m_wProductId = model.wProductId;
  m_strManufacturer = QString::fromLatin1(model.szManufacturer);
  m_strProduct = QString::fromLatin1(model.szProduct);
  m_strArticleNumber = QString::fromLatin1(model.szArticleNumber);
}

void CVR3Device::PostLinkState(bool up) {
  if (m_pOwnerWnd) PostMessage(m_pOwnerWnd, WM_VR3_LINK_STATE, 0, up ? 1 : 0);
}

void CVR3Device::CloseLink() {
  if (Close() || Close()) PostLinkState(false);
}

// ---- finding the instrument

int CVR3Device::FindDevice(uint16_t productId, int mode) {
  // The remembered port belongs to this object's own instrument, whatever is searched for.
  const VR3MODEL& own = VR3ModelOfProduct(m_wProductId);
  return FindOnBridgeOrBluetooth(g_VR3Models[VR3MODEL_VR3].wVendorId, productId, mode,
                                 QLatin1String(own.szBluetoothKey), [this](int port) { return ProbeComPort(port); });
}

bool CVR3Device::ProbeComPort(int port) {
  const uint8_t command = 'V';
  uint8_t reply[kVersionReplyLength] = {};
  const int got = ProbeSerialPort(port, kBaudRate, &command, 1, reply, kVersionReplyLength, kProbeTimeoutMs);
  return got > 0 && VersionOfReply(reply, got).has_value();
}

// ---- link

bool CVR3Device::ConfigureLine(uint32_t baud, uint8_t flowControl) {
  return ConfigureUart(baud, HID_UART_EIGHT_DATA_BITS, HID_UART_NO_PARITY, HID_UART_SHORT_STOP_BIT, flowControl) &&
         SetTimeouts();
}

bool CVR3Device::Connect(bool quick, int mode) {
  if (IsOpen()) {
    CloseLink();
    if (IsOpen()) Close();
  }

  bool opened = false;
  for (size_t i = 0; i < std::size(kConnectVariants) && !opened; ++i) {
    const CONNECTVARIANT& variant = kConnectVariants[i];
    if (i > 0 && IsOpen()) Close();
    const int index = FindDevice(variant.wSearchProductId, mode);
    opened = index != -1 && Open(index, variant.wOpenVendorId ? variant.wOpenVendorId : m_wVendorId,
                                 variant.wOpenProductId ? variant.wOpenProductId : m_wProductId);
  }
  if (!opened || !ConfigureLine(kBaudRate, HID_UART_NO_FLOW_CONTROL)) {
    PostLinkState(false);
    return false;
  }
  m_fVersion = -1.0f;
  if (quick) return true;

  // An instrument that does not answer at the normal rate may be set to the fast one, with
  // or without hardware flow control. On a serial port the flow control has no effect.
  bool answered = GetVersion() > 0.0f;
  if (!answered) {
    if (!ConfigureLine(kFastBaudRate, HID_UART_RTS_CTS_FLOW_CONTROL)) {
      PostLinkState(false);
      return false;
    }
    answered = GetVersion() > 0.0f;
  }
  if (!answered) {
    if (!ConfigureLine(kFastBaudRate, HID_UART_NO_FLOW_CONTROL) || GetVersion() <= 0.0f) {
      PostLinkState(false);
      return false;
    }
  }
  SetClock(CurrentLocalDateTime());  // an instrument that keeps its old time still works
  PostLinkState(true);
  return true;
}

bool CVR3Device::Quit() {
  if (!IsOpen()) Connect(false, TAV_FIND_HID_THEN_BLUETOOTH);
  const uint8_t command = 'Q';
  return SendCommand(&command, 1);
}

// ---- version, status, clock

float CVR3Device::GetVersion() {
  if (m_fVersion > 0.0f) return m_fVersion;
  if (!Purge()) return -1.0f;
  const uint8_t command = 'V';
  uint8_t reply[kVersionReplyLength] = {};
  if (Write(&command, 1) != 1) return m_fVersion;
  const int got = ReadWithTimeout(reply, kVersionReplyLength, kReplyTimeoutMs);
  if (const std::optional<float> version = VersionOfReply(reply, got)) m_fVersion = *version;
  return m_fVersion;
}

// Offset 0 the low byte, 1 the high byte of the status word.
uint16_t CVR3Device::GetStatus() {
  if (!IsOpen()) return 0;
  const uint8_t command = 'B';
  uint8_t reply[2] = {};
  if (Exchange(&command, 1, reply, 2, kStatusTimeoutMs) != 2) return 0;
  return endian::LoadU16LE(reply);
}

// 'T' and the local date and time as "yyMMddHHmmss"; the instrument answers "TO".
bool CVR3Device::SetClock(const QDateTime& dateTime) {
  const std::optional<CLOCKCOMMAND> command = ClockCommand(dateTime);
  if (!command) return false;
  uint8_t reply[2] = {};
  return Exchange(command->data(), int(command->size()), reply, 2, kReplyTimeoutMs) == 2 && reply[0] == 'T' &&
         reply[1] == 'O';
}

// ---- the parameter block

uint16_t CVR3Device::ParameterChecksum(const std::array<uint8_t, kParameterBlockSize>& block) {
  uint16_t sum = 0;
  for (const uint8_t b : block) sum = static_cast<uint16_t>(sum + b);
  return sum;
}

// Reply: offset 0 'P', 1..189 the block, 190..191 its checksum, low byte first. One try.
bool CVR3Device::ReadParameters() {
  constexpr int kReplyLength = 1 + kParameterBlockSize + 2;
  const uint8_t command = 'P';
  uint8_t reply[kReplyLength] = {};
  if (Exchange(&command, 1, reply, kReplyLength, kParameterTimeoutMs) != kReplyLength || reply[0] != 'P')
    return false;
  std::copy_n(reply + 1, kParameterBlockSize, m_Params.begin());
  m_wChecksum = endian::LoadU16LE(reply + 1 + kParameterBlockSize);
  m_bParametersValid = ParameterChecksum(m_Params) == m_wChecksum ? 1 : 0;
  return m_bParametersValid != 0;
}

// The header 'W' 00 00 BF, then the block and its checksum, low byte first; the answer is "WO".
bool CVR3Device::WriteParameters() {
  m_wChecksum = ParameterChecksum(m_Params);
  if (!SendCommand(kWriteHeader, int(std::size(kWriteHeader)))) return false;
  uint8_t data[kParameterBlockSize + 2] = {};
  std::copy(m_Params.begin(), m_Params.end(), data);
  endian::StoreU16LE(data + kParameterBlockSize, m_wChecksum);
  if (Write(data, int(std::size(data))) != int(std::size(data))) return false;
  uint8_t reply[2] = {};
  return ReadWithTimeout(reply, 2, kReplyTimeoutMs) == 2 && reply[0] == 'W' && reply[1] == 'O';
}

// ---- identity

QString CVR3Device::GetDeviceIdText() {
  return QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(m_Params.data() + kDeviceIdOffset), 6).toHex().toUpper());
}

// "DSM"; the instrument answers with more than three bytes beginning "DSMO".
bool CVR3Device::EnterFileSystemMode() {
  const uint8_t command[] = {'D', 'S', 'M'};
  uint8_t reply[kFileSystemReplyMax] = {};
  const int got = Exchange(command, 3, reply, kFileSystemReplyMax, kReplyTimeoutMs);
  if (got <= 3 || std::memcmp(reply, "DSMO", 4) != 0) return false;
  m_bFileSystemMode = 1;
  CClock::Get().SleepMs(kFileSystemSettleMs);
  return true;
}

bool CVR3Device::HasTwoYearCalibration() { return (m_Params[kOptionWordOffset] & kOptionTwoYearCalibration) != 0; }

// ---- file contents

bool CVR3Device::ReadFileInto(const FILESINK& sink, uint32_t count, const TRANSFERPROGRESS& progress) {
  if (!StreamsFileContents()) return ReadContents(sink, count, progress, false);
  // The streamed read has no list row and cannot be stopped.
  return ReadContents(sink, count, {progress.pOwner, progress.nPercentOffset, progress.nPercentSpan,
                                    progress.nExpectedSeconds},
                      true);
}

bool CVR3Device::ReadFileBlock(uint8_t* buffer, uint32_t count, QObject* owner, int offset, int span,
                               int expectedSeconds, int listRow, const std::atomic<uint8_t>* stop) {
  if (!buffer) return false;
  return ReadFileInto(MemorySink(buffer), count, {owner, offset, span, expectedSeconds, listRow, stop});
}

bool CVR3Device::ReadFileStream(uint8_t* buffer, uint32_t count, QObject* owner, int offset, int span,
                                int expectedSeconds) {
  if (!buffer) return false;
  return ReadContents(MemorySink(buffer), count, {owner, offset, span, expectedSeconds}, true);
}

bool CVR3Device::DownloadFile(const QString& name, const QString& localPath, uint32_t& size, QObject* owner,
                              int offset, int span, int expectedSeconds, int listRow,
                              const std::atomic<uint8_t>* stop) {
  if (stop && stop->load() != 0) return false;
  const TRANSFERPROGRESS progress{owner, offset, span, expectedSeconds, listRow, stop};
  return DownloadWith(name, localPath, size,
                      [&](const FILESINK& sink, uint32_t count) { return ReadFileInto(sink, count, progress); });
}

bool CVR3Device::ConvertDataFile(const QString& name, const QString& localPath, uint32_t knownSize, QObject* owner) {
  return ConvertHeaderRecords(name, localPath, knownSize, owner, [this](uint8_t* buffer, uint32_t count, QObject* to) {
    return ReadFileBlock(buffer, count, to, 0, 0, 0);
  });
}

// ---- firmware update through the boot loader

namespace {
constexpr int kBootReconnectWaitMs = 10000;  // after releasing a closed link's instrument
constexpr int kBootSettleMs = 100;
constexpr int kBootEchoWindowMs = 20000;
constexpr int kBootEchoPauseMs = 100;
constexpr int kBootReplyMs = 10000;
constexpr int kBootPauseMs = 30;
}  // namespace

bool CVR3Device::EnterBootloader() {
  const CClock& clock = CClock::Get();
  const bool wasOpen = IsOpen();
  if (wasOpen) Quit();
  ConfigureUart(460800, HID_UART_EIGHT_DATA_BITS, HID_UART_NO_PARITY, HID_UART_SHORT_STOP_BIT,
                HID_UART_NO_FLOW_CONTROL);
  if (!wasOpen) {
    clock.SleepMs(kBootReconnectWaitMs);
    Connect(true, TAV_FIND_HID);
  }
  clock.SleepMs(kBootSettleMs);
  if (!IsOpen()) return false;
  bool sendFailed = false;
  if (!AwaitBootEcho(kBootEchoWindowMs, kBootEchoPauseMs, sendFailed)) {
    if (!sendFailed) CloseLink();
    return false;
  }

  const uint8_t prompt = '~';
  if (Write(&prompt, 1) != 1) return false;
  clock.SleepMs(kBootPauseMs);
  if (WaitForByte('>', kBootReplyMs)) return true;
  CloseLink();
  return false;
}

bool CVR3Device::WaitForChar(uint8_t command, uint8_t awaited) {
  if (!IsOpen() || Write(&command, 1) != 1) return false;
  if (awaited == 0 || WaitForByte(awaited, kBootReplyMs)) return true;
  CloseLink();
  return false;
}

bool CVR3Device::FlashFirmware(QObject* owner) {
  CIntelHexImage image;
  if (!image.Load(CIntelHexImage::PathOf(VR3ModelOfProduct(m_wProductId).nFirmwareImage))) return false;
  return FlashImage(image, owner);
}

bool CVR3Device::FlashImage(const CIntelHexImage& image, QObject* owner) {
  if (image.IsEmpty() || !EnterBootloader()) return false;
  const CClock& clock = CClock::Get();
  clock.SleepMs(kBootPauseMs);
  if (!WaitForChar('1', '>')) return false;
  clock.SleepMs(kBootPauseMs);
  if (!WaitForChar('2', ':')) return false;
  clock.SleepMs(kBootPauseMs);
  if (!SendImageLines(image, owner, WM_VR3_PROGRESS)) {
    CloseLink();
    return false;
  }
  clock.SleepMs(kBootPauseMs);
  if (!WaitForChar('5', 0)) return false;
  CloseLink();
  return true;
}
