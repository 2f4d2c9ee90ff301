/*
 * Matches the bytes from the host against scripted rules and sends the replies of those that fit.
 * Bytes collect in m_pending until a rule takes them or none can, and the replies go out after
 * m_scriptLock is released.
 */
#include "sim/CSimScriptedDevice.h"

#include <algorithm>

void CSimScriptedDevice::OnRequest(std::vector<uint8_t> request, std::vector<uint8_t> reply, int times) {
  std::lock_guard lock(m_scriptLock);
  m_rules.push_back({std::move(request), std::move(reply), std::max(times, 0), true});
}

int CSimScriptedDevice::Answered() const {
  std::lock_guard lock(m_scriptLock);
  return m_nAnswered;
}

void CSimScriptedDevice::OnReceive(std::span<const uint8_t> bytes) {
  std::vector<std::vector<uint8_t>> replies;
  {
    std::lock_guard lock(m_scriptLock);
    m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
    while (!m_pending.empty()) {
      bool matched = false;
      bool mayGrow = false;
      for (Rule& rule : m_rules) {
        if (!rule.active || rule.request.empty()) continue;
        const size_t n = std::min(rule.request.size(), m_pending.size());
        if (!std::equal(rule.request.begin(), rule.request.begin() + static_cast<std::ptrdiff_t>(n), m_pending.begin()))
          continue;
        if (n < rule.request.size()) {
          mayGrow = true;  // the start of this request; wait for the rest
          continue;
        }
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(n));
        replies.push_back(rule.reply);
        ++m_nAnswered;
        // A rule without a limit has left at 0 and skips the countdown; with times = 2 the second
        // match turns the rule off.
        if (rule.left > 0 && --rule.left == 0) rule.active = false;
        matched = true;
        break;
      }
      if (matched) continue;
      if (mayGrow) break;
      // No rule can start here, so one byte goes: with request 41 42, input 00 41 42 is still
      // answered.
      m_pending.erase(m_pending.begin());
    }
  }
  for (const auto& reply : replies) Send(reply);
}
