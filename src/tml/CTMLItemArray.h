#pragma once
// An item whose payload is an array of little-endian numbers, used in place: elements
// are read from and written into the payload buffer, and the count says how many there
// are. Decode is valid whenever a payload buffer exists, also with 0 elements.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/Endian.h"
#include "tml/CTMLItem.h"

template <typename T>
class CTMLItemArray : public CTMLItem {
  static_assert(std::is_arithmetic_v<T> && (sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));

public:
  static constexpr std::uint32_t kElementSize = sizeof(T);

  explicit CTMLItemArray(std::string_view tag) : CTMLItem(tag) {}

  bool Decode() override {
    m_nCount = static_cast<int>(m_nLength / kElementSize);
    m_bValid = m_pData != nullptr;
    return m_bValid;
  }

  int GetCount() const noexcept { return m_nCount; }

  // Element `index`; 0 outside the array.
  T GetAt(int index) const noexcept {
    if (!InRange(index)) return T{};
    return Load(m_pData.get() + static_cast<std::size_t>(index) * kElementSize);
  }
  // Sets element `index`; false outside the array.
  bool SetAt(int index, T value) noexcept {
    if (!InRange(index)) return false;
    Store(m_pData.get() + static_cast<std::size_t>(index) * kElementSize, value);
    return true;
  }

  // Makes the array `count` elements long: the first min(old count, count) elements are
  // kept, the others are 0. The valid flag is not changed. False when memory runs out or
  // the array would not fit a record.
  bool SetSize(int count) {
    if (count < 0 || static_cast<std::uint64_t>(count) * kElementSize > std::numeric_limits<std::uint32_t>::max()) {
      return false;
    }
    const std::uint32_t keep = static_cast<std::uint32_t>(std::min(count, m_nCount)) * kElementSize;
    if (m_nLength > keep) m_nLength = keep;  // bytes beyond the kept elements become 0
    if (!SetLength(static_cast<std::uint32_t>(count) * kElementSize)) return false;
    m_nCount = count;
    return true;
  }

protected:
  bool InRange(int index) const noexcept {
    return m_pData && index >= 0 && index < m_nCount && static_cast<std::uint32_t>(index) < m_nLength / kElementSize;
  }
  static T Load(const std::uint8_t* p) noexcept {
    if constexpr (sizeof(T) == 2) {
      return std::bit_cast<T>(endian::LoadU16LE(p));
    } else if constexpr (sizeof(T) == 4) {
      return std::bit_cast<T>(endian::LoadU32LE(p));
    } else {
      return std::bit_cast<T>(endian::LoadU64LE(p));
    }
  }
  static void Store(std::uint8_t* p, T value) noexcept {
    if constexpr (sizeof(T) == 2) {
      endian::StoreU16LE(p, std::bit_cast<std::uint16_t>(value));
    } else if constexpr (sizeof(T) == 4) {
      endian::StoreU32LE(p, std::bit_cast<std::uint32_t>(value));
    } else {
      endian::StoreU64LE(p, std::bit_cast<std::uint64_t>(value));
    }
  }

  int m_nCount = 0;
};
