/*
 * Plays the device side of a pressure sensor: host bytes collect in m_pending and are parsed into
 * one-letter commands, while a thread owned by the object sends data frames. Both paths and the
 * setters share their state under m_simLock, and m_wake rouses the thread when a stream starts. A
 * stop either ends the stream or begins a tail, a run of further frames during which replies are
 * held in m_afterTail until EndTailLocked sends them. Methods ending in Locked need the caller to
 * hold m_simLock.
 */
#include "sim/CSimBQ1Sensor.h"

#include <algorithm>

#include "platform/CClock.h"

namespace {
constexpr uint8_t kCR = 0x0D;
constexpr uint8_t kLF = 0x0A;
// Frames of a backlog go out back to back.
constexpr int64_t kBacklogPeriodMs = 1;

// The counter passes over values with a CR or LF byte.
uint16_t SkipLineEnds(uint16_t counter) {
  // Both bytes are tested, so a step can be long: after 0x0009 comes 0x000B, but after 0x09FF
  // comes 0x0B00, as every value with 0x0A on top is passed over.
  const auto isLineEnd = [](uint8_t b) { return b == kCR || b == kLF; };
  while (isLineEnd(uint8_t(counter >> 8)) || isLineEnd(uint8_t(counter))) ++counter;
  return counter;
}
}  // namespace

// m_stream is declared last, so the lock, the condition and the state exist before the thread uses
// them.
CSimBQ1Sensor::CSimBQ1Sensor() : m_stream([this] { StreamLoop(); }) {}

CSimBQ1Sensor::~CSimBQ1Sensor() {
  {
    // Setting the flag under the lock keeps the thread from missing it between its test and its
    // wait. The join must come after the release, since the thread needs the lock to leave its
    // loop.
    std::lock_guard lock(m_simLock);
    m_bStop = true;
  }
  m_wake.notify_all();
  m_stream.join();
}

void CSimBQ1Sensor::SetRegister(uint8_t reg, uint8_t value) {
  std::lock_guard lock(m_simLock);
  m_registers[reg] = value;
}

void CSimBQ1Sensor::SetInfoDate(std::optional<std::array<uint8_t, 3>> dayMonthYear) {
  std::lock_guard lock(m_simLock);
  m_info = dayMonthYear;
}

void CSimBQ1Sensor::SetVersionText(const std::string& text) {
  std::lock_guard lock(m_simLock);
  m_version = text;
  // Pads with spaces or cuts, so that the version reply is 9 bytes whatever the text.
  m_version.resize(7, ' ');
}

void CSimBQ1Sensor::SetPressureCounts(uint16_t counts) {
  std::lock_guard lock(m_simLock);
  m_counts = counts;
}

void CSimBQ1Sensor::SetPressureProfile(std::function<uint16_t(int64_t)> profile) {
  std::lock_guard lock(m_simLock);
  m_profile = std::move(profile);
}

void CSimBQ1Sensor::SetFramesAfterStop(int frames) {
  {
    std::lock_guard lock(m_simLock);
    m_nFramesAfterStop = std::max(frames, 0);
    // A tail without m_tailEndMs is one counted in frames; a timed tail is left to
    // SetSendingAfterStop.
    if (m_nFramesAfterStop == 0 && m_bTail && !m_tailEndMs) EndTailLocked();
  }
  m_wake.notify_all();
}

void CSimBQ1Sensor::SetSendingAfterStop(int64_t ms) {
  {
    std::lock_guard lock(m_simLock);
    m_sendingAfterStopMs = std::max<int64_t>(ms, 0);
    if (m_sendingAfterStopMs == 0 && m_bTail && m_tailEndMs) EndTailLocked();
  }
  m_wake.notify_all();
}

void CSimBQ1Sensor::SetIgnoreStart(bool ignore) {
  std::lock_guard lock(m_simLock);
  m_bIgnoreStart = ignore;
}

void CSimBQ1Sensor::SetFramePeriod(int64_t ms) {
  std::lock_guard lock(m_simLock);
  // At least 1, because a timed tail advances m_tailNextMs by this period and its loop needs
  // progress. A tail under way keeps the period it began with.
  m_framePeriodMs = std::max<int64_t>(ms, 1);
}

void CSimBQ1Sensor::SetBadFrameEnd(bool bad) {
  std::lock_guard lock(m_simLock);
  m_bBadFrameEnd = bad;
}

void CSimBQ1Sensor::Unplug() {
  {
    std::lock_guard lock(m_simLock);
    // Held replies and a half-received command are dropped here, not sent as at a tail's normal
    // end. Selected registers, counters and the command log survive.
    m_bStreaming = false;
    m_bTail = false;
    m_afterTail.clear();
    m_bStartAfterTail = false;
    m_pending.clear();
  }
  m_wake.notify_all();
  Disconnect();
}

