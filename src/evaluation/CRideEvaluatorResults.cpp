// CRideEvaluator: what the views and reports read of an evaluation: result texts in the
// display units, marked peaks, values at a time, the up and down averages, spectral maxima,
// and the decimation of the high-rate channel.
#include <algorithm>
#include <cmath>
#include <array>
#include <span>
#include <vector>

#include <emmintrin.h>

#include "core/LanguageStrings.h"
#include "evaluation/CRideEvaluator.h"
#include "evaluation/QuantityUnits.h"
#include "evaluation/FftAnalysis.h"

namespace {

// UI string ids of the result texts.
constexpr int kTextStart = 297;        // "Start"
constexpr int kTextStop = 298;         // "Stop"
constexpr int kTextConst = 320;        // "Const."
constexpr int kTextNonConst = 321;     // "Non-const."
constexpr int kTextConstSpeed = 359;   // "Constant travel"
// The captions of the result texts, with the values as %1, %2, ...
constexpr int kTextBlock = 1390;        // "Max Pk/Pk: %1 A95: %2 0-Pk: %3"
constexpr int kTextSpeed = 1391;        // "Max: %1 V95: %2"
constexpr int kTextMax = 1392;          // "Max: %1"
constexpr int kTextPhase = 1393;        // "Max: %1 A95: %2 Avg: %3"
constexpr int kTextSound = 1394;        // "L Aleq: %1 Max: %2"
constexpr int kTextMaxAvg = 1395;       // "Max: %1 Avg: %2"

// Decimals of the result texts by display unit index; an index beyond a row uses `other`.
struct TEXTDECIMALS {
  std::array<int, 6> byUnit;
  int units;
  int other;
  int For(int unit) const { return unit >= 0 && unit < units ? byUnit[unit] : other; }
};
constexpr TEXTDECIMALS kAccPeakDecimals{{3, 1, 4, 1, 1, 2}, 6, 1};
constexpr TEXTDECIMALS kAccPhaseDecimals{{2, 0, 3, 0, 0, 1}, 6, 0};
constexpr TEXTDECIMALS kSpeedDecimals{{2, 1, 0, 0, 3, 3}, 6, 0};
constexpr TEXTDECIMALS kDistanceDecimals{{2, 1, 0, 1}, 4, 0};
constexpr TEXTDECIMALS kJerkDecimals{{2, 1, 0}, 3, 0};

// The VIBRATIONRESULT block behind the marks and texts of a quantity; -1 for none.
int BlockOfQuantity(int quantity) {
  switch (quantity) {
    case RIDEQ_ACC_X: return VIB_RAW_X;
    case RIDEQ_ACC_Y: return VIB_RAW_Y;
    case RIDEQ_ACC_Z: return VIB_RAW_Z;
    case RIDEQ_WEIGHTED_X: return VIB_WEIGHTED_X;
    case RIDEQ_WEIGHTED_Y: return VIB_WEIGHTED_Y;
    case RIDEQ_LP10_X: return VIB_FIR10_X;
    case RIDEQ_LP10_Y: return VIB_FIR10_Y;
    case RIDEQ_LP10_Z: return VIB_FIR10_Z;
    case RIDEQ_FIR_X: return VIB_FIR_X;
    case RIDEQ_FIR_Y: return VIB_FIR_Y;
    case RIDEQ_FIR_Z: return VIB_FIR_Z;
    default: return -1;
  }
}

// Stop-phase maximum, A95 and mean of the axis of a quantity (0 X, 1 Y, 2 Z); -1 for none.
int StopAxisOfQuantity(int quantity) {
  switch (quantity) {
    case RIDEQ_ACC_X: case RIDEQ_LP10_X: case RIDEQ_FIR_X: return 0;
    case RIDEQ_ACC_Y: case RIDEQ_LP10_Y: case RIDEQ_FIR_Y: return 1;
    case RIDEQ_ACC_Z: case RIDEQ_LP10_Z: case RIDEQ_FIR_Z: return 2;
    default: return -1;
  }
}

}  // namespace

bool CRideEvaluator::IsVibrationBlockComputed(int nBlock) const {
  if (nBlock < 0 || nBlock >= VIBRATIONBLOCK_COUNT) return false;
  const bool fir10 = nBlock >= VIB_FIR10_X && nBlock <= VIB_FIR10_Y_ZONES;
  return !fir10 || std::find(m_incompleteResults.begin(), m_incompleteResults.end(), RIDEERR_FIR10) ==
                       m_incompleteResults.end();
}

