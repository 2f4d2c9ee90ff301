/*
 * Carries bytes between the program and an instrument over either the HID-to-UART bridge or a
 * serial port, with m_nTransport deciding which one an operation uses. A search sets that
 * transport and returns an index or port number, which Open takes while the transport is
 * unchanged; settings and traffic follow. Command exchanges purge, write and then read against a
 * deadline, and the boot loader steps build on the same write and read calls. Both reads return
 * however many bytes came, so callers compare counts to detect a short reply.
 */
#include "devices/USB/CHIDDevice.h"

#include "core/SettingDefaults.h"

#include <QSettings>

#include <algorithm>

#include "devices/CComPortEnum.h"
#include "platform/CClock.h"
#include "platform/Messaging.h"

namespace {
constexpr uint32_t kReadTimeoutMs = 2000;
constexpr uint32_t kWriteTimeoutMs = 1000;
constexpr uint32_t kEnumerateEverything = 0x0FFFFFFF;
// Service name under which Windows lists its Bluetooth serial ports; the search compares it
// exactly, case included.
constexpr char kBluetoothService[] = "BTHMODEM";
constexpr int kLineWindowMs = 1000;
constexpr int kLineSends = 10;
}  // namespace

CHIDDevice::CHIDDevice() = default;

// A virtual call from a base destructor runs the base version, so a derived OnLinkClosed is not
// reached here; a derived class that needs it must call Close in its own destructor.
CHIDDevice::~CHIDDevice() { Close(); }

// Holding a bridge handle is not enough: the library must also confirm that it is open, so this
// can be false while m_hHid is still set.
bool CHIDDevice::IsOpen() const {
  if (m_nTransport == TRANSPORT_COM) return m_Serial.IsOpen();
  if (!m_hHid) return false;
  bool opened = false;
  return HidUart_IsOpened(m_hHid, &opened) == HID_UART_SUCCESS && opened;
}

void CHIDDevice::AddComPort(CHIDDevice* device, const COMPORTINFO& info) {
  if (device) device->m_ComPorts.push_back(info);
}

// The index counts only bridges with these ids, so Open needs the same ids. With two bridges of
// which the first gives no serial string, the result is 1. No bridge at all gives -1 with
// listingFailed false.
int CHIDDevice::FindReadableBridge(uint16_t vendorId, uint16_t productId, bool* listingFailed) {
  if (listingFailed) *listingFailed = false;
  uint32_t count = 0;
  if (HidUart_GetNumDevices(&count, vendorId, productId) != HID_UART_SUCCESS) {
    if (listingFailed) *listingFailed = true;
    return -1;
  }
  for (uint32_t i = 0; i < count; ++i) {
    QString serial;
    if (HidUart_GetString(i, vendorId, productId, &serial, HID_UART_GET_SERIAL_STR) == HID_UART_SUCCESS)
      return static_cast<int>(i);
  }
  return -1;
}

bool CHIDDevice::RefreshComPorts() {
  m_ComPorts.clear();
  return CComPortEnum().EnumDevices(kEnumerateEverything, [this](const COMPORTINFO& info) { AddComPort(this, info); });
}

int CHIDDevice::FindHidDevice(uint16_t vendorId, uint16_t productId) {
  m_nTransport = TRANSPORT_HID;
  bool listingFailed = false;
  const int index = FindReadableBridge(vendorId, productId, &listingFailed);
  // A failed listing returns here too, leaving m_ComPorts as it was.
  if (index >= 0 || listingFailed) return index;
  // No bridge: list the serial ports for the Bluetooth search that may come next.
  RefreshComPorts();
  return -1;
}

bool CHIDDevice::Open(int index, uint16_t vendorId, uint16_t productId) {
  Close();
  if (m_nTransport == TRANSPORT_COM) return m_Serial.Open(index);
  if (index < 0) return false;
  HID_UART_DEVICE handle = nullptr;
  if (HidUart_Open(&handle, static_cast<uint32_t>(index), vendorId, productId) != HID_UART_SUCCESS) return false;
  // The handle reaches m_hHid only once the UART is enabled; until then it is local and must be
  // closed here on failure.
  if (HidUart_SetUartEnable(handle, true) != HID_UART_SUCCESS) {
    HidUart_Close(handle);
    return false;
  }
  m_hHid = handle;
  return true;
}

// Closes whichever link is held, also one of the other transport kind left open when a
// later search switched the kind.
bool CHIDDevice::Close() {
  // Runs before either link is closed, and also when none was open, so an override must cope with
  // being called repeatedly.
  OnLinkClosed();
  m_Serial.Close();
  if (!m_hHid) return true;
  if (HidUart_Close(m_hHid) != HID_UART_SUCCESS) return false;  // the bridge keeps it; so do we
  m_hHid = nullptr;
  return true;
}

