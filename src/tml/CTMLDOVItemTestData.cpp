/*
 * Reads the 9-byte test entries straight from the payload and translates between stored kinds and
 * test codes. GetTest and SetTestType reach an entry through Entry, which admits whole entries
 * only.
 */
#include "tml/CTMLDOVItemTestData.h"

#include "platform/Endian.h"
#include "tml/NadrCodes.h"

bool CTMLDOVItemTestData::Decode() {
  m_bValid = true;
  return true;
}

int CTMLDOVItemTestData::GetTestCount(std::uint8_t code) const noexcept {
  if (!m_pData || m_nLength == 0) return 0;
  // The division drops a partial entry: 20 bytes count as 2.
  if (code == 0) return static_cast<int>(m_nLength / kEntrySize);
  const auto kind = NadrStoredKindFromTest(code);
  if (!kind) return 0;
  int count = 0;
  // Steps over kind bytes, so 20 bytes are looked at in positions 0, 9 and 18, the last in a
  // partial entry.
  for (std::uint32_t pos = 0; pos < m_nLength; pos += kEntrySize) {
    if (m_pData[pos] == *kind) ++count;
  }
  return count;
}

const std::uint8_t* CTMLDOVItemTestData::Entry(int index) const noexcept {
  if (index < 0 || index >= GetTestCount(0)) return nullptr;
  return m_pData.get() + static_cast<std::size_t>(index) * kEntrySize;
}

bool CTMLDOVItemTestData::GetTest(int index, std::uint8_t& code, std::int32_t& start,
                                  std::int32_t& end) const noexcept {
  const std::uint8_t* entry = Entry(index);
  if (!entry) return false;
  const auto test = NadrTestFromStoredKind(entry[0]);
  if (!test) return false;
  // The outputs are written only after both checks, so a failed call leaves them unchanged.
  code = *test;
  start = endian::LoadI32LE(entry + 1);
  end = endian::LoadI32LE(entry + 5);
  return true;
}

bool CTMLDOVItemTestData::SetTestType(int index, std::uint8_t code) noexcept {
  const std::uint8_t* entry = Entry(index);
  const auto kind = NadrStoredKindFromTest(code);
  if (!entry || !kind) return false;
  m_pData[static_cast<std::size_t>(index) * kEntrySize] = *kind;
  return true;
}
