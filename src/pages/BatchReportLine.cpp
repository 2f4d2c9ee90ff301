#include "pages/BatchReportLine.h"

#include <algorithm>

#include "core/UnitSystem.h"
#include "evaluation/BatchRow.h"
#include "reports/ReportValueFormat.h"

namespace {

// The part of a path after its last separator ('\\' as the program's own paths have it, or
// '/'); the whole path when it has none.
QString BatchLastComponent(const QString& path) {
  const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  return cut < 0 ? path : path.mid(cut + 1);
}

// The ID column: the file's ID, else its converted file name without ".TML".
QString BatchLineId(const BATCHARRAYDEF& row, const BATCHLINEFILE& file) {
  if (!file.strId.isEmpty()) return file.strId;
  QString name = BatchLastComponent(row.strConvertedPath);
  name.remove(QStringLiteral(".TML"));
  name.remove(QStringLiteral(".tml"));
  return name;
}

QStringList BatchLineStart(const BATCHARRAYDEF& row, const BATCHLINEFILE& file) {
  QStringList texts;
  texts.reserve(kBatchReportColumns);
  for (int i = 0; i < kBatchReportColumns; ++i) texts.append(QString());
  texts[0] = GetAccUnitName(GetReportUnit(RQ_ACCELERATION).nUnit);
  texts[1] = BatchLastComponent(row.strSourcePath);
  texts[2] = BatchLineId(row, file);
  return texts;
}

// The unit formats: six decimals, sign kept, an exact 0 as "0.000000" (with the user's separator).
QString BatchAcc(double v) { return FormatAccelerationValue(v, false, false, true, true); }
QString BatchSpeed(double v) { return FormatSpeedValue(v, false, false, true, true); }
QString BatchJerk(double v) { return FormatJerkValue(v, false, false, true, true); }
QString BatchDistance(double v) { return FormatDistanceValue(v, false, false, true, true); }
QString BatchSound(double v) { return FormatSoundValue(v, false, false, true, true); }
QString BatchFrequency(double v) { return FormatDecimal3(v, true); }
QString BatchTime(double v) { return FormatDecimal6(v); }

}  // namespace

QStringList BatchFailedRowLine(const BATCHARRAYDEF& row, const BATCHLINEFILE& file, const QString& text) {
  QStringList texts = BatchLineStart(row, file);
  texts[kBatchVerdictColumn] = text;
  return texts;
}

QStringList BatchTravelLine(const BATCHARRAYDEF& row, int travel, const BATCHLINEFILE& file, const QString& verdict) {
  QStringList c = BatchLineStart(row, file);
  c[kBatchVerdictColumn] = verdict;
  if (travel < 0 || travel >= kMaxTravels) return c;
  const CRideEvaluator& e = row.evaluator;
  const int t = travel;
  const TRAVELSTATS& s = e.m_stats;
  const VIBRATIONRESULT* v = e.m_vibration;
  auto pp = [&](int b) { return v[b].dMaxPkPk[t]; };
  auto op = [&](int b) { return v[b].dMax0Pk[t]; };
  auto a95 = [&](int b) { return v[b].dA95PkPk[t]; };

  c[16] = BatchDistance(s.dTravelDistance[t]);
  c[18] = BatchSpeed(s.dPeakSpeed[t]);
  c[19] = BatchSpeed(s.dV95[t]);

  // Peak-to-peak, 0-to-peak and A95 of one block (or the larger of two) into three columns.
  auto three = [&](int col, int b1, int b2, bool a95Second) {
    const double p = std::max(pp(b1), pp(b2)), o = std::max(op(b1), op(b2)), a = std::max(a95(b1), a95(b2));
    c[col] = BatchAcc(p);
    c[col + 1] = BatchAcc(a95Second ? a : o);
    c[col + 2] = BatchAcc(a95Second ? o : a);
  };
  three(20, VIB_RAW_X, VIB_RAW_X_ZONES, false);
  three(23, VIB_RAW_Y, VIB_RAW_Y_ZONES, false);
  three(26, VIB_RAW_Z, VIB_RAW_Z, false);
  three(29, VIB_RAW_Z_ZONES, VIB_RAW_Z_ZONES, false);
  three(32, VIB_RAW_X, VIB_RAW_X, false);
  three(35, VIB_RAW_Y, VIB_RAW_Y, false);
  three(38, VIB_RAW_Z, VIB_RAW_Z, false);
  three(41, VIB_WEIGHTED_X, VIB_WEIGHTED_X_ZONES, false);
  three(44, VIB_WEIGHTED_Y, VIB_WEIGHTED_Y_ZONES, false);
  three(47, VIB_WEIGHTED_Z, VIB_WEIGHTED_Z, false);
  three(50, VIB_WEIGHTED_Z_ZONES, VIB_WEIGHTED_Z_ZONES, false);
  three(53, VIB_WEIGHTED_X, VIB_WEIGHTED_X, false);
  three(56, VIB_WEIGHTED_Y, VIB_WEIGHTED_Y, false);
  three(59, VIB_WEIGHTED_Z, VIB_WEIGHTED_Z, false);
  // The 10 Hz columns give the A95 before the 0-to-peak value.
  three(62, VIB_FIR10_X, VIB_FIR10_X, true);
  three(65, VIB_FIR10_Y, VIB_FIR10_Y, true);
  three(68, VIB_FIR10_Z, VIB_FIR10_Z, true);

  // Spectral peaks: quantity q (1..6) is the group of 20 floats at (q − 1) × 20, frequencies of
  // slots 0..9 followed by their amplitudes.
  const float* peaks = e.m_fSpectralPeaks[t];
  auto slot = [&](int col, int q, int s0) {
    const float* group = peaks + (q - 1) * kSpectralPeakGroup;
    c[col] = BatchFrequency(group[s0]);
    c[col + 1] = BatchAcc(group[10 + s0]);
  };
  int col = 71;
  for (int q = 1; q <= 3; ++q)
    for (int s0 = 0; s0 < 4; ++s0, col += 2) slot(col, q, s0);
  for (int q = 4; q <= 6; ++q)
    for (int s0 = 0; s0 < 2; ++s0, col += 2) slot(col, q, s0);

  c[107] = BatchJerk(s.dPeakJerk[t]);
  c[108] = BatchAcc(s.dMaxAcc[t]);
  c[109] = BatchAcc(s.dA95Acc[t]);
  c[110] = BatchAcc(s.dMeanAcc[t]);
  c[111] = BatchAcc(s.dMaxDec[t]);
  c[112] = BatchAcc(s.dA95Dec[t]);
  c[113] = BatchAcc(s.dMeanDec[t]);
  c[114] = BatchSound(e.m_sound[t].dValue[SOUND_MAX_A]);
  c[115] = BatchSound(e.m_sound[t].dValue[SOUND_MEAN_A]);
  c[116] = BatchTime(peaks[120]);
  c[117] = BatchTime(peaks[122]);
  c[118] = BatchTime(peaks[121]);
  c[119] = file.strDate;
  // The highest peak below 1 Hz, frequency before amplitude.
  for (int q = 1, col2 = 143; q <= 6; ++q, col2 += 2) slot(col2, q, 5);
  return c;
}
