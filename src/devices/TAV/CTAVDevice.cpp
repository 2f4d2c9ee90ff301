#include "devices/TAV/CTAVDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "core/LanguageStrings.h"
#include "devices/CSerialPort.h"
#include "devices/DeviceFormats.h"
#include "platform/CClock.h"
#include "platform/Endian.h"
#include "platform/LocalZoneOfThread.h"
#include "platform/Messaging.h"
#include "platform/PathNoCase.h"
#include "platform/WallClock.h"
#include "platform/ReadableFile.h"

namespace {
// Reply deadlines, in milliseconds of program time.
constexpr int kSessionTimeoutMs = 7000;     // "<>" when opening the session and in the probe
constexpr int kEndSessionTimeoutMs = 1000;  // "<>" when ending the session
constexpr int kStatusTimeoutMs = 200;
constexpr int kTavReplyTimeoutMs = 1000;
constexpr int kParameterTryMs = 5000;
constexpr int kParameterTries = 10;
constexpr int kParameterReadMax = CTAVDevice::kParameterAreaSize + 1;
constexpr int kFileSystemSettleMs = 200;
constexpr int kVersionReplyLength = 7;
constexpr int kFileSystemReplyMax = 10;

constexpr uint8_t kSessionToggle[] = {'<', '>'};

// The boot loader's dialogue.
constexpr int kBootConnectWindowMs = 10000;  // reconnect tries after the release
constexpr int kBootConnectPauseMs = 100;
constexpr int kBootEchoWindowMs = 20000;     // '+' until the echo
constexpr int kBootEchoPauseMs = 5;
constexpr int kBootReplyMs = 10000;          // a prompt or command's answer
constexpr int kBootPauseMs = 30;

bool IsSessionEcho(const uint8_t* reply, int count) {
  return count == 2 && reply[0] == '<' && reply[1] == '>';
}
}  // namespace

CTAVDevice::CTAVDevice() : CTAVDevice(g_TAVModels[TAVMODEL_TAV12]) {}

CTAVDevice::CTAVDevice(const TAVMODEL& model) : CFileSystemDevice(model.FileSystem), m_Model(model) {
  m_wVendorId = model.wVendorId;
  m_wProductId = model.wProductId;
  m_strManufacturer = QString::fromLatin1(model.szManufacturer);
  m_strProduct = QString::fromLatin1(model.szProduct);
  m_strArticleNumber = QString::fromLatin1(model.szArticleNumber);
}

CTAVDevice::~CTAVDevice() {
  // The owner may be going away together with this object; it hears nothing more from it.
  m_pOwnerWnd = nullptr;
  if (IsOpen()) EndSession();
  Close();
}

void CTAVDevice::PostLinkState(bool up) {
  if (m_pOwnerWnd) PostMessage(m_pOwnerWnd, m_Model.nLinkStateMessage, 0, up ? 1 : 0);
}

bool CTAVDevice::ToggleSession(int timeoutMs) {
  uint8_t reply[2] = {};
  return IsSessionEcho(reply, Exchange(kSessionToggle, 2, reply, 2, timeoutMs));
}

int CTAVDevice::BlockLength() const {
  return m_nBlockLength > 0 && m_nBlockLength <= kParameterAreaSize ? m_nBlockLength : 0;
}

uint16_t CTAVDevice::ParameterSum() const {
  uint16_t sum = 0;
  for (int i = 0; i < BlockLength(); ++i) sum = static_cast<uint16_t>(sum + m_Params[size_t(i)]);
  return sum;
}

// ---- finding the instrument

int CTAVDevice::FindDevice(uint16_t vendorId, uint16_t productId, int mode) {
  return FindOnBridgeOrBluetooth(vendorId, productId, mode, QLatin1String(m_Model.szBluetoothKey),
                                 [this](int port) { return ProbeComPort(port); });
}

namespace {
// Polls the port's input queue every millisecond until `count` bytes wait or `timeoutMs` passed.
void WaitQueued(const CSerialPort& serial, int count, int timeoutMs) {
  const CClock& clock = CClock::Get();
  const int64_t start = clock.TickMs();
  while (serial.QueuedInput() < count && clock.TickMs() - start < timeoutMs) clock.SleepMs(1);
}
}  // namespace

