/*
 * Answers the one-letter commands of a simulated acceleration device and produces its record
 * stream. The constructor sets the protocol variant, version bytes and parameter block that the
 * base class works with, then builds the stream, whose samples depend on the record counter alone.
 * OnCommand handles status and stream commands itself and leaves the others, except 'S', to the
 * base class.
 */
#include "sim/CSimVR3Device.h"

#include <algorithm>
#include <array>
#include <memory>

CSimVR3Device::CSimVR3Device() : CSimTAVDevice(kParameterBlockLength) {
  m_bNoSession = true;
  m_nVersionMajorOffset = 5;
  m_WriteHeader = {'W', 0x00, 0x00, 0xBF};
  m_bWriteSumLowFirst = true;
  m_ClockAck = {'T', 'O'};
  SetVersionBytes(std::vector<uint8_t>{'V', 'R', '3', ' ', 'V', 2, '.', 4, 2});
  // Named fields of the block: an identity and a calibration on 15 March 2025.
  std::vector<uint8_t> block = Block();
  const uint8_t id[] = {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F};
  std::copy(std::begin(id), std::end(id), block.begin() + 67);
  block[73] = 15;
  block[74] = 3;
  block[75] = 25;
  SetBlock(block);
  m_pAccelStream = std::make_unique<CSimRecordStream>(*this, 1000.0, [](uint32_t counter, bool badEnd) {
    std::vector<uint8_t> record{'S'};
    for (int i = 0; i < 4; ++i) record.push_back(static_cast<uint8_t>(counter >> (8 * i)));
    for (const uint16_t sample : AccelSamples(counter)) {
      record.push_back(static_cast<uint8_t>(sample));
      record.push_back(static_cast<uint8_t>(sample >> 8));
    }
    // A bad record differs only in its end byte and keeps its 24 bytes, so the next record still
    // starts where a reader expects it.
    record.push_back(badEnd ? uint8_t{0x14} : uint8_t{0x13});
    return record;
  });
}

// The stream was built on *this, so it goes first, while the device is still whole.
CSimVR3Device::~CSimVR3Device() { m_pAccelStream.reset(); }

// Slow triangle waves of their own period per axis; z sits one g (8192 counts) higher.
std::array<uint16_t, 9> CSimVR3Device::AccelSamples(uint32_t counter) {
  auto wave = [counter](uint32_t period, int amplitude) {
    const auto phase = static_cast<int>(counter % period);
    const int half = static_cast<int>(period / 2);
    // With period 700 and amplitude 600 the wave is -600 at phase 0, 600 at phase 350 and -597 at
    // phase 699.
    return (phase < half ? phase : 2 * half - phase) * 2 * amplitude / half - amplitude;
  };
  std::array<uint16_t, 9> samples{};
  samples[0] = static_cast<uint16_t>(32768 + wave(700, 600));
  samples[1] = static_cast<uint16_t>(32768 + wave(1300, 400));
  samples[2] = static_cast<uint16_t>(32768 + 8192 + wave(450, 900));
  // The six fast samples climb from z in steps of 40, up to z + 200.
  for (size_t i = 3; i < samples.size(); ++i) samples[i] = static_cast<uint16_t>(samples[2] + 40 * (i - 3));
  return samples;
}

void CSimVR3Device::SetStatusWord(uint16_t status) {
  std::lock_guard lock(m_stateLock);
  m_wStatus = status;
}

size_t CSimVR3Device::OnCommand(std::span<const uint8_t> input) {
  if (input[0] == 'B') {
    CountCommand('B');
    Reply('B', {static_cast<uint8_t>(m_wStatus & 0xFF), static_cast<uint8_t>(m_wStatus >> 8)});
    return 1;
  }
  if (input[0] == 'A' || input[0] == 'X') {
    CountCommand(input[0]);
    if (input[0] == 'A') {
      m_pAccelStream->Start();
    } else {
      m_pAccelStream->Stop();
      Reply('X', {'X'});
    }
    return 1;
  }
  if (input[0] == 'S') return kNotACommand;
  return CSimTAVDevice::OnCommand(input);
}
