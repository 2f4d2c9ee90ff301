#include "standin/SimUsbSocketClient.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace simwire {
namespace {
// Idle connections. Never destroyed: calls may still come while the process ends.
struct CONNECTIONPOOL {
  std::mutex lock;
  std::string path;  // where the idle connections lead
  std::vector<int> idle;
};

CONNECTIONPOOL& Pool() {
  static auto* pool = new CONNECTIONPOOL;
  return *pool;
}

std::string SocketPath() {
  const char* path = std::getenv(kSocketVariable);
  return path ? path : "";
}

// A new connection that has said HELLO, or -1.
int ConnectToSimulator() {
  const std::string path = SocketPath();
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  CWireWriter hello;
  hello.U8(OP_HELLO).U32(static_cast<uint32_t>(getpid()));
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      !WriteFrame(fd, hello.Message())) {
    close(fd);
    return -1;
  }
  return fd;
}

// An idle connection to the socket named now, or -1; idle ones to another socket are closed.
int TakeIdleConnection() {
  CONNECTIONPOOL& pool = Pool();
  std::lock_guard lock(pool.lock);
  if (pool.path != SocketPath()) {
    for (const int fd : pool.idle) close(fd);
    pool.idle.clear();
    pool.path = SocketPath();
  }
  if (pool.idle.empty()) return -1;
  const int fd = pool.idle.back();
  pool.idle.pop_back();
  return fd;
}

void ReturnConnection(int fd) {
  CONNECTIONPOOL& pool = Pool();
  std::lock_guard lock(pool.lock);
  pool.idle.push_back(fd);
}

std::optional<std::vector<uint8_t>> CallOver(int fd, const CWireWriter& request) {
  std::optional<std::vector<uint8_t>> answer;
  if (WriteFrame(fd, request.Message())) answer = ReadFrame(fd);
  if (answer)
    ReturnConnection(fd);
  else
    close(fd);
  return answer;
}
}  // namespace

std::optional<std::vector<uint8_t>> Call(const CWireWriter& request) {
  // An idle connection may lead to a simulator that has ended since; then a new one is made.
  const int idle = TakeIdleConnection();
  if (idle >= 0)
    if (auto answer = CallOver(idle, request)) return answer;
  const int fd = ConnectToSimulator();
  if (fd < 0) return std::nullopt;
  return CallOver(fd, request);
}

}  // namespace simwire