bool CSimBQ1Sensor::Streaming() const {
  std::lock_guard lock(m_simLock);
  // Stays true during a tail; InTail tells the two apart.
  return m_bStreaming;
}

bool CSimBQ1Sensor::InTail() const {
  std::lock_guard lock(m_simLock);
  return m_bTail;
}

int CSimBQ1Sensor::FramesSent() const {
  std::lock_guard lock(m_simLock);
  return m_nFrames;
}

std::string CSimBQ1Sensor::Commands() const {
  std::lock_guard lock(m_simLock);
  return m_commands;
}

int CSimBQ1Sensor::CommandCount(char letter) const {
  std::lock_guard lock(m_simLock);
  return static_cast<int>(std::count(m_commands.begin(), m_commands.end(), letter));
}

void CSimBQ1Sensor::SetFixedCounter(std::optional<uint16_t> counter) {
  std::lock_guard lock(m_simLock);
  m_fixedCounter = counter;
}

uint16_t CSimBQ1Sensor::CounterAfter(uint16_t counter) {
  return SkipLineEnds(static_cast<uint16_t>(counter + 1));
}

std::optional<size_t> CSimBQ1Sensor::FirstGap(std::span<const uint8_t> frames) {
  constexpr size_t kFrame = 45;
  const auto counter = [&](size_t i) { return static_cast<uint16_t>(frames[i * kFrame + 1] << 8 | frames[i * kFrame + 2]); };
  // Counters 8, 9, 11, 14 give 3: 10 is passed over by rule, but 12 was due after 11. An
  // incomplete last frame is ignored, and fewer than two frames give nothing.
  for (size_t i = 1; i < frames.size() / kFrame; ++i)
    if (counter(i) != CounterAfter(counter(i - 1))) return i;
  return std::nullopt;
}

// 'D', counter (u16 BE), 20 samples (u16 BE) falling towards the set counts, CR, LF.
std::vector<uint8_t> CSimBQ1Sensor::FrameLocked() {
  m_frameCounter = SkipLineEnds(m_frameCounter);
  // value_or evaluates its argument even when a fixed counter is set, so m_frameCounter advances
  // with every frame.
  const uint16_t counter = m_fixedCounter.value_or(m_frameCounter++);
  std::vector<uint8_t> frame{'D', uint8_t(counter >> 8), uint8_t(counter)};
  // The profile runs with m_simLock held, so it must not call this sensor's locking methods. Its
  // last value stays in m_counts once it is removed.
  if (m_profile) m_counts = m_profile(CClock::Get().TickMs() - m_streamStartMs);
  for (int i = 0; i < 20; ++i) {
    // With 4950 counts the samples fall from 5653 (4950 + 37 * 19) to exactly 4950 at i = 19; sums
    // above 65535 wrap.
    const uint16_t sample = static_cast<uint16_t>(m_counts + 37 * (19 - i));
    frame.push_back(uint8_t(sample >> 8));
    frame.push_back(uint8_t(sample));
  }
  frame.push_back(m_bBadFrameEnd ? uint8_t(' ') : kCR);
  frame.push_back(kLF);
  return frame;
}

void CSimBQ1Sensor::SendFrameLocked() {
  // Send runs the output listener while m_simLock is held, so the listener must not call methods
  // that take it. The frame is counted even if Send drops it.
  Send(FrameLocked());
  ++m_nFrames;
}

void CSimBQ1Sensor::StreamLoop() {
  std::unique_lock lock(m_simLock);
  const auto stopped = [this] { return m_bStop || !m_bStreaming; };
  // Frames go out under the lock, so that a stop command is never overtaken by a frame sent
  // after it.
  while (!m_bStop) {
    if (!m_bStreaming) {
      m_wake.wait(lock, [this] { return m_bStop || m_bStreaming; });
      continue;
    }
    if (!m_bTail) {
      SendFrameLocked();
      // A stop that begins a tail does not satisfy `stopped`, so the thread may sleep out this
      // period; the tail loop below then catches up.
      m_wake.wait_for(lock, CClock::Get().RealDuration(m_framePeriodMs), stopped);
      continue;
    }
    // A tail's frames are due at fixed program times from the stop: a turn that comes late
    // sends every frame due by then, so that a tail lasts its program time however busy the
    // machine is.
    const int64_t now = CClock::Get().TickMs();
    while (m_bTail && m_tailNextMs <= now) {
      SendFrameLocked();
      m_tailNextMs += m_tailPeriodMs;
      // A timed tail ends once the next frame would fall past its end: stopped at 1000 for 50 ms
      // with period 20, it sends the frames due at 1020 and 1040, as 1060 is beyond 1050.
      if (m_tailEndMs ? m_tailNextMs > *m_tailEndMs : --m_nTailLeft <= 0) EndTailLocked();
    }
    if (m_bTail) m_wake.wait_for(lock, CClock::Get().RealDuration(m_tailNextMs - now), stopped);
  }
}

