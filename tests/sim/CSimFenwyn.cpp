#include "sim/CSimFenwyn.h"

#include <algorithm>
#include <string_view>

namespace {
constexpr std::string_view kGet = "get_hwoption\r";
constexpr std::string_view kSet = "set_hwoption=";
constexpr size_t kSetLength = 18;  // "set_hwoption=", 4 bytes, CR
constexpr uint8_t kFenwynCR = 0x0D;

bool StartsWith(const std::vector<uint8_t>& data, std::string_view text) {
  const size_t n = std::min(data.size(), text.size());
  return std::equal(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), data.begin());
}

std::vector<uint8_t> WordAndCR(uint32_t word) {
  return {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24), kFenwynCR};
}
}  // namespace

uint32_t CSimFenwyn::Option() const {
  std::lock_guard lock(m_stateLock);
  return m_nOption;
}

void CSimFenwyn::SetOption(uint32_t option) {
  std::lock_guard lock(m_stateLock);
  m_nOption = option;
}

void CSimFenwyn::SetIgnoreWrites(bool ignore) {
  std::lock_guard lock(m_stateLock);
  m_bIgnoreWrites = ignore;
}

int CSimFenwyn::WriteCount() const {
  std::lock_guard lock(m_stateLock);
  return m_nWrites;
}

void CSimFenwyn::OnReceive(std::span<const uint8_t> bytes) {
  std::vector<std::vector<uint8_t>> replies;
  {
    std::lock_guard lock(m_stateLock);
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
    while (!m_pending.empty()) {
      if (StartsWith(m_pending, kGet)) {
        if (m_pending.size() < kGet.size()) break;
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(kGet.size()));
        replies.push_back(WordAndCR(m_nOption));
        continue;
      }
      if (StartsWith(m_pending, kSet)) {
        if (m_pending.size() < kSetLength) break;
        if (m_pending[kSetLength - 1] == kFenwynCR) {
          const uint32_t word = uint32_t(m_pending[13]) | uint32_t(m_pending[14]) << 8 |
                                uint32_t(m_pending[15]) << 16 | uint32_t(m_pending[16]) << 24;
          ++m_nWrites;
          if (!m_bIgnoreWrites) m_nOption = word;
          replies.push_back(WordAndCR(word));
        }
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(kSetLength));
        continue;
      }
      m_pending.erase(m_pending.begin());
    }
  }
  for (const auto& reply : replies) Send(reply);
}
