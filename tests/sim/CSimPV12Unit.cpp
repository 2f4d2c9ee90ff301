/*
 * Plays the device end of the load-weighing protocol with two threads of control. Bytes from the
 * host arrive in OnReceive and run through a state machine that replies at once, while a thread
 * owned by the object sends load frames for as long as streaming is on. Both work on the same
 * state under m_simLock, as do the setters, so a test can change loads or provoke faults in
 * mid-stream. The condition variable wakes the thread for a stream start or for shutdown.
 */
#include "sim/CSimPV12Unit.h"

#include <algorithm>

#include "platform/CClock.h"

namespace {
constexpr uint8_t kSimPV12CR = 13;
constexpr size_t kSimPV12WriteSize = 128 + 4;  // image and "PROG"
}  // namespace

// m_stream is the last member declared, so the lock, flags and buffers its thread uses are
// initialized before it starts.
CSimPV12Unit::CSimPV12Unit() : m_stream([this] { StreamLoop(); }) {}

CSimPV12Unit::~CSimPV12Unit() {
  {
    // Setting the flag under the lock keeps the thread from missing the wake-up between its test
    // of m_bStop and its wait.
    std::lock_guard lock(m_simLock);
    m_bStop = true;
  }
  m_wake.notify_all();
  m_stream.join();
}

void CSimPV12Unit::SetImage(const std::array<uint8_t, 128>& image) {
  std::lock_guard lock(m_simLock);
  m_image = image;
}

std::array<uint8_t, 128> CSimPV12Unit::Image() const {
  std::lock_guard lock(m_simLock);
  return m_image;
}

std::optional<std::array<uint8_t, 128>> CSimPV12Unit::WrittenImage() const {
  std::lock_guard lock(m_simLock);
  return m_written;
}

int CSimPV12Unit::WriteCount() const {
  std::lock_guard lock(m_simLock);
  return m_nWrites;
}

void CSimPV12Unit::SetVersionText(const std::string& fourCharacters) {
  std::lock_guard lock(m_simLock);
  m_version = fourCharacters;
  // Keeps the 'V' reply at a fixed length: "1.5" is padded to "1.5 " and longer text is cut to
  // four characters.
  m_version.resize(4, ' ');
}

void CSimPV12Unit::SetProgAnswer(const std::string& twoBytes) {
  std::lock_guard lock(m_simLock);
  m_progAnswer = twoBytes;
}

void CSimPV12Unit::SetKeepsWrittenImage(bool keeps) {
  std::lock_guard lock(m_simLock);
  m_bKeepsWritten = keeps;
}

void CSimPV12Unit::SetLoads(const std::array<int16_t, 12>& loads) {
  std::lock_guard lock(m_simLock);
  m_loads = loads;
}

void CSimPV12Unit::SetStatus(int channel, uint8_t status) {
  std::lock_guard lock(m_simLock);
  m_status[static_cast<size_t>(channel)] = status;
}

void CSimPV12Unit::SetFramePeriod(int64_t ms) {
  std::lock_guard lock(m_simLock);
  // A period of zero or less would leave no pause between frames.
  m_framePeriodMs = std::max<int64_t>(ms, 1);
}

void CSimPV12Unit::SetFramesLeft(std::optional<int> frames) {
  std::lock_guard lock(m_simLock);
  m_framesLeft = frames;
}

void CSimPV12Unit::SendOneBadFrame() {
  std::lock_guard lock(m_simLock);
  m_bBadNext = true;
}

void CSimPV12Unit::SetStreamPrefix(std::vector<uint8_t> bytes) {
  std::lock_guard lock(m_simLock);
  m_prefix = std::move(bytes);
}

void CSimPV12Unit::SetIgnoresStop(bool ignores) {
  std::lock_guard lock(m_simLock);
  m_bIgnoresStop = ignores;
}

bool CSimPV12Unit::Streaming() const {
  std::lock_guard lock(m_simLock);
  return m_bStreaming;
}

int CSimPV12Unit::FramesSent() const {
  std::lock_guard lock(m_simLock);
  return m_nFrames;
}

bool CSimPV12Unit::FellSilent() const {
  std::lock_guard lock(m_simLock);
  // Without a limit the unit is never silent; m_bStreaming stays set when the limit runs out, so
  // Streaming() can still be true here.
  return m_framesLeft && *m_framesLeft <= 0;
}

