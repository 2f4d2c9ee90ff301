/*
 * Serves calls by device index or by handle over a replaceable USB backend. Calls that take an
 * index list the devices afresh, and SI_Open turns one listed entry into a port paired with a
 * receive queue, kept in a set of open handles that later calls are checked against. Incoming
 * bytes pass from port to queue to caller, while writes go straight to the port. The two time-outs
 * are shared by all handles. A device's queue has no lock here, so calls on one handle must not
 * overlap.
 */
#include "platform/SiUSBXp.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <deque>
#include <limits>
#include <mutex>

#include "platform/CClock.h"
#include "platform/CLibusbSiBackend.h"
#include "platform/COpenHandleSet.h"

namespace {
constexpr size_t kChunk = 4096;
// Chunks taken in one go when looking for what has already arrived.
constexpr int kMaxPendingChunks = 64;
// Longest single wait handed to the backend, so that an endless time-out still notices a
// device that is gone.
constexpr int64_t kMaxWaitMs = 1000;
constexpr uint32_t kSiMinBaud = 300;
constexpr uint32_t kSiMaxBaud = 2000000;

std::mutex g_siLock;  // guards the backend
CSiBackend* g_pSiBackend = nullptr;
// Atomic because one thread may set them while another starts a transfer; a transfer reads its
// value once, so a change leaves a running wait alone.
std::atomic<uint32_t> g_readTimeoutMs{SI_DEFAULT_TIMEOUT_MS};
std::atomic<uint32_t> g_writeTimeoutMs{SI_DEFAULT_TIMEOUT_MS};

// The backends take calls from any thread (the libusb backend serialises its use of libusb),
// so the searches and opens below need no lock of this layer.
CSiBackend& SiBackend() {
  {
    std::lock_guard lock(g_siLock);
    if (g_pSiBackend) return *g_pSiBackend;
  }
  // The USB ids come from the profile when the first call lists or opens a device.
  static CLibusbSiBackend libusb(CLibusbSiBackend::ConfiguredIds());
  return libusb;
}

// Program time at which a wait of `timeoutMs` ends; none for SI_INFINITE.
int64_t Deadline(uint32_t timeoutMs) {
  // The largest value stands for no end, so the loops need no special case. A time-out of 0 ends
  // at the current tick.
  if (timeoutMs == SI_INFINITE) return std::numeric_limits<int64_t>::max();
  return CClock::Get().TickMs() + timeoutMs;
}

// Real milliseconds to hand to the backend for a wait that may go on until `deadline`.
int WaitFor(int64_t deadline) {
  const CClock& clock = CClock::Get();
  // With 2500 ms of program time left, one wait covers 1000 and the caller's loop comes back for
  // the rest.
  return clock.RealMs(std::min(deadline - clock.TickMs(), kMaxWaitMs));
}
}  // namespace

struct CSiDevice {
  std::unique_ptr<CSiPort> port;
  std::deque<uint8_t> received;  // bytes that reached the computer and were not read yet
  bool overrun = false;

  // Queues what fits and drops the newest bytes beyond it. With 65000 bytes waiting and 4096
  // arriving, room is 536: those are kept, 3560 are lost and overrun is set.
  void Take(const uint8_t* bytes, int count) {
    const size_t room = SI_MAX_QUEUE - std::min<size_t>(received.size(), SI_MAX_QUEUE);
    const size_t n = std::min<size_t>(static_cast<size_t>(count), room);
    if (n < static_cast<size_t>(count)) overrun = true;
    received.insert(received.end(), bytes, bytes + n);
  }

  // Collects what has already arrived, without waiting.
  bool TakePending() {
    std::array<uint8_t, kChunk> chunk{};
    // The bound keeps a device that sends without pause from holding the caller here: at most 64 *
    // 4096 = 262144 bytes are taken, four times what the queue holds.
    for (int i = 0; i < kMaxPendingChunks; ++i) {
      const int n = port->Read(chunk, 0);
      if (n < 0) return false;
      if (n == 0) break;
      Take(chunk.data(), n);
    }
    return true;
  }
};

