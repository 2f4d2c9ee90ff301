/*
 * Drives USB bridges that carry a serial port over HID: settings travel in feature reports, serial
 * data in 64-byte reports that start with a byte count. Opening picks a device by its place in a
 * fresh search, reserves its path and hands out a handle, which later calls resolve before they
 * touch the port. Received bytes gather in a queue on the device, so what one read does not ask
 * for waits for the next. The lock covers the backend pointer and the reserved paths, not that
 * queue or the timeouts, so calls on one device must not overlap.
 */
#include "platform/HidUart.h"

#include <array>
#include <deque>
#include <mutex>
#include <set>
#include <string>

#include "platform/CClock.h"
#include "platform/CHidapiBackend.h"
#include "platform/COpenHandleSet.h"

namespace {
// The first byte of a data report is its count, 1 to 63, so these codes, from 0x41 (65) up, cannot
// be taken for one.
constexpr uint8_t kReportEnable = 0x41;
constexpr uint8_t kReportStatus = 0x42;
constexpr uint8_t kReportPurge = 0x43;
constexpr uint8_t kReportConfig = 0x50;
// The count takes one of the 64 bytes of a report.
constexpr uint8_t kMaxDataPerReport = 63;
constexpr size_t kReportSize = 64;
constexpr uint32_t kMinBaud = 300;
constexpr uint32_t kMaxBaud = 1000000;
// Input reports taken in one go when looking for what has already arrived.
constexpr int kMaxPendingReports = 4096;

std::mutex g_lock;  // guards the backend and the open paths
// Null selects the hidapi backend. The pointer is not owned here.
CHidBackend* g_pBackend = nullptr;
std::set<std::string> g_openPaths;  // bridges open now: a second open is refused

// The backends take calls from any thread (the hidapi backend serialises hidapi itself), so
// the searches and opens below need no lock of this layer.
CHidBackend& Backend() {
  {
    // The lock ends with this block, before the static below is built and before the caller uses
    // the result. A backend that was set must therefore outlive the calls made on it.
    std::lock_guard lock(g_lock);
    if (g_pBackend) return *g_pBackend;
  }
  static CHidapiBackend hidapi;
  return hidapi;
}
}  // namespace

struct CHidUartDevice {
  std::string path;
  std::unique_ptr<CHidReportPort> port;
  uint32_t readTimeoutMs = 1000;
  uint32_t writeTimeoutMs = 1000;
  std::deque<uint8_t> received;  // bytes that reached the computer and were not read yet

  // Takes the data of one input report; reports that are not data reports, or claim more
  // data than they carry, are dropped.
  void TakeReport(const uint8_t* report, int length) {
    // Also covers a read that brought nothing (length 0). With length 64 and a first byte of 5,
    // bytes 1 to 5 are queued and the padding is ignored; with length 8 and a first byte of 10 the
    // report is dropped, as only 7 bytes can follow.
    if (length < 1) return;
    const int count = report[0];
    if (count < 1 || count > kMaxDataPerReport || count > length - 1) return;
    received.insert(received.end(), report + 1, report + 1 + count);
  }

  // Collects the reports that have already arrived, without waiting.
  bool TakePending() {
    std::array<uint8_t, kReportSize> report{};
    // The bound keeps a device that sends without pause from holding the caller here. On a read
    // error the reports taken so far stay queued.
    for (int i = 0; i < kMaxPendingReports; ++i) {
      const int n = port->Read(report, 0);
      if (n < 0) return false;
      if (n == 0) break;
      TakeReport(report.data(), n);
    }
    return true;
  }
};

namespace {
// Owns the open devices; a handle is good from Insert to Erase.
COpenHandleSet<CHidUartDevice> g_openDevices;

// Null for a handle that is not open. The pointer must not be used once the handle has been
// closed.
CHidUartDevice* Valid(HID_UART_DEVICE device) { return g_openDevices.Find(device); }

// Searches anew on every call, so a number can mean another device after one was plugged in or
// removed. A failed search is an access error; a search that finds too few is not found: with two
// devices, 0 and 1 are valid.
HID_UART_STATUS FindPath(uint32_t deviceNum, uint16_t vendorId, uint16_t productId, HID_DEVICE_ENTRY* entry) {
  const auto devices = Backend().Enumerate(vendorId, productId);
  if (!devices) return HID_UART_DEVICE_ACCESS_ERROR;
  if (deviceNum >= devices->size()) return HID_UART_DEVICE_NOT_FOUND;
  *entry = (*devices)[deviceNum];
  return HID_UART_SUCCESS;
}
}  // namespace

// Null goes back to hidapi. Devices already open keep the port they were opened with.
void SetHidBackend(CHidBackend* backend) {
  std::lock_guard lock(g_lock);
  g_pBackend = backend;
}