bool CHIDDevice::Purge() {
  if (!IsOpen()) return false;
  if (m_nTransport == TRANSPORT_COM) return m_Serial.Purge();
  // The result is ignored; only the flush decides whether the purge succeeded.
  CancelIo();
  return HidUart_FlushBuffers(m_hHid, true, true) == HID_UART_SUCCESS;
}

bool CHIDDevice::SetTimeouts() {
  if (!IsOpen()) return false;
  // Nothing to set on a serial port: ReadWithTimeout keeps its own deadline there.
  if (m_nTransport == TRANSPORT_COM) return true;
  return HidUart_SetTimeouts(m_hHid, kReadTimeoutMs, kWriteTimeoutMs) == HID_UART_SUCCESS;
}

// The unnamed parameters have no effect, and flowControl matters only on the bridge.
bool CHIDDevice::ConfigureUart(uint32_t baudRate, uint8_t, uint8_t, uint8_t, uint8_t flowControl) {
  if (!IsOpen()) return false;
  if (m_nTransport == TRANSPORT_COM) return m_Serial.Configure(static_cast<int>(baudRate), 0, 0, 0, 0, false);
  if (HidUart_SetUartConfig(m_hHid, baudRate, HID_UART_EIGHT_DATA_BITS, HID_UART_NO_PARITY, HID_UART_SHORT_STOP_BIT,
                            flowControl) != HID_UART_SUCCESS)
    return false;
  uint32_t baud = 0;
  uint8_t dataBits = 0, parity = 0, stopBits = 0, flow = 0;
  return HidUart_GetUartConfig(m_hHid, &baud, &dataBits, &parity, &stopBits, &flow) == HID_UART_SUCCESS &&
         baud == baudRate && dataBits == HID_UART_EIGHT_DATA_BITS && parity == HID_UART_NO_PARITY &&
         stopBits == HID_UART_SHORT_STOP_BIT && flow == flowControl;
}

int CHIDDevice::ReadByte(uint8_t* byte) {
  if (!byte || !IsOpen()) return 0;
  if (m_nTransport == TRANSPORT_COM) return m_Serial.Read(byte, 1);
  uint32_t read = 0;
  HidUart_Read(m_hHid, byte, 1, &read);
  return static_cast<int>(read);
}

int CHIDDevice::ReadWithTimeout(uint8_t* buffer, int count, int timeoutMs) {
  if (!buffer || count <= 0 || timeoutMs <= 0 || !IsOpen()) return 0;
  const CClock& clock = CClock::Get();
  const int64_t start = clock.TickMs();
  int got = 0;
  if (m_nTransport == TRANSPORT_COM) {
    // What has come is taken before the time is looked at, so that a caller held up past its
    // deadline on a busy machine still gets the bytes that arrived in time.
    for (;;) {
      got += m_Serial.Read(buffer + got, count - got);
      const int64_t left = timeoutMs - (clock.TickMs() - start);
      if (got >= count || left <= 0) break;
      m_Serial.WaitForInput(left);
    }
    return got;
  }
  // The bridge is read in blocks, each waiting no longer than what is left of the time-out.
  uint32_t readTimeout = kReadTimeoutMs, writeTimeout = kWriteTimeoutMs;
  // The time-outs belong to the open bridge and are changed for each block below, so they are
  // saved here and put back at the end; ReadByte depends on them. The constants stand in if they
  // cannot be read.
  HidUart_GetTimeouts(m_hHid, &readTimeout, &writeTimeout);
  while (got < count) {
    // Once the time is up, a block still takes what has come (a read with no wait), so that a
    // caller held up on a busy machine does not lose bytes that arrived in time.
    const int64_t left = std::max<int64_t>(timeoutMs - (clock.TickMs() - start), 0);
    HidUart_SetTimeouts(m_hHid, static_cast<uint32_t>(left), writeTimeout);
    uint32_t read = 0;
    const uint32_t want = std::min<uint32_t>(static_cast<uint32_t>(count - got), HID_UART_MAX_READ_SIZE);
    const HID_UART_STATUS status = HidUart_Read(m_hHid, buffer + got, want, &read);
    // Added before the status is looked at, so the bytes of a block that timed out or failed still
    // count.
    got += static_cast<int>(read);
    if (status != HID_UART_SUCCESS && status != HID_UART_READ_TIMED_OUT) break;
    // A time-out with time left goes round again: the next pass may find left at 0, makes one read
    // without waiting, and then ends. Blocks that succeed keep the loop going even past the
    // deadline, until count is reached.
    if (status == HID_UART_READ_TIMED_OUT && left == 0) break;
  }
  HidUart_SetTimeouts(m_hHid, readTimeout, writeTimeout);
  return got;
}

