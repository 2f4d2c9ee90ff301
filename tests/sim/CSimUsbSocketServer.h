#pragma once
// Serves an HID backend and a USBXpress backend (the simulated bridge chips of
// CSimHidBridge, the simulated devices of CSimSiBus) to other processes over a local (unix)
// socket, for the stand-in hidapi and libusb libraries (SimUsbWire.h), and the modem lines
// of simulated serial devices (CSimSerialLines) for the stand-in ioctl. Each connection is
// served on a thread of its own, so a read that waits does not hold up other threads of the
// client. The handles a client process opened are closed when its last connection ends.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/SimUsbWire.h"

class CHidBackend;
class CHidReportPort;
class CSiBackend;
class CSiPort;
class CSimSerialLines;

class CSimUsbSocketServer {
public:
  // Either backend may be null: its requests then find no devices; without `lines` every
  // modem-line request is left to the real terminal.
  CSimUsbSocketServer(CHidBackend* hid, CSiBackend* si, CSimSerialLines* lines = nullptr);
  ~CSimUsbSocketServer();
  CSimUsbSocketServer(const CSimUsbSocketServer&) = delete;
  CSimUsbSocketServer& operator=(const CSimUsbSocketServer&) = delete;

  // Listens at `path` (an old socket file there is replaced); false when that fails.
  bool Listen(const std::string& path);
  const std::string& Path() const { return m_strPath; }

private:
  struct CONNECTION;
  void AcceptLoop();
  void Serve(CONNECTION* connection);
  // The answer to one request; nothing for a malformed one (the connection is then closed).
  std::optional<std::vector<uint8_t>> Answer(uint8_t op, simwire::CWireReader& in, uint32_t client);
  std::optional<std::vector<uint8_t>> AnswerHid(uint8_t op, simwire::CWireReader& in, uint32_t client);
  std::optional<std::vector<uint8_t>> AnswerSi(uint8_t op, simwire::CWireReader& in, uint32_t client);
  std::optional<std::vector<uint8_t>> AnswerLines(simwire::CWireReader& in);
  // The ports opened over the socket, by handle, with the client process that opened them.
  template <class PORT>
  struct OWNEDPORT {
    uint32_t client;
    std::shared_ptr<PORT> port;
  };
  template <class PORT>
  using PORTS = std::map<uint32_t, OWNEDPORT<PORT>>;
  // A new handle for `port`, 0 for none.
  template <class PORT>
  uint32_t Keep(PORTS<PORT>& ports, std::unique_ptr<PORT> port, uint32_t client);
  template <class PORT>
  void Release(PORTS<PORT>& ports, uint32_t handle);
  template <class PORT>
  std::shared_ptr<PORT> Find(PORTS<PORT>& ports, uint32_t handle);
  void DropClient(uint32_t client);
  uint8_t OrdinalOf(const std::string& path);

  CHidBackend* m_pHid;
  CSiBackend* m_pSi;
  CSimSerialLines* m_pLines;
  std::string m_strPath;
  int m_listenFd = -1;
  std::atomic<bool> m_bStop{false};
  std::thread m_acceptThread;

  std::mutex m_lock;
  std::vector<std::unique_ptr<CONNECTION>> m_connections;
  std::map<uint32_t, int> m_liveConnections;  // per client process
  PORTS<CHidReportPort> m_hidPorts;
  PORTS<CSiPort> m_siPorts;
  std::map<std::string, uint8_t> m_ordinals;
  uint32_t m_nNextHandle = 1;
};