// The probe opens the instrument's PC session to see it answer and closes the session
// again at once, so that the instrument is left as it was found. The echo of the closing
// toggle is awaited before the port is closed: a serial link keeps what arrives while it is
// closed, and a late echo would otherwise stand at the start of the next reply.
bool CTAVDevice::ProbeComPort(int port) {
  CSerialPort serial;
  bool answered = false;
  if (serial.Open(port) && serial.Configure(kBaudRate, 0, 0, 0, 0, false)) {
    serial.Purge();
    if (serial.Write(kSessionToggle, 2, false) == 2) {
      WaitQueued(serial, 2, kSessionTimeoutMs);
      uint8_t reply[2] = {};
      answered = IsSessionEcho(reply, serial.Read(reply, 2));
      if (answered && serial.Write(kSessionToggle, 2, false) == 2) WaitQueued(serial, 2, kEndSessionTimeoutMs);
    }
  }
  serial.Close();
  return answered;
}

// ---- link and session

bool CTAVDevice::OpenLink(int mode) {
  Close();
  const int index = FindDevice(m_wVendorId, m_wProductId, mode);
  return index >= 0 && Open(index, m_wVendorId, m_wProductId) &&
         ConfigureUart(kBaudRate, HID_UART_EIGHT_DATA_BITS, HID_UART_NO_PARITY, HID_UART_SHORT_STOP_BIT,
                       HID_UART_NO_FLOW_CONTROL) &&
         SetTimeouts();
}

bool CTAVDevice::Connect(bool quick, int mode) {
  if (!OpenLink(mode)) {
    PostLinkState(false);
    return false;
  }
  m_fVersion = -1.0f;
  if (quick) return true;

  // An instrument that answers the status request has its PC session open already.
  if (!IsAlive() && !ToggleSession(kSessionTimeoutMs)) {
    PostLinkState(false);
    return false;
  }
  SetClock(CurrentLocalDateTime());  // an instrument that keeps its old time still works
  PostLinkState(true);
  return true;
}

bool CTAVDevice::EndSession() {
  if (!Purge()) return false;
  if (!IsAlive()) return true;  // no PC session to end
  return ToggleSession(kEndSessionTimeoutMs);
}

bool CTAVDevice::Disconnect() {
  m_bFileSystemMode = 0;
  // With the session ended the link stays open; the next Connect closes it first.
  if (!EndSession() && !Close()) return false;
  PostLinkState(false);
  return true;
}

bool CTAVDevice::Quit() {
  if (!IsOpen()) Connect(false, TAV_FIND_HID_THEN_BLUETOOTH);
  const uint8_t command = 'Q';
  if (!SendCommand(&command, 1)) return false;
  Close();
  return true;
}

// ---- status, version, clock, file-system mode

// Offset 0 'B', 1 status byte.
int CTAVDevice::GetStatus() {
  if (!IsOpen()) return -1;
  const uint8_t command = 'B';
  uint8_t reply[2] = {};
  if (Exchange(&command, 1, reply, 2, kStatusTimeoutMs) != 2 || reply[0] != 'B') return -1;
  return reply[1];
}

bool CTAVDevice::IsAlive() {
  const bool alive = GetStatus() != -1;
  PostLinkState(alive);
  return alive;
}

// Offset 0 'V', 2 major, 4 tenths, 5 hundredths (signed bytes); 1, 3 and 6 are not used.
float CTAVDevice::GetVersion() {
  if (m_fVersion > 0.0f) return m_fVersion;
  const uint8_t command = 'V';
  uint8_t reply[kVersionReplyLength] = {};
  if (Exchange(&command, 1, reply, kVersionReplyLength, kTavReplyTimeoutMs) != kVersionReplyLength ||
      reply[0] != 'V')
    return m_fVersion;
  m_fVersion = VersionFromReplyBytes(reply[2], reply[4], reply[5]);
  return m_fVersion;
}

QString CTAVDevice::GetVersionText() {
  const uint8_t command = 'V';
  uint8_t reply[kVersionReplyLength] = {};
  if (Exchange(&command, 1, reply, kVersionReplyLength, kTavReplyTimeoutMs) != kVersionReplyLength ||
      reply[0] != 'V')
    return {};
  // The first six bytes as a text, which ends early at a zero byte.
  const auto text = reinterpret_cast<const char*>(reply);
  return QString::fromLatin1(text, static_cast<qsizetype>(strnlen(text, 6)));
}

// 'T' and the local date and time as "yyMMddHHmmss"; the instrument echoes 'T'.
bool CTAVDevice::SetClock(const QDateTime& dateTime) {
  const std::optional<CLOCKCOMMAND> command = ClockCommand(dateTime);
  if (!command) return false;
  uint8_t reply = 0;
  return Exchange(command->data(), int(command->size()), &reply, 1, kTavReplyTimeoutMs) == 1 && reply == 'T';
}