int CHIDDevice::Write(const uint8_t* data, int length) {
  if (!data || length <= 0 || !IsOpen()) return 0;
  if (m_nTransport == TRANSPORT_COM) return m_Serial.Write(data, length, false);
  uint32_t written = 0;
  HidUart_Write(m_hHid, data, static_cast<uint32_t>(length), &written);
  return static_cast<int>(written);
}

bool CHIDDevice::CancelIo() {
  // With no link open there is nothing to cancel, so this counts as success, unlike the other
  // operations.
  if (!IsOpen()) return true;
  if (m_nTransport == TRANSPORT_COM) return true;
  return HidUart_CancelIo(m_hHid) == HID_UART_SUCCESS;
}

int CHIDDevice::GetRxQueueCount() {
  if (!IsOpen()) return -1;
  if (m_nTransport == TRANSPORT_COM) return m_Serial.QueuedInput();
  uint32_t tx = 0, rx = 0;
  uint8_t error = 0, lineBreak = 0;
  if (HidUart_GetUartStatus(m_hHid, &tx, &rx, &error, &lineBreak) != HID_UART_SUCCESS) return -1;
  // Capped so that a huge count cannot turn negative and be taken for the failure value.
  return static_cast<int>(std::min<uint32_t>(rx, INT32_MAX));
}

bool CHIDDevice::SendCommand(const uint8_t* command, int length) {
  // Leftover input must go first, or ReadWithTimeout would take it for the start of the reply.
  if (!Purge()) return false;
  return Write(command, length) == length;
}

int CHIDDevice::Exchange(const uint8_t* command, int commandLength, uint8_t* reply, int count, int timeoutMs) {
  if (!SendCommand(command, commandLength)) return -1;
  return ReadWithTimeout(reply, count, timeoutMs);
}

int CHIDDevice::FindOnBridgeOrBluetooth(uint16_t vendorId, uint16_t productId, int mode, const QString& profileKey,
                                        const std::function<bool(int)>& probe) {
  // Stays HID unless a probe succeeds, so a failed search never leaves the COM transport selected.
  m_nTransport = TRANSPORT_HID;
  m_LastSearch = {};
  if (mode == TAV_FIND_HID || mode == TAV_FIND_HID_THEN_BLUETOOTH) {
    m_LastSearch.bBridge = true;
    bool listingFailed = false;
    const int index = FindReadableBridge(vendorId, productId, &listingFailed);
    if (index >= 0) return index;
    // A bridge library that cannot even count its devices ends the search.
    if (listingFailed || mode == TAV_FIND_HID) return -1;
  } else if (mode != TAV_FIND_BLUETOOTH) {
    return -1;
  }

  if (!RefreshComPorts()) return -1;
  QSettings profile;
  const QString key = QStringLiteral("Bluetooth/") + profileKey;
  const int remembered = BluetoothPortSetting(profileKey.toLatin1().constData());
  // -1 means no port is remembered. A remembered port is probed without checking that it is in the
  // fresh list.
  if (remembered != -1) {
    m_LastSearch.ComPorts.push_back(remembered);
    if (probe(remembered)) {
      m_nTransport = TRANSPORT_COM;
      return remembered;
    }
  }
  // The loop runs over a copy, so it stays valid even if a probe changes m_ComPorts.
  const std::vector<COMPORTINFO> ports = m_ComPorts;
  for (const COMPORTINFO& info : ports) {
    if (info.strService != QLatin1String(kBluetoothService)) continue;
    const int port = ParseComPortNumber(info.strPortName);
    if (port < 1) continue;
    // A remembered port that failed is probed again when listed but recorded once: with 5
    // remembered and 3, 5, 7 listed, the probes go 5, 3, 5, 7 and ComPorts holds 5, 3, 7.
    if (port != remembered) m_LastSearch.ComPorts.push_back(port);
    if (!probe(port)) continue;
    m_nTransport = TRANSPORT_COM;
    profile.setValue(key, port);
    return port;
  }
  return -1;
}

