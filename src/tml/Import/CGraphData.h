#pragma once
// One graph record of the older inspection program, as its graph files hold them (read
// through a CArchiveExt), and its values.
//
// Record stream for file version V (numbers little-endian, texts and counts as CArchive):
//   factor f32, offset f32, attribute A i32, attribute B i32,
//   time step: f32 below 2028, f64 from 2028,
//   unit text, name text ("<name>\nart:<kind>"), second text,
//   attribute C i32, point count n i32, attribute D i32,
//   values: below 2023 n x f32; from 2023 to 4055 a counted f32 list; from 4056 none,
//   from 1008: attributes E and F, 2 x i32,
//   from 4056: a counted list of 8-byte points (f32 value, flags 1, 2, 3, 4);
//   up to 4055: counted lists of flag 1 (bytes, from 3009), flag 2 (bytes, from 4012),
//   flag 4 (i32, from 4049) and flag 3 (bytes, from 4051).
#include <QString>

#include <cstdint>
#include <vector>

class CArchive;

// One data point; 8 bytes as stored.
struct DATENPUNKT {
  float value = 0.0f;
  std::uint8_t flag1 = 0;
  std::uint8_t flag2 = 0;
  std::uint8_t flag3 = 0;
  std::uint8_t flag4 = 0;
};
static_assert(sizeof(DATENPUNKT) == 8);

class CGraphData {
public:
  // Scale of a graph whose unit is "mg" (exactly, in this letter case).
  static constexpr double kMgScale = 101.97162129779284;

  CGraphData();
  ~CGraphData();

  // Reads the next record of `ar` written with file version `version`. False when the
  // archive ends or the record is damaged; the graph is then unchanged.
  bool Serialize(CArchive& ar, int version);
  // Delivers up to `count` values from point `start` on: factor x value + offset in
  // single precision, x kMgScale for the unit "mg". `count` becomes the number delivered
  // (0 when `start` is not a point).
  void GetValues(int start, double* values, int& count) const;

  int GetPointCount() const noexcept { return static_cast<int>(m_arrPoints.size()); }

  int m_nKind = -1;
  std::vector<DATENPUNKT> m_arrPoints;
  double m_dTimeStep = 1.0;
  QString m_strUnit;
  float m_fOffset = 0.0f;
  float m_fFactor = 1.0f;
  QString m_strText2;
  QString m_strName;
  int m_nAttrA = 0;
  int m_nAttrB = 0;
  int m_nAttrAInit = 0;
  int m_nAttrBInit = 0;
  int m_nAttrC = 255;
  int m_nAttrD = 1;
  int m_nAttrE = 0;
  int m_nAttrF = 0;
};
