/*
 * Reads one graph record, whose layout depends on the file version, and delivers its points as
 * scaled values. Older versions keep values and flags in separate lists, which Serialize merges
 * into the same point array that newer files store directly, so GetValues needs no version.
 */
#include "tml/Import/CGraphData.h"

#include <algorithm>
#include <string>

#include "tml/Import/CArchive.h"
#include "tml/TMLText.h"

CGraphData::CGraphData() = default;

CGraphData::~CGraphData() = default;

bool CGraphData::Serialize(CArchive& ar, int version) {
  // Read into a copy, so that a damaged record changes nothing.
  CGraphData g(*this);
  float timeStep32 = 0.0f;
  QString nameText;
  std::int32_t count = 0;
  // The operand order is the stream order, and && stops at the first failed read. Fields read
  // before a failure stay consumed, so the archive does not return to the record's start.
  const bool header = ar.ReadF32(g.m_fFactor) && ar.ReadF32(g.m_fOffset) && ar.ReadI32(g.m_nAttrA) &&
                      ar.ReadI32(g.m_nAttrB) &&
                      (version < 2028 ? ar.ReadF32(timeStep32) : ar.ReadF64(g.m_dTimeStep)) &&
                      ar.ReadString(g.m_strUnit) && ar.ReadString(nameText) && ar.ReadString(g.m_strText2) &&
                      ar.ReadI32(g.m_nAttrC) && ar.ReadI32(count) && ar.ReadI32(g.m_nAttrD);
  if (!header) return false;
  if (version < 2028) g.m_dTimeStep = timeStep32;
  g.m_nAttrAInit = g.m_nAttrA;
  g.m_nAttrBInit = g.m_nAttrB;
  g.m_arrPoints.clear();

  std::vector<float> values;
  if (version < 2023) {
    // Dividing avoids an overflowing product and limits the allocation: with 10 bytes left, 10 / 4
    // = 2, so a count of 3 is refused.
    if (count < 0 || static_cast<std::size_t>(count) > ar.Remaining() / sizeof(float)) return false;
    values.resize(static_cast<std::size_t>(count));
    for (float& v : values) {
      if (!ar.ReadF32(v)) return false;
    }
  } else if (version <= 4055) {
    if (!ar.ReadArray(values)) return false;
  }
  if (version >= 1008 && !(ar.ReadI32(g.m_nAttrE) && ar.ReadI32(g.m_nAttrF))) return false;

  // "%[^\n]\nart:%d": the kind follows "art:" on the line after the name.
  g.m_nKind = -1;
  // "Speed\nart:3" gives lineEnd 5, the name "Speed" and the kind 3. A text that starts with the
  // line break has an empty name and keeps kind -1.
  const qsizetype lineEnd = nameText.indexOf(QLatin1Char('\n'));
  if (lineEnd > 0) {
    const std::string rest = nameText.mid(lineEnd).toStdString();
    std::size_t pos = 0;
    if (tmltext::ScanLiteral(rest, pos, " art:")) {
      if (const auto kind = tmltext::ScanInt(rest, pos)) g.m_nKind = *kind;
    }
  }
  g.m_strName = lineEnd >= 0 ? nameText.left(lineEnd) : nameText;

  if (version >= 4056) {
    if (!ar.ReadArray(g.m_arrPoints)) return false;
  } else {
    std::vector<std::uint8_t> flags1, flags2, flags3;
    std::vector<std::int32_t> flags4;
    if (version >= 3009 && !ar.ReadArray(flags1)) return false;
    if (version >= 4012 && !ar.ReadArray(flags2)) return false;
    if (version >= 4049 && !ar.ReadArray(flags4)) return false;
    if (version >= 4051 && !ar.ReadArray(flags3)) return false;
    // The values set the number of points. A flag list that is absent or shorter leaves 0 for the
    // remaining points, or 1 for flag4; surplus flags are ignored.
    g.m_arrPoints.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      DATENPUNKT& p = g.m_arrPoints[i];
      p.value = values[i];
      p.flag1 = i < flags1.size() ? flags1[i] : 0;
      p.flag2 = i < flags2.size() ? flags2[i] : 0;
      p.flag3 = i < flags3.size() ? flags3[i] : 0;
      p.flag4 = i < flags4.size() ? static_cast<std::uint8_t>(flags4[i] & 0xFF) : 1;
    }
  }
  *this = std::move(g);
  return true;
}

void CGraphData::GetValues(int start, double* values, int& count) const {
  const int points = GetPointCount();
  if (start < 0 || start >= points || count <= 0) {
    count = 0;
    return;
  }
  // With 100 points, start 90 and count 20, 10 values are delivered. Subtracting cannot overflow,
  // as start is already below points.
  const int delivered = std::min(count, points - start);
  const bool mg = m_strUnit == QLatin1String("mg");
  for (int i = 0; i < delivered; ++i) {
    const float raw = m_arrPoints[static_cast<std::size_t>(start + i)].value;
    const float scaled = m_fFactor * raw + m_fOffset;  // single precision, as the values were made
    // Only the mg scaling is done in double: factor 0.5, raw 4 and offset 1 give 3, or about
    // 305.91 for "mg".
    values[i] = mg ? static_cast<double>(scaled) * kMgScale : static_cast<double>(scaled);
  }
  count = delivered;
}
