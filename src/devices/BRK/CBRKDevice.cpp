/*
 * Talks to a USB converter through one-letter commands and scales its raw counts into signals.
 * Open comes first, then ReadConstants, whose three numbers every later scaling uses. After that a
 * caller takes single values with ReadSample, or brackets repeated ReadStreamSample calls between
 * StartStream and StopStream. Both ways search for a 'D' mark, then read the fixed-size body
 * behind it. The handle and the constants are the shared state.
 */
#include "devices/BRK/CBRKDevice.h"

#include <cmath>
#include <optional>
#include <string>

#include "platform/CClock.h"
#include "devices/SiDeviceSearch.h"

namespace {
constexpr char kBRKSerialString[] = "BRK000";
constexpr uint8_t kBRKCR = 0x0D;
constexpr uint8_t kBRKLF = 0x0A;
constexpr uint32_t kBRKConstantsReply = 15;  // 'C', 3 x int32, CR, LF
constexpr uint32_t kBRKSampleBody = 8;       // after 'D': 2 bytes, int32, CR, LF
constexpr int kBRKPolls = 20;
constexpr int kBRKPollPauseMs = 50;
constexpr int kBRKSingleMarkReads = 91;
constexpr int kBRKStreamMarkReads = 18;
// A converter that never stops sending would keep the stop loop going for ever.
constexpr int kBRKStopRounds = 50;

// Least significant byte first: 10 27 00 00 gives 10000, FF FF FF FF gives -1. Widening before the
// shift keeps the top byte out of a signed int's sign bit.
int32_t BRKInt32At(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// A time-out is no failure here, since a quiet line is normal; callers look at the byte count
// instead.
bool BRKReadFailed(SI_STATUS status) { return status != SI_SUCCESS && status != SI_READ_TIMED_OUT; }
}  // namespace

CBRKDevice::~CBRKDevice() { Close(); }

// Computes raw / c1 * 1000 / (c2 / c3): raw 500 with constants 1000, 2, 1 gives 0.5 * 1000 / 2 =
// 250. A zero ratio or a non-finite result yields nothing.
std::optional<double> CBRKDevice::SignalOf(int32_t raw, int32_t c1, int32_t c2, int32_t c3) {
  const double ratio = double(c2) / double(c3);
  if (ratio == 0.0 || std::isnan(ratio)) return std::nullopt;
  const double signal = double(raw) / double(c1) * 1000.0 / ratio;
  if (!std::isfinite(signal)) return std::nullopt;
  return signal;
}

void CBRKDevice::Close() {
  if (m_hDevice) SI_Close(m_hDevice);
  m_hDevice = nullptr;
}

int CBRKDevice::FindDevice() {
  Close();
  return FindSiDeviceBySerial([](const std::string& serial) { return serial == kBRKSerialString; });
}

bool CBRKDevice::Open(int index) {
  Close();
  if (index < 0) return false;
  if (SI_Open(static_cast<uint32_t>(index), &m_hDevice) != SI_SUCCESS) {
    m_hDevice = nullptr;
    return false;
  }
  // The call takes no handle, so the time-outs are not tied to this device alone.
  if (SI_SetTimeouts(kTimeoutMs, kTimeoutMs) != SI_SUCCESS) {
    Close();
    return false;
  }
  return true;
}

bool CBRKDevice::Flush() { return m_hDevice && SI_FlushBuffers(m_hDevice, true, true) == SI_SUCCESS; }

bool CBRKDevice::WriteLetter(uint8_t letter) {
  uint32_t written = 0;
  return m_hDevice && SI_Write(m_hDevice, &letter, 1, &written) == SI_SUCCESS && written == 1;
}

bool CBRKDevice::ReadConstants() {
  // Stopping and flushing first keeps stream bytes from landing ahead of the 'C' reply, whose
  // fields are read at fixed offsets.
  if (!WriteLetter('X')) return false;
  Flush();
  if (!WriteLetter('C')) return false;
  bool arrived = false;
  for (int poll = 0; poll < kBRKPolls && !arrived; ++poll) {
    uint32_t queued = 0, status = 0;
    if (SI_CheckRXQueue(m_hDevice, &queued, &status) != SI_SUCCESS) return false;
    arrived = queued >= kBRKConstantsReply;
    if (!arrived) CClock::Get().SleepMs(kBRKPollPauseMs);
  }
  if (!arrived) return false;
  std::array<uint8_t, kBRKConstantsReply> reply{};
  uint32_t read = 0;
  if (SI_Read(m_hDevice, reply.data(), kBRKConstantsReply, &read) != SI_SUCCESS || read != kBRKConstantsReply ||
      reply[0] != 'C' || reply[13] != kBRKCR || reply[14] != kBRKLF)
    return false;
  const int32_t c1 = BRKInt32At(&reply[1]), c2 = BRKInt32At(&reply[5]), c3 = BRKInt32At(&reply[9]);
  // Both are divisors in SignalOf. The stored constants change only after this check, so a failed
  // read leaves the previous ones in place.
  if (c1 == 0 || c3 == 0) return false;
  m_nConstants = {c1, c2, c3};
  return true;
}

// Discards bytes until a 'D'; a timed-out read uses up one attempt too. A payload byte can equal
// 'D', so ReadSampleBody still has to confirm the CR LF ending.
BRKSTREAM CBRKDevice::AwaitSampleMark(int reads) {
  for (int i = 0; i < reads; ++i) {
    uint8_t byte = 0;
    uint32_t read = 0;
    const SI_STATUS status = SI_Read(m_hDevice, &byte, 1, &read);
    if (BRKReadFailed(status)) return BRKSTREAM::Lost;
    if (read == 1 && byte == 'D') return BRKSTREAM::Sample;
  }
  return BRKSTREAM::NoSample;
}

std::optional<int32_t> CBRKDevice::ReadSampleBody() {
  std::array<uint8_t, kBRKSampleBody> body{};
  uint32_t read = 0;
  SI_Read(m_hDevice, body.data(), kBRKSampleBody, &read);
  if (read != kBRKSampleBody || body[6] != kBRKCR || body[7] != kBRKLF) return std::nullopt;
  return BRKInt32At(&body[2]);
}

double CBRKDevice::ReadSample() {
  if (!m_hDevice) return kNoSample;
  Flush();
  if (!WriteLetter('M')) return kNoSample;
  double result = kNoSample;
  if (AwaitSampleMark(kBRKSingleMarkReads) == BRKSTREAM::Sample) {
    for (int poll = 0; poll < kBRKPolls; ++poll) {
      uint32_t queued = 0, status = 0;
      // Leaving the loop promises nothing about the queue; ReadSampleBody rejects a short body.
      if (SI_CheckRXQueue(m_hDevice, &queued, &status) != SI_SUCCESS || queued >= kBRKSampleBody) break;
      CClock::Get().SleepMs(kBRKPollPauseMs);
    }
    if (const std::optional<int32_t> raw = ReadSampleBody())
      result = SignalOf(*raw, m_nConstants[0], m_nConstants[1], m_nConstants[2]).value_or(kNoSample);
  }
  // The converter is stopped on every path, so that it does not stream on unread.
  if (WriteLetter('X')) Flush();
  return result;
}

bool CBRKDevice::StartStream() {
  if (!m_hDevice) return false;
  Flush();
  return WriteLetter('M');
}

BRKSTREAM CBRKDevice::ReadStreamSample(double& signal) {
  if (!m_hDevice) return BRKSTREAM::Lost;
  const BRKSTREAM mark = AwaitSampleMark(kBRKStreamMarkReads);
  if (mark == BRKSTREAM::Lost) return mark;
  if (mark == BRKSTREAM::NoSample) {
    // Out of step: start afresh with what comes next.
    Flush();
    return mark;
  }
  const std::optional<int32_t> raw = ReadSampleBody();
  if (!raw) return BRKSTREAM::NoSample;
  // Unlike ReadSample, an unscalable value is passed on as the raw count and still reported as a
  // sample.
  signal = SignalOf(*raw, m_nConstants[0], m_nConstants[1], m_nConstants[2]).value_or(double(*raw));
  return BRKSTREAM::Sample;
}

void CBRKDevice::StopStream() {
  if (!m_hDevice) return;
  // Repeats stop and flush while bytes keep arriving.
  for (int round = 0; round < kBRKStopRounds; ++round) {
    uint32_t queued = 0, status = 0;
    if (SI_CheckRXQueue(m_hDevice, &queued, &status) != SI_SUCCESS || queued == 0) break;
    WriteLetter('X');
    Flush();
  }
  // The queue can be empty between two samples, so a last stop goes out even when the loop sent
  // none.
  WriteLetter('X');
  Flush();
}
