/*
 * Packs integers, byte strings and optional texts into a byte message, unpacks them again, and
 * moves whole messages over a stream socket as frames with a four-byte length in front. Integers
 * travel low byte first, whatever the host's byte order. The reader must ask for fields in the
 * order the writer put them, since the bytes carry no type marks. A read past the end yields zero
 * or empty and makes later reads fail too.
 */
#include "sim/SimUsbWire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace simwire {

CWireWriter& CWireWriter::U8(uint8_t value) {
  m_bytes.push_back(value);
  return *this;
}

CWireWriter& CWireWriter::U16(uint16_t value) {
  for (int i = 0; i < 2; ++i) m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return *this;
}

CWireWriter& CWireWriter::U32(uint32_t value) {
  for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return *this;
}

CWireWriter& CWireWriter::Bytes(std::span<const uint8_t> bytes) {
  U32(static_cast<uint32_t>(bytes.size()));
  m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
  return *this;
}

CWireWriter& CWireWriter::Text(const std::string& text) {
  return Bytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The leading flag keeps an absent text (00) apart from an empty one (01 00 00 00 00).
CWireWriter& CWireWriter::OptText(const std::optional<std::string>& text) {
  U8(text ? 1 : 0);
  return text ? Text(*text) : *this;
}

bool CWireReader::Take(size_t count) {
  // Subtracting from the size, rather than adding count to m_nPos, keeps a huge count from the
  // wire from wrapping round.
  if (!m_bOk || m_bytes.size() - m_nPos < count) {
    m_bOk = false;
    return false;
  }
  m_nTaken = m_nPos;
  m_nPos += count;
  return true;
}

uint8_t CWireReader::U8() { return Take(1) ? m_bytes[m_nTaken] : 0; }

uint16_t CWireReader::U16() {
  if (!Take(2)) return 0;
  return static_cast<uint16_t>(m_bytes[m_nTaken] | m_bytes[m_nTaken + 1] << 8);
}

uint32_t CWireReader::U32() {
  if (!Take(4)) return 0;
  uint32_t value = 0;
  // Starts at the highest byte: 01 02 00 00 gives 0x0201, 513.
  for (int i = 3; i >= 0; --i) value = value << 8 | m_bytes[m_nTaken + static_cast<size_t>(i)];
  return value;
}

std::vector<uint8_t> CWireReader::Bytes() {
  const uint32_t count = U32();
  // The count is checked against the bytes left before anything is allocated.
  if (!Take(count)) return {};
  return {m_bytes.begin() + static_cast<std::ptrdiff_t>(m_nTaken),
          m_bytes.begin() + static_cast<std::ptrdiff_t>(m_nTaken + count)};
}

std::string CWireReader::Text() {
  const std::vector<uint8_t> bytes = Bytes();
  return {bytes.begin(), bytes.end()};
}

std::optional<std::string> CWireReader::OptText() {
  if (U8() == 0) return std::nullopt;
  return Text();
}

namespace {
bool SendAllWire(int fd, const uint8_t* data, size_t count) {
  while (count > 0) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the process.
    const ssize_t n = send(fd, data, count, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool ReceiveAllWire(int fd, uint8_t* data, size_t count) {
  while (count > 0) {
    const ssize_t n = recv(fd, data, count, 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the peer closed the connection, so a partly received frame counts as failed.
    if (n <= 0) return false;
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}
}  // namespace

bool WriteFrame(int fd, std::span<const uint8_t> bytes) {
  if (bytes.size() > kMaxFrame) return false;
  CWireWriter head;
  head.U32(static_cast<uint32_t>(bytes.size()));
  return SendAllWire(fd, head.Message().data(), 4) && SendAllWire(fd, bytes.data(), bytes.size());
}

std::optional<std::vector<uint8_t>> ReadFrame(int fd) {
  uint8_t head[4];
  if (!ReceiveAllWire(fd, head, sizeof head)) return std::nullopt;
  const uint32_t length = CWireReader(head).U32();
  // Checked before the buffer is allocated; the frame's body then stays unread in the socket.
  if (length > kMaxFrame) return std::nullopt;
  std::vector<uint8_t> bytes(length);
  // A length of zero receives nothing and returns an empty vector, distinct from nullopt.
  if (!ReceiveAllWire(fd, bytes.data(), bytes.size())) return std::nullopt;
  return bytes;
}

}  // namespace simwire
