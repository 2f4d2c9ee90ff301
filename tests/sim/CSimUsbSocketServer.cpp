/*
 * Serves simulated HID ports, SI ports and serial lines to other processes over a Unix domain
 * socket. Listen starts an accept thread, which gives a connection its own thread running Serve: a
 * hello frame naming the client first, then one answer per request until the stream ends or a
 * request is malformed. Answer passes a request to the HID, SI or line handler by its op code.
 * Opened ports sit in handle tables shared between the connection threads under m_lock, and belong
 * to a client rather than to one connection, so they go when the client's last connection ends.
 */
#include "sim/CSimUsbSocketServer.h"

#include <QString>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "platform/CHidBackend.h"
#include "platform/CSiBackend.h"
#include "sim/CSimSerialLines.h"

using simwire::CWireReader;
using simwire::CWireWriter;

// Held by pointer in m_connections, so the address handed to the thread stays good while the list
// grows. fd is -1 once Serve has closed it; the entry itself stays until the destructor joins its
// thread.
struct CSimUsbSocketServer::CONNECTION {
  int fd = -1;
  std::thread thread;
};

CSimUsbSocketServer::CSimUsbSocketServer(CHidBackend* hid, CSiBackend* si, CSimSerialLines* lines)
    : m_pHid(hid), m_pSi(si), m_pLines(lines) {}

// The order matters: with the accept thread joined first, no connection can be added while the
// list is walked.
CSimUsbSocketServer::~CSimUsbSocketServer() {
  m_bStop = true;
  if (m_listenFd >= 0) shutdown(m_listenFd, SHUT_RDWR);  // wakes the accept
  if (m_acceptThread.joinable()) m_acceptThread.join();
  {
    std::lock_guard lock(m_lock);
    for (const auto& connection : m_connections)
      if (connection->fd >= 0) shutdown(connection->fd, SHUT_RDWR);  // wakes a waiting read
  }
  // Joined without m_lock, because a Serve thread takes that lock on its way out and would
  // otherwise wait for this one forever.
  for (const auto& connection : m_connections)
    if (connection->thread.joinable()) connection->thread.join();
  if (m_listenFd >= 0) {
    close(m_listenFd);
    unlink(m_strPath.c_str());
  }
}

bool CSimUsbSocketServer::Listen(const std::string& path) {
  sockaddr_un address{};
  // The path needs room for its terminating zero, so with a 108-byte sun_path the longest one
  // accepted has 107 characters.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A socket file left by an earlier run would make bind fail with "address in use".
  unlink(path.c_str());
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
    close(fd);
    return false;
  }
  // Set before the thread starts, since AcceptLoop reads it at once.
  m_listenFd = fd;
  m_strPath = path;
  m_acceptThread = std::thread([this] { AcceptLoop(); });
  return true;
}

void CSimUsbSocketServer::AcceptLoop() {
  while (!m_bStop) {
    const int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // An interrupted call or a peer that gave up while queued does not end the loop; other
      // errors do, among them the one the destructor's shutdown causes.
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    std::lock_guard lock(m_lock);
    if (m_bStop) {
      close(fd);
      return;
    }
    auto connection = std::make_unique<CONNECTION>();
    connection->fd = fd;
    CONNECTION* raw = connection.get();
    // fd is filled in before this, as Serve reads it without the lock.
    connection->thread = std::thread([this, raw] { Serve(raw); });
    m_connections.push_back(std::move(connection));
  }
}

void CSimUsbSocketServer::Serve(CONNECTION* connection) {
  const int fd = connection->fd;
  uint32_t client = 0;
  bool greeted = false;
  if (auto hello = simwire::ReadFrame(fd)) {
    CWireReader in(*hello);
    const uint8_t op = in.U8();
    client = in.U32();
    greeted = in.Ok() && op == simwire::OP_HELLO;
  }
  if (greeted) {
    {
      std::lock_guard lock(m_lock);
      // One client may hold several connections. With two, the count goes 1, 2, then back to 1
      // when the first ends, which keeps the ports, and to 0 with the second, which drops them.
      ++m_liveConnections[client];
    }
    while (auto request = simwire::ReadFrame(fd)) {
      CWireReader in(*request);
      const uint8_t op = in.U8();
      const std::optional<std::vector<uint8_t>> answer = Answer(op, in, client);
      if (!answer || !simwire::WriteFrame(fd, *answer)) break;
    }
  }
  // Closing and setting -1 happen under one lock, so the destructor cannot shut down a descriptor
  // number the system has already given to something else.
  std::lock_guard lock(m_lock);
  close(fd);
  connection->fd = -1;
  // A connection without a valid hello was not counted and must not lower the count.
  if (greeted && --m_liveConnections[client] == 0) DropClient(client);
}

// Called with m_lock held.
void CSimUsbSocketServer::DropClient(uint32_t client) {
  m_liveConnections.erase(client);
  std::erase_if(m_hidPorts, [client](const auto& entry) { return entry.second.client == client; });
  std::erase_if(m_siPorts, [client](const auto& entry) { return entry.second.client == client; });
}