namespace {
COpenHandleSet<CSiDevice> g_openSiDevices;

CSiDevice* ValidSiDevice(SI_HANDLE handle) { return g_openSiDevices.Find(handle); }

// An index holds only for the list of this moment; plugging or unplugging may shift it. A failed
// listing is a system error, while an empty list makes every index not found. `entry` is written
// only on success.
SI_STATUS FindEntry(uint32_t deviceNum, SI_DEVICE_ENTRY* entry) {
  const auto devices = SiBackend().Enumerate();
  if (!devices) return SI_SYSTEM_ERROR_CODE;
  if (deviceNum >= devices->size()) return SI_DEVICE_NOT_FOUND;
  *entry = (*devices)[deviceNum];
  return SI_SUCCESS;
}

std::string Hex4(uint16_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}
}  // namespace

void SetSiBackend(CSiBackend* backend) {
  std::lock_guard lock(g_siLock);
  // Only the pointer is kept, so the backend must outlive its use here, including calls that
  // fetched it before it was replaced.
  g_pSiBackend = backend;
}

SI_STATUS SI_GetNumDevices(uint32_t* numDevices) {
  if (!numDevices) return SI_INVALID_PARAMETER;
  const auto devices = SiBackend().Enumerate();
  if (!devices) return SI_SYSTEM_ERROR_CODE;
  *numDevices = static_cast<uint32_t>(devices->size());
  return SI_SUCCESS;
}

SI_STATUS SI_GetProductString(uint32_t deviceNum, std::string* deviceString, uint32_t options) {
  if (!deviceString) return SI_INVALID_PARAMETER;
  // This check leaves SI_RETURN_PID as the only value that can reach the default case below.
  if (options > SI_RETURN_PID) return SI_INVALID_PARAMETER;
  SI_DEVICE_ENTRY entry;
  if (const SI_STATUS status = FindEntry(deviceNum, &entry); status != SI_SUCCESS) return status;
  switch (options) {
    case SI_RETURN_SERIAL_NUMBER:
      if (!entry.serial) return SI_DEVICE_IO_FAILED;
      *deviceString = *entry.serial;
      break;
    case SI_RETURN_DESCRIPTION:
      if (!entry.description) return SI_DEVICE_IO_FAILED;
      *deviceString = *entry.description;
      break;
    case SI_RETURN_LINK_NAME: *deviceString = entry.path; break;
    case SI_RETURN_VID: *deviceString = Hex4(entry.vendorId); break;
    default: *deviceString = Hex4(entry.productId); break;
  }
  return SI_SUCCESS;
}

SI_STATUS SI_Open(uint32_t deviceNum, SI_HANDLE* handle) {
  if (!handle) return SI_INVALID_PARAMETER;
  SI_DEVICE_ENTRY entry;
  if (const SI_STATUS status = FindEntry(deviceNum, &entry); status != SI_SUCCESS) return status;
  auto port = SiBackend().Open(entry.path);
  if (!port) return SI_DEVICE_IO_FAILED;
  auto opened = std::make_unique<CSiDevice>();
  opened->port = std::move(port);
  *handle = g_openSiDevices.Insert(std::move(opened));
  return SI_SUCCESS;
}

SI_STATUS SI_Close(SI_HANDLE handle) { return g_openSiDevices.Erase(handle) ? SI_SUCCESS : SI_INVALID_HANDLE; }