double CRideEvaluator::GetTravelValue(int nSlot, int nValue) const {
  const double* values = TravelValueArray(m_stats, nValue);
  if (values == nullptr || nSlot < 0 || nSlot >= kMaxTravels) return 0.0;
  return values[nSlot];
}

QString CRideEvaluator::FormatTravelResult(int nSlot, int nQuantity, bool bStopValues) const {
  if (!m_bValid || nSlot < 0 || nSlot >= std::min(m_nTravels, kMaxTravels)) return QString();
  const int unit = GetQuantityUnitIndex(nQuantity);
  const double factor = GetQuantityUnitFactor(nQuantity);
  auto value = [&](double v, int decimals) { return FormatResultValue(v * factor, decimals); };
  auto travelValue = [&](int index, int decimals) {
    return value(GetTravelValue(nSlot, index), decimals);
  };
  const int peak = kAccPeakDecimals.For(unit);
  const int phase = kAccPhaseDecimals.For(unit);
  // "Max Pk/Pk: … A95: … 0-Pk: …" of a vibration block.
  auto blockText = [&](int block) {
    const VIBRATIONRESULT& v = m_vibration[block];
    return UiTextOfId(kTextBlock)
        .arg(value(v.dMaxPkPk[nSlot], peak), value(v.dA95PkPk[nSlot], peak),
             value(v.dMax0Pk[nSlot], peak));
  };
  // "Max: … A95: … Avg: …" of the start (0) or stop (1) phase of an axis's values.
  auto phaseText = [&](int maxValue, int a95Value, int meanValue) {
    return UiTextOfId(kTextPhase)
        .arg(travelValue(maxValue, phase), travelValue(a95Value, phase), travelValue(meanValue, phase));
  };

  QString text;
  switch (nQuantity) {
    case RIDEQ_ACC_X: case RIDEQ_ACC_Y: case RIDEQ_ACC_Z: case RIDEQ_WEIGHTED_X:
    case RIDEQ_WEIGHTED_Y: case RIDEQ_LP10_X: case RIDEQ_LP10_Y: case RIDEQ_LP10_Z:
    case RIDEQ_FIR_X: case RIDEQ_FIR_Y: case RIDEQ_FIR_Z:
      // A block the evaluation could not compute shows nothing rather than zeros.
      if (IsVibrationBlockComputed(BlockOfQuantity(nQuantity)))
        text = blockText(BlockOfQuantity(nQuantity));
      break;
    case RIDEQ_WEIGHTED_Z:
      text = QStringLiteral("%1 %2        %3 %4")
                 .arg(UiTextOfId(kTextConst), blockText(VIB_WEIGHTED_Z),
                      UiTextOfId(kTextNonConst), blockText(VIB_WEIGHTED_Z_ZONES));
      break;
    case RIDEQ_SPEED: {
      const int d = kSpeedDecimals.For(unit);
      text = UiTextOfId(kTextSpeed)
                 .arg(travelValue(TV_PEAK_SPEED, d), travelValue(TV_V95, d));
      break;
    }
    case RIDEQ_DISTANCE:
      text = UiTextOfId(kTextMax)
                 .arg(travelValue(TV_TRAVEL_DISTANCE, kDistanceDecimals.For(unit)));
      break;
    case RIDEQ_VERTICAL:
      text = QStringLiteral("%1 %2 | %3  %4")
                 .arg(UiTextOfId(kTextStart), phaseText(TV_MAX_ACC, TV_A95_ACC, TV_MEAN_ACC),
                      UiTextOfId(kTextStop), phaseText(TV_MAX_DEC, TV_A95_DEC, TV_MEAN_DEC));
      break;
    case RIDEQ_JERK:
      text = UiTextOfId(kTextMax).arg(travelValue(TV_PEAK_JERK, kJerkDecimals.For(unit)));
      break;
    case RIDEQ_SOUND: {
      const SOUNDRESULT& sound = m_sound[nSlot];
      text = QStringLiteral("%1: %2 %3")
                 .arg(UiTextOfId(kTextConstSpeed), FormatResultValue(sound.dValue[SOUND_MAX_A], 1),
                      UiTextOfId(kTextSound).arg(FormatResultValue(sound.dValue[SOUND_MEAN_A], 1),
                                                 FormatResultValue(sound.dValue[SOUND_MAX_D], 1)));
      break;
    }
    case RIDEQ_ISO_VECTOR: {
      const ISOSEGMENT& segment = m_stats.isoSegment[nSlot];
      text = UiTextOfId(kTextMaxAvg)
                 .arg(value(segment.dMax, peak), value(segment.dMean, peak));
      break;
    }
    default:
      return QString();
  }

  const int axis = StopAxisOfQuantity(nQuantity);
  if (bStopValues && axis >= 0) {
    if (!text.isEmpty()) text += QStringLiteral(" | ");
    text += QStringLiteral("%1  %2").arg(UiTextOfId(kTextStop),
                                         phaseText(TV_MAX_DEC_X + axis, TV_A95_DEC_X + axis, TV_MEAN_DEC_X + axis));
  }
  return text;
}