// The same path keeps its ordinal for the server's lifetime. Numbers start at 1 and stop at 255:
// with 3 paths known a new one gets 4, with 300 known it gets 255, shared with others. Takes
// m_lock, so the caller must not hold it.
uint8_t CSimUsbSocketServer::OrdinalOf(const std::string& path) {
  std::lock_guard lock(m_lock);
  const auto found = m_ordinals.find(path);
  if (found != m_ordinals.end()) return found->second;
  const auto ordinal = static_cast<uint8_t>(std::min<size_t>(m_ordinals.size() + 1, 255));
  m_ordinals.emplace(path, ordinal);
  return ordinal;
}

// A port that did not open yields handle 0. HID and SI ports draw from one counter, so their
// handles do not overlap.
template <class PORT>
uint32_t CSimUsbSocketServer::Keep(PORTS<PORT>& ports, std::unique_ptr<PORT> port, uint32_t client) {
  if (!port) return 0;
  std::lock_guard lock(m_lock);
  const uint32_t handle = m_nNextHandle++;
  ports[handle] = {client, std::move(port)};
  return handle;
}

// Locals die in reverse order, so the lock is released before the port reference. A call still
// running on another thread holds its own reference from Find, and the port lives until that
// returns. An unknown handle is ignored.
template <class PORT>
void CSimUsbSocketServer::Release(PORTS<PORT>& ports, uint32_t handle) {
  std::shared_ptr<PORT> closing;  // closed outside the lock
  std::lock_guard lock(m_lock);
  const auto found = ports.find(handle);
  if (found == ports.end()) return;
  closing = std::move(found->second.port);
  ports.erase(found);
}

template <class PORT>
std::shared_ptr<PORT> CSimUsbSocketServer::Find(PORTS<PORT>& ports, uint32_t handle) {
  std::lock_guard lock(m_lock);
  const auto found = ports.find(handle);
  return found == ports.end() ? nullptr : found->second.port;
}

namespace {
// u32 max, i32 ms -> i32 count, the bytes read; nothing when malformed.
template <class PORT>
std::optional<std::vector<uint8_t>> SimWireReadAnswer(PORT* port, CWireReader& in) {
  const uint32_t max = in.U32();
  const int32_t timeoutMs = in.I32();
  // Checked before the buffer is allocated; half a frame leaves room for the count beside the
  // data.
  if (!in.Ok() || max > simwire::kMaxFrame / 2) return std::nullopt;
  std::vector<uint8_t> buffer(max);
  // The count goes back as it is, so the client can tell failure from no data: 10 of 64 bytes read
  // gives 10 and 10 bytes, a failure or unknown handle -1 and none.
  const int n = port ? port->Read(buffer, timeoutMs) : -1;
  buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return CWireWriter().I32(n).Bytes(buffer).Message();
}
}  // namespace

