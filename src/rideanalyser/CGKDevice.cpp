#include "rideanalyser/CGKDevice.h"

#include <cstring>
#include <vector>

#include "platform/CClock.h"
#include "platform/Endian.h"

namespace {
constexpr uint8_t kCR = 0x0D;
}  // namespace

CGKDevice::CGKDevice() = default;
CGKDevice::~CGKDevice() = default;

bool CGKDevice::DrainInput() {
  uint8_t scrap[kDrainChunk];
  for (int reads = 0; QueuedInput() > 0; ++reads) {
    if (reads == kDrainReads) return false;
    Read(scrap, kDrainChunk);
  }
  return true;
}

bool CGKDevice::ClearInput() {
  if (!IsOpen() || !PurgeInput()) return false;
  return DrainInput();
}

bool CGKDevice::WaitQueued(int count, int polls, int pauseMs) const {
  for (int look = 0; look < polls; ++look) {
    if (QueuedInput() >= count) return true;
    if (look + 1 < polls) CClock::Get().SleepMs(pauseMs);
  }
  return false;
}

bool CGKDevice::WriteCommand(const char* text) {
  std::vector<uint8_t> bytes(text, text + std::strlen(text));
  bytes.push_back(kCR);
  const int length = static_cast<int>(bytes.size());
  return Write(bytes.data(), length, false) == length;
}

bool CGKDevice::ReadExactly(uint8_t* buffer, int count) {
  int got = 0;
  while (got < count) {
    const int n = Read(buffer + got, count - got);
    if (n <= 0) return false;
    got += n;
  }
  return true;
}

bool CGKDevice::GetHwOption(uint32_t& option) {
  // Answer: offset 0..3 the option word, little-endian; offset 4 CR.
  if (!ClearInput()) return false;
  if (!WriteCommand("get_hwoption")) return false;
  if (!WaitQueued(5, kAnswerPolls, kAnswerPollMs)) return false;
  uint8_t answer[5];
  if (!ReadExactly(answer, 5) || answer[4] != kCR) return false;
  option = endian::LoadU32LE(answer);
  return true;
}
