#pragma once
// The device side of a byte link, the base of every device simulator. A simulator sees
// the bytes the host sent in OnReceive and answers with Send. The harness keeps a log of
// every byte received, puts scripted faults into the replies, paces the output at the
// line's byte rate when asked, and hands the output to the link (a pseudo-terminal, or the
// simulated HID bridge) when it is due on the program clock.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "sim/CSimFault.h"

// The line setting of the host's side of a link.
struct SIMLINE {
  int baud = 0;
  std::optional<bool> rtsCts;  // nothing: the link carries no flow control (a pseudo-terminal)
};

class CSimDevice {
public:
  CSimDevice();
  virtual ~CSimDevice();
  CSimDevice(const CSimDevice&) = delete;
  CSimDevice& operator=(const CSimDevice&) = delete;

  // ---- the simulator's side
  // Sends bytes to the host: one reply, subject to the faults injected for it.
  void Send(std::span<const uint8_t> bytes);
  void Send(std::initializer_list<uint8_t> bytes) { Send(std::span<const uint8_t>(bytes.begin(), bytes.size())); }

  // ---- the test's side
  // Every byte received from the host, in order.
  std::vector<uint8_t> Received() const;
  void ClearReceived();
  // Waits until at least `count` bytes were received and the simulator has handled every
  // byte received so far; the real-time bound is reached only by a hang.
  bool WaitReceived(size_t count, int realTimeoutMs = 60000) const;
  // Puts `fault` into the reply after the next `afterReplies` replies (0: the next one).
  // Several faults may target one reply.
  void InjectFault(const CSimFault& fault, int afterReplies = 0);
  // Every reply from now on starts `ms` of program time late.
  void SetLatency(int64_t ms);
  // A silent device sends nothing.
  void SetSilent(bool silent);
  // Paces output at the byte rate of a line of `baud` (10 bits a byte); 0 sends at once.
  void SetLineRate(int baud);
  // Sends each byte on its own, `ms` of program time apart (0: as whole replies), so that
  // the host sees one byte per read.
  void SetByteGap(int64_t ms);
  // Drops the link now.
  void Disconnect();
  // Plugs a dropped device in again: it is listed and answers from now on.
  void Reconnect();
  // Number of replies sent so far (silenced ones included).
  uint64_t ReplyCount() const;
  // The device understands only bytes sent at this baud rate and, where the link carries
  // it, this flow control; it takes bytes sent at another setting for noise and ignores
  // them (they are still logged). Nothing: every setting is understood.
  void SetRequiredLine(std::optional<SIMLINE> line);
  // When each piece of the host's bytes arrived: program time and byte count, in order.
  std::vector<std::pair<int64_t, size_t>> Arrivals() const;
  void ClearArrivals();

  // ---- the link's side
  // The host's side of the link is now set to `line`.
  void SetLine(const SIMLINE& line);
  // Bytes the host sent.
  void HostSent(std::span<const uint8_t> bytes);
  // Output that is due: bytes of the first due piece, at most `maxBytes`.
  std::vector<uint8_t> TakeDue(size_t maxBytes);
  // Number of bytes due now and not yet taken.
  size_t DueCount() const;
  // Program time at which the next output falls due.
  std::optional<int64_t> NextDue() const;
  // Drops the output that is due now (the host purged its receive side).
  void DiscardDue();
  bool IsDisconnected() const;
  // Called, without the device's state lock held, whenever output was scheduled or the link
  // dropped. Replacing the listener waits for a call of the old one that is in flight.
  void SetOutputListener(std::function<void()> listener);

protected:
  // Bytes from the host, in arrival order; called by one link thread at a time.
  virtual void OnReceive(std::span<const uint8_t> bytes) = 0;

private:
  struct Piece {
    int64_t due = 0;
    std::vector<uint8_t> bytes;
    bool disconnect = false;
    // Bytes from the front the host has taken. The piece is not shortened as it is read: a
    // stream's reply that grew large while the host fell behind would be moved up for every
    // report taken from it, a cost that grows with the square of the backlog.
    size_t taken = 0;
  };
  void Notify();
  void Schedule(std::vector<uint8_t> bytes, int64_t start, bool disconnectAfter);

  mutable std::mutex m_lock;
  mutable std::condition_variable m_received;
  std::vector<uint8_t> m_log;
  size_t m_nUnhandled = 0;  // logged, not yet through OnReceive
  std::deque<Piece> m_outbox;
  std::multimap<uint64_t, CSimFault> m_faults;  // by reply number
  uint64_t m_nReplies = 0;
  int64_t m_nLatencyMs = 0;
  bool m_bSilent = false;
  int m_nBaud = 0;
  int64_t m_nByteGapMs = 0;
  bool m_bDisconnected = false;
  std::optional<SIMLINE> m_line;
  std::optional<SIMLINE> m_requiredLine;
  std::vector<std::pair<int64_t, size_t>> m_arrivals;
  std::mutex m_listenerLock;  // held while the listener is called or replaced
  std::function<void()> m_listener;
};