// "DSM"; the instrument answers with more than three bytes beginning "DSM".
bool CTAVDevice::EnterFileSystemMode() {
  const uint8_t command[] = {'D', 'S', 'M'};
  uint8_t reply[kFileSystemReplyMax] = {};
  const int got = Exchange(command, 3, reply, kFileSystemReplyMax, kTavReplyTimeoutMs);
  if (got <= 3 || std::memcmp(reply, command, 3) != 0) return false;
  m_bFileSystemMode = 1;
  CClock::Get().SleepMs(kFileSystemSettleMs);
  return true;
}

// Offset 0 'F', 1..192 the channel table.
bool CTAVDevice::ReadChannelTable() {
  const uint8_t command = 'F';
  uint8_t reply[kChannelTableSize + 1] = {};
  if (Exchange(&command, 1, reply, kChannelTableSize + 1, kTavReplyTimeoutMs) != kChannelTableSize + 1 ||
      reply[0] != 'F')
    return false;
  std::copy(reply + 1, reply + 1 + kChannelTableSize, m_ChannelTable.begin());
  return true;
}

// ---- the parameter block

// Reply: offset 0 'P', 1..286 the block, 287..288 its 16-bit byte sum, low byte first.
// Each try waits the whole 5000 ms for up to 2049 bytes, and only a reply of exactly the
// block's length counts. After every bad try the request is sent again. A checksum
// failure is final on the HID bridge; a Bluetooth link retries it.
bool CTAVDevice::ReadParameters() {
  const int length = BlockLength();
  if (length == 0) return false;
  const uint8_t command = 'P';
  if (!SendCommand(&command, 1)) return false;
  std::vector<uint8_t> reply(kParameterReadMax);
  for (int attempt = 0; attempt < kParameterTries; ++attempt) {
    const int got = ReadWithTimeout(reply.data(), kParameterReadMax, kParameterTryMs);
    if (got == length + 3 && reply[0] == 'P') {
      std::copy(reply.begin() + 1, reply.begin() + 1 + length, m_Params.begin());
      m_wChecksum = static_cast<uint16_t>(reply[size_t(length) + 1] | (reply[size_t(length) + 2] << 8));
      const bool valid = VerifyParameterChecksum();
      if (m_nTransport == TRANSPORT_HID || valid) return valid;
    }
    if (Write(&command, 1) != 1) return false;
  }
  return false;
}

bool CTAVDevice::VerifyParameterChecksum() { return ParameterSum() == m_wChecksum; }

bool CTAVDevice::ComputeParameterChecksum() {
  m_wChecksum = ParameterSum();
  return true;
}

// 'W' alone, then the block followed by its sum, high byte first; the answer is "WO".
bool CTAVDevice::WriteParameters() {
  const int length = BlockLength();
  if (length == 0) return false;
  ComputeParameterChecksum();
  std::vector<uint8_t> data(m_Params.begin(), m_Params.begin() + length);
  data.push_back(static_cast<uint8_t>(m_wChecksum >> 8));
  data.push_back(static_cast<uint8_t>(m_wChecksum & 0xFF));
  const uint8_t command = 'W';
  if (!SendCommand(&command, 1)) return false;
  if (Write(data.data(), static_cast<int>(data.size())) != static_cast<int>(data.size())) return false;
  uint8_t reply[2] = {};
  return ReadWithTimeout(reply, 2, kTavReplyTimeoutMs) == 2 && reply[0] == 'W' && reply[1] == 'O';
}

// ---- identity

bool CTAVDevice::GetDeviceId(uint8_t* id) {
  if (!id) return false;
  std::copy_n(m_Params.begin() + kDeviceIdOffset, 6, id);
  return true;
}

QString CTAVDevice::IdentityText(const uint8_t* id) {
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(id), 6).toHex().toUpper());
}

QString CTAVDevice::GetDeviceIdText() {
  uint8_t id[6] = {};
  GetDeviceId(id);
  return IdentityText(id);
}

QDateTime CTAVDevice::DateFromBytes(uint8_t day, uint8_t month, uint8_t year) {
  return LocalMidnight(QDate(year + 2000, month, day));
}

QDateTime CTAVDevice::GetCalibrationDate() {
  return DateFromBytes(m_Params[kCalibrationDayOffset], m_Params[kCalibrationDayOffset + 1],
                       m_Params[kCalibrationDayOffset + 2]);
}

namespace {
// The value a code of the parameter block stands for; 0 for a code the table does not know.
template <size_t N>
double CodeValue(const double (&table)[N], uint8_t code) {
  return code < N ? table[code] : 0.0;
}
constexpr double kMemoryGigabytes[] = {2.0, 4.0, 8.0};
constexpr double kBatteryAmpereHours[] = {4.5, 6.75, 9.0};
}  // namespace

