#pragma once
// The ride analyser's side of its option-word exchanges: "get_hwoption" CR is answered with
// the 32-bit option word, least significant byte first, and CR; "set_hwoption=", four bytes
// and CR stores the word and echoes the four bytes and CR. Bytes that start no command are
// dropped. Faults: the harness's reply faults and a device that echoes but keeps its old word.
#include <cstdint>
#include <mutex>
#include <vector>

#include "sim/CSimDevice.h"

class CSimFenwyn : public CSimDevice {
public:
  explicit CSimFenwyn(uint32_t option = 0) : m_nOption(option) {}

  uint32_t Option() const;
  void SetOption(uint32_t option);
  // Echo "set_hwoption" but keep the word held so far.
  void SetIgnoreWrites(bool ignore);
  // Number of "set_hwoption" commands received.
  int WriteCount() const;

protected:
  void OnReceive(std::span<const uint8_t> bytes) override;

private:
  mutable std::mutex m_stateLock;
  std::vector<uint8_t> m_pending;
  uint32_t m_nOption = 0;
  bool m_bIgnoreWrites = false;
  int m_nWrites = 0;
};