int CHIDDevice::ProbeSerialPort(int port, int baud, const uint8_t* request, int requestLength, uint8_t* reply,
                                int count, int timeoutMs) {
  // A port object of its own keeps m_Serial and any link open on it out of the probe.
  CSerialPort serial;
  int got = -1;
  if (serial.Open(port) && serial.Configure(baud, 0, 0, 0, 0, false)) {
    got = 0;
    serial.Purge();
    if (serial.Write(request, requestLength, false) == requestLength) {
      const CClock& clock = CClock::Get();
      const int64_t start = clock.TickMs();
      while (serial.QueuedInput() < count && clock.TickMs() - start < timeoutMs) clock.SleepMs(1);
      // All or nothing: if 5 of 8 awaited bytes are queued at the deadline, nothing is read and
      // the result is 0, which differs from the -1 of a port that would not open.
      if (serial.QueuedInput() >= count) got = serial.Read(reply, count);
    }
  }
  serial.Close();
  return got;
}

// ---- boot loader

bool CHIDDevice::WaitForByte(uint8_t awaited, int timeoutMs) {
  const CClock& clock = CClock::Get();
  const int64_t start = clock.TickMs();
  for (;;) {
    // The deadline covers the whole wait, so other bytes, which are dropped, do not extend it.
    const int64_t left = timeoutMs - (clock.TickMs() - start);
    if (left <= 0) return false;
    uint8_t byte = 0;
    if (ReadWithTimeout(&byte, 1, static_cast<int>(left)) == 1 && byte == awaited) return true;
  }
}

bool CHIDDevice::AwaitBootEcho(int windowMs, int pauseMs, bool& sendFailed) {
  const CClock& clock = CClock::Get();
  const uint8_t plus = '+';
  sendFailed = Write(&plus, 1) != 1;
  if (sendFailed) return false;
  const int64_t start = clock.TickMs();
  for (;;) {
    uint8_t byte = 0;
    if (ReadByte(&byte) == 1 && byte == '+') return true;
    // Checked only after a read, so there is at least one read even with a window of 0, and a
    // bridge read that is still waiting can overrun the window by up to its read time-out.
    if (clock.TickMs() - start >= windowMs) return false;
    clock.SleepMs(pauseMs);
    sendFailed = Write(&plus, 1) != 1;
    if (sendFailed) return false;
  }
}

bool CHIDDevice::SendHexLine(const uint8_t* line, int length) {
  if (!line || length <= 0 || !IsOpen()) return false;
  const CClock& clock = CClock::Get();
  const int64_t start = clock.TickMs();
  auto left = [&] { return static_cast<int>(kLineWindowMs - (clock.TickMs() - start)); };
  for (int sends = 0;; ++sends) {
    // After ten answers asking for a repeat, sends is 10 and the line fails even if time remains.
    if (left() <= 0 || sends >= kLineSends) return false;
    if (Write(line, length) != length) return false;
    uint8_t byte = 0;
    // ReadWithTimeout refuses a time-out of 0, and the window may run out during the write, hence
    // at least 1 ms.
    const bool answered = ReadWithTimeout(&byte, 1, std::max(left(), 1)) == 1;
    if (answered && byte == ':') return true;
    if (answered && byte == '>') return false;
    // A text: accepted when it ends in '>' without a '*' in it; '*' asks for the line again.
    bool resend = answered && byte == '*';
    bool ended = false;
    while (!ended && left() > 0) {
      if (ReadWithTimeout(&byte, 1, left()) != 1) continue;
      if (byte == '*') resend = true;
      ended = byte == '>';
    }
    // Silence also ends here: a line is sent again only after a complete text with '*' in it. "*>"
    // repeats the line, while "A>" falls through to acceptance.
    if (!ended) return false;
    if (!resend) return true;
  }
}

bool CHIDDevice::SendImageLines(const CIntelHexImage& image, QObject* owner, unsigned progressMessage) {
  // At least 1, so that an image of size 0 does not divide by zero.
  const double total = static_cast<double>(std::max<int64_t>(image.Size(), 1));
  int64_t sent = 0;
  for (const QByteArray& line : image.Lines()) {
    sent += line.size();
    // A line sent with a carriage return its file line lacks counts one byte more than the
    // file holds; the progress still ends at 100.
    const double percent = std::min(static_cast<double>(sent) / total * 100.0, 100.0);
    // Posted before the line is sent: with 200 bytes and a first line of 50, 25 is posted first.
    // 100 can therefore appear before the last line is accepted, and only the return value tells
    // success.
    if (owner) PostMessage(owner, progressMessage, 0, static_cast<LPARAM>(percent));
    if (!SendHexLine(reinterpret_cast<const uint8_t*>(line.constData()), static_cast<int>(line.size()))) return false;
  }
  return true;
}