std::vector<int32_t> CRideEvaluator::PeakMarks(int nQuantity) const {
  std::vector<int32_t> marks;
  if (!m_bValid || m_nMode == RIDEEVAL_ISO_WM || m_nMode == RIDEEVAL_ISO_WH) return marks;
  const int travels = std::clamp(m_nTravels, 0, kMaxTravels);
  // Only travels (and blocks) with a peak-to-peak value are marked, in travel order, so the
  // marks follow one another without gaps.
  for (int t = 0; t < travels; ++t) {
    if (nQuantity == RIDEQ_WEIGHTED_Z) {
      const VIBRATIONRESULT& inside = m_vibration[VIB_WEIGHTED_Z];
      const VIBRATIONRESULT& zones = m_vibration[VIB_WEIGHTED_Z_ZONES];
      if (zones.dMaxPkPk[t] != 0.0) marks.push_back(zones.nMaxPkPkMin[t]);
      if (inside.dMaxPkPk[t] != 0.0) {
        marks.push_back(inside.nMaxPkPkMax[t]);
        marks.push_back(inside.nMaxPkPkMin[t]);
      }
      if (zones.dMaxPkPk[t] != 0.0) marks.push_back(zones.nMaxPkPkMax[t]);
    } else if (nQuantity == RIDEQ_SOUND) {
      if (m_sound[t].nMaxIndexA != 0) marks.push_back(m_sound[t].nMaxIndexA);
    } else if (const int block = BlockOfQuantity(nQuantity); block >= 0) {
      const VIBRATIONRESULT& v = m_vibration[block];
      if (v.dMaxPkPk[t] != 0.0) {
        marks.push_back(v.nMaxPkPkMin[t]);
        marks.push_back(v.nMaxPkPkMax[t]);
      }
    }
  }
  return marks;
}

int CRideEvaluator::GetPeakCount(int nQuantity) const {
  return static_cast<int>(PeakMarks(nQuantity).size());
}

void CRideEvaluator::GetPeak(int nPeak, int nQuantity, double& dTime, double& dValue) const {
  dTime = 0.0;
  dValue = 0.0;
  const std::vector<int32_t> marks = PeakMarks(nQuantity);
  if (nPeak < 0 || nPeak >= static_cast<int>(marks.size()) || marks[nPeak] < 0) return;
  const uint32_t sample = static_cast<uint32_t>(marks[nPeak]);
  dTime = sample * m_dSamplePeriod;
  // Every marked quantity but the sound level is an acceleration.
  const double factor = nQuantity == RIDEQ_SOUND ? 1.0 : GetQuantityUnitFactor(RIDEQ_ACC_X);
  dValue = GetValue(nQuantity, sample) * factor;
}

double CRideEvaluator::GetValueAtTime(double dTime, int nQuantity) const {
  const double index = std::trunc(dTime / GetSamplePeriod(nQuantity));
  if (!(index >= 0.0) || index >= 4294967296.0) return 0.0;
  return GetValue(nQuantity, static_cast<uint32_t>(index));
}

int CRideEvaluator::CountTravelsGoing(bool up) const {
  const int travels = std::clamp(m_nTravels, 0, kMaxTravels);
  return static_cast<int>(std::count_if(m_stats.dPeakSpeed, m_stats.dPeakSpeed + travels,
                                        [up](double v) { return up ? v > 0.0 : v < 0.0; }));
}