double CTAVDevice::MemoryFromCode(uint8_t code) { return CodeValue(kMemoryGigabytes, code); }

double CTAVDevice::BatteryFromCode(uint8_t code) { return CodeValue(kBatteryAmpereHours, code); }

double CTAVDevice::GetMemorySize() { return MemoryFromCode(m_Params[kMemoryCodeOffset]); }

double CTAVDevice::GetBatteryCapacity() { return BatteryFromCode(m_Params[kBatteryCodeOffset]); }

// ---- file contents

bool CTAVDevice::StreamsFileContents() const noexcept {
  return m_Model.fChunkedReadVersion > 0.0f && m_fVersion < m_Model.fChunkedReadVersion;
}

bool CTAVDevice::ReadFileInto(const FILESINK& sink, uint32_t count, const TRANSFERPROGRESS& progress) {
  if (m_Model.fChunkedReadVersion <= 0.0f) return ReadContents(sink, count, progress, false);
  if (!Purge() || count == 0) return false;
  if (m_fVersion == -1.0f) GetVersion();
  return ReadContents(sink, count, progress, StreamsFileContents());
}

bool CTAVDevice::ReadFileBlock(uint8_t* buffer, uint32_t count, QObject* owner, int offset, int span,
                               int expectedSeconds) {
  if (!buffer) return false;
  return ReadFileInto(MemorySink(buffer), count, {owner, offset, span, expectedSeconds});
}

bool CTAVDevice::ReadFileStream(uint8_t* buffer, uint32_t count, QObject* owner, int offset, int span,
                                int expectedSeconds) {
  if (!buffer) return false;
  return ReadStream(MemorySink(buffer), count, {owner, offset, span, expectedSeconds});
}

bool CTAVDevice::DownloadFile(const QString& name, const QString& localPath, uint32_t& size, QObject* owner,
                              int offset, int span, int expectedSeconds, int64_t bytesAfter) {
  size = 0;
  const TRANSFERPROGRESS progress{owner, offset, span, expectedSeconds, -1, nullptr, bytesAfter};
  return DownloadWith(name, localPath, size,
                      [&](const FILESINK& sink, uint32_t count) { return ReadFileInto(sink, count, progress); });
}

namespace {
constexpr qint64 kUploadPiece = 195;
constexpr int kUploadReplyTimeoutMs = 1000;
}  // namespace

// Each piece: "DFW", its length as u16 little-endian, the bytes; answered "DFWO". A piece
// is tried once.
bool CTAVDevice::UploadFile(const QString& localPath, const QString& name, uint32_t& written) {
  written = 0;
  if (!PrepareCommand()) return false;
  const QString deviceName = name.toUpper();
  QFile local(localPath);
  if (!::OpenFileForReading(local)) return false;
  const qint64 length = local.size();
  if (length > qint64(std::numeric_limits<uint32_t>::max()) || !CreateFile(deviceName) || !OpenFileForWriting(deviceName)) return false;
  bool ok = true;
  uint8_t command[5 + kUploadPiece] = {'D', 'F', 'W'};
  qint64 piece = local.read(reinterpret_cast<char*>(command + 5), kUploadPiece);
  while (piece > 0 && ok && written < length) {
    command[3] = static_cast<uint8_t>(piece);
    command[4] = static_cast<uint8_t>(piece >> 8);
    const int commandLength = static_cast<int>(piece) + 5;
    uint8_t reply[4] = {};
    ok = Purge() && Write(command, commandLength) == commandLength &&
         ReadWithTimeout(reply, 4, kUploadReplyTimeoutMs) == 4 && std::memcmp(reply, "DFWO", 4) == 0;
    if (ok) {
      m_dwFilePosition += static_cast<uint32_t>(piece);
      written += static_cast<uint32_t>(piece);
    }
    piece = local.read(reinterpret_cast<char*>(command + 5), kUploadPiece);
  }
  // A local file that could not be read to its end is a failed upload too.
  if (piece < 0 || written != length) ok = false;
  local.close();
  CloseFile();
  if (!ok) DeleteFile(deviceName);
  return ok;
}

bool CTAVDevice::ReadMeasurementSamples(uint32_t first, int& count, uint8_t* buffer, int recordSize, int& total) {
  return ReadRecords([this](uint8_t* target, uint32_t bytes) { return ReadFileBlock(target, bytes, nullptr, 0, 0, 0); },
                     first, count, buffer, recordSize, 0, total);
}

