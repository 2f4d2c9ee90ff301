/*
 * Moves five texts between strings and fixed fields of one payload, both directions driven by the
 * kFields table. A text given to SetText reaches the payload only when Encode runs.
 */
#include "tml/CTMLItemLiftInfo.h"

#include "platform/Endian.h"
#include "tml/TMLText.h"

// The last field has to end where the payload ends: 1076 + 2 * 1024 = 3124.
static_assert(CTMLItemLiftInfo::kFields[4].offset + 2 * 1024 == CTMLItemLiftInfo::kPayloadSize);

bool CTMLItemLiftInfo::Decode() {
  m_bValid = false;
  if (!m_pData || m_nLength < kPayloadSize) return false;
  for (int i = 0; i < kTextCount; ++i) {
    const Field& field = kFields[static_cast<std::size_t>(i)];
    m_strTexts[static_cast<std::size_t>(i)] =
        tmltext::FromUtf16LE(m_pData.get() + field.offset, 2 * static_cast<std::size_t>(field.characters));
  }
  m_bValid = true;
  return true;
}

bool CTMLItemLiftInfo::Encode() {
  if (m_nLength < kPayloadSize && !SetLength(kPayloadSize)) return false;
  m_nLength = kPayloadSize;
  m_nExtra = 0;
  for (int i = 0; i < kTextCount; ++i) {
    const Field& field = kFields[static_cast<std::size_t>(i)];
    QString text = m_strTexts[static_cast<std::size_t>(i)];
    // One character is reserved for the terminator: the field of 10 takes at most 9.
    qsizetype keep = std::min<qsizetype>(text.size(), field.characters - 1);
    // Never leave half of a surrogate pair at the cut.
    if (keep > 0 && keep < text.size() && text[keep - 1].isHighSurrogate()) --keep;
    text.truncate(keep);
    std::uint8_t* out = m_pData.get() + field.offset;
    tmltext::ToUtf16LE(text, out);
    // Bytes behind the terminator keep their earlier contents.
    endian::StoreU16LE(out + 2 * keep, 0);
  }
  m_bValid = true;
  return true;
}

void CTMLItemLiftInfo::Clear() {
  CTMLItem::Clear();
  for (QString& text : m_strTexts) text.clear();
  m_bValid = true;
}

const QString& CTMLItemLiftInfo::GetText(int index) const {
  // Static, so the reference returned for a bad index stays valid after the call.
  static const QString kEmpty;
  if (index < 0 || index >= kTextCount) return kEmpty;
  return m_strTexts[static_cast<std::size_t>(index)];
}

void CTMLItemLiftInfo::SetText(int index, const QString& text) {
  if (index < 0 || index >= kTextCount) return;
  m_strTexts[static_cast<std::size_t>(index)] = text;
}