int CRideEvaluator::CountUpTravels() const { return m_bValid ? CountTravelsGoing(true) : 0; }

int CRideEvaluator::CountDownTravels() const { return m_bValid ? CountTravelsGoing(false) : 0; }

namespace {

// Applies op(slot field, travel field) to every per-travel result of two slots.
template <class DOUBLEOP, class INTOP, class FLOATOP>
void ForEachTravelResult(TRAVELSTATS& stats, VIBRATIONRESULT (&blocks)[VIBRATIONBLOCK_COUNT],
                         SOUNDRESULT* sound, float (*spectral)[kSpectralPeakFloats], int slot,
                         int travel, DOUBLEOP onDouble, INTOP onInt, FLOATOP onFloat) {
  for (int v = 0; v < TRAVELVALUE_COUNT; ++v)
    if (double* values = TravelValueArray(stats, v)) onDouble(values[slot], values[travel]);
  for (VIBRATIONRESULT& b : blocks) {
    onInt(b.nPkPkCount[slot], b.nPkPkCount[travel]);
    onDouble(b.dMaxPkPk[slot], b.dMaxPkPk[travel]);
    onInt(b.nMaxPkPkMin[slot], b.nMaxPkPkMin[travel]);
    onInt(b.nMaxPkPkMax[slot], b.nMaxPkPkMax[travel]);
    onDouble(b.dMax0Pk[slot], b.dMax0Pk[travel]);
    onInt(b.nMax0Pk[slot], b.nMax0Pk[travel]);
    onDouble(b.dA95PkPk[slot], b.dA95PkPk[travel]);
  }
  for (int k = 0; k < SOUND_VALUE_COUNT; ++k)
    onDouble(sound[slot].dValue[k], sound[travel].dValue[k]);
  onInt(sound[slot].nMaxIndexA, sound[travel].nMaxIndexA);
  for (int k = 0; k < kSpectralPeakFloats; ++k) onFloat(spectral[slot][k], spectral[travel][k]);
}

}  // namespace

void CRideEvaluator::AddTravelToSlot(int nTravel, int nSlot) {
  if (nTravel < 0 || nTravel >= kMaxTravels || nSlot < 0 || nSlot >= kMaxTravels) return;
  ForEachTravelResult(
      m_stats, m_vibration, m_sound, m_fSpectralPeaks, nSlot, nTravel,
      [](double& sum, double v) { sum += std::fabs(v); },
      [](int32_t& sum, int32_t v) {
        sum = static_cast<int32_t>(std::trunc(static_cast<double>(sum) +
                                              std::fabs(static_cast<double>(v))));
      },
      [](float& sum, float v) { sum += std::fabs(v); });
}

void CRideEvaluator::DivideTravelSlot(int nSlot, int nCount) {
  if (nSlot < 0 || nSlot >= kMaxTravels || nCount == 0) return;
  const double c = nCount;
  ForEachTravelResult(
      m_stats, m_vibration, m_sound, m_fSpectralPeaks, nSlot, nSlot,
      [c](double& v, double) { v /= c; },
      [nCount](int32_t& v, int32_t) { v /= nCount; },
      [c](float& v, float) { v = static_cast<float>(v / c); });
}

void CRideEvaluator::BuildTravelAverages() {
  int slot = std::clamp(m_nTravels, 0, kMaxTravels);
  const int travels = slot;
  for (const bool up : {true, false}) {
    const int count = CountTravelsGoing(up);
    if (count <= 0 || slot >= kMaxTravels) continue;
    ResetTravelResult(slot);
    for (int t = 0; t < travels; ++t)
      if (up ? m_stats.dPeakSpeed[t] > 0.0 : m_stats.dPeakSpeed[t] < 0.0) AddTravelToSlot(t, slot);
    DivideTravelSlot(slot, count);
    ++slot;
  }
}

