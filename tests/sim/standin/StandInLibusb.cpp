// The libusb functions the program's USBXpress backend calls, forwarded to quillon-sim's
// simulated USBXpress devices over its socket (SimUsbWire.h). Linked in place of the system's
// libusb into quillon-e2e and into tests; without a reachable quillon-sim the device list
// cannot be read. Each simulated device sits on bus 1 at a port of its own that stays the
// same while quillon-sim runs, with one interface of two bulk endpoints; the UART vendor
// requests become the device's line settings.
#include <libusb.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "standin/SimUsbSocketClient.h"

namespace {
using simwire::CWireReader;
using simwire::CWireWriter;

// Bit 7 of an endpoint address marks the direction towards the host, so these are endpoint 1 in
// and endpoint 1 out. libusb_bulk_transfer chooses between reading and writing by comparing with
// them.
constexpr uint8_t kBulkIn = 0x81;
constexpr uint8_t kBulkOut = 0x01;
// The device descriptor hands these out and libusb_get_string_descriptor_ascii maps them back.
// They must differ from 0, which in a USB descriptor means that there is no string.
constexpr uint8_t kProductIndex = 2;  // string descriptor indices
constexpr uint8_t kSerialIndex = 3;
// The UART's vendor requests (to the interface).
constexpr uint8_t kIfcEnable = 0x00;
constexpr uint8_t kSetLineCtl = 0x03;
constexpr uint8_t kPurge = 0x12;
constexpr uint8_t kSetFlow = 0x13;
constexpr uint8_t kSetBaudRate = 0x1E;

// Built byte by byte, so neither host byte order nor alignment matters: 80 25 00 00 gives 0x2580,
// which is 9600.
uint32_t U32LE(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}  // namespace

// Carries no state: the device list ignores the context it is given.
struct libusb_context {
  int unused = 0;
};

// Counted by reference: the count starts at 1 for the list that made the object, and each open
// handle adds one, so a device outlives its freed list while open. Every listing makes new
// objects, so pointers from two listings differ even for the same simulated device; its path and
// port identify it.
struct libusb_device {
  std::atomic<int> refs{1};
  std::string path;  // quillon-sim's
  uint8_t port = 0;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  std::optional<std::string> serial;
  std::optional<std::string> description;
};

// Owns one reference to the device. A handle of 0 means that the interface is not claimed, and
// transfers are refused in that state.
struct libusb_device_handle {
  libusb_device* device = nullptr;
  uint32_t handle = 0;  // quillon-sim's, once the interface is claimed
};

extern "C" {

int LIBUSB_CALL libusb_init(libusb_context** ctx) {
  if (ctx) *ctx = new libusb_context;
  return 0;
}

void LIBUSB_CALL libusb_exit(libusb_context* ctx) { delete ctx; }

libusb_device* LIBUSB_CALL libusb_ref_device(libusb_device* dev) {
  ++dev->refs;
  return dev;
}

void LIBUSB_CALL libusb_unref_device(libusb_device* dev) {
  // The test uses the result of the atomic decrement itself, so when several threads let go at
  // once just one sees 0 and deletes.
  if (dev && --dev->refs == 0) delete dev;
}

ssize_t LIBUSB_CALL libusb_get_device_list(libusb_context*, libusb_device*** list) {
  CWireWriter request;
  request.U8(simwire::OP_SI_LIST);
  const auto answer = simwire::Call(request);
  if (!answer || !list) return LIBUSB_ERROR_IO;
  CWireReader in(*answer);
  const bool listed = in.U8() != 0;
  const uint32_t count = in.U32();
  // A refused listing is an error here, whereas a listing of no devices succeeds with 0 and a list
  // holding just the end mark.
  if (!listed || !in.Ok()) return LIBUSB_ERROR_IO;
  std::vector<libusb_device*> devices;
  for (uint32_t i = 0; i < count; ++i) {
    auto* device = new libusb_device;
    device->path = in.Text();
    device->port = in.U8();
    device->vendorId = in.U16();
    device->productId = in.U16();
    device->serial = in.OptText();
    device->description = in.OptText();
    // An entry cut short is dropped and ends the list; the whole entries before it are kept.
    if (!in.Ok()) {
      delete device;
      break;
    }
    devices.push_back(device);
  }
  *list = new libusb_device*[devices.size() + 1];
  // The array has one slot more than there are devices, for the null that libusb_free_device_list
  // stops at.
  std::copy(devices.begin(), devices.end(), *list);
  (*list)[devices.size()] = nullptr;
  return static_cast<ssize_t>(devices.size());
}

void LIBUSB_CALL libusb_free_device_list(libusb_device** list, int unref_devices) {
  if (!list) return;
  // Without this flag the references stay with the caller, who must then release each device.
  if (unref_devices)
    for (libusb_device** device = list; *device; ++device) libusb_unref_device(*device);
  delete[] list;
}

int LIBUSB_CALL libusb_get_device_descriptor(libusb_device* dev, struct libusb_device_descriptor* desc) {
  *desc = libusb_device_descriptor{};
  desc->bLength = LIBUSB_DT_DEVICE_SIZE;
  desc->bDescriptorType = LIBUSB_DT_DEVICE;
  desc->idVendor = dev->vendorId;
  desc->idProduct = dev->productId;
  // Both indices are given even when a device lacks the string; asking for the missing string then
  // fails with LIBUSB_ERROR_PIPE.
  desc->iProduct = kProductIndex;
  desc->iSerialNumber = kSerialIndex;
  desc->bNumConfigurations = 1;
  return 0;
}

uint8_t LIBUSB_CALL libusb_get_bus_number(libusb_device*) { return 1; }

uint8_t LIBUSB_CALL libusb_get_device_address(libusb_device* dev) { return dev->port; }

// The port path has a single element, and the return value is that count, not an error code.
int LIBUSB_CALL libusb_get_port_numbers(libusb_device* dev, uint8_t* port_numbers, int port_numbers_len) {
  if (port_numbers_len < 1) return LIBUSB_ERROR_OVERFLOW;
  port_numbers[0] = dev->port;
  return 1;
}

// Builds the same description for any device, without asking quillon-sim. The four linked
// allocations belong to the caller until libusb_free_config_descriptor takes them back.
int LIBUSB_CALL libusb_get_active_config_descriptor(libusb_device*, struct libusb_config_descriptor** config) {
  auto* endpoints = new libusb_endpoint_descriptor[2]{};
  endpoints[0].bEndpointAddress = kBulkIn;
  endpoints[1].bEndpointAddress = kBulkOut;
  for (int i = 0; i < 2; ++i) {
    endpoints[i].bmAttributes = LIBUSB_TRANSFER_TYPE_BULK;
    endpoints[i].wMaxPacketSize = 64;
  }
  auto* alt = new libusb_interface_descriptor{};
  alt->bNumEndpoints = 2;
  alt->endpoint = endpoints;
  auto* interface = new libusb_interface{};
  interface->altsetting = alt;
  interface->num_altsetting = 1;
  auto* descriptor = new libusb_config_descriptor{};
  descriptor->bNumInterfaces = 1;
  descriptor->interface = interface;
  *config = descriptor;
  return 0;
}

void LIBUSB_CALL libusb_free_config_descriptor(struct libusb_config_descriptor* config) {
  if (!config) return;
  // Innermost first, since each part is reached through the one that encloses it.
  delete[] config->interface->altsetting->endpoint;
  delete config->interface->altsetting;
  delete config->interface;
  delete config;
}

// Sends nothing to quillon-sim, so opening succeeds even for a device that is held elsewhere or
// gone; this shows at the claim.
int LIBUSB_CALL libusb_open(libusb_device* dev, libusb_device_handle** dev_handle) {
  auto* handle = new libusb_device_handle;
  handle->device = libusb_ref_device(dev);
  *dev_handle = handle;
  return 0;
}

libusb_device* LIBUSB_CALL libusb_get_device(libusb_device_handle* dev_handle) { return dev_handle->device; }

int LIBUSB_CALL libusb_release_interface(libusb_device_handle* dev_handle, int) {
  if (dev_handle->handle == 0) return LIBUSB_ERROR_NOT_FOUND;
  CWireWriter request;
  request.U8(simwire::OP_SI_CLOSE).U32(dev_handle->handle);
  simwire::Call(request);
  // Cleared so that a second release reports LIBUSB_ERROR_NOT_FOUND and libusb_close does not
  // close the simulated device again.
  dev_handle->handle = 0;
  return 0;
}

void LIBUSB_CALL libusb_close(libusb_device_handle* dev_handle) {
  if (!dev_handle) return;
  // Must come before the deletion, as it reads the handle; a caller that never released the
  // interface would otherwise leave the simulated device open.
  if (dev_handle->handle) libusb_release_interface(dev_handle, 0);
  libusb_unref_device(dev_handle->device);
  delete dev_handle;
}

int LIBUSB_CALL libusb_set_auto_detach_kernel_driver(libusb_device_handle*, int) { return 0; }

// Claiming the interface opens the simulated device: that is where another holder shows.
int LIBUSB_CALL libusb_claim_interface(libusb_device_handle* dev_handle, int interface_number) {
  if (interface_number != 0) return LIBUSB_ERROR_NOT_FOUND;
  // A repeated claim succeeds without a second open, which would overwrite the first handle and
  // leave nobody to close it.
  if (dev_handle->handle) return 0;
  CWireWriter request;
  request.U8(simwire::OP_SI_OPEN).Text(dev_handle->device->path);
  const auto answer = simwire::Call(request);
  if (!answer) return LIBUSB_ERROR_NO_DEVICE;
  CWireReader in(*answer);
  const uint32_t handle = in.U32();
  // The wire gives no reason for a failed open, so any refusal is reported as busy; only a missing
  // answer becomes LIBUSB_ERROR_NO_DEVICE.
  if (!in.Ok() || handle == 0) return LIBUSB_ERROR_BUSY;
  dev_handle->handle = handle;
  return 0;
}

int LIBUSB_CALL libusb_get_string_descriptor_ascii(libusb_device_handle* dev_handle, uint8_t desc_index,
                                                   unsigned char* data, int length) {
  // One branch is a temporary, so the whole expression yields a copy, which the reference keeps
  // alive until the function returns.
  const std::optional<std::string>& text = desc_index == kSerialIndex    ? dev_handle->device->serial
                                           : desc_index == kProductIndex ? dev_handle->device->description
                                                                         : std::optional<std::string>();
  if (!text) return LIBUSB_ERROR_PIPE;
  // One byte is kept for the terminator: "BRK000" with a length of 4 gives "BRK" and returns 3. A
  // length of 0 makes this -1 and is refused below.
  const int n = std::min(length - 1, static_cast<int>(text->size()));
  if (n < 0) return LIBUSB_ERROR_INVALID_PARAM;
  if (n > 0) std::memcpy(data, text->data(), static_cast<size_t>(n));
  data[n] = 0;
  return n;
}

int LIBUSB_CALL libusb_bulk_transfer(libusb_device_handle* dev_handle, unsigned char endpoint, unsigned char* data,
                                     int length, int* actual_length, unsigned int timeout) {
  // Set first, so that every early error return reports no bytes moved.
  if (actual_length) *actual_length = 0;
  if (!dev_handle->handle || length < 0) return LIBUSB_ERROR_IO;
  CWireWriter request;
  if (endpoint == kBulkIn)
    request.U8(simwire::OP_SI_READ).U32(dev_handle->handle).U32(static_cast<uint32_t>(length)).I32(int32_t(timeout));
  else if (endpoint == kBulkOut)
    request.U8(simwire::OP_SI_WRITE).U32(dev_handle->handle).I32(int32_t(timeout)).Bytes({data, size_t(length)});
  else
    return LIBUSB_ERROR_PIPE;
  const auto answer = simwire::Call(request);
  if (!answer) return LIBUSB_ERROR_NO_DEVICE;
  CWireReader in(*answer);
  const int32_t n = in.I32();
  // Only a read answer carries bytes after its count; a write answer is the count alone.
  if (endpoint == kBulkIn) {
    const std::vector<uint8_t> bytes = in.Bytes();
    if (!in.Ok() || n < 0 || bytes.size() > size_t(length)) return LIBUSB_ERROR_NO_DEVICE;
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  }
  if (!in.Ok() || n < 0) return LIBUSB_ERROR_NO_DEVICE;
  if (actual_length) *actual_length = n;
  // Nothing came, or not everything was taken, within the time-out.
  if (endpoint == kBulkIn) return n == 0 ? LIBUSB_ERROR_TIMEOUT : 0;
  // A partial write still reports its progress: if 6 of 10 bytes were taken, actual_length is 6
  // and the result is a time-out, so callers must look at both.
  return n < length ? LIBUSB_ERROR_TIMEOUT : 0;
}

int LIBUSB_CALL libusb_control_transfer(libusb_device_handle* dev_handle, uint8_t, uint8_t bRequest, uint16_t wValue,
                                        uint16_t, unsigned char* data, uint16_t wLength, unsigned int) {
  if (!dev_handle->handle) return LIBUSB_ERROR_IO;
  CWireWriter request;
  switch (bRequest) {
    // Answered here without a message, because the claim has already opened the simulated device.
    case kIfcEnable:
      return 0;
    case kSetLineCtl:
      request.U8(simwire::OP_SI_LINE_CONTROL).U32(dev_handle->handle).U16(wValue);
      break;
    case kPurge:
      // Bits 0 and 2 select transmit, bits 1 and 3 receive: 0x0F purges both, 0x05 transmit alone.
      request.U8(simwire::OP_SI_PURGE).U32(dev_handle->handle).U8((wValue & 0x05) ? 1 : 0).U8((wValue & 0x0A) ? 1 : 0);
      break;
    case kSetBaudRate:
      if (!data || wLength < 4) return LIBUSB_ERROR_INVALID_PARAM;
      // The rate travels in the data because the 16-bit wValue could not hold one such as 115200.
      request.U8(simwire::OP_SI_BAUD).U32(dev_handle->handle).U32(U32LE(data));
      break;
    case kSetFlow: {
      // Control handshake: bits 0..1 DTR, bit 3 CTS, bit 4 DSR, bit 5 DCD; flow replace:
      // bits 0..1 Xon/Xoff, bits 6..7 RTS.
      if (!data || wLength < 8) return LIBUSB_ERROR_INVALID_PARAM;
      // Example: CTS 1, RTS 2, DTR 1 and DSR 1 arrive as handshake 0x19 and replace 0x80. They
      // leave in the order the wire fixes, CTS, RTS, DTR, DSR, DCD, Xon/Xoff: 1, 2, 1, 1, 0, 0.
      const uint32_t handshake = U32LE(data);
      const uint32_t replace = U32LE(data + 4);
      request.U8(simwire::OP_SI_FLOW).U32(dev_handle->handle);
      request.U8((handshake & 0x08) ? 1 : 0).U8(uint8_t(replace >> 6 & 0x03)).U8(uint8_t(handshake & 0x03));
      request.U8((handshake & 0x10) ? 1 : 0).U8((handshake & 0x20) ? 1 : 0).U8((replace & 0x03) ? 1 : 0);
      break;
    }
    default:
      return LIBUSB_ERROR_PIPE;
  }
  const auto answer = simwire::Call(request);
  if (!answer) return LIBUSB_ERROR_NO_DEVICE;
  CWireReader in(*answer);
  if (in.U8() == 0 || !in.Ok()) return LIBUSB_ERROR_NO_DEVICE;
  // Success is the number of data bytes, so requests without data return 0; failures are negative.
  return wLength;
}

}  // extern "C"
