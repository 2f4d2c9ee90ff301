/*
 * Models the link between host code and a simulated device. Host bytes enter through HostSent, are
 * logged and go to OnReceive; device output enters through Send, where latency and faults are
 * applied, and waits in m_outbox as timed pieces until TakeDue hands it over. m_lock guards this
 * state and is released before OnReceive or the listener is called, so both may call back into the
 * link. The listener has its own lock, and due times are program time from CClock.
 */
#include "sim/CSimDevice.h"

#include <algorithm>
#include <cmath>

#include "platform/CClock.h"

CSimDevice::CSimDevice() = default;
CSimDevice::~CSimDevice() = default;

void CSimDevice::Notify() {
  // The listener runs under m_listenerLock, so it must not call SetOutputListener itself.
  std::lock_guard lock(m_listenerLock);
  if (m_listener) m_listener();
}

void CSimDevice::SetOutputListener(std::function<void()> listener) {
  // Waits for a call in flight: once this returns, the old listener is never called again,
  // and its owner may close or free what it touches.
  std::lock_guard lock(m_listenerLock);
  m_listener = std::move(listener);
}

void CSimDevice::SetLine(const SIMLINE& line) {
  std::lock_guard lock(m_lock);
  m_line = line;
}

void CSimDevice::SetRequiredLine(std::optional<SIMLINE> line) {
  std::lock_guard lock(m_lock);
  m_requiredLine = line;
}

std::vector<std::pair<int64_t, size_t>> CSimDevice::Arrivals() const {
  std::lock_guard lock(m_lock);
  return m_arrivals;
}

void CSimDevice::ClearArrivals() {
  std::lock_guard lock(m_lock);
  m_arrivals.clear();
}

void CSimDevice::HostSent(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return;
  bool understood = true;
  {
    std::lock_guard lock(m_lock);
    if (m_bDisconnected) return;
    m_log.insert(m_log.end(), bytes.begin(), bytes.end());
    m_arrivals.emplace_back(CClock::Get().TickMs(), bytes.size());
    // Bytes sent with the wrong settings, or before SetLine when a line is required, are logged
    // and timed but never reach OnReceive.
    if (m_requiredLine) {
      // A link that carries no flow control cannot get it wrong.
      understood = m_line && m_line->baud == m_requiredLine->baud &&
                   (!m_line->rtsCts || !m_requiredLine->rtsCts || *m_line->rtsCts == *m_requiredLine->rtsCts);
    }
    if (!understood) {
      m_received.notify_all();
      return;
    }
    // Raised under the same lock as the log entry, so WaitReceived cannot see the bytes as
    // received before OnReceive has dealt with them.
    m_nUnhandled += bytes.size();
  }
  OnReceive(bytes);
  {
    std::lock_guard lock(m_lock);
    m_nUnhandled -= bytes.size();
  }
  m_received.notify_all();
}

std::vector<uint8_t> CSimDevice::Received() const {
  std::lock_guard lock(m_lock);
  return m_log;
}

void CSimDevice::ClearReceived() {
  std::lock_guard lock(m_lock);
  m_log.clear();
}

bool CSimDevice::WaitReceived(size_t count, int realTimeoutMs) const {
  std::unique_lock lock(m_lock);
  // The count covers everything logged since the last ClearReceived, and the timeout is real time,
  // not program time. False means it ran out.
  return m_received.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                             [&] { return m_log.size() >= count && m_nUnhandled == 0; });
}

void CSimDevice::InjectFault(const CSimFault& fault, int afterReplies) {
  std::lock_guard lock(m_lock);
  // Faults are keyed by absolute reply number: with 5 replies sent, afterReplies 2 hits number 7,
  // the third from now. Negative values mean the next reply.
  m_faults.emplace(m_nReplies + static_cast<uint64_t>(std::max(afterReplies, 0)), fault);
}

void CSimDevice::SetLatency(int64_t ms) {
  std::lock_guard lock(m_lock);
  m_nLatencyMs = std::max<int64_t>(ms, 0);
}

void CSimDevice::SetSilent(bool silent) {
  std::lock_guard lock(m_lock);
  m_bSilent = silent;
}

void CSimDevice::SetLineRate(int baud) {
  std::lock_guard lock(m_lock);
  // Zero turns the pacing by line rate off.
  m_nBaud = std::max(baud, 0);
}

void CSimDevice::SetByteGap(int64_t ms) {
  std::lock_guard lock(m_lock);
  m_nByteGapMs = std::max<int64_t>(ms, 0);
}

uint64_t CSimDevice::ReplyCount() const {
  std::lock_guard lock(m_lock);
  return m_nReplies;
}

void CSimDevice::Disconnect() {
  {
    std::lock_guard lock(m_lock);
    m_bDisconnected = true;
    m_outbox.clear();
  }
  m_received.notify_all();
  Notify();
}

void CSimDevice::Reconnect() {
  std::lock_guard lock(m_lock);
  m_bDisconnected = false;
  // Only the output queue is emptied; the log, the reply count and the faults still to come carry
  // over.
  m_outbox.clear();
}

