#include "sim/CSimVR3Device.h"

#include <algorithm>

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
  return CSimTAVDevice::OnCommand(input);
}
