/*
 * Moves the results block between its big-endian payload and the members. A single field walk
 * drives both directions: Decode and Encode count the fields handed to them and pick member and
 * width by that index, so both depend on the walk's order. A short payload just ends the walk
 * early.
 */
#include "tml/CTMLItemResults.h"

#include "platform/Endian.h"

namespace {

// Walks the block's fields in order and hands the offset of each to `field`;
// a field the payload does not reach ends the walk.
template <class Field>
void ForEachField(std::uint32_t length, Field&& field) {
  std::uint32_t at = 0;
  const auto next = [&](std::uint32_t width) {
    // The whole field has to fit. With 8 bytes the three header words pass, then the uint32 at 6
    // fails because 6 + 4 > 8, and the last two bytes stay unread.
    if (at + width > length) return false;
    field(at);
    at += width;
    return true;
  };
  for (int i = 0; i < 3; ++i) {
    if (!next(2)) return;
  }
  for (int i = 0; i < 6; ++i) {
    if (!next(4)) return;
  }
  if (!next(2) || !next(1)) return;
  for (int i = 0; i < 14; ++i) {
    if (!next(2)) return;
  }
}

}  // namespace

bool CTMLItemResults::Decode() {
  // Cleared first, because the walk does not touch members beyond the payload's end and they would
  // keep values of an earlier Decode.
  m_wHeader = {};
  m_dwValues = {};
  m_wWord30 = 0;
  m_byByte32 = 0;
  m_wValues = {};
  m_bValid = m_pData != nullptr;
  if (!m_bValid) return false;
  const std::uint8_t* p = m_pData.get();
  int index = 0;
  ForEachField(m_nLength, [&](std::uint32_t at) {
    // The index ranges mirror the walk's loops: 0..2, 3..8, 9, 10, then 11..24 for
    // m_wValues[0..13]. A change to the walk needs the same change here and in Encode.
    if (index < 3) m_wHeader[index] = endian::LoadU16BE(p + at);
    else if (index < 9) m_dwValues[index - 3] = endian::LoadU32BE(p + at);
    else if (index == 9) m_wWord30 = endian::LoadU16BE(p + at);
    else if (index == 10) m_byByte32 = p[at];
    else m_wValues[index - 11] = endian::LoadU16BE(p + at);
    ++index;
  });
  return true;
}

bool CTMLItemResults::Encode() {
  if (!m_pData) return false;
  std::uint8_t* p = m_pData.get();
  int index = 0;
  ForEachField(m_nLength, [&](std::uint32_t at) {
    if (index < 3) endian::StoreU16BE(p + at, m_wHeader[index]);
    else if (index < 9) endian::StoreU32BE(p + at, m_dwValues[index - 3]);
    else if (index == 9) endian::StoreU16BE(p + at, m_wWord30);
    else if (index == 10) p[at] = m_byByte32;
    else endian::StoreU16BE(p + at, m_wValues[index - 11]);
    ++index;
  });
  return true;
}
