/*
 * Runs the evaluation that belongs to a test code on the channel rows and leaves the outcome in
 * that kind's result block and the verdicts. Rows are made by AllocChannel and read through Row,
 * which gives null for an empty one. Acceleration evaluations start from copies of the rows as
 * loaded, so that running one again does not work on its own earlier changes. The hydraulic peak
 * and mean read the smoothed pressure in row 21, which must be there before Evaluate is called.
 */
#include "nadr/eval/CNadrEval.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "nadr/eval/NadrFirDesigns.h"
#include "nadr/files/NadrTestTypes.h"

namespace {

// Only these rows are put back before an acceleration evaluation; changes to another row last into
// the next run.
constexpr std::array<int, 4> kRescaledAccelRows{0, 6, 7, 8};

bool IsAccelerationTest(std::uint8_t code) noexcept {
  return code == NADRTEST_EMERGENCY_BRAKE || code == NADRTEST_SAFETIES || code == NADRTEST_BUFFER ||
         code == NADRTEST_MACHINE_BRAKE || code == NADRTEST_UIM;
}

}  // namespace

CNadrEval::CNadrEval()
    : fir1000(NadrFir1000().coefficients.data()),
      fir1000Taps(NadrFir1000().taps),
      fir6000(NadrFir6000().coefficients.data()),
      fir6000Taps(NadrFir6000().taps) {}

double CNadrEval::SuspensionRatio(int suspIn, int suspOut) noexcept {
  // A zero on either side counts as 1, which also keeps the divisor from being 0. The division is
  // in whole numbers: 4 and 2 give 2.0, 3 and 2 give 1.0.
  return static_cast<double>((suspIn == 0 ? 1 : suspIn) / (suspOut == 0 ? 1 : suspOut));
}

bool CNadrEval::AllocChannel(int row, int count, double interval) {
  assert(row >= 0 && row < kNadrRows);
  const auto r = static_cast<std::size_t>(row);
  // The count drops to 0 first, so that after a failure Row gives null instead of a pointer to
  // samples that are gone.
  channels.rowCount[r] = 0;
  if (count < 0) {
    channels.rows[r] = {};
    return false;
  }
  // A row made again (the next load, an evaluation run again) keeps its buffer when it is
  // large enough.
  try {
    // This sets every sample to 0, also in a buffer used before, so nothing of the former content
    // shows through.
    channels.rows[r].assign(static_cast<std::size_t>(count), 0.0);
  } catch (const std::bad_alloc&) {
    channels.rows[r] = {};
    return false;
  }
  channels.rowCount[r] = count;
  channels.rowInterval[r] = interval;
  return true;
}

double* CNadrEval::Row(int row) noexcept {
  assert(row >= 0 && row < kNadrRows);
  const auto r = static_cast<std::size_t>(row);
  return channels.rowCount[r] > 0 ? channels.rows[r].data() : nullptr;
}

const double* CNadrEval::Row(int row) const noexcept { return const_cast<CNadrEval*>(this)->Row(row); }

void CNadrEval::KeepLoadedAccelRows() {
  m_loadedAccel.clear();
  try {
    for (int row : kRescaledAccelRows) {
      const auto r = static_cast<std::size_t>(row);
      m_loadedAccel.push_back({row, channels.rows[r], channels.rowCount[r], channels.rowInterval[r]});
    }
  } catch (const std::bad_alloc&) {
    // Copies are kept for all the rows or for none, as a partial set would later mix restored rows
    // with changed ones.
    m_loadedAccel.clear();
  }
}

void CNadrEval::StartFromLoadedAccelRows() {
  // The first acceleration evaluation after loading sees the rows as loaded and keeps them.
  if (!m_loadedAccelKept) {
    KeepLoadedAccelRows();
    m_loadedAccelKept = true;
    return;
  }
  for (const LOADEDROW& loaded : m_loadedAccel) {
    const auto r = static_cast<std::size_t>(loaded.row);
    // With equal sizes the samples are copied into the existing buffer, which needs no memory and
    // cannot fail.
    if (channels.rows[r].size() == loaded.samples.size()) {
      std::copy(loaded.samples.begin(), loaded.samples.end(), channels.rows[r].begin());
    } else {
      try {
        channels.rows[r] = loaded.samples;
      } catch (const std::bad_alloc&) {
        // A row that cannot be restored is emptied, so the evaluation finds it missing instead of
        // reading changed samples; the other rows are still restored.
        channels.rows[r] = {};
        channels.rowCount[r] = 0;
        continue;
      }
    }
    channels.rowCount[r] = loaded.count;
    channels.rowInterval[r] = loaded.interval;
  }
}