// Nothing returned makes Serve end the connection. The SI test has no upper bound, so an op with
// its own handler must be tested ahead of it.
std::optional<std::vector<uint8_t>> CSimUsbSocketServer::Answer(uint8_t op, CWireReader& in, uint32_t client) {
  if (op >= simwire::OP_HID_LIST && op < simwire::OP_SI_LIST) return AnswerHid(op, in, client);
  if (op == simwire::OP_SERIAL_LINES) return AnswerLines(in);
  if (op >= simwire::OP_SI_LIST) return AnswerSi(op, in, client);
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> CSimUsbSocketServer::AnswerLines(CWireReader& in) {
  const std::string path = in.Text();
  const uint8_t action = in.U8();
  const uint32_t bits = in.U32();
  // The range is checked before the cast, so Apply sees no action outside the enumeration's span.
  if (!in.Ok() || action < simwire::LINES_RAISE || action > simwire::LINES_BREAK_OFF) return std::nullopt;
  if (!m_pLines) return CWireWriter().U8(simwire::LINES_NOT_SIMULATED).U32(0).Message();
  const auto [answer, lines] = m_pLines->Apply(path, static_cast<simwire::LINEACTION>(action), bits);
  return CWireWriter().U8(answer).U32(lines).Message();
}

std::optional<std::vector<uint8_t>> CSimUsbSocketServer::AnswerHid(uint8_t op, CWireReader& in, uint32_t client) {
  CWireWriter out;
  if (op == simwire::OP_HID_LIST) {
    const uint16_t vendorId = in.U16();
    const uint16_t productId = in.U16();
    if (!in.Ok()) return std::nullopt;
    const auto entries = m_pHid ? m_pHid->Enumerate(vendorId, productId) : std::nullopt;
    // The flag separates a failed or absent backend (0, 0) from a working one without devices (1,
    // 0).
    out.U8(entries ? 1 : 0).U32(entries ? static_cast<uint32_t>(entries->size()) : 0);
    if (entries)
      for (const HID_DEVICE_ENTRY& entry : *entries) {
        // The flag tells a missing serial from an empty one, as both send empty text.
        out.Text(entry.path).U8(entry.serial ? 1 : 0);
        out.Text(entry.serial ? entry.serial->toStdString() : std::string());
      }
    return out.Message();
  }
  if (op == simwire::OP_HID_OPEN) {
    const std::string path = in.Text();
    if (!in.Ok()) return std::nullopt;
    return out.U32(Keep(m_hidPorts, m_pHid ? m_pHid->Open(path) : nullptr, client)).Message();
  }
  const uint32_t handle = in.U32();
  if (op == simwire::OP_HID_CLOSE) {
    Release(m_hidPorts, handle);
    return out.Message();
  }
  // The shared reference lets the transfer run without m_lock, so a waiting read does not hold up
  // other connections. An unknown handle answers as a failed transfer and the connection goes on.
  const std::shared_ptr<CHidReportPort> port = Find(m_hidPorts, handle);
  switch (op) {
    case simwire::OP_HID_WRITE:
    case simwire::OP_HID_SET_FEATURE: {
      const std::vector<uint8_t> report = in.Bytes();
      if (!in.Ok()) return std::nullopt;
      if (!port) return out.I32(-1).Message();
      return out.I32(op == simwire::OP_HID_WRITE ? port->Write(report) : port->SetFeature(report)).Message();
    }
    case simwire::OP_HID_READ:
      return SimWireReadAnswer(port.get(), in);
    case simwire::OP_HID_GET_FEATURE: {
      // The client's buffer sets the report's size and is handed to the port to fill; it goes back
      // even when the count is negative.
      std::vector<uint8_t> report = in.Bytes();
      if (!in.Ok() || report.empty()) return std::nullopt;
      const int n = port ? port->GetFeature(report) : -1;
      return out.I32(n).Bytes(report).Message();
    }
    default:
      return std::nullopt;
  }
}

// Built like AnswerHid, with yes/no results sent as 1 or 0; an unknown handle gives 0, as a
// refused setting does.
std::optional<std::vector<uint8_t>> CSimUsbSocketServer::AnswerSi(uint8_t op, CWireReader& in, uint32_t client) {
  CWireWriter out;
  if (op == simwire::OP_SI_LIST) {
    const auto entries = m_pSi ? m_pSi->Enumerate() : std::nullopt;
    out.U8(entries ? 1 : 0).U32(entries ? static_cast<uint32_t>(entries->size()) : 0);
    if (entries)
      for (const SI_DEVICE_ENTRY& entry : *entries)
        out.Text(entry.path).U8(OrdinalOf(entry.path)).U16(entry.vendorId).U16(entry.productId)
            .OptText(entry.serial).OptText(entry.description);
    return out.Message();
  }
  if (op == simwire::OP_SI_OPEN) {
    const std::string path = in.Text();
    if (!in.Ok()) return std::nullopt;
    return out.U32(Keep(m_siPorts, m_pSi ? m_pSi->Open(path) : nullptr, client)).Message();
  }
  const uint32_t handle = in.U32();
  if (op == simwire::OP_SI_CLOSE) {
    Release(m_siPorts, handle);
    return out.Message();
  }
  const std::shared_ptr<CSiPort> port = Find(m_siPorts, handle);
  switch (op) {
    case simwire::OP_SI_WRITE: {
      const int32_t timeoutMs = in.I32();
      const std::vector<uint8_t> bytes = in.Bytes();
      if (!in.Ok()) return std::nullopt;
      return out.I32(port ? port->Write(bytes, timeoutMs) : -1).Message();
    }
    case simwire::OP_SI_READ:
      return SimWireReadAnswer(port.get(), in);
    case simwire::OP_SI_PURGE: {
      const bool transmit = in.U8() != 0;
      const bool receive = in.U8() != 0;
      if (!in.Ok()) return std::nullopt;
      return out.U8(port && port->Purge(transmit, receive) ? 1 : 0).Message();
    }
    case simwire::OP_SI_BAUD: {
      const uint32_t baud = in.U32();
      if (!in.Ok()) return std::nullopt;
      return out.U8(port && port->SetBaudRate(baud) ? 1 : 0).Message();
    }
    case simwire::OP_SI_LINE_CONTROL: {
      const uint16_t word = in.U16();
      if (!in.Ok()) return std::nullopt;
      return out.U8(port && port->SetLineControl(word) ? 1 : 0).Message();
    }
    case simwire::OP_SI_FLOW: {
      SI_FLOW_CONTROL flow;
      // The fields are taken in wire order, so reordering these lines would swap settings without
      // an error.
      flow.cts = in.U8();
      flow.rts = in.U8();
      flow.dtr = in.U8();
      flow.dsr = in.U8();
      flow.dcd = in.U8();
      flow.xonXoff = in.U8() != 0;
      if (!in.Ok()) return std::nullopt;
      return out.U8(port && port->SetFlowControl(flow) ? 1 : 0).Message();
    }
    default:
      return std::nullopt;
  }
}
