/*
 * Turns a one-byte payload into a suspension code and looks up its text and ratio in a fixed
 * table.
 */
#include "tml/CTMLTAVItemSuspension.h"

namespace {
struct Suspension {
  const char* text;
  double ratio;
};
// Indexed directly by the stored code, so the order of the entries must not change: code 4 gives
// "4:2" with ratio 2.0.
constexpr Suspension kSuspensions[CTMLTAVItemSuspension::kCodeCount] = {
    {"1:1", 1.0}, {"2:1", 2.0}, {"4:1", 4.0}, {"10:1", 10.0}, {"4:2", 2.0}, {"3:1", 3.0},
};
bool IsKnown(int code) noexcept { return code >= 0 && code < CTMLTAVItemSuspension::kCodeCount; }
}  // namespace

bool CTMLTAVItemSuspension::Decode() {
  m_bValid = false;
  if (!m_pData || m_nLength < 1) return false;
  m_nCode = m_pData[0];
  m_bValid = IsKnown(m_nCode);
  return m_bValid;
}

bool CTMLTAVItemSuspension::SetSuspension(int code) {
  if (!SetLength(1)) return false;
  m_nCode = code;
  m_bValid = IsKnown(code);
  if (m_bValid) m_pData[0] = static_cast<std::uint8_t>(code);
  return m_bValid;
}

QString CTMLTAVItemSuspension::GetSuspensionText() const {
  // A failed Decode can leave an unknown code in the public m_nCode, so the range is tested again
  // before the table is indexed.
  return m_bValid && IsKnown(m_nCode) ? QString::fromLatin1(kSuspensions[m_nCode].text) : QString();
}

double CTMLTAVItemSuspension::GetRatio() const noexcept {
  return m_bValid && IsKnown(m_nCode) ? kSuspensions[m_nCode].ratio : 1.0;
}