std::string CSimPV12Unit::Commands() const {
  std::lock_guard lock(m_simLock);
  return m_commands;
}

std::vector<uint8_t> CSimPV12Unit::FrameLocked() {
  std::vector<uint8_t> frame(40, 0);
  frame[0] = m_bBadNext ? uint8_t('Q') : uint8_t('L');
  // One request spoils one frame only.
  m_bBadNext = false;
  frame[1] = 0x01;
  for (size_t k = 0; k < 12; ++k) {
    // Loads go out low byte first in two's complement: -2 becomes FE FF. Each channel takes three
    // bytes from 2 + 3k, so channel 11 fills 35 to 37, just before the two closing bytes.
    const auto load = static_cast<uint16_t>(m_loads[k]);
    frame[2 + 3 * k] = static_cast<uint8_t>(load);
    frame[3 + 3 * k] = static_cast<uint8_t>(load >> 8);
    frame[4 + 3 * k] = m_status[k];
  }
  frame[38] = 0x00;
  frame[39] = kSimPV12CR;
  return frame;
}

void CSimPV12Unit::StreamLoop() {
  std::unique_lock lock(m_simLock);
  while (!m_bStop) {
    if (!m_bStreaming || (m_framesLeft && *m_framesLeft <= 0)) {
      // The lock is released while waiting, and every wake-up goes back through the loop's tests.
      m_wake.wait(lock);
      continue;
    }
    // Sent under the lock, so that a stop is never overtaken by a frame sent after it.
    Send(FrameLocked());
    ++m_nFrames;
    if (m_framesLeft) --*m_framesLeft;
    // Waiting releases the lock, which lets commands and setters in between frames. The predicate
    // keeps a stray wake-up, or an 'S' during streaming, from cutting the period short.
    m_wake.wait_for(lock, CClock::Get().RealDuration(m_framePeriodMs), [this] { return m_bStop || !m_bStreaming; });
  }
}

void CSimPV12Unit::HandleByteLocked(uint8_t byte) {
  // Until 132 bytes have come, each byte is data, so an 'X' inside the image does not stop the
  // stream. The count carries over between calls, so the image may arrive in pieces.
  if (m_bReceivingImage) {
    m_incoming.push_back(byte);
    if (m_incoming.size() < kSimPV12WriteSize) return;
    m_bReceivingImage = false;
    // Without the closing "PROG" the bytes are dropped, with no answer and no change to the write
    // count.
    if (std::equal(m_incoming.begin() + 128, m_incoming.end(), "PROG")) {
      std::array<uint8_t, 128> image{};
      std::copy_n(m_incoming.begin(), 128, image.begin());
      m_written = image;
      ++m_nWrites;
      if (m_bKeepsWritten) m_image = image;
      Send(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(m_progAnswer.data()), m_progAnswer.size()));
    }
    m_incoming.clear();
    return;
  }
  switch (byte) {
    case 'X':
      if (!m_bIgnoresStop) m_bStreaming = false;
      break;
    case 'V': {
      std::vector<uint8_t> reply{'V', ' '};
      reply.insert(reply.end(), m_version.begin(), m_version.end());
      reply.push_back(kSimPV12CR);
      Send(reply);
      break;
    }
    case 'D': {
      std::vector<uint8_t> reply{'D'};
      reply.insert(reply.end(), m_image.begin(), m_image.end());
      reply.push_back(kSimPV12CR);
      Send(reply);
      break;
    }
    case 'W':
      m_bReceivingImage = true;
      m_incoming.clear();
      break;
    case 'S':
      // Sent before m_bStreaming is set and with the lock held, so no frame of a newly started
      // stream can precede the prefix.
      if (!m_prefix.empty()) Send(m_prefix);
      m_prefix.clear();
      m_bStreaming = true;
      m_wake.notify_all();
      break;
    default: break;  // 'B', 'Y' and noise need no answer
  }
  // Image bytes returned earlier and are not logged; an 'X' the unit ignores still is.
  if (byte == 'V' || byte == 'D' || byte == 'W' || byte == 'X' || byte == 'B' || byte == 'S' || byte == 'Y')
    m_commands.push_back(static_cast<char>(byte));
}

void CSimPV12Unit::OnReceive(std::span<const uint8_t> bytes) {
  std::lock_guard lock(m_simLock);
  for (const uint8_t byte : bytes) HandleByteLocked(byte);
}