void CSimBQ1Sensor::StopLocked() {
  // A stop cancels a start still waiting behind the tail.
  m_bStartAfterTail = false;
  // A repeated stop neither lengthens nor cuts a tail under way.
  if (m_bTail) return;
  if (!m_bStreaming || (m_nFramesAfterStop == 0 && m_sendingAfterStopMs == 0)) {
    m_bStreaming = false;
    return;
  }
  // A backlog of frames drains as fast as the link goes; a tail in time keeps the frame period.
  const int64_t now = CClock::Get().TickMs();
  m_bTail = true;
  m_nTailLeft = m_nFramesAfterStop;
  m_tailEndMs.reset();
  m_tailPeriodMs = kBacklogPeriodMs;
  // A frame count takes precedence when both kinds of tail are set.
  if (m_nFramesAfterStop == 0) {
    // Compared before adding, because now + kSendsOn would overflow.
    m_tailEndMs = m_sendingAfterStopMs >= INT64_MAX - now ? INT64_MAX : now + m_sendingAfterStopMs;
    m_tailPeriodMs = m_framePeriodMs;
  }
  m_tailNextMs = now + m_tailPeriodMs;
}

void CSimBQ1Sensor::EndTailLocked() {
  m_bTail = false;
  // The held replies leave in one Send, so CSimDevice numbers them as a single reply.
  if (!m_afterTail.empty()) Send(m_afterTail);
  m_afterTail.clear();
  m_bStreaming = m_bStartAfterTail;
  if (m_bStartAfterTail) m_streamStartMs = CClock::Get().TickMs();
  m_bStartAfterTail = false;
}

bool CSimBQ1Sensor::TakeCommandLocked() {
  const uint8_t letter = m_pending.front();
  size_t used = 1;
  std::vector<uint8_t> reply;
  switch (letter) {
    case 'C':
      // An incomplete command returns false with m_pending untouched, and is parsed again from its
      // letter when more bytes arrive. A 'C' before any other byte is dropped alone, and that byte
      // is then read as a command.
      if (m_pending.size() < 2) return false;
      if (m_pending[1] == 0x02) {
        if (m_pending.size() < 4) return false;
        m_selectA = m_pending[2];
        m_selectB = m_pending[3];
        reply = {'C', 0x02, m_selectA, m_selectB, kCR, kLF};
        used = 4;
      } else if (m_pending[1] == ' ') {
        reply = {'C', ' ', m_registers[m_selectA], m_registers[m_selectB], kCR, kLF};
        used = 2;
      }
      break;
    case 'I':
      if (m_info) reply = {'I', 0x01, 0x00, 0x00, (*m_info)[0], (*m_info)[1], (*m_info)[2], kCR, kLF};
      break;
    case 'V':
      reply = {'V', 0x00};
      reply.insert(reply.end(), m_version.begin(), m_version.end());
      break;
    case 'X':
      // A lagging sensor finishes its tail first.
      StopLocked();
      reply = {'X', kCR, kLF};
      break;
    case 'Z': reply = {'Z', kCR, kLF}; break;
    case 'S':
      if (!m_bIgnoreStart) reply = {'S', kCR, kLF};
      break;
    default: break;  // not a command: dropped
  }
  if (letter == 'C' || letter == 'I' || letter == 'V' || letter == 'X' || letter == 'Z' || letter == 'S')
    m_commands.push_back(static_cast<char>(letter));
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(used));
  // Tested after the switch, so the reply to the very 'X' that began a tail is held too.
  if (m_bTail) {
    m_afterTail.insert(m_afterTail.end(), reply.begin(), reply.end());
    if (letter == 'S' && !m_bIgnoreStart) m_bStartAfterTail = true;
    return true;
  }
  // The reply goes out before m_bStreaming is set, so the first frame follows it.
  if (!reply.empty()) Send(reply);
  if (letter == 'S' && !m_bIgnoreStart) {
    m_streamStartMs = CClock::Get().TickMs();
    m_bStreaming = true;
    m_wake.notify_all();
  }
  return true;
}

void CSimBQ1Sensor::OnReceive(std::span<const uint8_t> bytes) {
  std::lock_guard lock(m_simLock);
  m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
  while (!m_pending.empty() && TakeCommandLocked()) {
  }
}
