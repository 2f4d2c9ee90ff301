#include "platform/CLibusbSiBackend.h"

#include <QRegularExpression>
#include <QSettings>

#include <libusb.h>

#include <algorithm>
#include <array>
#include <deque>
#include <mutex>

namespace {
// Vendor requests of the UART bridge, sent to the interface.
constexpr uint8_t kRequestTypeOut =
    uint8_t(LIBUSB_ENDPOINT_OUT) | uint8_t(LIBUSB_REQUEST_TYPE_VENDOR) | uint8_t(LIBUSB_RECIPIENT_INTERFACE);
constexpr uint8_t kIfcEnable = 0x00;    // wValue 1: UART on
constexpr uint8_t kSetLineCtl = 0x03;   // wValue: line control word
constexpr uint8_t kPurge = 0x12;        // wValue: 0x05 transmit, 0x0A receive
constexpr uint8_t kSetFlow = 0x13;      // data: 16 bytes, four u32 LE
constexpr uint8_t kSetBaudRate = 0x1E;  // data: u32 LE
constexpr unsigned kControlTimeoutMs = 1000;
constexpr size_t kReadChunk = 4096;  // a multiple of every bulk packet size

// One libusb context for the whole process, started on first use and ended when the program
// ends. libusb's calls on a context may come from any thread, but listing, opening and closing
// devices hold this object's lock as well, so that every backend of the process shares one
// order of changes to the device list. Transfers on an open device hold that device's own
// lock, so a read waiting on one device never stalls another page's device search.
class CLibusbLibrary {
public:
  static CLibusbLibrary& Get() {
    static CLibusbLibrary library;
    return library;
  }
  CLibusbLibrary(const CLibusbLibrary&) = delete;
  CLibusbLibrary& operator=(const CLibusbLibrary&) = delete;

  std::mutex& Lock() { return m_lock; }
  libusb_context* Context() const { return m_pContext; }

private:
  CLibusbLibrary() {
    if (libusb_init(&m_pContext) != 0) m_pContext = nullptr;
  }
  ~CLibusbLibrary() {
    std::lock_guard lock(m_lock);
    if (m_pContext) libusb_exit(m_pContext);
  }