// ---- firmware update through the boot loader

bool CTAVDevice::EnterBootloader() {
  if (IsOpen()) Quit();
  const CClock& clock = CClock::Get();
  const int64_t connectStart = clock.TickMs();
  while (!Connect(true, TAV_FIND_HID) && clock.TickMs() - connectStart < kBootConnectWindowMs)
    clock.SleepMs(kBootConnectPauseMs);
  if (!IsOpen()) return false;

  // '+' until the boot loader echoes it.
  bool sendFailed = false;
  if (!AwaitBootEcho(kBootEchoWindowMs, kBootEchoPauseMs, sendFailed)) {
    if (!sendFailed) Close();
    return false;
  }

  const uint8_t prompt = '~';
  if (!Purge() || Write(&prompt, 1) != 1) return false;
  clock.SleepMs(kBootPauseMs);
  if (WaitForByte('>', kBootReplyMs)) return true;
  Close();
  return false;
}

bool CTAVDevice::SendBootCommand(uint8_t command, uint8_t awaited) {
  if (!IsOpen() || Write(&command, 1) != 1) return false;
  CClock::Get().SleepMs(kBootPauseMs);
  if (awaited == 0 || WaitForByte(awaited, kBootReplyMs)) return true;
  Close();
  return false;
}

bool CTAVDevice::FlashFirmware(QObject* owner) {
  m_strImageError.clear();
  CIntelHexImage image;
  QString error;
  if (!image.Load(CIntelHexImage::PathOf(m_Model.nFirmwareImage), &error)) return ImageFailure(error);
  if (!FlashImage(image, owner)) return ImageFailure(UiTextOfId(1054));
  return true;
}

bool CTAVDevice::FlashImage(const CIntelHexImage& image, QObject* owner) {
  if (image.IsEmpty() || !EnterBootloader()) return false;
  const CClock& clock = CClock::Get();
  clock.SleepMs(kBootPauseMs);
  if (!SendBootCommand('1', '>')) return false;
  clock.SleepMs(kBootPauseMs);
  if (!SendBootCommand('2', ':')) return false;
  clock.SleepMs(kBootPauseMs);
  if (!SendImageLines(image, owner, m_Model.FileSystem.nProgressMessage)) {
    Close();
    return false;
  }
  clock.SleepMs(kBootPauseMs);
  if (!SendBootCommand('5', 0)) return false;
  Close();
  return true;
}

// ---- display images and languages

namespace {
const QString kVersionFolder = QStringLiteral("IMGVER");
const QString kVersionFile = QStringLiteral("IMGAGES.VER");
const QString kCommonFolder = QStringLiteral("C");
const QString kLanguageFolder = QStringLiteral("B");
const QString kCommonIndex = QStringLiteral("INDEX.RLE");
constexpr int kImageVersionSize = 4;
constexpr int kImageProgressSpan = 50;

QString Number3(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }
QString LanguageSubFolder(int language) { return QStringLiteral("B") + Number3(language); }
QString LanguageIndexName(int language) { return QStringLiteral("INDEX.") + Number3(language); }

// The language of a sub-folder "B" + up to three digits; -1 for any other name.
int LanguageOfSubFolder(const QString& name) {
  if (name.size() < 2 || name.size() > 4 || name[0] != u'B') return -1;
  int language = 0;
  for (qsizetype i = 1; i < name.size(); ++i) {
    if (name[i] < u'0' || name[i] > u'9') return -1;
    language = language * 10 + (name[i].unicode() - u'0');
  }
  return language;
}

// Low 32 bits of the size of the local file; 0 when there is none.
uint32_t LocalFileSize(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() ? static_cast<uint32_t>(info.size()) : 0;
}

// The progress of the image update after `sent` of `total` bytes, 0..50.
LPARAM ImageProgress(uint64_t sent, uint64_t total) {
  if (total == 0) return 0;  // only empty files to send
  return static_cast<LPARAM>(static_cast<double>(sent) / static_cast<double>(total) * kImageProgressSpan);
}
}  // namespace

bool CTAVDevice::ImageFailure(const QString& reason) {
  m_strImageError = reason;
  return false;
}

int CTAVDevice::CurrentImageVersion() const { return m_Model.pDisplayImages->nCurrentVersion; }

QString CTAVDevice::ImageRoot() const { return DisplayImageRoot(*m_Model.pDisplayImages); }

void CTAVDevice::AddCommonImage(const IMGUPDATEDEF& image) { m_CommonImages.push_back(image); }

void CTAVDevice::AddLanguageImage(const IMGUPDATEDEF& image) { m_LanguageImages.push_back(image); }