SI_STATUS SI_Read(SI_HANDLE handle, uint8_t* buffer, uint32_t bytesToRead, uint32_t* bytesReturned) {
  CSiDevice* d = ValidSiDevice(handle);
  if (!d) return SI_INVALID_HANDLE;
  if (!buffer || !bytesReturned) return SI_INVALID_PARAMETER;
  *bytesReturned = 0;
  if (bytesToRead == 0 || bytesToRead > SI_MAX_READ_SIZE) return SI_INVALID_REQUEST_LENGTH;

  const int64_t deadline = Deadline(g_readTimeoutMs);
  std::array<uint8_t, kChunk> chunk{};
  // Drains the queue, then asks the port for more. For 10 bytes with 4 queued and 64 arriving, the
  // first round copies 4, the second 6, and 58 stay queued for the next call.
  for (;;) {
    while (*bytesReturned < bytesToRead && !d->received.empty()) {
      buffer[(*bytesReturned)++] = d->received.front();
      d->received.pop_front();
    }
    if (*bytesReturned == bytesToRead) return SI_SUCCESS;
    // Bytes that have come are taken even when the time is up, so that a caller held up on a
    // busy machine does not lose what arrived to its own delay; only waiting for more ends.
    const bool timeUp = deadline - CClock::Get().TickMs() <= 0;
    const int n = d->port->Read(chunk, timeUp ? 0 : WaitFor(deadline));
    if (n < 0) return SI_READ_ERROR;
    // No bytes before the deadline only means that one slice of the wait ended, so the loop goes
    // on.
    if (n == 0 && timeUp) return SI_READ_TIMED_OUT;
    // The queue is empty whenever this is reached, so a chunk of up to 4096 bytes fits whole and
    // reading causes no overrun.
    d->Take(chunk.data(), n);
  }
}

SI_STATUS SI_Write(SI_HANDLE handle, const uint8_t* buffer, uint32_t bytesToWrite, uint32_t* bytesWritten) {
  CSiDevice* d = ValidSiDevice(handle);
  if (!d) return SI_INVALID_HANDLE;
  if (!buffer || !bytesWritten) return SI_INVALID_PARAMETER;
  *bytesWritten = 0;
  if (bytesToWrite == 0 || bytesToWrite > SI_MAX_WRITE_SIZE) return SI_INVALID_REQUEST_LENGTH;

  const int64_t deadline = Deadline(g_writeTimeoutMs);
  for (;;) {
    // The port may take only part: if it takes 4000 of 4096 bytes, the next round offers the last
    // 96. The deadline is tested after the attempt, so even a time-out of 0 gets one try.
    const int n = d->port->Write(std::span(buffer + *bytesWritten, bytesToWrite - *bytesWritten), WaitFor(deadline));
    if (n < 0) return SI_WRITE_ERROR;
    *bytesWritten += std::min<uint32_t>(static_cast<uint32_t>(n), bytesToWrite - *bytesWritten);
    if (*bytesWritten == bytesToWrite) return SI_SUCCESS;
    if (deadline - CClock::Get().TickMs() <= 0) return SI_WRITE_TIMED_OUT;
  }
}

SI_STATUS SI_FlushBuffers(SI_HANDLE handle, bool flushTransmit, bool flushReceive) {
  CSiDevice* d = ValidSiDevice(handle);
  if (!d) return SI_INVALID_HANDLE;
  if (!flushTransmit && !flushReceive) return SI_SUCCESS;
  // The device is emptied first; otherwise it could still send old bytes after the local queue was
  // cleared.
  if (!d->port->Purge(flushTransmit, flushReceive)) return SI_DEVICE_IO_FAILED;
  if (flushReceive) {
    // What already reached the computer is discarded too.
    const bool ok = d->TakePending();
    // Cleared after TakePending, which can itself fill the queue and set overrun, and cleared also
    // when it failed.
    d->received.clear();
    d->overrun = false;
    if (!ok) return SI_DEVICE_IO_FAILED;
  }
  return SI_SUCCESS;
}

SI_STATUS SI_SetTimeouts(uint32_t readTimeoutMs, uint32_t writeTimeoutMs) {
  g_readTimeoutMs = readTimeoutMs;
  g_writeTimeoutMs = writeTimeoutMs;
  return SI_SUCCESS;
}