namespace {

constexpr int kPeakSlots = 10;

// The number of bins of a spectrum of N/2 bins (N-point blocks at sample period dt > 0) from bin
// 0 up to the first whose frequency k / (N dt) lies outside [dLowest, dHighest]. The frequencies
// grow with k from f(0) = 0, so once bin 0 lies inside (dLowest <= 0), every later bin is above
// dLowest too and the bins inside are those up to the last at or below dHighest: a bisection
// finds it.
int BinsInsideWindow(int N, double dt, double dLowest, double dHighest) {
  auto inside = [&](int k) {
    const double f = k / (N * dt);
    return f >= dLowest && f <= dHighest;
  };
  if (N / 2 < 1 || !inside(0)) return 0;
  int low = 1, high = N / 2;  // the first bin outside lies in low .. high (high: none)
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (inside(middle))
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

// The largest values of blocks of kBinBlock bins of a spectrum, so that a search for a bin
// above a value passes over every block whose largest value is not above it.
constexpr int kBinBlock = 32;

class CBinBlocks {
 public:
  // The blocks of spectrum[0 .. bins − 1] (NaNs passed over: a block of NaNs has −inf).
  CBinBlocks(const double* spectrum, int bins) : m_spectrum(spectrum), m_bins(bins) {
    m_largest.resize(static_cast<size_t>((bins + kBinBlock - 1) / kBinBlock));
    for (size_t b = 0; b < m_largest.size(); ++b) {
      const int first = static_cast<int>(b) * kBinBlock, end = std::min(first + kBinBlock, bins);
      int k = first;
      double largest = -HUGE_VAL;
      if (end - first == kBinBlock) {
        // maxpd keeps its second operand when the first is NaN.
        __m128d m0 = _mm_set1_pd(-HUGE_VAL), m1 = m0, m2 = m0, m3 = m0;
        for (; k < end; k += 8) {
          m0 = _mm_max_pd(_mm_loadu_pd(spectrum + k), m0);
          m1 = _mm_max_pd(_mm_loadu_pd(spectrum + k + 2), m1);
          m2 = _mm_max_pd(_mm_loadu_pd(spectrum + k + 4), m2);
          m3 = _mm_max_pd(_mm_loadu_pd(spectrum + k + 6), m3);
        }
        const __m128d m = _mm_max_pd(_mm_max_pd(m0, m1), _mm_max_pd(m2, m3));
        largest = std::max(_mm_cvtsd_f64(m), _mm_cvtsd_f64(_mm_unpackhi_pd(m, m)));
      }
      for (; k < end; ++k) largest = spectrum[k] > largest ? spectrum[k] : largest;
      m_largest[b] = largest;
    }
  }

  // The first bin from k on whose value is above `floor` (NaN never is), else bins.
  int NextAbove(int k, double floor) const {
    while (k < m_bins) {
      if (k % kBinBlock == 0 && !(m_largest[static_cast<size_t>(k / kBinBlock)] > floor)) {
        k += kBinBlock;
        continue;
      }
      if (m_spectrum[k] > floor) return k;
      ++k;
    }
    return m_bins;
  }

 private:
  const double* m_spectrum;
  int m_bins;
  std::vector<double> m_largest;
};

// nCount peaks from slot nFirstSlot on between two frequencies, in a spectrum of N/2 bins
// (N-point blocks at sample period dt > 0).
void PickSpectralPeaks(const double* spectrum, int N, double dt, int nCount, int nFirstSlot, double dLowest,
                       double dHighest, double dMinDistance, float* pGroup) {
  // The bins inside the frequency window, from the lowest up to the first one outside.
  const int bins = BinsInsideWindow(N, dt, dLowest, dHighest);
  auto frequency = [&](int k) { return k / (N * dt); };
  double freq[kPeakSlots], amp[kPeakSlots];
  for (int slot = 0; slot < kPeakSlots; ++slot) {
    freq[slot] = -999999.0;
    amp[slot] = -1.0;
  }
  const int first = nFirstSlot;
  const int last = first + nCount;
  const CBinBlocks blocks(spectrum, bins);
  for (int slot = first; slot < last; ++slot) {
    for (int k = blocks.NextAbove(0, amp[slot]); k < bins; k = blocks.NextAbove(k + 1, amp[slot])) {
      // The first slot takes the largest bin; every further one the largest bin at least the
      // minimum distance away from the peaks of the slots before it.
      bool apart = true;
      for (int other = first; other < slot && apart; ++other)
        apart = std::fabs(frequency(k) - freq[other]) >= dMinDistance;
      if (!apart) continue;
      freq[slot] = frequency(k);
      amp[slot] = spectrum[k];
    }
  }
  for (int slot = first; slot < last; ++slot) {
    const bool found = amp[slot] != -1.0;
    pGroup[slot] = found ? static_cast<float>(freq[slot]) : 0.0f;
    pGroup[kPeakSlots + slot] = found ? static_cast<float>(amp[slot]) : 0.0f;
  }
}

}  // namespace

bool CRideEvaluator::FindSpectralPeaks(int nQuantity, float* pGroup, int nCount, int nFirstSlot,
                                       double dStart, double dEnd, double dMinDistance,
                                       double dLowest, double dHighest) const {
  if (nCount < 0 || nFirstSlot < 0 || nFirstSlot + nCount > kPeakSlots) return false;
  SPECTRALPEAKWORK work;
  const PEAKSEARCH search{nCount, nFirstSlot, dLowest, dHighest};
  return SpectralPeaksOf(nQuantity, pGroup, std::span<const PEAKSEARCH>(&search, 1), dStart, dEnd, dMinDistance,
                         work);
}

bool CRideEvaluator::FindTravelSpectralPeaks(int nQuantity, float* pGroup, double dStart, double dEnd,
                                             double dMinDistance, SPECTRALPEAKWORK& work) const {
  static constexpr PEAKSEARCH kSearches[] = {{5, 0, 0.0, 99999.0}, {1, 5, 0.0, 1.0}};
  return SpectralPeaksOf(nQuantity, pGroup, kSearches, dStart, dEnd, dMinDistance, work);
}

bool CRideEvaluator::SpectralPeaksOf(int nQuantity, float* pGroup, std::span<const PEAKSEARCH> searches,
                                     double dStart, double dEnd, double dMinDistance,
                                     SPECTRALPEAKWORK& work) const {
  const double dt = m_dSamplePeriod;
  if (pGroup == nullptr || !std::isfinite(dt) || !(dt > 0.0)) return false;
  const double first = std::trunc(dStart / dt);
  const double end = std::min(std::trunc(dEnd / dt), static_cast<double>(GetCount(nQuantity)));
  if (!(first >= 0.0) || !(end > first)) return false;
  const uint32_t i0 = static_cast<uint32_t>(first);
  const int n = static_cast<int>(std::min(end - first, 2147483647.0));

  for (const PEAKSEARCH& search : searches)
    for (int slot = search.nFirstSlot; slot < kPeakSlots; ++slot) pGroup[kPeakSlots + slot] = 0.0f;
  int N = 1;
  while (N * 2 <= n && N * 2 <= 8192) N *= 2;
  if (N < 2) return false;

  work.spectrum.resize(static_cast<size_t>(N));
  // The range lies within the quantity's count: a stored quantity is read where it is, a
  // derived one is worked out into the buffer.
  const double* samples = nullptr;
  switch (nQuantity) {
    case RIDEQ_ACC_X: samples = m_pAccX.get() + i0; break;
    case RIDEQ_ACC_Y: samples = m_pAccY.get() + i0; break;
    case RIDEQ_ACC_Z: samples = m_pAccZ.get() + i0; break;
    case RIDEQ_WEIGHTED_X: samples = m_pWeightedX.get() + i0; break;
    case RIDEQ_WEIGHTED_Y: samples = m_pWeightedY.get() + i0; break;
    case RIDEQ_WEIGHTED_Z: samples = m_pWeightedZ.get() + i0; break;
    default: {
      work.samples.resize(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) work.samples[i] = GetValue(nQuantity, i0 + static_cast<uint32_t>(i));
      samples = work.samples.data();
    }
  }
  if (ComputeWelchSpectrum(samples, n, N, work.spectrum.data(), SPECTRUM_AMPLITUDE, dt, work.welch) < 0)
    return true;
  for (const PEAKSEARCH& search : searches)
    PickSpectralPeaks(work.spectrum.data(), N, dt, search.nCount, search.nFirstSlot, search.dLowest, search.dHighest,
                      dMinDistance, pGroup);
  return true;
}

bool CRideEvaluator::DecimateHighRateChannel(int nFactor) {
  if (nFactor < 1 || nFactor > 6 || m_nAllocated == 0) return false;
  const uint64_t n = m_nAllocated;
  for (uint64_t i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int j = 0; j < nFactor; ++j) sum += m_pAccZFast[i * nFactor + j];
    m_pAccZ[i] = sum / nFactor;
  }
  m_nCountZ = m_nAllocated;
  return true;
}
