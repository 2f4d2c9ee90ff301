/*
 * Maps a quantity to its unit text and the stored speed unit to a number of decimals, both
 * following the units chosen in the profile.
 */
#include "rideview/QuantityUnitText.h"

#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "evaluation/QuantityUnits.h"
#include "evaluation/RideEvalTypes.h"

QString FormatQuantityUnit(int quantity) {
  const int unit = GetQuantityUnitIndex(quantity);
  switch (quantity) {
    case RIDEQ_SPEED: return GetSpeedUnitName(unit);
    case RIDEQ_DISTANCE: case RIDEQ_AUX32: return GetDistanceUnitName(unit);
    case RIDEQ_JERK: return GetJerkUnitName(unit);
    case RIDEQ_SOUND: return QStringLiteral("dB(A)");
    case RIDEQ_AUX27: case RIDEQ_AUX28: case RIDEQ_DISPLACEMENT_X: case RIDEQ_DISPLACEMENT_Y: case RIDEQ_LOAD_CHANNELS:
      return QString();
    default: break;
  }
  // Quantities without a case above are taken as accelerations when they lie inside the
  // evaluator's range; a number outside it gets an empty text.
  return quantity >= kRideQuantityFirst && quantity <= kRideQuantityLast ? GetAccUnitName(unit) : QString();
}

int GetSpeedDecimals() {
  switch (ReadSettingInt("Units", "Speed")) {
    case 0: return 2;
    case 1: return 1;
    case 4: case 5: return 3;
    default: return 0;
  }
}