SI_STATUS SI_GetTimeouts(uint32_t* readTimeoutMs, uint32_t* writeTimeoutMs) {
  if (!readTimeoutMs || !writeTimeoutMs) return SI_INVALID_PARAMETER;
  *readTimeoutMs = g_readTimeoutMs;
  *writeTimeoutMs = g_writeTimeoutMs;
  return SI_SUCCESS;
}

SI_STATUS SI_CheckRXQueue(SI_HANDLE handle, uint32_t* bytesInQueue, uint32_t* queueStatus) {
  CSiDevice* d = ValidSiDevice(handle);
  if (!d) return SI_INVALID_HANDLE;
  if (!bytesInQueue || !queueStatus) return SI_INVALID_PARAMETER;
  // Taking first makes the count include what has just arrived. On failure both outputs stay
  // unwritten and a noted overrun waits for the next call.
  if (!d->TakePending()) return SI_DEVICE_IO_FAILED;
  *bytesInQueue = static_cast<uint32_t>(d->received.size());
  *queueStatus = (d->received.empty() ? SI_RX_EMPTY : SI_RX_READY) | (d->overrun ? SI_RX_OVERRUN : 0);
  d->overrun = false;  // reported once
  return SI_SUCCESS;
}

SI_STATUS SI_SetBaudRate(SI_HANDLE handle, uint32_t baudRate) {
  CSiDevice* d = ValidSiDevice(handle);
  if (!d) return SI_INVALID_HANDLE;
  if (baudRate < kSiMinBaud || baudRate > kSiMaxBaud) return SI_INVALID_BAUDRATE;
  return d->port->SetBaudRate(baudRate) ? SI_SUCCESS : SI_DEVICE_IO_FAILED;
}

SI_STATUS SI_SetLineControl(SI_HANDLE handle, uint16_t lineControl) {
  CSiDevice* d = ValidSiDevice(handle);
  if (!d) return SI_INVALID_HANDLE;
  // 0x0722 splits into code 2 for stop bits, code 2 for parity (even) and 7 data bits. Data bits
  // take the whole high byte, so a stray bit above them exceeds 8 and is refused.
  const unsigned stopBits = lineControl & 0x000F;
  const unsigned parity = (lineControl >> 4) & 0x000F;
  const unsigned dataBits = lineControl >> 8;
  if (stopBits > 2 || parity > 4 || dataBits < 5 || dataBits > 8) return SI_INVALID_PARAMETER;
  return d->port->SetLineControl(lineControl) ? SI_SUCCESS : SI_DEVICE_IO_FAILED;
}

SI_STATUS SI_SetFlowControl(SI_HANDLE handle, uint8_t ctsMaskCode, uint8_t rtsMaskCode, uint8_t dtrMaskCode,
                            uint8_t dsrMaskCode, uint8_t dcdMaskCode, bool flowXonXoff) {
  CSiDevice* d = ValidSiDevice(handle);
  if (!d) return SI_INVALID_HANDLE;
  if (ctsMaskCode > SI_HANDSHAKE_LINE || dsrMaskCode > SI_HANDSHAKE_LINE || dcdMaskCode > SI_HANDSHAKE_LINE ||
      rtsMaskCode > SI_TRANSMIT_ACTIVE_SIGNAL || dtrMaskCode > SI_FIRMWARE_CONTROLLED)
    return SI_INVALID_PARAMETER;
  // Filled by position in the order CTS, RTS, DTR, DSR, DCD; all five codes have the same type, so
  // a swap would compile unnoticed.
  const SI_FLOW_CONTROL flow{ctsMaskCode, rtsMaskCode, dtrMaskCode, dsrMaskCode, dcdMaskCode, flowXonXoff};
  return d->port->SetFlowControl(flow) ? SI_SUCCESS : SI_DEVICE_IO_FAILED;
}