HID_UART_STATUS HidUart_GetNumDevices(uint32_t* numDevices, uint16_t vendorId, uint16_t productId) {
  if (!numDevices) return HID_UART_INVALID_PARAMETER;
  const auto devices = Backend().Enumerate(vendorId, productId);
  // No device at all is a success with the number 0; only a failed search ends here, and the
  // caller's number is then left as it was.
  if (!devices) return HID_UART_DEVICE_ACCESS_ERROR;
  *numDevices = static_cast<uint32_t>(devices->size());
  return HID_UART_SUCCESS;
}

HID_UART_STATUS HidUart_GetString(uint32_t deviceNum, uint16_t vendorId, uint16_t productId, QString* deviceString,
                                  uint32_t options) {
  if (!deviceString) return HID_UART_INVALID_PARAMETER;
  HID_DEVICE_ENTRY entry;
  if (const HID_UART_STATUS status = FindPath(deviceNum, vendorId, productId, &entry); status != HID_UART_SUCCESS)
    return status;
  switch (options) {
    case HID_UART_GET_PATH_STR:
      *deviceString = QString::fromStdString(entry.path);
      return HID_UART_SUCCESS;
    case HID_UART_GET_SERIAL_STR:
      // A missing serial number is an error, so it cannot be mistaken for an empty text.
      if (!entry.serial) return HID_UART_DEVICE_ACCESS_ERROR;
      *deviceString = *entry.serial;
      return HID_UART_SUCCESS;
    default:
      return HID_UART_INVALID_PARAMETER;
  }
}

HID_UART_STATUS HidUart_Open(HID_UART_DEVICE* device, uint32_t deviceNum, uint16_t vendorId, uint16_t productId) {
  if (!device) return HID_UART_INVALID_PARAMETER;
  HID_DEVICE_ENTRY entry;
  if (const HID_UART_STATUS status = FindPath(deviceNum, vendorId, productId, &entry); status != HID_UART_SUCCESS)
    return status;
  {
    // Two device objects on one bridge would mix their exchanges.
    std::lock_guard lock(g_lock);
    // Looking and reserving are one step under the lock, so of two threads opening the same bridge
    // one is refused. The open itself runs outside the lock, and its failure must give the path
    // back, or the bridge would count as open for good.
    if (!g_openPaths.insert(entry.path).second) return HID_UART_DEVICE_ALREADY_OPENED;
  }
  auto port = Backend().Open(entry.path);
  if (!port) {
    std::lock_guard lock(g_lock);
    g_openPaths.erase(entry.path);
    return HID_UART_DEVICE_ACCESS_ERROR;
  }
  auto opened = std::make_unique<CHidUartDevice>();
  opened->path = entry.path;
  opened->port = std::move(port);
  *device = g_openDevices.Insert(std::move(opened));
  return HID_UART_SUCCESS;
}

HID_UART_STATUS HidUart_Close(HID_UART_DEVICE device) {
  CHidUartDevice* open = Valid(device);
  if (!open) return HID_UART_INVALID_DEVICE_OBJECT;
  // Copied first, because the device object goes with Erase.
  const std::string path = open->path;
  // Of two closes racing on one handle only one gets past here. The path is released after the
  // object is gone, so a new open cannot overlap with the old device.
  if (!g_openDevices.Erase(device)) return HID_UART_INVALID_DEVICE_OBJECT;
  std::lock_guard lock(g_lock);
  g_openPaths.erase(path);
  return HID_UART_SUCCESS;
}

// For a handle that is not open both answers are given: false in `opened` and the invalid-object
// status.
HID_UART_STATUS HidUart_IsOpened(HID_UART_DEVICE device, bool* opened) {
  if (!opened) return HID_UART_INVALID_PARAMETER;
  *opened = Valid(device) != nullptr;
  return *opened ? HID_UART_SUCCESS : HID_UART_INVALID_DEVICE_OBJECT;
}

HID_UART_STATUS HidUart_SetUartEnable(HID_UART_DEVICE device, bool enable) {
  CHidUartDevice* d = Valid(device);
  if (!d) return HID_UART_INVALID_DEVICE_OBJECT;
  const std::array<uint8_t, 2> report{kReportEnable, static_cast<uint8_t>(enable ? 1 : 0)};
  return d->port->SetFeature(report) < 0 ? HID_UART_DEVICE_IO_FAILED : HID_UART_SUCCESS;
}

// Takes effect with the next read, which works out its deadline when it starts. A read timeout of
// 0 takes only what has already arrived.
HID_UART_STATUS HidUart_SetTimeouts(HID_UART_DEVICE device, uint32_t readTimeoutMs, uint32_t writeTimeoutMs) {
  CHidUartDevice* d = Valid(device);
  if (!d) return HID_UART_INVALID_DEVICE_OBJECT;
  d->readTimeoutMs = readTimeoutMs;
  d->writeTimeoutMs = writeTimeoutMs;
  return HID_UART_SUCCESS;
}