void CTAVDevice::AddLanguageRecord(const uint8_t* record, int slot, int count, int version) {
  EPROMLANGDEF entry;
  std::copy_n(record, entry.Record.size(), entry.Record.begin());
  entry.nSlot = slot;
  entry.nCount = count;
  entry.nVersion = version;
  m_LanguageRecords.push_back(entry);
}

void CTAVDevice::BuildLanguageTable(int language, int version) {
  if (language < 0 || language >= kImageLanguages) return;
  const QString root = ImageRoot();
  IMGUPDATEDEF common;
  common.strDeviceName = QStringLiteral("LANG__%1.RLE").arg(language, 2, 10, QLatin1Char('0'));
  common.strLocalPath = JoinPathNoCase(CommonImageFolder(root), common.strDeviceName);
  common.nVersion = version;
  AddCommonImage(common);

  const QString folder = LanguageImageFolder(root, language);
  const QStringList bases = ExpandImageNames(m_Model.pDisplayImages->LanguageBases);
  for (qsizetype i = 0; i < bases.size(); ++i) {
    IMGUPDATEDEF image;
    image.strDeviceName = bases[i] + u'.' + Number3(language);
    image.strFolder = kLanguageFolder;
    image.strSubFolder = LanguageSubFolder(language);
    image.bCreateSubFolder = i == 0 ? 1 : 0;  // "mainbild" comes first and makes the folder
    image.strLocalPath = JoinPathNoCase(folder, image.strDeviceName);
    image.nVersion = version;
    AddLanguageImage(image);
  }
}

void CTAVDevice::BuildImageTable() {
  const DISPLAYIMAGETABLE& table = *m_Model.pDisplayImages;
  const QString root = ImageRoot();
  m_LanguageRecords.clear();
  m_CommonImages.clear();
  const QString commonFolder = CommonImageFolder(root);
  for (const COMMONIMAGEROW& row : table.Common) {
    for (const QString& name : ExpandImageNames(std::span(&row.Names, 1))) {
      IMGUPDATEDEF image;
      image.strDeviceName = name;
      image.strLocalPath = JoinPathNoCase(commonFolder, name);
      image.nVersion = row.nVersion;
      AddCommonImage(image);
    }
  }
  m_LanguageImages.clear();
  for (const LANGUAGEIMAGEROW& row : table.Languages) {
    if (!row.szBase) {
      BuildLanguageTable(row.nFirst, row.nVersion);
      continue;
    }
    for (int language = row.nFirst; language <= row.nLast; ++language) {
      IMGUPDATEDEF image;
      image.strDeviceName = QLatin1String(row.szBase) + u'.' + Number3(language);
      image.strFolder = kLanguageFolder;
      image.strSubFolder = LanguageSubFolder(language);
      image.strLocalPath = JoinPathNoCase(LanguageImageFolder(root, language), image.strDeviceName);
      image.nVersion = row.nVersion;
      AddLanguageImage(image);
    }
  }
  for (const LANGUAGERECORDROW& row : table.Records)
    AddLanguageRecord(row.Record.data(), row.nSlot, row.nCount, row.nVersion);
}

bool CTAVDevice::BuildCommonImageIndex(const QString& localPath) {
  return WriteImageIndex(ExpandImageNames(m_Model.pDisplayImages->CommonIndex), CommonImageFolder(ImageRoot()),
                         localPath);
}

bool CTAVDevice::BuildLanguageImageIndex(int language, const QString& localPath) {
  if (language < 0 || language >= kImageLanguages) return false;
  QStringList names = ExpandImageNames(m_Model.pDisplayImages->LanguageBases);
  for (QString& name : names) name += u'.' + Number3(language);
  return WriteImageIndex(names, LanguageImageFolder(ImageRoot(), language), localPath);
}

bool CTAVDevice::SendImageVersionFile(int version) {
  QTemporaryDir work;
  if (!work.isValid()) return false;
  const QString path = work.filePath(kVersionFile);
  QFile local(path);
  uint8_t bytes[kImageVersionSize] = {};
  endian::StoreI32LE(bytes, version);
  if (!local.open(QIODevice::WriteOnly) ||
      local.write(reinterpret_cast<const char*>(bytes), kImageVersionSize) != kImageVersionSize || !local.flush())
    return false;
  local.close();
  uint32_t written = 0;
  return UploadFile(path, kVersionFile, written);
}

