/*
 * Judges one travel of an evaluated ride: its vibration, jerk, acceleration and deceleration
 * figures against the project's limits, then its peak speed against a window around the rated
 * speed. Every limit comparison goes through one helper, so a switched-off limit and a broken
 * value mean the same in each. The speed is looked at only when no limit has failed.
 */
#include "pages/BatchTravelLimits.h"

#include <cmath>
#include <initializer_list>

namespace {

// Indexes of the limits this check uses in LIMITSETDEF::limits (the order of table Limits).
enum BATCHLIMIT : int {
  // These values index the limits array directly, so they must follow its order; the gaps are
  // entries that are not read here.
  BL_MAXHORVIB_RAW = 0,
  BL_MAXVERVIBCONST_RAW = 1,
  BL_MAXHORA95_RAW = 3,
  BL_MAXVERA95CONST_RAW = 4,
  BL_MAXHORVIB_ISO = 8,
  BL_MAXVERVIBCONST_ISO = 9,
  BL_MAXVERVIBNCONST_ISO = 10,
  BL_MAXHORA95_ISO = 11,
  BL_MAXVERA95CONST_ISO = 12,
  BL_MAXVERA95NCONST_ISO = 13,
  BL_MAXJERK = 15,
  BL_MAXACC = 16,
  BL_MAXDEC = 17,
};

// True when the check of `values` against `limit` fails: a value above the limit, or a value
// that is not finite. A limit of 0 (or one that is not finite) skips the check.
bool BatchLimitExceeded(double limit, std::initializer_list<double> values) {
  // A limit of 0 wins over a broken value: NaN passes against 0 but fails against 15. A value
  // equal to its limit passes.
  if (limit == 0.0 || !std::isfinite(limit)) return false;
  for (double value : values) {
    // NaN compares false with everything, so without the finite test it would count as within the
    // limit.
    if (!std::isfinite(value) || value > limit) return true;
  }
  return false;
}

}  // namespace

int CheckBatchTravelLimits(const CRideEvaluator& evaluator, int travel, const PROJECTRECORD& project,
                           bool use10HzSource) {
  // Asked before the travel index, so a project without a limit set gives NONE even for an index
  // out of range.
  if (project.limitID < 0) return BATCHVERDICT_NONE;
  if (travel < 0 || travel >= kMaxTravels) return BATCHVERDICT_NG;
  const auto& limits = project.limitSet.limits;
  const VIBRATIONRESULT* vib = evaluator.m_vibration;
  const TRAVELSTATS& stats = evaluator.m_stats;
  const int t = travel;
  // Only the unweighted figures change their source; the ISO limits read the weighted blocks
  // either way.
  const int srcX = use10HzSource ? VIB_FIR10_X : VIB_RAW_X;
  const int srcY = use10HzSource ? VIB_FIR10_Y : VIB_RAW_Y;
  const int srcZ = use10HzSource ? VIB_FIR10_Z : VIB_RAW_Z;

  // Jerk, acceleration and deceleration are compared as magnitudes, because a negative figure
  // would otherwise never exceed a positive limit.
  const bool failed =
      BatchLimitExceeded(limits[BL_MAXHORVIB_ISO], {vib[VIB_WEIGHTED_X].dMaxPkPk[t], vib[VIB_WEIGHTED_Y].dMaxPkPk[t]}) ||
      BatchLimitExceeded(limits[BL_MAXHORVIB_RAW], {vib[srcX].dMaxPkPk[t], vib[srcY].dMaxPkPk[t]}) ||
      BatchLimitExceeded(limits[BL_MAXVERVIBCONST_RAW], {vib[srcZ].dMaxPkPk[t]}) ||
      BatchLimitExceeded(limits[BL_MAXVERVIBCONST_ISO], {vib[VIB_WEIGHTED_Z].dMaxPkPk[t]}) ||
      BatchLimitExceeded(limits[BL_MAXVERVIBNCONST_ISO], {vib[VIB_WEIGHTED_Z_ZONES].dMaxPkPk[t]}) ||
      BatchLimitExceeded(limits[BL_MAXJERK], {std::fabs(stats.dPeakJerk[t])}) ||
      BatchLimitExceeded(limits[BL_MAXACC], {std::fabs(stats.dMaxAcc[t])}) ||
      BatchLimitExceeded(limits[BL_MAXDEC], {std::fabs(stats.dMaxDec[t])}) ||
      BatchLimitExceeded(limits[BL_MAXHORA95_RAW], {vib[srcX].dA95PkPk[t], vib[srcY].dA95PkPk[t]}) ||
      BatchLimitExceeded(limits[BL_MAXVERA95CONST_RAW], {vib[srcZ].dA95PkPk[t]}) ||
      BatchLimitExceeded(limits[BL_MAXHORA95_ISO], {vib[VIB_WEIGHTED_X].dA95PkPk[t], vib[VIB_WEIGHTED_Y].dA95PkPk[t]}) ||
      BatchLimitExceeded(limits[BL_MAXVERA95CONST_ISO], {vib[VIB_WEIGHTED_Z].dA95PkPk[t]}) ||
      BatchLimitExceeded(limits[BL_MAXVERA95NCONST_ISO], {vib[VIB_WEIGHTED_Z_ZONES].dA95PkPk[t]});
  if (failed) return BATCHVERDICT_NG;

  // The speed window is fixed at 92 .. 105 % of the rated speed.
  const double rated = project.ratedSpeed;
  if (rated != 0.0 && std::isfinite(rated)) {
    const double speed = std::fabs(stats.dPeakSpeed[t]);
    // For a rated speed of 2.0 the peak may lie between 1.84 and 2.10, whatever its sign.
    if (!std::isfinite(speed) || speed > 1.05 * rated || speed < 0.92 * rated) return BATCHVERDICT_NG;
  }
  return BATCHVERDICT_OK;
}

const char* BatchVerdictText(int verdict) {
  switch (verdict) {
    case BATCHVERDICT_OK: return "OK";
    case BATCHVERDICT_NG: return "NG";
    default: return "-";
  }
}
