// The hidapi functions the program's HID backend calls, forwarded to quillon-sim's simulated
// bridge chips over its socket (SimUsbWire.h). Linked in place of the system's hidapi into
// quillon-e2e and into tests; without a reachable quillon-sim there are no devices.
#include <hidapi/hidapi.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "standin/SimUsbSocketClient.h"

// Defines the type that hidapi's header leaves opaque. Its number is the one quillon-sim gave for
// the open. On the wire 0 means a failed open, so hid_open_path makes no object for it.
struct hid_device_ {
  uint32_t handle = 0;
};

namespace {
using simwire::CWireReader;
using simwire::CWireWriter;

// The extra zeroed element ends the string. The memory comes from calloc because
// hid_free_enumeration releases it with std::free.
wchar_t* WideCopy(const std::string& utf8) {
  // The serial strings are ASCII; a byte beyond it is taken as its own code point.
  auto* text = static_cast<wchar_t*>(std::calloc(utf8.size() + 1, sizeof(wchar_t)));
  // Going through unsigned char keeps byte 0xC3 at 195; a signed char would widen to a negative
  // value.
  for (size_t i = 0; i < utf8.size(); ++i) text[i] = static_cast<unsigned char>(utf8[i]);
  return text;
}

// A short answer counts as a failure like a missing one: the reader yields zeros past the end, so
// without the Ok() check it would pass for a result of 0.
int AnswerNumber(const std::optional<std::vector<uint8_t>>& answer) {
  if (!answer) return -1;
  CWireReader in(*answer);
  const int32_t n = in.I32();
  return in.Ok() ? n : -1;
}

// A read answer: its count, the bytes copied into `data` (at most `length`).
int AnswerBytes(const std::optional<std::vector<uint8_t>>& answer, unsigned char* data, size_t length) {
  if (!answer) return -1;
  CWireReader in(*answer);
  const int32_t n = in.I32();
  const std::vector<uint8_t> bytes = in.Bytes();
  // An answer larger than the caller's buffer is refused whole, before anything is copied.
  if (!in.Ok() || bytes.size() > length) return -1;
  if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
  return n;
}
}  // namespace

extern "C" {

// Succeeds even without a simulator, since simwire::Call connects when a request needs it.
int HID_API_EXPORT HID_API_CALL hid_init(void) { return 0; }

int HID_API_EXPORT HID_API_CALL hid_exit(void) { return 0; }

struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
  CWireWriter request;
  request.U8(simwire::OP_HID_LIST).U16(vendor_id).U16(product_id);
  const auto answer = simwire::Call(request);
  if (!answer) return nullptr;
  CWireReader in(*answer);
  const bool listed = in.U8() != 0;
  const uint32_t count = in.U32();
  hid_device_info* first = nullptr;
  // Points at the pointer to fill next, so entries keep the simulator's order and the first needs
  // no special case.
  hid_device_info** link = &first;
  // A refused listing (ok byte 0) skips the loop and gives null, just as an empty one does.
  for (uint32_t i = 0; listed && in.Ok() && i < count; ++i) {
    const std::string path = in.Text();
    const bool hasSerial = in.U8() != 0;
    // Read even when there is no serial: the text is in every entry, and skipping it would put the
    // next entry out of step.
    const std::string serial = in.Text();
    if (!in.Ok()) break;
    // Zeroed memory leaves next null, so the list is properly ended after each step.
    auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
    info->path = strdup(path.c_str());
    info->vendor_id = vendor_id;
    info->product_id = product_id;
    info->serial_number = hasSerial ? WideCopy(serial) : nullptr;
    *link = info;
    link = &info->next;
  }
  return first;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info* devs) {
  while (devs) {
    hid_device_info* next = devs->next;
    std::free(devs->path);
    std::free(devs->serial_number);
    std::free(devs);
    devs = next;
  }
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open_path(const char* path) {
  if (!path) return nullptr;
  CWireWriter request;
  request.U8(simwire::OP_HID_OPEN).Text(path);
  const auto answer = simwire::Call(request);
  if (!answer) return nullptr;
  CWireReader in(*answer);
  const uint32_t handle = in.U32();
  if (!in.Ok() || handle == 0) return nullptr;
  auto* device = new hid_device_;
  device->handle = handle;
  return device;
}

void HID_API_EXPORT HID_API_CALL hid_close(hid_device* dev) {
  if (!dev) return;
  CWireWriter request;
  request.U8(simwire::OP_HID_CLOSE).U32(dev->handle);
  // The answer is ignored: hid_close cannot report a failure, and the object goes either way.
  simwire::Call(request);
  delete dev;
}

int HID_API_EXPORT HID_API_CALL hid_write(hid_device* dev, const unsigned char* data, size_t length) {
  if (!dev || !data) return -1;
  CWireWriter request;
  request.U8(simwire::OP_HID_WRITE).U32(dev->handle).Bytes({data, length});
  return AnswerNumber(simwire::Call(request));
}

int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device* dev, unsigned char* data, size_t length, int milliseconds) {
  if (!dev || !data) return -1;
  CWireWriter request;
  request.U8(simwire::OP_HID_READ).U32(dev->handle).U32(static_cast<uint32_t>(length)).I32(milliseconds);
  return AnswerBytes(simwire::Call(request), data, length);
}

int HID_API_EXPORT HID_API_CALL hid_send_feature_report(hid_device* dev, const unsigned char* data, size_t length) {
  if (!dev || !data) return -1;
  CWireWriter request;
  request.U8(simwire::OP_HID_SET_FEATURE).U32(dev->handle).Bytes({data, length});
  return AnswerNumber(simwire::Call(request));
}

int HID_API_EXPORT HID_API_CALL hid_get_feature_report(hid_device* dev, unsigned char* data, size_t length) {
  if (!dev || !data || length == 0) return -1;
  CWireWriter request;
  // The buffer goes out too, because its first byte names the wanted report; the answer then
  // overwrites it from the start.
  request.U8(simwire::OP_HID_GET_FEATURE).U32(dev->handle).Bytes({data, length});
  return AnswerBytes(simwire::Call(request), data, length);
}

}  // extern "C"