int CTAVDevice::ReadImageVersion() {
  m_strImageError.clear();
  auto failed = [this](const QString& reason) {
    m_strImageError = reason;
    return -1;
  };
  if (!IsOpen()) return failed(UiTextOfId(1055));
  if (!Purge() || !ChangeToTopDirectory() || !ReadDirectory(true))
    return failed(UiTextOfId(1056));

  const QString listed = u'<' + kVersionFolder + u'>';
  const bool found = std::any_of(m_DirList.begin(), m_DirList.end(), [&](const QString& name) {
    return name.compare(listed, Qt::CaseInsensitive) == 0;
  });
  if (!found) {
    // A new folder is entered from the top, whether or not making it moved the instrument there.
    if (!MakeDirectory(kVersionFolder) || !ChangeToTopDirectory() || !ChangeDirectory(kVersionFolder) ||
        !SendImageVersionFile(0))
      return failed(UiTextOfId(1057));
    return 0;
  }

  if (!ChangeDirectory(kVersionFolder) || !ReadDirectory(true))
    return failed(UiTextOfId(1058));
  // A write of the version file that failed deletes the partial file. Its images are then of
  // no known version: the instrument gets version 0, so that the next update sends them all,
  // instead of a version that can never be read and keeps every later update away.
  const bool hasFile = std::any_of(m_DirList.begin(), m_DirList.end(), [](const QString& name) {
    return name.compare(kVersionFile, Qt::CaseInsensitive) == 0;
  });
  if (!hasFile) {
    if (!SendImageVersionFile(0))
      return failed(UiTextOfId(1057));
    return 0;
  }
  QTemporaryDir work;
  const QString path = work.filePath(kVersionFile);
  uint32_t size = 0;
  if (!work.isValid() || !DownloadFile(kVersionFile, path, size, nullptr, 0, 0, 0)) {
    if (m_Model.pDisplayImages->bTopAfterFailedVersionRead) ChangeToTopDirectory();
    return failed(UiTextOfId(1059));
  }
  QFile local(path);
  uint8_t bytes[kImageVersionSize] = {};
  if (!::OpenFileForReading(local) ||
      local.read(reinterpret_cast<char*>(bytes), kImageVersionSize) != kImageVersionSize)
    return failed(UiTextOfId(1060));
  return endian::LoadI32LE(bytes);
}

bool CTAVDevice::WriteImageVersion(int version) {
  if (!IsOpen()) return ImageFailure(UiTextOfId(1055));
  if (!Purge() || !ChangeToTopDirectory() || !ChangeDirectory(kVersionFolder))
    return ImageFailure(UiTextOfId(1058));
  if (!SendImageVersionFile(version))
    return ImageFailure(UiTextOfId(1079));
  return true;
}

bool CTAVDevice::EnterImageFolder(const IMGUPDATEDEF& image) {
  const QString path[] = {image.strFolder, image.strSubFolder};
  const bool create[] = {image.bCreateFolder != 0, image.bCreateSubFolder != 0};
  if (!ChangeToTopDirectory()) return false;
  for (int i = 0; i < 2; ++i) {
    if (path[i].isEmpty() || ChangeDirectory(path[i])) continue;
    if (!create[i] || !MakeDirectory(path[i])) return false;
    // The new folder is entered from the top, whether or not making it moved the instrument there.
    if (!ChangeToTopDirectory()) return false;
    for (int j = 0; j <= i; ++j) {
      if (!path[j].isEmpty() && !ChangeDirectory(path[j])) return false;
    }
  }
  return true;
}

int CTAVDevice::CopyLanguageRecords(uint8_t* block, int recordsOffset, int countOffset, int version) const {
  int applied = 0;
  for (const EPROMLANGDEF& record : m_LanguageRecords) {
    if (record.nVersion <= version || record.nSlot < 0 || record.nSlot >= kImageLanguages) continue;
    if (countOffset >= 0) block[countOffset] = static_cast<uint8_t>(record.nCount);
    std::copy(record.Record.begin(), record.Record.end(), block + recordsOffset + 5 * record.nSlot);
    ++applied;
  }
  return applied;
}

int CTAVDevice::ApplyLanguageRecords(int version) {
  return CopyLanguageRecords(m_Params.data(), kLanguageRecordsOffset, kLanguageCountOffset, version);
}