HID_UART_STATUS HidUart_GetTimeouts(HID_UART_DEVICE device, uint32_t* readTimeoutMs, uint32_t* writeTimeoutMs) {
  CHidUartDevice* d = Valid(device);
  if (!d) return HID_UART_INVALID_DEVICE_OBJECT;
  if (!readTimeoutMs || !writeTimeoutMs) return HID_UART_INVALID_PARAMETER;
  *readTimeoutMs = d->readTimeoutMs;
  *writeTimeoutMs = d->writeTimeoutMs;
  return HID_UART_SUCCESS;
}

HID_UART_STATUS HidUart_SetUartConfig(HID_UART_DEVICE device, uint32_t baudRate, uint8_t dataBits, uint8_t parity,
                                      uint8_t stopBits, uint8_t flowControl) {
  CHidUartDevice* d = Valid(device);
  if (!d) return HID_UART_INVALID_DEVICE_OBJECT;
  // Both baud limits are themselves allowed. The other values are unsigned codes counted from 0,
  // so an upper bound is enough; nothing is sent when one is out of range.
  if (baudRate < kMinBaud || baudRate > kMaxBaud || dataBits > HID_UART_EIGHT_DATA_BITS ||
      parity > HID_UART_SPACE_PARITY || stopBits > HID_UART_LONG_STOP_BIT || flowControl > HID_UART_RTS_CTS_FLOW_CONTROL)
    return HID_UART_INVALID_PARAMETER;
  // The baud rate goes high byte first: 115200 is 0x0001C200, sent as 00 01 C2 00. The last four
  // fields are not in the order of the parameters, and HidUart_GetUartConfig reads this same
  // layout.
  const std::array<uint8_t, 9> report{kReportConfig,
                                      static_cast<uint8_t>(baudRate >> 24),
                                      static_cast<uint8_t>(baudRate >> 16),
                                      static_cast<uint8_t>(baudRate >> 8),
                                      static_cast<uint8_t>(baudRate),
                                      parity,
                                      flowControl,
                                      dataBits,
                                      stopBits};
  return d->port->SetFeature(report) < 0 ? HID_UART_DEVICE_IO_FAILED : HID_UART_SUCCESS;
}

HID_UART_STATUS HidUart_GetUartConfig(HID_UART_DEVICE device, uint32_t* baudRate, uint8_t* dataBits, uint8_t* parity,
                                      uint8_t* stopBits, uint8_t* flowControl) {
  CHidUartDevice* d = Valid(device);
  if (!d) return HID_UART_INVALID_DEVICE_OBJECT;
  if (!baudRate || !dataBits || !parity || !stopBits || !flowControl) return HID_UART_INVALID_PARAMETER;
  std::array<uint8_t, kReportSize> report{};
  // The first byte names the report asked for, and the answer must carry it too. Nine bytes are
  // needed for the fields up to index 8; a negative result fails the same test, and the outputs
  // stay untouched.
  report[0] = kReportConfig;
  if (d->port->GetFeature(report) < 9 || report[0] != kReportConfig) return HID_UART_DEVICE_IO_FAILED;
  *baudRate = uint32_t(report[1]) << 24 | uint32_t(report[2]) << 16 | uint32_t(report[3]) << 8 | report[4];
  *parity = report[5];
  *flowControl = report[6];
  *dataBits = report[7];
  *stopBits = report[8];
  return HID_UART_SUCCESS;
}

HID_UART_STATUS HidUart_Read(HID_UART_DEVICE device, uint8_t* buffer, uint32_t numBytesToRead, uint32_t* numBytesRead) {
  CHidUartDevice* d = Valid(device);
  if (!d) return HID_UART_INVALID_DEVICE_OBJECT;
  if (!buffer || !numBytesRead) return HID_UART_INVALID_PARAMETER;
  *numBytesRead = 0;
  if (numBytesToRead == 0 || numBytesToRead > HID_UART_MAX_READ_SIZE) return HID_UART_INVALID_REQUEST_LENGTH;

  const CClock& clock = CClock::Get();
  // One deadline for the whole call, not for each report: with 1000 ms and a first report after
  // 600 ms, 400 ms are left for the rest.
  const int64_t deadline = clock.TickMs() + d->readTimeoutMs;
  std::array<uint8_t, kReportSize> report{};
  for (;;) {
    // The queue is served before the port: with 63 bytes queued, a request for 10 returns at once
    // and leaves 53.
    while (*numBytesRead < numBytesToRead && !d->received.empty()) {
      buffer[(*numBytesRead)++] = d->received.front();
      d->received.pop_front();
    }
    if (*numBytesRead == numBytesToRead) return HID_UART_SUCCESS;
    // Reports that have come are taken even when the time is up, so that a caller held up on
    // a busy machine does not lose what arrived to its own delay; only waiting for more ends.
    const int64_t remaining = deadline - clock.TickMs();
    const int n = d->port->Read(report, remaining > 0 ? clock.RealMs(remaining) : 0);
    if (n < 0) return HID_UART_READ_ERROR;
    // Bytes copied before the time ran out, or before a read error, remain in `buffer` and are
    // counted in `numBytesRead`, so a caller must look at the count on failure as well. An empty
    // read with time left just goes round again.
    if (n == 0 && remaining <= 0) return HID_UART_READ_TIMED_OUT;
    d->TakeReport(report.data(), n);
  }
}

