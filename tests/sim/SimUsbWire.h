#pragma once
// The messages between the stand-in hidapi and libusb libraries (linked into quillon-e2e and
// into tests) and the simulated USB devices that quillon-sim serves, over a local (unix)
// socket; also the stand-in ioctl's modem-line requests for the pseudo-terminals that
// quillon-sim carries a serial device with modem lines on. Every message is a frame: a u32 length, then that many bytes, all numbers little
// endian. A connection begins with the client's HELLO (its process id); then each request
// (its operation byte first) gets one answer on the same connection. Plain C++ and POSIX,
// so that the stand-ins need nothing else.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace simwire {

// The environment variable that names quillon-sim's socket for the stand-ins.
inline constexpr char kSocketVariable[] = "QUILLON_SIM_SOCKET";
// Longest frame either side accepts.
inline constexpr uint32_t kMaxFrame = 1u << 20;

enum OP : uint8_t {
  OP_HELLO = 1,  // u32 process id -> nothing
  // HID bridge: the CHidBackend and CHidReportPort operations.
  OP_HID_LIST = 10,     // u16 vid, u16 pid -> u8 ok, u32 n, n x (text path, u8 has serial, text serial UTF-8)
  OP_HID_OPEN,          // text path -> u32 handle (0: failed)
  OP_HID_CLOSE,         // u32 handle -> nothing
  OP_HID_WRITE,         // u32 handle, bytes -> i32
  OP_HID_READ,          // u32 handle, u32 max, i32 ms -> i32, bytes
  OP_HID_SET_FEATURE,   // u32 handle, bytes -> i32
  OP_HID_GET_FEATURE,   // u32 handle, bytes (report id first, full length) -> i32, bytes
  // USBXpress devices: the CSiBackend and CSiPort operations.
  OP_SI_LIST = 30,      // -> u8 ok, u32 n, n x (text path, u8 ordinal, u16 vid, u16 pid, opt text serial,
                        //    opt text description)
  OP_SI_OPEN,           // text path -> u32 handle (0: failed)
  OP_SI_CLOSE,          // u32 handle -> nothing
  OP_SI_WRITE,          // u32 handle, i32 ms, bytes -> i32
  OP_SI_READ,           // u32 handle, u32 max, i32 ms -> i32, bytes
  OP_SI_PURGE,          // u32 handle, u8 transmit, u8 receive -> u8 ok
  OP_SI_BAUD,           // u32 handle, u32 baud -> u8 ok
  OP_SI_LINE_CONTROL,   // u32 handle, u16 word -> u8 ok
  OP_SI_FLOW,           // u32 handle, u8 cts rts dtr dsr dcd xonxoff -> u8 ok
  // Serial ports: the modem lines of a terminal, by its path; bits as TIOCM_* of Linux.
  OP_SERIAL_LINES = 50,  // text path, u8 LINEACTION, u32 bits -> u8 LINEANSWER, u32 lines after it
};

// What a modem-line request asks (the ioctl it stands for).
enum LINEACTION : uint8_t {
  LINES_RAISE = 1,  // TIOCMBIS
  LINES_DROP,       // TIOCMBIC
  LINES_SET,        // TIOCMSET
  LINES_GET,        // TIOCMGET
  LINES_BREAK_ON,   // TIOCSBRK
  LINES_BREAK_OFF,  // TIOCCBRK
};

// The answer to a modem-line request.
enum LINEANSWER : uint8_t {
  LINES_NOT_SIMULATED = 0,  // no device of quillon-sim is on that terminal: the real ioctl applies
  LINES_DONE = 1,
  LINES_UNPLUGGED = 2,  // the device is gone: the request fails as on a port that was pulled out
};

// Builds a message.
class CWireWriter {
public:
  CWireWriter& U8(uint8_t value);
  CWireWriter& U16(uint16_t value);
  CWireWriter& U32(uint32_t value);
  CWireWriter& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
  // u32 length, then the bytes.
  CWireWriter& Bytes(std::span<const uint8_t> bytes);
  CWireWriter& Text(const std::string& text);
  // u8 present, then the text when present.
  CWireWriter& OptText(const std::optional<std::string>& text);
  const std::vector<uint8_t>& Message() const { return m_bytes; }

private:
  std::vector<uint8_t> m_bytes;
};

// Reads a message; a read past its end yields zeros and clears Ok().
class CWireReader {
public:
  explicit CWireReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  int32_t I32() { return static_cast<int32_t>(U32()); }
  std::vector<uint8_t> Bytes();
  std::string Text();
  std::optional<std::string> OptText();
  bool Ok() const { return m_bOk; }

private:
  bool Take(size_t count);
  std::span<const uint8_t> m_bytes;
  size_t m_nPos = 0;
  size_t m_nTaken = 0;  // where the last Take began
  bool m_bOk = true;
};

// One frame over a connected socket; false when the peer is gone.
bool WriteFrame(int fd, std::span<const uint8_t> bytes);
// The next frame, or nothing when the peer is gone or sent more than kMaxFrame.
std::optional<std::vector<uint8_t>> ReadFrame(int fd);

}  // namespace simwire