bool CTAVDevice::UploadImages(int version, QObject* owner) {
  m_strImageError.clear();
  if (!IsOpen()) return ImageFailure(UiTextOfId(1055));
  if (!Purge() || !ChangeToTopDirectory())
    return ImageFailure(UiTextOfId(1080));
  BuildImageTable();

  // What is to go, and its weight for the progress. Every source must be there before the
  // first byte is written, so that a missing file never leaves a half-updated image set.
  uint64_t total = 0;
  for (std::vector<IMGUPDATEDEF>* list : {&m_CommonImages, &m_LanguageImages}) {
    for (IMGUPDATEDEF& image : *list) {
      image.dwSize = LocalFileSize(image.strLocalPath);
      if (image.nVersion <= version) continue;
      if (!QFileInfo(image.strLocalPath).isFile())
        return ImageFailure(
            UiTextOfId(1081).arg(QDir::toNativeSeparators(image.strLocalPath)));
      total += image.dwSize;
    }
  }
  QTemporaryDir work;
  if (!work.isValid()) return ImageFailure(UiTextOfId(1082));

  // Progress is posted before each image, counting the image about to go.
  uint64_t sent = 0;
  auto postProgress = [&](const IMGUPDATEDEF& image) {
    sent += image.dwSize;
    if (owner) PostMessage(owner, m_Model.FileSystem.nProgressMessage, 0, ImageProgress(sent, total));
  };
  auto upload = [&](const QString& localPath, const QString& name) {
    uint32_t written = 0;
    return UploadFile(localPath, name, written) ||
           ImageFailure(UiTextOfId(1083).arg(name));
  };

  // The common images into "C", then their index.
  if (m_Model.pDisplayImages->bTopBeforeCommon && !ChangeToTopDirectory())
    return ImageFailure(UiTextOfId(1080));
  if (!ChangeDirectory(kCommonFolder))
    return ImageFailure(UiTextOfId(1084));
  bool anyCommon = false;
  for (const IMGUPDATEDEF& image : m_CommonImages) {
    if (image.nVersion <= version) continue;
    postProgress(image);
    if (!upload(image.strLocalPath, image.strDeviceName)) return false;
    anyCommon = true;
  }
  if (anyCommon) {
    const QString index = work.filePath(kCommonIndex);
    if (!BuildCommonImageIndex(index))
      return ImageFailure(UiTextOfId(1085));
    if (!upload(index, kCommonIndex)) return false;
  }

  // The language images into "B/Bnnn".
  std::array<bool, kImageLanguages> languages{};
  if (!ChangeToTopDirectory() || !ChangeDirectory(kLanguageFolder))
    return ImageFailure(UiTextOfId(1086));
  QString folder = kLanguageFolder, subFolder;
  for (const IMGUPDATEDEF& image : m_LanguageImages) {
    if (image.nVersion <= version) continue;
    postProgress(image);
    const int language = LanguageOfSubFolder(image.strSubFolder);
    if (language < 0 || language >= kImageLanguages)
      return ImageFailure(UiTextOfId(1087).arg(image.strDeviceName));
    languages[size_t(language)] = true;
    if (image.strFolder != folder || image.strSubFolder != subFolder) {
      if (!EnterImageFolder(image))
        return ImageFailure(UiTextOfId(1088)
                                .arg(image.strFolder, image.strSubFolder));
      folder = image.strFolder;
      subFolder = image.strSubFolder;
    }
    if (!upload(image.strLocalPath, image.strDeviceName)) return false;
  }

  // The index of every language that received images.
  for (int language = 0; language < kImageLanguages; ++language) {
    if (!languages[size_t(language)]) continue;
    const QString name = LanguageIndexName(language);
    const QString index = work.filePath(name);
    if (!BuildLanguageImageIndex(language, index))
      return ImageFailure(UiTextOfId(1089).arg(language));
    if (!ChangeToTopDirectory() || !ChangeDirectory(kLanguageFolder) || !ChangeDirectory(LanguageSubFolder(language)))
      return ImageFailure(
          UiTextOfId(1090).arg(LanguageSubFolder(language)));
    if (!upload(index, name)) return false;
  }

  // The new version only once every image and index it stands for is on the instrument.
  if (!WriteImageVersion(CurrentImageVersion())) return false;

  // The language records into the block read afresh. When records were due and did not
  // reach the instrument, its old version goes back, so that the next update brings them.
  const bool recordsDue = std::any_of(m_LanguageRecords.begin(), m_LanguageRecords.end(), [&](const EPROMLANGDEF& r) {
    return r.nVersion > version && r.nSlot >= 0 && r.nSlot < kImageLanguages;
  });
  auto recordsFailed = [&](const QString& reason) {
    if (recordsDue) WriteImageVersion(version);
    return ImageFailure(reason);
  };
  if (!ReadParameters()) return recordsFailed(UiTextOfId(1091));
  if (recordsDue && (ApplyLanguageRecords(version) == 0 || !WriteParameters()))
    return recordsFailed(UiTextOfId(1092));
  return true;
}