void CNadrEval::SetAllVerdicts(bool passed) noexcept {
  verdictA17 = passed;
  verdictEN81 = passed;
  verdictSS550 = passed;
}

bool CNadrEval::EvaluateHydraulicPeak(HYDPEAKRESULT& block) {
  // A return here leaves the block as it was; only past this check is its former result marked
  // invalid.
  if (!paramsSet || channels.rowCount[21] <= 0) return false;
  block.valid = false;
  // A recording shorter than the smoothing has no smoothed pressure to take the peak of.
  if (HydraulicRecordingTooShort(NADRTEST_OVER_PRESSURE_SWITCH)) return false;
  const int n = std::min(channels.rowCount[19], channels.rowCount[21]);
  const double* smoothed = Row(21);
  double peak = 0.0;
  // The peak starts from 0, so pressures of −3 and −1 give 0, and a NaN is passed over because max
  // keeps its first argument.
  for (int i = 0; i < n; ++i) peak = std::max(peak, smoothed[i]);
  block.peak = peak;
  block.valid = true;
  SetAllVerdicts(true);
  return true;
}

bool CNadrEval::EvaluateHydraulicMean(HYDMEANRESULT& block) {
  // The mean runs over the pressure row's samples that the smoothed row holds; without one
  // there is nothing to divide by.
  const int n = std::min(channels.rowCount[19], channels.rowCount[21]);
  if (!paramsSet || channels.rowCount[21] <= 0 || n <= 0) return false;
  block.valid = false;
  // The same code is passed for both kinds that share this function, so one length limit applies
  // to them.
  if (HydraulicRecordingTooShort(NADRTEST_STATIC_PRESSURE)) return false;
  const double* smoothed = Row(21);
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += smoothed[i];
  block.mean = sum / n;
  block.valid = true;
  SetAllVerdicts(true);
  return true;
}

bool CNadrEval::Evaluate(std::uint8_t code) {
  // This must come before the switch, as the evaluations read the rows directly. Traction and the
  // hydraulic kinds take the rows as they stand.
  if (IsAccelerationTest(code)) StartFromLoadedAccelRows();
  switch (code) {
    case NADRTEST_OVER_PRESSURE_SWITCH: return EvaluateHydraulicPeak(hydOverPressure);
    case NADRTEST_PRESSURE_RELIEF_VALVE: return EvaluateHydraulicPeak(hydReliefValve);
    case NADRTEST_RELEVELLING: return EvaluateHydraulicPeak(hydRelevelling);
    case NADRTEST_HAND_PUMP_RELIEF_VALVE: return EvaluateHandPumpRelief();
    case NADRTEST_RUPTURE_VALVE: return EvaluateHydraulicDrop(hydRuptureValve);
    case NADRTEST_ONE_WAY_RESTRICTOR: return EvaluateHydraulicDrop(hydRestrictor);
    case NADRTEST_PIPE_RUPTURE_SAFETY: return EvaluateHydraulicDrop(hydPipeRupture);
    case NADRTEST_SYSTEM_PRESSURE: return EvaluateHydraulicResistance();
    case NADRTEST_STATIC_PRESSURE: return EvaluateHydraulicMean(hydStaticPressure);
    case NADRTEST_WEIGHT_BY_PRESSURE: return EvaluateHydraulicMean(hydWeightByPressure);
    case NADRTEST_SAFETIES: return EvaluateSafeties();
    case NADRTEST_TRACTION:
      // The checks run left to right, so the evaluation is reached only with both rows filled, and
      // the smaller count keeps it within the shorter one.
      return paramsSet && Row(3) != nullptr && Row(1) != nullptr &&
             EvaluateTraction(Row(3), Row(1), std::min(channels.rowCount[1], channels.rowCount[3]), traction,
                              channels.rowInterval[1], numbers.weightCar, numbers.weightCW, numbers.ratedLoad,
                              numbers.ratedSpeed);
    case NADRTEST_BUFFER: return EvaluateBuffer();
    case NADRTEST_MACHINE_BRAKE: return EvaluateBrake();
    case NADRTEST_EMERGENCY_BRAKE:
      // The machine brake's evaluation serves here too, with the verdicts added only for a valid
      // result. True is returned even when the block is not valid, so callers must look at
      // brake.valid as well.
      if (!EvaluateBrake()) return false;
      if (brake.valid) UpdateBrakeVerdicts();
      return true;
    case NADRTEST_UIM: return EvaluateUim();
    default: return false;
  }
}