HID_UART_STATUS HidUart_Write(HID_UART_DEVICE device, const uint8_t* buffer, uint32_t numBytesToWrite,
                              uint32_t* numBytesWritten) {
  CHidUartDevice* d = Valid(device);
  if (!d) return HID_UART_INVALID_DEVICE_OBJECT;
  if (!buffer || !numBytesWritten) return HID_UART_INVALID_PARAMETER;
  *numBytesWritten = 0;
  if (numBytesToWrite == 0) return HID_UART_INVALID_REQUEST_LENGTH;
  while (*numBytesWritten < numBytesToWrite) {
    // 150 bytes go out as reports of 63, 63 and 24. Each is sent at its full 64 bytes, zeros after
    // the data. The count grows only after a report was taken, so a failure at the third leaves
    // 126.
    const uint32_t count = std::min<uint32_t>(kMaxDataPerReport, numBytesToWrite - *numBytesWritten);
    std::array<uint8_t, kReportSize> report{};
    report[0] = static_cast<uint8_t>(count);
    std::copy_n(buffer + *numBytesWritten, count, report.begin() + 1);
    if (d->port->Write(report) < 0) return HID_UART_WRITE_ERROR;
    *numBytesWritten += count;
  }
  return HID_UART_SUCCESS;
}

HID_UART_STATUS HidUart_FlushBuffers(HID_UART_DEVICE device, bool flushTransmit, bool flushReceive) {
  CHidUartDevice* d = Valid(device);
  if (!d) return HID_UART_INVALID_DEVICE_OBJECT;
  // Bit 0 purges the transmit side, bit 1 the receive side; both together give 3. With neither
  // asked for, no report is sent.
  const uint8_t mask = (flushTransmit ? 0x01 : 0x00) | (flushReceive ? 0x02 : 0x00);
  if (mask == 0) return HID_UART_SUCCESS;
  const std::array<uint8_t, 2> report{kReportPurge, mask};
  // The bridge is purged before the queue is emptied; the other way round, bytes it still held
  // could arrive after the clearing and pass for new data.
  if (d->port->SetFeature(report) < 0) return HID_UART_DEVICE_IO_FAILED;
  if (flushReceive) {
    // What already reached the computer is discarded too.
    const bool ok = d->TakePending();
    // Cleared even when collecting failed, so no old bytes turn up in a later read.
    d->received.clear();
    if (!ok) return HID_UART_DEVICE_IO_FAILED;
  }
  return HID_UART_SUCCESS;
}

HID_UART_STATUS HidUart_CancelIo(HID_UART_DEVICE device) {
  // Reads and writes complete before they return, so there is never a transfer to cancel.
  return Valid(device) ? HID_UART_SUCCESS : HID_UART_INVALID_DEVICE_OBJECT;
}

HID_UART_STATUS HidUart_GetUartStatus(HID_UART_DEVICE device, uint32_t* transmitFifoSize, uint32_t* receiveFifoSize,
                                      uint8_t* errorStatus, uint8_t* lineBreakStatus) {
  CHidUartDevice* d = Valid(device);
  if (!d) return HID_UART_INVALID_DEVICE_OBJECT;
  if (!transmitFifoSize || !receiveFifoSize || !errorStatus || !lineBreakStatus) return HID_UART_INVALID_PARAMETER;
  // Collected first, so that bytes which have left the bridge are counted in the receive size
  // below. That size is the bridge's own plus the queue's: 0x01 0x2C (300) with 20 queued gives
  // 320.
  if (!d->TakePending()) return HID_UART_DEVICE_IO_FAILED;
  std::array<uint8_t, kReportSize> report{};
  report[0] = kReportStatus;
  if (d->port->GetFeature(report) < 7 || report[0] != kReportStatus) return HID_UART_DEVICE_IO_FAILED;
  *transmitFifoSize = uint32_t(report[1]) << 8 | report[2];
  *receiveFifoSize = (uint32_t(report[3]) << 8 | report[4]) + static_cast<uint32_t>(d->received.size());
  *errorStatus = report[5];
  *lineBreakStatus = report[6];
  return HID_UART_SUCCESS;
}