  std::mutex m_lock;
  libusb_context* m_pContext = nullptr;
};

// A port path: bus number and the chain of hub ports, "usb-1-2.4".
std::string PathOf(libusb_device* device) {
  std::array<uint8_t, 8> ports{};
  const int depth = libusb_get_port_numbers(device, ports.data(), static_cast<int>(ports.size()));
  std::string path = "usb-" + std::to_string(libusb_get_bus_number(device)) + "-";
  for (int i = 0; i < depth; ++i) path += (i ? "." : "") + std::to_string(ports[static_cast<size_t>(i)]);
  if (depth <= 0) path += "a" + std::to_string(libusb_get_device_address(device));
  return path;
}

std::optional<std::string> StringOf(libusb_device_handle* handle, uint8_t index) {
  if (!handle || index == 0) return std::nullopt;
  std::array<unsigned char, 256> text{};
  const int n = libusb_get_string_descriptor_ascii(handle, index, text.data(), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(n));
}

void PutU32LE(uint8_t* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

class CLibusbSiPort : public CSiPort {
public:
  CLibusbSiPort(libusb_device_handle* handle, int interface, uint8_t in, uint8_t out)
      : m_pHandle(handle), m_nInterface(interface), m_in(in), m_out(out) {}
  ~CLibusbSiPort() override {
    std::lock_guard lock(CLibusbLibrary::Get().Lock());
    libusb_release_interface(m_pHandle, m_nInterface);
    libusb_close(m_pHandle);
  }

  int Write(std::span<const uint8_t> bytes, int timeoutMs) override {
    std::lock_guard lock(m_lock);
    int sent = 0;
    const int r = libusb_bulk_transfer(m_pHandle, m_out, const_cast<uint8_t*>(bytes.data()),
                                       static_cast<int>(bytes.size()), &sent, Timeout(timeoutMs));
    if (r != 0 && r != LIBUSB_ERROR_TIMEOUT) return -1;
    return sent;
  }

  int Read(std::span<uint8_t> buffer, int timeoutMs) override {
    std::lock_guard lock(m_lock);
    if (m_pending.empty()) {
      // Bulk reads take whole packets, so they go through a buffer of whole packets.
      int got = 0;
      const int r = libusb_bulk_transfer(m_pHandle, m_in, m_chunk.data(), static_cast<int>(m_chunk.size()), &got,
                                         Timeout(timeoutMs));
      if (r != 0 && r != LIBUSB_ERROR_TIMEOUT) return -1;
      m_pending.insert(m_pending.end(), m_chunk.begin(), m_chunk.begin() + got);
    }
    const size_t n = std::min(buffer.size(), m_pending.size());
    std::copy_n(m_pending.begin(), n, buffer.begin());
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<int>(n);
  }

  bool Purge(bool transmit, bool receive) override {
    const uint16_t mask = (transmit ? 0x05 : 0x00) | (receive ? 0x0A : 0x00);
    std::lock_guard lock(m_lock);
    const int r = Control(kPurge, mask, nullptr, 0);
    if (receive) m_pending.clear();
    // A device without a UART has no purge request and stalls it.
    return r >= 0 || r == LIBUSB_ERROR_PIPE;
  }

  bool SetBaudRate(uint32_t baud) override {
    std::array<uint8_t, 4> data{};
    PutU32LE(data.data(), baud);
    std::lock_guard lock(m_lock);
    return Control(kSetBaudRate, 0, data.data(), data.size()) == static_cast<int>(data.size());
  }

  bool SetLineControl(uint16_t lineControl) override {
    std::lock_guard lock(m_lock);
    return Control(kSetLineCtl, lineControl, nullptr, 0) >= 0;
  }

  bool SetFlowControl(const SI_FLOW_CONTROL& flow) override {
    // Control handshake: bits 0..1 DTR, bit 3 CTS, bit 4 DSR, bit 5 DCD handshake.
    // Flow replace: bit 0 automatic transmit Xon/Xoff, bit 1 automatic receive, bits 6..7 RTS.
    const uint32_t handshake = uint32_t(flow.dtr & 0x03) | (flow.cts ? 0x08u : 0u) | (flow.dsr ? 0x10u : 0u) |
                               (flow.dcd ? 0x20u : 0u);
    const uint32_t replace = (flow.xonXoff ? 0x03u : 0u) | uint32_t(flow.rts & 0x03) << 6;
    std::array<uint8_t, 16> data{};
    PutU32LE(&data[0], handshake);
    PutU32LE(&data[4], replace);
    PutU32LE(&data[8], 128);   // Xon limit
    PutU32LE(&data[12], 128);  // Xoff limit
    std::lock_guard lock(m_lock);
    return Control(kSetFlow, 0, data.data(), data.size()) == static_cast<int>(data.size());
  }

  // Switches a UART device's UART on; devices without one stall the request.
  void EnableUart() {
    std::lock_guard lock(m_lock);
    Control(kIfcEnable, 1, nullptr, 0);
  }

private:
  // libusb takes 0 as "no limit"; a look without waiting becomes the shortest wait.
  static unsigned Timeout(int ms) { return static_cast<unsigned>(std::max(ms, 1)); }

  int Control(uint8_t request, uint16_t value, uint8_t* data, size_t length) {
    return libusb_control_transfer(m_pHandle, kRequestTypeOut, request, value, static_cast<uint16_t>(m_nInterface),
                                   data, static_cast<uint16_t>(length), kControlTimeoutMs);
  }

  std::mutex m_lock;  // one transfer on the device at a time
  libusb_device_handle* m_pHandle;
  int m_nInterface;
  uint8_t m_in;
  uint8_t m_out;
  std::array<uint8_t, kReadChunk> m_chunk{};
  std::deque<uint8_t> m_pending;
};

// The first interface with a bulk IN and a bulk OUT endpoint.
bool FindBulkInterface(libusb_device* device, int* interface, uint8_t* in, uint8_t* out) {
  libusb_config_descriptor* config = nullptr;
  if (libusb_get_active_config_descriptor(device, &config) != 0 || !config) return false;
  bool found = false;
  for (int i = 0; i < config->bNumInterfaces && !found; ++i) {
    if (config->interface[i].num_altsetting < 1) continue;
    const libusb_interface_descriptor& alt = config->interface[i].altsetting[0];
    uint8_t bulkIn = 0, bulkOut = 0;
    for (int e = 0; e < alt.bNumEndpoints; ++e) {
      const libusb_endpoint_descriptor& ep = alt.endpoint[e];
      if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
      if (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) {
        if (!bulkIn) bulkIn = ep.bEndpointAddress;
      } else if (!bulkOut) {
        bulkOut = ep.bEndpointAddress;
      }
    }
    if (bulkIn && bulkOut) {
      *interface = alt.bInterfaceNumber;
      *in = bulkIn;
      *out = bulkOut;
      found = true;
    }
  }
  libusb_free_config_descriptor(config);
  return found;
}
}  // namespace

namespace {
void AppendSiUsbIdOnce(std::vector<CLibusbSiBackend::USB_ID>& ids, const CLibusbSiBackend::USB_ID& id) {
  const bool known = std::any_of(ids.begin(), ids.end(), [&](const CLibusbSiBackend::USB_ID& other) {
    return other.vendorId == id.vendorId && other.productId == id.productId;
  });
  if (!known) ids.push_back(id);
}
}  // namespace

std::vector<CLibusbSiBackend::USB_ID> CLibusbSiBackend::DefaultIds() { return {{0x10C4, 0xEA61}, {0x10C4, 0xEA60}}; }

std::vector<CLibusbSiBackend::USB_ID> CLibusbSiBackend::ParseIds(const QString& text) {
  std::vector<USB_ID> ids;
  static const QRegularExpression kSeparators(QStringLiteral("[,;\\s]+"));
  static const QRegularExpression kPair(QStringLiteral("^([0-9A-Fa-f]{1,4}):([0-9A-Fa-f]{1,4})$"));
  for (const QString& entry : text.split(kSeparators, Qt::SkipEmptyParts)) {
    const QRegularExpressionMatch match = kPair.match(entry);
    if (!match.hasMatch()) continue;
    const USB_ID id{static_cast<uint16_t>(match.captured(1).toUInt(nullptr, 16)),
                    static_cast<uint16_t>(match.captured(2).toUInt(nullptr, 16))};
    AppendSiUsbIdOnce(ids, id);
  }
  return ids;
}

std::vector<CLibusbSiBackend::USB_ID> CLibusbSiBackend::ConfiguredIds() {
  std::vector<USB_ID> ids = DefaultIds();
  for (const USB_ID& id : ParseIds(QSettings().value(QStringLiteral("USBXpress/FurtherIds")).toString()))
    AppendSiUsbIdOnce(ids, id);
  return ids;
}

CLibusbSiBackend::CLibusbSiBackend(std::vector<USB_ID> ids) : m_ids(std::move(ids)) {}

std::optional<std::vector<SI_DEVICE_ENTRY>> CLibusbSiBackend::Enumerate() {
  CLibusbLibrary& library = CLibusbLibrary::Get();
  if (!library.Context()) return std::nullopt;
  std::lock_guard lock(library.Lock());
  libusb_device** list = nullptr;
  const ssize_t count = libusb_get_device_list(library.Context(), &list);
  if (count < 0) return std::nullopt;
  std::vector<SI_DEVICE_ENTRY> entries;
  for (ssize_t i = 0; i < count; ++i) {
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(list[i], &descriptor) != 0) continue;
    const bool wanted = std::any_of(m_ids.begin(), m_ids.end(), [&](const USB_ID& id) {
      return id.vendorId == descriptor.idVendor && id.productId == descriptor.idProduct;
    });
    if (!wanted) continue;
    SI_DEVICE_ENTRY entry;
    entry.path = PathOf(list[i]);
    entry.vendorId = descriptor.idVendor;
    entry.productId = descriptor.idProduct;
    // The strings need the device opened; without access they stay unknown.
    libusb_device_handle* handle = nullptr;
    if (libusb_open(list[i], &handle) == 0) {
      entry.serial = StringOf(handle, descriptor.iSerialNumber);
      entry.description = StringOf(handle, descriptor.iProduct);
      libusb_close(handle);
    }
    entries.push_back(std::move(entry));
  }
  libusb_free_device_list(list, 1);
  std::sort(entries.begin(), entries.end(),
            [](const SI_DEVICE_ENTRY& a, const SI_DEVICE_ENTRY& b) { return a.path < b.path; });
  return entries;
}

std::unique_ptr<CSiPort> CLibusbSiBackend::Open(const std::string& path) {
  CLibusbLibrary& library = CLibusbLibrary::Get();
  if (!library.Context()) return nullptr;
  std::unique_lock lock(library.Lock());
  libusb_device** list = nullptr;
  const ssize_t count = libusb_get_device_list(library.Context(), &list);
  if (count < 0) return nullptr;
  std::unique_ptr<CLibusbSiPort> port;
  for (ssize_t i = 0; i < count && !port; ++i) {
    if (PathOf(list[i]) != path) continue;
    int interface = 0;
    uint8_t in = 0, out = 0;
    if (!FindBulkInterface(list[i], &interface, &in, &out)) break;
    libusb_device_handle* handle = nullptr;
    if (libusb_open(list[i], &handle) != 0) break;
    libusb_set_auto_detach_kernel_driver(handle, 1);
    if (libusb_claim_interface(handle, interface) != 0) {
      libusb_close(handle);
      break;
    }
    port = std::make_unique<CLibusbSiPort>(handle, interface, in, out);
  }
  libusb_free_device_list(list, 1);
  lock.unlock();
  // The device's own transfer, outside the library's lock.
  if (port) port->EnableUart();
  return port;
}
