/*
 * Answers the host as a sound level meter: a record stream asks Frame for the bytes of each frame,
 * and OnReceive follows the opening and closing commands and starts or stops that stream.
 * m_meterLock guards the state both use. It is released before the stream is started or stopped,
 * because the stream holds its own lock while it calls Frame, and the opposite order could
 * deadlock.
 */
#include "sim/CSimSoundMeter.h"

#include <cstdio>

namespace {
constexpr uint8_t kSimMeterReplyStart = 0xA5;
constexpr uint8_t kSimMeterCommands[] = {0x55, 0x77, 0x99, 0x88};
constexpr uint8_t kSimMeterReplies[] = {0x0A, 0x02, 0x1B, 0x40};

// The tens go in the high half of the byte: 47 becomes 0x47.
uint8_t SimBcd(int twoDigits) { return static_cast<uint8_t>((twoDigits / 10) << 4 | twoDigits % 10); }
}  // namespace

CSimSoundMeter::CSimSoundMeter(int model, double framesPerSecond, LEVELS levels)
    : m_nModel(model), m_levels(std::move(levels)) {
  m_pFrames = std::make_unique<CSimRecordStream>(*this, framesPerSecond,
                                                 [this](uint32_t n, bool) { return Frame(n); });
  if (m_nModel == 0) m_pFrames->Start();
}

// Ends the stream's thread first, while the members that Frame reads still exist.
CSimSoundMeter::~CSimSoundMeter() { m_pFrames.reset(); }

void CSimSoundMeter::SetLevels(LEVELS levels) {
  std::lock_guard lock(m_meterLock);
  m_levels = std::move(levels);
}

void CSimSoundMeter::SetReplyAfter(int step, int commands) {
  std::lock_guard lock(m_meterLock);
  // Steps count from 1 here, whereas CommandsOfStep takes an index from 0.
  m_replyAfter[step - 1] = commands;
}

void CSimSoundMeter::SetBadBcdAt(uint32_t frame, uint8_t high, uint8_t low) {
  std::lock_guard lock(m_meterLock);
  m_badAt = frame;
  m_badHigh = high;
  m_badLow = low;
}

void CSimSoundMeter::SetBadBcdNext(uint8_t high, uint8_t low) {
  std::lock_guard lock(m_meterLock);
  m_bBadNext = true;
  m_badHigh = high;
  m_badLow = low;
}

void CSimSoundMeter::SetQuiet(bool quiet) {
  std::lock_guard lock(m_meterLock);
  m_bQuiet = quiet;
}

bool CSimSoundMeter::IsOpened() const {
  std::lock_guard lock(m_meterLock);
  return m_nModel == 0 || m_nStep == 4;
}

int CSimSoundMeter::CommandsOfStep(int step) const {
  std::lock_guard lock(m_meterLock);
  return m_commands[step];
}

int CSimSoundMeter::CloseCommands() const {
  std::lock_guard lock(m_meterLock);
  return m_nCloses;
}

std::vector<uint8_t> CSimSoundMeter::Frame(uint32_t n) {
  std::lock_guard lock(m_meterLock);
  // An empty frame sends nothing but the stream still counts it, so the frame numbers run on
  // during the quiet time.
  if (m_bQuiet) return {};
  if (m_bBadNext && m_nModel != 0) m_badAt = n, m_bBadNext = false;
  const int tenths = m_levels(n);
  if (m_nModel == 0) {
    char text[32];
    // 605 tenths become ": 60.5dB", the eight characters copied below.
    std::snprintf(text, sizeof text, ":%3d.%ddB", tenths / 10 % 1000, tenths % 10);
    std::vector<uint8_t> frame{'N'};
    for (int i = 0; i < 8; ++i) frame.push_back(static_cast<uint8_t>(text[i]));
    frame.push_back(0x0A);
    frame.push_back(0x0D);
    return frame;
  }
  // 605 tenths split into 6 and 5 and go out as 0x06 0x05.
  uint8_t high = SimBcd(tenths / 100 % 100), low = SimBcd(tenths % 100);
  if (m_badAt && *m_badAt == n) high = m_badHigh, low = m_badLow;
  return {kSimMeterReplyStart, 0x0D, high, low, 0x00, 0x00};
}

void CSimSoundMeter::OnReceive(std::span<const uint8_t> bytes) {
  if (m_nModel == 0) return;
  for (const uint8_t byte : bytes) {
    std::optional<uint8_t> reply;
    bool start = false, stop = false;
    {
      std::lock_guard lock(m_meterLock);
      // 0x55 is also the first opening command, so the step decides which of the two it means.
      if (m_nStep == 4 && byte == 0x55) {
        ++m_nCloses;
        m_nStep = 0;
        stop = true;
        reply = 0x1A;
      } else if (m_nStep < 4 && byte == kSimMeterCommands[m_nStep]) {
        const int step = m_nStep;
        // After SetReplyAfter(2, 3) two 0x77 commands go unanswered, and the third is answered and
        // moves on to the next step.
        if (++m_commands[step] >= m_replyAfter[step]) {
          reply = kSimMeterReplies[step];
          m_nStep = step + 1;
          start = m_nStep == 4;
        }
      }
    }
    // Stopping before the closing reply and starting after the last opening reply keeps frames
    // from following the one or preceding the other.
    if (stop) m_pFrames->Stop();
    if (reply) Send({kSimMeterReplyStart, *reply});
    if (start) m_pFrames->Start();
  }
}