// Output keeps its order on the line: a piece never falls due before the one ahead of it.
void CSimDevice::Schedule(std::vector<uint8_t> bytes, int64_t start, bool disconnectAfter) {
  // A reply with less latency than the one before it therefore waits its turn instead of
  // overtaking.
  if (!m_outbox.empty()) start = std::max(start, m_outbox.back().due);
  // A byte gap takes precedence over the line rate when both are set.
  if (m_nBaud > 0 || m_nByteGapMs > 0) {
    // Byte i leaves at start + i * (byte time or gap); bytes falling due together form one piece.
    const double step = m_nByteGapMs > 0 ? double(m_nByteGapMs) : 10000.0 / m_nBaud;
    // At ten bits a byte, 115200 baud gives a step of about 0.087 ms, so bytes 0 to 11 share the
    // first millisecond and form one piece.
    for (size_t i = 0; i < bytes.size(); ++i) {
      const int64_t due = start + static_cast<int64_t>(std::floor(double(i) * step));
      // With a byte gap each byte stays a piece of its own. Nothing is joined to a disconnect
      // marker, which carries no data.
      if (m_nByteGapMs == 0 && !m_outbox.empty() && m_outbox.back().due == due && !m_outbox.back().disconnect)
        m_outbox.back().bytes.push_back(bytes[i]);
      else
        m_outbox.push_back({due, {bytes[i]}, false});
    }
    // The marker falls due one step after the last byte, so the data can be read before the link
    // drops.
    if (disconnectAfter) {
      const int64_t end = start + static_cast<int64_t>(std::floor(double(bytes.size()) * step));
      m_outbox.push_back({end, {}, true});
    }
    return;
  }
  if (!bytes.empty()) m_outbox.push_back({start, std::move(bytes), false});
  if (disconnectAfter) m_outbox.push_back({start, {}, true});
}

void CSimDevice::Send(std::span<const uint8_t> bytes) {
  {
    std::lock_guard lock(m_lock);
    if (m_bDisconnected) return;
    // Numbered before the faults apply, so a silenced reply still counts; one sent while
    // disconnected does not.
    const uint64_t number = m_nReplies++;
    std::vector<CSimFault> faults;
    for (auto it = m_faults.lower_bound(number); it != m_faults.end() && it->first == number;)
      faults.push_back(it->second), it = m_faults.erase(it);

    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    int64_t latency = m_nLatencyMs;
    bool silent = m_bSilent;
    std::optional<size_t> disconnectAfter;
    for (const CSimFault& f : faults) {
      switch (f.kind) {
        case CSimFault::Kind::Silence: silent = true; break;
        case CSimFault::Kind::Latency: latency += f.ms; break;
        case CSimFault::Kind::Corrupt:
          // An index past the end of the reply leaves it unchanged.
          if (f.index < data.size()) data[f.index] ^= f.mask;
          break;
        case CSimFault::Kind::Short: break;
        case CSimFault::Kind::Extra: break;
        case CSimFault::Kind::Disconnect: disconnectAfter = f.count; break;
      }
    }
    // Cutting comes after corrupting and before appending, so that Short + Extra replaces the tail.
    for (const CSimFault& f : faults)
      if (f.kind == CSimFault::Kind::Short && f.count < data.size()) data.resize(f.count);
    for (const CSimFault& f : faults)
      if (f.kind == CSimFault::Kind::Extra) data.insert(data.end(), f.bytes.begin(), f.bytes.end());
    // Silence also removes appended Extra bytes, but a Disconnect fault still takes effect, with
    // no data ahead of it.
    if (silent) data.clear();
    // A count at or beyond the length sends the whole reply before the drop.
    if (disconnectAfter && *disconnectAfter < data.size()) data.resize(*disconnectAfter);
    if (data.empty() && !disconnectAfter) return;
    Schedule(std::move(data), CClock::Get().TickMs() + latency, disconnectAfter.has_value());
  }
  // Called after m_lock is released, so the listener can query the queue. The output may not be
  // due yet; NextDue tells when it is.
  Notify();
}

std::vector<uint8_t> CSimDevice::TakeDue(size_t maxBytes) {
  std::vector<uint8_t> out;
  bool dropped = false;
  {
    std::lock_guard lock(m_lock);
    if (m_bDisconnected || m_outbox.empty()) return out;
    Piece& front = m_outbox.front();
    if (front.due > CClock::Get().TickMs()) return out;
    // The drop happens only when a reader reaches the marker. The result is empty, as when nothing
    // is due, so the caller needs IsDisconnected to tell them apart.
    if (front.disconnect) {
      m_bDisconnected = true;
      m_outbox.clear();
      dropped = true;
    } else {
      // One call reads from one piece at most, so draining takes repeated calls: a 45-byte piece
      // read with maxBytes 16 comes as 16, 16 and 13.
      const size_t n = std::min(maxBytes, front.bytes.size() - front.taken);
      const auto first = front.bytes.begin() + static_cast<std::ptrdiff_t>(front.taken);
      out.assign(first, first + static_cast<std::ptrdiff_t>(n));
      front.taken += n;
      if (front.taken == front.bytes.size()) m_outbox.pop_front();
    }
  }
  if (dropped) m_received.notify_all();
  return out;
}

size_t CSimDevice::DueCount() const {
  std::lock_guard lock(m_lock);
  const int64_t now = CClock::Get().TickMs();
  size_t count = 0;
  for (const Piece& p : m_outbox) {
    // Due times never decrease along the queue, so the first piece not yet due ends the count;
    // bytes behind a disconnect marker are unreachable.
    if (p.due > now || p.disconnect) break;
    count += p.bytes.size() - p.taken;
  }
  return count;
}

std::optional<int64_t> CSimDevice::NextDue() const {
  std::lock_guard lock(m_lock);
  if (m_bDisconnected || m_outbox.empty()) return std::nullopt;
  // May lie in the past when output is waiting to be read.
  return m_outbox.front().due;
}

void CSimDevice::DiscardDue() {
  std::lock_guard lock(m_lock);
  // Partly read pieces go as well, but a disconnect marker stays, so the link still drops at the
  // next TakeDue once it is due.
  const int64_t now = CClock::Get().TickMs();
  while (!m_outbox.empty() && m_outbox.front().due <= now && !m_outbox.front().disconnect) m_outbox.pop_front();
}

bool CSimDevice::IsDisconnected() const {
  std::lock_guard lock(m_lock);
  return m_bDisconnected;
}
